// The Manage view's working copy alone, driven by the fuzz input through
// random sequences of the user's operations, Revert All, Saves whose stores
// are stored, withheld, differ or time out, the link lost at any step and
// back with its offer taken or declined, other writers storing at the unit,
// and quits. A unit of a few locations is kept here. The judge is the ledger
// of tests/PresetJudge.h, fed with this target's acts, never the model's
// check: a preset counts from the moment the unit was read or seen to hold
// it, or the user placed it, and it leaves only by a clear of the location
// holding it, an overwrite of it by a drop, a paste or a placing, Ctrl+Z or
// Revert All taking back a placed preset, and, beyond the program, a store
// at the unit (its panel, the exchange) over the location holding it when
// nothing else holds it. A declined offer or a quit whose box names a preset
// removes nothing: the view may let go of it, the pool keeps it. The pool
// here is what the view hands one: every dump read or placed, less each
// removal the model reports once the unit no longer holds it, and what Save
// wrote over that the model counts removed. After every step each preset not
// removed and not let go is in the working copy or its Cut, in the pool (the
// list of those not on the unit), or (one stored at the unit that the view
// has not read) on the unit; at a quit on the unit or in the pool. An
// operation refused changes nothing. A finding aborts.
#include "librarian/PresetBankImage.h"
#include "tests/PresetJudge.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Each preset's dump is its own bytes; a rename keeps the preset.
using Content = std::string;

juce::MemoryBlock blockOf(const Content& c)
{
    return juce::MemoryBlock(c.data(), c.size());
}

Content contentOf(const juce::MemoryBlock& b)
{
    return b.isEmpty() ? Content() : Content((const char*) b.getData(), b.getSize());
}

// What Save writes for a cleared location: no preset of the user's.
const Content emptyPreset = "\xF0 empty preset";

struct UnitLocation
{
    Content dump;
    juce::String name;
};

using presetjudge::Entry;

