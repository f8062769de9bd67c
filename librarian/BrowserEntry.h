#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The librarian's two modes; every entry point opens it for presets.
enum BrowserMode : int32_t
{
    browserModePresets = 0,
    browserModeUserCabs = 1
};

// What an entry was made from.
enum BrowserEntryKind : int32_t
{
    browserEntryPreset = 1,
    browserEntryCabDump = 2,
    browserEntryIrFile = 3,
    browserEntryWavMono = 5,
    browserEntryWavLeft = 6,
    browserEntryWavRight = 7
};

// Free texts an entry can carry; the scan leaves them empty. The last one is
// fixed and says where the entry came from.
struct BrowserEntryTexts
{
    static constexpr int count = 16;
    juce::String texts[count];
    juce::String notice{"Listed by the KR5-Edit file browser from a file on this computer."};
};

// One preset or cabinet the browser found in a file on disk.
struct BrowserEntry
{
    juce::String path;
    juce::String name;
    juce::MemoryBlock data; // the dump itself; empty for a WAV file
    int32_t kind = 0;
    BrowserEntryTexts texts;
    int32_t runningIndex = 0; // unique for the program run; the cells carry it as their id
    bool favourite = false;
    bool current = false;
    int32_t shownNumber = 0;
    bool shown = true;
};
