#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The skin's geometry of one page layout id: where a page's background,
// parameter rows, mixer rows and graph monitor go. The effect editor fills it
// from the skin and keys it by the same ids as the layout file's pages.
class PageLayout
{
public:
    PageLayout() = default;
    virtual ~PageLayout();

    int32_t layoutId = 0;
    juce::Image background;
    int32_t backgroundX = 0;
    int32_t backgroundY = 0;
    int32_t parametersX = 0;
    int32_t parametersY = 0;
    int32_t parametersSpacingX = 0;
    int32_t parametersSpacingY = 0;
    int32_t mixerX = 0;
    int32_t mixerY = 0;
    int32_t mixerSpacingX = 0;
    int32_t mixerSpacingY = 0;
    bool hasMonitor = false;
    juce::Image monitor;
    int32_t monitorX = 0;
    int32_t monitorY = 0;
    juce::Rectangle<int> graphGridRect;
    juce::Colour graphGridLineColour;
    juce::Colour graphLineColour;
    float graphLineThickness = 0.0f;
    bool graphCenterYZero = true;

    JUCE_DECLARE_NON_COPYABLE(PageLayout)
};
