#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The program's windows that the display shows, bottom first, in the order
// the X server stacks them (XQueryTree). On a display without a window
// manager this order is what the user sees and where clicks land; a box that
// takes the keys must be last.
std::vector<juce::Component*> windowsAsStacked();
