#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Readers of the attribute values of the block-layout file. The file comes
// from outside the program, so no value may overflow or index anything.

// Leading white space, an optional sign, then the leading digits; 0 when there
// are none. Values beyond 32 bits saturate.
int32_t readLayoutInteger(const juce::String& text);

// The first two numbers of a text split at commas, semicolons and white space
// ("5,3" gives 5 and 3, "11.3" gives 11 and 0, "5, 3" gives 5 and 0).
void readLayoutVersion(const juce::String& text, int32_t& major, int32_t& minor);

// Tokens split at any of the separators; empty tokens between adjacent
// separators are kept.
juce::StringArray splitLayoutList(const juce::String& text, const char* separators);
