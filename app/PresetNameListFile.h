#pragma once

#include <juce_core/juce_core.h>

// "preset names.txt": one line per preset location, in location order, each
// the location (A1 .. P8; empty past the 128th), a TAB, the trimmed name and
// an LF. UTF-8 without a byte-order mark; no header, nothing after the last LF.
juce::MemoryBlock formatPresetNameList(const juce::StringArray& names);

// Writes the list over file without losing the old one on failure: the text
// goes to a temporary file beside it first. Empty on success, else the reason.
juce::String writePresetNameList(const juce::File& file, const juce::StringArray& names);
