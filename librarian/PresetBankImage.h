#pragma once

#include "midi/BlockCopy.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

// What the user did to one preset location since the Manage view opened,
// with the name and dump that go with it.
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
    // holds none (0). The working copy's rule is kept on these.
    int32_t preset = 0;
    // The last Save wrote the location and the unit was seen to hold it.
    bool stored = false;

    void setDump(const juce::MemoryBlock& source) { copyBlock(dump, source); }
};

// The Manage view's working copy of the unit's locations: slot i is
// location i. It never talks to the unit and knows no window; the view and
// the traffic change it only through its operations and repaint from its
// notices.
//
// Its rule: no preset is lost that the user did not remove. A preset that a
// location held when it was last read or saved, or that the user placed
// there, stays on some location or in a Cut's clipboard until the user
// clears or overwrites the location holding it. Every operation keeps the
// rule; one that cannot (a revert whose preset has nowhere to go back to)
// leaves the working copy as it was and says why.
class PresetBankImage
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

    // Ready for an opening (or everything released with 0, 0): each location
    // holds the unit's preset under the name given. Kept changes stay.
    void reset(int count);
    void open(const juce::StringArray& unitNames);

    // Null for an index outside the bank.
    const PresetBankSlot* getSlot(int index) const { return slots[index]; }
    int getSlotCount() const { return slotCount; }

    // The slot's flags read under the lock; 0 outside the bank.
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

    // Taken around reads of the slots from another thread.
    juce::CriticalSection& getLock() const { return lock; }

    static constexpr size_t cabUnpackCapacity = 8192;

    //==============================================================================
    // The user's operations. Locations outside the bank are ignored.

    // A file, a browser entry or the exchange's preset put over the location.
    void place(int location, const juce::String& name, const juce::MemoryBlock& dump);
    void clear(int location);
    void rename(int location, const juce::String& name);
    // The clipboard takes the locations' presets; a cut empties them. False
    // (nothing changed) when a cut's presets held nowhere else would be
    // dropped and cannot go back where they were cut.
    bool copy(const juce::Array<int>& locations);
    bool cut(const juce::Array<int>& locations);
    // The clipboard onto the locations from start on, or its one item onto
    // each of targets.
    void paste(int start);
    void pasteOnto(const juce::Array<int>& targets);
    // The drops of cells: sources[k] lands on target + k. A move empties the
    // sources that it does not fill.
    void copyTo(const juce::Array<int>& sources, int target);
    void move(const juce::Array<int>& sources, int target);
    void swap(const juce::Array<int>& sources, int target);
    // The location back to what the unit holds. A preset moved there that
    // would then be nowhere goes back where it came from; when it cannot,
    // the location keeps it and the result says so.
    struct RevertResult
    {
        bool reverted = true;
        juce::Array<int> alsoReverted; // places a moved preset went back to
    };
    RevertResult revert(int location);
    // Every location back to what the unit holds: all the user placed goes.
    void revertAll();

    const juce::OwnedArray<PresetBankSlot>& getClipboard() const { return clipboard; }
    void clearClipboard();
    // The location's dump is given up while the unit holds it; what the user
    // put there stays.
    void releaseUnitDump(int location);
    bool clipboardHoldsCut() const { return clipboardCut; }

    //==============================================================================
    // What the unit said.

    // A read of the location got this dump and name: an unchanged location
    // takes both, a changed one keeps the user's and learns the unit's name.
    // nameIsTheUnits: whether the slot now shows the unit's name.
    bool takeRead(int location, const juce::String& unitName, const juce::MemoryBlock& dump);
    // Whether a dump of the unit's preset at the location is kept, in the
    // slot or under the user's change; and whether one kept is not the dump
    // read there now.
    bool keepsUnitDump(int location) const;
    bool keptUnitDumpDiffers(int location, const juce::MemoryBlock& readNow) const;
    // Another writer stored at the location (-1: at one not known): the dump
    // kept of it is the unit's no more.
    void forgetKeptDump(int location);
    // The unit holds another preset there than the view read or stored.
    void changedAtUnit(int location);
    // Save wrote the location but read back another preset than it wrote: the
    // unit holds that now, and the change stays to be saved again. renamed:
    // for a new name saved alone, the location's dump read before the write.
    void heldAtUnit(int location, const juce::MemoryBlock& readBack, const juce::String& unitName,
                    const juce::MemoryBlock& renamed = {});
    // Save wrote the location and read back readBack, named unitName as the
    // unit shows it (empty: as the working copy names it): the unit holds it.
    void markStored(int location, const juce::MemoryBlock& readBack, const juce::String& unitName = {});

    //==============================================================================
    // Save's order: first the locations that receive a preset, each after the
    // ones that take its present preset, then the ones a move, cut or clear
    // empties. The unit so holds every preset somewhere at each step.
    juce::Array<int> savePlan() const;

    // The rule, checked: one line for each preset that is nowhere.
    juce::StringArray findLostPresets() const;

    //==============================================================================
    // Changes kept when the view closes unsaved (a lost link): offered at the
    // next opening.
    void keepChanges();
    int keptChangeCount() const { return (int) kept.size(); }
    // Kept locations whose preset the unit names otherwise now than when the
    // link went: a change put back there overwrites what was stored meanwhile.
    juce::Array<int> keptLocationsChangedAtUnit() const;
    // An unpasted Cut kept with them: its presets may be on no location.
    bool keptCut() const { return ! keptCutItems.empty(); }
    void dropKeptChanges()
    {
        kept.clear();
        keptCutItems.clear();
    }
    // The kept changes over the locations just opened; how many were put back.
    int restoreKeptChanges();

