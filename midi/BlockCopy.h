#pragma once

#include <juce_core/juce_core.h>

// Copies a memory block. The framework's copy assignment reads through a null
// pointer when the source is empty, so an empty source empties the target.
inline void copyBlock(juce::MemoryBlock& to, const juce::MemoryBlock& from)
{
    if (from.isEmpty())
        to.reset();
    else
        to = from;
}
