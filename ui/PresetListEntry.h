#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// One row of the preset list, as its owners describe it; the list works on
// copies.
struct PresetListEntry
{
    juce::String numberText;
    juce::String nameText;
    juce::String thirdText; // left empty
    int32_t index = 0;      // the value reported when the row is chosen
    bool flag = false;      // name in italics
    bool bandFlag = false;  // rows of one bank share a band
    juce::Colour bandColour{0xffd3d3d3};
};
