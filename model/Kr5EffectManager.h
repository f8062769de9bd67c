#pragma once

#include "model/EffectManager_GammaGen.h"

// One value of the preset's layout-configuration block.
struct Kr5LayoutValue
{
    uint8_t origin = 0; // 0 from the unit, 1 added by the editor
    uint8_t subIndex = 0;
    uint16_t paramId = 0;
    int16_t value = 0;
};

class Kr5EffectManager : public EffectManager_GammaGen
{
public:
    Kr5EffectManager() = default;
    ~Kr5EffectManager() override;

    // Stores a layout value; only the per-layout parameters are keyed by the
    // sub-index, every other one exists once under sub-index 0.
    void setLayoutValue(const Kr5LayoutValue& record);
    const Kr5LayoutValue* findLayoutValue(int subIndex, int paramId) const;

    static bool isPerLayoutParameter(int paramId);

    juce::OwnedArray<Kr5LayoutValue> layoutValues;

    JUCE_DECLARE_SINGLETON(Kr5EffectManager, true)
};
