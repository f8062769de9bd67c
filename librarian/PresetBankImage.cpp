#include "librarian/PresetBankImage.h"

#include "midi/CabIrSysEx.h"
#include "midi/SysExFileKind.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int flaggedCabByte = 31;
constexpr uint8_t flaggedCabMark = 0xA0;
constexpr int32_t userContent = PresetBankSlot::contentReplaced | PresetBankSlot::cleared;

// A new name given to what the unit holds there, and nothing else.
bool nameAlone(int32_t flags)
{
    return (flags & userContent) == 0 && (flags & PresetBankSlot::nameChanged) != 0;
}

bool inBank(int location, const PresetBankDocument::State& s)
{
    return juce::isPositiveAndBelow(location, (int) s.slots.size());
}
} // namespace

void PresetBankDocument::resetTo(int count)
{
    count = juce::jmax(0, count);
    State fresh;
    for (int i = 0; i < count; ++i)
        fresh.slots.push_back(std::make_shared<const PresetBankSlot>());
    // Ids of an earlier opening are never met again, so the clipboard's items
    // are copies now; what a Cut held went with the Save or the discard.
    for (auto& item : state.clipboard)
    {
        auto copy = *item;
        copy.preset = newPreset();
        fresh.clipboard.push_back(std::make_shared<const PresetBankSlot>(copy));
    }
    state = std::move(fresh);
    unitNames.clearQuick();
    unit.assign((size_t) count, {});
    for (int i = 0; i < count; ++i)
        unitNames.add({});
    known.clear();
    journal.clear();
    replacedCopies.clear();
    refusal.clear();
}

void PresetBankDocument::openWith(const juce::StringArray& namesAtOpen)
{
    resetTo(namesAtOpen.size());
    keptUnseen = false;
    for (int i = 0; i < namesAtOpen.size(); ++i)
    {
        unitNames.set(i, namesAtOpen[i]);
        const int32_t p = newPreset();
        unit[(size_t) i].preset = p;
        known[p].seenOnUnit = true;
        nameIt(p, namesAtOpen[i]);
        setSlot(i, unitSlot(i));
    }
}

const PresetBankSlot* PresetBankDocument::getSlot(int index) const
{
    return inBank(index, state) ? state.slots[(size_t) index].get() : nullptr;
}

int32_t PresetBankDocument::getFlags(int index) const
{
    auto* s = getSlot(index);
    return s != nullptr ? s->flags : 0;
}

int PresetBankDocument::findFlagged(int start) const
{
    for (int i = juce::jmax(0, start); i < getSlotCount(); ++i)
        if (state.slots[(size_t) i]->flags != 0)
            return i;
    return -1;
}

