#pragma once

#include <juce_core/juce_core.h>

// A name from outside (a server, a preset, a location) made into the name of
// one file directly inside the folder it is joined to: no leading "~" (a home
// folder), no separators, no "..", no control characters, no name a system
// keeps for itself (CON, NUL, COM1 ..), no leading or trailing blanks or dots.
// fallback is taken when nothing usable is left.
//
// The name is cut to safeFileNameMaxCharacters and to safeFileNameMaxBytes
// of UTF-8, which leaves room for an extension and a "(n)" within the 255
// bytes a file name may have on the usual file systems.
constexpr int safeFileNameMaxCharacters = 120;
constexpr size_t safeFileNameMaxBytes = 240;
juce::String safeFileName(const juce::String& name, const juce::String& fallback);
