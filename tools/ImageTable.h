#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

// Every PNG of the built-in archive: one row each, in imageTable(). An image is
// drawn at the size it is shown, into a transparent canvas of that size, with
// the theme's colours and drawing functions; the states of one control are
// rows that share a drawing function bound to a Theme::ControlState.
struct ImageRow
{
    juce::String name;
    int width;
    int height;
    std::function<void(juce::Graphics&, juce::Rectangle<float>)> draw;
};

const std::vector<ImageRow>& imageTable();

juce::Image render(const ImageRow& row);
