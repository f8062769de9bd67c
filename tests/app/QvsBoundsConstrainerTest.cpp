#include "app/QvsBoundsConstrainer.h"

#include <gtest/gtest.h>

namespace
{
TEST(QvsBoundsConstrainer, TheWidthFollowsTheHeightAtTheDesignRatio)
{
    QvsBoundsConstrainer c;
    c.setFrame(juce::BorderSize<int>(1), 26);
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
} // namespace
