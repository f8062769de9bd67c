#pragma once

#include "model/EffectManager.h"

// The effect model of the unit generation that includes the KR5 models.
class EffectManager_GammaGen : public EffectManager
{
public:
    EffectManager_GammaGen() = default;
    ~EffectManager_GammaGen() override = default;

    int32_t reservedOperation() override { return 0; }
    bool exportPresetCsv(EffectLayoutManager* layouts, const juce::String& path) override;
};
