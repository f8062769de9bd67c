#include "librarian/PresetBankImage.h"

#include "midi/CabIrSysEx.h"
#include "midi/SysExFileKind.h"

#include <vector>

namespace
{
constexpr int flaggedCabByte = 31;
constexpr uint8_t flaggedCabMark = 0xA0;
constexpr int32_t userContent = PresetBankSlot::contentReplaced | PresetBankSlot::cleared;
} // namespace

void PresetBankImage::reset(int count)
{
    count = juce::jmax(0, count);
    {
        const juce::ScopedLock sl(lock);
        if (count != slotCount)
        {
            slotCount = count;
            slots.clear();
            for (int i = 0; i < count; ++i)
                slots.add(new PresetBankSlot());
        }
        for (auto* s : slots)
            *s = PresetBankSlot();
    }
    unitNames.clearQuick();
    unitDumps.clearQuick();
    unitPresets.clearQuick();
    for (int i = 0; i < count; ++i)
    {
        unitNames.add({});
        unitDumps.add({});
        unitPresets.add(0);
    }
    owed.clear();
    origins.clear();
    emptiedBy.clear();
    // Ids of an earlier opening are never met again, so the clipboard's items
    // are copies now; what a Cut held went with the Save or the discard.
    for (auto* item : clipboard)
        item->preset = nextPreset++;
    clipboardCut = false;
    cutFrom.clearQuick();
}

void PresetBankImage::open(const juce::StringArray& names)
{
    reset(names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        unitNames.set(i, names[i]);
        unitPresets.set(i, newPreset(i));
        setContent(i, unitContent(i));
    }
}

int32_t PresetBankImage::getFlags(int index) const
{
    const juce::ScopedLock sl(lock);
    auto* s = slots[index];
    return s != nullptr ? s->flags : 0;
}

int PresetBankImage::findFlagged(int start) const
{
    const juce::ScopedLock sl(lock);
    for (int i = juce::jmax(0, start); i < slots.size(); ++i)
        if (slots.getUnchecked(i)->flags != 0)
            return i;
    return -1;
}

bool PresetBankImage::isFlaggedCab(int index) const
{
    auto* s = slots[index];
    if (s == nullptr || s->dump.isEmpty())
        return false;
    if (classifySysExFile((const uint8_t*) s->dump.getData(), s->dump.getSize()) != SysExFileKind::Cab)
        return false;
    // The unpacker refuses a dump of more values than it is given room for.
    std::vector<uint32_t> samples(cabUnpackCapacity / sizeof(uint32_t));
    if (! unpackCabIrSysEx(s->dump, samples.data(), samples.size()))
        return false;
    return ((const uint8_t*) samples.data())[flaggedCabByte] == flaggedCabMark;
}

//==============================================================================
PresetBankImage::Content PresetBankImage::contentOf(int location) const
{
    const juce::ScopedLock sl(lock);
    Content c;
    if (auto* s = slots[location])
    {
        c.flags = s->flags;
        c.name = s->name;
        copyBlock(c.dump, s->dump);
        c.preset = s->preset;
    }
    return c;
}

void PresetBankImage::setContent(int location, const Content& c)
{
    {
        const juce::ScopedLock sl(lock);
        auto* s = slots[location];
        if (s == nullptr)
            return;
        s->flags = c.flags;
        s->name = c.name;
        s->setDump(c.dump);
        s->preset = c.preset;
        s->stored = false;
    }
    emptiedBy.erase(location);
    changed(location);
}

PresetBankImage::Content PresetBankImage::unitContent(int location) const
{
    Content c;
    c.name = unitNames[location];
    copyBlock(c.dump, unitDumps.getReference(location));
    c.preset = unitPresets[location];
    return c;
}

void PresetBankImage::changed(int location)
{
    listeners.call([location](Listener& l) { l.slotChanged(location); });
}

int32_t PresetBankImage::newPreset(int origin)
{
    const int32_t id = nextPreset++;
    origins[id] = origin;
    owed.insert(id);
    return id;
}

