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

// One preset or cabinet the browser found in a file on disk. It holds what
// the list shows and where the dump lies; the dump itself is read from the
// file when it is used (BrowserEntryReader), so a list of tens of thousands
// costs little more than their names.
struct BrowserEntry
{
    // The fold the search compares in: the framework's case-insensitive
    // match compares upper-cased characters.
    static juce::String fold(const juce::String& text) { return text.toUpperCase(); }

    juce::String path;
    juce::String name;
    // The name case-folded once, so a search of tens of thousands does not
    // fold every name again; made with the entry, or at its first search.
    juce::String foldedName;
    int32_t kind = 0;
    int32_t model = 0; // the file's model byte
    // The dump is the file's bytes [offset, offset + size); in a preset
    // stored with its cabinets it is the gathered block of this number.
    int64_t offset = 0;
    int64_t size = 0;
    int32_t block = -1;
    // The file as the scan read it; one that differs since is not used.
    int64_t fileSize = 0;
    int64_t fileModifiedNs = 0;
    int32_t runningIndex = 0; // unique for the program run; the cells carry it as their id
    int32_t shownNumber = 0;
    bool favourite = false;
    bool current = false;
    bool shown = true;
};