bool PresetBankDocument::isFlaggedCab(int index) const
{
    auto* s = getSlot(index);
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

juce::Array<const PresetBankSlot*> PresetBankDocument::getClipboard() const
{
    juce::Array<const PresetBankSlot*> out;
    for (auto& item : state.clipboard)
        out.add(item.get());
    return out;
}

//==============================================================================
// The rule.

bool PresetBankDocument::holds(const State& s, int32_t preset, bool withCut) const
{
    if (preset == 0)
        return false;
    for (size_t l = 0; l < s.slots.size(); ++l)
        if (carriedPreset(s, (int) l) == preset)
            return true;
    if (withCut && s.clipboardCut)
        for (auto& item : s.clipboard)
            if (item->preset == preset)
                return true;
    return false;
}

const juce::MemoryBlock& PresetBankDocument::unitDumpAt(int location) const
{
    static const juce::MemoryBlock none;
    return juce::isPositiveAndBelow(location, (int) unit.size()) ? unit[(size_t) location].dump.get() : none;
}

int32_t PresetBankDocument::unitPresetAt(int location) const
{
    return juce::isPositiveAndBelow(location, (int) unit.size()) ? unit[(size_t) location].preset : 0;
}

bool PresetBankDocument::journalRemoves(int32_t preset) const
{
    return preset != 0 &&
           std::any_of(journal.begin(), journal.end(), [preset](const PresetRemoval& r) { return r.preset == preset; });
}

bool PresetBankDocument::onUnit(int32_t preset, int except) const
{
    for (size_t i = 0; i < unit.size(); ++i)
        if ((int) i != except && unit[i].preset == preset)
            return true;
    return false;
}

bool PresetBankDocument::mustStay(int32_t preset, const std::vector<PresetRemoval>& removals,
                                  const std::set<int32_t>& restored, const std::map<int32_t, int>& placedNow) const
{
    if (preset == 0 ||
        (! is(preset, &KnownPreset::seenOnUnit) && ! is(preset, &KnownPreset::placed) && placedNow.count(preset) == 0))
        return false;
    // Put down again by the user, it counts again.
    if (restored.count(preset) != 0)
        return true;
    if (is(preset, &KnownPreset::goneAtUnit))
        return false;
    for (auto* list : {&journal, &removals})
        for (auto& r : *list)
            if (r.preset == preset)
                return false;
    return true;
}

juce::String PresetBankDocument::nameOf(int32_t preset) const
{
    const auto* k = knownAs(preset);
    return k != nullptr && k->named ? k->name.trim() : juce::String();
}

juce::StringArray PresetBankDocument::lostIn(const State& s, const std::vector<PresetRemoval>& removals,
                                             const std::set<int32_t>& restored, const std::map<int32_t, int>& placedNow,
                                             const std::set<int32_t>& withheld) const
{
    juce::StringArray lost;
    auto check = [&](int32_t p)
    {
        if (! mustStay(p, removals, restored, placedNow) || holds(s, p))
            return;
        // Stored by another writer under a change of the user's: the unit
        // keeps it there, and Save does not write over it.
        if (is(p, &KnownPreset::storedUnderChange) && onUnit(p))
            return;
        // Off the working copy before this act (the unit's report took it),
        // the pool or the unit keeps it: Save reads what it writes over. A
        // removal withheld for a write not heard to end leaves it the pool's.
        const bool pooled = is(p, &KnownPreset::pooled);
        if ((pooled || onUnit(p)) && (! holds(state, p) || (pooled && withheld.count(p) != 0)))
            return;
        lost.add("the preset \"" + nameOf(p) + "\" would be on no location");
    };
    for (const auto& [p, k] : known)
        if (k.seenOnUnit)
            check(p);
    for (const auto& [p, k] : known)
        if (k.placed && ! k.seenOnUnit)
            check(p);
    for (auto [p, at] : placedNow)
        if (! is(p, &KnownPreset::seenOnUnit) && ! is(p, &KnownPreset::placed))
            check(p);
    return lost;
}

juce::StringArray PresetBankDocument::findLostPresets() const
{
    return lostIn(state, {}, {});
}

std::vector<PresetBankDocument::OnlyCopy> PresetBankDocument::onlyInView() const
{
    std::vector<OnlyCopy> out;
    // Once under each name the view shows it by: the user knows it so.
    std::set<std::pair<int32_t, juce::String>> named;
    auto add = [&](int32_t p, int location, const juce::String& name, int32_t flags)
    {
        if (p == 0 || named.count({p, name.trim()}) != 0 || ! mustStay(p, {}, {}))
            return;
        // Where it stays in place, a store over it at the unit is that
        // hand's removal, not the view's; put back there by the user (a Cut
        // gone back), it is the view's again.
        const bool inPlace = inBank(location, state) && (state.slots[(size_t) location]->flags & userContent) == 0;
        // Renamed and put elsewhere, or renamed where the unit kept it under
        // a name of its own, it is held where the unit has it under that name
        // only.
        const bool renamedAway = (! inPlace && (flags & PresetBankSlot::nameChanged) != 0) ||
                                 (inPlace && nameAlone(flags) && unit[(size_t) location].otherNameKept);
        bool surely = false, maybe = false;
        for (size_t h = 0; h < unit.size(); ++h)
            if (unit[h].preset == p && (! renamedAway || unitNames[(int) h].trim() == name.trim()))
                (unit[h].inDoubt && ((int) h != location || ! inPlace) ? maybe : surely) = true;
        if (surely)
            return;
        named.insert({p, name.trim()});
        out.push_back({location, name.trim(), maybe});
    };
    for (int i = 0; i < getSlotCount(); ++i)
        add(state.slots[(size_t) i]->preset, i, state.slots[(size_t) i]->name, state.slots[(size_t) i]->flags);
    if (state.clipboardCut)
        for (auto& item : state.clipboard)
            add(item->preset, -1, item->name, item->flags);
    for (auto* r : replacedCopiesInDoubt())
        if (named.insert({r->preset, r->slot->name.trim()}).second)
            out.push_back({-1, r->slot->name.trim(), true, r->location});
    return out;
}

std::vector<const PresetBankDocument::ReplacedCopy*> PresetBankDocument::replacedCopiesInDoubt() const
{
    std::vector<const ReplacedCopy*> out;
    for (auto& r : replacedCopies)
    {
        if (! mustStay(r.preset, {}, {}) || holds(state, r.preset, true) == false)
            continue;
        bool elsewhere = false;
        for (size_t h = 0; h < unit.size(); ++h)
        {
            const auto& slot = *state.slots[h];
            if (slot.preset == r.preset &&
                ((slot.flags & userContent) != 0 || ! unit[h].inDoubt || unit[h].preset != r.preset))
                elsewhere = true;
            if (unit[h].preset == r.preset && ! unit[h].inDoubt)
                elsewhere = true;
        }
        for (auto& item : state.clipboard)
            if (state.clipboardCut && item->preset == r.preset)
                elsewhere = true;
        if (! elsewhere)
            out.push_back(&r);
    }
    return out;
}

//==============================================================================
// Edits: each on a copy, checked, then taken whole.

PresetBankDocument::Draft PresetBankDocument::draft() const
{
    Draft d;
    d.state = state;
    return d;
}

void PresetBankDocument::put(Draft& d, int location, const PresetBankSlot& s)
{
    if (! inBank(location, d.state))
        return;
    auto copy = s;
    copy.stored = false;
    d.state.slots[(size_t) location] = std::make_shared<const PresetBankSlot>(std::move(copy));
}

void PresetBankDocument::removeAt(Draft& d, int location, PresetRemoval::Act act) const
{
    if (! inBank(location, d.state))
        return;
    const auto& s = *d.state.slots[(size_t) location];
    // Only what the view shows there: a preset another writer stored under
    // the user's change is not seen until the location is reverted.
    if (const auto p = carriedPreset(d.state, location); p != 0)
    {
        PresetRemoval r{p, location, act, s.name, {}};
        if (const auto* held = dumpHeldOf(p))
            r.dump = *held;
        for (const auto& u : unit)
            if (r.dump.isEmpty() && u.preset == p && ! u.dump.isEmpty())
                r.dump = u.dump;
        d.removals.push_back(std::move(r));
    }
}

void PresetBankDocument::keepAsCut(State& s, PresetBankSlot item, int from)
{
    // What the working copy keeps for the user: a Copy on the clipboard
    // gives way, a Cut takes it beside its own items.
    if (! s.clipboardCut)
    {
        s.clipboard.clear();
        s.cutFrom.clearQuick();
        s.clipboardCut = true;
    }
    item.leftBy = 0;
    item.stored = false;
    s.clipboard.push_back(std::make_shared<const PresetBankSlot>(std::move(item)));
    s.cutFrom.add(from);
}

bool PresetBankDocument::underUnheardWrite(int32_t preset, const juce::MemoryBlock& dump, int except) const
{
    if (maybeUnderUnheardWrite(preset, except))
        return true;
    for (size_t l = 0; l < unit.size(); ++l)
        if ((int) l != except && unit[l].writeUnknown && ! dump.isEmpty())
            for (const auto* held : {&unit[l].writtenDump, &unit[l].beforeWriteDump})
                if (! held->isEmpty() && sameContent(*held, dump))
                    return true;
    return false;
}

bool PresetBankDocument::commit(Draft&& d)
{
    // An act removes a preset only when it took its last copy, and once
    // however many of its copies the gesture went over; not while a write
    // not heard to end may have put it elsewhere: then the pool keeps it, and
    // lists it should the unit turn out not to hold it.
    std::vector<PresetRemoval> removals;
    std::set<int32_t> taken, withheld;
    for (auto& r : d.removals)
        if (! holds(d.state, r.preset) && d.restored.count(r.preset) == 0 && taken.insert(r.preset).second)
        {
            auto dump = r.dump;
            if (dump.isEmpty() && inBank(r.location, state))
                dump = state.slots[(size_t) r.location]->dump;
            if (is(r.preset, &KnownPreset::pooled) && underUnheardWrite(r.preset, dump, r.location))
                withheld.insert(r.preset);
            else
                removals.push_back(r);
        }
    // The presets this edit places must stay as much as those placed before.
    const auto lost = lostIn(d.state, removals, d.restored, d.placedNow, withheld);
    if (! lost.isEmpty())
    {
        refusal = "Nothing was changed: " + lost.joinIntoString("; ") + ".";
        return false;
    }
    refusal.clear();
    for (auto [p, at] : d.placedNow)
    {
        auto& k = known[p];
        k.placed = true;
        k.placedAt = at;
        k.fromFile = k.fromFile || d.fromFile;
    }
    journal.erase(std::remove_if(journal.begin(), journal.end(),
                                 [&d](const PresetRemoval& r) { return d.restored.count(r.preset) != 0; }),
                  journal.end());
    for (auto p : d.restored)
        if (holds(d.state, p))
            unmark(p, &KnownPreset::goneAtUnit);
    journal.insert(journal.end(), removals.begin(), removals.end());
    removedNow.insert(removedNow.end(), removals.begin(), removals.end());
    noteReplacedCopies(d.state);
    for (auto& slot : d.state.slots)
        if (slot->preset != 0 && ! is(slot->preset, &KnownPreset::named))
            nameIt(slot->preset, slot->name);
    // What Save's own write left there, shown now (a revert), is a preset the
    // user knows.
    for (size_t h = 0; h < unit.size(); ++h)
        if (unit[h].ownOutcome && d.state.slots[h]->flags == PresetBankSlot::notModified &&
            d.state.slots[h]->preset == unit[h].preset)
        {
            unit[h].ownOutcome = false;
            known[unit[h].preset].seenOnUnit = true;
        }
    state = std::move(d.state);
    return true;
}

void PresetBankDocument::setSlot(int location, const PresetBankSlot& s)
{
    if (! inBank(location, state))
        return;
    state.slots[(size_t) location] = std::make_shared<const PresetBankSlot>(s);
}

PresetBankSlot PresetBankDocument::unitSlot(int location) const
{
    PresetBankSlot s;
    s.name = unitNames[location];
    s.setDump(unit[(size_t) location].dump);
    s.preset = unit[(size_t) location].preset;
    return s;
}

PresetBankSlot PresetBankDocument::revertedSlot(int location, const PresetBankSlot& old) const
{
    auto back = unitSlot(location);
    // The unit's news since: what it holds there is read again before use.
    if (unit[(size_t) location].inDoubt)
        back.dump.reset();
    else if (back.dump.isEmpty() && old.preset == back.preset)
        back.setDump(old.dump);
    return back;
}

bool PresetBankDocument::place(const std::vector<Placing>& placings)
{
    for (const auto& p : placings)
        if (! inBank(p.location, state))
            return false;
    auto d = draft();
    d.fromFile = true;
    for (const auto& p : placings)
    {
        removeAt(d, p.location, PresetRemoval::Act::placedOver);
        PresetBankSlot s;
        s.flags = PresetBankSlot::contentReplaced;
        s.name = p.name;
        s.setDump(p.dump);
        s.preset = newPreset();
        d.placedNow[s.preset] = p.location;
        nameIt(s.preset, p.name);
        put(d, p.location, s);
    }
    return commit(std::move(d));
}

bool PresetBankDocument::clear(const juce::Array<int>& locations)
{
    for (auto l : locations)
        if (! inBank(l, state))
            return false;
    auto d = draft();
    for (auto l : locations)
    {
        removeAt(d, l, PresetRemoval::Act::cleared);
        PresetBankSlot s;
        s.flags = PresetBankSlot::cleared;
        put(d, l, s);
    }
    return commit(std::move(d));
}

bool PresetBankDocument::rename(int location, const juce::String& name)
{
    if (! inBank(location, state))
        return false;
    auto d = draft();
    auto s = *state.slots[(size_t) location];
    s.flags |= PresetBankSlot::nameChanged;
    s.name = name;
    put(d, location, s);
    return commit(std::move(d));
}

void PresetBankDocument::returnCut(Draft& d) const
{
    if (! d.state.clipboardCut)
        return;
    d.state.clipboardCut = false;
    for (size_t k = 0; k < d.state.clipboard.size(); ++k)
    {
        const auto& item = *d.state.clipboard[k];
        // Held elsewhere only where the user put it, or where the unit was
        // last seen to hold it with no news since: after news that place may
        // hold another preset, and the Cut would be dropped for nothing.
        bool heldSurely = false;
        for (size_t l = 0; l < d.state.slots.size() && ! heldSurely; ++l)
            heldSurely = d.state.slots[l]->preset == item.preset &&
                         (d.state.slots[l]->flags != PresetBankSlot::notModified || ! unit[l].inDoubt);
        if (item.preset == 0 || heldSurely)
            continue;
        // Back where it was cut, if that place is still empty; otherwise the
        // check refuses the edit.
        const int home = d.state.cutFrom[(int) k];
        if (! inBank(home, d.state) || d.state.slots[(size_t) home]->preset != 0)
            continue;
        PresetBankSlot back;
        // With news from the unit since, it may hold another preset there:
        // the Cut comes back as the user's, and Save reads before writing.
        if (item.preset == unit[(size_t) home].preset && ! unit[(size_t) home].inDoubt)
        {
            back = unitSlot(home);
            if (back.dump.isEmpty())
                back.setDump(item.dump);
        }
        else
        {
            back = item;
            back.flags = (item.flags & PresetBankSlot::nameChanged) | PresetBankSlot::contentReplaced;
            back.leftBy = 0;
        }
        put(d, home, back);
    }
}

int32_t PresetBankDocument::carriedPreset(const State& st, int location) const
{
    // A new name alone whose preset the view could not tell shows the unit's
    // preset there: the location holds that preset, and a copy or a move of
    // it carries it.
    const auto& ref = st.slots[(size_t) location];
    if (ref->preset != 0 || ! nameAlone(ref->flags) || ref->dump.isEmpty() || (size_t) location >= unit.size())
        return ref->preset;
    const auto& u = unit[(size_t) location];
    return u.preset != 0 && ! u.dump.isEmpty() && sameContent(ref->dump, u.dump) ? u.preset : 0;
}

PresetBankDocument::SlotRef PresetBankDocument::carried(const State& st, int location) const
{
    const auto& ref = st.slots[(size_t) location];
    const auto p = carriedPreset(st, location);
    if (p == ref->preset)
        return ref;
    auto s = *ref;
    s.preset = p;
    return std::make_shared<const PresetBankSlot>(std::move(s));
}

void PresetBankDocument::takeOnClipboard(Draft& d, const juce::Array<int>& locations) const
{
    // A Cut not pasted goes back first: the new clipboard may not drop it.
    returnCut(d);
    d.state.clipboard.clear();
    d.state.cutFrom.clearQuick();
    for (auto l : locations)
        if (inBank(l, d.state))
        {
            d.state.clipboard.push_back(carried(d.state, l));
            d.state.cutFrom.add(l);
        }
}

bool PresetBankDocument::copy(const juce::Array<int>& locations)
{
    auto d = draft();
    takeOnClipboard(d, locations);
    return commit(std::move(d));
}

bool PresetBankDocument::cut(const juce::Array<int>& locations)
{
    auto d = draft();
    takeOnClipboard(d, locations);
    d.state.clipboardCut = true;
    for (size_t k = 0; k < d.state.clipboard.size(); ++k)
    {
        const auto& item = *d.state.clipboard[k];
        PresetBankSlot emptied;
        emptied.flags = PresetBankSlot::cleared;
        emptied.leftBy = item.preset != 0 ? item.preset : item.leftBy;
        put(d, d.state.cutFrom[(int) k], emptied);
    }
    return commit(std::move(d));
}

bool PresetBankDocument::putCopies(Draft& d, const std::vector<SlotRef>& items, int target) const
{
    for (size_t k = 0; k < items.size(); ++k)
    {
        const int t = target + (int) k;
        if (! inBank(t, d.state))
            continue;
        removeAt(d, t, PresetRemoval::Act::overwritten);
        auto c = *items[k];
        // A cleared item clears the location; anything else replaces its content.
        if ((c.flags & PresetBankSlot::cleared) == 0)
            c.flags |= PresetBankSlot::contentReplaced;
        c.leftBy = 0;
        if (c.preset != 0)
        {
            // Put down again, a preset the user removed meanwhile counts again;
            // one from an earlier opening is the user's placement.
            d.restored.insert(c.preset);
            if (! is(c.preset, &KnownPreset::seenOnUnit) && ! is(c.preset, &KnownPreset::placed))
                d.placedNow[c.preset] = t;
        }
        put(d, t, c);
    }
    return true;
}

bool PresetBankDocument::paste(int start)
{
    auto d = draft();
    const auto items = d.state.clipboard;
    // Pasted, the Cut became a move: the clipboard holds copies from now on.
    d.state.clipboardCut = false;
    putCopies(d, items, start);
    return commit(std::move(d));
}

bool PresetBankDocument::pasteOnto(const juce::Array<int>& targets)
{
    if (state.clipboard.size() != 1)
        return false;
    auto d = draft();
    const auto items = d.state.clipboard;
    d.state.clipboardCut = false;
    for (auto t : targets)
        putCopies(d, items, t);
    return commit(std::move(d));
}

bool PresetBankDocument::dropFits(const juce::Array<int>& sources, int target)
{
    // A run that would land past either end of the bank would drop its
    // presets there unseen.
    for (auto l : sources)
        if (! inBank(l, state))
            return refuse("a location dragged is outside the bank");
    if (sources.isEmpty() || ! inBank(target, state) || ! inBank(target + sources.size() - 1, state))
        return refuse("the cells would land past the end of the bank");
    return true;
}

bool PresetBankDocument::refuse(const juce::String& why)
{
    refusal = "Nothing was changed: " + why + ".";
    return false;
}

bool PresetBankDocument::copyTo(const juce::Array<int>& sources, int target)
{
    if (! dropFits(sources, target))
        return false;
    auto d = draft();
    std::vector<SlotRef> items;
    for (auto s : sources)
        if (inBank(s, d.state))
            items.push_back(carried(d.state, s));
    putCopies(d, items, target);
    return commit(std::move(d));
}

bool PresetBankDocument::move(const juce::Array<int>& sources, int target)
{
    if (! dropFits(sources, target))
        return false;
    auto d = draft();
    std::vector<SlotRef> items;
    for (auto s : sources)
        items.push_back(inBank(s, d.state) ? carried(d.state, s) : std::make_shared<const PresetBankSlot>());
    // The targets' own presets are overwritten, unless a target is a source
    // whose preset moves on.
    for (int k = 0; k < sources.size(); ++k)
        if (! sources.contains(target + k))
            removeAt(d, target + k, PresetRemoval::Act::overwritten);
    for (size_t k = 0; k < items.size(); ++k)
    {
        PresetBankSlot emptied;
        emptied.flags = PresetBankSlot::cleared;
        emptied.leftBy = items[k]->preset != 0 ? items[k]->preset : items[k]->leftBy;
        put(d, sources[(int) k], emptied);
    }
    for (size_t k = 0; k < items.size(); ++k)
    {
        auto c = *items[k];
        if ((c.flags & PresetBankSlot::cleared) == 0)
        {
            c.flags |= PresetBankSlot::contentReplaced;
            c.leftBy = 0;
        }
        put(d, target + (int) k, c);
    }
    return commit(std::move(d));
}

bool PresetBankDocument::swap(const juce::Array<int>& sources, int target)
{
    if (! dropFits(sources, target))
        return false;
    auto d = draft();
    for (int k = 0; k < sources.size(); ++k)
    {
        const int s = sources[k];
        const int t = target + k;
        if (s == t || ! inBank(s, d.state) || ! inBank(t, d.state))
            continue;
        auto a = *carried(d.state, s);
        auto b = *carried(d.state, t);
        for (auto* c : {&a, &b})
            if ((c->flags & PresetBankSlot::cleared) == 0)
                c->flags |= PresetBankSlot::contentReplaced;
        put(d, s, b);
        put(d, t, a);
    }
    return commit(std::move(d));
}

bool PresetBankDocument::clearClipboard()
{
    // A Cut not pasted holds its presets' only copy: they go back where they
    // were cut, or the clipboard stays.
    auto d = draft();
    returnCut(d);
    d.state.clipboard.clear();
    d.state.clipboardCut = false;
    d.state.cutFrom.clearQuick();
    return commit(std::move(d));
}

void PresetBankDocument::releaseUnitDump(int location)
{
    if (! inBank(location, state) || (getFlags(location) & userContent) != 0)
        return;
    unit[(size_t) location].dump.reset();
    auto s = *state.slots[(size_t) location];
    s.dump.reset();
    setSlot(location, s);
}

//==============================================================================
void PresetBankDocument::revertPassedThrough(Draft& d, const juce::Array<int>& visited,
                                             const std::set<int32_t>& returned, RevertResult& result) const
{
    // The places the returned presets passed through on their way hold again
    // what the unit holds there.
    for (int i = 0; i < getSlotCount(); ++i)
    {
        const auto& s = *d.state.slots[(size_t) i];
        if (! visited.contains(i) && s.preset == 0 && s.leftBy != 0 && returned.count(s.leftBy) != 0)
        {
            put(d, i, revertedSlot(i, s));
            d.restored.insert(unit[(size_t) i].preset);
            result.alsoReverted.addIfNotAlreadyThere(i);
        }
    }
}

PresetBankDocument::RevertResult PresetBankDocument::revert(const juce::Array<int>& locations)
{
    RevertResult result;
    juce::Array<int> queue, visited;
    for (auto l : locations)
        if (inBank(l, state) && (state.slots[(size_t) l]->flags != PresetBankSlot::notModified ||
                                 state.slots[(size_t) l]->preset != unit[(size_t) l].preset))
            queue.addIfNotAlreadyThere(l);
    if (queue.isEmpty())
        return result;

    auto d = draft();
    std::set<int32_t> returned;
    while (! queue.isEmpty())
    {
        const int x = queue.removeAndReturn(0);
        if (visited.contains(x))
            continue;
        visited.add(x);
        const auto old = d.state.slots[(size_t) x];
        auto back = revertedSlot(x, *old);
        put(d, x, back);
        d.restored.insert(back.preset);
        if (! locations.contains(x))
            result.alsoReverted.addIfNotAlreadyThere(x);
        const int32_t p = old->preset;
        if (p == 0 || p == back.preset || holds(d.state, p))
            continue;
        // Taken back where the user placed it; moved on from there, it
        // cannot go back and the check refuses.
        if (is(p, &KnownPreset::fromFile))
        {
            if (knownAs(p)->placedAt == x && locations.contains(x))
                d.removals.push_back({p, x, PresetRemoval::Act::placedTakenBack, old->name, old->dump});
            continue;
        }
        if (! mustStay(p, d.removals, {}))
            continue;
        // Home is where the unit holds it; if nowhere, the check refuses.
        for (int h = 0; h < getSlotCount(); ++h)
            if (unit[(size_t) h].preset == p)
            {
                queue.add(h);
                returned.insert(p);
                break;
            }
    }
    revertPassedThrough(d, visited, returned, result);
    if (! commit(std::move(d)))
    {
        result.reverted = false;
        result.alsoReverted.clearQuick();
    }
    return result;
}

bool PresetBankDocument::needsReadFirst(int location) const
{
    return inBank(location, state) &&
           (! keepsUnitDump(location) || unit[(size_t) location].inDoubt || unit[(size_t) location].writeUnknown);
}

juce::Array<int> PresetBankDocument::readsBeforeSave() const
{
    juce::Array<int> out;
    for (auto* r : replacedCopiesInDoubt())
        for (size_t h = 0; h < unit.size(); ++h)
            if (unit[h].preset == r->preset && unit[h].inDoubt)
                out.addIfNotAlreadyThere((int) h);
    // And where a write not heard to end may hold a preset held nowhere else.
    for (size_t h = 0; h < unit.size(); ++h)
        for (auto p : {unit[h].written, unit[h].beforeWrite})
            if (unit[h].writeUnknown && p != 0 && mustStay(p, {}, {}) && ! holds(state, p))
                out.addIfNotAlreadyThere((int) h);
    return out;
}

juce::Array<int> PresetBankDocument::readsBeforeRevert(const juce::Array<int>& locations) const
{
    // A revert brings back what the unit was last seen to hold, and a moved
    // preset goes home by it: after the unit's news that may be gone.
    juce::Array<int> out;
    auto add = [this, &out](int l)
    {
        if (unit[(size_t) l].inDoubt)
            out.addIfNotAlreadyThere(l);
    };
    for (auto l : locations)
    {
        if (! inBank(l, state))
            continue;
        add(l);
        const int32_t p = state.slots[(size_t) l]->preset;
        for (size_t h = 0; h < unit.size(); ++h)
            if (p != 0 && unit[h].preset == p)
                add((int) h);
    }
    return out;
}

bool PresetBankDocument::revertAll()
{
    auto d = draft();
    for (int i = 0; i < getSlotCount(); ++i)
    {
        const auto old = d.state.slots[(size_t) i];
        d.restored.insert(unit[(size_t) i].preset);
        if (old->flags == 0 && old->preset == unit[(size_t) i].preset)
            continue;
        put(d, i, revertedSlot(i, *old));
    }
    // What the user placed from a file is taken back with the rest.
    for (auto& old : state.slots)
        if (old->preset != 0 && is(old->preset, &KnownPreset::fromFile) && ! holds(d.state, old->preset))
            d.removals.push_back({old->preset, -1, PresetRemoval::Act::placedTakenBack, old->name, old->dump});
    return commit(std::move(d));
}

//==============================================================================
// The unit's news.

// News under a new name alone: the name was for the preset replaced, not
// for what the unit holds now.
void PresetBankDocument::renamedOverNews(int location, PresetBankSlot s, const juce::MemoryBlock& named,
                                         const juce::MemoryBlock& dump, bool shownWasTheUnits, int32_t old)
{
    // The new name was for the preset replaced, not for what the unit
    // holds now, which it must not be written onto. Where that preset's
    // content is known and not what the unit holds now, it is its one
    // copy, saved whole under the new name once the unit's own may go.
    // Else the name names nothing the view can tell: the same content
    // may be a name given at the panel or another's store.
    if (! named.isEmpty() && ! sameButForName(named, dump))
    {
        s.setDump(named);
        s.flags |= PresetBankSlot::contentReplaced;
        if (shownWasTheUnits)
            s.preset = old;
    }
    else
        s.preset = 0;
    s.stored = false;
    setSlot(location, s);
}

bool PresetBankDocument::newsAt(int location, const juce::MemoryBlock& dump)
{
    auto& u = unit[(size_t) location];
    const int32_t old = u.preset;
    // A write not heard to end is settled too: neither preset it left in
    // doubt is there.
    const int32_t wrote = u.writeUnknown ? u.written : 0, wentOver = u.writeUnknown ? u.beforeWrite : 0;
    ++newsHeard;
    auto s = *state.slots[(size_t) location];
    // A new name alone over what a read now finds changed (below). Told only
    // that the location changed, the name goes with the preset replaced.
    const bool renamedAlone = nameAlone(s.flags) && ! dump.isEmpty();
    // The content of the preset a new name alone was given to, as last known.
    juce::MemoryBlock named;
    // Shown under a new name whose preset the view could not tell: the
    // unit's preset it was read as.
    const bool shownWasTheUnits =
        s.preset == 0 && ! s.dump.isEmpty() && ! u.dump.isEmpty() && sameContent(s.dump, u.dump);
    if (! s.dump.isEmpty())
        named = s.dump;
    else if (s.preset != 0 && s.preset == old)
        named = u.dump;
    else if (s.preset != 0 && s.preset == wentOver)
        named = u.beforeWriteDump;
    u.settled();
    u.dump = dump;
    u.holdsNow(newPreset());
    known[u.preset].seenOnUnit = true;
    nameIt(u.preset, unitNames[location]);
    const bool under = (s.flags & userContent) != 0 || renamedAlone;
    if (under)
        known[u.preset].storedUnderChange = true;
    if (renamedAlone)
        renamedOverNews(location, s, named, dump, shownWasTheUnits, old);
    else if (! under)
    {
        // The unit's new preset shows as the unit names it.
        s.preset = u.preset;
        s.setDump(dump);
        s.stored = false;
        s.flags = PresetBankSlot::notModified;
        s.name = unitNames[location];
        setSlot(location, s);
    }
    noteIfGoneAtUnit(old);
    for (auto p : {wrote, wentOver})
        if (p != 0 && p != old)
            noteIfGoneAtUnit(p);
    return under;
}

bool PresetBankDocument::takeRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump,
                                  bool& newsUnderChange)
{
    newsUnderChange = false;
    if (! inBank(location, state))
        return false;
    const auto knownName = unitNames[location].trim();
    unitNames.set(location, unitName);
    auto& u = unit[(size_t) location];
    const bool doubted = u.inDoubt, writeUnknown = u.writeUnknown, unreadNews = u.unreadNews;
    const int32_t unitPresetBefore = u.preset;
    bool news = false;
    u.settled();
    const auto nowRef = state.slots[(size_t) location];
    const auto& now = *nowRef;
    // A new name alone over a preset never read: the unit still showing the
    // name it had then tells that preset, a name of another that it went.
    const bool nameAloneUnderSameName = nameAlone(now.flags) && knownName.isNotEmpty() && knownName == unitName.trim();
    // Another content than the one kept of the unit's preset there: another
    // writer stored meanwhile.
    if (! u.dump.isEmpty() && ! sameBlock(u.dump, dump))
        newsUnderChange = newsAt(location, dump), news = true;
    else if (! u.dump.isEmpty())
        u.dump = dump;
    else if (writeUnknown)
    {
        if (! settleUnheardWrite(location, unitName, dump))
            newsUnderChange = newsAt(location, dump), news = true;
    }
    else if (doubted && ((unreadNews && ! nameAloneUnderSameName) ||
                         (dumpHeldOf(u.preset) != nullptr && ! sameContent(*dumpHeldOf(u.preset), dump))))
        newsUnderChange = newsAt(location, dump), news = true;
    else
        u.dump = dump;
    // Shown where the user left the location as the unit has it, it is a
    // preset the user knows.
    if (news || u.preset != unitPresetBefore || state.slots[(size_t) location]->flags == PresetBankSlot::notModified)
        u.ownOutcome = false;
    if (news || u.preset != unitPresetBefore)
        u.otherNameKept = false;
    copiesReadApart(location);
    sameAsReadElsewhere(location);
    // Read from the unit, it counts from now on.
    if (u.preset != 0 && ! u.ownOutcome)
        known[u.preset].seenOnUnit = true;
    confirmedOnUnit(u.preset);
    nameIt(u.preset, unitName);
    return showRead(location, unitName, dump, news, unitPresetBefore);
}

