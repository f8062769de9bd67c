#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

// What the user did to one preset location since the Manage view opened,
// with the name and dump that go with it. A slot is never changed once the
// working copy holds it: an edit puts a new one in its place, so copies of
// the working copy share their slots.
struct PresetBankSlot
{
    enum Flag : int32_t
    {
        notModified = 0,
        cleared = 1,         // Save writes the empty-preset dump
        contentReplaced = 2, // Save writes the held dump
        nameChanged = 4      // Save writes the held name
    };

    int32_t flags = notModified;
    juce::String name;
    juce::MemoryBlock dump; // empty while the view does not hold it
    // Which preset the location holds: copies share it, an emptied location
    // holds none (0).
    int32_t preset = 0;
    // The last Save wrote the location and the unit was seen to hold it.
    bool stored = false;
    // An emptied place: the preset a move or a cut took from it, so a revert
    // that brings that preset home brings this place back too.
    int32_t leftBy = 0;

    void setDump(const juce::MemoryBlock& source) { dump = source; }
};

// A dump's bytes, never changed once held: the copies of a document share
// them, so a copy costs no bytes.
class SharedDump
{
public:
    SharedDump() = default;
    SharedDump(const juce::MemoryBlock& m) : bytes(m.isEmpty() ? nullptr : std::make_shared<const juce::MemoryBlock>(m))
    {
    }
    operator const juce::MemoryBlock&() const { return get(); }
    const juce::MemoryBlock& get() const
    {
        static const juce::MemoryBlock none;
        return bytes != nullptr ? *bytes : none;
    }
    bool isEmpty() const { return bytes == nullptr; }
    void reset() { bytes.reset(); }

private:
    std::shared_ptr<const juce::MemoryBlock> bytes;
};

// Whether two dumps are the same byte for byte: the working copy's comparer
// until the view sets its own.
inline bool sameBlock(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a == b;
}

// A removal by the user, written where the user acted. A preset leaves the
// working copy and the unit only by one of these acts; nothing else writes
// the journal, and what must stay is read from it and from what the unit
// held, never from what an edit noted for itself.
struct PresetRemoval
{
    enum class Act
    {
        cleared,         // Delete or clear of the location
        overwritten,     // a drop, a paste or a Cut's paste over the location
        placedOver,      // a file, a browser entry or the exchange's preset put there
        placedTakenBack, // Ctrl+Z or Revert All taking back a preset placed from a file
        // A Cut, a close, a quit, a lost link and a declined offer remove
        // nothing: what they let the view drop stays in the preset pool.
    };

    int32_t preset = 0;
    int location = -1;
    Act act = Act::cleared;
    juce::String name;
    // Its content where the view knew it: what the preset pool journals.
    juce::MemoryBlock dump;
};

// A file, a browser entry or the exchange's preset put over a location.
struct PresetPlacing
{
    int location = -1;
    juce::String name;
    juce::MemoryBlock dump;
};

// Whose preset Save's store read back instead of what it wrote.
struct PresetHeldFrom
{
    enum Kind
    {
        ownWrite,              // what the view wrote: no one's preset to keep
        copyOfPresetAt,        // the unit went to another location before it stored: a copy of the preset there
        anothersPreset,        // a preset no other location is known to hold, which stays
        ownContentOtherName,   // a new name alone, the preset kept under a name the unit chose: the renamed preset
                               // stays the view's
        writtenUnderUnitsName, // the content written, under a name the unit chose: the written preset, which the
                               // unit now holds
    };
    PresetHeldFrom(Kind k = ownWrite) : kind(k) {}
    static PresetHeldFrom copyAt(int location)
    {
        PresetHeldFrom from(copyOfPresetAt);
        from.location = location;
        return from;
    }
    Kind kind;
    int location = -1; // copyOfPresetAt: where the unit went
};

