#pragma once

#include "widgets/QVSResizableComponent.h"

// A lamp, lit while it and its parents are enabled: an image pair, or a
// painted circle when no lit image was given.
class QVSLedComponent : public juce::Component, public QVSResizableComponent, public juce::SettableTooltipClient
{
public:
    QVSLedComponent() = default;

    void enablementChanged() override { repaint(); }
    void paint(juce::Graphics& g) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    struct Look
    {
        bool imageMode = false;
        juce::Image onImage;
        juce::Image offImage;
        float strokeWidth = 0.0f;
        juce::Colour strokeColour{0x00000000};
        juce::Colour fillColourOn{0x00000000};
        juce::Colour fillColourOff{0x00000000};
    };
    const Look& getLook() const { return appearance; }
    Look& look() { return appearance; }

private:
    Look appearance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVSLedComponent)
};
