#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkinManager;
class WidgetAttributes;

// A drawable of the picture; null for a missing picture, which the widgets
// then skip when painting.
std::unique_ptr<juce::Drawable> drawableOf(const juce::Image& image);

// A font of the skin's typeface at height 14, until the style's size
// applies; the default font without a skin or typeface.
juce::Font styleFont(const SkinManager* skin, const juce::String& typeface);

// "bounds" when it is given, otherwise "positionX", "positionY", "width" and
// "height": how label and painted-button styles place themselves.
juce::Rectangle<int> styleBounds(const WidgetAttributes& attributes);
