#include "librarian/NotOnUnitList.h"

#include "librarian/PresetBankImage.h"
#include "requests/LocationStore.h"

#include <algorithm>
#include <map>
#include <set>

const juce::String& NotOnUnitList::bodyOf(const juce::MemoryBlock& dump)
{
    const auto key = PresetPool::keyOf(dump);
    auto found = bodies.find(key);
    if (found == bodies.end())
        found = bodies.emplace(key, LocationStore::bodyKey(dump)).first;
    return found->second;
}

juce::StringArray NotOnUnitList::namesRemoved(const PresetRemoval& r)
{
    juce::StringArray names{r.name};
    const auto own = r.dump.isEmpty() ? juce::String() : LocationStore::presetName(r.dump).trim();
    if (own.isNotEmpty() && own != r.name.trim())
        names.add(own);
    return names;
}

std::vector<NotOnUnitList::Item> NotOnUnitList::query(const PresetPool& pool, const PresetBankImage& bank)
{
    // A preset is its body under a name: two presets of one body under two
    // names are two, so each is held only where its name goes with it.
    std::set<std::pair<juce::String, juce::String>> held;
    auto hold = [this, &held](const juce::MemoryBlock& dump, const juce::String& name)
    {
        if (! dump.isEmpty())
            held.insert({bodyOf(dump), name.trim()});
    };
    for (int l = 0; l < bank.getSlotCount(); ++l)
        if (const auto* slot = bank.getSlot(l))
        {
            // What the unit holds under a change of the user's is out of
            // sight until the location is reverted: listed, unless the
            // user's removal took it.
            if ((slot->flags & (PresetBankSlot::cleared | PresetBankSlot::contentReplaced)) == 0)
                hold(bank.unitDumpAt(l), bank.getUnitName(l));
            hold(slot->dump, slot->name);
        }
    for (const auto* item : bank.getClipboard())
        hold(item->dump, item->name);
    // The pool journals a removal once Save wrote over it; a take-back it
    // journals at once, or not at all for a preset dragged from this list.
    std::set<std::pair<juce::String, juce::String>> removed;
    for (const auto& r : bank.getJournal())
        if (! r.dump.isEmpty() && r.act != PresetRemoval::Act::placedTakenBack)
            for (const auto& name : namesRemoved(r))
                removed.insert({bodyOf(r.dump), name.trim()});

    // Locations not read since the view opened: the unit's own list of names
    // says whether one may still hold what the pool saw on the unit, there
    // or elsewhere (a move at the panel, a Save that wrote it on).
    std::set<juce::String> unreadNames;
    for (int l = 0; l < bank.getSlotCount(); ++l)
        if (bank.unitDumpAt(l).isEmpty())
            unreadNames.insert(bank.getUnitName(l).trim());

    const auto sightings = pool.mustStaySightings();
    // A name the user gave in the view replaces the one seen before at that
    // location: the old name is the same preset, not one of its own. Looked
    // up by body and location, as the query runs after every edit.
    std::map<std::pair<juce::String, int>, std::vector<const PresetPool::Entry*>> renames;
    for (const auto& r : sightings)
        if (r.origin == PresetPool::Origin::renamedInView)
            renames[{r.body, r.location}].push_back(&r);
    auto renamedSince = [&renames](const PresetPool::Entry& e)
    {
        const auto found = renames.find({e.body, e.location});
        return found != renames.end() &&
               std::any_of(found->second.begin(), found->second.end(),
                           [&e](const PresetPool::Entry* r)
                           { return r->sequence > e.sequence && r->name.trim() != e.name.trim(); });
    };
    std::vector<Item> out;
    std::set<std::pair<juce::String, juce::String>> listed;
    for (const auto& e : sightings)
    {
        const auto name = e.name.trim();
        // An empty preset is no one's preset (what a clear leaves).
        if (name.isEmpty() || name == "EMPTY" || held.count({e.body, name}) != 0 || listed.count({e.body, name}) != 0 ||
            removed.count({e.body, name}) != 0)
            continue;
        const bool seenOnUnit = e.origin == PresetPool::Origin::readFromUnit ||
                                e.origin == PresetPool::Origin::readBack ||
                                e.origin == PresetPool::Origin::readBeforeWrite;
        if ((seenOnUnit && unreadNames.count(name) != 0) || renamedSince(e))
            continue;
        listed.insert({e.body, name});
        out.push_back({e.key, e.body, e.name, e.location, e.lastSeen, e.origin});
    }
    return out;
}
