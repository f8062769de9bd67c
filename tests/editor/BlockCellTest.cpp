/*
 * Paints block cells and the mini control into offscreen images and reads pixels back. Icons,
 * borders and LEDs have plain colours of their own, so one pixel tells what was drawn. The cell
 * tests share a rig that fills an image depot, numbers its blocks, then styles a cell and gives it
 * a block; a test changes that cell or depot and paints again. The mini control is built from a
 * skin archive assembled in memory, then rebuilt as a second variant to see what carries over.
 */
#include "GridRig.h"
#include "editor/Kr5BlockComponent.h"
#include "editor/Kr5MiniControl.h"
#include "model/Kr5ImageDepot.h"
#include "skin/SkinManager.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

namespace
{
juce::Image solid(juce::Colour c, int w = 45, int h = 37)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), c);
    return image;
}

// Opaque and different in every channel, so a pixel can be compared exactly and names one state.
const juce::Colour rest{0xFF102030}, over{0xFF203040}, down{0xFF304050}, bypassed{0xFF405060};

// A cell of the grid's size whose block 112 has one plain colour per state.
struct CellRig
{
    CellRig()
    {
        auto* set = depot.imageSets.add(new BlockImageSet());
        set->name = "Delay";
        set->icon = solid(rest);
        set->iconOver = solid(over);
        set->iconDown = solid(down);
        set->iconBypassed = solid(bypassed);
        // Comes after the set is named and added, because ids are given to the sets already in the
        // depot. The cell then finds these icons under id 112.
        depot.assignBlockIds();
        look.borderWidth = 2;
        look.borderColour = 0xFF0000AA;
        look.borderWidthOver = 3;
        look.borderColourOver = 0xFF00AA00;
        look.borderWidthDown = 3;
        look.borderColourDown = 0xFFAAAA00;
        look.borderWidthBypassed = 1;
        look.borderColourBypassed = 0xFFAA0000;
        // The first style is for the cell while it is empty, the second for when it holds a block.
        // With both the same, an emptied cell keeps these borders.
        cell.applyStyle(look, look);
        cell.setBlockId(112);
    }

    // Passes the mouse state as arguments instead of moving a mouse. The image starts out
    // transparent, so alpha 0 later means that nothing was painted there.
    juce::Image paint(bool highlighted, bool pressed)
    {
        juce::Image image(juce::Image::ARGB, cell.getWidth(), cell.getHeight(), true);
        juce::Graphics g(image);
        cell.paintButton(g, highlighted, pressed);
        return image;
    }

    Kr5ImageDepot depot;
    BlockProperty look;
    // Declared after the depot it points to, so it is destroyed first. The block area starts at 3
    // and is 45 by 37, which leaves a margin of 3 for the border.
    Kr5BlockComponent cell{0, 0, {3, 3, 45, 37}, 3, &depot};
};
} // namespace

