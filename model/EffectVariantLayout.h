#pragma once

#include "model/LayoutPage.h"

// One variant of an effect family (for instance the delay's "Mono"), with its
// pages.
struct EffectVariantLayout
{
    juce::OwnedArray<EditorControl> controls;
    juce::String name;
    juce::Array<int32_t> values; // effect-type indexes the variant stands for
    juce::OwnedArray<LayoutPage> pages;
};