bool PresetBankImage::isHeldOnLocation(int32_t preset, int except) const
{
    const juce::ScopedLock sl(lock);
    for (int i = 0; i < slots.size(); ++i)
        if (i != except && slots.getUnchecked(i)->preset == preset)
            return true;
    return false;
}

bool PresetBankImage::isHeld(int32_t preset) const
{
    if (isHeldOnLocation(preset))
        return true;
    if (clipboardCut)
        for (auto* item : clipboard)
            if (item->preset == preset)
                return true;
    return false;
}

void PresetBankImage::dropOnPurpose(int32_t preset)
{
    if (preset != 0 && ! isHeld(preset))
    {
        owed.erase(preset);
        origins.erase(preset);
    }
}

//==============================================================================
void PresetBankImage::place(int location, const juce::String& name, const juce::MemoryBlock& dump)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    const int32_t old = contentOf(location).preset;
    Content c(PresetBankSlot::contentReplaced, name, dump, newPreset(location));
    setContent(location, c);
    dropOnPurpose(old);
}

void PresetBankImage::clear(int location)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    const int32_t old = contentOf(location).preset;
    Content c;
    c.flags = PresetBankSlot::cleared;
    setContent(location, c);
    dropOnPurpose(old);
}

void PresetBankImage::rename(int location, const juce::String& name)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    auto c = contentOf(location);
    c.flags |= PresetBankSlot::nameChanged;
    c.name = name;
    setContent(location, c);
}

bool PresetBankImage::returnCutPresets()
{
    if (! clipboardCut)
        return true;
    // Each cut preset that no location holds goes back where it was cut,
    // which must still be empty; otherwise nothing moves.
    juce::Array<int> homes;
    for (int k = 0; k < clipboard.size(); ++k)
    {
        const int32_t p = clipboard[k]->preset;
        if (p == 0 || isHeldOnLocation(p))
        {
            homes.add(-1);
            continue;
        }
        const int home = cutFrom[k];
        if (! juce::isPositiveAndBelow(home, slotCount) || contentOf(home).preset != 0 || homes.contains(home))
            return false;
        homes.add(home);
    }
    for (int k = 0; k < clipboard.size(); ++k)
    {
        const int home = homes[k];
        if (home < 0)
            continue;
        const auto* item = clipboard[k];
        Content c;
        if (item->preset == unitPresets[home])
        {
            c = unitContent(home);
            if (c.dump.isEmpty())
                copyBlock(c.dump, item->dump);
        }
        else
        {
            c = Content((item->flags & PresetBankSlot::nameChanged) | PresetBankSlot::contentReplaced, item->name,
                        item->dump, item->preset);
        }
        setContent(home, c);
    }
    clipboardCut = false;
    return true;
}

bool PresetBankImage::copy(const juce::Array<int>& locations)
{
    if (! returnCutPresets())
        return false;
    clipboard.clear();
    cutFrom.clearQuick();
    for (auto l : locations)
    {
        if (! juce::isPositiveAndBelow(l, slotCount))
            continue;
        const auto c = contentOf(l);
        auto* item = clipboard.add(new PresetBankSlot());
        item->flags = c.flags;
        item->name = c.name;
        item->setDump(c.dump);
        item->preset = c.preset;
        cutFrom.add(l);
    }
    return true;
}

bool PresetBankImage::cut(const juce::Array<int>& locations)
{
    if (! copy(locations))
        return false;
    clipboardCut = true;
    Content emptied;
    emptied.flags = PresetBankSlot::cleared;
    for (int k = 0; k < cutFrom.size(); ++k)
    {
        setContent(cutFrom[k], emptied);
        emptiedBy[cutFrom[k]] = clipboard[k]->preset;
    }
    return true;
}

