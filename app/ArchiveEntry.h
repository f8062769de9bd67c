#pragma once

#include <juce_core/juce_core.h>

// An entry of the built-in archive, whole, found by its file name; false when
// the archive lacks it. Start-up and every later reader use this one.
bool readArchiveEntry(juce::ZipFile& archive, const char* name, juce::MemoryBlock& out);