private:
    struct Content
    {
        int32_t flags = PresetBankSlot::notModified;
        juce::String name;
        juce::MemoryBlock dump;
        int32_t preset = 0;

        Content() = default;
        Content(int32_t f, const juce::String& n, const juce::MemoryBlock& d, int32_t p) : flags(f), name(n), preset(p)
        {
            copyBlock(dump, d);
        }
        Content(const Content& other) { *this = other; }
        Content& operator=(const Content& other)
        {
            flags = other.flags;
            name = other.name;
            copyBlock(dump, other.dump);
            preset = other.preset;
            return *this;
        }
    };

    Content contentOf(int location) const;
    void setContent(int location, const Content& c);
    // The unit's preset as it stands at its location.
    Content unitContent(int location) const;
    // Overwritten or cleared by the user: its preset no longer counts unless
    // held elsewhere.
    void dropOnPurpose(int32_t preset);
    bool isHeld(int32_t preset) const;
    // Copies of the items from target on; what they overwrite goes on purpose.
    void putCopies(const juce::Array<Content>& items, int target);
    bool isHeldOnLocation(int32_t preset, int except = -1) const;
    void changed(int location);
    int32_t newPreset(int origin);
    // Puts each preset that the last change left nowhere back where it came
    // from; false when one cannot go back.
    bool bringBack(juce::Array<Content> homeless, int reverted, juce::Array<int>& placedAt);
    // Brings a Cut's presets held nowhere else back to where they were cut.
    bool returnCutPresets();

    int slotCount = 0;
    mutable juce::CriticalSection lock;
    juce::OwnedArray<PresetBankSlot> slots;
    juce::ListenerList<Listener> listeners;

    // What the unit was last seen to hold at each location.
    juce::StringArray unitNames;
    juce::Array<juce::MemoryBlock> unitDumps;
    juce::Array<int32_t> unitPresets;
    // The presets that must stay somewhere, and the location each was last
    // read, saved or placed at.
    std::set<int32_t> owed;
    std::map<int32_t, int> origins;
    int32_t nextPreset = 1;

    // Locations a move or a cut emptied, and the preset that left each: when
    // a revert brings that preset back, the places it passed through come
    // back too.
    std::map<int, int32_t> emptiedBy;

    juce::OwnedArray<PresetBankSlot> clipboard;
    bool clipboardCut = false;
    juce::Array<int> cutFrom;

    struct KeptChange
    {
        int location;
        Content content;
        int origin;            // where its preset was last read, saved or placed
        int32_t leftBy;        // for a place a move emptied: the preset that left it
        juce::String unitName; // what the unit held there as the link went
        // Its preset was the unit's at origin, named so there as the link went:
        // the same preset again if the unit still names it so.
        bool unitsAtOrigin = false;
        juce::String originUnitName;
    };
    KeptChange keptChange(int location, const Content& c, int32_t leftBy) const;
    std::vector<KeptChange> kept;
    // The Cut's items, each with the place it was cut from.
    std::vector<KeptChange> keptCutItems;

    JUCE_DECLARE_NON_COPYABLE(PresetBankImage)
};
