#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A display without a window manager (and some with one) leaves what a closed
// top-level window covered as it was until the windows under it draw there
// again. These have them draw at once.

// Every visible desktop window draws the part of screenArea it holds (all of
// itself when the area is empty), now.
void repaintDesktopWindows(juce::Rectangle<int> screenArea = {});

// Once the window is gone (deleted, or hidden and then deleted), the windows
// that were under it draw where it stood.
void repaintUnderWhenGone(juce::Component& topLevelWindow);

// Watches the desktop for as long as it lives: every top-level window that
// takes the keyboard is repainted under when gone (as above), and a box whose
// own window holds the keyboard hands it to the box's content, so Return,
// Space and the arrows reach its buttons as Escape reaches the window.
class DesktopWindowWatch final : private juce::FocusChangeListener
{
public:
    DesktopWindowWatch();
    ~DesktopWindowWatch() override;

private:
    void globalFocusChanged(juce::Component* focused) override;
};
