/*
 * Draws a small control in each state listed and probes single pixels for its surface, border and
 * content. controlIn wraps Theme::drawControl in an image row and lets render produce the picture.
 * near then compares colours without their alpha, so fading is checked separately.
 */
#include "ImageTable.h"
#include "Theme.h"

#include <gtest/gtest.h>

namespace
{
// A 20 by 20 control whose content is one accent line across row 9.
juce::Image controlIn(Theme::ControlState state)
{
    // At rest the content starts at the top left corner, so the line covers x 4 to 15 in row 9.
    const ImageRow row{"t.png", 20, 20,
                       [state](juce::Graphics& g, juce::Rectangle<float> area)
                       {
                           Theme::drawControl(g, area, state, Theme::Shape::fieldRadius,
                                              [](juce::Graphics& g, juce::Rectangle<float> content)
                                              {
                                                  g.setColour(Theme::Colours::accent);
                                                  g.fillRect(content.getX() + 4, content.getY() + 9, 12.0f, 1.0f);
                                              });
                       }};
    return render(row);
}

// Faded pixels are stored premultiplied, so their colour comes back a little off.
bool near(juce::Colour pixel, juce::Colour expected)
{
    const auto p = pixel.withAlpha(1.0f);
    return std::abs(p.getRed() - expected.getRed()) <= 3 && std::abs(p.getGreen() - expected.getGreen()) <= 3 &&
           std::abs(p.getBlue() - expected.getBlue()) <= 3;
}
} // namespace

TEST(Theme, ControlStatesFollowOneRule)
{
    using Theme::ControlState;
    namespace C = Theme::Colours;
    struct Case
    {
        ControlState state;
        juce::Colour surface;
        // A pressed control moves its content down by one pixel, so the line is expected in row
        // 10.
        int contentRow;
        // 102 of 255 is 40% opacity.
        juce::uint8 alpha;
    };
    const Case cases[] = {
        {ControlState::rest, C::raised, 9, 255},
        {ControlState::over, C::raisedOver, 9, 255},
        {ControlState::down, C::sunken, 10, 255},
        {ControlState::disabled, C::raised, 9, 102},
    };
    for (auto& c : cases)
    {
        const auto image = controlIn(c.state);
        // Row 4 is clear of both the border and the accent line, so the bare surface shows here.
        const auto surface = image.getPixelAt(10, 4);
        EXPECT_NEAR(surface.getAlpha(), c.alpha, 1) << (int) c.state;
        EXPECT_TRUE(near(surface, c.surface)) << (int) c.state;
        EXPECT_TRUE(near(image.getPixelAt(10, c.contentRow), C::accent)) << (int) c.state;
        // The other of the two rows must be free of accent, which proves the line moved and was
        // not drawn twice.
        EXPECT_FALSE(near(image.getPixelAt(10, c.contentRow == 9 ? 10 : 9), C::accent)) << (int) c.state;
        // The 1 px border is the line colour in every state.
        EXPECT_TRUE(near(image.getPixelAt(10, 0), C::line)) << (int) c.state;
    }
}
