#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// One cell of a scrollable list: what the list shows and how.
struct ScrollableListItem
{
    juce::String numberText;
    juce::String nameText;
    juce::String thirdText;
    int32_t id = 0;
    bool selected = false;
    bool italic = false;
    bool flags[4] = {};
    uint8_t markA = 0, markB = 0;
    int32_t stripe = 0;
    juce::Colour bandColour{0xffd3d3d3};
    juce::Colour textColour{0xff000000};
    juce::Colour highlightColour{0xff000000};
    uint8_t markC = 0, markD = 0;
    int32_t extra = 0;
    juce::String allowedCharacters;
};
