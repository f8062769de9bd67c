#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the keyboard focus was when a box or file chooser opened, and the way
// back to it once the box has gone: without a window manager to do it (and
// with some that do it late) the editor's window would stay inactive, its
// keys going nowhere until the user clicks it.
class FocusReturn
{
public:
    FocusReturn();

    // Activates the window the focus was in and gives the focus back, at once
    // and again once the window has heard it is active.
    void restore() const;

private:
    juce::Component::SafePointer<juce::Component> focused;
    juce::Component::SafePointer<juce::Component> window;
};