// What changes the Manage view's working copy: an act of the user's or a
// report of the unit's, one type for both (PresetBankImage::apply). Each act
// of the user's is one gesture, however many locations it takes.
struct PresetBankEvent
{
    // clang-format off
    // The user's acts.
    struct Place { std::vector<PresetPlacing> placings; };
    struct Clear { juce::Array<int> locations; };
    struct Rename { int location; juce::String name; };
    struct Copy { juce::Array<int> locations; };
    struct Cut { juce::Array<int> locations; };
    struct Paste { int start; };
    struct PasteOnto { juce::Array<int> targets; };
    struct CopyTo { juce::Array<int> sources; int target; };
    struct Move { juce::Array<int> sources; int target; };
    struct Swap { juce::Array<int> sources; int target; };
    struct Revert { juce::Array<int> locations; };
    struct RevertAll {};
    struct ClearClipboard {};
    struct TakeKeptChanges {};
    struct DropKeptChanges {};
    // The unit's reports, and what the view learns of the unit's news.
    struct Read { int location; juce::String unitName; juce::MemoryBlock dump; };
    struct Stored { int location; juce::MemoryBlock readBack; juce::String unitName; };
    struct HeldInstead { int location; juce::MemoryBlock readBack; juce::String unitName; juce::MemoryBlock renamed; PresetHeldFrom from; };
    struct NotHeardToEnd { int location; };
    struct AnotherWritersStore { int location; };
    struct NewsAt { int location; };
    struct NewsWasAt { int location; };
    struct NewsAnywhere {};
    struct NewsWaits {};
    struct ChangedAt { int location; };
    struct DumpReleased { int location; };
    struct LinkLost {};
    // An opening: each location holds the unit's preset under the name
    // given. Kept changes stay.
    struct Opened { juce::StringArray unitNames; };
    // Ready for an opening whose names are not known yet (0: everything
    // released).
    struct Reset { int count; };
    // clang-format on

    using Kind = std::variant<Place, Clear, Rename, Copy, Cut, Paste, PasteOnto, CopyTo, Move, Swap, Revert, RevertAll,
                              ClearClipboard, TakeKeptChanges, DropKeptChanges, Read, Stored, HeldInstead,
                              NotHeardToEnd, AnotherWritersStore, NewsAt, NewsWasAt, NewsAnywhere, NewsWaits, ChangedAt,
                              DumpReleased, LinkLost, Opened, Reset>;
    template <typename E, typename = std::enable_if_t<! std::is_same_v<std::decay_t<E>, PresetBankEvent>>>
    PresetBankEvent(E e) : what(std::move(e))
    {
    }
    Kind what;
};

// The Manage view's working copy, one value: the unit's locations (slot i
// is location i), the clipboard, what the unit was last seen to hold, what
// the view knows of each preset it met, the journal of the user's removals
// and the changes kept across a lost link. It never talks to the unit and
// knows no window. It changes only by apply(document, event), which gives a
// new document and leaves the one it was given as it was.
//
// Its rule: no preset is lost that the user did not remove. The presets that
// must stay are every one the unit held at a location when it was opened,
// read or verified, and every one the user placed, less those the journal
// of the user's removals names. Each edit is made on a copy of the working
// copy; the rule is checked on that copy, and the edit is taken whole or
// refused with a word, changing nothing.
class PresetBankDocument
{
public:
    using SlotRef = std::shared_ptr<const PresetBankSlot>;

    // Everything an edit changes. Copying it copies pointers only.
    struct State
    {
        std::vector<SlotRef> slots;
        std::vector<SlotRef> clipboard;
        bool clipboardCut = false;
        juce::Array<int> cutFrom;
    };

    // Whether two dumps hold the same preset, whatever location each was
    // read from; by default byte for byte.
    using ContentComparer = std::function<bool(const juce::MemoryBlock& a, const juce::MemoryBlock& b)>;
    void setContentComparer(ContentComparer comparer) { sameContent = std::move(comparer); }
    // The same, whatever name each dump carries: a name given at the panel
    // leaves the preset what it was.
    void setNameBlindComparer(ContentComparer comparer) { sameButForName = std::move(comparer); }

    // Null for an index outside the bank. Valid until the next edit.
    const PresetBankSlot* getSlot(int index) const;
    int getSlotCount() const { return (int) state.slots.size(); }

    // The slot's flags; 0 outside the bank.
    int32_t getFlags(int index) const;
    // The first location from start on with any flag, -1 when none.
    int findFlagged(int start) const;
    bool anyFlagged() const { return findFlagged(0) >= 0; }
    // What the unit was last seen to hold at the location: its name.
    juce::String getUnitName(int index) const { return unitNames[index]; }
    const juce::StringArray& getUnitNames() const { return unitNames; }

    // Whether the slot holds a user cab whose data carries the flag mark. A
    // dump that unpacks to more than the buffer counts as not flagged.
    bool isFlaggedCab(int index) const;