void PresetBankImage::putCopies(const juce::Array<Content>& items, int target)
{
    juce::Array<int32_t> olds;
    for (int k = 0; k < items.size(); ++k)
    {
        const int t = target + k;
        if (! juce::isPositiveAndBelow(t, slotCount))
            continue;
        olds.add(contentOf(t).preset);
        auto c = items[k];
        // A cleared item clears the location; anything else replaces its content.
        if ((c.flags & PresetBankSlot::cleared) == 0)
        {
            c.flags |= PresetBankSlot::contentReplaced;
            // A copy of a preset removed meanwhile is the user's placement.
            if (owed.count(c.preset) == 0)
            {
                owed.insert(c.preset);
                origins[c.preset] = t;
            }
        }
        setContent(t, c);
    }
    for (auto p : olds)
        dropOnPurpose(p);
}

void PresetBankImage::paste(int start)
{
    juce::Array<Content> items;
    for (auto* item : clipboard)
        items.add(Content(item->flags, item->name, item->dump, item->preset));
    // Pasted, the Cut became a move: the clipboard holds copies from now on.
    clipboardCut = false;
    putCopies(items, start);
}

void PresetBankImage::pasteOnto(const juce::Array<int>& targets)
{
    if (clipboard.size() != 1)
        return;
    for (auto t : targets)
        paste(t);
}

void PresetBankImage::copyTo(const juce::Array<int>& sources, int target)
{
    juce::Array<Content> items;
    for (auto s : sources)
        items.add(contentOf(s));
    putCopies(items, target);
}

void PresetBankImage::move(const juce::Array<int>& sources, int target)
{
    juce::Array<Content> items;
    juce::Array<int32_t> olds;
    juce::Array<int32_t> lefts;
    for (auto s : sources)
    {
        items.add(contentOf(s));
        lefts.add(emptiedBy.find(s) != emptiedBy.end() ? emptiedBy[s] : 0);
    }
    // The targets' own presets are overwritten on purpose, unless a target is
    // a source whose preset moves on.
    for (int k = 0; k < sources.size(); ++k)
        if (! sources.contains(target + k) && juce::isPositiveAndBelow(target + k, slotCount))
            olds.add(contentOf(target + k).preset);
    Content emptied;
    emptied.flags = PresetBankSlot::cleared;
    for (auto s : sources)
        if (juce::isPositiveAndBelow(s, slotCount))
            setContent(s, emptied);
    for (int k = 0; k < items.size(); ++k)
    {
        const int t = target + k;
        if (! juce::isPositiveAndBelow(t, slotCount))
            continue;
        auto c = items[k];
        if ((c.flags & PresetBankSlot::cleared) == 0)
            c.flags |= PresetBankSlot::contentReplaced;
        setContent(t, c);
    }
    for (int k = 0; k < sources.size(); ++k)
    {
        if (juce::isPositiveAndBelow(sources[k], slotCount) && contentOf(sources[k]).preset == 0)
        {
            if (items[k].preset != 0)
                emptiedBy[sources[k]] = items[k].preset;
            else if (lefts[k] != 0)
                emptiedBy[sources[k]] = lefts[k];
        }
        // An emptied place moved on still tells which preset left it.
        if (items[k].preset == 0 && lefts[k] != 0 && juce::isPositiveAndBelow(target + k, slotCount))
            emptiedBy[target + k] = lefts[k];
    }
    for (auto p : olds)
        dropOnPurpose(p);
}

void PresetBankImage::swap(const juce::Array<int>& sources, int target)
{
    for (int k = 0; k < sources.size(); ++k)
    {
        const int s = sources[k];
        const int t = target + k;
        if (s == t || ! juce::isPositiveAndBelow(s, slotCount) || ! juce::isPositiveAndBelow(t, slotCount))
            continue;
        auto a = contentOf(s);
        auto b = contentOf(t);
        for (auto* c : {&a, &b})
            if ((c->flags & PresetBankSlot::cleared) == 0)
                c->flags |= PresetBankSlot::contentReplaced;
        // An emptied place keeps, wherever it goes, which preset left it.
        const auto leftA = emptiedBy.find(s) != emptiedBy.end() ? emptiedBy[s] : 0;
        const auto leftB = emptiedBy.find(t) != emptiedBy.end() ? emptiedBy[t] : 0;
        setContent(s, b);
        setContent(t, a);
        if (leftB != 0 && b.preset == 0)
            emptiedBy[s] = leftB;
        if (leftA != 0 && a.preset == 0)
            emptiedBy[t] = leftA;
    }
}

