#pragma once

#include "ImageTable.h"

// The live overlays over the editor (modifier editor, sequencer, tuner): their
// full-size backgrounds, the modifier curve's monitor and the dialogs' Close
// button.
void addOverlayImages(std::vector<ImageRow>& rows);

// Where the overlays' frames stand in the 1024 by 647 design; the skin's
// section of each names the same rectangles.
namespace DialogFrames
{
const juce::Rectangle<float> modifier{211.0f, 144.0f, 602.0f, 328.0f};
const juce::Rectangle<float> sequencer{10.0f, 116.0f, 1003.0f, 447.0f};
const juce::Rectangle<float> tuner{141.0f, 115.0f, 744.0f, 240.0f};
constexpr int titleHeight = 26;
} // namespace DialogFrames