class Input
{
public:
    Input(const uint8_t* d, size_t n) : data(d), size(n) {}
    bool more() const { return at < size; }
    int next(int range)
    {
        if (range <= 1)
            return 0;
        const int v = at < size ? data[at] : 0;
        ++at;
        return v % range;
    }
    // Past the input's end: never.
    bool chance(int odds) { return more() && next(odds) == 0; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

class Run
{
public:
    Run(const uint8_t* data, size_t size) : in(data, size)
    {
        // As the traffic journals a removal in the pool: once the unit no
        // longer holds the preset.
        bank.onRemoval = [this](const PresetRemoval& r)
        {
            if (! r.dump.isEmpty() && ! bank.unitHolds(r.preset))
                pool[contentOf(r.dump)] = false;
        };
    }

    void go()
    {
        count = 4 + in.next(9);
        for (int i = 0; i < count; ++i)
            unit.push_back(newPreset("Unit"));
        open(true);
        while (in.more() && ! done)
            step();
        quit();
    }

private:
    //==============================================================================
    UnitLocation newPreset(const char* kind)
    {
        const auto id = ++made;
        UnitLocation u;
        u.dump = "P" + std::to_string(id);
        u.name = juce::String(kind) + " " + juce::String(id);
        return u;
    }

    [[noreturn]] void finding(const juce::String& what)
    {
        std::fprintf(stderr, "manage_model: %s\n  steps: %s\n  %s\n", what.toRawUTF8(),
                     steps.joinIntoString("; ").toRawUTF8(), state().toRawUTF8());
        std::abort();
    }

    // For a finding: each location as the working copy and the unit hold it,
    // and the clipboard.
    juce::String state() const
    {
        juce::String out;
        for (int l = 0; l < count; ++l)
        {
            const auto* s = bank.getSlot(l);
            out << l << ": view "
                << (s != nullptr
                        ? juce::String(s->flags) + " " + s->name + " [" + juce::String(contentOf(s->dump)) + "]"
                        : juce::String("-"))
                << ", unit " << unit[(size_t) l].name << " [" << unit[(size_t) l].dump << "]"
                << " {id " << (s != nullptr ? s->preset : -1) << " uid " << bank.unitPresetAt(l)
                << (bank.writeNotHeard(l) ? " W" : "") << (bank.journalRemoves(bank.unitPresetAt(l)) ? " R" : "")
                << (bank.unitDumpAt(l).isEmpty() ? " unread" : "") << "}\n  ";
        }
        out << (bank.clipboardHoldsCut() ? "cut:" : "copied:");
        for (auto* item : bank.getClipboard())
            out << " " << item->name << " [" << juce::String(contentOf(item->dump)) << "]";
        return out;
    }

    void note(const juce::String& s)
    {
        // For a finding's replay: every step with the state it left.
        static const bool trace = std::getenv("KR5_MANAGE_MODEL_TRACE") != nullptr;
        if (trace)
            std::fprintf(stderr, "%s\n  %s\n", s.toRawUTF8(), state().toRawUTF8());
        steps.add(s);
        if (steps.size() > 40)
            steps.remove(0);
    }

    //==============================================================================
    // What the working copy, its Cut and the unit hold, as this target reads
    // them: a location that the user did not change stands for what the unit
    // holds there, which Save leaves alone.
    Content heldAt(int l) const
    {
        const auto* s = bank.getSlot(l);
        if (s == nullptr)
            return {};
        if ((s->flags & PresetBankSlot::cleared) != 0)
            return {};
        if ((s->flags & PresetBankSlot::contentReplaced) != 0)
            return s->dump.isEmpty() ? Content("?") : contentOf(s->dump);
        return unit[(size_t) l].dump;
    }

    // While the view is closed by a lost link: what it kept as the link went.
    std::multiset<Content> workingCopy() const
    {
        std::multiset<Content> out;
        if (! viewOpen)
            return keptAtLoss;
        for (int l = 0; l < count; ++l)
            out.insert(heldAt(l));
        if (bank.clipboardHoldsCut())
            for (auto* item : bank.getClipboard())
                if ((item->flags & PresetBankSlot::cleared) == 0)
                    out.insert(contentOf(item->dump));
        return out;
    }

    bool onUnit(const Content& c) const
    {
        for (auto& u : unit)
            if (u.dump == c)
                return true;
        return false;
    }

    bool isPreset(const Content& c) const { return ! c.empty() && c != emptyPreset && c != "?"; }

    // The view's state as the user sees it, to tell that a refusal changed
    // nothing.
    juce::String picture() const
    {
        juce::String p;
        for (int l = 0; l < count; ++l)
        {
            const auto* s = bank.getSlot(l);
            p << s->flags << "|" << s->name << "|" << (int) s->dump.getSize() << "|"
              << juce::String(std::hash<std::string>()(contentOf(s->dump))) << ";";
        }
        p << (bank.clipboardHoldsCut() ? "cut:" : "copy:");
        for (auto* item : bank.getClipboard())
            p << juce::String(std::hash<std::string>()(contentOf(item->dump))) << ",";
        return p;
    }

    // A name the working copy shows with a preset (the user's rename, or one
    // carried with its content) is that preset's too: a box may name it so.
    void learnShownNames()
    {
        if (! viewOpen)
            return;
        auto learn = [this](const Content& c, const juce::String& name)
        {
            if (name.isNotEmpty())
                ledger.named({c, {}}, name);
        };
        for (int l = 0; l < count; ++l)
            if (bank.getFlags(l) != 0)
                learn(heldAt(l), bank.getSlot(l)->name);
        if (bank.clipboardHoldsCut())
            for (auto* item : bank.getClipboard())
                learn(contentOf(item->dump), item->name);
    }

    void owe(const Content& c, const juce::String& name, int location, presetjudge::Seen how)
    {
        ledger.saw({c, name}, location, how);
    }

    // Each name a box shows is one list entry.
    static bool named(const juce::StringArray& box, const Entry& e)
    {
        for (auto& n : e.names)
            if (box.contains(n))
                return true;
        return false;
    }

    // The user's act removed what it took from these contents, unless it is
    // still somewhere.
    void removedUnlessHeld(const std::vector<Content>& was, bool placedOnly = false)
    {
        const auto now = workingCopy();
        ledger.took(placedOnly ? presetjudge::Act::takenBack : presetjudge::Act::overwritten,
                    [&](const Entry& e)
                    {
                        return std::find(was.begin(), was.end(), e.content) != was.end() && now.count(e.content) == 0 &&
                               (! placedOnly || e.placed);
                    });
    }

    std::vector<Content> contentsAt(const juce::Array<int>& locations) const
    {
        std::vector<Content> out;
        for (auto l : locations)
            if (juce::isPositiveAndBelow(l, count))
                out.push_back(heldAt(l));
        return out;
    }

    std::vector<Content> everything() const
    {
        juce::Array<int> all;
        for (int l = 0; l < count; ++l)
            all.add(l);
        auto out = contentsAt(all);
        for (auto& e : ledger.entries())
            out.push_back(e.content);
        return out;
    }

    // The places a preset may be here, as the judge takes them: the working
    // copy (what it kept at a lost link while closed) and the unit.
    std::vector<presetjudge::Preset> workingCopyPlace() const
    {
        std::vector<presetjudge::Preset> out;
        for (auto& c : workingCopy())
            out.push_back({c, {}});
        return out;
    }

    // What the pool keeps that the user did not remove.
    std::vector<presetjudge::Preset> poolPlace() const
    {
        std::vector<presetjudge::Preset> out;
        for (auto& [c, stays] : pool)
            if (stays)
                out.push_back({c, {}});
        return out;
    }

    // Save wrote over what the model counts removed: the pool journals it.
    void writtenOver(int l)
    {
        if (bank.journalRemoves(bank.unitPresetAt(l)) && ! unit[(size_t) l].dump.empty())
            pool[unit[(size_t) l].dump] = false;
    }

    std::vector<presetjudge::Preset> unitPlace() const
    {
        std::vector<presetjudge::Preset> out;
        for (auto& u : unit)
            out.push_back({u.dump, u.name});
        return out;
    }

    void check(const juce::String& after)
    {
        if (! viewOpen)
            return;
        const auto now = workingCopyPlace();
        const auto atUnit = unitPlace();
        const auto kept = poolPlace();
        if (const auto* lost = ledger.lostFromView({&now, &kept}, &atUnit))
            finding("after " + after + ", " + ledger.describe(*lost) + " is nowhere in the working copy" +
                    (onUnit(lost->content) ? juce::String(" (the unit holds it)") : juce::String(" nor on the unit")));
    }

    void checkUnit(const juce::String& after)
    {
        const auto atUnit = unitPlace();
        const auto kept = poolPlace();
        if (const auto* lost = ledger.lostFromView({&atUnit, &kept}))
            finding("after " + after + ", " + ledger.describe(*lost) +
                    " is on no location of the unit nor in the pool");
    }

    //==============================================================================
    // The view's reader: the locations an operation works on are read first
    // where the view holds no dump and did not clear them; before a Save,
    // where no dump of the unit's preset is kept.
    void read(int l, bool beforeSave = false)
    {
        if (! juce::isPositiveAndBelow(l, count))
            return;
        const auto* s = bank.getSlot(l);
        const bool wanted =
            beforeSave ? ! bank.keepsUnitDump(l) : (s->flags & PresetBankSlot::cleared) == 0 && s->dump.isEmpty();
        if (! wanted)
            return;
        const auto& u = unit[(size_t) l];
        bank.apply(PresetBankEvent::Read{l, u.name, blockOf(u.dump)});
        heard(l);
    }

    void readAll(const juce::Array<int>& locations)
    {
        for (auto l : locations)
            read(l);
    }

    // Before an edit over these locations, as the view does: each the model
    // wants read first (its news since, a write not heard to end) is read.
    void readOver(const juce::Array<int>& locations)
    {
        for (auto l : locations)
            if (bank.needsReadFirst(l))
            {
                const auto& u = unit[(size_t) l];
                bank.apply(PresetBankEvent::Read{l, u.name, blockOf(u.dump)});
                heard(l);
            }
    }

    juce::Array<int> changedLocations() const
    {
        juce::Array<int> out;
        for (int l = 0; l < count; ++l)
            if (bank.getFlags(l) != 0)
                out.add(l);
        return out;
    }

    // What the view reads at a location counts from then on.
    void heard(int l)
    {
        storedUnread.erase(l);
        const auto& u = unit[(size_t) l];
        owe(u.dump, u.name, l, presetjudge::Seen::onUnit);
        if (isPreset(u.dump))
            pool[u.dump] = true;
    }

    juce::Array<int> run(int first, int n) const
    {
        juce::Array<int> out;
        for (int k = 0; k < n && first + k < count; ++k)
            out.add(first + k);
        return out;
    }

    //==============================================================================
    void open(bool first)
    {
        juce::StringArray names;
        for (auto& u : unit)
            names.add(u.name);
        bank.open(names);
        viewOpen = true;
        // The view reads what it shows at the opening in turn; here all at
        // once.
        for (int l = 0; l < count; ++l)
            read(l);
        if (! first)
            offerKeptChanges();
        check("the opening");
    }

    void offerKeptChanges()
    {
        if (! bank.hasKeptChanges())
            return;
        // The box names the presets whose only copy is a kept change.
        juce::StringArray box;
        for (auto& o : bank.keptOnlyCopies())
            box.add(o.name);
        if (in.chance(2))
        {
            note("declined the kept changes naming " + box.joinIntoString(","));
            bank.apply(PresetBankEvent::DropKeptChanges{});
            // No removal: what the box named is the pool's to keep.
            const auto now = workingCopy();
            ledger.letGo([&](const Entry& e)
                         { return now.count(e.content) == 0 && ! onUnit(e.content) && named(box, e); });
        }
        else
        {
            const auto before = picture();
            const int restored = bank.apply(PresetBankEvent::TakeKeptChanges{}).putBack;
            note("took the kept changes" + (restored < 0 ? " (refused: " + bank.getRefusal() + ")" : juce::String()));
            if (restored < 0 && picture() != before)
                finding("the kept changes were refused but changed the working copy");
        }
    }

    // The link goes: the view keeps what it has not saved and closes. While
    // it is out, other hands may store at the unit. Back, the view opens
    // again.
    void loseLink()
    {
        note("link lost");
        // What the view keeps: its changed locations and its Cut; the others
        // stood for the unit's presets.
        learnShownNames();
        keptAtLoss.clear();
        keptNameAlone.clear();
        for (int l = 0; l < count; ++l)
            if (bank.getFlags(l) != 0)
            {
                keptAtLoss.insert(heldAt(l));
                if ((bank.getFlags(l) & (PresetBankSlot::cleared | PresetBankSlot::contentReplaced)) != 0)
                    continue;
                if (storedUnread.count(l) != 0)
                    keptNameAlone.insert(l);
            }
        if (bank.clipboardHoldsCut())
            for (auto* item : bank.getClipboard())
                keptAtLoss.insert(contentOf(item->dump));
        // As the view closes: the working copy goes, its changes kept.
        bank.apply(PresetBankEvent::LinkLost{});
        bank.reset(0);
        bank.apply(PresetBankEvent::ClearClipboard{});
        viewOpen = false;
        while (in.chance(2))
            storeByAnotherHand(in.next(count), false);
        if (in.chance(6))
        {
            quit();
            return;
        }
        open(false);
    }

    // A quit: the program asks, naming the presets only the view or its kept
    // changes hold; the user may let them go.
    void quit()
    {
        if (quitting)
            return;
        quitting = true;
        learnShownNames();
        juce::StringArray box;
        if (viewOpen)
            for (auto& o : bank.onlyInView())
                box.add(o.name);
        else
            for (auto& o : bank.keptOnlyCopies())
                box.add(o.name);
        note("quit naming " + box.joinIntoString(","));
        ledger.letGo([&](const Entry& e) { return ! onUnit(e.content) && named(box, e); });
        checkUnit("the program quit");
        done = true;
    }

    // The exchange or the panel stores a new preset at the location: what
    // the unit held there goes unless held elsewhere; the new one counts.
    void storeByAnotherHand(int l, bool viewHears)
    {
        const auto was = unit[(size_t) l].dump;
        unit[(size_t) l] = newPreset("Other");
        note("another writer stored " + unit[(size_t) l].name + " at " + juce::String(l));
        storedUnread.insert(l);
        // A new name alone kept as the link went over a preset another hand
        // stored there that the view never read: the view cannot tell it,
        // and the name stands for whatever the unit holds there.
        if (! viewOpen && keptNameAlone.count(l) != 0)
        {
            if (auto k = keptAtLoss.find(was); k != keptAtLoss.end())
                keptAtLoss.erase(k);
            keptAtLoss.insert(unit[(size_t) l].dump);
        }
        const auto now = workingCopy();
        bool elsewhere = now.count(was) != 0 && heldAt(l) != was;
        for (int k = 0; k < count; ++k)
            if (k != l && unit[(size_t) k].dump == was)
                elsewhere = true;
        if (! elsewhere)
            ledger.took(presetjudge::Act::storedOverAtPanel, [&](const Entry& e) { return e.content == was; });
        owe(unit[(size_t) l].dump, unit[(size_t) l].name, l, presetjudge::Seen::storedByAnother);
        if (! viewOpen || ! viewHears)
            return;
        if (! in.chance(3))
        {
            bank.apply(PresetBankEvent::AnotherWritersStore{l});
            return;
        }
        // News that names no location: the view reads again every location
        // whose dump it keeps, and a read that differs is the news.
        bank.apply(PresetBankEvent::NewsAnywhere{});
        for (int k = 0; k < count; ++k)
            if (bank.keepsUnitDump(k))
            {
                const auto& u = unit[(size_t) k];
                bank.apply(PresetBankEvent::Read{k, u.name, blockOf(u.dump)});
                heard(k);
            }
    }

    //==============================================================================
    void step()
    {
        if (done)
            return;
        if (! viewOpen)
        {
            open(false);
            return;
        }
        const int l = in.next(count);
        const int n = 1 + in.next(3);
        const int target = in.next(count);
        juce::String before;
        bool ok = true;
        juce::String what;
        std::vector<Content> overwritten, taken;
        switch (in.next(17))
        {
        case 0:
        {
            what = "clear " + juce::String(l);
            readOver({l});
            overwritten = contentsAt({l});
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::Clear{l}));
            break;
        }
        case 1:
        {
            const auto p = newPreset("File");
            what = "place " + p.name + " at " + juce::String(l);
            readOver({l});
            overwritten = contentsAt({l});
            before = picture();
            pool[p.dump] = true;
            ok = bool(bank.apply(PresetBankEvent::Place{{{l, p.name, blockOf(p.dump)}}}));
            if (ok)
                owe(p.dump, p.name, l, presetjudge::Seen::placed);
            break;
        }
        case 2:
            what = "rename " + juce::String(l);
            read(l);
            {
                const auto name = "Renamed " + juce::String(++made);
                before = picture();
                ok = bool(bank.apply(PresetBankEvent::Rename{l, name}));
                if (ok)
                    ledger.named({heldAt(l), {}}, name);
                break;
            }
        case 3:
            what = "copy " + juce::String(l) + "+" + juce::String(n);
            readAll(run(l, n));
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::Copy{run(l, n)}));
            break;
        case 4:
            what = "cut " + juce::String(l) + "+" + juce::String(n);
            readAll(run(l, n));
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::Cut{run(l, n)}));
            break;
        case 5:
        {
            const int items = bank.getClipboard().size();
            what = "paste at " + juce::String(target);
            readOver(run(target, items));
            overwritten = contentsAt(run(target, items));
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::Paste{target}));
            break;
        }
        case 6:
            what = "paste onto " + juce::String(target) + "+" + juce::String(n);
            readOver(run(target, n));
            overwritten = contentsAt(run(target, n));
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::PasteOnto{run(target, n)}));
            break;
        case 7:
        case 8:
        case 9:
        {
            const int kind = in.next(3);
            auto sources = run(l, n);
            readAll(sources);
            readAll(run(target, sources.size()));
            what = juce::String(kind == 0   ? "move "
                                : kind == 1 ? "copy drop "
                                            : "swap ") +
                   juce::String(l) + "+" + juce::String(sources.size()) + " onto " + juce::String(target);
            juce::Array<int> over;
            for (auto t : run(target, sources.size()))
                if (kind == 1 || (kind == 0 && ! sources.contains(t)))
                    over.add(t);
            overwritten = contentsAt(over);
            before = picture();
            ok = bool(kind == 0   ? bank.apply(PresetBankEvent::Move{sources, target})
                      : kind == 1 ? bank.apply(PresetBankEvent::CopyTo{sources, target})
                                  : bank.apply(PresetBankEvent::Swap{sources, target}));
            break;
        }
        case 10:
        {
            what = "revert " + juce::String(l);
            readOver(bank.readsBeforeRevert({l}));
            taken = everything();
            before = picture();
            ok = bank.apply(PresetBankEvent::Revert{l}).taken;
            break;
        }
        case 11:
            what = "revert all";
            readOver(bank.readsBeforeRevert(changedLocations()));
            taken = everything();
            before = picture();
            ok = bool(bank.apply(PresetBankEvent::RevertAll{}));
            break;
        case 12:
        case 13:
            save();
            return;
        case 14:
            storeByAnotherHand(l, true);
            check("another writer's store");
            return;
        case 15:
            if (in.chance(3))
                loseLink();
            else
            {
                // The view reads a location again, as before a use: the unit
                // may hold another preset there. (A store by another hand is
                // storeByAnotherHand's, which the judge counts as such.)
                bank.apply(PresetBankEvent::NewsAt{l});
                read(l);
                check("a read of " + juce::String(l));
            }
            return;
        default:
            if (in.chance(4))
                quit();
            else
                bank.apply(PresetBankEvent::ClearClipboard{});
            return;
        }
        note(what + (ok ? juce::String() : " (refused: " + bank.getRefusal() + ")"));
        if (! ok)
        {
            if (picture() != before)
                finding(what + " was refused but changed the working copy");
            check(what);
            return;
        }
        removedUnlessHeld(overwritten);
        removedUnlessHeld(taken, true);
        check(what);
        // Where the news may have taken a copy the edit relied on, the view
        // reads at once.
        readOver(bank.readsBeforeSave());
        check("a read after " + what);
    }

    //==============================================================================
    // Save: the model names each location to write; the unit's answer to
    // each is the input's.
    void save()
    {
        note("save");
        readOver(bank.readsBeforeSave());
        for (int l = 0; l < count; ++l)
            read(l, true);
        juce::Array<int> written;
        for (;;)
        {
            // Another writer's store between two of Save's: the view hears it
            // before it picks the next location. One that lands while a store
            // is on its way is that store withheld.
            if (in.chance(8))
                storeByAnotherHand(in.next(count), true);
            const auto next = bank.nextWrite(written);
            const int l = next.location;
            if (l < 0)
                break;
            if (written.contains(l))
                finding("Save named location " + juce::String(l) + " twice");
            written.add(l);
            // After the unit's news there, the store reads the location
            // first and writes only if the rule still allows it.
            if (bank.checkWrite(l).readFirst)
            {
                const auto& u = unit[(size_t) l];
                bank.apply(PresetBankEvent::Read{l, u.name, blockOf(u.dump)});
                heard(l);
                if (! bank.checkWrite(l).writable)
                {
                    note("read " + juce::String(l) + " first: not written");
                    check("a read before a store");
                    continue;
                }
            }
            const auto* s = bank.getSlot(l);
            UnitLocation w = unit[(size_t) l];
            if ((s->flags & PresetBankSlot::cleared) != 0)
                w = {emptyPreset, {}};
            else if ((s->flags & PresetBankSlot::contentReplaced) != 0)
                w.dump = contentOf(s->dump);
            if ((s->flags & PresetBankSlot::nameChanged) != 0 || (s->flags & PresetBankSlot::contentReplaced) != 0)
                w.name = s->name;
            switch (in.next(8))
            {
            case 0:
                // Withheld: the unit went elsewhere first; nothing stored.
                note("store at " + juce::String(l) + " withheld");
                break;
            case 1:
            {
                // Differs: the unit keeps another name, or did not take it.
                const bool misnamed = in.chance(2);
                if (! misnamed && unit[(size_t) l].dump == w.dump && unit[(size_t) l].name == w.name)
                {
                    // It held what is written already (an earlier write not
                    // heard to end landed): the store's check finds it stored.
                    note("stored at " + juce::String(l));
                    writtenOver(l);
                    bank.apply(PresetBankEvent::Stored{l, blockOf(w.dump), w.name});
                    heard(l);
                    break;
                }
                auto held = misnamed ? UnitLocation{w.dump, "Misstored"} : unit[(size_t) l];
                unit[(size_t) l] = held;
                note("store at " + juce::String(l) + " differs");
                // As the traffic tells it: written content under a name the
                // unit chose is the written preset; other content there is
                // another preset; after a new name alone, whose preset it
                // kept.
                const bool contentWritten =
                    (s->flags & (PresetBankSlot::cleared | PresetBankSlot::contentReplaced)) != 0;
                const bool writtenPreset = misnamed && (s->flags & PresetBankSlot::cleared) == 0 &&
                                           (s->flags & PresetBankSlot::contentReplaced) != 0;
                using From = PresetBankImage::HeldFrom;
                const From from = writtenPreset    ? From::writtenUnderUnitsName
                                  : contentWritten ? From::anothersPreset
                                                   : From::ownContentOtherName;
                bank.apply(PresetBankEvent::HeldInstead{l, blockOf(held.dump), held.name, {}, from});
                heard(l);
                // Content the program takes for another's preset (a name the
                // unit chose, or the unit's old content kept) is still that
                // preset, but as the unit's own: like another hand's store,
                // it may stay on the unit rather than in the working copy.
                if (from.kind == From::anothersPreset)
                    for (auto& e : ledger.entries())
                        if (e.content == held.dump)
                            e.atUnit = true;
                break;
            }
            case 2:
            {
                // Timed out: the write may have gone out; Save stops.
                if (in.chance(2))
                    unit[(size_t) l] = w;
                note("store at " + juce::String(l) + " timed out");
                bank.apply(PresetBankEvent::NotHeardToEnd{l});
                check("a store that timed out");
                return;
            }
            case 3:
                if (in.chance(2))
                {
                    if (in.chance(2))
                        unit[(size_t) l] = w;
                    loseLink();
                    return;
                }
                [[fallthrough]];
            default:
                writtenOver(l);
                unit[(size_t) l] = w;
                note("stored at " + juce::String(l));
                bank.apply(PresetBankEvent::Stored{l, blockOf(w.dump), w.name});
                heard(l);
                break;
            }
            check("a store at " + juce::String(l));
        }
        check("a Save");
    }

    Input in;
    int count = 0;
    uint32_t made = 0;
    std::vector<UnitLocation> unit;
    // A preset the user removed does not count again when read again: this
    // unit's contents are each made once.
    presetjudge::Ledger ledger{{false, false, [this](const presetjudge::Preset& p) { return isPreset(p.content); }}};
    std::multiset<Content> keptAtLoss;
    // Where the view kept a new name alone over what it never read.
    std::set<int> keptNameAlone;
    // Where another hand stored since the view last read.
    std::set<int> storedUnread;
    // The pool: each content it holds, and whether it must stay (seen since
    // its last removal).
    std::map<Content, bool> pool;
    PresetBankImage bank;
    bool viewOpen = false;
    bool quitting = false;
    bool done = false;
    juce::StringArray steps;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(data, size).go();
    return 0;
}
