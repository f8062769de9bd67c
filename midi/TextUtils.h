#pragma once

#include "midi/CodeTextTable.h"

#include <juce_core/juce_core.h>

// Capitalises names that come from the unit in upper case, keeping the
// abbreviations guitarists know as they are.
void toTitleCase(juce::String& text);

bool isNumericText(const juce::String& text, bool allowSign, bool allowDecimal);

// The decimal at the start of outside text (leading spaces skipped, anything
// after the number ignored): sign, digits, one point, an exponent of at most
// four digits. fallback when there is no such number, its digits run past
// what a double can use, or it is not finite.
double parseDecimal(const juce::String& text, double fallback);

// Appends prefix + number + suffix for first .. first+count-1, zero-padded so
// every number has as many digits as count.
void appendNumberedNames(int32_t first, int32_t count, const juce::String& prefix, const juce::String& suffix,
                         juce::StringArray& out);

int compareNamesNatural(const juce::String* a, const juce::String* b);

// A child of folder named after name (made legal), an optional time stamp of
// now and the extension, numbered "(2)", "(3)" ... when it exists. False when
// name and extension are both empty, or when no folder is given.
bool makeTimeStampedFile(const juce::File& folder, const juce::String& name, const juce::String& extension,
                         bool addTimeStamp, juce::File& out, juce::Time now = juce::Time::getCurrentTime());

// Writes data to a temporary file beside path and moves it over the old file
// only once the whole block is written, so a failed write loses nothing.
// errorText is empty on success.
void saveDataToFile(juce::String& errorText, const juce::String& path, const juce::MemoryBlock& data);
