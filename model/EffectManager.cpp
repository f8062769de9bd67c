/*
 * Keeps parameter definitions, parameter values, modifier slots and records, and scene words in
 * memory. Definitions are keyed by block type, so blocks of the same type share them, while values
 * are keyed by block id and then by value set. The add and set methods create a missing record on
 * first use and overwrite it afterwards. Look-ups are linear scans that return null or false when
 * nothing matches, and ids are compared by their low 16 bits.
 */
#include "model/EffectManager.h"

#include "midi/BlockTypeTable.h"

#include <cstring>

// The codes run from 0 to 14, one for each of the kModifierAttributeCount attributes, and are what
// a slot entry holds in its attribute field. The -1 row marks the end, since the extern
// declaration carries no size.
const CodeTextRow ModifierAttributeNames[] = {
    {0, "Source Controller"},
    {1, "Min"},
    {2, "Max"},
    {3, "Start"},
    {4, "Mid"},
    {5, "End"},
    {6, "Slope"},
    {7, "Damping"},
    {8, "Effect Id"},
    {9, "Param Id"},
    {10, "Auto Enage"},
    {11, "PC Reset"},
    {12, "Off Val"},
    {13, "Scale"},
    {14, "Offset"},
    {-1, nullptr},
};

// Code 0 is the value that describeModifier reports as not used. loadModifierSourceNames walks the
// rows until it meets code -1, so that row has to stay last.
const CodeTextRow ModifierSourceNames[] = {
    {0, "none"},
    {1, "LFO 1A"},
    {2, "LFO 1B"},
    {3, "LFO 2A"},
    {4, "LFO 2B"},
    {5, "ADSR 1"},
    {6, "ADSR 2"},
    {7, "Sequencer"},
    {8, "Envelope"},
    {9, "Pitch"},
    {10, "Extern 1"},
    {11, "Extern 2"},
    {12, "Extern 3"},
    {13, "Extern 4"},
    {14, "Extern 5"},
    {15, "Extern 6"},
    {16, "Extern 7"},
    {17, "Extern 8"},
    {18, "Extern 9"},
    {19, "Extern 10"},
    {20, "Extern 11"},
    {21, "Extern 12"},
    {22, "Scene 1"},
    {23, "Scene 2"},
    {24, "Control Switch 1"},
    {25, "Control Switch 2"},
    {-1, nullptr},
};

