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
// Space and the arrows reach its buttons as Escape reaches the window. The
// display gives the window itself the keyboard again whenever it activates
// it, so a key that reaches the window is passed on as well.
class DesktopWindowWatch final : private juce::FocusChangeListener, private juce::KeyListener
{
public:
    DesktopWindowWatch();
    ~DesktopWindowWatch() override;

private:
    void globalFocusChanged(juce::Component* focused) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    // The box's content, once it holds the keyboard; null when it cannot.
    static juce::Component* focusContent(juce::DialogWindow& box);
};
