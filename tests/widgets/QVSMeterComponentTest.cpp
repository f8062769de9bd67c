/*
 * Feeds a meter ranges and values and checks both the fraction it computes and the part of the
 * fill picture it then draws. The value is stored as given while the fraction is held between 0
 * and 1; direction picks the side from which the picture is revealed. The last test shows that a
 * click reports an event yet leaves the value alone, and that the caption waits for its own
 * switch.
 */
#include "widgets/QVSMeterComponent.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

TEST(QVSMeterComponent, FillFollowsTheValueWithinTheRangeAndARangeChangeRecomputesIt)
{
    QVSMeterComponent meter;
    struct Case
    {
        float minimum, maximum;
        int value;
        double fraction;
    };
    // -10..10 at 0 gives 10 / 20 = 0.5. A range without width gives 0 in place of a division by
    // zero, even when the value lies above it, as in 0..0 at 3.
    const Case cases[] = {
        {10, 20, 15, 0.5}, {10, 20, 5, 0.0}, {10, 20, 40, 1.0}, {7, 7, 7, 0.0}, {0, 0, 3, 0.0}, {-10, 10, 0, 0.5},
    };
    for (const auto& c : cases)
    {
        meter.setRange(c.minimum, c.maximum);
        meter.setValue((std::uint16_t) c.value, 0, {});
        EXPECT_DOUBLE_EQ(meter.getFillFraction(), c.fraction) << c.minimum << ".." << c.maximum << " at " << c.value;
        EXPECT_EQ(meter.getValue(), c.value);
    }
    meter.setValue(15, 0, {});
    meter.setRange(0.0f, 60.0f);
    // Called after setRange so the stored 15 is measured again: 15 / 60 = 0.25. In the range left
    // by the loop, -10..10, it was beyond the top.
    meter.rangeChanged();
    EXPECT_DOUBLE_EQ(meter.getFillFraction(), 0.25);
}

TEST(QVSMeterComponent, EachDirectionRevealsItsOwnPartOfTheFillPicture)
{
    QVSMeterComponent meter;
    meter.setBounds(0, 0, 30, 30);
    meter.look().imageX = 5;
    meter.look().imageY = 5;
    meter.look().fillImage = juce::Image(juce::Image::ARGB, 20, 20, true);
    meter.look().fillImage.clear(meter.getLook().fillImage.getBounds(), juce::Colours::red);
    meter.setRange(meter.getMinimum(), 100.0f);
    meter.setValue(50, 0, {});
    struct Case
    {
        int direction, stored;
        juce::Point<int> lit, dark;
    };
    // The picture spans 5 to 24 both ways, so 6 and 23 lie near its opposite ends and a partial
    // fill reaches just one of them. Directions 4 and -1 are stored as 0.
    const Case cases[] = {
        {0, 0, {6, 15}, {23, 15}}, {1, 1, {23, 15}, {6, 15}}, {2, 2, {15, 6}, {15, 23}},
        {3, 3, {15, 23}, {15, 6}}, {4, 0, {6, 15}, {23, 15}}, {-1, 0, {6, 15}, {23, 15}},
    };
    for (const auto& c : cases)
    {
        meter.setFillDirection(c.direction);
        EXPECT_EQ(meter.getFillDirection(), c.stored) << c.direction;
        const auto shot = meter.createComponentSnapshot(meter.getLocalBounds());
        EXPECT_EQ(shot.getPixelAt(c.lit.x, c.lit.y), juce::Colours::red) << c.direction;
        EXPECT_EQ(shot.getPixelAt(c.dark.x, c.dark.y).getAlpha(), 0) << c.direction;
        EXPECT_EQ(shot.getPixelAt(2, 2).getAlpha(), 0) << "outside the picture";
    }
}

TEST(QVSMeterComponent, AClickSelectsWithoutChangingTheValueAndTheCaptionShowsOnlyWhenAskedFor)
{
    QVSMeterComponent meter;
    meter.setBounds(0, 0, 40, 20);
    meter.setRange(meter.getMinimum(), 10.0f);
    meter.setValue(4, 0, {});
    EventLog events(meter);
    meter.mouseDown(mouseAt(meter, {5, 5}));
    EXPECT_EQ(events.take(), std::vector<int>{1});
    EXPECT_EQ(meter.getValue(), 4);

    meter.look().captionText = "Level";
    meter.look().captionRect = {0, 0, 40, 20};
    meter.look().captionColour = 0xFFFFFFFF;
    meter.look().captionFont = juce::Font(18.0f, juce::Font::bold);
    meter.look().captionJustification = juce::Justification::centred;
    // No fill picture is set in this test, so a strongly opaque pixel can come from the caption
    // alone.
    const auto anyBright = [&]
    {
        const auto shot = meter.createComponentSnapshot(meter.getLocalBounds());
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (shot.getPixelAt(x, y).getAlpha() > 128)
                    return true;
        return false;
    };
    EXPECT_FALSE(anyBright());
    meter.look().showCaption = true;
    EXPECT_TRUE(anyBright());
}
