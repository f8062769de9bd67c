/*
 * Checks how the Manage view is laid out and drawn with the built-in skin: column fit, cut names,
 * zoom, fonts and the contrast of number colours. The fixture sets the splitter's share, loads the
 * skin and opens the view on the names of a simulated unit; none is connected, so no test waits
 * for requests. Tests then read cell bounds and looks in the view's unscaled coordinates, and two
 * also draw a snapshot and examine its pixels. The results hang on the skin's fonts and places, so
 * a changed skin can fail tests with the code unchanged.
 */
#include "../editor/GridRig.h"
#include "librarian/BankManagerListContent.h"
#include "model/Kr5GlobalConfiguration.h"
#include "midi/PresetLocationNames.h"
#include "ManagePixels.h"
#include "sim/SimulatedUnit.h"
#include "skin/SkinValues.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// The view with the built-in skin, holding names as long as the unit's own.
struct ManageLayout : ::testing::Test
{
    // The share and the skin are in place before open(), so the cells are made with the final
    // width and fonts. The cast keeps the float's value, about 0.30000001 rather than 0.3.
    ManageLayout()
    {
        // The pane at the width a fresh settings file gives it.
        settings.browserSplitterPreset = (double) 0.3f;
        view.setSettings(&settings);
        view.loadSkin(builtInSkin());
        juce::StringArray numbers;
        buildPresetLocationNames({}, "  ", numbers);
        SimulatedUnit unit;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            pointers.add(entries.add(new PresetListEntry{numbers[i], unit.getPresetName(i), {}, i}));
        view.open(pointers, -1, false);
    }
    // Closed here because the entries, declared after the view, are destroyed before it.
    ~ManageLayout() override { view.close(); }

    Kr5GlobalConfiguration settings{juce::File()};
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
};
} // namespace

TEST_F(ManageLayout, SixColumnsFitBesideThePaneAtTheDefaultSplitterWithTheNamesInFull)
{
    auto& grid = view.getGrid();
    // Cells run down the columns: at 24 rows five columns hold 120 cells and six hold 144, so cell
    // 127 is in the sixth.
    ASSERT_EQ(grid.getColumnCount(128), 6);
    auto& viewport = grid.getViewport();
    // The right edge of what is visible, in the coordinates of the scrolled content, where the
    // cells' bounds are too.
    const int visibleRight = viewport.getViewPositionX() + viewport.getMaximumVisibleWidth();
    auto* last = grid.getCell(127);
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->getRight(), visibleRight) << "the sixth column lies inside the viewport";
    EXPECT_FALSE(viewport.getHorizontalScrollBar().isVisible());
    EXPECT_FALSE(viewport.getVerticalScrollBar().isVisible()) << "24 rows need no vertical bar";
    for (int i = 0; i < 128; ++i)
    {
        auto* cell = grid.getCell(i);
        // Every face a name is drawn in (the current and flagged ones are
        // bolder) fits the name's rectangle, which ends at the cell's edge.
        for (const auto* face : {&cell->getLook().nameFont, &cell->getLook().currentNameFont,
                                 &cell->getLook().flaggedNameFont, &cell->getLook().flaggedCurrentNameFont})
        {
            // Each text width is rounded up on its own, so the sum is at least the width drawn.
            const int needed = cell->getLook().markColumnWidth +
                               (int) std::ceil(cell->getLook().numberFont.getStringWidthFloat(cell->getNumberText())) +
                               (int) std::ceil(face->getStringWidthFloat(cell->getNameText()));
            EXPECT_LE(needed, cell->getWidth())
                << cell->getNumberText() << " " << cell->getNameText() << " " << face->getTypefaceStyle();
        }
    }
}

// After a Save gave a location a long name, the view opens as before: the
// name is cut with an ellipsis in its column and shown whole in its tooltip.
TEST_F(ManageLayout, ALongNameIsCutInItsColumnAndShownWholeInItsTooltip)
{
    auto& grid = view.getGrid();
    const int width = grid.getCellWidth();
    const juce::String longName("Warm Fingerstyle");
    // The entry is changed in place; closing and opening lets the view take the new name.
    entries[5]->nameText = longName;
    view.close();
    view.open(pointers, -1, false);

    EXPECT_EQ(grid.getCellWidth(), width) << "every column keeps its width";
    auto& viewport = grid.getViewport();
    auto* last = grid.getCell(127);
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->getRight(), viewport.getViewPositionX() + viewport.getMaximumVisibleWidth())
        << "the last column lies inside the viewport";
    EXPECT_FALSE(viewport.getHorizontalScrollBar().isVisible());

    auto* cell = grid.getCell(5);
    ASSERT_EQ(cell->getNameText(), longName);
    const auto shown = cell->getShownName();
    EXPECT_TRUE(shown.endsWith(juce::String::charToString((juce::juce_wchar) 0x2026))) << shown;
    EXPECT_TRUE(longName.startsWith(shown.dropLastCharacters(1))) << shown;
    // The ellipsis counts as one character, so at least two of the name's sixteen are missing.
    EXPECT_LT(shown.length(), longName.length());
    EXPECT_EQ(cell->getTooltip(), longName);
    EXPECT_EQ(grid.getCell(6)->getTooltip(), juce::String()) << "a name shown whole needs no tooltip";

    // Drawn within its cell: nothing of it reaches into the next column.
    const auto picture = grid.createComponentSnapshot(grid.getLocalBounds(), true, 1.0f);
    // One column further in the same row: 5 + 24 is cell 29. The strip is its first four pixels,
    // where a name running over would show.
    const auto next = grid.getCell(5 + BankManagerListContent::gridRows)->getBounds();
    const auto strip = juce::Rectangle<int>(next.getX(), cell->getY(), 4, cell->getHeight());
    EXPECT_EQ(pixelsNear(picture, strip, juce::Colour(cell->getLook().nameColour), 60), 0);
}