void PresetBankImage::clearClipboard()
{
    clipboard.clear();
    clipboardCut = false;
    cutFrom.clearQuick();
}

void PresetBankImage::releaseUnitDump(int location)
{
    if (! juce::isPositiveAndBelow(location, slotCount) || (getFlags(location) & userContent) != 0)
        return;
    unitDumps.getReference(location).reset();
    {
        const juce::ScopedLock sl(lock);
        slots[location]->setDump({});
    }
}

//==============================================================================
PresetBankImage::RevertResult PresetBankImage::revert(int location)
{
    RevertResult result;
    if (! juce::isPositiveAndBelow(location, slotCount))
        return result;
    const auto old = contentOf(location);
    if (old.flags == PresetBankSlot::notModified && old.preset == unitPresets[location])
        return result;

    // Kept whole, so a revert that cannot keep the rule changes nothing.
    juce::Array<Content> before;
    for (int i = 0; i < slotCount; ++i)
        before.add(contentOf(i));
    const auto owedBefore = owed;
    const auto originsBefore = origins;
    const auto emptiedBefore = emptiedBy;

    auto back = unitContent(location);
    owed.insert(back.preset);
    origins.emplace(back.preset, location);
    setContent(location, back);

    juce::Array<Content> homeless;
    if (old.preset != 0 && old.preset != back.preset && owed.count(old.preset) != 0 && ! isHeld(old.preset))
    {
        // The user's own placement here is what the revert takes back.
        const auto origin = origins.find(old.preset);
        if (origin != origins.end() && origin->second == location)
            dropOnPurpose(old.preset);
        else
            homeless.add(old);
    }
    juce::Array<int32_t> returned;
    for (const auto& c : homeless)
        returned.add(c.preset);
    if (bringBack(homeless, location, result.alsoReverted) && findLostPresets().isEmpty())
    {
        // The places the returned presets passed through on their way here
        // hold again what the unit holds there.
        for (bool more = true; more;)
        {
            more = false;
            for (const auto [at, preset] : emptiedBy)
                if (at != location && returned.contains(preset) && contentOf(at).preset == 0)
                {
                    auto back = unitContent(at);
                    owed.insert(back.preset);
                    origins.emplace(back.preset, at);
                    setContent(at, back);
                    result.alsoReverted.addIfNotAlreadyThere(at);
                    more = true;
                    break;
                }
        }
        return result;
    }

    {
        const juce::ScopedLock sl(lock);
        for (int i = 0; i < slotCount; ++i)
        {
            auto* s = slots.getUnchecked(i);
            s->flags = before[i].flags;
            s->name = before[i].name;
            s->setDump(before[i].dump);
            s->preset = before[i].preset;
        }
    }
    owed = owedBefore;
    origins = originsBefore;
    emptiedBy = emptiedBefore;
    for (int i = 0; i < slotCount; ++i)
        changed(i);
    result.reverted = false;
    result.alsoReverted.clearQuick();
    return result;
}

void PresetBankImage::revertAll()
{
    std::set<int32_t> unitOnes;
    for (int i = 0; i < slotCount; ++i)
    {
        unitOnes.insert(unitPresets[i]);
        if (contentOf(i).flags != 0 || contentOf(i).preset != unitPresets[i])
            setContent(i, unitContent(i));
    }
    for (auto it = owed.begin(); it != owed.end();)
        if (unitOnes.count(*it) == 0 && ! isHeld(*it))
            it = owed.erase(it);
        else
            ++it;
}

