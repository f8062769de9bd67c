#pragma once

#include "model/EffectVariantLayout.h"

// The pages of one effect family, one per block type.
struct EffectLayout
{
    int32_t blockType = 0;
    juce::String name;
    juce::Array<int16_t> parameters;
    juce::OwnedArray<EffectVariantLayout> variants;

    // The variant named like the effect's type text (ignoring case); the
    // first one for an empty text or no match; null without variants.
    EffectVariantLayout* variantFor(const juce::String& typeText) const
    {
        if (typeText.isNotEmpty())
            for (auto* v : variants)
                if (v->name.equalsIgnoreCase(typeText))
                    return v;
        return variants.getFirst();
    }
};
