#pragma once

#include "midi/BlockTypeTable.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5EffectManager.h"
#include "sim/SimParameterCatalogue.h"

#include <juce_core/juce_core.h>

// The simulated unit's description of every parameter of the block, as the
// unit's definitions leave the effect model.
inline void learnSimDefinitions(Kr5EffectManager& effects, uint16_t block)
{
    for (int p = 0; p < getBlockParamCount(block); ++p)
    {
        const auto def = getSimParamDef(block, p);
        uint32_t w[5] = {};
        getSimParamInfoWords(def, w);
        effects.addParameterInfo({(int16_t) block, (int16_t) p, w[0], w[1], w[2], w[3], w[4]});
        if (! def.labels.isEmpty())
            effects.setValueLabels(block, p, def.labels);
    }
}

// The simulated unit's whole catalogue as the definitions cache of a unit
// met before: the editor then reads the definitions from folder instead of
// asking the unit for every one (thousands of exchanges) when it connects.
inline bool seedDefinitionsCache(const juce::String& folder, int model, int firmwareMajor, int firmwareMinor)
{
    Kr5EffectManager catalogue;
    for (int type = 1; type <= BLOCKTYPE_RELAY_2; ++type)
    {
        juce::Array<uint16_t> ids;
        collectBlockIdsOfType(type, ids);
        if (ids.isEmpty())
            continue;
        learnSimDefinitions(catalogue, ids[0]);
    }
    const auto file = EffectDefinitionsCache::getFile(folder, (uint8_t) model);
    const auto image =
        EffectDefinitionsCache::buildFileImage((uint8_t) model, firmwareMajor, firmwareMinor, catalogue.effectTypes);
    return file.getParentDirectory().createDirectory().wasOk() &&
           file.replaceWithData(image.getData(), image.getSize());
}