TEST_F(ManageLayout, TheZoomKeepsTheSplittersProportionAndGivesTheChildrenTheFactor)
{
    auto& splitter = view.getBrowserSplitter();
    splitter.setPosition(false, 0.4);
    const double before = view.getBrowserSplitterProportion();
    const auto gridBefore = view.getGrid().getBounds();

    for (const double zoom : {1.5, 0.75, 1.0})
    {
        view.setScaleFactor(zoom);
        view.applyScale(true);
        // The transform scales the view as a whole, so the children keep their bounds and are only
        // told the factor.
        EXPECT_EQ(view.getTransform(), juce::AffineTransform::scale((float) zoom));
        EXPECT_DOUBLE_EQ(view.getBrowserSplitterProportion(), before) << zoom;
        // These three factors are exact in float and double, so plain equality works.
        EXPECT_EQ(splitter.getScaleFactor(), zoom);
        EXPECT_EQ(view.getGrid().getScaleFactor(), zoom);
        EXPECT_EQ(view.getGrid().getBounds(), gridBefore) << "the panes keep their design places";
        EXPECT_EQ(view.getGrid().getX(), splitter.getRight());
    }
    EXPECT_EQ(view.getDesignBounds(),
              juce::Rectangle<int>(0, 0, BankManagerListContent::designWidth, BankManagerListContent::designHeight));
}

TEST_F(ManageLayout, TheSearchStatusIsDrawnInItsSkinFont)
{
    const auto skinFont = SkinValues::toFont(builtInSkin(), "_lug.stf", 14.0);
    const auto& font = view.getSearchStatusFont();
    EXPECT_EQ(font.getTypefacePtr(), skinFont.getTypefacePtr()) << "the widget's own face, not the default one";
    // Had the skin's face failed to load, both fonts above could share the default one; this check
    // rules that out.
    EXPECT_NE(font.getTypefacePtr(), juce::Font(15.0f).getTypefacePtr());
    EXPECT_FLOAT_EQ(font.getHeight(), 15.0f);
    EXPECT_EQ(view.getSearchStatusColour(), juce::Colour(0xFFA3A8B0));
}

namespace
{
// WCAG's relative luminance and contrast ratio.
double luminance(juce::Colour c)
{
    const auto channel = [](juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white 1. Alpha is ignored, so the colour must
    // be opaque.
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

double contrast(juce::Colour a, juce::Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is the numerator whatever the order of the arguments: equal colours give
    // 1, black and white 1.05 / 0.05 = 21.
    return (juce::jmax(la, lb) + 0.05) / (juce::jmin(la, lb) + 0.05);
}
} // namespace

TEST_F(ManageLayout, SavedAndModifiedNumbersReadOnEveryBackgroundACellTakes)
{
    auto& grid = view.getGrid();
    const juce::Colour behind(grid.getLook().backgroundColour);
    ASSERT_TRUE(behind.isOpaque());
    auto* cell = grid.getCell(0);
    ASSERT_NE(cell, nullptr);
    // Zero means no band found yet, and the loop ends at the first cell with a background of its
    // own.
    juce::uint32 band = 0;
    for (int i = 0; i < 128 && band == 0; ++i)
        if (grid.getCell(i)->getLook().hasCustomBackground)
            band = grid.getCell(i)->getLook().customBackgroundColour;
    ASSERT_NE(band, 0u);
    // Over the list's own background: plain, banded, under the pointer (or
    // a drop), selected, selected under the pointer.
    const struct
    {
        const char* name;
        juce::uint32 colour;
    } backgrounds[] = {{"plain", 0},
                       {"banded", band},
                       {"under the pointer", cell->getLook().overColour},
                       {"selected", cell->getLook().selectedColour},
                       {"selected under the pointer", cell->getLook().selectedOverColour}};
    const struct
    {
        const char* name;
        juce::uint32 colour;
    } numbers[] = {{"saved", BankManagerListContent::savedNumberColour},
                   {"modified", BankManagerListContent::failedNumberColour}};
    for (const auto& b : backgrounds)
        for (const auto& n : numbers)
        {
            // The state colours may be translucent, so contrast() gets the blended result. Plain's
            // 0 has no alpha and leaves the ground as it is.
            const auto ground = behind.overlaidWith(juce::Colour(b.colour));
            EXPECT_GE(contrast(juce::Colour(n.colour), ground), 3.0)
                << n.name << " on " << b.name << " " << ground.toDisplayString(false);
        }
}

// The view covers the window's panes under it, so drawing it draws none of
// them: it is opaque, and a pane beneath is neither painted nor seen through.
TEST_F(ManageLayout, TheViewHidesThePanesUnderItWithoutDrawingThem)
{
    // Red pixels show a pane seen through, and the counter shows one painted though covered.
    struct Under : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            ++paints;
            g.fillAll(juce::Colours::red);
        }
        int paints = 0;
    };
    juce::Component window;
    Under under;
    window.setBounds(view.getBounds());
    under.setBounds(view.getBounds());
    window.addAndMakeVisible(under);
    window.addAndMakeVisible(view);
    view.setVisible(true);
    EXPECT_TRUE(view.isOpaque());
    const auto picture = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    // JUCE leaves out what an opaque sibling in front covers, so the equal bounds and the order of
    // adding matter here.
    EXPECT_EQ(under.paints, 0);
    int red = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            red += picture.getPixelAt(x, y) == juce::Colours::red ? 1 : 0;
    EXPECT_EQ(red, 0);
    // The window is destroyed before the fixture's view, so the view is taken out first.
    window.removeChildComponent(&view);
}
