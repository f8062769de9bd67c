/*
 * Read-only access to the state that PresetManager keeps about the unit. Each method reads
 * straight through the one held reference, so nothing is cached and a later call shows whatever
 * the mirror holds by then. Small values come back as copies, while larger ones come back as
 * references or pointers that must not outlive the manager. A caller that needs a stable value
 * across later replies has to copy it.
 */
#include "requests/PresetMirrorView.h"

#include "requests/PresetManager.h"

const Kr5EffectManager* PresetMirrorView::getEffects() const
{
    return mirror.effects;
}

int PresetMirrorView::getValueSetOf(uint16_t blockId) const
{
    return mirror.getValueSetOf(blockId);
}

bool PresetMirrorView::isIdentified() const
{
    return mirror.identified != 0;
}

int PresetMirrorView::getIdentifiedModel() const
{
    return mirror.identifiedModel;
}

bool PresetMirrorView::isFirmwareKnown() const
{
    return mirror.firmwareKnown != 0;
}

const FirmwareInfo& PresetMirrorView::getFirmware() const
{
    return mirror.firmware;
}

const SystemInfo& PresetMirrorView::getSystemInfo() const
{
    return mirror.systemInfo;
}

uint8_t PresetMirrorView::getCpuLoad() const
{
    // The load is copied into the return value while the lock is still held, because the lock is
    // released only when the method's scope ends. Any new access to this field needs the same
    // lock.
    const juce::ScopedLock lock(mirror.cpuLock);
    return mirror.cpuLoad;
}

int16_t PresetMirrorView::getTempo() const
{
    return mirror.tempo;
}

const PresetMirrorView::PresetNameBytes& PresetMirrorView::getPresetName() const
{
    return mirror.presetName;
}

const juce::Array<PresetNameEntry>& PresetMirrorView::getPresetNames() const
{
    return mirror.presetNames;
}

const juce::Array<CabNameEntry>& PresetMirrorView::getUserCabNames() const
{
    return mirror.userCabNames;
}

const juce::MemoryBlock& PresetMirrorView::getPresetDump() const
{
    return mirror.presetDump;
}

uint32_t PresetMirrorView::getPresetEpoch() const
{
    return mirror.presetEpoch;
}

bool PresetMirrorView::isPresetChangeSuppressed() const
{
    return mirror.suppressPresetChange;
}

const std::vector<uint16_t>& PresetMirrorView::getGridBlockIds() const
{
    return mirror.gridBlockIds;
}

const juce::Array<uint32_t>& PresetMirrorView::getStatusWords() const
{
    return mirror.statusWords;
}

const juce::Array<FootswitchRecord>& PresetMirrorView::getFootswitchRecords() const
{
    return mirror.fsGridRecords;
}

const ParamReply& PresetMirrorView::getLastParamReply() const
{
    return mirror.lastParamReply;
}

const ModifierUpdate& PresetMirrorView::getModifierUpdate() const
{
    return mirror.modifierUpdate;
}

uint8_t PresetMirrorView::getLooperPosition() const
{
    return mirror.position;
}

// The pointer carries no length, so the caller must know how many values it may read.
const int32_t* PresetMirrorView::getGraph() const
{
    return mirror.graph;
}

const EffectValueStore& PresetMirrorView::getXYClipboardValues() const
{
    return mirror.xyClipboardValues;
}

int16_t PresetMirrorView::getXYClipboardBlockId() const
{
    return mirror.xyBlockId;
}
