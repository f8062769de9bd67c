#pragma once

#include "model/EffectLayoutManager.h"

// The layout model of the KR5 units: block types from the block-id catalogue
// and parameter ids from the compiled-in symbol tables.
class Kr5EffectLayoutManager : public EffectLayoutManager
{
public:
    Kr5EffectLayoutManager() = default;
    ~Kr5EffectLayoutManager() override;

    // Block type of a block id by the catalogue's rule; 0 for ids it lacks.
    int32_t getBlockType(int32_t effectId) override;

    // Parameter id of a symbol of the block type. A type without a symbol
    // table gives 666 whatever the symbol; a symbol missing from the type's
    // table falls back to the global footswitch symbols, then gives -1.
    int32_t getParameterIndex(int32_t blockType, const juce::String& symbol) override;

    std::unique_ptr<EditorControl> createEditorControl(int32_t blockType, const juce::XmlElement* element) override;

    JUCE_DECLARE_SINGLETON(Kr5EffectLayoutManager, true)
};
