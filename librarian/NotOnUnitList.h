#pragma once

#include "requests/PresetPool.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

class PresetBankImage;
struct PresetRemoval;

// The presets the user must not lose that nothing in the Manage view holds:
// kept by the pool, removed by no act of the user's, and on no location of
// the unit, in no cell and not on the clipboard. It is a query, asked again
// whenever the working copy or the pool changed; the pool is the only
// thing that keeps them.
class NotOnUnitList
{
public:
    struct Item
    {
        juce::String key;  // the pool's file
        juce::String body; // the content whatever its name
        juce::String name;
        int location = -1; // where it was last seen; -1: none
        int64_t lastSeen = 0;
        PresetPool::Origin origin = PresetPool::Origin::readFromUnit;
    };

    // The bodies the view holds now: what the unit was seen to hold, every
    // cell and the clipboard. A preset the pool saw on the unit counts as
    // held while the unit names a location the view has not read since it
    // opened as the pool saw it, wherever the pool saw it.
    std::vector<Item> query(const PresetPool& pool, const PresetBankImage& bank);

    // The names a removal of the user's takes its preset by: the one the
    // view knew and the one its own bytes carry. One body under another name
    // is another preset, which the removal leaves.
    static juce::StringArray namesRemoved(const PresetRemoval& r);

    // The body of a dump, remembered by its exact bytes: the query runs after
    // every edit and must not decode 128 dumps each time.
    const juce::String& bodyOf(const juce::MemoryBlock& dump);

private:
    std::map<juce::String, juce::String> bodies;
};
