#pragma once

#include "midi/CodeTextTable.h"

#include <juce_core/juce_core.h>

// Capitalises names that come from the unit in upper case, keeping the
// abbreviations guitarists know as they are.
void toTitleCase(juce::String& text);

bool isNumericText(const juce::String& text, bool allowSign, bool allowDecimal);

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
