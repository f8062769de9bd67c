#pragma once

#include "model/EffectVariantLayout.h"

// The pages of one effect family, one per block type.
struct EffectLayout
{
    int32_t blockType = 0;
    juce::String name;
    juce::Array<int16_t> parameters;
    juce::OwnedArray<EffectVariantLayout> variants;
};
