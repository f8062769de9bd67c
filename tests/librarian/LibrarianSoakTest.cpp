// Seeded work in the Manage view against the simulated unit with its faults
// on: renames, clears, copies, cuts, pastes, drops of cells by modifier,
// reverts and Revert All through the view's keys and grid, damaged dumps and
// files placed, exports, Saves whose stores are stored, withheld, differ or
// time out, recalls, stores and renames at the unit's panel (at rest, during
// Saves and reads, and while the cable is out), the exchange storing at a
// location with the view open or closed, the link lost during Saves, reads and at
// rest after a complete Save, kept changes taken or declined, and the
// program quit with changes kept, Forget in the "Not on the unit" list, and
// at any step another writer. The unit's news reaches the view only
// through the ports and the editor tick, under the settings a fresh settings
// file gives (or one of them set the other way, by name).
//
// The view's engine keeps a preset pool in a folder of the soak's. The judge
// is tests/PresetJudge.h, fed with the soak's own acts, never the view's
// check, its bookkeeping or the pool's index. A preset counts from the moment
// the view read it from the unit, the unit was seen to hold it after a Save,
// the user placed it, or another writer stored it; it leaves only by a clear,
// an overwrite by a drop, a paste, an import or a placing, Ctrl+Z or Revert
// All taking back a placed file, Forget in the "Not on the unit" list, and,
// beyond the program, a store at the panel over a location when neither the
// working copy nor the unit holds its preset elsewhere, at a location no Save
// writes over (none the working copy, or the changes kept at a lost link,
// changed). A Cut, a close, a quit, a lost link and a declined offer remove
// nothing: a box naming a preset as the view drops it lets the view go of it.
// A name the unit gives a preset (at its panel, or storing it under another
// name than Save sent) is that preset's too, as the user's renames are.
// An empty preset, and a dump that does not read as one, is no preset; nor is
// a new name over a location the view never read, which holds no copy of
// what the unit holds there. After an act at the panel the user acts again
// only once its news could reach the view.
// After every step each preset not removed is on a location of the unit or
// in a .syx file of the pool's folder, as the judge reads them. Besides:
// after every action each one no box let go is on a location of the working
// copy or held by a Cut (one the view has not read may be on the unit
// instead); after every Save, lost link and quit, on a location of the unit
// or still among the view's changes; what the exchange's store went over is
// in the pool. Every cell shows its slot's name; a location that turns green
// holds on the unit what the view showed when the Save began; the unit is not
// left muted, no suppression is held once the view is closed. A failing seed
// replays.

#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "PresetJudge.h"
#include "TestSupport.h"
#include "librarian/BankManagerListContent.h"
#include "midi/PresetImage.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/LocationStore.h"
#include "requests/PresetPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Fault = SimulatedUnit::Fault;

struct LibrarianFigures
{
    int edits = 0;
    int drops = 0;
    int imports = 0;
    int saves = 0;
    int written = 0;
    int failed = 0;
    int panelActions = 0;
    int panelDuringSaves = 0;
    int panelDuringReads = 0;
    int exports = 0;
    int reopenings = 0;
    int moves = 0;
    int swaps = 0;
    int cuts = 0;
    int pastes = 0;
    int reverts = 0;
    int linkLossesInSaves = 0;
    int linkLossesInReads = 0;
    int keptOffersTaken = 0;
    int keptOffersDeclined = 0;
    int cutsLostAfterSave = 0;
    int exchangeStores = 0;
    int panelStoresWhileDown = 0;
    int quitsWithKeptChanges = 0;
    int removedByUser = 0;
    int presetChecks = 0;
    int poolChecks = 0;
    int secondWriters = 0;
    int forgets = 0;
    int violations = 0;
    uint64_t simulatedMs = 0;
    std::string firstViolation;
};

constexpr int saveTickLimit = 60000;

// A preset as the judge tells presets apart (tests/PresetJudge.h): its image
// with the name left out (a dump that does not read: its bytes), and the
// name it goes by. A rename keeps the preset; empty content is no preset.
using presetjudge::Entry;
using presetjudge::Preset;

juce::String nameOf(const juce::MemoryBlock& image)
{
    return presetjudge::nameOfImage(image);
}

Preset presetOfImage(const juce::MemoryBlock& image)
{
    return {presetjudge::contentOfImage(image), nameOf(image)};
}

// What a location, the Cut's clipboard or the unit holds.
struct Snapshot
{
    std::vector<Preset> locations;
    std::vector<Preset> cut;
};

// KR5_SOAK_TRACE set: each action, box and result goes to stderr as it
// happens, for the replay of a failing seed.
bool tracing()
{
    return std::getenv("KR5_SOAK_TRACE") != nullptr;
}

void trace(const juce::String& line)
{
    if (tracing())
        std::fprintf(stderr, "%s\n", line.toRawUTF8());
}

// The export's choosers, answered at once with a place of the soak's own, as
// the user picks one.
struct SoakDialogs : ManageDialogs
{
    void alert(const juce::String& title, const juce::String& message, Shown shown) override
    {
        trace("  box: " + message);
        ManageDialogs::alert(title, message, shown);
    }
    void confirm(const juce::String& title, const juce::String& message, const juce::String& ok,
                 const juce::String& cancel, std::function<void(bool ok)> onAnswer, Shown shown) override
    {
        trace("  question: " + message);
        ManageDialogs::confirm(title, message, ok, cancel, std::move(onAnswer), shown);
    }

    void chooseFileToSave(const juce::String&, const juce::File&, const juce::String&,
                          std::function<void(const juce::File&)> onChosen) override
    {
        onChosen(fresh().getChildFile("preset.syx"));
    }
    void chooseFolderToWriteIn(const juce::String&, const juce::String&, const juce::File&,
                               std::function<void(const juce::File&)> onChosen) override
    {
        onChosen(fresh());
    }

    juce::File fresh()
    {
        auto folder = where.getChildFile("export" + juce::String(++count));
        folder.createDirectory();
        return folder;
    }

    juce::File where;
    int count = 0;
};

// The settings a fresh settings file gives; at most one of those that change
// how the unit's news or a Save is handled set the other way, by name.
struct SoakSettings
{
    SoakSettings(const juce::File& folder, const juce::String& setting) : config(folder)
    {
        config.load();
        // Set the other way on purpose: the soak also runs the program of a
        // user who changed this setting in the preferences.
        if (setting == "pause-on-unit-changes")
        {
            // The other way on purpose, as said above.
            config.checkAutoPauseOnResync = ! config.checkAutoPauseOnResync;
        }
        else if (setting == "resync-window")
        {
            // The other way on purpose, as said above.
            config.resyncTimeoutWindow = config.resyncTimeoutWindow == 0 ? 1000 : 0;
        }
        else
            jassert(setting.isEmpty());
    }

    Kr5GlobalConfiguration config;
};

class LibrarianSoak
{
public:
    LibrarianSoak(uint32_t seed, const juce::String& setting)
        : random((juce::int64) seed), seedNumber(seed), settings(files.get().getChildFile("settings"), setting)
    {
    }

    LibrarianFigures run(int iterations)
    {
        rig.followUnitPresetChanges = true;
        // What the window does with the unit's news, as the tick hands it on.
        rig.onUnitNews = [this](UnitNewsEvent news) { view.handleUnitNews(news); };
        // The Manage view is an overlay: the window refuses a pause under it.
        rig.overlayShows = [this] { return view.isVisible(); };
        view.setSettings(&settings.config);
        dialogs.where = files.get();
        // What the window does when the link goes: the soak notes first what
        // the view has not saved.
        rig.onLinkState = [this](bool up)
        {
            if (! up && view.isVisible())
                noteUnsaved();
            view.setConnected(up);
        };
        pool.setBodyKeyer(&LocationStore::bodyKey);
        pool.setNameReader(&LocationStore::presetName);
        if (juce::String why; ! pool.open(why))
            violation("the preset pool did not open: " + why);
        rig.manager->setPresetPool(&pool);
        rig.connect();
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        emptyContent = presetjudge::presetOfDump(view.getEmptyPresetDump()).content;
        // The judge reads the unit's dumps as the unit's memory holds them,
        // or it could not tell the pool's files.
        for (int i : {0, 1, SimulatedUnit::presetCount - 1})
            if (presetjudge::presetOfDump(rig.unit.getPresetDump(i)).content !=
                presetOfImage(rig.unit.getPresetImage(i)).content)
                violation("the judge does not read the unit's dump of " + juce::String(i) + " as its image");
        // Questions stay open until answered below, as they do on screen.
        reopen();
        const uint32_t startMs = rig.clock.value();

        for (iteration = 0; iteration < iterations && figures.violations == 0; ++iteration)
        {
            const int action = random.nextInt(100);
            if (action < 12)
                editSlot();
            else if (action < 47)
                editThroughView();
            else if (action < 60)
                saveAndCheck();
            else if (action < 68)
                panelAction();
            else if (action < 72)
                closeAndCheck();
            else if (action < 76)
                loseLinkDuringRead();
            else if (action < 81)
                exportAndCheck();
            else if (action < 84)
                exchangeStores();
            else if (action < 86)
                cutSaveThenLoseLink();
            else if (action < 88)
                forgetFromPane();
            else
                idle();
            answerQuestions();
            // Another writer may store at any step: the panel, or the
            // exchange's Save to Unit.
            if (figures.violations == 0 && random.nextInt(10) == 0)
                secondWriter();
            checkPool("iteration " + juce::String(iteration));
        }
        if (figures.violations == 0)
        {
            if (random.nextInt(3) == 0)
                quitWithChangesKept();
            else
            {
                saveAndCheck();
                closeAndCheck();
                quit("after the view was closed");
            }
        }
        if (figures.violations == 0)
            checkPool("the end");
        view.setPresetManager(nullptr);
        rig.manager->setPresetPool(nullptr);
        figures.simulatedMs = rig.clock.value() - startMs;
        return figures;
    }

private:
    void violation(const juce::String& what)
    {
        trace("VIOLATION " + what + "\n  result: " + view.getResultText());
        if (figures.violations++ == 0)
            figures.firstViolation =
                ("seed " + juce::String((int) seedNumber) + ", iteration " + juce::String(iteration) + ": " + what +
                 "\n  last actions: " + history.joinIntoString("; "))
                    .toStdString();
    }

