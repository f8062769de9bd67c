#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the tip of the control the pointer rests on, as the framework's
// tooltip window does, but costs nothing while the pointer is still. The
// framework's window polls for ever: its own timer, and the desktop's pointer
// poll that its global mouse listener keeps running. This one hears the
// pointer through the program's windows instead, and its timer runs only from
// a movement until the tip is up, or while one is up.
class Kr5TooltipWindow : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    explicit Kr5TooltipWindow(int millisecondsBeforeTipAppears);
    ~Kr5TooltipWindow() override;

    // Listens to every window on the desktop not yet heard. New windows are
    // found when the focus moves, as a window shown to the user takes it.
    void watchWindows();

    // Shows tip at once at screenPos; it goes on a click, the wheel, or when
    // the pointer leaves the program's windows.
    void displayTip(juce::Point<int> screenPos, const juce::String& tip);
    void hideTip();

    // The timer runs: a tip is due or up.
    bool isPolling() const { return isTimerRunning(); }

    static constexpr int pollMs = 100;
    // A tip for another control follows at once this soon after one went.
    static constexpr int followMs = 500;

private:
    void paint(juce::Graphics& g) override;
    float getDesktopScaleFactor() const override;

    void mouseMove(const juce::MouseEvent& e) override { heard(e, false); }
    void mouseEnter(const juce::MouseEvent& e) override { heard(e, false); }
    void mouseExit(const juce::MouseEvent& e) override { heard(e, false); }
    void mouseDrag(const juce::MouseEvent& e) override { heard(e, false); }
    void mouseUp(const juce::MouseEvent& e) override { heard(e, false); }
    void mouseDown(const juce::MouseEvent& e) override { heard(e, true); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { heard(e, true); }

    void heard(const juce::MouseEvent& e, bool dismisses);
    void timerCallback() override;
    void globalFocusChanged(juce::Component*) override { watchWindows(); }
    void show(juce::Point<int> screenPos, const juce::String& tip);

    const int delayMs;
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    juce::Component::SafePointer<juce::Component> lastUnder;
    juce::String shown, lastTip;
    juce::Point<float> lastPos;
    juce::uint32 changedAt = 0, hiddenAt = 0;
    bool manual = false;

    JUCE_DECLARE_NON_COPYABLE(Kr5TooltipWindow)
};
