#pragma once

#include <juce_core/juce_core.h>

// A stored window state ("[fs] x y w h [frame l t r b]") that the framework
// can restore: it adds, subtracts and multiplies these numbers as ints, so a
// hostile settings file could overflow them. Only plain whole numbers inside
// any real desktop pass, with a width and height above 0; anything else
// leaves the window where it opens.
bool isRestorableWindowState(const juce::String& state);

// Furthest a coordinate or size may reach: beyond any real desktop, and small
// enough that a width times a height stays an int.
constexpr int maxWindowStateCoordinate = 40000;
