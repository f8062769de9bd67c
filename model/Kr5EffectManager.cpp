/*
 * Keeps the layout-configuration values in one owned list with a single entry per pair of
 * sub-index and parameter id, as long as entries are added through setLayoutValue. Storing
 * normalises the key first but lookup does not, so a shared parameter such as 13 is found only
 * under sub-index 0.
 */
#include "model/Kr5EffectManager.h"

JUCE_IMPLEMENT_SINGLETON(Kr5EffectManager)

Kr5EffectManager::~Kr5EffectManager()
{
    layoutValues.clear();
    clearSingletonInstance();
}

bool Kr5EffectManager::isPerLayoutParameter(int paramId)
{
    switch (paramId)
    {
    case 9:  // LAYOUT_RELAY1
    case 10: // LAYOUT_RELAY2
    case 11: // LAYOUT_MIDIPC
    case 12: // LAYOUT_MIDICH
    case 16: // LAYOUT_MIDICC_NUM
    case 17: // LAYOUT_MIDICC_CH
    case 18: // LAYOUT_MIDICC_VAL
        return true;
    default:
        return false;
    }
}

void Kr5EffectManager::setLayoutValue(const Kr5LayoutValue& r)
{
    Kr5LayoutValue keyed = r;
    if (! isPerLayoutParameter(r.paramId))
        keyed.subIndex = 0;
    for (auto* v : layoutValues)
    {
        if (v->subIndex == keyed.subIndex && v->paramId == keyed.paramId)
        {
            *v = keyed;
            return;
        }
    }
    // Reached only when no entry has this key; the array owns the new copy.
    layoutValues.add(new Kr5LayoutValue(keyed));
}

const Kr5LayoutValue* Kr5EffectManager::findLayoutValue(int subIndex, int paramId) const
{
    for (auto* v : layoutValues)
        if (v->subIndex == subIndex && v->paramId == (uint16_t) paramId)
            return v;
    return nullptr;
}
