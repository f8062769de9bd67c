#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The pictures of one family of blocks, and the block ids drawn with them.
struct BlockImageSet
{
    juce::String name;
    juce::Array<uint16_t> blockIds;
    juce::Image icon;
    juce::Image iconOver;
    juce::Image iconDown;
    juce::Image iconBypassed;
    juce::Image iconMenu;
    juce::Image iconSubmenu;
};