bool PresetBankDocument::settleUnheardWrite(int location, const juce::String& unitName, const juce::MemoryBlock& dump)
{
    auto& u = unit[(size_t) location];
    const auto nowRef = state.slots[(size_t) location];
    const auto& now = *nowRef;
    // Save's write whose end was not heard: landed, not landed, or
    // another's preset.
    // A preset placed from a file that a revert took back, found on the
    // unit after all (an earlier Save's write landed), is the unit's now:
    // it counts as read there.
    auto takenBack = [this](int32_t p)
    {
        for (auto& r : journal)
            if (r.preset == p && r.act == PresetRemoval::Act::placedTakenBack)
                return true;
        return false;
    };
    auto wasThis = [&](int32_t p, const juce::MemoryBlock& held)
    { return p != 0 && ! held.isEmpty() && sameContent(held, dump) && ! takenBack(p) ? p : 0; };
    if (now.preset != 0 && ! now.dump.isEmpty() && sameContent(now.dump, dump) && ! takenBack(now.preset))
    {
        u.preset = now.preset;
        known[u.preset].seenOnUnit = true;
        u.dump = dump;
        return true;
    }
    if (const int32_t p = wasThis(u.written, u.writtenDump) != 0           ? u.written
                          : wasThis(u.beforeWrite, u.beforeWriteDump) != 0 ? u.beforeWrite
                                                                           : 0;
        p != 0)
    {
        // What the write carried, or what it went over: either is there.
        u.preset = p;
        unmark(u.preset, &KnownPreset::goneAtUnit);
        u.dump = dump;
        return true;
    }
    if (u.beforeWrite != 0 && u.written == 0 && (now.flags & userContent) == 0 && now.preset == u.beforeWrite &&
        (u.beforeWriteDump.isEmpty() ||
         ((now.flags & PresetBankSlot::nameChanged) != 0 && unitName.trim() == now.name.trim() &&
          sameButForName(u.beforeWriteDump, dump))))
    {
        // A new name alone, its write not heard to end, over a preset never
        // read: a name does not change the content, so this is that preset;
        // so is its content found under the new name: the write landed.
        u.preset = u.beforeWrite;
        unmark(u.preset, &KnownPreset::goneAtUnit);
        u.dump = dump;
        return true;
    }
    return false;
}

