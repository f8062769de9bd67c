#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Preset names carrying one colour tag.
struct ColorGroup
{
    int32_t colorId = 0;
    juce::StringArray names;
};

// The colour tags of one preset list view.
class ColorAssignmentList
{
public:
    // Puts name into the group of colorId, taking it out of any other group;
    // colorId 0 only takes it out. Empty groups are kept.
    void assign(int32_t colorId, const juce::String& name);

    int32_t listId = 0;
    juce::OwnedArray<ColorGroup> groups;
};

// The colour tags of every list, kept in "color-assignments.dat".
class ColorAssignments
{
public:
    void clear() { lists.clear(); }

    // The side file: int16 version, int32 list count, then per list its
    // length-prefixed record; every record and the file end in a checksum byte.
    juce::MemoryBlock toFileImage() const;

    // Appends the lists of a file image. A checksum that fails adds nothing; a
    // damaged record ends the reading after the lists read so far.
    void readFileImage(const void* data, size_t size);

    int16_t version = 1;
    juce::OwnedArray<ColorAssignmentList> lists;
};
