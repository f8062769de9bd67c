#pragma once

#include "midi/CodeTextTable.h"
#include "midi/ModifierRecord.h"
#include "midi/SysExCodecs.h"
#include "midi/ParamInfo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class EffectLayoutManager;

// One parameter of one block type as the unit describes it.
struct ParameterDefinition
{
    int16_t paramId = 0;
    int32_t flags = 0; // bits 4 to 7: value kind
    float minimum = 0.0f;
    float maximum = 0.0f;
    float displayScale = 0.0f;
    int32_t fifthWord = 0;
    int16_t cacheShort = 0;
    juce::StringArray valueLabels;
    juce::Array<int32_t> cacheList;
    uint8_t fromUnit = 1; // 0 when read from the definitions cache
};

struct EffectTypeDefinition
{
    int32_t blockType = 0;
    juce::OwnedArray<ParameterDefinition> parameters;

    ParameterDefinition* addParameter(int16_t paramId);
    ParameterDefinition* findParameter(int paramId) const;
    void clear() { parameters.clear(); }
};

// One value of one parameter in one value set.
struct ParameterValue
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    juce::String text;
    uint16_t value = 0;
    uint8_t position = 0;
    uint16_t extraA = 0;
    uint16_t extraB = 0;

    static ParameterValue fromReply(const ParamReply& reply);
};

constexpr int kValueSetCount = 4;
constexpr uint8_t kGlobalSlotUnknown = 255;
constexpr int32_t kGlobalMaskUnknown = (int32_t) 0xDEAD0000u;

// The values of one block: set 0 is the X channel, set 1 the Y channel. Sets 2
// and 3 are carried along but nothing fills them. Copyable, so a store can be
// held as a clipboard.
struct EffectValueStore
{
    int16_t blockId = 0;
    uint8_t globalBlockSlot = kGlobalSlotUnknown;
    int32_t globalBlockMask = kGlobalMaskUnknown;
    uint8_t staleSets[kValueSetCount] = {0, 0, 0, 0};
    std::vector<ParameterValue> valueSets[kValueSetCount];
    juce::MemoryBlock rawBlock; // frames of the last full parameter dump

    EffectValueStore() = default;
    EffectValueStore(const EffectValueStore&) = default;
    // The framework's block assignment copies from a null buffer when the
    // source is empty, which the sanitizers reject; copy it by hand.
    EffectValueStore& operator=(const EffectValueStore& other);

    static bool isValidSet(int set) { return set >= 0 && set < kValueSetCount; }

    void setValue(int set, const ParameterValue& v);
    bool getValue(int paramId, int set, ParamReply& out) const;
    void clearValues(int set);
};

constexpr int kModifierAttributeCount = 15;

struct ModifierSlotEntry
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attribute = 0;
    uint16_t value = 0;
    juce::String text;
};

// One of the unit's modifiers. Entry i is attribute i; entry 0's value is the
// source id (0 = no source).
struct ModifierSlot
{
    int16_t modifierId = 0;
    int16_t blockId = 0; // 0: slot free
    int16_t paramId = 0; // 255: the block's bypass-mode parameter
    uint8_t stale = 0;
    ModifierSlotEntry entries[kModifierAttributeCount];

    // Empties the entries; the assignment and the stale flag stay.
    void clear();
};

struct ModifierSourceName
{
    int32_t id = 0;
    juce::String name;
};

struct SceneStates
{
    int32_t scene = 0;
    juce::Array<uint32_t> statusWords;
};

// Display names of the 15 modifier attributes, by attribute index.
extern const CodeTextRow ModifierAttributeNames[];
// The 26 modifier sources in the order the unit numbers them.
extern const CodeTextRow ModifierSourceNames[];

// What is known about the effect blocks of the connected unit: parameter
// definitions per block type, the values of every block per value set, the
// modifiers and the per-scene block states. A passive store on the message
// thread; the reply dispatcher fills it and the request steps and panes read it.
class EffectManager
{
public:
    EffectManager();
    virtual ~EffectManager();

    virtual int32_t reservedOperation() = 0;
    virtual ParameterDefinition* getParameterDefinition(int blockId, int paramId);
    // The same look-up for a reader that holds the model read-only.
    const ParameterDefinition* findParameterDefinition(int blockId, int paramId) const;
    // "NN : source : block (parameter)" of a modifier slot; false, out
    // untouched, when there is no slot of that id.
    virtual bool describeModifier(int modifierId, EffectLayoutManager* layouts, juce::String& out) const;
    // CSV files; false when the file could not be written.
    virtual bool exportPresetCsv(EffectLayoutManager* layouts, const juce::String& path) = 0;
    virtual bool dumpModifiersCsv(const juce::String& path);

    // The display text of the block's type selector in a value set, or empty.
    void getEffectTypeText(int blockId, int set, juce::String& out) const;
    // The parameter's label on its effect page; out unchanged when none.
    void getParameterName(int blockId, int paramId, EffectLayoutManager* layouts, juce::String& out) const;

    EffectTypeDefinition* addEffectType(int32_t blockType);
    EffectTypeDefinition* findEffectType(int32_t blockType) const;
    void addParameterInfo(const ParamInfo& info);
    // Replaces the labels of a parameter of a block known on this unit.
    void setValueLabels(int blockId, int paramId, const juce::StringArray& labels);

    EffectValueStore* findValueStore(int blockId) const;
    void setParameterValue(int set, const ParamReply& reply);
    bool getParameterValue(int blockId, int paramId, int set, ParamReply& out) const;
    void invalidateValueStores();

    void addModifierRecord(const ModifierRecord& record);
    void getModifierRecords(int blockId, std::vector<ModifierRecord>& out) const;
    // Frees every slot and forgets the preset's modifier records: a preset
    // reset and the start of a modifier dump.
    void resetModifiers();

    // Empties the source list and fills it with the 26 known sources.
    void loadModifierSourceNames();

    // Replaces the status words of a scene, appending its record if new.
    void setSceneStates(int32_t scene, const juce::Array<uint32_t>& words);

    static void cacheFileName(uint8_t modelId, juce::String& out);

    int32_t firmwareMajor = 0;
    int32_t firmwareMinor = 0;
    int32_t baseModifierId = 100;
    int32_t modifierSlotCount = 16;
    juce::OwnedArray<EffectTypeDefinition> effectTypes;
    juce::OwnedArray<EffectValueStore> valueStores;
    juce::OwnedArray<ModifierSlot> modifierSlots;
    juce::OwnedArray<ModifierRecord> presetModifiers;
    juce::OwnedArray<ModifierSourceName> modifierSources;
    juce::OwnedArray<SceneStates> sceneStates;

private:
    ParameterDefinition* findOrAddDefinition(int blockId, int paramId);
    ParameterDefinition* lookUpDefinition(int blockId, int paramId) const;

    JUCE_DECLARE_NON_COPYABLE(EffectManager)
};