// The slot after a read: the unit's content and name where the user left
// the location as the unit has it. True when it shows the unit's name.
bool PresetBankDocument::showRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump, bool news,
                                  int32_t unitPresetBefore)
{
    auto& u = unit[(size_t) location];
    auto s = *state.slots[(size_t) location];
    // What the user placed, cleared or named meanwhile is the user's: the
    // unit's old dump or name must not come back under it. Nor is a new name
    // whose preset went the name of what the unit holds now.
    if ((s.flags & userContent) != 0 || (s.preset == 0 && s.flags != PresetBankSlot::notModified))
    {
        // Yet the content shown under a new name whose preset the view could
        // not tell is what a copy of the location carries.
        if (s.preset == 0 && nameAlone(s.flags) && s.dump.isEmpty() && ! dump.isEmpty())
        {
            s.setDump(dump);
            setSlot(location, s);
        }
        return false;
    }
    // A location left as the unit has it stands for the unit's preset; so
    // does a new name given to what the unit held there, once a read settles
    // which preset that is.
    if (s.flags == PresetBankSlot::notModified || (! news && s.preset == unitPresetBefore))
        s.preset = u.preset;
    s.setDump(dump);
    const bool nameIsTheUnits = (s.flags & PresetBankSlot::nameChanged) == 0;
    if (nameIsTheUnits)
        s.name = unitName;
    setSlot(location, s);
    return nameIsTheUnits;
}

const juce::MemoryBlock* PresetBankDocument::dumpHeldOf(int32_t preset) const
{
    for (auto& slot : state.slots)
        if (preset != 0 && slot->preset == preset && ! slot->dump.isEmpty())
            return &slot->dump;
    for (auto& item : state.clipboard)
        if (preset != 0 && item->preset == preset && ! item->dump.isEmpty())
            return &item->dump;
    for (auto& r : replacedCopies)
        if (preset != 0 && r.preset == preset)
            return &r.slot->dump;
    return nullptr;
}

bool PresetBankDocument::keepsUnitDump(int location) const
{
    if (! inBank(location, state))
        return false;
    const auto& s = *state.slots[(size_t) location];
    // A write not heard to end: what the unit holds there is read to settle it.
    return ! unit[(size_t) location].dump.isEmpty() || unit[(size_t) location].writeUnknown ||
           (s.flags == PresetBankSlot::notModified && ! s.dump.isEmpty());
}

bool PresetBankDocument::writeNotHeard(int location) const
{
    return inBank(location, state) && unit[(size_t) location].writeUnknown;
}

bool PresetBankDocument::keptUnitDumpDiffers(int location, const juce::MemoryBlock& readNow) const
{
    if (! inBank(location, state))
        return false;
    const auto& s = *state.slots[(size_t) location];
    const auto& kept = unit[(size_t) location].dump;
    return (! kept.isEmpty() && ! sameBlock(kept, readNow)) ||
           (s.flags == PresetBankSlot::notModified && ! s.dump.isEmpty() && ! sameBlock(s.dump, readNow));
}

bool PresetBankDocument::forgetKeptDump(int location)
{
    return inBank(location, state) && newsAt(location, {});
}

void PresetBankDocument::mayHaveChanged(int location)
{
    if (inBank(location, state))
        doubt(location, true);
}

void PresetBankDocument::mayHaveChangedAnywhere()
{
    for (int l = 0; l < getSlotCount(); ++l)
        doubt(l, false);
}

