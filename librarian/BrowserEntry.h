#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// One preset or cabinet the browser found in a file on disk.
struct BrowserEntry
{
    juce::String path;
    juce::String name;
    juce::MemoryBlock data;
    int32_t kind = 0;
    int32_t runningIndex = 0; // unique for the program run; the cells carry it as their id
    bool favourite = false;
    bool current = false;
    int32_t shownNumber = 0;
    bool shown = true;
};