    // The last actions, for the report of a violation.
    void note(const juce::String& what)
    {
        if (tracing())
            traceState(what);
        history.add(juce::String(iteration) + " " + what);
        if (history.size() > 14)
            history.remove(0);
    }

    uint8_t model() const { return (uint8_t) rig.unit.getModel(); }

    // For the trace: the view's last result, then the action; with
    // KR5_SOAK_WATCH=L,M,... what the working copy and the unit hold there.
    void traceState(const juce::String& what)
    {
        if (view.isVisible() && view.getResultText() != tracedResult)
            trace("  result: " + view.getResultText());
        tracedResult = view.getResultText();
        juce::String line = juce::String(iteration) + " " + what;
        if (rig.manager->getSuppressionHoldCount() != 0)
            line << "  [suppression held " << rig.manager->getSuppressionHoldCount() << "]";
        if (const char* watch = std::getenv("KR5_SOAK_WATCH"))
            for (auto& l : juce::StringArray::fromTokens(watch, ",", {}))
            {
                const int i = l.getIntValue();
                const auto image = rig.unit.getPresetImage(i);
                line << "\n    [" << i << "] unit \"" << nameOf(image) << "\" #"
                     << juce::String::toHexString((int) std::hash<std::string>{}(presetOfImage(image).content));
                if (view.isVisible() && i < (int) unitHeld.size())
                {
                    const auto h = slotHeld(i);
                    line << "  view flags " << view.getBankImage().getFlags(i) << " \"" << h.name << "\" #"
                         << juce::String::toHexString((int) std::hash<std::string>{}(h.content));
                }
            }
        trace(line);
    }

    //==============================================================================
    // The soak's own record of the user's presets: the judge's ledger, fed
    // with the acts the soak performs.

    void readUnit()
    {
        unitHeld.clear();
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            unitHeld.push_back(presetOfImage(rig.unit.getPresetImage(i)));
    }

    Snapshot unitSnapshot()
    {
        readUnit();
        return {unitHeld, {}};
    }

    // Dumps read once: the working copy is looked at after every action.
    const Preset& presetOf(const juce::MemoryBlock& dump)
    {
        std::string key((const char*) dump.getData(), dump.getSize());
        auto found = dumps.find(key);
        if (found == dumps.end())
            found = dumps.emplace(std::move(key), presetjudge::presetOfDump(dump)).first;
        return found->second;
    }

    Preset slotHeld(int i)
    {
        auto& bank = view.getBankImage();
        int32_t flags;
        juce::String name;
        juce::MemoryBlock dump;
        {
            const juce::ScopedLock sl(bank.getLock());
            const auto* slot = bank.getSlot(i);
            flags = slot->flags;
            name = slot->name.trim();
            if (! slot->dump.isEmpty())
                dump = slot->dump;
        }
        if ((flags & PresetBankSlot::cleared) != 0)
            return {};
        if (name.isEmpty())
            name = "EMPTY";
        if (! dump.isEmpty())
            return {presetOf(dump).content, name};
        if ((flags & PresetBankSlot::contentReplaced) != 0)
            return {"?" + std::to_string(i), name};
        // Not read since: whatever the unit holds there, which Save leaves
        // alone. After a store at the panel the user kept the view through
        // (at their own risk, the question says) the cell shows the name it
        // read last until it reads the location again; the preset is the
        // unit's all the same.
        if (flags == PresetBankSlot::notModified)
            return unitHeld[(size_t) i];
        return {unitHeld[(size_t) i].content, name};
    }

    Snapshot snapshot()
    {
        Snapshot s;
        if (! view.isVisible())
            return s;
        auto& bank = view.getBankImage();
        for (int i = 0; i < bank.getSlotCount(); ++i)
            s.locations.push_back(slotHeld(i));
        if (bank.clipboardHoldsCut())
            for (auto* item : bank.getClipboard())
                if ((item->flags & PresetBankSlot::cleared) == 0)
                    s.cut.push_back({item->dump.isEmpty() ? std::string("?cut") : presetOf(item->dump).content,
                                     item->name.trim().isEmpty() ? juce::String("EMPTY") : item->name.trim()});
        return s;
    }

    bool heldIn(const Entry& e, const Snapshot& s, int except = -1) const
    {
        return ledger.heldIn(e, s.locations, except) || ledger.heldIn(e, s.cut);
    }

    // An empty preset (no name), or a dump that does not read as a preset,
    // is no preset of the user's.
    bool isPreset(const Preset& p) const
    {
        return ! p.content.empty() && p.content != emptyContent && p.content[0] == 'i' && p.name != "EMPTY";
    }

    // The presets now at these locations count from here on: read from the
    // unit, or placed by the user.
    void owe(const Snapshot& s, const juce::Array<int>& locations, bool placed = false)
    {
        for (auto l : locations)
            if (juce::isPositiveAndBelow(l, (int) s.locations.size()))
                ledger.saw(s.locations[(size_t) l], l, placed ? presetjudge::Seen::placed : presetjudge::Seen::onUnit);
    }

    // A preset the unit holds now at the location, stored there at its panel
    // or by the exchange, counts from here on.
    void oweUnitsAt(int location)
    {
        readUnit();
        ledger.saw(unitHeld[(size_t) location], location, presetjudge::Seen::storedByAnother);
    }

    static juce::Array<int> allLocations()
    {
        juce::Array<int> all;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            all.add(i);
        return all;
    }

    static juce::Array<int> runOf(int first, int count)
    {
        juce::Array<int> run;
        for (int k = 0; k < count; ++k)
            if (juce::isPositiveAndBelow(first + k, SimulatedUnit::presetCount))
                run.add(first + k);
        return run;
    }

    void took(presetjudge::Act act, const std::function<bool(const Entry&)>& gone)
    {
        figures.removedByUser += ledger.took(act, gone);
    }

    // The user cleared or overwrote these locations: what they held goes,
    // unless it is still somewhere. filesOnly: Ctrl+Z on them (all: Revert
    // All) took back what the user placed; no other preset goes.
    void removedOnPurpose(const Snapshot& before, const Snapshot& after, const juce::Array<int>& locations,
                          bool filesOnly = false, bool all = false)
    {
        took(filesOnly ? presetjudge::Act::takenBack : presetjudge::Act::overwritten,
             [&](const Entry& e)
             {
                 bool wasThere = all;
                 for (auto l : locations)
                     if (juce::isPositiveAndBelow(l, (int) before.locations.size()) &&
                         ledger.holds(e, before.locations[(size_t) l]))
                         wasThere = true;
                 return wasThere && (e.placed || ! filesOnly) && ! heldIn(e, after);
             });
    }

    // The user answered boxes that let presets go: the view may drop each
    // one such a box named that neither the unit nor alsoHeld holds. No
    // removal: the pool must keep it.
    void letGoByBoxes(const juce::StringArray& messages, const Snapshot& alsoHeld)
    {
        const auto unit = unitSnapshot();
        ledger.letGo(
            [&](const Entry& e)
            { return ! heldIn(e, unit) && ! heldIn(e, alsoHeld) && presetjudge::Ledger::namedIn(e, messages); });
    }

    void oweStoredAtUnit()
    {
        for (auto l : storedAtUnit)
            oweUnitsAt(l);
        storedAtUnit.clear();
    }

    // The pool's promise: each preset the user did not remove is on a
    // location of the unit or in a file of the pool's folder, whatever the
    // view holds or said.
    void checkPool(const juce::String& after)
    {
        oweStoredAtUnit();
        ++figures.poolChecks;
        readUnit();
        if (const auto* lost = ledger.lostFrom({&unitHeld, &poolFiles.presets()}))
        {
            const auto now = snapshot();
            violation("after " + after + ", " + ledger.describe(*lost) +
                      " is on no location of the unit and in no file of the pool" +
                      (view.isVisible()
                           ? juce::String(heldIn(*lost, now) ? " (the view holds it)" : " (nor in the view)")
                           : juce::String(" (the view is closed)")));
        }
    }

    // The list "Not on the unit" as the user sees it, each entry as the
    // pool's file of it holds it.
    std::vector<Preset> listed()
    {
        std::vector<Preset> out;
        if (! view.isVisible())
            return out;
        view.updateNotOnUnit();
        for (const auto& item : view.getNotOnUnitPane().getItems())
        {
            juce::MemoryBlock bytes;
            pool.getFolder().getChildFile(item.key + ".syx").loadFileAsData(bytes);
            out.push_back(presetjudge::presetOfDump(bytes));
        }
        return out;
    }

