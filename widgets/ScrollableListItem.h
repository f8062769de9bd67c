#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// What an owner says about one entry of a scrollable cell list.
struct ScrollableListItem
{
    juce::String number;
    juce::String name;
    juce::String tooltip;
    int32_t id = 0;
    bool flagged = false;
    bool showMark = false;
    bool dragAndDrop = true;
    bool plainDropAllowed = true;
    bool shiftDropAllowed = true;
    bool commandDropAllowed = true;
    bool insertMarkers = false;
    bool acceptsFileDrops = true;
    bool hasCustomBackground = false;
    juce::uint32 customBackgroundColour = 0;
    bool hasNumberTag = false;
    juce::uint32 numberTagColour = 0;
    bool hasNameColour = false;
    juce::uint32 nameColour = 0;
    // The next three replace the list's rename settings for this entry.
    bool hasRenameSettings = false;
    bool renameAllowed = false;
    int32_t renameMaxLength = 0;
    juce::String renameAllowedCharacters;
};
