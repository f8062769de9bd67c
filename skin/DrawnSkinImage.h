#pragma once

#include <juce_graphics/juce_graphics.h>

// A skin image as one place draws it: scaled once to the pixels it covers and
// kept, so a picture made for twice the size costs only what it shows. It is
// made again only when the drawn size changes (a zoom).
class DrawnSkinImage
{
public:
    DrawnSkinImage() = default;
    explicit DrawnSkinImage(juce::Image skinImage) : source(std::move(skinImage)) {}

    bool isValid() const { return source.isValid(); }
    // The copy made for the last drawing; null before the first.
    const juce::Image& getDrawn() const { return drawn; }

    void draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement);

private:
    juce::Image source, drawn;
};