bool PresetBankImage::bringBack(juce::Array<Content> homeless, int reverted, juce::Array<int>& placedAt)
{
    juce::Array<int> visited{reverted};
    while (! homeless.isEmpty())
    {
        const auto c = homeless.removeAndReturn(0);
        const auto origin = origins.find(c.preset);
        if (origin == origins.end())
            return false;
        const int home = origin->second;
        if (! juce::isPositiveAndBelow(home, slotCount) || visited.contains(home))
            return false;
        visited.add(home);
        const auto there = contentOf(home);
        Content put;
        if (c.preset == unitPresets[home])
        {
            put = unitContent(home);
            if (put.dump.isEmpty())
                copyBlock(put.dump, c.dump);
        }
        else
        {
            put = c;
            put.flags = (c.flags & PresetBankSlot::nameChanged) | PresetBankSlot::contentReplaced;
        }
        setContent(home, put);
        placedAt.add(home);
        if (there.preset != 0 && there.preset != c.preset && owed.count(there.preset) != 0 && ! isHeld(there.preset))
            homeless.add(there);
    }
    return true;
}

//==============================================================================
bool PresetBankImage::takeRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return false;
    unitNames.set(location, unitName);
    copyBlock(unitDumps.getReference(location), dump);
    auto c = contentOf(location);
    // What the user placed, cleared or named meanwhile is the user's: the
    // unit's old dump or name must not come back under it.
    if ((c.flags & userContent) != 0)
        return false;
    copyBlock(c.dump, dump);
    const bool nameIsTheUnits = (c.flags & PresetBankSlot::nameChanged) == 0;
    if (nameIsTheUnits)
        c.name = unitName;
    const bool wasStored = slots[location]->stored;
    setContent(location, c);
    slots[location]->stored = wasStored;
    return nameIsTheUnits;
}

bool PresetBankImage::keepsUnitDump(int location) const
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return false;
    const juce::ScopedLock sl(lock);
    const auto* s = slots[location];
    return ! unitDumps.getReference(location).isEmpty() ||
           (s->flags == PresetBankSlot::notModified && ! s->dump.isEmpty());
}

bool PresetBankImage::keptUnitDumpDiffers(int location, const juce::MemoryBlock& readNow) const
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return false;
    const juce::ScopedLock sl(lock);
    const auto* s = slots[location];
    const auto& unit = unitDumps.getReference(location);
    return (! unit.isEmpty() && unit != readNow) ||
           (s->flags == PresetBankSlot::notModified && ! s->dump.isEmpty() && s->dump != readNow);
}

void PresetBankImage::forgetKeptDump(int location)
{
    for (int l = location < 0 ? 0 : location; l < (location < 0 ? slotCount : location + 1); ++l)
    {
        if (! juce::isPositiveAndBelow(l, slotCount))
            continue;
        unitDumps.getReference(l).reset();
        // Another writer put a new preset there: the one the location held is
        // gone by the user's own hand at the unit or elsewhere in the editor.
        const int32_t old = unitPresets[l];
        auto c = contentOf(l);
        unitPresets.set(l, newPreset(l));
        // Where the user already put something else, the unit's new preset
        // there is overwritten by that on purpose: it is owed nowhere.
        if ((c.flags & userContent) != 0)
            owed.erase(unitPresets[l]);
        const int32_t heldBefore = c.preset;
        if ((c.flags & userContent) == 0)
        {
            c.dump.reset();
            c.preset = unitPresets[l];
            const juce::ScopedLock sl(lock);
            slots[l]->setDump({});
            slots[l]->preset = c.preset;
        }
        dropOnPurpose(old);
        dropOnPurpose(heldBefore);
        changed(l);
    }
}

void PresetBankImage::changedAtUnit(int location)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    forgetKeptDump(location);
    {
        const juce::ScopedLock sl(lock);
        slots[location]->stored = false;
    }
    changed(location);
}

