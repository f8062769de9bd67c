#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

class SkinManager;

// The skin's look of a grid cell in one of its two kinds (empty, or holding
// a block). Images and the font are shared by reference when copied.
struct BlockProperty
{
    int32_t borderWidth = 0;
    juce::uint32 borderColour = 0;
    int32_t borderWidthOver = 0;
    juce::uint32 borderColourOver = 0;
    int32_t borderWidthDown = 0;
    juce::uint32 borderColourDown = 0;
    int32_t borderWidthBypassed = 0;
    juce::uint32 borderColourBypassed = 0;
    juce::Image bypassIcon;
    juce::Image icon;
    juce::Image overlay1;
    juce::Image overlay2;
    float overlayAlphaActive = 1.0f;
    float overlayAlphaInactive = 0.6f;
    bool hasFont = false;
    juce::Font font;
    int32_t fontSize = 0;
    juce::uint32 fontColour = 0;
    juce::uint32 fontColourOver = 0;
    juce::String text;
    juce::String textOver;
    int32_t justification = juce::Justification::centred;
};

// Reads what both grids take from a "BlockProperty" element: the border pairs,
// "icon", and the font group only when "font" is named.
void readBlockLook(const SkinManager* skin, const juce::XmlElement& element, BlockProperty& look);

// Reads the parent's "BlockProperty" children named "empty-block" and
// "effect-block" into the two looks with the reader given; others are ignored.
void readBlockLooks(const juce::XmlElement& parent, BlockProperty& emptyLook, BlockProperty& blockLook,
                    const std::function<void(const juce::XmlElement&, BlockProperty&)>& read);
