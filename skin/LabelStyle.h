/*
 * Plain data for a label's geometry, text, font and colours, with defaults that stand until a
 * reader fills them in.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How a read-only label looks, as a skin element or a control style says.
struct LabelStyle
{
    bool valid = false;
    int x = 0, y = 0, width = 0, height = 0;
    juce::String text;
    juce::String tooltip;
    juce::Font font;
    float fontSize = 0.0f;
    juce::uint32 fontColour = 0;
    int justification = 0;
    double minHorizontalScale = 0.7;
    // -1 is no possible line count, so it stays distinct from a 0 that was set; the same holds for
    // borderSize.
    int maxLineCount = -1;
    int borderSize = -1;
    juce::Image backgroundImage;
    juce::Rectangle<int> backgroundBounds;
    // Kept apart from the colour, since 0 is itself a colour value (transparent black in ARGB) and
    // cannot mean unset.
    bool hasBackgroundColour = false;
    juce::uint32 backgroundColour = 0;
    bool groupLines = false;
    bool groupLinesPointUp = false;
    int groupLinesStyle = 0;
    juce::uint32 groupLinesColour = 0;
    float groupLinesWidth = 0.0f;
    bool useStateColours = false;
    juce::uint32 normalTextColour = 0, normalBgColour = 0;
    juce::uint32 selectedTextColour = 0, selectedBgColour = 0;
    juce::uint32 mouseOverTextColour = 0, mouseOverBgColour = 0;
    bool useAlpha = false;
    float alpha = 1.0f;
    bool useCharMask = false;
    int charMaskIndex = 0;
    float charMaskAlpha = 1.0f;
    float emptyTextAlpha = 1.0f;
    juce::String emptyText;
};
