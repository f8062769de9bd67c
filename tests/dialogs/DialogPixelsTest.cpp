// The chooser and the paused layer drawn from the built-in skin, probed at
// pixels whose colours follow from the skin's own values.

#include "TestSupport.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PresetListContent.h"
#include "editor/GridRig.h"
#include "editor/PaneSkin.h"
#include "librarian/ManagePixels.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/WidgetAttributes.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

#include <gtest/gtest.h>

namespace
{
// A pane of one known colour, the way the editor lies under an overlay.
struct Pane : juce::Component
{
    // Fully opaque, so a translucent colour laid over it blends to an opaque result that can be
    // worked out in advance.
    static constexpr juce::uint32 colour = 0xFF305070;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(colour)); }
};

// Reads a colour attribute straight from the built-in skin's XML, apart from the components under
// test. A missing section is recorded as a failure and gives 0, so the caller carries on without
// touching a null element.
juce::uint32 skinColour(const char* section, const char* attribute)
{
    const auto* s = SkinValues::findSection(builtInSkin().getSkinRoot(), section);
    EXPECT_NE(s, nullptr) << section;
    return s != nullptr ? WidgetAttributes(*s).hexColour(attribute) : 0;
}

// Compares channel by channel with a tolerance of 2, which leaves room for rounding in the
// blending: 100 passes against 102 but not against 103. Alpha is not compared.
void expectNear(juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 2) << what;
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 2) << what;
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 2) << what;
}
} // namespace

// Being centred depends on both coordinates being zero. In the 1024 by 646 layer a 400 by 200 box
// lands at (1024 - 400) / 2 = 312 and (646 - 200) / 2 = 223, while "0,5" already counts as a
// placement and is kept, although its x is 0.
TEST(PausedCommContent, TheBoxIsCentredOnlyWhenTheSkinPlacesItAtTheOrigin)
{
    struct Case
    {
        const char* bounds;
        juce::Rectangle<int> box;
    };
    const Case cases[] = {
        {"0,0,400,200", {312, 223, 400, 200}},
        {"0,0,744,240", {140, 203, 744, 240}},
        {"0,5,400,200", {0, 5, 400, 200}},
        {"141,115,744,240", {141, 115, 744, 240}},
    };
    for (const auto& c : cases)
    {
        PaneSkin skin(juce::String("<PauseCommunicationMode backgroudBounds=\"0,0,1024,646\" dlgBounds=\"") + c.bounds +
                      "\"/>");
        PausedCommContent layer(&skin.skin);
        EXPECT_EQ(layer.getBounds(), juce::Rectangle<int>(0, 0, 1024, 646));
        EXPECT_EQ(layer.boxInLayer(), c.box) << c.bounds;
        // No text height is given in this skin, so both follow from the box: a height of 200 gives
        // 40 for the large text and 40 / 3 for the small, and 240 gives 48 and 16.
        EXPECT_FLOAT_EQ(layer.getLargeTextHeight(), (float) c.box.getHeight() / 5.0f) << "absent: a fifth of the box";
        EXPECT_FLOAT_EQ(layer.getSmallTextHeight(), layer.getLargeTextHeight() / 3.0f);
    }
}

