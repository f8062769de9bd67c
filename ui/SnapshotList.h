#pragma once

#include <juce_core/juce_core.h>

// The process-wide list of snapshots (pairs of texts, newest first), filled by
// the front-panel strip and read by the snapshot commands when they arrive.
class SnapshotList
{
public:
    SnapshotList();
    ~SnapshotList();

    struct Entry
    {
        juce::String first, second;
    };
    juce::Array<Entry> entries;

    JUCE_DECLARE_SINGLETON(SnapshotList, true)
    JUCE_DECLARE_NON_COPYABLE(SnapshotList)
};
