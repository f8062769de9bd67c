/*
 * Runs the factory's value list code on models that a test fills itself. A test stores parameter
 * definitions and current values in the effect manager, then calls list(), which runs the
 * inherited fillValueList. The overridden getServices() hands out these models, and the preset
 * manager is built on the same effect manager.
 */
#pragma once

#include "midi/BlockTypeTable.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "widgets/ParamControlUtilities.h"

#include <gtest/gtest.h>

// The factory over models of the test's own instead of the singletons.
class FactoryRig : public ParamControlUtilities
{
public:
    // Takes the address of effects, which is declared before presets and so outlives it.
    FactoryRig() { presets = std::make_unique<PresetManager>(nullptr, &effects, nullptr, nullptr); }

    EditorServices getServices() override
    {
        // Filled anew on each call, so a test may swap config or presets in between. The config is
        // null until a test sets one.
        EditorServices s;
        s.config = config.get();
        s.effects = &effects;
        s.layouts = &layouts;
        s.controls = &controls;
        s.presetManager = presets.get();
        s.mirror = presets != nullptr ? &presets->getMirrorView() : nullptr;
        return s;
    }

    // A definition of the block's type; kind 1 is discrete.
    ParameterDefinition& define(uint16_t blockId, int16_t paramId, float minimum, float maximum, float scale = 1.0f,
                                juce::StringArray labels = {}, int kind = 1)
    {
        // Definitions belong to the block's type, so blocks of one type share them; defining a
        // parameter again overwrites it.
        const auto type = lookupBlockType(blockId);
        auto* t = effects.findEffectType(type);
        if (t == nullptr)
            t = effects.addEffectType(type);
        auto* d = t->findParameter(paramId);
        if (d == nullptr)
            d = t->addParameter(paramId);
        // The kind sits from bit 4 up, so kind 1 gives 0x10 and the lower four bits are cleared.
        d->flags = kind << 4;
        d->minimum = minimum;
        d->maximum = maximum;
        d->displayScale = scale;
        d->valueLabels = labels;
        return *d;
    }

    // A current value; a block without a status word reads set 0.
    void setCurrent(uint16_t blockId, int16_t paramId, uint16_t value, const juce::String& text = "x",
                    uint16_t first = 0, uint16_t last = 0, int set = 0)
    {
        ParamReply r;
        r.blockId = blockId;
        // The id is unsigned in the reply, so -1 goes in as 65535.
        r.paramId = (uint16_t) paramId;
        r.value = value;
        r.text = text;
        r.extraA = first;
        r.extraB = last;
        effects.setParameterValue(set, r);
    }

    struct Result
    {
        bool built = false;
        juce::StringArray shortTexts, texts;
        juce::Array<int16_t> values;
    };

    Result list(uint16_t blockId, int paramId)
    {
        Result r;
        juce::Array<bool> flags;
        // The lists must come out equally long and the flags empty, even when the result is false.
        r.built = fillValueList((int16_t) blockId, (int16_t) paramId, r.shortTexts, r.texts, r.values, flags);
        EXPECT_TRUE(flags.isEmpty());
        EXPECT_EQ(r.shortTexts.size(), r.texts.size());
        EXPECT_EQ(r.values.size(), r.texts.size());
        return r;
    }

    Kr5EffectManager effects;
    Kr5EffectLayoutManager layouts;
    Kr5ControlManager controls;
    std::unique_ptr<Kr5GlobalConfiguration> config;
    std::unique_ptr<PresetManager> presets;
};

namespace blocks
{
constexpr uint16_t reverb = 110, delay = 112, multiDelay = 114, pitch = 130, controllers = 141, midi = 171, relay = 174,
                   layout = layoutBlockId, footswitch = 1, compressor = 100;
}