void PresetBankImage::heldAtUnit(int location, const juce::MemoryBlock& readBack, const juce::String& unitName,
                                 const juce::MemoryBlock& renamed)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    // What the unit held there before was overwritten by the user's Save.
    const int32_t oldUnit = unitPresets[location];
    unitPresets.set(location, newPreset(location));
    unitNames.set(location, unitName);
    copyBlock(unitDumps.getReference(location), readBack);
    auto c = contentOf(location);
    if ((c.flags & userContent) == 0 && (c.flags & PresetBankSlot::nameChanged) != 0 && c.preset == oldUnit &&
        ! renamed.isEmpty())
    {
        // Only the name went, yet the unit stored something else over the
        // preset renamed: the dump read before the write is its one copy
        // now, and the next Save writes it whole under the new name.
        copyBlock(c.dump, renamed);
        c.flags |= PresetBankSlot::contentReplaced;
        owed.erase(unitPresets[location]);
        setContent(location, c);
        changed(location);
        return;
    }
    // The user's change stays over it, so it is owed nowhere; a revert
    // brings back what the unit now holds.
    if ((c.flags & userContent) != 0)
        owed.erase(unitPresets[location]);
    else
    {
        // A new name still to be saved stays over the unit's preset.
        c.preset = unitPresets[location];
        copyBlock(c.dump, readBack);
        if ((c.flags & PresetBankSlot::nameChanged) == 0)
            c.name = unitName;
        setContent(location, c);
    }
    dropOnPurpose(oldUnit);
    changed(location);
}

void PresetBankImage::markStored(int location, const juce::MemoryBlock& readBack, const juce::String& unitName)
{
    if (! juce::isPositiveAndBelow(location, slotCount))
        return;
    auto c = contentOf(location);
    // The location shows the name the unit gives what it holds (an emptied
    // one stays blank).
    if (unitName.isNotEmpty() && unitName != "EMPTY" && unitName != c.name.trim())
        c.name = unitName;
    const int32_t oldUnit = unitPresets[location];
    // An emptied location now holds the unit's empty preset.
    if (c.preset == 0)
        c.preset = newPreset(location);
    owed.insert(c.preset);
    origins[c.preset] = location;
    unitPresets.set(location, c.preset);
    unitNames.set(location, c.name);
    copyBlock(unitDumps.getReference(location), readBack);
    c.flags = PresetBankSlot::notModified;
    // What the unit now holds: a later copy must not carry the dump read
    // before a rename.
    copyBlock(c.dump, readBack);
    setContent(location, c);
    {
        const juce::ScopedLock sl(lock);
        slots[location]->stored = true;
    }
    dropOnPurpose(oldUnit);
    changed(location);
}

//==============================================================================
juce::Array<int> PresetBankImage::savePlan() const
{
    juce::Array<int> receivers, emptied;
    for (int i = 0; i < slotCount; ++i)
    {
        const int32_t f = getFlags(i);
        if (f == 0)
            continue;
        if ((f & PresetBankSlot::cleared) != 0)
            emptied.add(i);
        else
            receivers.add(i);
    }
    // A location is written after the ones that take its present preset, so
    // the unit holds that preset somewhere all along; a ring of swaps has no
    // such order and is cut at its first location.
    juce::Array<int> plan;
    while (! receivers.isEmpty())
    {
        int pick = -1;
        for (auto x : receivers)
        {
            bool waits = false;
            for (auto y : receivers)
                if (y != x && slots[y]->preset == unitPresets[x])
                    waits = true;
            if (! waits)
            {
                pick = x;
                break;
            }
        }
        if (pick < 0)
            pick = receivers.getFirst();
        plan.add(pick);
        receivers.removeFirstMatchingValue(pick);
    }
    plan.addArray(emptied);
    return plan;
}

juce::StringArray PresetBankImage::findLostPresets() const
{
    juce::StringArray lost;
    for (auto p : owed)
        if (! isHeld(p))
        {
            const auto origin = origins.find(p);
            const int at = origin != origins.end() ? origin->second : -1;
            lost.add("the preset last at location " + juce::String(at) + " (\"" + unitNames[at] +
                     "\") is on no location");
        }
    return lost;
}