    // A cell not read again since the unit's news shows the name it read
    // last: the user sees there the preset of that name last met there, until
    // a read tells the view it is gone (the pool keeps it meanwhile).
    std::vector<Preset> shownUnread()
    {
        std::vector<Preset> out;
        auto& bank = view.getBankImage();
        const juce::ScopedLock sl(bank.getLock());
        for (int i = 0; i < bank.getSlotCount() && i < (int) unitHeld.size(); ++i)
        {
            const auto* slot = bank.getSlot(i);
            const auto name = slot->name.trim();
            if (slot->flags != PresetBankSlot::notModified || ! slot->dump.isEmpty() || name.isEmpty() ||
                name == unitHeld[(size_t) i].name)
                continue;
            for (const auto& e : ledger.entries())
                if (e.home == i && e.names.count(name) != 0)
                    out.push_back({e.content, name});
        }
        return out;
    }

    // The rule on the working copy: each preset the user did not remove, and
    // no box let go, is on a location, held by a Cut or in the list "Not on
    // the unit"; one stored at the unit that the view has not read may be on
    // the unit instead.
    void checkPresets(const juce::String& after)
    {
        checkPool(after);
        if (! view.isVisible())
            return;
        ++figures.presetChecks;
        const auto now = snapshot();
        const auto inList = listed();
        const auto unread = shownUnread();
        if (const auto* lost = ledger.lostFromView({&now.locations, &now.cut, &inList, &unread}, &unitHeld))
        {
            juce::String unitHolds;
            for (size_t i = 0; i < unitHeld.size(); ++i)
                if (ledger.holds(*lost, unitHeld[i]))
                    unitHolds << " " << (int) i;
            violation("after " + after + ", " + ledger.describe(*lost) +
                      " is on no location, not held by a Cut and not in the list" +
                      (unitHolds.isEmpty() ? juce::String(" (nor on the unit)")
                                           : " (the unit holds it at" + unitHolds + ")") +
                      "; the view has there " + describeSlot(now, lost->home));
        }
    }

    // For the report: what the working copy holds at a location, and whether
    // it is the preset the unit holds there under another name or another.
    juce::String describeSlot(const Snapshot& s, int l)
    {
        if (! juce::isPositiveAndBelow(l, (int) s.locations.size()))
            return "nothing";
        const auto& h = s.locations[(size_t) l];
        const auto& u = unitHeld[(size_t) l];
        return "\"" + h.name + "\" (flags " + juce::String(view.getBankImage().getFlags(l)) + ", " +
               (h.content.empty()        ? juce::String("cleared")
                : h.content == u.content ? juce::String("the unit's content")
                                         : "other content, " + juce::String((int) h.content.size()) + " bytes") +
               ")";
    }

    // The rule on the unit: each preset the user did not remove, and no box
    // let go, is on one of its locations, still among the view's changes, or
    // in the pool, whose list shows it at the next opening (checked then).
    void checkUnitHolds(const juce::String& after, const Snapshot& changes)
    {
        checkPool(after);
        if (const auto* lost = ledger.lostFromView({&unitHeld, &changes.locations, &changes.cut, &poolFiles.presets()}))
            violation("after " + after + ", " + ledger.describe(*lost) +
                      " is on no location of the unit, not among the view's changes and not in the pool");
    }

    // The unit holds what the view shows: what it holds counts, and each
    // preset's home is where the unit holds it.
    void rebaseOnUnit()
    {
        readUnit();
        const auto now = snapshot();
        juce::Array<int> same;
        for (size_t i = 0; i < now.locations.size(); ++i)
            if (now.locations[i].content == unitHeld[i].content && now.locations[i].name == unitHeld[i].name)
                same.add((int) i);
        owe(now, same);
        for (auto& e : ledger.entries())
        {
            if (juce::isPositiveAndBelow(e.home, (int) unitHeld.size()) && ledger.holds(e, unitHeld[(size_t) e.home]))
                continue;
            for (size_t i = 0; i < unitHeld.size(); ++i)
                if (ledger.holds(e, unitHeld[i]))
                {
                    e.home = (int) i;
                    break;
                }
        }
    }

    // A copy an edit went over whose preset the unit may no longer hold
    // elsewhere: the lost-link box names it as kept "before your change" at a
    // place, so it is among the changes kept, which the offer must then put
    // back or name.
    void noteCopiesTheBoxKept(size_t boxesBefore)
    {
        for (size_t b = boxesBefore; b < dialogs.boxes.size(); ++b)
            for (const auto& e : ledger.entries())
                for (const auto& n : e.names)
                    if (dialogs.boxes[b].message.contains("\"" + n + "\" (before your change at"))
                        unsavedAtLoss.cut.push_back({e.content, n});
    }

    // The working copy's flagged locations and the Cut, as the link goes.
    void noteUnsaved()
    {
        unsavedAtLoss = Snapshot();
        unsavedLocationsAtLoss.clear();
        auto& bank = view.getBankImage();
        const auto now = snapshot();
        for (int i = 0; i < bank.getSlotCount(); ++i)
            if (bank.getFlags(i) != 0)
            {
                unsavedLocationsAtLoss.add(i);
                // A new name over a location never read holds no copy: the
                // preset is the unit's there, and a store at the panel over
                // it takes the only one.
                const auto* slot = bank.getSlot(i);
                const bool nameOnly = (slot->flags & ~PresetBankSlot::nameChanged) == 0 && slot->dump.isEmpty();
                unsavedAtLoss.locations.push_back(nameOnly ? Preset{} : now.locations[(size_t) i]);
            }
        unsavedAtLoss.cut = now.cut;
    }

    //==============================================================================
    // What the unit holds counts from the opening on; after a lost link only
    // once the offer of kept changes is answered.
    void reopen(bool rebase = true)
    {
        if (entries.isEmpty())
            for (int i = 0; i < SimulatedUnit::presetCount; ++i)
                entries.add(new PresetListEntry{juce::String(i + 1), {}, {}, i});
        juce::Array<const PresetListEntry*> pointers;
        for (int i = 0; i < entries.size(); ++i)
        {
            entries[i]->nameText = rig.unit.getPresetName(i);
            pointers.add(entries[i]);
        }
        resumeIfPaused();
        readUnit();
        view.open(pointers, rig.unit.getCurrentPreset(), false);
        ++figures.reopenings;
        if (rebase)
            rebaseOnUnit();
    }

    // The unit's news with the view closed pauses communication (the
    // automatic pause of fresh settings); the window then offers nothing but
    // Pause Communications, so the user resumes before opening the view.
    void resumeIfPaused()
    {
        if (! rig.engine->isPaused())
            return;
        note("resumed communication");
        rig.editorTick->requestPauseToggle();
        rig.tickUntil([this] { return ! rig.engine->isPaused() && ! rig.editorTick->isPauseToggleRequested(); },
                      saveTickLimit);
        settle();
    }

    void ensureOpen()
    {
        if (! view.isVisible())
        {
            settle();
            // Closed by none of the soak's own steps: nothing may go with it.
            checkUnitHolds("the view closed", {});
            reopen();
        }
    }

    bool viewIdle() const
    {
        return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle &&
               view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle;
    }