TEST(BlockCell, IconAndBorderFollowTheCellsState)
{
    struct Case
    {
        const char* what;
        bool engaged, highlighted, pressed, empty;
        juce::Colour centre;
        juce::uint32 border;
        int borderWidth;
    };
    const juce::Colour none{0x00000000};
    // Two rules meet in the bypassed rows: the icon stays the bypassed one whatever the mouse
    // does, while the border follows the press or hover.
    const Case cases[] = {
        {"engaged at rest", true, false, false, false, rest, 0xFF0000AA, 2},
        {"engaged under the mouse", true, true, false, false, over, 0xFF00AA00, 3},
        {"engaged and pressed", true, false, true, false, down, 0xFFAAAA00, 3},
        {"bypassed at rest", false, false, false, false, bypassed, 0xFFAA0000, 1},
        {"bypassed and pressed keeps its icon", false, false, true, false, bypassed, 0xFFAAAA00, 3},
        {"bypassed under the mouse", false, true, false, false, bypassed, 0xFF00AA00, 3},
        {"empty is never drawn bypassed", false, false, false, true, none, 0xFF0000AA, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CellRig rig;
        rig.cell.setEngaged(c.engaged);
        if (c.empty)
            rig.cell.setBlockId(0);
        const auto image = rig.paint(c.highlighted, c.pressed);
        // The middle of the block area: 3 + 45 / 2 = 25 and 3 + 37 / 2 = 21.
        EXPECT_EQ(image.getPixelAt(25, 21), c.centre) << image.getPixelAt(25, 21).toString();
        // The border grows outward from the block area, which starts at 3.
        EXPECT_EQ(image.getPixelAt(3 - c.borderWidth, 20).getARGB(), c.border);
        // Column 2 touches the block area, so it carries the border at every width. The check
        // above reads the outermost column: 1 for width 2, 0 for width 3.
        EXPECT_EQ(image.getPixelAt(2, 20).getARGB(), c.border);
        // A border of 3 fills the margin and leaves no column outside it to check (3 - 3 - 1 =
        // -1).
        if (c.borderWidth < 3)
        {
            EXPECT_EQ(image.getPixelAt(3 - c.borderWidth - 1, 20).getAlpha(), 0);
        }
        EXPECT_EQ(rig.cell.getDragImage().isValid(), ! c.empty);
    }
}

TEST(BlockCell, UnknownBlocksWideBordersBadgesAndWarnings)
{
    CellRig rig;
    rig.cell.setEngaged(true);
    rig.cell.setBlockId(203); // no set holds it
    auto image = rig.paint(false, false);
    EXPECT_EQ(image.getPixelAt(25, 21).getAlpha(), 0) << "only the border";
    EXPECT_EQ(image.getPixelAt(1, 20).getARGB(), 0xFF0000AA);

    // A border wider than the margin starts at the cell's edge.
    rig.look.borderWidth = 5;
    rig.cell.applyStyle(rig.look, rig.look);
    image = rig.paint(false, false);
    EXPECT_EQ(image.getPixelAt(0, 20).getARGB(), 0xFF0000AA);
    // Counted outward from 3, a width of 5 would begin at -2. Starting at 0 instead, it covers
    // columns 0 to 4 and so reaches into the block area.
    EXPECT_EQ(image.getPixelAt(4, 20).getARGB(), 0xFF0000AA);

    // X/Y badge at the block's corner, dimmed on a bypassed block; the
    // warning without its overlay is a red sign.
    rig.cell.setBlockId(112);
    rig.depot.xStateOverlay = solid(juce::Colours::white, 6, 6);
    rig.cell.setShowXY(true);
    rig.cell.setWarning(true);
    image = rig.paint(false, false);
    // A 6-pixel badge starting at the block's corner covers 3 to 8, so this is its far corner.
    EXPECT_EQ(image.getPixelAt(8, 8), juce::Colours::white);
    // The icon beneath has a red of just 0x10, so full red can't come from it.
    EXPECT_EQ(image.getPixelAt(25, 21).getRed(), 0xFF) << "the red sign's stroke crosses the centre";
    rig.cell.setEngaged(false);
    image = rig.paint(false, false);
    EXPECT_LT(image.getPixelAt(8, 8).getRed(), 0xFF);
}

TEST(BlockCell, EmptyCellTextChangesUnderTheMouse)
{
    CellRig rig;
    rig.cell.setBlockId(0);
    BlockProperty empty;
    empty.hasFont = true;
    empty.fontSize = 11;
    empty.fontColour = 0xFFFF0000;
    empty.fontColourOver = 0xFF00FF00;
    empty.text = "(empty)";
    empty.textOver = "Rt/Ctrl Click";
    rig.cell.applyStyle(empty, rig.look);
    // Compares red and green exactly, so blended glyph edges don't count. Transparent pixels have
    // 0 in both and match neither text colour.
    auto count = [](const juce::Image& image, juce::Colour c)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y).getRed() == c.getRed() && image.getPixelAt(x, y).getGreen() == c.getGreen()
                         ? 1
                         : 0;
        return n;
    };
    const auto plain = rig.paint(false, false), hovered = rig.paint(true, false);
    EXPECT_GT(count(plain, juce::Colour(0xFFFF0000)), 0);
    EXPECT_EQ(count(plain, juce::Colour(0xFF00FF00)), 0);
    EXPECT_GT(count(hovered, juce::Colour(0xFF00FF00)), 0);
}

