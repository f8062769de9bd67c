#pragma once

#include "skin/SkinDocument.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class SkinManager;
struct WidgetFinisher;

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

    // The grid pane sets the LED flags through these and asks for the repaint.
    Button& getButton(int index) { return buttons[index]; }
    const Button& getButton(int index) const { return buttons[index]; }
    bool isScreenShown() const { return screenShown; }
    bool areLedsShown() const { return ledsShown; }
    // The display and the LEDs show together while a unit is connected.
    void setLit(bool lit) { screenShown = ledsShown = lit; }
    juce::Point<int> getScreenPosition() const { return screenPosition; }
    const juce::Image& getBackground() const { return background; }
    // What the last build found wrong in the panel's section.
    const SkinReport& getSkinReport() const { return skinReport; }

private:
    // What the panel reads from each of its widgets.
    std::vector<WidgetFinisher> widgetFinishers();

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
    SkinReport skinReport;
    float ledOpacityOn = 1.0f;
    float ledOpacityOff = 0.25f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5MiniControl)
};