    // Damaged content put straight into the bank image: it must never be sent.
    void editSlot()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        auto dump = rig.unit.getPresetDump(random.nextInt(SimulatedUnit::presetCount));
        dump.setSize(dump.getSize() - 1 - (size_t) random.nextInt(200));
        note("damaged dump placed at " + juce::String(location));
        const auto before = snapshot();
        view.getBankImage().apply(
            PresetBankEvent::Place{{{location, view.getBankImage().getSlot(location)->name, dump}}});
        const auto after = snapshot();
        removedOnPurpose(before, after, {location});
        owe(after, {location}, true);
        checkPresets("a damaged dump placed at " + juce::String(location));
    }

    void selectRun(int first, int count)
    {
        auto& grid = view.getGrid();
        grid.setCellSelected(-1, false, true, false);
        for (int l = first; l < first + count && l < SimulatedUnit::presetCount; ++l)
            grid.setCellSelected(l, true, false, false);
    }

    juce::Array<int> selection()
    {
        juce::Array<int> out;
        for (auto* cell : view.getGrid().getCells())
            if (cell->isSelected() && juce::isPositiveAndBelow(cell->getIndex(), SimulatedUnit::presetCount))
                out.add(cell->getIndex());
        return out;
    }

    static juce::String listOf(const juce::Array<int>& locations)
    {
        juce::StringArray out;
        for (auto l : locations)
            out.add(juce::String(l));
        return out.joinIntoString(",");
    }

    // A run of locations, mostly short, now and then more than the reader
    // takes without asking.
    int runLength() { return random.nextInt(10) == 0 ? 1 + random.nextInt(14) : 1 + random.nextInt(4); }

    void press(int code, int modifiers = 0) { view.keyPressed(juce::KeyPress(code, juce::ModifierKeys(modifiers), 0)); }

    void waitForReader()
    {
        rig.tickUntil(
            [this]
            { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && rig.manager->isIdle(); },
            saveTickLimit);
    }

    // What the user does with the keys, the menu and the grid.
    void editThroughView()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        ++figures.edits;
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        constexpr int shift = juce::ModifierKeys::shiftModifier;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        const auto before = snapshot();
        lastSeenOpen = before;
        // What the user removes on purpose, and what the user places.
        juce::Array<int> overwritten, placed, reverted;
        bool revertAll = false, fromFile = false;
        juce::String what;
        switch (random.nextInt(13))
        {
        case 0:
            // Now and then all of them, read at once.
            if (random.nextInt(12) == 0)
                press('A', cmd);
            else
                selectRun(location, runLength());
            what = "copy " + listOf(selection());
            press('C', cmd);
            break;
        case 1:
            selectRun(location, runLength());
            what = "cut " + listOf(selection());
            ++figures.cuts;
            press('X', cmd);
            break;
        case 2:
        case 3:
        {
            // One start, or several cells for one item.
            selectRun(location, random.nextInt(4) == 0 ? 2 + random.nextInt(3) : 1);
            const auto targets = selection();
            const int items = view.getBankImage().getClipboard().size();
            if (items == 1 && targets.size() > 1)
                overwritten = targets;
            else if (targets.size() == 1 && location + items <= SimulatedUnit::presetCount)
                overwritten = runOf(location, items);
            placed = overwritten;
            what = "paste " + juce::String(items) + " onto " + listOf(targets);
            ++figures.pastes;
            press('V', cmd);
            break;
        }
        case 4:
            selectRun(location, runLength());
            overwritten = selection();
            what = "delete " + listOf(overwritten);
            press(juce::KeyPress::deleteKey);
            break;
        case 5:
        {
            selectRun(location, 1);
            auto* cell = view.getGrid().getCell(location);
            const auto name = "Soak " + juce::String(random.nextInt(10000));
            what = "rename " + juce::String(location) + " " + name;
            cell->setTexts(cell->getNumberText(), name);
            view.getGrid().cellNameCommitted(cell);
            break;
        }
        case 6:
            what = dropCells(overwritten, placed);
            break;
        case 7:
            selectRun(location, runLength());
            if (random.nextInt(4) == 0)
            {
                what = "revert all";
                revertAll = true;
                press('Z', cmd | shift);
            }
            else
            {
                reverted = selection();
                what = "revert " + listOf(reverted);
                press('Z', cmd);
            }
            break;
        case 8:
            what = placeFilesAndEntries(overwritten);
            placed = overwritten;
            fromFile = true;
            break;
        case 9:
            what = dropOverlapping(overwritten, placed);
            break;
        case 10:
            what = dropOntoEmptiedSources(overwritten, placed);
            break;
        case 11:
        {
            // Ctrl+Z on a target or a source of the last drop.
            const auto& from = random.nextBool() ? lastTargets : lastSources;
            if (from.isEmpty())
                return;
            const int l = from[random.nextInt(from.size())];
            selectRun(l, random.nextInt(3) == 0 ? 2 : 1);
            reverted = selection();
            what = "revert " + listOf(reverted) + " after a drop";
            press('Z', cmd);
            break;
        }
        default:
            what = dropCells(overwritten, placed);
            break;
        }
        if (! reverted.isEmpty() || revertAll)
            ++figures.reverts;
        note(what);
        answerQuestions();
        // The user waits for the reader before the next step, and may act at
        // the unit's panel meanwhile.
        waitForReaderActingAtPanel(what);
        answerQuestions();
        checkCellsShowSlots();
        if (! view.isVisible())
        {
            // An answer closed the view after the edit was made: what the
            // edit took counts as the user's, as it stood before the close.
            removedOnPurpose(before, lastSeenOpen, overwritten);
            removedOnPurpose(before, lastSeenOpen, reverted, true, revertAll);
            return;
        }
        const auto after = snapshot();
        if (what.startsWith("rename"))
            learnRename(before, after, location);
        removedOnPurpose(before, after, overwritten);
        removedOnPurpose(before, after, reverted, true, revertAll);
        // A refused or cancelled placing places nothing: a location still
        // showing what it read is no placing of the user's.
        // Nor is a new name over a location never read: no content was
        // placed, the name goes onto whatever the unit holds there.
        juce::Array<int> placedNow;
        for (auto l : placed)
            if (const auto* slot = view.getBankImage().getSlot(l);
                slot->flags != 0 && ! (slot->flags == PresetBankSlot::nameChanged && slot->dump.isEmpty()))
                placedNow.add(l);
        owe(after, placedNow, fromFile);
        checkPresets(what);
    }

    // A renamed preset is the same preset under a new name.
    void learnRename(const Snapshot& before, const Snapshot& after, int location)
    {
        const auto& was = before.locations[(size_t) location];
        const auto& now = after.locations[(size_t) location];
        if (was.content == now.content)
            ledger.named(was, now.name);
    }

    // The drag of the cells at first + k * step dropped at target: kind 1 is
    // a move (Ctrl), 2 a copy (Shift), 3 a swap.
    juce::String drop(int first, int count, int step, int target, int kind, juce::Array<int>& overwritten,
                      juce::Array<int>& placed)
    {
        auto& grid = view.getGrid();
        grid.setCellSelected(-1, false, true, false);
        juce::Array<int32_t> dragged;
        juce::Array<int> sources;
        for (int k = 0; k < count && first + k * step < SimulatedUnit::presetCount; ++k)
        {
            grid.setCellSelected(first + k * step, true, false, false);
            dragged.add(first + k * step);
            sources.add(first + k * step);
        }
        grid.setDragIndices(dragged);
        auto* targetCell = grid.getCell(target);
        const bool pastEnd = target + grid.getDragIndices().size() > SimulatedUnit::presetCount;
        const auto targets = runOf(target, sources.size());
        if (! pastEnd)
        {
            for (auto t : targets)
                if (kind == 2 || (kind != 3 && ! sources.contains(t)))
                    overwritten.add(t);
            if (kind == 2)
                placed = targets;
        }
        std::vector<int32_t> flagsBefore;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            flagsBefore.push_back(view.getBankImage().getFlags(i));
        grid.cellsDropped(targetCell, grid.getCell(first), kind, 0);
        grid.deliverPendingEvent();
        ++figures.drops;
        figures.moves += kind != 2 && kind != 3 ? 1 : 0;
        figures.swaps += kind == 3 ? 1 : 0;
        const juce::String what = juce::String(kind == 2   ? "copy"
                                               : kind == 3 ? "swap"
                                                           : "move") +
                                  " drop of " + listOf(sources) + " onto " + juce::String(target);
        lastSources = sources;
        lastTargets = targets;
        lastWasMove = kind != 2 && kind != 3;
        if (! pastEnd)
            return what;
        waitForReader();
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            if (view.getBankImage().getFlags(i) != flagsBefore[(size_t) i])
                violation("a drop past the last location changed location " + juce::String(i));
        return what;
    }

    // A drag of a run (or of scattered cells) dropped with random modifiers,
    // now and then past the end or onto itself.
    juce::String dropCells(juce::Array<int>& overwritten, juce::Array<int>& placed)
    {
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        constexpr int shift = juce::ModifierKeys::shiftModifier;
        const int count = runLength();
        const int first = random.nextInt(SimulatedUnit::presetCount - count + 1);
        const int step = random.nextInt(3) == 0 ? 2 : 1;
        const int target = random.nextInt(5) == 0 ? first : random.nextInt(SimulatedUnit::presetCount);
        const int modifiers[] = {0, shift, cmd, cmd | shift};
        const int kind = view.getGrid().getCell(target)->dropKind(juce::ModifierKeys(modifiers[random.nextInt(4)]));
        return drop(first, count, step, target, kind, overwritten, placed);
    }

    // A run dropped a few places on or back, onto itself in part: mostly moved.
    juce::String dropOverlapping(juce::Array<int>& overwritten, juce::Array<int>& placed)
    {
        const int count = 2 + random.nextInt(4);
        const int first = random.nextInt(SimulatedUnit::presetCount - count + 1);
        int shiftBy = 1 + random.nextInt(count - 1);
        if (random.nextBool())
            shiftBy = -shiftBy;
        const int target = juce::jlimit(0, SimulatedUnit::presetCount - count, first + shiftBy);
        const int kinds[] = {1, 1, 1, 2, 3};
        return drop(first, count, 1, target, kinds[random.nextInt(5)], overwritten, placed);
    }

    // Moves chained: another run moved onto the places the last move emptied.
    juce::String dropOntoEmptiedSources(juce::Array<int>& overwritten, juce::Array<int>& placed)
    {
        if (! lastWasMove || lastSources.isEmpty())
        {
            // First a move somewhere else.
            const int count = 1 + random.nextInt(3);
            const int first = random.nextInt(SimulatedUnit::presetCount - count + 1);
            const int target = random.nextInt(SimulatedUnit::presetCount - count + 1);
            return drop(first, count, 1, target, 1, overwritten, placed);
        }
        const int onto = lastSources[random.nextInt(lastSources.size())];
        const int count = 1 + random.nextInt(3);
        int first = random.nextBool() ? onto + 1 : random.nextInt(SimulatedUnit::presetCount - count + 1);
        first = juce::jlimit(0, SimulatedUnit::presetCount - count, first);
        const int kinds[] = {1, 1, 1, 3};
        return drop(first, count, 1, onto, kinds[random.nextInt(4)], overwritten, placed);
    }

    // Presets of either unit written by our own writer, imported at a random
    // location as a desktop drop would place them.
    juce::String placeFilesAndEntries(juce::Array<int>& overwritten)
    {
        const int count = 1 + random.nextInt(3);
        const int location = random.nextInt(SimulatedUnit::presetCount);
        juce::StringArray paths;
        for (int k = 0; k < count; ++k)
        {
            const auto file = files.get().getChildFile("soak" + juce::String(fileNumber++) + ".syx");
            const uint8_t fileModel = random.nextBool() ? 5 : 10;
            const auto dump = scanfiles::presetDump(fileModel, "File " + juce::String(random.nextInt(10000)));
            if (! file.replaceWithData(dump.getData(), dump.getSize()))
                violation("the soak could not write " + file.getFullPathName());
            paths.add(file.getFullPathName());
        }
        const bool fits = location + count <= SimulatedUnit::presetCount;
        // Still checking whether the unit's news was the echo of its own
        // work, the view refuses the drop and says so.
        const bool busy = ! view.getTraffic().isIdle();
        if (fits && ! busy)
            overwritten = runOf(location, count);
        const auto boxesBefore = dialogs.boxes.size();
        const bool placedFiles = view.importFilesAt(paths, location);
        const bool told = dialogs.boxes.size() > boxesBefore;
        const auto said = told ? dialogs.boxes.back().message : juce::String();
        if (placedFiles != (fits && ! busy))
            violation("an import of " + juce::String(count) + " files at " + juce::String(location) +
                      (busy ? " while the view was busy" : "") +
                      (placedFiles ? " past the last location was placed" : " was refused") +
                      (said.isNotEmpty() ? ": " + said : juce::String()));
        else if (! placedFiles && ! told)
            violation("an import of " + juce::String(count) + " files at " + juce::String(location) +
                      " was refused without a word");
        ++figures.imports;
        return "import of " + juce::String(count) + " files at " + juce::String(location);
    }
    // Every cell shows its slot's name: what Save writes is what the view shows.
    void checkCellsShowSlots()
    {
        if (! view.isVisible())
            return;
        auto& bank = view.getBankImage();
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* slot = bank.getSlot(i);
            const auto* cell = view.getGrid().getCell(i);
            if (cell->getNameText() != slot->name)
                violation("location " + juce::String(i) + " shows " + cell->getNameText() + " but holds " + slot->name);
            if (slot->flags == PresetBankSlot::cleared && slot->name.isNotEmpty())
                violation("cleared location " + juce::String(i) + " keeps a name");
            if ((slot->flags != 0) != cell->isMarkShown())
                violation("location " + juce::String(i) + " is marked otherwise than it is flagged");
        }
    }

    void addRandomFaults()
    {
        rig.unit.clearFaultRules();
        if (random.nextInt(3) == 0)
        {
            // A store that differs (the unit keeps another name), is refused
            // or goes unanswered (times out), or whose read-back does.
            const Fault kinds[] = {Fault::misstore, Fault::refuse, Fault::silent, Fault::silent};
            const int k = random.nextInt(4);
            SimulatedUnit::FaultRule rule{kinds[k], k == 3 ? SYSEX_PATCH_DUMP : SYSEX_SAVE_PATCH};
            rule.probability = 0.1 + random.nextDouble() * 0.4;
            rule.newsToo = false;
            rig.unit.addFault(rule);
            return;
        }
        if (random.nextInt(2) != 0)
            return;
        const Fault kinds[] = {Fault::drop,    Fault::delay,  Fault::duplicate, Fault::truncate,
                               Fault::corrupt, Fault::refuse, Fault::silent,    Fault::misstore};
        const int functions[] = {-1, SYSEX_SAVE_PATCH, SYSEX_PATCH_DUMP, SYSEX_RECALL_PATCH, SYSEX_MUTE};
        SimulatedUnit::FaultRule rule{kinds[random.nextInt(8)], functions[random.nextInt(5)]};
        rule.probability = 0.02 + random.nextDouble() * 0.1;
        rule.delayMs = (uint32_t) random.nextInt(2000);
        // A late frame on the cable holds back what follows it: answers are
        // never mixed on the way, which no link does.
        rule.inOrder = true;
        if (rule.kind == Fault::misstore)
            rule.function = SYSEX_SAVE_PATCH;
        // News lost on the wire no program can hear: what is checked is
        // that the view never drops the news that reaches it.
        rule.newsToo = false;
        if (std::getenv("KR5_SOAK_TRACE") != nullptr)
            std::fprintf(stderr, "FAULT %d kind %d function %d probability %.3f\n", iteration, (int) rule.kind,
                         rule.function, rule.probability);
        rig.unit.addFault(rule);
    }

    struct Expected
    {
        int32_t flags;
        juce::String name;
        juce::MemoryBlock dump;
    };

    // quiet: no fault, no cable pulled, no hand at the panel.
    void saveAndCheck(bool quiet = false)
    {
        ensureOpen();
        if (view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle ||
            view.getTraffic().getReadState() != PresetBankTraffic::ReadState::idle)
            return;
        auto& bank = view.getBankImage();
        std::vector<Expected> before;
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* s = bank.getSlot(i);
            Expected e{s->flags, s->name, {}};
            // What Save writes: the held dump, else for a cleared slot the empty preset.
            if ((s->flags & PresetBankSlot::contentReplaced) != 0 && ! s->dump.isEmpty())
                e.dump = s->dump;
            else if ((s->flags & PresetBankSlot::cleared) != 0)
                e.dump = view.getEmptyPresetDump();
            before.push_back(std::move(e));
        }
        if (! quiet)
            addRandomFaults();
        note(quiet ? "save, all quiet" : "save");
        view.save();
        if (! dialogs.answer(true))
        {
            // Nothing to save: the unit's faults are for Saves only.
            rig.unit.clearFaultRules();
            return;
        }
        ++figures.saves;
        // Now and then the cable goes while Save writes.
        const bool pullCable = ! quiet && random.nextInt(4) == 0;
        if (pullCable)
            rig.link->unplugAfter(1 + random.nextInt(40));
        storedAtPanel.clear();
        panelStoresDuringSave.clear();
        saving = &before;
        unitBeforeSave.clear();
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            unitBeforeSave.push_back(rig.unit.getPresetImage(i));
        int toWrite = 0;
        for (auto& e : before)
            toWrite += e.flags != 0 ? 1 : 0;
        tickActingAtPanel(
            [this] {
                return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle ||
                       ! rig.link->isPluggedIn();
            },
            quiet ? 0 : 2, 40 * toWrite + 40, figures.panelDuringSaves, "a Save");
        saving = nullptr;
        rig.link->unplugAfter(-1);
        rig.unit.clearFaultRules();
        learnNamesTheUnitGave(before);
        if (! rig.link->isPluggedIn())
        {
            ++figures.linkLossesInSaves;
            loseLinkAndComeBack("a Save");
            return;
        }
        if (! view.isVisible())
        {
            // Closed by the user's answer to a question during the Save.
            settle();
            checkUnitHolds("a Save the user ended by closing the view", {});
            return;
        }
        if (view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle)
        {
            violation("a save did not end");
            return;
        }

        // Where the panel stored during the Save, the view hears of it once
        // the Save let go of the unit: those are judged after that.
        std::vector<int> stored;
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto& e = before[(size_t) i];
            if (e.flags == 0 || bank.getFlags(i) != 0)
            {
                figures.failed += e.flags != 0 ? 1 : 0;
                continue;
            }
            ++figures.written;
            if (view.getGrid().getCell(i)->getLook().numberColour != BankManagerListContent::savedNumberColour)
                violation("location " + juce::String(i) + " lost its flags without turning green");
            stored.push_back(i);
            if (storedAtPanel.count(i) == 0)
                checkStoredLocation(i, e, "");
        }
        settleWithNews();
        if (view.isVisible())
        {
            for (auto i : stored)
                if (storedAtPanel.count(i) != 0 &&
                    view.getGrid().getCell(i)->getLook().numberColour == BankManagerListContent::savedNumberColour)
                    checkStoredLocation(i, before[(size_t) i], " though the panel stored there during the Save");
            checkHeldDumpsAreTheUnits();
            checkCellsShowSlots();
        }
        if (rig.unit.isMuted())
            violation("the unit was left muted after a save");
        checkUnitHolds("a Save", snapshot());
        rebaseOnUnit();
    }

    // A store that differs by name alone: the unit kept the preset Save wrote
    // under a name of its own. A rename keeps the preset, the unit's as the
    // user's, so that name is the preset's too.
    void learnNamesTheUnitGave(const std::vector<Expected>& before)
    {
        for (size_t i = 0; i < before.size(); ++i)
            learnNameTheUnitGave(before, (int) i);
    }

    // The name is the preset's from the moment the unit stored it: the
    // panel acting there during the Save acts on that preset.
    void learnNameTheUnitGave(const std::vector<Expected>& before, int i)
    {
        const auto& e = before[(size_t) i];
        if (e.flags == 0 || (e.flags & PresetBankSlot::cleared) != 0)
            return;
        const auto image = rig.unit.getPresetImage(i);
        // Unchanged on the unit, the location holds what it held before: the
        // Save stored nothing there (a store kept under a name of the unit's
        // own changes the name), and the name there is no new one.
        if (juce::isPositiveAndBelow(i, (int) unitBeforeSave.size()) && image == unitBeforeSave[(size_t) i])
            return;
        const auto now = presetOfImage(image);
        // A store at the panel there during the Save put another preset
        // there, which may share the content under its own name, unless
        // the Save's write went over it after; a name given at the panel
        // leaves the preset as it was.
        if (auto stored = panelStoresDuringSave.find(i); stored != panelStoresDuringSave.end() &&
                                                         stored->second.content == now.content &&
                                                         stored->second.name == now.name)
            return;
        const auto written = e.name.trim();
        if (now.name == written)
            return;
        ledger.named({now.content, written}, now.name);
    }

    // A location the view calls stored holds on the unit what the working
    // copy held there when Save began, and its cell shows the unit's name.
    void checkStoredLocation(int i, const Expected& e, const juce::String& context)
    {
        const auto unitImage = rig.unit.getPresetImage(i);
        const auto where = "location " + juce::String(i) + " is green" + context;
        juce::String expectedName;
        if ((e.flags & (PresetBankSlot::cleared | PresetBankSlot::contentReplaced)) != 0)
        {
            juce::MemoryBlock expectedImage;
            if (! presetjudge::imageOfDump(e.dump, expectedImage))
            {
                violation(where + " with a dump that does not read");
                return;
            }
            expectedName = nameOf(expectedImage);
            // The name words are compared as a name.
            if (presetjudge::contentOfImage(expectedImage) != presetjudge::contentOfImage(unitImage))
                violation(where + " but holds another image");
        }
        if ((e.flags & PresetBankSlot::nameChanged) != 0)
            expectedName = e.name.trim();
        const auto shown = view.getGrid().getCell(i)->getNameText().trim();
        if (nameOf(unitImage) != (shown.isEmpty() ? juce::String("EMPTY") : shown))
            violation(where + " and shows " + shown + " but the unit calls it " + nameOf(unitImage));
        if (expectedName.isNotEmpty() && nameOf(unitImage) != expectedName)
            violation(where + " but is called " + nameOf(unitImage) + ", not " + expectedName);
    }

    //==============================================================================
    // The unit's panel.

    // Mostly where the view has business: a location it keeps, has changed
    // or saves; else anywhere.
    int panelLocation()
    {
        if (view.isVisible() && random.nextBool())
        {
            juce::Array<int> busy;
            auto& bank = view.getBankImage();
            for (int i = 0; i < bank.getSlotCount(); ++i)
            {
                const juce::ScopedLock sl(bank.getLock());
                const auto* slot = bank.getSlot(i);
                if (slot->flags != 0 || ! slot->dump.isEmpty())
                    busy.add(i);
            }
            if (! busy.isEmpty())
                return busy[random.nextInt(busy.size())];
        }
        return random.nextInt(SimulatedUnit::presetCount);
    }

    // A store, a recall or a rename at the unit's panel. The unit's news
    // takes its own way to the view: the ports and the tick.
    void actAtPanel(const juce::String& during)
    {
        ++figures.panelActions;
        const int kind = random.nextInt(3);
        const int location = kind == 2 ? rig.unit.getCurrentPreset() : panelLocation();
        if (! juce::isPositiveAndBelow(location, SimulatedUnit::presetCount))
            return;
        if (saving != nullptr)
            learnNameTheUnitGave(*saving, location);
        const auto image = rig.unit.getPresetImage(location);
        const auto wasThere = presetOfImage(image);
        const juce::String what = kind == 0   ? "store at the panel at " + juce::String(location)
                                  : kind == 1 ? "recall at the panel of " + juce::String(location)
                                              : "rename at the panel of " + juce::String(location);
        note(what + (during.isEmpty() ? juce::String() : " during " + during));
        if (kind == 1)
        {
            rig.unit.recallFromPanel(location);
            return;
        }
        if (kind == 0)
        {
            rig.unit.storeFromPanel(location);
            const auto storedImage = rig.unit.getPresetImage(location);
            panelStoresDuringSave[location] = presetOfImage(storedImage);
        }
        else
            rig.unit.renameFromPanel("Panel " + juce::String(random.nextInt(10000)));
        storedAtPanel.insert(location);
        const auto nowImage = rig.unit.getPresetImage(location);
        const auto nowThere = presetOfImage(nowImage);
        if (nowThere.content == wasThere.content)
        {
            // The same preset under a new name.
            ledger.named(wasThere, nowThere.name);
            return;
        }
        storedAtUnit.insert(location);
        forgetOverwrittenAtPanel(wasThere, location);
    }

    // The preset the unit held at the location went by the user's hand at
    // the panel, unless the working copy holds it elsewhere or the unit does
    // at a location no Save writes over. The one stored there counts once
    // the view could hear of it (a store racing a Save's own write there is
    // not counted: no program can see it coming).
    void forgetOverwrittenAtPanel(const Preset& wasThere, int location, const Snapshot& alsoHeld = {},
                                  presetjudge::Act act = presetjudge::Act::storedOverAtPanel)
    {
        auto unit = unitSnapshot();
        const auto now = snapshot();
        if (view.isVisible())
        {
            for (int i = 0; i < SimulatedUnit::presetCount; ++i)
                if (view.getBankImage().getFlags(i) != 0)
                    unit.locations[(size_t) i] = {};
        }
        else
        {
            // The cable out: the changes kept at the loss are what a Save
            // writes over, if the user takes them.
            for (auto i : unsavedLocationsAtLoss)
                unit.locations[(size_t) i] = {};
        }
        took(act,
             [&](const Entry& e)
             {
                 return ledger.holds(e, wasThere) && ! heldIn(e, now, location) && ! heldIn(e, unit, location) &&
                        ! heldIn(e, alsoHeld);
             });
    }

    // The exchange's Save to Unit stores a preset of its own at a location,
    // mostly one the view has business at, with the view open or not: the
    // download kept first, then the same store the exchange runs, on the
    // same request engine.
    void exchangeStores()
    {
        if (view.isVisible() && ! viewIdle())
            return;
        resumeIfPaused();
        const int location = panelLocation();
        const auto wasThere = presetOfImage(rig.unit.getPresetImage(location));
        const auto dump = scanfiles::presetDump(model(), "Exchange " + juce::String(random.nextInt(10000)));
        if (! rig.manager->keepPreset(dump, PresetPool::Origin::placedFromExchange, location))
        {
            violation("the pool did not keep the exchange's download for " + juce::String(location));
            return;
        }
        LocationStore store(*rig.manager);
        bool ended = false;
        store.onEnded = [&ended](const LocationStore::Result&) { ended = true; };
        if (! store.start({location, dump, std::nullopt, false, {}}))
            return;
        note("the exchange stores at " + juce::String(location) + (view.isVisible() ? "" : ", the view closed"));
        ++figures.exchangeStores;
        rig.tickUntil([&ended] { return ended; }, saveTickLimit);
        if (! ended)
        {
            violation("the exchange's store at " + juce::String(location) + " did not end");
            return;
        }
        settleWithNews();
        const auto now = presetOfImage(rig.unit.getPresetImage(location));
        if (now.content != wasThere.content || now.name != wasThere.name)
        {
            // A store reads what it goes over into the pool before it
            // writes: those bytes may leave the unit, never the pool.
            if (isPreset(wasThere))
            {
                bool kept = false;
                for (auto& p : poolFiles.presets())
                    kept = kept || (p.content == wasThere.content && p.name == wasThere.name);
                if (! kept)
                    violation("the exchange's store at " + juce::String(location) + " went over \"" + wasThere.name +
                              "\", which no file of the pool holds");
            }
            // The user overwrote the location from the exchange.
            forgetOverwrittenAtPanel(wasThere, location, {}, presetjudge::Act::overwritten);
            oweUnitsAt(location);
        }
        checkPresets("the exchange stored at " + juce::String(location));
    }

    // A Cut not yet pasted (now and then a copy dropped onto a place it
    // emptied), a Save that writes all, then the cable goes at rest.
    void cutSaveThenLoseLink()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        const int location = random.nextInt(SimulatedUnit::presetCount);
        selectRun(location, 1 + random.nextInt(3));
        const auto cutFrom = selection();
        note("cut " + listOf(cutFrom));
        ++figures.cuts;
        press('X', cmd);
        answerQuestions();
        waitForReader();
        answerQuestions();
        checkPresets("cut " + listOf(cutFrom));
        if (! view.isVisible() || ! view.getBankImage().clipboardHoldsCut())
            return;
        if (random.nextBool())
        {
            juce::Array<int> overwritten, placed;
            const int from = random.nextInt(SimulatedUnit::presetCount);
            const auto before = snapshot();
            const auto what = drop(from, 1, 1, cutFrom[0], 2, overwritten, placed);
            note(what);
            waitForReader();
            answerQuestions();
            if (! view.isVisible())
                return;
            const auto after = snapshot();
            removedOnPurpose(before, after, overwritten);
            checkPresets(what);
        }
        saveAndCheck(true);
        if (! view.isVisible() || view.getBankImage().anyFlagged() || ! viewIdle())
            return;
        ++figures.cutsLostAfterSave;
        note("the cable pulled at rest after a complete Save");
        loseLinkAndComeBack("rest after a complete Save");
    }

    // The cable goes at rest with changes unsaved, and the user quits the
    // program before it comes back.
    void quitWithChangesKept()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        note("the cable pulled at rest, then quit");
        rig.unplug();
        rig.engine->refreshPortLists();
        rig.clock.advance(1001);
        rig.tick();
        rig.tickUntil([this] { return ! view.isVisible() && rig.manager->isIdle(); }, 3000);
        answerQuestions();
        if (! unsavedLocationsAtLoss.isEmpty() || ! unsavedAtLoss.cut.empty())
            ++figures.quitsWithKeptChanges;
        quit("with changes kept after the link was lost");
    }

    // The program ends: what the unit holds is all that is left, but for
    // what the question before quitting named and the user let go.
    void quit(const juce::String& how)
    {
        answerQuestions();
        // The program does not quit while the Manage view is open (it says
        // so): the user closes the view first, answering its question.
        for (int tries = 0; tries < 8 && view.isVisible(); ++tries)
            closeAndCheck();
        if (view.isVisible())
            return;
        if (view.holdsKeptChanges())
        {
            const auto asked = view.keptChangesAtQuitText();
            note("quit, asked: " + asked);
            view.dropKeptChangesAtQuit();
            letGoByBoxes({asked}, {});
        }
        checkUnitHolds("the program quit " + how, {});
    }

    // A writer besides the view, with the view open or closed: a store,
    // recall or rename at the panel, or the exchange's Save to Unit.
    void secondWriter()
    {
        ++figures.secondWriters;
        if (random.nextBool())
        {
            exchangeStores();
            return;
        }
        if (view.isVisible() && ! viewIdle())
            return;
        actAtPanel(view.isVisible() ? juce::String() : "the view closed");
        settleWithNews();
        answerQuestions();
        checkHeldDumpsAreTheUnits();
        checkPresets("an action at the panel");
    }

    // Forget in the "Not on the unit" list: the presets the user chose there
    // leave, others of the same content under other names stay; the box may
    // be declined.
    void forgetFromPane()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        view.updateNotOnUnit();
        auto& pane = view.getNotOnUnitPane();
        const auto items = pane.getItems();
        if (items.empty())
            return;
        if (random.nextInt(4) == 0)
            pane.selectAll();
        else
            pane.getList().selectRow(random.nextInt((int) items.size()));
        // What the user chose, as the pool's file of each holds it.
        std::vector<Preset> chosen;
        juce::StringArray names;
        for (const auto& item : pane.getSelectedItems())
        {
            juce::MemoryBlock bytes;
            pool.getFolder().getChildFile(item.key + ".syx").loadFileAsData(bytes);
            chosen.push_back(presetjudge::presetOfDump(bytes));
            names.add(item.name);
        }
        if (chosen.empty())
            return;
        const auto boxesBefore = dialogs.boxes.size();
        pane.onForget();
        if (dialogs.openQuestions() == 0 || dialogs.boxes.size() == boxesBefore)
        {
            violation("Forget of " + names.joinIntoString(", ") + " asked nothing");
            return;
        }
        const bool ok = random.nextInt(4) != 0;
        note(juce::String(ok ? "forgot " : "did not forget ") + names.joinIntoString(", "));
        dialogs.answer(ok);
        if (ok)
        {
            ++figures.forgets;
            took(presetjudge::Act::forgotten,
                 [&](const Entry& e)
                 {
                     for (auto& c : chosen)
                         if (ledger.holds(e, c))
                             return true;
                     return false;
                 });
        }
        answerQuestions();
        checkPresets(ok ? "Forget" : "Forget declined");
    }

    // At rest: the user acts at the panel, and the view hears of it.
    void panelAction()
    {
        if (! viewIdle())
            return;
        actAtPanel({});
        settleWithNews();
        checkHeldDumpsAreTheUnits();
        checkPresets("an action at the panel");
    }

    // Ticks until done, at most limit ticks. With a chance of one in odds the
    // user acts at the panel at one of the first within ticks; questions the
    // view asks meanwhile are answered a few ticks after they open.
    void tickActingAtPanel(const std::function<bool()>& done, int odds, int within, int& count,
                           const juce::String& during)
    {
        const int at = odds > 0 && random.nextInt(odds) == 0 ? random.nextInt(juce::jmax(1, within)) : -1;
        int waited = 0, n = 0;
        for (; ! done() && n < saveTickLimit; ++n)
        {
            if (n == at)
            {
                ++count;
                actAtPanel(during);
            }
            rig.tick();
            if (dialogs.openQuestions() == 0)
                waited = 0;
            else if (++waited > 3)
                answerQuestions();
        }
        // The user's next act comes after the panel's news could reach the
        // view: no program can name what it has not heard of yet.
        if (at >= 0 && n > at)
            for (int t = n - at; t < newsTicks; ++t)
                rig.tick();
    }

    // The unit's news takes a few ticks to reach the view, also when the
    // engine has nothing else to do, and a resync no sooner than the
    // settings' resync window after it (the engine waits out a burst); the
    // view's questions about it are answered until it asks no more.
    void settleWithNews()
    {
        const int ticks = newsTicks + juce::jmax(0, (int) settings.config.resyncTimeoutWindow) / 10;
        for (int round = 0; round < 10; ++round)
        {
            for (int t = 0; t < ticks; ++t)
                rig.tick();
            rig.tickUntil([this] { return rig.manager->isIdle() && view.getTraffic().isIdle(); }, saveTickLimit);
            if (dialogs.openQuestions() == 0)
                return;
            answerQuestions();
        }
    }

    juce::String contentName(const juce::MemoryBlock& dump) const
    {
        const auto p = presetjudge::presetOfDump(dump);
        return p.content.empty() || p.content[0] != 'i' ? juce::String("unreadable") : p.name;
    }

    // What the view keeps of an unchanged location is what the unit holds
    // there, or a later copy of it would carry an old preset.
    void checkHeldDumpsAreTheUnits()
    {
        if (! view.isVisible() || ! view.getTraffic().isIdle())
            return;
        auto& bank = view.getBankImage();
        for (int i = 0; i < bank.getSlotCount(); ++i)
        {
            const auto* slot = bank.getSlot(i);
            if (slot->flags == PresetBankSlot::notModified && ! slot->dump.isEmpty() &&
                slot->dump != rig.unit.getPresetDump(i))
                violation("location " + juce::String(i) + " keeps a dump the unit no longer holds (\"" +
                          contentName(slot->dump) + "\" where the unit holds \"" +
                          contentName(rig.unit.getPresetDump(i)) + "\")");
        }
    }

    bool nextQuestionIsAboutTheUnit() const
    {
        for (auto& b : dialogs.boxes)
            if (b.answer)
                return b.message.contains("close and reload");
        return false;
    }

    // The user's answers. A view closed by them, or reloaded on OK to the
    // question about the unit's change, lets go only of what its questions
    // named.
    void answerQuestions()
    {
        const bool wasOpen = view.isVisible();
        bool reload = false;
        juce::StringArray asked;
        while (dialogs.openQuestions() > 0)
        {
            if (view.isVisible())
                lastSeenOpen = snapshot();
            const bool ok = random.nextInt(4) != 0;
            reload = reload || (ok && nextQuestionIsAboutTheUnit());
            asked.add(nextQuestion());
            dialogs.answer(ok);
        }
        if (wasOpen && ! view.isVisible())
            letGoByBoxes(asked, {});
        else if (reload)
            letGoByBoxes(asked, snapshot());
    }

    juce::String nextQuestion() const
    {
        for (auto& b : dialogs.boxes)
            if (b.answer)
                return b.message;
        return {};
    }

    // Selected locations exported to files: the reads hold the unit's news
    // back, and the user may act at the panel meanwhile.
    void exportAndCheck()
    {
        ensureOpen();
        if (! viewIdle() || view.getBankImage().anyFlagged())
            return;
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        if (random.nextInt(8) == 0)
            press('A', cmd);
        else
            selectRun(random.nextInt(SimulatedUnit::presetCount), runLength());
        const auto what = "export of " + juce::String(selection().size()) + " locations";
        note(what);
        ++figures.exports;
        press('E', cmd);
        answerQuestions();
        waitForReaderActingAtPanel(what);
        settleWithNews();
        checkHeldDumpsAreTheUnits();
        checkCellsShowSlots();
        checkPresets(what);
    }

    void waitForReaderActingAtPanel(const juce::String& what)
    {
        tickActingAtPanel(
            [this]
            { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && rig.manager->isIdle(); },
            3, 30 * juce::jmax(1, selection().size()), figures.panelDuringReads, what);
    }

    void closeAndCheck()
    {
        if (! view.isVisible())
            return;
        note("close");
        view.close();
        answerQuestions();
        settle();
        if (! view.isVisible() && rig.manager->getSuppressionHoldCount() != 0)
            violation("a suppression is held after close");
        if (! view.isVisible() && rig.unit.isMuted())
            violation("the unit was left muted after close");
    }

    // The cable pulled while the reader fetches the dumps a copy, a cut or a
    // swap needs.
    void loseLinkDuringRead()
    {
        ensureOpen();
        if (! viewIdle())
            return;
        constexpr int cmd = juce::ModifierKeys::commandModifier;
        const int count = 2 + random.nextInt(8);
        const int location = random.nextInt(SimulatedUnit::presetCount - count + 1);
        rig.link->unplugAfter(1 + random.nextInt(6));
        const auto before = snapshot();
        juce::Array<int> overwritten, placed;
        juce::String what;
        switch (random.nextInt(3))
        {
        case 0:
            selectRun(location, count);
            what = "copy " + listOf(selection());
            press('C', cmd);
            break;
        case 1:
            selectRun(location, count);
            what = "cut " + listOf(selection());
            press('X', cmd);
            break;
        default:
            what = drop(location, count, 1, random.nextInt(SimulatedUnit::presetCount - count + 1), 3, overwritten,
                        placed);
            break;
        }
        note(what + ", the cable pulled during its read");
        rig.tickUntil(
            [this]
            {
                return ! rig.link->isPluggedIn() ||
                       (view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle &&
                        rig.manager->isIdle());
            },
            saveTickLimit);
        rig.link->unplugAfter(-1);
        answerQuestions();
        if (rig.link->isPluggedIn())
        {
            // The read ended before the cable went.
            waitForReader();
            answerQuestions();
            checkPresets(what);
            return;
        }
        ++figures.linkLossesInReads;
        loseLinkAndComeBack("a read");
    }

    // The engine finds the ports gone: the view closes with its link and keeps
    // what was not saved. While the cable is out the user may store an
    // edited preset at the panel over a location the view kept a change
    // for. The cable back, the view opens again and offers those changes;
    // the user takes them or not.
    void loseLinkAndComeBack(const juce::String& during)
    {
        rig.unplug();
        rig.engine->refreshPortLists();
        rig.clock.advance(1001);
        rig.tick();
        const auto boxesBefore = dialogs.boxes.size();
        rig.tickUntil([this] { return ! view.isVisible() && rig.manager->isIdle(); }, 3000);
        answerQuestions();
        const bool closed = ! view.isVisible();
        if (closed)
            noteCopiesTheBoxKept(boxesBefore);
        const auto changes = closed ? unsavedAtLoss : snapshot();
        checkUnitHolds("the link was lost during " + during, changes);
        if (closed && ! unsavedLocationsAtLoss.isEmpty() && random.nextBool())
            storeEditedAtPanel(unsavedLocationsAtLoss[random.nextInt(unsavedLocationsAtLoss.size())]);

        rig.plugIn();
        rig.engine->refreshPortLists();
        rig.clock.advance(1001);
        rig.tick();
        rig.tickUntil([this] { return rig.connected() && rig.manager->isIdle(); }, saveTickLimit);
        rig.tickUntil([this] { return ! rig.unit.isMuted(); }, 15000);
        settle();
        if (rig.unit.isMuted())
            violation("the unit stayed muted once the link was back after it was lost during " + during);
        if (! closed)
        {
            checkPresets("the link came back during " + during);
            return;
        }
        // What only the changes kept at the loss hold must be offered.
        const auto unit = unitSnapshot();
        juce::String onlyKept;
        for (auto& e : ledger.entries())
            if (! e.letGo && ! heldIn(e, unit) && heldIn(e, unsavedAtLoss))
                onlyKept = ledger.describe(e);
        reopen(false);
        // The offer may wait for what the view reads first.
        waitForReader();
        settle();
        int offers = 0;
        for (auto& b : dialogs.boxes)
            if (b.answer && b.message.contains("Put these changes back?"))
            {
                const bool take = random.nextBool();
                note(juce::String(take ? "took" : "declined") + " the kept changes");
                auto call = std::move(b.answer);
                b.answer = nullptr;
                const auto message = b.message;
                call(take);
                ++offers;
                if (take)
                    ++figures.keptOffersTaken;
                else
                {
                    ++figures.keptOffersDeclined;
                    // The user's answer: what only those changes held goes,
                    // if the offer named it.
                    letGoByBoxes({message}, {});
                }
                break;
            }
        if (onlyKept.isNotEmpty() && offers == 0)
            violation("the view did not offer the changes kept when the link was lost during " + during + ", though " +
                      onlyKept + " was only among them");
        answerQuestions();
        checkPresets("the view opened again after the link was lost during " + during);
        unsavedAtLoss = Snapshot();
        unsavedLocationsAtLoss.clear();
        rebaseOnUnit();
    }

    // At the panel: the preset at the location recalled, edited (one byte
    // of its image past the name) and stored there again, the cable out.
    void storeEditedAtPanel(int location)
    {
        auto image = rig.unit.getPresetImage(location);
        if (image.getSize() <= kPresetNameOffset + 2 * kPresetNameWords + 8)
            return;
        auto* bytes = (uint8_t*) image.getData();
        const size_t at = image.getSize() - 1 - (size_t) random.nextInt(8);
        bytes[at] = (uint8_t) (bytes[at] ^ 1);
        const auto wasThere = presetOfImage(rig.unit.getPresetImage(location));
        if (! rig.unit.storeImageFromPanel(location, image))
            return;
        note("an edited preset stored at the panel at " + juce::String(location) + " while the cable is out");
        ++figures.panelStoresWhileDown;
        // The changes kept at the loss are the view's still.
        forgetOverwrittenAtPanel(wasThere, location, unsavedAtLoss);
        oweUnitsAt(location);
    }

    void idle()
    {
        for (int i = random.nextInt(50); i > 0; --i)
            rig.tick();
    }

    void settle()
    {
        rig.tickUntil([this] { return rig.manager->isIdle(); }, saveTickLimit);
    }

    juce::Random random;
    uint32_t seedNumber;
    int iteration = 0;
    juce::StringArray history;
    juce::String tracedResult;
    std::vector<Preset> unitHeld;
    std::map<std::string, Preset> dumps;
    std::string emptyContent;
    presetjudge::Ledger ledger{{true, true, [this](const Preset& p) { return isPreset(p); }}};
    Snapshot unsavedAtLoss;
    // The working copy as it stood before the last answer given with it open.
    Snapshot lastSeenOpen;
    juce::Array<int> unsavedLocationsAtLoss;
    juce::Array<int> lastSources, lastTargets;
    // Where the panel stored or renamed during the running Save, and where
    // it stored.
    std::set<int> storedAtPanel;
    std::map<int, Preset> panelStoresDuringSave;
    // What the Save under way writes, while it runs.
    const std::vector<Expected>* saving = nullptr;
    // What the unit held at each location when the Save began.
    std::vector<juce::MemoryBlock> unitBeforeSave;
    // Where the panel stored a preset not counted yet.
    std::set<int> storedAtUnit;
    bool lastWasMove = false;
    const TempFolder files;
    // Where the view's engine keeps every preset it read or the user placed,
    // and the judge's own reading of that folder.
    PresetPool pool{files.get().getChildFile("pool")};
    presetjudge::PoolFolder poolFiles{pool.getFolder()};
    SoakSettings settings;
    int fileNumber = 0;
    static constexpr int newsTicks = 5;
    RequestRig rig{SimulatedUnit::defaultConfig(), &settings.config};
    SoakDialogs dialogs;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    LibrarianFigures figures;
};

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : fallback;
}

