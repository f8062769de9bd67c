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
    // Takes the answered box off the screen first (see clearClosedWindows).
    void restore() const;

    // A box or file chooser the user has answered stays on the screen until
    // the framework deletes it, after the answer has been acted on; and a
    // display without a window manager leaves what it covered stale until
    // the window under it repaints there. This hides every answered one and
    // has the other windows draw themselves again, so it is gone at the next
    // frame.
    static void clearClosedWindows();

private:
    juce::Component::SafePointer<juce::Component> focused;
    juce::Component::SafePointer<juce::Component> window;
};