void PresetBankDocument::doubt(int l, bool named)
{
    // Under the user's change too: the preset counted on the unit there may
    // be gone, which a close must not pass over.
    auto& u = unit[(size_t) l];
    u.inDoubt = true;
    u.doubtNamed = u.doubtNamed || named;
    auto s = *state.slots[(size_t) l];
    noteUnreadNews(l);
    if ((s.flags & userContent) != 0 || s.dump.isEmpty())
        return;
    // Each unchanged location is read again before it is used, and a read
    // that differs from what was kept is news. The slot's dump is what the
    // unit held there only while it stands for the unit's preset, and no
    // write of Save's left that unknown.
    if (u.dump.isEmpty() && ! u.writeUnknown && s.preset == u.preset)
        u.dump = s.dump;
    s.dump.reset();
    setSlot(l, s);
}

void PresetBankDocument::doubtEveryLocation()
{
    for (size_t l = 0; l < unit.size(); ++l)
    {
        unit[l].inDoubt = true;
        noteUnreadNews((int) l);
    }
}

void PresetBankDocument::noteUnreadNews(int location)
{
    // The user's change went over a preset the view never read: a read after
    // the news cannot tell that preset from one stored there since, which
    // must not be written over unseen, nor renamed.
    auto& u = unit[(size_t) location];
    if (u.dump.isEmpty() && ! u.writeUnknown &&
        (state.slots[(size_t) location]->flags & (userContent | PresetBankSlot::nameChanged)) != 0)
        u.unreadNews = true;
}

void PresetBankDocument::newsWasAt(int location)
{
    for (int l = 0; l < getSlotCount(); ++l)
        if (l != location && ! unit[(size_t) l].doubtNamed)
            unit[(size_t) l].inDoubt = unit[(size_t) l].unreadNews = false;
    // Where Save's write was not heard to end, the news may be another's
    // store after it: read before it is written again.
    if (inBank(location, state) && unit[(size_t) location].writeUnknown)
        unit[(size_t) location].inDoubt = true;
}

bool PresetBankDocument::changedAtUnit(int location)
{
    if (! inBank(location, state))
        return false;
    const bool under = newsAt(location, {});
    auto s = *state.slots[(size_t) location];
    s.stored = false;
    setSlot(location, s);
    return under;
}

// Which preset the unit stored at the location instead of the view's write.
void PresetBankDocument::countStoredInstead(int location, int32_t named, HeldFrom from,
                                            const juce::MemoryBlock& readBack)
{
    auto& u = unit[(size_t) location];
    // What the unit stored instead: the outcome of the view's own write over
    // a location the user changed (no one's preset to keep), a copy of the
    // preset where the unit went, or another's preset.
    u.holdsNow(newPreset());
    const auto& shownThere = *state.slots[(size_t) location];
    // A copy of the preset where the unit went, unless its content is known
    // and other: under another name it is a preset of its own, and the one
    // it came from stays where it is.
    auto copyOfThere = [&]
    {
        if (from.kind != HeldFrom::copyOfPresetAt || from.location == location || ! inBank(from.location, state))
            return false;
        const auto& there = unit[(size_t) from.location];
        const auto* held = ! there.dump.isEmpty() ? &there.dump.get() : dumpHeldOf(there.preset);
        return there.preset != 0 && (held == nullptr || held->isEmpty() || sameContent(*held, readBack));
    };
    if (copyOfThere())
    {
        u.preset = unit[(size_t) from.location].preset;
        if (unit[(size_t) from.location].dump.isEmpty())
            u.copyOf = from.location;
    }
    else if (from.kind == HeldFrom::ownContentOtherName && named != 0 && nameAlone(shownThere.flags) &&
             shownThere.preset == named)
    {
        // The renamed preset's own content under a name the unit chose: the
        // same preset, whose new name the next Save writes again.
        u.preset = named;
        u.otherNameKept = true;
    }
    else if (from.kind == HeldFrom::ownWrite || from.kind == HeldFrom::ownContentOtherName)
        u.ownOutcome = true;
    else if (from.kind == HeldFrom::writtenUnderUnitsName && shownThere.preset != 0)
    {
        // A name the unit gives a preset is that preset's too.
        u.preset = shownThere.preset;
        known[u.preset].seenOnUnit = true;
    }
    else
    {
        // Another's preset, held nowhere else the view knows of: it stays.
        known[u.preset].seenOnUnit = true;
        if ((state.slots[(size_t) location]->flags & userContent) != 0)
            known[u.preset].storedUnderChange = true;
    }
}

void PresetBankDocument::heldAtUnit(int location, const juce::MemoryBlock& readBack, const juce::String& unitName,
                                    const juce::MemoryBlock& renamed, HeldFrom from)
{
    if (! inBank(location, state))
        return;
    auto& u = unit[(size_t) location];
    const int32_t old = u.preset;
    // The preset a new name alone named, also after a write not heard to end.
    const int32_t named = u.writeUnknown && u.beforeWrite != 0 ? u.beforeWrite : old;
    // The unit did not take the write: it holds what it held.
    const auto* before = ! u.dump.isEmpty() ? &u.dump.get() : dumpHeldOf(old);
    if (before != nullptr && ! readBack.isEmpty() && sameContent(*before, readBack))
    {
        u.settled();
        u.dump = readBack;
        unitNames.set(location, unitName);
        nameIt(old, unitName);
        auto s = *state.slots[(size_t) location];
        s.stored = false;
        setSlot(location, s);
        return;
    }
    countStoredInstead(location, named, from, readBack);
    u.settled();
    u.dump = readBack;
    unitNames.set(location, unitName);
    if (! is(u.preset, &KnownPreset::named))
        nameIt(u.preset, unitName);
    if (from.kind == HeldFrom::anothersPreset)
        sameAsReadElsewhere(location);
    auto s = *state.slots[(size_t) location];
    if (nameAlone(s.flags) && s.preset == named && ! renamed.isEmpty())
    {
        // Only the name went, yet the unit stored something else over the
        // preset renamed: the dump read before the write is its one copy
        // now, and the next Save writes it whole under the new name.
        s.setDump(renamed);
        s.flags |= PresetBankSlot::contentReplaced;
    }
    else if (nameAlone(s.flags) && s.preset == named && from.kind == HeldFrom::ownContentOtherName)
    {
        // The unit took the preset's own content under a name other than the
        // one written: the preset under its new name is the view's alone
        // until a Save stores that name.
    }
    else if ((s.flags & userContent) == 0)
    {
        s.preset = u.preset;
        s.setDump(readBack);
        if ((s.flags & PresetBankSlot::nameChanged) == 0)
            s.name = unitName;
    }
    s.stored = false;
    setSlot(location, s);
    noteIfGoneAtUnit(old);
}

void PresetBankDocument::noteIfGoneAtUnit(int32_t old)
{
    if (! mustStay(old, {}, {}) || holds(state, old) || onUnit(old) || maybeUnderUnheardWrite(old))
        return;
    auto replaced = std::find_if(replacedCopies.begin(), replacedCopies.end(),
                                 [old](const ReplacedCopy& r) { return r.preset == old; });
    if (replaced == replacedCopies.end())
    {
        known[old].goneAtUnit = true;
        return;
    }
    auto next = state;
    keepAsCut(next, *replaced->slot, replaced->location);
    confirmedOnUnit(old);
    state = std::move(next);
}

void PresetBankDocument::noteReplacedCopies(const State& after)
{
    // Any edit counts, a revert or a move too: each location whose preset
    // the edit replaced while that preset stays held elsewhere.
    for (size_t l = 0; l < state.slots.size() && l < after.slots.size(); ++l)
    {
        const auto& was = state.slots[l];
        if (was == after.slots[l] || was->preset == 0 || after.slots[l]->preset == was->preset ||
            ! holds(after, was->preset))
            continue;
        auto copy = *was;
        if (copy.dump.isEmpty() && (copy.flags & userContent) == 0)
            copy.setDump(unit[l].dump);
        if (copy.dump.isEmpty())
            continue;
        noteReplacedCopy(was->preset, std::move(copy), (int) l);
    }
    // A Cut gone back where the unit was last seen to hold its preset: the
    // item is that preset's copy, should the news take the unit's.
    if (state.clipboardCut)
        for (size_t k = 0; k < state.clipboard.size(); ++k)
        {
            const auto& item = state.clipboard[k];
            const bool stays = after.clipboardCut &&
                               std::find(after.clipboard.begin(), after.clipboard.end(), item) != after.clipboard.end();
            if (stays || item->preset == 0 || item->dump.isEmpty() || ! holds(after, item->preset))
                continue;
            auto copy = *item;
            copy.leftBy = 0;
            noteReplacedCopy(item->preset, std::move(copy), state.cutFrom[(int) k]);
        }
}

void PresetBankDocument::noteReplacedCopy(int32_t preset, PresetBankSlot copy, int location)
{
    // The same copy again tells nothing new: the first stays, where it was
    // replaced first. So the list is bounded by the copies the user made.
    for (auto& r : replacedCopies)
        if (r.preset == preset && r.slot->name == copy.name && sameBlock(r.slot->dump, copy.dump))
            return;
    replacedCopies.push_back({preset, std::make_shared<const PresetBankSlot>(std::move(copy)), location});
}

void PresetBankDocument::confirmedOnUnit(int32_t preset)
{
    replacedCopies.erase(std::remove_if(replacedCopies.begin(), replacedCopies.end(),
                                        [preset](const ReplacedCopy& r) { return r.preset == preset; }),
                         replacedCopies.end());
}

bool PresetBankDocument::maybeUnderUnheardWrite(int32_t preset, int except) const
{
    for (size_t l = 0; l < unit.size(); ++l)
    {
        const auto& u = unit[l];
        if ((int) l != except && u.writeUnknown && preset != 0 && (u.beforeWrite == preset || u.written == preset))
            return true;
    }
    return false;
}