//==============================================================================
void PresetBankImage::keepChanges()
{
    kept.clear();
    keptCutItems.clear();
    for (int i = 0; i < slotCount; ++i)
    {
        const auto c = contentOf(i);
        if (c.flags == 0)
            continue;
        const auto left = emptiedBy.find(i);
        kept.push_back(keptChange(i, c, left != emptiedBy.end() ? left->second : 0));
    }
    // An unpasted Cut may hold the only copy of a preset whose place a later
    // drop or paste filled: it is kept with the changes that depend on it.
    if (clipboardCut && ! kept.empty())
        for (int k = 0; k < clipboard.size(); ++k)
        {
            const auto* item = clipboard[k];
            keptCutItems.push_back(
                keptChange(cutFrom[k], Content(item->flags, item->name, item->dump, item->preset), 0));
        }
}

PresetBankImage::KeptChange PresetBankImage::keptChange(int location, const Content& c, int32_t leftBy) const
{
    // Where its preset came from, not where it now lies: a revert after the
    // put-back must still find that way home.
    const auto found = origins.find(c.preset);
    const int origin = found != origins.end() ? found->second : location;
    KeptChange k{location, c, origin, leftBy, unitNames[location]};
    if (c.preset != 0 && juce::isPositiveAndBelow(origin, slotCount) && unitPresets[origin] == c.preset)
    {
        k.unitsAtOrigin = true;
        k.originUnitName = unitNames[origin];
    }
    return k;
}

juce::Array<int> PresetBankImage::keptLocationsChangedAtUnit() const
{
    juce::Array<int> changedThere;
    for (auto& k : kept)
        if (juce::isPositiveAndBelow(k.location, slotCount) && unitNames[k.location].trim() != k.unitName.trim())
            changedThere.add(k.location);
    return changedThere;
}

int PresetBankImage::restoreKeptChanges()
{
    // Copies keep sharing one preset, and each comes from where it came from
    // before, so a revert after the put-back still finds its way home.
    std::map<int32_t, int32_t> renewed;
    auto renew = [this, &renewed](const KeptChange& k)
    {
        const int32_t old = k.content.preset;
        if (old == 0)
            return 0;
        auto it = renewed.find(old);
        if (it == renewed.end())
        {
            // Still the unit's preset there: the same one, so a revert knows
            // the unit keeps it.
            const bool same = k.unitsAtOrigin && juce::isPositiveAndBelow(k.origin, slotCount) &&
                              unitNames[k.origin].trim() == k.originUnitName.trim();
            it = renewed.emplace(old, same ? unitPresets[k.origin] : newPreset(k.origin)).first;
        }
        return it->second;
    };
    int restored = 0;
    // What the changes overwrite goes once all are back: a later one may hold
    // the unit's preset that an earlier one covers.
    juce::Array<int32_t> overwritten;
    for (auto& k : kept)
    {
        if (! juce::isPositiveAndBelow(k.location, slotCount))
            continue;
        overwritten.add(contentOf(k.location).preset);
        auto c = k.content;
        c.preset = renew(k);
        setContent(k.location, c);
        ++restored;
    }
    if (! keptCutItems.empty())
    {
        clipboard.clear();
        cutFrom.clearQuick();
        for (auto& k : keptCutItems)
        {
            auto* item = clipboard.add(new PresetBankSlot());
            item->flags = k.content.flags;
            item->name = k.content.name;
            item->setDump(k.content.dump);
            item->preset = renew(k);
            cutFrom.add(k.location);
        }
        clipboardCut = true;
    }
    for (auto p : overwritten)
        dropOnPurpose(p);
    for (auto& k : kept)
        if (k.leftBy != 0 && renewed.count(k.leftBy) != 0 && juce::isPositiveAndBelow(k.location, slotCount) &&
            contentOf(k.location).preset == 0)
            emptiedBy[k.location] = renewed[k.leftBy];
    kept.clear();
    keptCutItems.clear();
    return restored;
}