    static constexpr size_t cabUnpackCapacity = 8192;

    //==============================================================================
    // The one way a document changes: an act of the user's or a report of
    // the unit's. The user's acts are taken whole or refused: a refused one
    // gives the document as it was, but for getRefusal(), which says why.
    // The unit's reports are never refused: the unit holds what it holds.
    struct Outcome
    {
        bool taken = true;
        // A report of the unit's fell under a change the view holds for the
        // location: the user is told at once.
        bool newsUnderChange = false;
        bool showsUnitsName = false;         // a read: the location shows the unit's name
        juce::Array<int> alsoReverted;       // a revert: places a moved preset went back to
        int putBack = 0;                     // kept changes taken: how many went back in place
        std::vector<PresetRemoval> removals; // what the user's act removed, for the preset pool
        explicit operator bool() const { return taken; }
    };
    struct Step;
    friend Step apply(const PresetBankDocument& document, const PresetBankEvent& event);
    using Placing = PresetPlacing;
    using HeldFrom = PresetHeldFrom;

    const juce::String& getRefusal() const { return refusal; }

    // Whether what the unit holds at the location is to be read before an
    // edit relies on it: not read yet, or the unit's news since.
    bool needsReadFirst(int location) const;
    // The locations a revert of these relies on, to be read first: each
    // one, and where the unit holds the presets now there, when in doubt.
    juce::Array<int> readsBeforeRevert(const juce::Array<int>& locations) const;
    // Where the unit may have stored over the other copy of a preset whose
    // copy an edit went over: read before Save, so that copy is kept if so.
    juce::Array<int> readsBeforeSave() const;

    juce::Array<const PresetBankSlot*> getClipboard() const;
    bool clipboardHoldsCut() const { return state.clipboardCut; }

    // The journal of the user's removals since the opening.
    const std::vector<PresetRemoval>& getJournal() const { return journal; }
    // What the unit was last seen to hold at the location: its dump (empty
    // when not known) and the preset it counts as.
    const juce::MemoryBlock& unitDumpAt(int location) const;
    int32_t unitPresetAt(int location) const;
    // Whether a removal of the user's since the opening took the preset.
    bool journalRemoves(int32_t preset) const;
    bool unitHolds(int32_t preset) const { return preset != 0 && onUnit(preset); }

    // Whether a dump of the unit's preset at the location is kept; and
    // whether one kept is not the dump read there now.
    bool keepsUnitDump(int location) const;
    bool keptUnitDumpDiffers(int location, const juce::MemoryBlock& readNow) const;
    // A write of Save's there was not heard to end: a read settles it.
    bool writeNotHeard(int location) const;
    // How many times the unit's news replaced a preset the view counted.
    int getNewsHeard() const { return newsHeard; }

    //==============================================================================
    // Save. A location may be written only when the preset the unit holds
    // there is one the user removed, or one the unit is known to hold at
    // another location too (or the same preset renamed). A ring of swaps has
    // no such order: its first location is written while its preset's other
    // copy is the view's alone.
    struct WriteCheck
    {
        bool writable = false;
        // Not writable: the unit's preset there, and the location of the
        // working copy it waits to be stored at (-1: none).
        juce::String presetName;
        int waitsFor = -1;
        bool onlyOnClipboard = false;
        bool storedByAnotherWriter = false;
        // The unit's news since its last read there: it may hold another
        // preset than the one known, so Save reads it before it writes.
        bool readFirst = false;
    };
    WriteCheck checkWrite(int location) const;
    // The next location Save writes, none of done; ring: written as the
    // first of a ring. -1 when no location may be written.
    struct NextWrite
    {
        int location = -1;
        bool ring = false;
    };
    NextWrite nextWrite(const juce::Array<int>& done) const;
    // The order Save writes in were every store verified; ringStarts: the
    // locations written first in a ring.
    juce::Array<int> savePlan(juce::Array<int>* ringStarts = nullptr) const;
    // For the question before Save: which preset each ring leaves to the view
    // alone for a while, by location and name.
    juce::StringArray ringWarnings(const std::function<juce::String(int)>& number) const;