// Returning true uses the key up even when there is nothing to invoke. Returning false lets JUCE
// offer the key to the parent component.
TEST(PausedCommContent, SpaceIsTheLayersEvenWithoutACommandManagerAndOtherKeysAreNot)
{
    PausedCommContent layer(&builtInSkin());
    EXPECT_TRUE(layer.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(layer.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(layer.keyPressed(juce::KeyPress('p', 0, 'p')));
}

TEST(DialogPixels, ThePausedLayerDimsThePaneAndItsBoxSitsOverThat)
{
    Pane pane;
    pane.setBounds(0, 0, 1024, 646);
    PausedCommContent layer(&builtInSkin());
    pane.addAndMakeVisible(layer);
    layer.setBounds(pane.getLocalBounds());
    const auto image = pane.createComponentSnapshot(pane.getLocalBounds());

    // The expected colours are blended in painting order, pane, then layer, then box, from the
    // values the layer reports. A change of the skin's colours therefore needs no change to these
    // two probes.
    const auto dimmed = juce::Colour(Pane::colour).overlaidWith(juce::Colour(layer.getBackgroundColour()));
    expectNear(image.getPixelAt(5, 5), dimmed, "outside the box");
    const auto box = layer.boxInLayer();
    expectNear(image.getPixelAt(box.getX() + 10, box.getBottom() - 4),
               dimmed.overlaidWith(juce::Colour(layer.getBoxColour())), "inside the box, clear of the text");
    // Ties the reported colour to the skin. Without this the dimming probe would agree with
    // whatever colour the layer happened to hold.
    EXPECT_EQ(layer.getBackgroundColour(), skinColour("PauseCommunicationMode", "backgroundColor"));
}

TEST(DialogPixels, TheSelectedBankButtonAndTheCurrentCellShowTheSkinsColours)
{
    FakeClock clock;
    PresetListContent list(&builtInSkin(), nullptr);
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
        list.setBankCaption(k, {2, PresetListContent::defaultCaptions[k]});
    juce::StringArray names;
    for (int i = 0; i < 128; ++i)
        names.add("Preset " + juce::String(i));
    // Entry 70 is made the current one, which the search through the cells below relies on.
    list.openWithNames({}, {}, names, 70, {}, PresetListContent::choose, true, {64, 64});
    const auto image = list.createComponentSnapshot(list.getLocalBounds());

    // The selected filter is filled with fillNormal and a released one with fillDown, which is
    // easy to read the wrong way round. Both probes use the style of button 2, so the two buttons
    // are expected to share it.
    const auto& style = list.getButtonStyle(2);
    const auto selected = list.getBankFilterButton(2)->getBounds();
    const auto released = list.getBankFilterButton(1)->getBounds();
    expectNear(image.getPixelAt(selected.getX() + 4, selected.getY() + 3), juce::Colour(style.fillNormal.colour1),
               "the selected filter");
    expectNear(image.getPixelAt(released.getX() + 4, released.getY() + 3), juce::Colour(style.fillDown.colour1),
               "a filter not selected");

    // The current row is underlined in the names' colour.
    const ScrollableListCell* current = nullptr;
    for (auto* cell : list.getListControl().getCells())
        if (cell->isCurrent())
            current = cell;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getId(), 70);
    // The picture is of the whole list, so the cell's bounds are converted to the list's
    // coordinates before any pixel is read.
    const auto area = list.getLocalArea(current, current->getLocalBounds());
    const auto nameColour = juce::Colour(skinColour("PresetList", "namesColor"));
    // Counts bright pixels in a strip 30 columns wide and 3 rows high at the cell's bottom edge. A
    // line one pixel thick gives 30, so asking for 25 allows a few faint pixels without depending
    // on the exact row.
    int underlined = 0;
    for (int x = area.getX() + current->getLook().markColumnWidth + 30;
         x < area.getX() + current->getLook().markColumnWidth + 60; ++x)
        for (int y = area.getBottom() - 3; y < area.getBottom(); ++y)
            underlined += image.getPixelAt(x, y).getBrightness() > 0.5f * nameColour.getBrightness() ? 1 : 0;
    EXPECT_GE(underlined, 25) << "a line under the name";
}

namespace
{
// Gives null when either the section or the named widget is absent, which the caller asserts on.
const juce::XmlElement* skinWidget(const char* section, const char* name)
{
    const auto* s = SkinValues::findSection(builtInSkin().getSkinRoot(), section);
    return s != nullptr ? s->getChildByAttribute("name", name) : nullptr;
}

// Where the two pictures differ: the box, since the caption is the same.
juce::Rectangle<int> differingArea(const juce::Image& a, const juce::Image& b)
{
    // Grows to the bounding box of the pixels that differ: differences at (3, 4) and (12, 15) give
    // a 10 by 12 area at (3, 4). Identical pictures leave it empty, which the caller's size checks
    // reject.
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
    return area;
}
} // namespace

// In the preferences, the scan dialog and the cab easy set-up: a ticked box
// is mostly the accent, an unticked one a dark well with no accent at all.
TEST(DialogPixels, TickedAndUntickedBoxesAreTellableApartAtAGlance)
{
    QvsLookAndFeel look;
    look.applySkin(builtInSkin());
    // Written out here and not read from the skin, so a new palette in the skin has to be followed
    // by hand.
    const juce::Colour accent(0xFFFFBC00), well(0xFF131417);
    const struct
    {
        const char* section;
        const char* name;
    } boxes[] = {{"PreferencesPrompts", "checkPromptMMLoad"},
                 {"BrowserDialog", "checkRecursive"},
                 {"CabEasySetupDialog", "checkDontShow"}};
    for (const auto& b : boxes)
    {
        SCOPED_TRACE(b.name);
        const auto* element = skinWidget(b.section, b.name);
        ASSERT_NE(element, nullptr);
        std::unique_ptr<juce::Component> box;
        // Hides the difference between the two widget types, so that one set of checks serves
        // both.
        std::function<void(bool)> tick;
        if (juce::String(b.name) == "checkDontShow")
        {
            auto toggle = SkinWidgetBuilder(builtInSkin()).createToggleButton(element);
            auto* t = toggle.get();
            // The raw pointer stays good after the move below, because moving a unique_ptr hands
            // over the widget without relocating it.
            tick = [t](bool on)
            {
                t->setOn(on);
                t->repaint();
            };
            box = std::move(toggle);
        }
        else
        {
            auto check = SkinWidgetBuilder(builtInSkin()).createCheckBox(element);
            auto* c = check.get();
            c->setButtonText("Recurse into folders");
            tick = [c](bool on) { c->setToggleState(on, juce::dontSendNotification); };
            box = std::move(check);
        }
        ASSERT_NE(box, nullptr);
        box->setLookAndFeel(&look);
        // Taken at scale 1, so a pixel in the picture is a pixel of the component.
        const auto picture = [&](bool on)
        {
            tick(on);
            return box->createComponentSnapshot(box->getLocalBounds(), true, 1.0f);
        };
        const auto ticked = picture(true), unticked = picture(false);
        const auto area = differingArea(ticked, unticked);
        ASSERT_GE(area.getWidth(), 10);
        ASSERT_GE(area.getHeight(), 10);
        // For a 12 by 12 area n is 144: at least 72 pixels must be near the accent when ticked,
        // and 48 near the well when not. The tolerance of 120 for the accent's absence is wider
        // than the 30 for its presence, which makes that check the stricter one.
        const int n = area.getWidth() * area.getHeight();
        EXPECT_GE(pixelsNear(ticked, area, accent, 30), n / 2) << "ticked: the accent";
        EXPECT_EQ(pixelsNear(unticked, area, accent, 120), 0) << "unticked: no trace of it";
        EXPECT_GE(pixelsNear(unticked, area, well, 30), n / 3) << "unticked: a dark well";
        box->setLookAndFeel(nullptr);
    }
}
