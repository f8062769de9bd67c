#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The unit names its 128 preset locations by bank letter and slot: A1 .. A8,
// B1 .. B8, ... P8.
constexpr int numPresetLocations = 128;

// For 0 <= n < 128: name = prefix + letter + digit + suffix, bankLetter =
// prefix + letter + suffix, number = prefix + digit + suffix. Any other n
// leaves the three outputs as they were.
void formatPresetLocation(int32_t n, const juce::String& prefix, const juce::String& suffix, juce::String& name,
                          juce::String& bankLetter, juce::String& number);

// Appends the 128 location names in order, each between prefix and suffix.
void buildPresetLocationNames(const juce::String& prefix, const juce::String& suffix, juce::StringArray& out);
