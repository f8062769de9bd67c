#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

// How every reader of the skin document turns its text into values. Readers
// of sections, widget builders and style sheets all come here, so a value
// written one way in the skin means the same thing everywhere.
namespace SkinValues
{
// The first child of the root with this tag, ignoring case; null when the
// root or the section is missing (the reader then keeps its own defaults).
const juce::XmlElement* findSection(const juce::XmlElement* root, juce::StringRef sectionName);

// The section's "Widget" children (tag ignoring case), in document order.
juce::Array<const juce::XmlElement*> widgetsOf(const juce::XmlElement* section);

// The first widget whose "name" is exactly this; null when there is none.
const juce::XmlElement* findWidget(const juce::XmlElement* section, juce::StringRef widgetName);

// An attribute's text as stored; empty when missing. Names compare exactly.
juce::String text(const juce::XmlElement& element, juce::StringRef attribute);

// Leading blanks, an optional sign and decimal digits; anything else ends the
// number, and text without one is 0. Out-of-range values stop at the limits.
int toInt(const juce::String& value);
// A number with a fraction; empty text, and text that is not a finite
// number, is 0.
double toDouble(const juce::String& value);
// True when the first non-blank character is 1, t, T, y or Y.
bool toBool(const juce::XmlElement& element, juce::StringRef attribute, bool missing);
// "x,y,w,h"; every comma, semicolon or blank ends a field, missing fields are
// 0, so "10, 1, 155, 20" is 10, 0, 1, 0.
juce::Rectangle<int> toRectangle(const juce::String& value);
// A zero width or height stands for the one given.
juce::Rectangle<int> filledIn(juce::Rectangle<int> r, int width, int height);
// The four colour names, else the text's hexadecimal digits (the last eight).
juce::Colour toColour(const juce::String& value);
// Only the hexadecimal digits: the rule of readers that take colours
// themselves, where the names do not work.
juce::Colour toHexColour(const juce::String& value);
// A flag name of juce::Justification (case-sensitive), else the leading
// integer.
int toJustification(const juce::String& value);

// What is wrong with a value's form for the rule its attribute's name implies
// (colour: 8 hexadecimal digits; rectangle: x,y,w,h; justification: a
// number); empty when sound or when the name implies none. The readers take
// any text without complaint, so a value in another form only shows up as a
// wrong look.
juce::String formProblem(const juce::String& attribute, const juce::String& value);

// These two read the loaded resources and are built with the manager.

// The archive image of that file name, the missing-image substitute when the
// archive lacks it, a null image for an empty name.
juce::Image toImage(const juce::String& fileName);
// A font of the skin's typeface of that file name at this height (held to
// 0.1 ... 10000); the framework's default font when the archive lacks it.
juce::Font toFont(const SkinManager& skin, const juce::String& typefaceFileName, double height);
} // namespace SkinValues
