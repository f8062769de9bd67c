// The chooser and the paused layer drawn from the built-in skin, probed at
// pixels whose colours follow from the skin's own values.

#include "TestSupport.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PresetListContent.h"
#include "editor/GridRig.h"
#include "editor/PaneSkin.h"
#include "skin/WidgetAttributes.h"

#include <gtest/gtest.h>

namespace
{
// A pane of one known colour, the way the editor lies under an overlay.
struct Pane : juce::Component
{
    static constexpr juce::uint32 colour = 0xFF305070;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(colour)); }
};

juce::uint32 skinColour(const char* section, const char* attribute)
{
    const auto* s = SkinValues::findSection(builtInSkin().getSkinRoot(), section);
    EXPECT_NE(s, nullptr) << section;
    return s != nullptr ? WidgetAttributes(*s).hexColour(attribute) : 0;
}

void expectNear(juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 2) << what;
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 2) << what;
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 2) << what;
}
} // namespace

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
        EXPECT_FLOAT_EQ(layer.getLargeTextHeight(), (float) c.box.getHeight() / 5.0f) << "absent: a fifth of the box";
        EXPECT_FLOAT_EQ(layer.getSmallTextHeight(), layer.getLargeTextHeight() / 3.0f);
    }
}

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

    const auto dimmed = juce::Colour(Pane::colour).overlaidWith(juce::Colour(layer.getBackgroundColour()));
    expectNear(image.getPixelAt(5, 5), dimmed, "outside the box");
    const auto box = layer.boxInLayer();
    expectNear(image.getPixelAt(box.getX() + 10, box.getBottom() - 4),
               dimmed.overlaidWith(juce::Colour(layer.getBoxColour())), "inside the box, clear of the text");
    EXPECT_EQ(layer.getBackgroundColour(), skinColour("PauseCommunicationMode", "backgroundColor"));
}

TEST(DialogPixels, TheSelectedBankButtonAndTheCurrentCellShowTheSkinsColours)
{
    FakeClock clock;
    PresetListContent list(&builtInSkin(), nullptr);
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
        list.bankCaptions[k] = {2, PresetListContent::defaultCaptions[k]};
    juce::StringArray names;
    for (int i = 0; i < 128; ++i)
        names.add("Preset " + juce::String(i));
    list.openWithNames({}, {}, names, 70, {}, PresetListContent::choose, true, {64, 64});
    const auto image = list.createComponentSnapshot(list.getLocalBounds());

    const auto& style = list.getButtonStyle(2);
    const auto selected = list.getBankFilterButton(2)->getBounds();
    const auto released = list.getBankFilterButton(1)->getBounds();
    expectNear(image.getPixelAt(selected.getX() + 4, selected.getY() + 3), juce::Colour(style.fillNormal.colour1),
               "the selected filter");
    expectNear(image.getPixelAt(released.getX() + 4, released.getY() + 3), juce::Colour(style.fillDown.colour1),
               "a filter not selected");

    // The current row is underlined in the names' colour.
    const ScrollableListCell* current = nullptr;
    for (auto* cell : list.getListControl().cells)
        if (cell->current)
            current = cell;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->id, 70);
    const auto area = list.getLocalArea(current, current->getLocalBounds());
    const auto nameColour = juce::Colour(skinColour("PresetList", "namesColor"));
    int underlined = 0;
    for (int x = area.getX() + current->markColumnWidth + 30; x < area.getX() + current->markColumnWidth + 60; ++x)
        for (int y = area.getBottom() - 3; y < area.getBottom(); ++y)
            underlined += image.getPixelAt(x, y).getBrightness() > 0.5f * nameColour.getBrightness() ? 1 : 0;
    EXPECT_GE(underlined, 25) << "a line under the name";
}
