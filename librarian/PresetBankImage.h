#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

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
    // Where a move took this location's preset while it stays emptied by
    // that move; -1 otherwise. Reverting that place brings this one back too,
    // so an undone move never leaves an emptied source for Save to erase.
    int32_t movedTo = -1;

    // The framework's copy of an empty block reads through a null pointer.
    void setDump(const juce::MemoryBlock& source)
    {
        if (source.isEmpty())
            dump.reset();
        else
            dump = source;
    }
};

// The Manage view's working copy of the unit's locations: slot i is
// location i. It never talks to the unit.
class PresetBankImage
{
public:
    PresetBankImage() = default;
    ~PresetBankImage() = default;

    // Ready for an opening (or everything released with 0, 0). An unchanged
    // count keeps the slot objects and only clears them.
    void reset(int count);

    // Null for an index outside the bank.
    PresetBankSlot* getSlot(int index) const { return slots[index]; }
    int getSlotCount() const { return slotCount; }

    // The slot's flags read under the lock; 0 outside the bank.
    int32_t getFlags(int index) const;
    // Flags cleared under the lock: the location was saved.
    void clearFlags(int index);
    // The first location from start on with any flag, -1 when none.
    int findFlagged(int start) const;
    bool anyFlagged() const { return findFlagged(0) >= 0; }

    // Whether the slot holds a user cab whose data carries the flag mark. A
    // dump that unpacks to more than the buffer counts as not flagged.
    bool isFlaggedCab(int index) const;

    // Taken around reads of the flags and the clearing of a saved slot.
    juce::CriticalSection& getLock() const { return lock; }

    static constexpr size_t cabUnpackCapacity = 8192;

private:
    int slotCount = 0;
    mutable juce::CriticalSection lock;
    juce::OwnedArray<PresetBankSlot> slots;

    JUCE_DECLARE_NON_COPYABLE(PresetBankImage)
};
