#pragma once

#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QVSLabelComponent;
class QVSToggleButton;
class SkinManager;

// The effect page header's X/Y switch with the arrow that opens the X/Y menu.
// It binds to no parameter: it tells its owner what the user did, and the
// owner decides what that means.
class XYToggleComponent : public juce::Component,
                          public juce::ChangeListener,
                          public juce::ChangeBroadcaster,
                          public QVSResizableComponent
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
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void applyScale(bool apply) override;

    // The owner's read of the last event.
    int readEvent();

    int controlWidth = 0;
    int controlHeight = 0;
    int eventCode = eventNone;
    juce::CriticalSection eventLock;
    std::unique_ptr<QVSToggleButton> toggle;
    std::unique_ptr<QVSLabelComponent> arrowLabel;

private:
    void post(int code);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(XYToggleComponent)
};