    // The rule, checked on the working copy: one line for each preset that
    // must stay and is nowhere.
    juce::StringArray findLostPresets() const;
    // Presets that must stay and that the unit holds at no location: if the
    // working copy went now, they would be gone. By location and name.
    struct OnlyCopy
    {
        int location; // where the working copy holds it (-1: the clipboard)
        juce::String name;
        // The unit was last seen to hold it, but has news since at every
        // location it held it there: it may hold it nowhere now.
        bool unsure = false;
        // Held only by a copy the user's change at this location went over.
        int replacedAt = -1;
    };
    std::vector<OnlyCopy> onlyInView() const;

    //==============================================================================
    // Changes kept when the view closes unsaved (a lost link): offered at the
    // next opening.
    int keptChangeCount() const { return (int) kept.size(); }
    bool hasKeptChanges() const { return ! kept.empty() || ! keptCutItems.empty(); }
    // A copy the user's edit went over may be its preset's only one.
    bool holdsReplacedCopiesInDoubt() const { return ! replacedCopiesInDoubt().empty(); }
    // The kept locations and, for those whose content was read before the
    // link went, that content: what the offer reads again to compare.
    juce::Array<int> keptLocations() const;
    // Kept locations whose preset the unit holds otherwise now than when the
    // link went, by content where both were read (else by name): what was
    // stored there meanwhile stays on the unit until the user acts there.
    juce::Array<int> keptLocationsChangedAtUnit() const;
    // Kept presets the unit holds at no location read now (nor held when the
    // link went): their only copy is the kept change. location -1: the Cut.
    std::vector<OnlyCopy> keptOnlyCopies() const;
    // An unpasted Cut kept with them.
    bool keptCut() const
    {
        return std::any_of(keptCutItems.begin(), keptCutItems.end(),
                           [](const KeptChange& k) { return ! k.replacedCopy; });
    }
    // How many kept presets the last restore put on the clipboard.
    int keptPutOnClipboard() const { return keptToClipboard; }

private:
    // The event applied to this copy: only apply() calls it.
    Outcome step(const PresetBankEvent& event);
    void resetTo(int count);
    void openWith(const juce::StringArray& unitNames);

    // The user's acts, one for each kind of event. Locations outside the
    // bank are ignored.

    // Files, browser entries or the exchange's presets put over locations:
    // one gesture, one edit, all placed or none.
    bool place(const std::vector<Placing>& placings);
    // A clear of many locations is one edit too.
    bool clear(const juce::Array<int>& locations);
    bool rename(int location, const juce::String& name);
    // The clipboard takes the locations' presets; a cut empties them. A Cut
    // not pasted goes back where it was cut first; refused when its place is
    // taken.
    bool copy(const juce::Array<int>& locations);
    bool cut(const juce::Array<int>& locations);
    // The clipboard onto the locations from start on, or its one item onto
    // each of targets.
    bool paste(int start);
    bool pasteOnto(const juce::Array<int>& targets);
    // The drops of cells: sources[k] lands on target + k. A move empties the
    // sources that it does not fill.
    bool copyTo(const juce::Array<int>& sources, int target);
    bool move(const juce::Array<int>& sources, int target);
    bool swap(const juce::Array<int>& sources, int target);
    // The location back to what the unit holds. A preset moved there that
    // would then be nowhere goes back where the unit holds it, and the places
    // it passed through come back too; when it cannot, nothing changes and
    // the result says so.
    struct RevertResult
    {
        bool reverted = true;
        juce::Array<int> alsoReverted; // places a moved preset went back to
    };
    RevertResult revert(const juce::Array<int>& locations);
    // Every location back to what the unit holds; what the user placed goes.
    bool revertAll();
    // Refused, with the clipboard kept, when a Cut's presets cannot go back.
    bool clearClipboard();
    // The location's dump is given up while the unit holds it; what the user
    // put there stays.
    void releaseUnitDump(int location);

    // The unit's reports, one for each kind of event. Each says whether the
    // unit's news fell under a change the view holds for the location.

