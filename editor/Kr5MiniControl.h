#pragma once

#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class SkinManager;

// A small picture of the unit's front panel: its lit display while a unit is
// connected and three LEDs per button (scene, Y, enable). It only shows; the
// grid pane sets the flags and asks for the repaint.
class Kr5MiniControl : public juce::Component, public QVSResizableComponent
{
public:
    explicit Kr5MiniControl(SkinManager* skin);
    ~Kr5MiniControl() override;

    // The variant for the model (5 or 10); other models leave the panel as
    // it is. The bounds stay: the owner sizes the panel.
    void buildFromSkin(uint8_t modelId);
    void readButtonLeds(int buttonIndex, const juce::XmlElement* widget);

    void paint(juce::Graphics& g) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    struct Button
    {
        bool sceneOn = false;
        bool yOn = false;
        bool enableOn = false;
        juce::Point<int> sceneLed;
        juce::Point<int> yLed;
        juce::Point<int> enableLed;
    };

    static constexpr int buttonCount = 8;

    SkinManager* const skin;
    juce::Image background;
    juce::Image screen;
    juce::Image sceneLed;
    juce::Image yLed;
    juce::Image enableLed;
    bool screenShown = false;
    juce::Point<int> screenPosition;
    Button buttons[buttonCount];
    bool ledsShown = false;
    float ledOpacityOn = 1.0f;
    float ledOpacityOff = 0.25f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5MiniControl)
};
