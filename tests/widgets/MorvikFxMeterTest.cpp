#include "widgets/MorvikFxMeter.h"

#include <gtest/gtest.h>

TEST(MorvikFxMeter, TheStripsConfigurationFollowsTheLoadAtOnce)
{
    MorvikFxMeter meter;
    meter.decayFactor = 0.0;
    meter.multiplier = 1;
    meter.manual = true;
    const std::pair<double, double> steps[] = {{0.4, 0.4}, {1.0, 1.0}, {1.5, 1.0}, {0.0, 0.0}, {-0.2, 0.0}};
    for (const auto& [load, fraction] : steps)
    {
        meter.setLevel(load);
        EXPECT_DOUBLE_EQ(meter.fillFraction, fraction) << load;
    }
}

TEST(MorvikFxMeter, AFallingLevelDecaysUntilItIsNegligibleAndARiseIsTakenAtOnce)
{
    MorvikFxMeter meter;
    meter.setLevel(0.05);
    EXPECT_DOUBLE_EQ(meter.fillFraction, 0.5);
    meter.setLevel(0.0);
    EXPECT_DOUBLE_EQ(meter.level, 0.05 * 0.9);
    meter.setLevel(0.01);
    EXPECT_DOUBLE_EQ(meter.level, 0.05 * 0.9 * 0.9);
    meter.setLevel(0.2);
    EXPECT_DOUBLE_EQ(meter.level, 0.2);
    EXPECT_DOUBLE_EQ(meter.fillFraction, 1.0);
    meter.level = 0.0011;
    meter.setLevel(0.0);
    EXPECT_DOUBLE_EQ(meter.level, 0.0011 * 0.9);
    meter.setLevel(0.0);
    EXPECT_EQ(meter.level, 0.0);
}

TEST(MorvikFxMeter, TheFillPictureShowsFromTheLeftUpToTheFraction)
{
    MorvikFxMeter meter;
    meter.setBounds(0, 0, 40, 10);
    meter.fillImage = juce::Image(juce::Image::ARGB, 40, 10, true);
    meter.fillImage.clear(meter.fillImage.getBounds(), juce::Colours::red);
    meter.backgroundImage = juce::Image(juce::Image::ARGB, 40, 10, true);
    meter.backgroundImage.clear(meter.backgroundImage.getBounds(), juce::Colours::black);
    meter.fillWidth = 40;
    meter.fillHeight = 10;
    meter.decayFactor = 0.0;
    meter.multiplier = 1;
    meter.setLevel(0.5);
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
    EXPECT_EQ(meter.level, 0.0);
    meter.levelSource = &source;
    meter.manual = true;
    meter.timerCallback();
    EXPECT_DOUBLE_EQ(meter.level, 0.07);
    EXPECT_FALSE(meter.isTimerRunning());
}