namespace
{
// Ids are stored as int16_t but also arrive as uint16_t or int. An id of 40000 is stored as
// -25536, and a plain int comparison with 40000 would fail. Cutting both sides to uint16_t makes
// them equal again.
bool same16(int a, int b)
{
    return (uint16_t) a == (uint16_t) b;
}

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0f, where a cast
// would give 1065353216.0f.
template <typename Float> Float fromBits(uint32_t bits)
{
    static_assert(sizeof(Float) == sizeof(uint32_t), "32-bit float expected");
    Float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
} // namespace

// Does not look for an existing entry. findParameter returns the first match, so a second entry
// with the same id would never be found. The array owns the object, and the returned pointer lasts
// until the entry is removed.
ParameterDefinition* EffectTypeDefinition::addParameter(int16_t paramId)
{
    auto* d = parameters.add(new ParameterDefinition());
    d->paramId = paramId;
    return d;
}

ParameterDefinition* EffectTypeDefinition::findParameter(int paramId) const
{
    for (auto* d : parameters)
        if (same16(d->paramId, paramId))
            return d;
    return nullptr;
}

ParameterValue ParameterValue::fromReply(const ParamReply& r)
{
    ParameterValue v;
    v.blockId = (int16_t) r.blockId;
    v.paramId = (int16_t) r.paramId;
    v.text = r.text;
    v.value = r.value;
    v.position = r.position;
    v.extraA = r.extraA;
    v.extraB = r.extraB;
    return v;
}

// Copies just the fields named here, so a new member of the store must be added by hand. The
// defaulted copy constructor picks it up by itself.
EffectValueStore& EffectValueStore::operator=(const EffectValueStore& other)
{
    if (this == &other)
        return *this;
    blockId = other.blockId;
    globalBlockSlot = other.globalBlockSlot;
    globalBlockMask = other.globalBlockMask;
    for (int set = 0; set < kValueSetCount; ++set)
    {
        staleSets[set] = other.staleSets[set];
        valueSets[set] = other.valueSets[set];
    }
    rawBlock.replaceAll(other.rawBlock.getData(), other.rawBlock.getSize());
    return *this;
}

// Drops the value without notice when the set is out of range, the store has no block id yet, or
// the value belongs to another block. Otherwise each parameter keeps one entry per set: a repeated
// id overwrites its entry in place, and a new id goes to the end.
void EffectValueStore::setValue(int set, const ParameterValue& v)
{
    if (! isValidSet(set) || blockId == 0 || ! same16(v.blockId, blockId))
        return;
    for (auto& existing : valueSets[set])
    {
        if (same16(existing.paramId, v.paramId))
        {
            existing = v;
            return;
        }
    }
    valueSets[set].push_back(v);
}

// Does not look at staleSets, so a caller that cares must check the flag itself. When false is
// returned, out has not been touched.
bool EffectValueStore::getValue(int paramId, int set, ParamReply& out) const
{
    if (! isValidSet(set))
        return false;
    for (const auto& v : valueSets[set])
    {
        if (same16(v.paramId, paramId))
        {
            out.blockId = (uint16_t) v.blockId;
            out.paramId = (uint16_t) paramId;
            out.value = v.value;
            out.position = v.position;
            out.extraA = v.extraA;
            out.extraB = v.extraB;
            out.text = v.text;
            return true;
        }
    }
    return false;
}

void EffectValueStore::clearValues(int set)
{
    if (isValidSet(set))
        valueSets[set].clear();
}

void ModifierSlot::clear()
{
    for (auto& e : entries)
    {
        e.blockId = 0;
        e.paramId = 0;
        e.attribute = 0;
        e.value = 0;
        e.text.clear();
    }
}

// The base id and the slot count come from the member initialisers, which run before this body.
// With 100 and 16 the slots get ids 100 to 115. Changing either member later neither renumbers nor
// adds slots.
EffectManager::EffectManager()
{
    for (int i = 0; i < modifierSlotCount; ++i)
    {
        auto* slot = modifierSlots.add(new ModifierSlot());
        slot->modifierId = (int16_t) (baseModifierId + i);
        slot->clear();
    }
}

EffectManager::~EffectManager() = default;

ParameterDefinition* EffectManager::getParameterDefinition(int blockId, int paramId)
{
    return lookUpDefinition(blockId, paramId);
}

const ParameterDefinition* EffectManager::findParameterDefinition(int blockId, int paramId) const
{
    return lookUpDefinition(blockId, paramId);
}

// Goes from block id to block type to definition, and gives null when any of these steps finds
// nothing. Though const, it hands out a mutable pointer, which findParameterDefinition narrows to
// const for its callers.
ParameterDefinition* EffectManager::lookUpDefinition(int blockId, int paramId) const
{
    if (same16(blockId, 0))
        return nullptr;
    const int32_t type = lookupBlockType((uint16_t) blockId);
    if (type == 0)
        return nullptr;
    auto* t = findEffectType(type);
    return t != nullptr ? t->findParameter(paramId) : nullptr;
}

EffectTypeDefinition* EffectManager::addEffectType(int32_t blockType)
{
    auto* t = effectTypes.add(new EffectTypeDefinition());
    t->blockType = blockType;
    return t;
}

EffectTypeDefinition* EffectManager::findEffectType(int32_t blockType) const
{
    for (auto* t : effectTypes)
        if (t->blockType == blockType)
            return t;
    return nullptr;
}

ParameterDefinition* EffectManager::findOrAddDefinition(int blockId, int paramId)
{
    const int32_t type = lookupBlockType((uint16_t) blockId);
    if (type == 0)
        return nullptr;
    auto* t = findEffectType(type);
    if (t == nullptr)
        t = addEffectType(type);
    auto* d = t->findParameter(paramId);
    return d != nullptr ? d : t->addParameter((int16_t) paramId);
}

// Overwrites the numeric fields of an existing definition and leaves its valueLabels and cacheList
// alone, so labels set earlier survive.
void EffectManager::addParameterInfo(const ParamInfo& info)
{
    auto* d = findOrAddDefinition((uint16_t) info.blockId, info.paramId);
    if (d == nullptr)
        return;
    d->flags = (int32_t) info.flags;
    // The info carries the limits and the scale as raw 32-bit words that hold float bit patterns.
    d->minimum = fromBits<float>(info.minimum);
    d->maximum = fromBits<float>(info.maximum);
    d->displayScale = fromBits<float>(info.displayScale);
    d->fifthWord = (int32_t) info.fifthWord;
    d->cacheShort = 0;
    d->fromUnit = 1;
}

void EffectManager::setValueLabels(int blockId, int paramId, const juce::StringArray& labels)
{
    // Creates the definition when the labels come before the parameter info, which
    // addParameterInfo then fills in.
    if (auto* d = findOrAddDefinition(blockId, paramId))
        d->valueLabels = labels;
}

EffectValueStore* EffectManager::findValueStore(int blockId) const
{
    for (auto* s : valueStores)
        if (same16(s->blockId, blockId))
            return s;
    return nullptr;
}

void EffectManager::setParameterValue(int set, const ParamReply& reply)
{
    if (reply.blockId == 0)
        return;
    auto* store = findValueStore(reply.blockId);
    if (store == nullptr)
    {
        store = valueStores.add(new EffectValueStore());
        // Must come before setValue, which rejects a value whose block id differs from the
        // store's.
        store->blockId = (int16_t) reply.blockId;
    }
    store->setValue(set, ParameterValue::fromReply(reply));
}

bool EffectManager::getParameterValue(int blockId, int paramId, int set, ParamReply& out) const
{
    auto* store = findValueStore(blockId);
    return store != nullptr && store->getValue(paramId, set, out);
}

// Discards no values: they stay readable through getParameterValue, and the flags tell readers
// such as exportPresetCsv to pass them over.
void EffectManager::invalidateValueStores()
{
    for (auto* s : valueStores)
    {
        for (auto& flag : s->staleSets)
            flag = 1;
        s->globalBlockSlot = kGlobalSlotUnknown;
        s->globalBlockMask = kGlobalMaskUnknown;
    }
}

void EffectManager::addModifierRecord(const ModifierRecord& record)
{
    presetModifiers.add(new ModifierRecord(record));
}

// Appends to out without emptying it first.
void EffectManager::getModifierRecords(int blockId, std::vector<ModifierRecord>& out) const
{
    for (auto* r : presetModifiers)
        if (same16(r->blockId, blockId))
            out.push_back(*r);
}

// The slot objects and their modifierId stay. ModifierSlot::clear leaves the assignment and the
// stale flag alone, so they are reset here.
void EffectManager::resetModifiers()
{
    for (auto* slot : modifierSlots)
    {
        slot->blockId = 0;
        slot->paramId = 0;
        slot->stale = 0;
        slot->clear();
    }
    presetModifiers.clear();
}

void EffectManager::loadModifierSourceNames()
{
    // Emptied first so that a repeated call does not list the sources twice.
    modifierSources.clear();
    for (auto* row = ModifierSourceNames; row->code != -1; ++row)
    {
        auto* s = modifierSources.add(new ModifierSourceName());
        s->id = row->code;
        s->name = row->text;
    }
}

void EffectManager::setSceneStates(int32_t scene, const juce::Array<uint32_t>& words)
{
    SceneStates* record = nullptr;
    for (auto* s : sceneStates)
    {
        if (s->scene == scene)
        {
            record = s;
            break;
        }
    }
    if (record == nullptr)
    {
        record = sceneStates.add(new SceneStates());
        record->scene = scene;
    }
    record->statusWords = words;
}

// The id is written as at least two lowercase hex digits: 5 gives effectDefinitions_05.cache and
// 171 gives effectDefinitions_ab.cache.
void EffectManager::cacheFileName(uint8_t modelId, juce::String& out)
{
    out = "effectDefinitions_" + juce::String::toHexString((int) modelId).paddedLeft('0', 2) + ".cache";
}
