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
