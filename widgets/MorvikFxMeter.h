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

    double level = 0.0;
    int imageOffsetX = 0, imageOffsetY = 0;
    juce::Image backgroundImage;
    juce::Image fillImage;
    LevelSource* levelSource = nullptr;
    double decayFactor = 0.9;
    double fillFraction = 0.0;
    bool manual = false;
    int fillHeight = 0, fillWidth = 0;
    int multiplier = 10;

    JUCE_DECLARE_NON_COPYABLE(MorvikFxMeter)
};
