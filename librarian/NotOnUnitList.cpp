#include "librarian/NotOnUnitList.h"

#include "librarian/PresetBankImage.h"
#include "requests/LocationStore.h"

#include <set>

const juce::String& NotOnUnitList::bodyOf(const juce::MemoryBlock& dump)
{
    const auto key = PresetPool::keyOf(dump);
    auto found = bodies.find(key);
    if (found == bodies.end())
        found = bodies.emplace(key, LocationStore::bodyKey(dump)).first;
    return found->second;
}

std::vector<NotOnUnitList::Item> NotOnUnitList::query(const PresetPool& pool, const PresetBankImage& bank)
{
    std::set<juce::String> held;
    auto hold = [this, &held](const juce::MemoryBlock& dump)
    {
        if (! dump.isEmpty())
            held.insert(bodyOf(dump));
    };
    for (int l = 0; l < bank.getSlotCount(); ++l)
    {
        hold(bank.unitDumpAt(l));
        if (const auto* slot = bank.getSlot(l))
            hold(slot->dump);
    }
    for (const auto* item : bank.getClipboard())
        hold(item->dump);

    // Locations not read since the view opened: the unit's own list of names
    // says whether one may still hold what the pool saw on the unit, there
    // or elsewhere (a move at the panel, a Save that wrote it on).
    std::set<juce::String> unreadNames;
    for (int l = 0; l < bank.getSlotCount(); ++l)
        if (bank.unitDumpAt(l).isEmpty())
            unreadNames.insert(bank.getUnitName(l).trim());

    std::vector<Item> out;
    for (const auto& e : pool.mustStayEntries())
    {
        // An empty preset is no one's preset (what a clear leaves).
        if (held.count(e.body) != 0 || e.name.trim().isEmpty() || e.name.trim() == "EMPTY")
            continue;
        const bool seenOnUnit = e.origin == PresetPool::Origin::readFromUnit ||
                                e.origin == PresetPool::Origin::readBack ||
                                e.origin == PresetPool::Origin::readBeforeWrite;
        if (seenOnUnit && unreadNames.count(e.name.trim()) != 0)
            continue;
        out.push_back({e.key, e.body, e.name, e.location, e.lastSeen, e.origin});
    }
    return out;
}
