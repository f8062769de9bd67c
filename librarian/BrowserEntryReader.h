#pragma once

#include "librarian/BrowserEntry.h"

#include <juce_core/juce_core.h>

// Reads a listed entry's dump from its file when it is used (a drop on a
// location, an audition, a bank saved). The file last read is kept, so the
// entries of one bank file cost one read; make one reader per action, so a
// file changed since is read afresh the next time.
class BrowserEntryReader
{
public:
    // The entry's dump (empty for a wave file, whose samples are not taken
    // here). False, with what the user is told, when the file is gone, can
    // no longer be read or is not the file the scan read.
    bool read(const BrowserEntry& entry, juce::MemoryBlock& dump, juce::String& refusal);

private:
    bool load(const BrowserEntry& entry, juce::String& refusal);

    juce::String loadedPath;
    juce::MemoryBlock bytes;
    int64_t modifiedNs = 0;
    juce::String failure; // why the file last tried was not read
    juce::OwnedArray<juce::MemoryBlock> gathered;
    bool gatherTried = false;
};
