#pragma once

#include "midi/DeviceManager.h"
#include "requests/FootswitchRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class PresetManager;
class Kr5EffectManager;
struct EffectValueStore;

// What the panes show of the unit, read-only: the mirror's fields and the
// effect model its replies fill. Panes still start requests, and mark values
// stale, through PresetManager. Message thread only, like the mirror.
class PresetMirrorView
{
public:
    using PresetNameBytes = uint8_t[PresetNameEntry::nameSize];

    explicit PresetMirrorView(const PresetManager& presets) : mirror(presets) {}

    // Null while the mirror has no effect model.
    const Kr5EffectManager* getEffects() const;
    // The value set a block's values belong to: its X/Y state.
    int getValueSetOf(uint16_t blockId) const;

    bool isIdentified() const;
    int getIdentifiedModel() const;
    bool isFirmwareKnown() const;
    const FirmwareInfo& getFirmware() const;
    const SystemInfo& getSystemInfo() const;
    uint8_t getCpuLoad() const;
    int16_t getTempo() const;

    const PresetNameBytes& getPresetName() const;
    const juce::Array<PresetNameEntry>& getPresetNames() const;
    const juce::Array<CabNameEntry>& getUserCabNames() const;
    const juce::MemoryBlock& getPresetDump() const;
    // Preset changes begun, from the editor or at the unit.
    uint32_t getPresetEpoch() const;
    bool isPresetChangeSuppressed() const;

    const std::vector<uint16_t>& getGridBlockIds() const;
    const juce::Array<uint32_t>& getStatusWords() const;
    const juce::Array<FootswitchRecord>& getFootswitchRecords() const;

    const ParamReply& getLastParamReply() const;
    const ModifierUpdate& getModifierUpdate() const;
    uint8_t getLooperPosition() const;
    const int32_t* getGraph() const;

    const EffectValueStore& getXYClipboardValues() const;
    int16_t getXYClipboardBlockId() const;

private:
    const PresetManager& mirror;

    JUCE_DECLARE_NON_COPYABLE(PresetMirrorView)
};
