#pragma once

#include "widgets/QVSResizableComponent.h"
#include "widgets/WidgetEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QVSLabelComponent;
class QVSToggleButton;
class SkinManager;

// The effect page header's X/Y switch with the arrow that opens the X/Y menu.
// It binds to no parameter: it tells its owner what the user did, and the
// owner decides what that means.
class XYToggleComponent : public juce::Component, public QVSResizableComponent
{
public:
    enum Event
    {
        eventNone = 0,
        eventFocused = 1,
        eventToggled = 2,
        eventMenu = 3
    };

    // Reads "XYToggleControl"; without a skin or section the children stay null.
    explicit XYToggleComponent(const SkinManager* skin);
    ~XYToggleComponent() override;

    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void applyScale(bool apply) override;

    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }
    // Hands over the switch's and the arrow's events on their way, then its own.
    void deliverPendingEvent();

    // The size the skin gives the whole control; 0 without one.
    int getControlWidth() const { return controlWidth; }
    int getControlHeight() const { return controlHeight; }
    // Null without a skin section.
    QVSToggleButton* getToggle() const { return toggle.get(); }
    QVSLabelComponent* getArrowLabel() const { return arrowLabel.get(); }

private:
    void post(Event event);

    int controlWidth = 0;
    int controlHeight = 0;
    std::unique_ptr<QVSToggleButton> toggle;
    std::unique_ptr<QVSLabelComponent> arrowLabel;

    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(XYToggleComponent)
};