TEST(MiniControl, VariantsAndLeds)
{
    // The second variant leaves out the screen position, ledY and btn2 on purpose; the rebuild at
    // the end checks what each omission does.
    const juce::String skinText =
        "<SKIN skinEngineVersion=\"2.0\" skin=\"resources.zip\">"
        "<MiniKr5 background=\"mini-test-a.png\" ledScene=\"mini-test-led.png\" ledY=\"mini-test-led.png\" "
        "ledEnable=\"mini-test-led.png\"><Widget name=\"screen\" image=\"mini-test-screen.png\" positionX=\"9\" "
        "positionY=\"4\"/><Widget name=\"btn1\" ledScene=\"1,2,4,4\" ledY=\"5,2,4,4\" ledEnable=\"9,2,4,4\"/>"
        "<Widget name=\"btn2\" ledScene=\"1,12,4,4\" ledY=\"5,12,4,4\" ledEnable=\"9,12,4,4\"/></MiniKr5>"
        "<minikr5-markii background=\"mini-test-b.png\"><Widget name=\"screen\"/>"
        "<Widget name=\"btn1\" ledScene=\"20,2,4,4\" ledEnable=\"24,2,4,4\"/></minikr5-markii></SKIN>";
    const auto bytes = TestArchive()
                           .addText("__components.xml", skinText)
                           .addPng("mini-test-a.png", juce::Colours::black, 40)
                           .addPng("mini-test-b.png", juce::Colours::darkblue, 20)
                           .addPng("mini-test-led.png", juce::Colours::red, 4)
                           .addPng("mini-test-screen.png", juce::Colours::yellow, 4)
                           .build();
    // The stream reads bytes in place, without a copy, so bytes must outlive the archive. The
    // archive deletes the stream.
    juce::ZipFile archive(new juce::MemoryInputStream(bytes, false), true);
    SkinManager skin;
    ASSERT_TRUE(loadSkinFrom(skin, archive).wasOk());

    Kr5MiniControl mini(&skin);
    mini.buildFromSkin(5);
    mini.setBounds(0, 0, 40, 40);
    mini.setDesignBounds(mini.getBounds());
    mini.buildFromSkin(7); // not a KR5: nothing changes
    EXPECT_EQ(mini.getButton(1).enableLed, juce::Point<int>(9, 12));
    EXPECT_EQ(mini.getScreenPosition(), juce::Point<int>(9, 4));

    auto shot = [&mini] { return mini.createComponentSnapshot(mini.getLocalBounds()); };
    // Set before the LEDs are shown, so the black pixel below proves that setLit, not the button's
    // state, was holding the LED back.
    mini.getButton(0).sceneOn = true;
    auto image = shot();
    EXPECT_EQ(image.getPixelAt(2, 3), juce::Colours::black) << "no LED before they are shown";
    EXPECT_EQ(image.getPixelAt(11, 7), juce::Colours::black) << "no screen before it is shown";
    mini.setLit(true);
    image = shot();
    // btn1's scene LED covers x 1 to 4 and y 2 to 5.
    EXPECT_EQ(image.getPixelAt(2, 3), juce::Colours::red) << "lit";
    // This pixel is in btn1's Y LED, which was never switched on. A quarter of 255 is about 0x40,
    // below the limit of 0x60.
    const auto dim = image.getPixelAt(6, 3);
    EXPECT_GT(dim.getRed(), 0);
    EXPECT_LT(dim.getRed(), 0x60) << "an unlit LED is drawn at a quarter";
    EXPECT_EQ(image.getPixelAt(11, 7), juce::Colours::yellow);

    mini.buildFromSkin(10);
    EXPECT_EQ(mini.getBackground().getWidth(), 20);
    EXPECT_EQ(mini.getWidth(), 40) << "the size of the first build stays";
    EXPECT_EQ(mini.getScreenPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(mini.getButton(0).sceneLed, juce::Point<int>(20, 2));
    // A listed button loses an LED position its variant omits, whereas btn2, not listed at all,
    // keeps its old ones.
    EXPECT_EQ(mini.getButton(0).yLed, juce::Point<int>(0, 0)) << "no ledY";
    EXPECT_EQ(mini.getButton(1).enableLed, juce::Point<int>(9, 12)) << "not listed: kept";
    // Unscaled, the 20-pixel background would end well before 36; doubled to 40 it covers this
    // point.
    EXPECT_EQ(shot().getPixelAt(36, 36), juce::Colours::darkblue) << "scaled into the first size";
}