    // A read of the location got this dump and name: an unchanged location
    // takes both, a changed one keeps the user's. A read that differs from
    // the dump kept of the unit's preset there is news of another writer.
    // Returns whether the slot now shows the unit's name.
    bool takeRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump, bool& newsUnderChange);
    // Another writer stored at the location: the unit holds a preset there
    // the view has not read.
    bool forgetKeptDump(int location);
    // The unit may hold another preset there: an unchanged location's dump
    // is read again before it is used, and a read that differs from the one
    // kept is news.
    void mayHaveChanged(int location);
    // The same at every location: a store somewhere not known.
    void mayHaveChangedAnywhere();
    // News the view has not acted on yet may touch any location: each is
    // in doubt, its kept dump still there to compare a read with.
    void doubtEveryLocation();
    // The news that named no location was found to be at this one: the
    // others hold what they held.
    void newsWasAt(int location);
    // The unit holds another preset there than the view read or stored.
    bool changedAtUnit(int location);
    // Save wrote the location but read back another preset than it wrote: the
    // unit holds that now, and the change stays to be saved again. renamed:
    // for a new name saved alone, the location's dump read before the write.
    void heldAtUnit(int location, const juce::MemoryBlock& readBack, const juce::String& unitName,
                    const juce::MemoryBlock& renamed = {}, HeldFrom from = {});
    // Save's write of the location may have reached the unit, which did not
    // answer: what it holds there is not known.
    void writeUnconfirmed(int location);
    // Save wrote the location and read back readBack, named unitName as the
    // unit shows it (empty: as the working copy names it): the unit holds it.
    void markStored(int location, const juce::MemoryBlock& readBack, const juce::String& unitName = {});
    // A lost link: the changes are kept for the next opening.
    void keepChanges();
    // Declined, with a box that named what was the only copy.
    void dropKeptChanges();
    // The kept changes over the locations just opened; how many were put
    // back, -1 when they cannot be (getRefusal() says why; they stay kept).
    // A kept preset whose location the unit changed meanwhile, or that cannot
    // go back, waits on the clipboard as a Cut instead.
    int restoreKeptChanges();

    struct UnitLocation
    {
        SharedDump dump; // last read or verified; empty: not known
        int32_t preset = 0;
        // The unit's news since: it may hold another preset there.
        bool inDoubt = false;
        // That news named this location: later news elsewhere does not
        // settle it, only a read does.
        bool doubtNamed = false;
        // The news came while the user's change stood over a preset never
        // read there: whatever a read finds is taken as another's.
        bool unreadNews = false;
        // A write of Save's that may or may not have landed, and what the
        // unit held there before it: the next read tells which.
        bool writeUnknown = false;
        int32_t beforeWrite = 0;
        SharedDump beforeWriteDump;
        // And the preset that write carried, which the unit may hold instead.
        int32_t written = 0;
        SharedDump writtenDump;
        // What Save's own write left there, no one's preset: a read that
        // finds it unchanged does not make it one.
        bool ownOutcome = false;
        // The renamed preset itself, stored by the unit under a name of its
        // own: its new name is the view's alone.
        bool otherNameKept = false;
        // Taken for a copy of the preset at that location, on the unit's
        // word alone: what was there was not known.
        int copyOf = -1;

        // Read or verified: nothing said since is in doubt any more.
        void settled() { inDoubt = doubtNamed = unreadNews = writeUnknown = false; }

        // Another preset there: what was said of the one before goes.
        void holdsNow(int32_t p)
        {
            preset = p;
            ownOutcome = false;
            otherNameKept = false;
            copyOf = -1;
        }
    };

    // An edit under way: a copy of the state, and the removals the user's
    // act makes on it.
    struct Draft
    {
        State state;
        std::vector<PresetRemoval> removals;
        // Unit presets a revert brings back: no longer counted removed.
        std::set<int32_t> restored;
        // Presets the user placed with this edit, and where; from a file, the
        // pane or the exchange.
        std::map<int32_t, int> placedNow;
        bool fromFile = false;
    };

    Draft draft() const;
    static void keepAsCut(State& s, PresetBankSlot item, int from);
    // Whether a drop of these cells lands inside the bank; refused with a word
    // when not.
    bool dropFits(const juce::Array<int>& sources, int target);
    bool refuse(const juce::String& why);
    // The location's preset written over by the act, when nothing else holds it.
    void removeAt(Draft& d, int location, PresetRemoval::Act act) const;
    static void put(Draft& d, int location, const PresetBankSlot& s);
    // A write not heard to end may hold the preset, or its content, at
    // another location than except.
    bool underUnheardWrite(int32_t preset, const juce::MemoryBlock& dump, int except) const;
    // The check, then the new state taken and its changes notified.
    bool commit(Draft&& d);
    // placedNow: the presets the edit checked places, and where.
    // withheld: removals not taken while a write not heard to end may hold them.
    juce::StringArray lostIn(const State& s, const std::vector<PresetRemoval>& removals,
                             const std::set<int32_t>& restored, const std::map<int32_t, int>& placedNow = {},
                             const std::set<int32_t>& withheld = {}) const;
    bool mustStay(int32_t preset, const std::vector<PresetRemoval>& removals, const std::set<int32_t>& restored,
                  const std::map<int32_t, int>& placedNow = {}) const;
    // Held by a location of s, as what it carries, or by a Cut on its clipboard.
    bool holds(const State& s, int32_t preset, bool withCut = true) const;
    bool onUnit(int32_t preset, int except = -1) const;
    juce::String nameOf(int32_t preset) const;
    // What a revert puts back at the location: the unit's preset there.
    PresetBankSlot revertedSlot(int location, const PresetBankSlot& old) const;
    PresetBankSlot unitSlot(int location) const;
    int32_t newPreset() { return nextPreset++; }
    void setSlot(int location, const PresetBankSlot& s);
    // The unit holds a new preset at the location, put there by another
    // writer: true when a change of the user's stands over it.
    bool newsAt(int location, const juce::MemoryBlock& dump);
    // Every dump the document holds went to the pool as the view met it.
    void notePooled();
    // A dump the working copy or its clipboard holds of the preset.
    const juce::MemoryBlock* dumpHeldOf(int32_t preset) const;
    // The location's preset is one read elsewhere when its content is.
    void sameAsReadElsewhere(int location);
    // Taken for copies of the preset at the location, read now: those of
    // other content are presets of their own.
    void copiesReadApart(int location);
    // The unit's news may have replaced the location's preset; named: the
    // news was of this location.
    void doubt(int location, bool named);
    void noteUnreadNews(int location);
    // Save's write whose end was not heard, read now: landed, not landed, or
    // the preset it went over still there; false when none, which is news.
    bool settleUnheardWrite(int location, const juce::String& unitName, const juce::MemoryBlock& dump);
    void countStoredInstead(int location, int32_t named, HeldFrom from, const juce::MemoryBlock& readBack);
    void renamedOverNews(int location, PresetBankSlot s, const juce::MemoryBlock& named, const juce::MemoryBlock& dump,
                         bool shownWasTheUnits, int32_t old);
    void revertPassedThrough(Draft& d, const juce::Array<int>& visited, const std::set<int32_t>& returned,
                             RevertResult& result) const;
    bool showRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump, bool news,
                  int32_t unitPresetBefore);
    // One preset known under two ids: gone becomes as everywhere.
    void samePreset(int32_t gone, int32_t as);
    // Slots and clipboard items that name the one id name the other.
    void renameInState(int32_t gone, int32_t as);
    bool putCopies(Draft& d, const std::vector<SlotRef>& items, int target) const;
    // A Cut's presets held nowhere else back where they were cut.
    void returnCut(Draft& d) const;
    void takeOnClipboard(Draft& d, const juce::Array<int>& locations) const;
    SlotRef carried(const State& s, int location) const;
    int32_t carriedPreset(const State& s, int location) const;
    NextWrite nextWriteOn(const std::vector<UnitLocation>& unitNow, const juce::Array<int>& done) const;
    WriteCheck checkWriteOn(const std::vector<UnitLocation>& unitNow, int location) const;

    State state;
    ContentComparer sameContent = sameBlock;
    ContentComparer sameButForName = sameBlock;
    juce::String refusal;
    // What the user's act being applied removed.
    std::vector<PresetRemoval> removedNow;

    // What the unit was last seen to hold at each location.
    juce::StringArray unitNames;
    std::vector<UnitLocation> unit;
    // What the view knows of each preset it met, by id: a preset's identity
    // has this one record.
    struct KnownPreset
    {
        juce::String name;
        bool named = false;
        // The unit held it at a location when opened, read or verified; or
        // the user placed it (at placedAt). Both only grow.
        bool seenOnUnit = false;
        bool placed = false;
        int placedAt = -1;
        // Put there from a file, the pane or the exchange: the only ones a
        // revert takes back.
        bool fromFile = false;
        // Another writer replaced it on the unit while the view held no
        // other copy: gone by another's hand.
        bool goneAtUnit = false;
        // Another writer stored it at a location the view holds a change
        // for: it stays on the unit there until the user reverts the
        // location and sees it.
        bool storedUnderChange = false;
        // Its bytes were seen, so the preset pool keeps them: off the working
        // copy it is listed as not on the unit, not lost.
        bool pooled = false;
    };
    std::map<int32_t, KnownPreset> known;
    const KnownPreset* knownAs(int32_t p) const
    {
        const auto it = known.find(p);
        return it != known.end() ? &it->second : nullptr;
    }
    bool is(int32_t p, bool KnownPreset::*mark) const
    {
        const auto* k = knownAs(p);
        return k != nullptr && k->*mark;
    }
    void unmark(int32_t p, bool KnownPreset::*mark)
    {
        if (const auto it = known.find(p); it != known.end())
            it->second.*mark = false;
    }
    void nameIt(int32_t p, const juce::String& name)
    {
        auto& k = known[p];
        k.name = name;
        k.named = true;
    }
    std::vector<PresetRemoval> journal;
    // The unit's preset that a store or the unit's news took from a location:
    // marked gone at the unit when it must stay and is held nowhere else.
    void noteIfGoneAtUnit(int32_t old);
    // A copy an edit of the user's went over while another copy of its
    // preset stood: the unit's news may come after the edit, yet tell of a
    // store before it that took that other copy. The copy then waits on the
    // clipboard, as a Cut. A read or a verified store that finds the
    // preset still there ends the doubt.
    struct ReplacedCopy
    {
        int32_t preset = 0;
        SlotRef slot;
        int location = -1;
    };
    std::vector<ReplacedCopy> replacedCopies;
    int newsHeard = 0;
    void noteReplacedCopies(const State& after);
    void noteReplacedCopy(int32_t preset, PresetBankSlot copy, int location);
    void confirmedOnUnit(int32_t preset);
    // The replaced copies whose preset the working copy holds only where
    // the unit has news since.
    std::vector<const ReplacedCopy*> replacedCopiesInDoubt() const;
    // A write of Save's not heard to end went over the preset: the unit may
    // hold it there still.
    bool maybeUnderUnheardWrite(int32_t preset, int except = -1) const;
    int32_t nextPreset = 1;

    struct KeptChange
    {
        int location;
        SlotRef slot;
        juce::String unitName;              // what the unit held there as the link went
        juce::MemoryBlock unitDump;         // and its content, when read
        bool onlyCopy = false;              // its preset was on no location of the unit
        juce::MemoryBlock unitDumpOfPreset; // the slot's preset's content where the unit held it
        int unitLocationOfPreset = -1;
        juce::Array<int> unitAlsoAt; // other locations that held the unit's preset there
        bool removedThere = false;   // the unit's preset there was the user's removal
        PresetRemoval::Act removedBy = PresetRemoval::Act::overwritten;
        bool replacedCopy = false; // back only where the unit holds it nowhere
    };
    KeptChange keptChange(int location, const SlotRef& s) const;
    // The working copy holds these bytes under an id other than the preset's.
    bool heldUnderAnotherId(int32_t preset, const juce::MemoryBlock& dump) const;
    struct KeptRestore;
    std::vector<KeptChange> kept;
    std::vector<KeptChange> keptCutItems;
    int keptToClipboard = 0;
    // Kept while the view is closed: what the unit holds is not known.
    bool keptUnseen = false;
};

struct PresetBankDocument::Step
{
    PresetBankDocument document;
    Outcome outcome;
};

// The working copy the view and the traffic read, and the one place it is
// replaced: by the document apply() gives, telling the listeners which
// locations changed and the pool what the user removed.
class PresetBankImage : public PresetBankDocument
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The location's name, content, flags or stored mark changed.
        virtual void slotChanged(int location) = 0;
    };

    PresetBankImage() = default;
    ~PresetBankImage() = default;

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    Outcome apply(const PresetBankEvent& event);
    void reset(int count) { apply(PresetBankEvent::Reset{count}); }
    void open(const juce::StringArray& unitNames) { apply(PresetBankEvent::Opened{unitNames}); }

    // Told of each removal as the user's edit is taken, for the preset pool.
    std::function<void(const PresetRemoval&)> onRemoval;

    // Only the message thread reads and changes the working copy; the lock is
    // kept for callers that take it around their reads.
    juce::CriticalSection& getLock() const { return lock; }

private:
    mutable juce::CriticalSection lock;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(PresetBankImage)
};