void PresetBankDocument::writeUnconfirmed(int location)
{
    if (! inBank(location, state))
        return;
    // The write may have landed: what the unit holds there is read again
    // before it is used, and it is no one's preset to keep.
    auto& u = unit[(size_t) location];
    const int32_t old = u.preset;
    const auto& slot = *state.slots[(size_t) location];
    if (! u.writeUnknown)
    {
        // What an earlier write of a new name alone left there is the
        // renamed preset's own content: the write goes over that preset.
        u.beforeWrite = u.ownOutcome && nameAlone(slot.flags) && slot.preset != 0 ? slot.preset : old;
        u.beforeWriteDump = u.dump;
    }
    const bool carried = (slot.flags & PresetBankSlot::contentReplaced) != 0 && ! slot.dump.isEmpty();
    u.written = carried ? slot.preset : 0;
    u.writtenDump = carried ? slot.dump : juce::MemoryBlock();
    u.holdsNow(newPreset());
    u.settled();
    u.writeUnknown = true;
    u.dump.reset();
    auto s = *state.slots[(size_t) location];
    s.stored = false;
    setSlot(location, s);
    noteIfGoneAtUnit(old);
}

void PresetBankDocument::markStored(int location, const juce::MemoryBlock& readBack, const juce::String& unitName)
{
    if (! inBank(location, state))
        return;
    auto s = *state.slots[(size_t) location];
    // The location shows the name the unit gives what it holds (an emptied
    // one stays blank).
    if (unitName.isNotEmpty() && unitName != "EMPTY" && unitName != s.name.trim())
        s.name = unitName;
    auto& u = unit[(size_t) location];
    const int32_t old = u.preset;
    // An emptied location now holds the unit's empty preset.
    if (s.preset == 0)
        s.preset = newPreset();
    // A copy renamed and stored is a preset of its own from now on: the
    // copies left as they are under the old name do not stand for it.
    if ((s.flags & PresetBankSlot::nameChanged) != 0)
        for (size_t m = 0; m < unit.size(); ++m)
            if ((int) m != location && unit[m].preset == s.preset && ! unit[m].dump.isEmpty() &&
                ! sameContent(unit[m].dump, readBack) && state.slots[m]->flags == PresetBankSlot::notModified &&
                state.slots[m]->preset == s.preset)
            {
                s.preset = newPreset();
                break;
            }
    u.holdsNow(s.preset);
    u.settled();
    u.dump = readBack;
    known[s.preset].seenOnUnit = true;
    confirmedOnUnit(s.preset);
    nameIt(s.preset, s.name);
    unitNames.set(location, s.name);
    s.flags = PresetBankSlot::notModified;
    s.leftBy = 0;
    // What the unit now holds: a later copy must not carry the dump read
    // before a rename.
    s.setDump(readBack);
    s.stored = true;
    setSlot(location, s);
    // The read-back is a read: the same content read elsewhere is this
    // preset, so a clear there is no longer its removal.
    sameAsReadElsewhere(location);
    noteIfGoneAtUnit(old);
}

//==============================================================================
// Save's order.

PresetBankDocument::WriteCheck PresetBankDocument::checkWriteOn(const std::vector<UnitLocation>& unitNow,
                                                                int location) const
{
    WriteCheck w;
    if (! inBank(location, state))
        return w;
    const auto& s = *state.slots[(size_t) location];
    const int32_t p = unitNow[(size_t) location].preset;
    w.presetName = nameOf(p);
    // The unit's news since the last read may have put another preset there,
    // which the user's content would overwrite unseen: read it first.
    // So may a write of Save's that was not heard to end: the unit may still
    // hold what it went over.
    // After news, so may a new name alone, written onto whatever the unit
    // holds there: it must be the preset named.
    const bool renamedAlone = nameAlone(s.flags);
    w.readFirst = ((unitNow[(size_t) location].inDoubt || unitNow[(size_t) location].writeUnknown) &&
                   (s.flags & userContent) != 0) ||
                  (unitNow[(size_t) location].inDoubt && renamedAlone);
    w.writable = true;
    // The same preset under a new name, or one no one needs kept.
    if (s.flags == 0 || s.preset == p || ! mustStay(p, {}, {}))
        return w;
    for (size_t m = 0; m < unitNow.size() && ! renamedAlone; ++m)
        if ((int) m != location && unitNow[m].preset == p)
            return w;
    w.writable = false;
    w.storedByAnotherWriter = is(p, &KnownPreset::storedUnderChange);
    for (int m = 0; m < getSlotCount() && w.waitsFor < 0; ++m)
        if (m != location && state.slots[(size_t) m]->preset == p)
            w.waitsFor = m;
    w.onlyOnClipboard = w.waitsFor < 0 && holds(state, p);
    return w;
}

PresetBankDocument::WriteCheck PresetBankDocument::checkWrite(int location) const
{
    return checkWriteOn(unit, location);
}

PresetBankDocument::NextWrite PresetBankDocument::nextWriteOn(const std::vector<UnitLocation>& unitNow,
                                                              const juce::Array<int>& done) const
{
    juce::Array<int> pending;
    for (int i = 0; i < getSlotCount(); ++i)
        if (state.slots[(size_t) i]->flags != 0 && ! done.contains(i))
            pending.add(i);
    // Locations that receive a preset before the ones emptied, so the unit
    // holds each preset as long as it can.
    for (bool emptying : {false, true})
        for (auto l : pending)
            if (((state.slots[(size_t) l]->flags & PresetBankSlot::cleared) != 0) == emptying &&
                checkWriteOn(unitNow, l).writable)
                return {l, false};
    // A ring: each waits for the next, none for a location that failed.
    for (auto l : pending)
    {
        juce::Array<int> path;
        int x = l;
        while (x >= 0 && pending.contains(x) && ! path.contains(x))
        {
            path.add(x);
            x = checkWriteOn(unitNow, x).waitsFor;
        }
        if (x >= 0 && path.contains(x))
            return {x, true};
    }
    return {};
}

PresetBankDocument::NextWrite PresetBankDocument::nextWrite(const juce::Array<int>& done) const
{
    return nextWriteOn(unit, done);
}

juce::Array<int> PresetBankDocument::savePlan(juce::Array<int>* ringStarts) const
{
    auto unitNow = unit;
    juce::Array<int> plan;
    int32_t emptied = -1;
    for (auto next = nextWriteOn(unitNow, plan); next.location >= 0; next = nextWriteOn(unitNow, plan))
    {
        plan.add(next.location);
        if (next.ring && ringStarts != nullptr)
            ringStarts->add(next.location);
        const int32_t p = state.slots[(size_t) next.location]->preset;
        unitNow[(size_t) next.location].preset = p != 0 ? p : emptied--;
    }
    return plan;
}

juce::StringArray PresetBankDocument::ringWarnings(const std::function<juce::String(int)>& number) const
{
    juce::Array<int> rings;
    savePlan(&rings);
    juce::StringArray out;
    for (auto r : rings)
    {
        const auto w = checkWrite(r);
        out.add("Location " + number(r) + " is written first in a ring of swaps: until location " + number(w.waitsFor) +
                " is written and checked, \"" + w.presetName + "\" exists only in this view.");
    }
    return out;
}

//==============================================================================
// Changes kept at a lost link.

bool PresetBankDocument::heldUnderAnotherId(int32_t preset, const juce::MemoryBlock& dump) const
{
    for (const auto* list : {&state.slots, &state.clipboard})
        for (const auto& slot : *list)
            if (slot->preset != 0 && slot->preset != preset && ! dump.isEmpty() && ! slot->dump.isEmpty() &&
                sameContent(slot->dump, dump))
                return true;
    return false;
}

PresetBankDocument::KeptChange PresetBankDocument::keptChange(int location, const SlotRef& s) const
{
    KeptChange k;
    k.location = location;
    k.slot = s;
    if (inBank(location, state))
    {
        k.unitName = unitNames[location];
        k.unitDump = unit[(size_t) location].dump;
        const int32_t there = unit[(size_t) location].preset;
        // Gone over while the working copy held the same bytes under
        // another id, it was one copy of a preset that stood: no removal.
        k.removedThere = (! mustStay(there, {}, {}) && ! heldUnderAnotherId(there, unit[(size_t) location].dump)) ||
                         (s->preset != 0 && s->preset == there);
        for (auto& r : journal)
            if (r.preset == there)
                k.removedBy = r.act;
    }
    // The unit's news not read since may have stored over where it held it.
    // Renamed and put elsewhere, only the unit's copies under that name count.
    const bool renamedAway = ((s->flags & PresetBankSlot::nameChanged) != 0 && (s->flags & userContent) != 0) ||
                             (nameAlone(s->flags) && inBank(location, state) && unit[(size_t) location].otherNameKept);
    bool surely = false;
    for (size_t h = 0; h < unit.size(); ++h)
        surely = surely || (unit[h].preset == s->preset && ! unit[h].inDoubt &&
                            (! renamedAway || unitNames[(int) h].trim() == s->name.trim()));
    k.onlyCopy = s->preset != 0 && mustStay(s->preset, {}, {}) && ! surely;
    for (size_t h = 0; h < unit.size(); ++h)
        if (inBank(location, state) && (int) h != location && unit[h].preset == unit[(size_t) location].preset)
            k.unitAlsoAt.add((int) h);
    for (size_t h = 0; h < unit.size(); ++h)
        if (s->preset != 0 && unit[h].preset == s->preset)
        {
            k.unitLocationOfPreset = (int) h;
            k.unitDumpOfPreset = unit[h].dump;
        }
    // A new name alone whose preset the unit took under a name of its own:
    // the content there is what the new name goes with.
    // So does a new name alone whose write was not heard to end: a name
    // alone leaves the content as it was before the write.
    if (k.unitLocationOfPreset < 0 && s->preset != 0 && s->dump.isEmpty() &&
        (s->flags & PresetBankSlot::cleared) == 0 && inBank(location, state))
    {
        const auto& u = unit[(size_t) location];
        k.unitDumpOfPreset = ! u.dump.isEmpty() || ! u.writeUnknown ? u.dump : u.beforeWriteDump;
    }
    // A new name alone over content the view cannot tell whose it is (the
    // same content came back under another name): the content shown with
    // the new name as the link went.
    if (s->preset == 0 && nameAlone(s->flags) && inBank(location, state))
    {
        const auto& u = unit[(size_t) location];
        k.unitDumpOfPreset = ! s->dump.isEmpty() ? s->dump : u.writeUnknown ? juce::MemoryBlock() : u.dump.get();
    }
    return k;
}

