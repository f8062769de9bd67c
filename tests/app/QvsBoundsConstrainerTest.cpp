/*
 * Checks the window bounds that come out of checkBounds for a given request, old bounds and set of
 * dragged edges. With an edge dragged, the height decides and the width follows from the content
 * ratio of 1024 to 647, while the edge opposite the drag stays put. With no edge dragged, only the
 * size limits apply. The ratio concerns the content, so the frame is taken off before it is
 * compared.
 */
#include "app/QvsBoundsConstrainer.h"

#include <gtest/gtest.h>

namespace
{
TEST(QvsBoundsConstrainer, TheWidthFollowsTheHeightAtTheDesignRatio)
{
    QvsBoundsConstrainer c;
    // One pixel on each side and 26 more rows at the top make the frame 2 wide and 28 high: 1026
    // by 675 leaves 1024 by 647.
    c.setFrame(juce::BorderSize<int>(1), 26);
    // The ratio has the last word over the minimum width. A height of 100 is raised to 168, which
    // leaves 140 content rows, and 2 + 1024 / 647 * 140 = 223.57 gives 224, below 256.
    c.setSizeLimits(256, 168, 32768, 32768);
    const struct
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> expected;
    } cases[] = {
        {{0, 0, 1026, 675}, {0, 0, 1026, 675}},   // the default size already fits
        {{0, 0, 2000, 675}, {0, 0, 1026, 675}},   // dragging wider alone changes nothing
        {{0, 0, 1026, 1000}, {0, 0, 1540, 1000}}, // 2 + 1024/647 * 972 = 1538.4 -> 1540
        {{0, 0, 500, 100}, {0, 0, 224, 168}},     // the minimum height first, then the ratio
        {{10, 20, 400, 300}, {10, 20, 432, 300}}, // 2 + 1.58269 * 272 = 430.49
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.asked.toString());
        auto bounds = k.asked;
        c.checkBounds(bounds, {}, {0, 0, 4000, 4000}, false, false, true, true);
        EXPECT_EQ(bounds, k.expected);
    }
}

TEST(QvsBoundsConstrainer, EveryEdgeAndCornerKeepsTheRatioAndTheOppositeEdge)
{
    QvsBoundsConstrainer c;
    c.setFrame(juce::BorderSize<int>(1), 26);
    c.setSizeLimits(256, 168, 32768, 32768);
    // The right edge lies at 1126 and the bottom at 775. A drag on a left corner keeps that right
    // edge, so a width of 1184 puts x at 1126 - 1184 = -58.
    const juce::Rectangle<int> start(100, 100, 1026, 675);
    // 747 content rows after a 100 pixel taller drag: 2 + 1024 / 647 * 747 =
    // 1184.27.
    const struct
    {
        const char* edge;
        bool top, left, bottom, right;
        juce::Rectangle<int> asked, expected;
    } drags[] = {
        {"bottom", false, false, true, false, {100, 100, 1026, 775}, {100, 100, 1184, 775}},
        {"top", true, false, false, false, {100, 0, 1026, 775}, {100, 0, 1184, 775}},
        {"right", false, false, false, true, {100, 100, 1226, 675}, {100, 100, 1026, 675}},
        {"left", false, true, false, false, {-100, 100, 1226, 675}, {100, 100, 1026, 675}},
        {"bottom right", false, false, true, true, {100, 100, 1126, 775}, {100, 100, 1184, 775}},
        {"top right", true, false, false, true, {100, 0, 1126, 775}, {100, 0, 1184, 775}},
        {"bottom left", false, true, true, false, {0, 100, 1126, 775}, {-58, 100, 1184, 775}},
        {"top left", true, true, false, false, {0, 0, 1126, 775}, {-58, 0, 1184, 775}},
    };
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.edge);
        auto bounds = d.asked;
        c.checkBounds(bounds, start, {0, 0, 4000, 4000}, d.top, d.left, d.bottom, d.right);
        EXPECT_EQ(bounds, d.expected);
        const double contentRatio = (bounds.getWidth() - 2) / (double) (bounds.getHeight() - 28);
        // Rounding the width to a whole pixel shifts it by at most half a pixel, hence a tolerance
        // of 0.5 over the content height, about 0.00067 for 747 rows.
        EXPECT_NEAR(contentRatio, 1024.0 / 647.0, 0.5 / (bounds.getHeight() - 28));
    }
}
} // namespace

namespace
{
TEST(QvsBoundsConstrainer, ABoundsChangeWithNoEdgeDraggedKeepsItsSizeWithinTheLimits)
{
    // A stored window state being restored, or the window being moved.
    QvsBoundsConstrainer c;
    c.setFrame(juce::BorderSize<int>(1), 26);
    c.setSizeLimits(256, 168, 32768, 32768);
    const struct
    {
        juce::Rectangle<int> asked, expected;
    } cases[] = {
        {{60, 40, 1400, 880}, {60, 40, 1400, 880}},
        {{0, 0, 1026, 675}, {0, 0, 1026, 675}},
        {{10, 10, 800, 900}, {10, 10, 800, 900}},
        {{10, 10, 100, 50}, {10, 10, 256, 168}},
    };
    for (const auto& k : cases)
    {
        auto bounds = k.asked;
        // All four edge flags are false, so 800 by 900 keeps its shape although it is far off the
        // ratio, and 100 by 50 only grows to the minimum of 256 by 168.
        c.checkBounds(bounds, {}, {0, 0, 4000, 4000}, false, false, false, false);
        EXPECT_EQ(bounds, k.expected) << k.asked.toString();
    }
}
} // namespace
