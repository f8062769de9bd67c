/*
 * Checks how a meter turns levels into a fill fraction, lets them fall, draws the fill and polls a
 * source. After followLevelAtOnce() the fraction is the level itself, limited to 0 to 1. Otherwise
 * a lower level only makes the held one decay by a tenth per call.
 */
#include "widgets/MorvikFxMeter.h"

#include <gtest/gtest.h>

TEST(MorvikFxMeter, TheStripsConfigurationFollowsTheLoadAtOnce)
{
    MorvikFxMeter meter;
    meter.followLevelAtOnce();
    const std::pair<double, double> steps[] = {{0.4, 0.4}, {1.0, 1.0}, {1.5, 1.0}, {0.0, 0.0}, {-0.2, 0.0}};
    for (const auto& [load, fraction] : steps)
    {
        meter.setLevel(load);
        EXPECT_DOUBLE_EQ(meter.getFillFraction(), fraction) << load;
    }
}

TEST(MorvikFxMeter, AFallingLevelDecaysUntilItIsNegligibleAndARiseIsTakenAtOnce)
{
    MorvikFxMeter meter;
    meter.setLevel(0.05);
    // Here 0.05 already fills half the meter, unlike the one-to-one fraction after
    // followLevelAtOnce().
    EXPECT_DOUBLE_EQ(meter.getFillFraction(), 0.5);
    meter.setLevel(0.0);
    EXPECT_DOUBLE_EQ(meter.getLevel(), 0.05 * 0.9);
    // 0.01 is below the held 0.045, so it counts as a fall and the meter decays once more to
    // 0.0405.
    meter.setLevel(0.01);
    EXPECT_DOUBLE_EQ(meter.getLevel(), 0.05 * 0.9 * 0.9);
    meter.setLevel(0.2);
    EXPECT_DOUBLE_EQ(meter.getLevel(), 0.2);
    EXPECT_DOUBLE_EQ(meter.getFillFraction(), 1.0);
    MorvikFxMeter low;
    low.setLevel(0.0011);
    low.setLevel(0.0);
    EXPECT_DOUBLE_EQ(low.getLevel(), 0.0011 * 0.9);
    // The held 0.00099 would decay to 0.000891, but is dropped to exactly 0, so a fall does come
    // to an end.
    low.setLevel(0.0);
    EXPECT_EQ(low.getLevel(), 0.0);
}

TEST(MorvikFxMeter, TheFillPictureShowsFromTheLeftUpToTheFraction)
{
    MorvikFxMeter meter;
    meter.setBounds(0, 0, 40, 10);
    meter.look().fillImage = juce::Image(juce::Image::ARGB, 40, 10, true);
    meter.look().fillImage.clear(meter.getLook().fillImage.getBounds(), juce::Colours::red);
    meter.look().backgroundImage = juce::Image(juce::Image::ARGB, 40, 10, true);
    meter.look().backgroundImage.clear(meter.getLook().backgroundImage.getBounds(), juce::Colours::black);
    meter.look().fillWidth = 40;
    meter.look().fillHeight = 10;
    meter.followLevelAtOnce();
    meter.setLevel(0.5);
    // Half of 40 pixels is 20, so column 19 is the last of the fill and column 20 shows the
    // background.
    const auto shot = meter.createComponentSnapshot(meter.getLocalBounds());
    EXPECT_EQ(shot.getPixelAt(19, 5), juce::Colours::red);
    EXPECT_EQ(shot.getPixelAt(20, 5), juce::Colours::black);
}

TEST(MorvikFxMeter, APolledMeterReadsItsSourceAndAManualOneStopsItsTimer)
{
    struct Fixed : MorvikFxMeter::LevelSource
    {
        double currentLevel() override { return 0.07; }
    } source;
    MorvikFxMeter meter;
    meter.timerCallback();
    EXPECT_TRUE(meter.isTimerRunning()) << "without a source it only re-arms";
    EXPECT_EQ(meter.getLevel(), 0.0);
    meter.setLevelSource(&source);
    // Manual mode still lets one callback read the source, but that callback doesn't re-arm the
    // timer.
    meter.setManual(true);
    meter.timerCallback();
    EXPECT_DOUBLE_EQ(meter.getLevel(), 0.07);
    EXPECT_FALSE(meter.isTimerRunning());
}