void PresetBankDocument::keepChanges()
{
    keptUnseen = true;
    kept.clear();
    keptCutItems.clear();
    for (int i = 0; i < getSlotCount(); ++i)
        if (state.slots[(size_t) i]->flags != 0)
            kept.push_back(keptChange(i, state.slots[(size_t) i]));
    // An unpasted Cut may hold the only copy of a preset: it is kept too.
    if (state.clipboardCut)
        for (size_t k = 0; k < state.clipboard.size(); ++k)
            keptCutItems.push_back(keptChange(state.cutFrom[(int) k], state.clipboard[k]));
    for (auto* r : replacedCopiesInDoubt())
    {
        keptCutItems.push_back(keptChange(r->location, r->slot));
        keptCutItems.back().replacedCopy = true;
    }
}

juce::Array<int> PresetBankDocument::keptLocations() const
{
    juce::Array<int> out;
    for (auto* list : {&kept, &keptCutItems})
        for (auto& k : *list)
        {
            if (inBank(k.location, state))
                out.addIfNotAlreadyThere(k.location);
            if (inBank(k.unitLocationOfPreset, state))
                out.addIfNotAlreadyThere(k.unitLocationOfPreset);
            for (auto l : k.unitAlsoAt)
                if (inBank(l, state))
                    out.addIfNotAlreadyThere(l);
        }
    out.sort();
    return out;
}

juce::Array<int> PresetBankDocument::keptLocationsChangedAtUnit() const
{
    juce::Array<int> changedThere;
    for (auto& k : kept)
    {
        if (! inBank(k.location, state))
            continue;
        const auto& now = unit[(size_t) k.location].dump;
        // By content; where it was not read on both sides, the unit may have
        // stored anything there meanwhile, whatever the name.
        const bool differs = k.unitDump.isEmpty() || now.isEmpty() || ! sameContent(k.unitDump, now);
        if (differs)
            changedThere.add(k.location);
    }
    return changedThere;
}

std::vector<PresetBankDocument::OnlyCopy> PresetBankDocument::keptOnlyCopies() const
{
    std::vector<OnlyCopy> out;
    // A renamed preset is held only where the unit has it under that name.
    auto onUnitNow = [this](const juce::MemoryBlock& dump, const PresetBankSlot& slot)
    {
        const bool renamed = (slot.flags & PresetBankSlot::nameChanged) != 0;
        for (size_t h = 0; h < unit.size(); ++h)
            if (! dump.isEmpty() && ! unit[h].dump.isEmpty() && sameContent(unit[h].dump, dump) &&
                (! renamed || unitNames[(int) h].trim() == slot.name.trim()))
                return true;
        return false;
    };
    for (auto* list : {&kept, &keptCutItems})
        for (auto& k : *list)
        {
            // A new name alone whose preset the view could not tell names the
            // content it was shown with.
            if (k.slot->preset == 0 && nameAlone(k.slot->flags) && ! k.unitDumpOfPreset.isEmpty())
            {
                if (keptUnseen || ! onUnitNow(k.unitDumpOfPreset, *k.slot))
                    out.push_back({list == &kept ? k.location : -1, k.slot->name.trim(), keptUnseen});
                continue;
            }
            if (k.slot->preset == 0 || (k.slot->flags & PresetBankSlot::cleared) != 0)
                continue;
            // Never read: the changes hold a new name for what the unit holds
            // there, no copy of a preset.
            if (k.slot->dump.isEmpty() && k.unitDumpOfPreset.isEmpty())
                continue;
            // Not seen since the link went: another hand may have stored over
            // every place the unit held it.
            if (keptUnseen)
            {
                if (! k.slot->dump.isEmpty() || k.onlyCopy)
                    out.push_back({list == &kept ? k.location : -1, k.slot->name.trim(), ! k.onlyCopy});
                continue;
            }
            if (onUnitNow(k.slot->dump, *k.slot))
                continue;
            // The unit held it as the link went, and holds something else there now.
            bool goneSince = false;
            if (k.unitLocationOfPreset >= 0 && inBank(k.unitLocationOfPreset, state))
            {
                const auto& now = unit[(size_t) k.unitLocationOfPreset].dump;
                goneSince = ! k.unitDumpOfPreset.isEmpty() && ! now.isEmpty() && ! sameContent(now, k.unitDumpOfPreset);
            }
            if (k.onlyCopy || goneSince)
                out.push_back({list == &kept ? k.location : -1, k.slot->name.trim()});
        }
    return out;
}

void PresetBankDocument::dropKeptChanges()
{
    kept.clear();
    keptCutItems.clear();
}

void PresetBankDocument::sameAsReadElsewhere(int location)
{
    // The same content read at another location: the same preset.
    const auto& u = unit[(size_t) location];
    for (size_t h = 0; h < unit.size(); ++h)
        if ((int) h != location && unit[h].preset != u.preset && ! unit[h].dump.isEmpty() && ! u.dump.isEmpty() &&
            sameContent(unit[h].dump, u.dump))
        {
            samePreset(u.preset, unit[h].preset);
            break;
        }
}

void PresetBankDocument::copiesReadApart(int location)
{
    const auto& u = unit[(size_t) location];
    for (size_t h = 0; h < unit.size(); ++h)
    {
        auto& copy = unit[h];
        if (copy.copyOf != location)
            continue;
        copy.copyOf = -1;
        if (copy.preset != u.preset || copy.dump.isEmpty() || sameContent(copy.dump, u.dump))
            continue;
        // Not that preset after all: one of its own, kept as that one was.
        const int32_t apart = newPreset();
        auto k = known[copy.preset];
        k.placed = k.fromFile = k.goneAtUnit = false;
        k.placedAt = -1;
        known[apart] = k;
        nameIt(apart, unitNames[(int) h]);
        copy.preset = apart;
    }
}

void PresetBankDocument::samePreset(int32_t gone, int32_t as)
{
    if (gone == 0 || gone == as)
        return;
    // A copy stored anew counts from then on, even of a preset the user
    // removed before: the one that must stay is the one kept, and what the
    // user removed under the other id does not take it.
    const bool oneRemoved = mustStay(gone, {}, {}) != mustStay(as, {}, {});
    if (oneRemoved && mustStay(gone, {}, {}))
        std::swap(gone, as);
    // But another's copy stored under a change stays there apart, so Save
    // still writes over the copy the user removed.
    if (oneRemoved && is(as, &KnownPreset::storedUnderChange))
        return;
    for (auto& u : unit)
        if (u.preset == gone)
            u.preset = as;
    // Another's preset stored under a change stays on the unit unseen; but
    // one the view knew besides (read, or the user's) is kept as any other.
    auto knownBesides = [this](int32_t p)
    {
        return (is(p, &KnownPreset::seenOnUnit) && ! is(p, &KnownPreset::storedUnderChange)) ||
               is(p, &KnownPreset::placed);
    };
    const bool wasUnder = is(gone, &KnownPreset::storedUnderChange) || is(as, &KnownPreset::storedUnderChange);
    const bool under = wasUnder && ! knownBesides(gone) && ! knownBesides(as);
    unmark(gone, &KnownPreset::storedUnderChange);
    unmark(as, &KnownPreset::storedUnderChange);
    if (under)
        known[as].storedUnderChange = true;
    if (is(gone, &KnownPreset::seenOnUnit))
    {
        unmark(gone, &KnownPreset::seenOnUnit);
        known[as].seenOnUnit = true;
    }
    // The id that goes is held nowhere now, so it must not be looked for;
    // what a revert takes back stays the user's file alone, never the
    // unit's preset it turned out to be.
    if (auto& g = known[gone]; g.placed)
    {
        auto& a = known[as];
        if (! a.placed)
            a.placedAt = g.placedAt;
        a.placed = true;
        g.placed = false;
    }
    unmark(gone, &KnownPreset::fromFile);
    // Removed under one id, it is removed under both only when the user
    // removed both.
    unmark(gone, &KnownPreset::goneAtUnit);
    renameInState(gone, as);
}

void PresetBankDocument::renameInState(int32_t gone, int32_t as)
{
    auto next = state;
    for (auto* list : {&next.slots, &next.clipboard})
        for (auto& slot : *list)
            if (slot->preset == gone || slot->leftBy == gone)
            {
                auto s = *slot;
                if (s.preset == gone)
                    s.preset = as;
                if (s.leftBy == gone)
                    s.leftBy = as;
                slot = std::make_shared<const PresetBankSlot>(std::move(s));
            }
    state = std::move(next);
}

// One try at putting the kept changes back: in place, or each kept preset
// the unit does not hold on the clipboard.
struct PresetBankDocument::KeptRestore
{
    KeptRestore(PresetBankDocument& b, const juce::Array<int>& changed, bool place)
        : bank(b), changedThere(changed), inPlace(place), d(b.draft())
    {
        // A preset the unit holds where a kept change must leave it stands:
        // the user's change at another of its places is no removal of it.
        for (auto& k : bank.kept)
            if (inBank(k.location, bank.state) && ! k.removedThere)
                staysThere.insert(bank.unit[(size_t) k.location].preset);
        for (auto& k : bank.kept)
            if (goesInPlace(k) && (k.slot->flags & userContent) != 0)
                goneOver.insert(k.location);
    }

    bool goesInPlace(const KeptChange& k) const
    {
        return inPlace && inBank(k.location, bank.state) && ! changedThere.contains(k.location);
    }

    // The unit holds the preset only where changes put back go over it.
    bool onlyUnderChanges(int32_t p) const
    {
        if (p == 0 || isNew(p))
            return false;
        for (size_t h = 0; h < bank.unit.size(); ++h)
            if (bank.unit[h].preset == p && goneOver.count((int) h) == 0)
                return false;
        return true;
    }

    // A kept preset is the unit's again where the unit holds the same
    // content; any other is put back as the user's own.
    int32_t renew(const KeptChange& k)
    {
        const int32_t old = k.slot->preset;
        if (old == 0)
            return 0;
        auto it = renewed.find(old);
        if (it != renewed.end())
            return it->second;
        // The same content on the unit is the same preset, under whatever
        // name; one under the kept name first.
        int32_t p = 0;
        for (const bool byName : {true, false})
            for (size_t h = 0; h < bank.unit.size() && p == 0; ++h)
                if (! k.slot->dump.isEmpty() && ! bank.unit[h].dump.isEmpty() &&
                    bank.sameContent(bank.unit[h].dump, k.slot->dump) &&
                    (! byName || bank.unitNames[(int) h].trim() == k.slot->name.trim()))
                    p = bank.unit[h].preset;
        // A new name alone stays over whatever the unit holds there; where the
        // unit changed, the preset it named is not known to the view.
        if (p == 0 && k.slot->dump.isEmpty())
        {
            if (inBank(k.location, bank.state) && ! changedThere.contains(k.location))
                p = bank.unit[(size_t) k.location].preset;
        }
        else if (p == 0)
        {
            p = bank.newPreset();
            d.placedNow[p] = k.location;
            bank.nameIt(p, k.slot->name);
        }
        renewed[old] = p;
        return p;
    }