void soakLibrarian(int seeds, int iterations, uint32_t firstSeed, const juce::String& setting = {})
{
    LibrarianFigures total;
    for (int s = 0; s < seeds; ++s)
    {
        LibrarianSoak run(firstSeed + (uint32_t) s, setting);
        const auto f = run.run(iterations);
        total.edits += f.edits;
        total.drops += f.drops;
        total.imports += f.imports;
        total.saves += f.saves;
        total.written += f.written;
        total.failed += f.failed;
        total.panelActions += f.panelActions;
        total.panelDuringSaves += f.panelDuringSaves;
        total.panelDuringReads += f.panelDuringReads;
        total.exports += f.exports;
        total.reopenings += f.reopenings;
        total.moves += f.moves;
        total.swaps += f.swaps;
        total.cuts += f.cuts;
        total.pastes += f.pastes;
        total.reverts += f.reverts;
        total.linkLossesInSaves += f.linkLossesInSaves;
        total.linkLossesInReads += f.linkLossesInReads;
        total.keptOffersTaken += f.keptOffersTaken;
        total.keptOffersDeclined += f.keptOffersDeclined;
        total.cutsLostAfterSave += f.cutsLostAfterSave;
        total.exchangeStores += f.exchangeStores;
        total.panelStoresWhileDown += f.panelStoresWhileDown;
        total.quitsWithKeptChanges += f.quitsWithKeptChanges;
        total.removedByUser += f.removedByUser;
        total.presetChecks += f.presetChecks;
        total.poolChecks += f.poolChecks;
        total.secondWriters += f.secondWriters;
        total.forgets += f.forgets;
        total.simulatedMs += f.simulatedMs;
        total.violations += f.violations;
        EXPECT_EQ(f.violations, 0) << f.firstViolation;
        if (seeds > 2)
            std::printf("seed %u  saves %d  panel during saves %d, during reads %d  link lost %d  reverts %d  moves "
                        "%d  exchange %d  violations %d%s%s\n",
                        firstSeed + (uint32_t) s, f.saves, f.panelDuringSaves, f.panelDuringReads,
                        f.linkLossesInSaves + f.linkLossesInReads, f.reverts, f.moves, f.exchangeStores, f.violations,
                        f.violations > 0 ? "\n  " : "", f.firstViolation.c_str());
        std::fflush(stdout);
    }
    std::printf(
        "soak librarian seeds %d  edits %d  drops %d (moves %d, swaps %d)  cuts %d  pastes %d  reverts %d  "
        "imports %d  exports %d  saves %d  written %d  kept flagged %d  panel %d (during saves %d, during reads %d)  "
        "openings %d  link lost in saves %d, in "
        "reads %d  kept changes taken %d, declined %d  cuts then a complete Save then the link lost %d  "
        "exchange stores %d  panel stores with the cable out %d  quits with changes kept %d  "
        "presets removed by the user %d  preset checks %d  pool checks %d  second writers %d  forgets %d  "
        "settings %s  simulated %.0f s  violations %d\n",
        seeds, total.edits, total.drops, total.moves, total.swaps, total.cuts, total.pastes, total.reverts,
        total.imports, total.exports, total.saves, total.written, total.failed, total.panelActions,
        total.panelDuringSaves, total.panelDuringReads, total.reopenings, total.linkLossesInSaves,
        total.linkLossesInReads, total.keptOffersTaken, total.keptOffersDeclined, total.cutsLostAfterSave,
        total.exchangeStores, total.panelStoresWhileDown, total.quitsWithKeptChanges, total.removedByUser,
        total.presetChecks, total.poolChecks, total.secondWriters, total.forgets,
        setting.isEmpty() ? "fresh" : setting.toRawUTF8(), (double) total.simulatedMs / 1000.0, total.violations);
}
} // namespace

// A short run in every test command; the long runs are scripts/soak's.
TEST(LibrarianSoak, ShortSeededRunEndsWithoutAViolation)
{
    soakLibrarian(2, 60, 1);
    soakLibrarian(1, 25, 3);
    soakLibrarian(1, 25, 16);
}

// scripts/soak runs this in its librarian mode.
TEST(LibrarianSoak, DISABLED_Long)
{
    // KR5_SOAK_SETTING names the one setting set the other way; none: the
    // settings of a fresh settings file.
    const char* setting = std::getenv("KR5_SOAK_SETTING");
    soakLibrarian(environmentNumber("KR5_SOAK_SEEDS", 20), environmentNumber("KR5_SOAK_ITERATIONS", 400),
                  (uint32_t) environmentNumber("KR5_SOAK_FIRST", 1000), setting != nullptr ? setting : "");
}
