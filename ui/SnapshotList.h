#pragma once

#include <juce_core/juce_core.h>

// The process-wide list of snapshots (pairs of texts, newest first), filled by
// the front-panel strip and read by the snapshot commands when they arrive.
class SnapshotList
{
public:
    SnapshotList();
    ~SnapshotList();

    JUCE_DECLARE_SINGLETON(SnapshotList, true)

    struct Entry
    {
        juce::String first, second;
    };
    const juce::Array<Entry>& getEntries() const { return entries; }
    void addNewest(const Entry& entry) { entries.insert(0, entry); }
    void remove(int index) { entries.remove(index); }
    void clear() { entries.clear(); }

private:
    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE(SnapshotList)
};