    bool isNew(int32_t p) const { return p != 0 && d.placedNow.count(p) != 0; }

    // Renamed, a kept preset the unit holds under its new name nowhere is the
    // view's alone, whatever else holds its content.
    bool renamedNowhere(const KeptChange& k) const
    {
        if ((k.slot->flags & PresetBankSlot::nameChanged) == 0 || k.slot->dump.isEmpty())
            return false;
        for (size_t h = 0; h < bank.unit.size(); ++h)
            if (! bank.unit[h].dump.isEmpty() && bank.sameContent(bank.unit[h].dump, k.slot->dump) &&
                bank.unitNames[(int) h].trim() == k.slot->name.trim())
                return false;
        return true;
    }

    void putBack(KeptChange k)
    {
        if (! inBank(k.location, bank.state))
            return;
        // A new name alone over a preset the unit no longer holds there: the
        // content it named, as read when the link went, goes with it, a
        // preset of the user's now where the view could not tell whose.
        if (nameAlone(k.slot->flags) && changedThere.contains(k.location))
        {
            auto named = *k.slot;
            if (named.dump.isEmpty() && ! k.unitDumpOfPreset.isEmpty())
                named.setDump(k.unitDumpOfPreset);
            if (named.preset == 0 && ! named.dump.isEmpty())
                named.preset = bank.newPreset();
            k.slot = std::make_shared<const PresetBankSlot>(named);
        }
        auto s = *k.slot;
        s.preset = renew(k);
        if (s.leftBy != 0)
            s.leftBy = renewed.count(s.leftBy) != 0 ? renewed[s.leftBy] : 0;
        if (! inPlace || changedThere.contains(k.location))
        {
            // The unit's preset there stays; a kept preset it holds nowhere
            // waits on the clipboard.
            if ((isNew(s.preset) || renamedNowhere(k) || onlyUnderChanges(s.preset)) &&
                (s.flags & PresetBankSlot::cleared) == 0 && ! s.dump.isEmpty())
            {
                onClipboard.push_back({s, k.location});
                staysThere.insert(s.preset);
            }
            return;
        }
        const int32_t there = bank.unit[(size_t) k.location].preset;
        if (k.removedThere && there != s.preset && staysThere.count(there) == 0)
            d.removals.push_back(
                {there, k.location, k.removedBy, bank.unitNames[k.location], bank.unit[(size_t) k.location].dump});
        put(d, k.location, s);
        ++restored;
    }

    void cutBack(const KeptChange& k)
    {
        auto s = *k.slot;
        s.preset = renew(k);
        if (k.replacedCopy && ! isNew(s.preset) && ! renamedNowhere(k))
            return;
        onClipboard.push_back({s, k.location});
        cutItemsBack += k.replacedCopy ? 0 : 1;
    }

    // What waits on the clipboard goes there as a Cut.
    void ontoClipboard()
    {
        if (onClipboard.empty())
            return;
        d.state.clipboard.clear();
        d.state.cutFrom.clearQuick();
        for (auto& [s, from] : onClipboard)
        {
            auto item = s;
            // Content shown under no identity the view could tell is a preset
            // of the user's on the clipboard.
            if (item.preset == 0 && ! item.dump.isEmpty() && (item.flags & PresetBankSlot::cleared) == 0)
            {
                item.preset = bank.newPreset();
                d.placedNow[item.preset] = from;
                bank.nameIt(item.preset, item.name);
            }
            item.leftBy = 0;
            item.stored = false;
            d.state.clipboard.push_back(std::make_shared<const PresetBankSlot>(item));
            d.state.cutFrom.add(from);
        }
        d.state.clipboardCut = true;
    }

    PresetBankDocument& bank;
    const juce::Array<int>& changedThere;
    const bool inPlace;
    Draft d;
    std::map<int32_t, int32_t> renewed;
    std::set<int32_t> staysThere;
    std::set<int> goneOver;
    std::vector<std::pair<PresetBankSlot, int>> onClipboard;
    int restored = 0;
    int cutItemsBack = 0;
};

int PresetBankDocument::restoreKeptChanges()
{
    const auto changedThere = keptLocationsChangedAtUnit();
    keptToClipboard = 0;
    // First each change where it was kept, those whose location the unit
    // changed meanwhile on the clipboard; refused, every kept preset the
    // unit does not hold goes on the clipboard and the locations stay as the
    // unit holds them.
    for (bool inPlace : {true, false})
    {
        KeptRestore r(*this, changedThere, inPlace);
        // Those left out first: what they keep must not be taken as removed
        // by a change put back.
        for (const bool inPlaceNow : {false, true})
            for (const auto& k : kept)
                if (r.goesInPlace(k) == inPlaceNow)
                    r.putBack(k);
        for (const auto& k : keptCutItems)
            r.cutBack(k);
        r.ontoClipboard();
        const int moved = (int) r.onClipboard.size() - r.cutItemsBack;
        if (commit(std::move(r.d)))
        {
            kept.clear();
            keptCutItems.clear();
            keptToClipboard = moved;
            return r.restored;
        }
    }
    return -1;
}

//==============================================================================
namespace
{
template <class... F> struct EachEvent : F...
{
    using F::operator()...;
};
template <class... F> EachEvent(F...) -> EachEvent<F...>;
} // namespace

PresetBankDocument::Outcome PresetBankDocument::step(const PresetBankEvent& event)
{
    using E = PresetBankEvent;
    Outcome out;
    auto act = [&out](bool taken) { out.taken = taken; };
    std::visit(
        EachEvent{
            [&](const E::Place& e) { act(place(e.placings)); },
            [&](const E::Clear& e) { act(clear(e.locations)); },
            [&](const E::Rename& e) { act(rename(e.location, e.name)); },
            [&](const E::Copy& e) { act(copy(e.locations)); },
            [&](const E::Cut& e) { act(cut(e.locations)); },
            [&](const E::Paste& e) { act(paste(e.start)); },
            [&](const E::PasteOnto& e) { act(pasteOnto(e.targets)); },
            [&](const E::CopyTo& e) { act(copyTo(e.sources, e.target)); },
            [&](const E::Move& e) { act(move(e.sources, e.target)); },
            [&](const E::Swap& e) { act(swap(e.sources, e.target)); },
            [&](const E::Revert& e)
            {
                auto r = revert(e.locations);
                act(r.reverted);
                out.alsoReverted = std::move(r.alsoReverted);
            },
            [&](const E::RevertAll&) { act(revertAll()); },
            [&](const E::ClearClipboard&) { act(clearClipboard()); },
            [&](const E::TakeKeptChanges&)
            {
                out.putBack = restoreKeptChanges();
                act(out.putBack >= 0);
            },
            [&](const E::DropKeptChanges&) { dropKeptChanges(); },
            [&](const E::Read& e)
            { out.showsUnitsName = takeRead(e.location, e.unitName, e.dump, out.newsUnderChange); },
            [&](const E::Stored& e) { markStored(e.location, e.readBack, e.unitName); },
            [&](const E::HeldInstead& e) { heldAtUnit(e.location, e.readBack, e.unitName, e.renamed, e.from); },
            [&](const E::NotHeardToEnd& e) { writeUnconfirmed(e.location); },
            [&](const E::AnotherWritersStore& e) { out.newsUnderChange = forgetKeptDump(e.location); },
            [&](const E::NewsAt& e) { mayHaveChanged(e.location); },
            [&](const E::NewsWasAt& e) { newsWasAt(e.location); },
            [&](const E::NewsAnywhere&) { mayHaveChangedAnywhere(); },
            [&](const E::NewsWaits&) { doubtEveryLocation(); },
            [&](const E::ChangedAt& e) { out.newsUnderChange = changedAtUnit(e.location); },
            [&](const E::DumpReleased& e) { releaseUnitDump(e.location); },
            [&](const E::LinkLost&) { keepChanges(); },
            [&](const E::Opened& e) { openWith(e.unitNames); },
            [&](const E::Reset& e) { resetTo(e.count); },
        },
        event.what);
    notePooled();
    return out;
}

void PresetBankDocument::notePooled()
{
    auto note = [this](int32_t p, const juce::MemoryBlock& dump)
    {
        if (p != 0 && ! dump.isEmpty())
            known[p].pooled = true;
    };
    for (size_t l = 0; l < unit.size(); ++l)
        note(unit[l].preset, unit[l].dump);
    for (auto* list : {&state.slots, &state.clipboard})
        for (auto& slot : *list)
            note(slot->preset, slot->dump);
}

PresetBankDocument::Step apply(const PresetBankDocument& document, const PresetBankEvent& event)
{
    PresetBankDocument::Step next{document, {}};
    next.document.removedNow.clear();
    next.outcome = next.document.step(event);
    if (! next.outcome.taken)
    {
        // Refused whole: the document as it was, and the word why.
        auto why = next.document.refusal;
        next.document = document;
        next.document.refusal = std::move(why);
        return next;
    }
    next.outcome.removals = std::move(next.document.removedNow);
    next.document.removedNow.clear();
    return next;
}

PresetBankImage::Outcome PresetBankImage::apply(const PresetBankEvent& event)
{
    PresetBankDocument& document = *this;
    auto next = ::apply(document, event);
    // The old document lives on until the slots are compared: a slot's
    // address is not reused while it does.
    PresetBankDocument before;
    {
        const juce::ScopedLock sl(lock);
        before = std::move(document);
        document = std::move(next.document);
    }
    if (onRemoval)
        for (const auto& r : next.outcome.removals)
            onRemoval(r);
    for (int i = 0; i < getSlotCount(); ++i)
        if (i >= before.getSlotCount() || before.getSlot(i) != getSlot(i))
            listeners.call([i](Listener& l) { l.slotChanged(i); });
    return next.outcome;
}
