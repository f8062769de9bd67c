#pragma once

#include "widgets/QVSResizableComponent.h"

// A bar revealing its fill picture from the left over a background picture:
// the strip's CPU load. A falling level decays unless decay is 0.
class MorvikFxMeter : public juce::Component,
                      public QVSResizableComponent,
                      public juce::Timer,
                      public juce::SettableTooltipClient
{
public:
    // Where a polled meter reads its level.
    struct LevelSource
    {
        virtual ~LevelSource() = default;
        virtual double currentLevel() = 0;
    };

    MorvikFxMeter() = default;

    void setLevel(double newLevel);

    void paint(juce::Graphics&) override;
    void timerCallback() override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    struct Look
    {
        int imageOffsetX = 0, imageOffsetY = 0;
        juce::Image backgroundImage;
        juce::Image fillImage;
        // The part of the fill picture that a full bar shows.
        int fillHeight = 0, fillWidth = 0;
    };
    const Look& getLook() const { return appearance; }
    Look& look() { return appearance; }

    // No decay, no scaling of the level and no timer of its own: for an owner that sets every level itself.
    void followLevelAtOnce()
    {
        decayFactor = 0.0;
        multiplier = 1;
        manual = true;
    }
    void setLevelSource(LevelSource* source) { levelSource = source; }
    // A manual meter stops its timer after one reading.
    void setManual(bool isManual) { manual = isManual; }
    double getLevel() const { return level; }
    double getFillFraction() const { return fillFraction; }

private:
    Look appearance;
    double level = 0.0;
    LevelSource* levelSource = nullptr;
    double decayFactor = 0.9;
    double fillFraction = 0.0;
    bool manual = false;
    int multiplier = 10;

    JUCE_DECLARE_NON_COPYABLE(MorvikFxMeter)
};
