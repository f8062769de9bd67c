/*
 * Gives a routing graphic layout values and checks where its loop box A and slot boxes 1 to 8 land
 * and how they are painted. The values go into an effect manager that the graphic is connected to;
 * they are set first, and the boxes are read after labels() or a paint. Parameter 0 tells after
 * how many slots the loop comes, and parameters 2 and 3 whether slots 2 and 3 are parallel to the
 * slot before.
 */
#include "model/Kr5EffectManager.h"
#include "widgets/FxConfigGraphic.h"

#include <gtest/gtest.h>

namespace
{
// The built-in skin's geometry.
struct Graphic
{
    Graphic()
    {
        graphic.setEffectManager(&effects);
        graphic.setSize(285, 222);
        graphic.look().xOffsetFirstBlock = 16;
        graphic.look().ySubtractor = 14;
        graphic.look().ySeparator = 4;
        graphic.look().blockWidth = 18;
        graphic.look().blockHeight = 24;
        graphic.look().connectionWidth = 10;
        graphic.look().connectionHeight = 2;
    }
    void set(int param, int value) { effects.setLayoutValue({0, 0, (uint16_t) param, (int16_t) value}); }
    // Lays out the boxes before reading them, so some tests call it just for that and drop the
    // result.
    juce::String labels()
    {
        graphic.layoutBoxes();
        juce::String s;
        for (auto& box : graphic.getBoxes())
            s << juce::String::charToString((juce::juce_wchar) box.label);
        return s;
    }

    // Declared before the graphic that is given its address, so it is destroyed later.
    Kr5EffectManager effects;
    FxConfigGraphic graphic;
};
} // namespace

TEST(FxConfigGraphic, WithoutLayoutValuesTheLoopComesFirstAndEverySlotInOneRow)
{
    Graphic g;
    EXPECT_EQ(g.labels(), "A12345678");
    for (int i = 0; i < 9; ++i)
    {
        // One step is block plus connection, 18 + 10 = 28; the row is centred at (222 - 24) / 2 =
        // 99.
        EXPECT_FLOAT_EQ(g.graphic.getBoxes()[i].x, 16.0f + 28.0f * (float) i) << i;
        EXPECT_FLOAT_EQ(g.graphic.getBoxes()[i].y, 99.0f) << i;
    }
    EXPECT_EQ(g.graphic.getGroupCount(), 9);
}

TEST(FxConfigGraphic, LoopAfterEightSlotsGoesLast)
{
    Graphic g;
    g.set(0, 8);
    EXPECT_EQ(g.labels(), "12345678A");
}

TEST(FxConfigGraphic, ParallelSlotsStackAboutTheMiddleAndTheNextSerialSlotMovesOn)
{
    Graphic g;
    g.set(0, 8);
    g.set(2, 1);
    // Needs an explicit 0, as a missing value would repeat slot 2's 1.
    g.set(3, 0);
    g.labels();
    const auto& b = g.graphic.getBoxes();
    EXPECT_FLOAT_EQ(b[0].x, b[1].x);
    // The pair is 24 + 4 + 24 = 52 high, so it starts at 111 - 26 = 85 and its second block at 85
    // + 28 = 113.
    EXPECT_FLOAT_EQ(b[0].y, 85.0f);
    EXPECT_FLOAT_EQ(b[1].y, 113.0f);
    EXPECT_TRUE(b[1].parallel);
    EXPECT_FLOAT_EQ(b[2].x, b[1].x + 28.0f + 5.0f);
    EXPECT_FLOAT_EQ(b[2].y, 99.0f);
}

TEST(FxConfigGraphic, MissingParallelValueRepeatsThePreviousSlots)
{
    Graphic g;
    g.set(0, 8);
    g.set(2, 1);
    g.labels();
    const auto& b = g.graphic.getBoxes();
    // Every later slot stacks under slot 2, which lifts the whole column.
    for (int i = 1; i < 8; ++i)
        EXPECT_FLOAT_EQ(b[i].x, b[0].x) << i;
    // Block height plus separator, 24 + 4.
    EXPECT_FLOAT_EQ(b[1].y - b[0].y, 28.0f);
}

TEST(FxConfigGraphic, PaintsLoopAndSlotBoxesWithTheirLinksAlongTheMiddle)
{
    constexpr juce::uint32 ground = 0xFF000000, block = 0xFF3060C0, loop = 0xFFE04020, link = 0xFF20C040;
    // Any two of these differ by more than the tolerance in some channel, so a probe cannot
    // confuse them.
    auto isNear = [](juce::Colour a, juce::uint32 b)
    {
        const juce::Colour c(b);
        return std::abs(a.getRed() - c.getRed()) < 24 && std::abs(a.getGreen() - c.getGreen()) < 24 &&
               std::abs(a.getBlue() - c.getBlue()) < 24;
    };
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> values; // parameter, value
        int loopBox;
    };
    const Case cases[] = {
        {"no layout values", {}, 0},
        {"slot 2 parallel to slot 1, loop last", {{0, 8}, {2, 1}, {3, 0}}, 8},
        {"loop moved after slot 4", {{0, 4}}, 4},
    };
    for (const auto& c : cases)
    {
        Graphic g;
        g.graphic.look().blockFontColour = 0; // invisible labels leave the box colour to probe
        g.graphic.setColours(block, loop, link);
        for (auto [param, value] : c.values)
            g.set(param, value);
        juce::Image image(juce::Image::ARGB, 285, 222, true);
        {
            juce::Graphics painter(image);
            painter.fillAll(juce::Colour(ground));
            // No labels() call comes first here, so the boxes are read only after painting.
            g.graphic.paintEntireComponent(painter, false);
        }
        for (int i = 0; i < 9; ++i)
        {
            const auto& box = g.graphic.getBoxes()[i];
            const auto colour = image.getPixelAt((int) box.x + 3, (int) box.y + 3);
            EXPECT_TRUE(isNear(colour, i == c.loopBox ? loop : block)) << c.what << " box " << i;
        }
        // The lead-in and the final arrow run along the middle line.
        EXPECT_TRUE(isNear(image.getPixelAt(8, 111), link)) << c.what;
        // In one row the last box ends at 16 + 8 x 28 + 18 = 258, so x 270 lies beyond it, on the
        // arrow.
        EXPECT_TRUE(isNear(image.getPixelAt(270, 111), link)) << c.what;
        EXPECT_TRUE(isNear(image.getPixelAt(0, 0), ground)) << c.what;
    }
}
