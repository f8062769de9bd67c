#pragma once

#include "widgets/QVSResizableComponent.h"

// A tick box with its caption in the skin's font and size; clicks toggle it.
class QVSCheckBox : public juce::ToggleButton, public QVSResizableComponent
{
public:
    explicit QVSCheckBox(const juce::String& text) : juce::ToggleButton(text) {}

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    // Just wide enough for the tick box and the caption; the rest stays.
    void fitWidthToText();

    // The caption's typeface and size, and how opaque it is while disabled.
    struct Look
    {
        juce::Font font;
        int fontSize = 0;
        float disabledOpacity = 0.5f;
    };
    const Look& getLook() const { return boxLook; }
    Look& look() { return boxLook; }

private:
    juce::Font textFont() const;

    Look boxLook;

    JUCE_DECLARE_NON_COPYABLE(QVSCheckBox)
};
