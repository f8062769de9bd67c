// Parameters of the simulated unit: values one by one and block by block,
// what the unit tells about a parameter, whole-block dumps and pastes, and
// the modifiers.
#include "sim/SimulatedUnit.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <cstring>

namespace
{
// Where the words of a block's dump go: the item count and the items of the
// effect data frame of this unit's family.
struct EffectDataLayout
{
    int countAt = 6;
    int countSeptets = 2;
    int itemsAt = 8;
    int capacity = 64; // words per frame
};

EffectDataLayout effectDataLayout(int model)
{
    EffectDataLayout layout;
    const auto table = getSysExFieldTable(SYSEX_EFFECT_DATA, model);
    if (const auto* count = findSysExField(table, 0))
    {
        layout.countAt = count->position;
        layout.countSeptets = count->septets;
    }
    if (const auto* items = findSysExField(table, 1))
    {
        layout.itemsAt = items->position;
        layout.capacity = items->septets / 3;
    }
    return layout;
}

uint16_t xorOf(const std::vector<uint16_t>& words)
{
    uint16_t x = 0;
    for (auto w : words)
        x ^= w;
    return x;
}
} // namespace

// A parameter the block has: its engage state, or one of its numbered ones.
bool SimulatedUnit::isParamOf(int blockId, int paramId)
{
    return paramId == kSimEngageParam || juce::isPositiveAndBelow(paramId, getBlockParamCount((uint16_t) blockId));
}

void SimulatedUnit::answerParamSet(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int paramId = (int) q.septet14(8);
    auto& p = current();
    if (! hasBlock(p, blockId))
    {
        answer(out, SYSEX_PARAM_SET, status(SYSEX_PARAM_SET, resultNoSuchBlock));
        return;
    }
    if (! isParamOf(blockId, paramId))
    {
        answer(out, SYSEX_PARAM_SET, status(SYSEX_PARAM_SET, resultNoSuchParam));
        return;
    }
    // Mode 0 reads the value back, 1 writes it, 2 (a caption double-click)
    // restores the default, 3 to 6 step from the value held; the value field
    // means nothing to modes 2 to 6.
    const int mode = q.u8(13);
    const auto def = getSimParamDef(blockId, paramId);
    if (mode == 1)
        writeValue(p, blockId, paramId, q.septets(10, 3) & 0xFFFF);
    else if (mode == 2)
        writeValue(p, blockId, paramId, def.defaultValue);
    else if (mode >= 3 && mode <= 6)
        writeValue(p, blockId, paramId,
                   stepSimParamValue(def, valueOf(p, blockId, paramId), mode == 3 || mode == 5, mode >= 5));
    answer(out, SYSEX_PARAM_SET, paramReply(blockId, paramId));
}

// The number as shown, as a 32-bit float, limited like every other value;
// answered as a parameter set.
void SimulatedUnit::answerParamDirect(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int paramId = (int) q.septet14(8);
    auto& p = current();
    const auto result = ! hasBlock(p, blockId)          ? resultNoSuchBlock
                        : ! isParamOf(blockId, paramId) ? resultNoSuchParam
                                                        : resultOk;
    if (result != resultOk)
    {
        answer(out, SYSEX_SET_PARAM_DIRECT, status(SYSEX_SET_PARAM_DIRECT, result));
        return;
    }
    const uint32_t bits = q.septet32(10);
    float shown = 0.0f;
    std::memcpy(&shown, &bits, sizeof(shown));
    writeValue(p, blockId, paramId, simParamValueOfShown(getSimParamDef(blockId, paramId), shown));
    answer(out, SYSEX_SET_PARAM_DIRECT, paramReply(blockId, paramId));
}

// Every parameter of the block, one frame each, between the announcement of
// their number and the end of the run.
void SimulatedUnit::answerParamDump(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    if (! hasBlock(current(), blockId))
    {
        answer(out, SYSEX_PARAM_DUMP, status(SYSEX_PARAM_DUMP, resultNoSuchBlock));
        return;
    }
    const int count = getBlockParamCount((uint16_t) blockId);
    std::vector<uint8_t> start = {SYSEX_PARAM_DUMP};
    appendSeptet14(start, (uint32_t) count);
    answer(out, SYSEX_PARAM_DUMP, frame(SYSEX_MULTIMSG_START, start));
    for (int j = 0; j < count; ++j)
        answer(out, SYSEX_PARAM_DUMP, frame(SYSEX_PARAM_DUMP, paramPayload(blockId, j)));
    answer(out, SYSEX_PARAM_DUMP, frame(SYSEX_MULTIMSG_END, {}));
}

// The definition of a parameter of any block the unit knows, in the preset or
// not.
void SimulatedUnit::answerParamInfo(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int paramId = (int) q.septet14(8);
    if (! isBlockIdValid((uint16_t) blockId) || ! isParamOf(blockId, paramId) || paramId == kSimEngageParam)
    {
        answer(out, SYSEX_GET_PARAM_INFO, status(SYSEX_GET_PARAM_INFO, resultNoSuchParam));
        return;
    }
    uint32_t words[5];
    getSimParamInfoWords(getSimParamDef(blockId, paramId), words);
    std::vector<uint8_t> payload;
    for (auto w : words)
        appendSeptet32(payload, w);
    answer(out, SYSEX_GET_PARAM_INFO, frame(SYSEX_GET_PARAM_INFO, payload));
}

// The names of a parameter's values, each ended by a NUL; a parameter
// without names is refused with the result the editor takes for "none".
void SimulatedUnit::answerParamStrings(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const int paramId = (int) q.septet14(8);
    if (! isBlockIdValid((uint16_t) blockId) || ! isParamOf(blockId, paramId) || paramId == kSimEngageParam)
    {
        answer(out, SYSEX_GET_PARAM_STRINGS, status(SYSEX_GET_PARAM_STRINGS, resultNoSuchParam));
        return;
    }
    const auto def = getSimParamDef(blockId, paramId);
    if (def.kind != SimParamDef::list)
    {
        answer(out, SYSEX_GET_PARAM_STRINGS, status(SYSEX_GET_PARAM_STRINGS, resultNoLabels));
        return;
    }
    std::vector<uint8_t> payload;
    for (auto& label : def.labels)
    {
        for (int i = 0; i < label.length(); ++i)
            payload.push_back((uint8_t) (label[i] & 0x7F));
        payload.push_back(0);
    }
    answer(out, SYSEX_GET_PARAM_STRINGS, frame(SYSEX_GET_PARAM_STRINGS, payload));
}

// A block's parameters as one dump: the start with the block and its size,
// data frames of the words in parameter order, and the end with their XOR. A
// size that fills its last frame exactly is followed by an empty frame, so
// there are always size / capacity + 1 data frames.
void SimulatedUnit::answerAllParams(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const auto& p = current();
    if (! hasBlock(p, blockId))
    {
        answer(out, SYSEX_GET_ALL_PARAMS, status(SYSEX_GET_ALL_PARAMS, resultNoSuchBlock));
        return;
    }
    const int size = getBlockParamCount((uint16_t) blockId);
    std::vector<uint16_t> words;
    for (int j = 0; j < size; ++j)
        words.push_back(valueOf(p, blockId, j));

    std::vector<uint8_t> start;
    appendSeptet14(start, (uint32_t) blockId);
    appendSeptet14(start, (uint32_t) size);
    start.push_back(0); // not linked to a global block
    answer(out, SYSEX_GET_ALL_PARAMS, frame(SYSEX_EFFECT_START, start));

    const auto layout = effectDataLayout(config.model);
    // One data frame per started group of words, as the engine expects.
    for (int first = 0; first < size; first += layout.capacity)
    {
        const int n = juce::jmin(layout.capacity, size - first);
        std::vector<uint8_t> data;
        appendSeptets(data, (uint32_t) n, layout.countSeptets);
        data.resize((size_t) (layout.itemsAt - kSysExHeaderSize), 0);
        for (int j = 0; j < layout.capacity; ++j)
            appendSeptets(data, j < n ? words[(size_t) (first + j)] : 0, 3);
        answer(out, SYSEX_GET_ALL_PARAMS, frame(SYSEX_EFFECT_DATA, data));
    }
    std::vector<uint8_t> end;
    appendSeptets(end, xorOf(words), 3);
    answer(out, SYSEX_GET_ALL_PARAMS, frame(SYSEX_EFFECT_END, end));
}

// A block dump sent back: each frame is acknowledged, the values are written
// when the end checks out, into the block the start names. The start must name
// a block of the preset with the number of parameters it has.
void SimulatedUnit::answerBlockPaste(const juce::MidiMessage& message, const ByteReader& q, int function, Answers& out)
{
    auto refuse = [&](int result)
    {
        incomingBlock = {};
        answer(out, function, status(function, result));
    };
    auto& p = current();
    if (function == SYSEX_EFFECT_START)
    {
        incomingBlock = {};
        EffectDumpHeader header;
        if (! decodeEffectStart(message, header) || ! hasBlock(p, header.blockId))
            return refuse(resultNoSuchBlock);
        if (header.size != getBlockParamCount(header.blockId))
            return refuse(resultBadDump);
        incomingBlock.active = true;
        incomingBlock.blockId = header.blockId;
        incomingBlock.size = header.size;
        answer(out, function, status(function, resultOk));
        return;
    }
    if (! incomingBlock.active)
        return refuse(resultBadDump);

    if (function == SYSEX_EFFECT_DATA)
    {
        const auto layout = effectDataLayout(config.model);
        const int n = (int) q.septets(layout.countAt, layout.countSeptets);
        if (n > layout.capacity || (int) incomingBlock.words.size() + n > incomingBlock.size)
            return refuse(resultBadDump);
        for (int j = 0; j < n; ++j)
            incomingBlock.words.push_back((uint16_t) (q.septet21(layout.itemsAt + 3 * j) & 0xFFFF));
        answer(out, function, status(function, resultOk));
        return;
    }

    const auto check = (uint16_t) (q.septet21(6) & 0xFFFF);
    if ((int) incomingBlock.words.size() != incomingBlock.size || check != xorOf(incomingBlock.words) ||
        ! hasBlock(p, incomingBlock.blockId))
        return refuse(resultBadDump);
    for (int j = 0; j < incomingBlock.size; ++j)
        writeValue(p, incomingBlock.blockId, j, incomingBlock.words[(size_t) j]);
    incomingBlock = {};
    answer(out, function, status(function, resultOk));
}

//==============================================================================
// On the wire a modifier of the block's bypass-mode parameter names
// parameter 255; the unit keeps it so too.
int SimulatedUnit::modifierKey(int blockId, int paramId)
{
    return getBypassModeParamId((uint16_t) blockId, (int16_t) paramId) ? kSimEngageParam : paramId;
}

SimulatedUnit::Modifier* SimulatedUnit::modifierOf(Preset& p, int blockId, int paramId)
{
    for (auto& m : p.modifiers)
        if (m.isAssigned() && m.blockId() == blockId && m.paramId() == paramId)
            return &m;
    return nullptr;
}

SimulatedUnit::Modifier* SimulatedUnit::freeModifier(Preset& p)
{
    for (auto& m : p.modifiers)
        if (! m.isAssigned())
        {
            for (int a = 0; a < modifierAttributes; ++a)
                m.attributes[(size_t) a] = getSimModifierAttributeDef(a).defaultValue;
            return &m;
        }
    return nullptr;
}

juce::MidiMessage SimulatedUnit::modifierFrame(int blockId, int paramId, int attribute, uint16_t value) const
{
    std::vector<uint8_t> payload;
    appendSeptet14(payload, (uint32_t) blockId);
    appendSeptet14(payload, (uint32_t) paramId);
    appendSeptet14(payload, (uint32_t) attribute);
    appendSeptets(payload, value, 3);
    const auto text = formatSimParamValue(getSimModifierAttributeDef(attribute), value);
    for (int i = 0; i < text.length(); ++i)
        payload.push_back((uint8_t) (text[i] & 0x7F));
    payload.push_back(0);
    return frame(SYSEX_MODIFIER_SET, payload);
}

// One modifier for each source: its block and parameter, and its source, 0
// for a free one. Asked with 0x7F, all of them.
void SimulatedUnit::answerModifierInfo(const ByteReader& q, Answers& out)
{
    const int asked = (int) q.septet14(6);
    const auto& p = current();
    for (int i = 0; i < modifierCount; ++i)
    {
        const int id = firstModifierId + i;
        if (asked != 0x7F && asked != id)
            continue;
        const auto& m = p.modifiers[(size_t) i];
        std::vector<uint8_t> payload;
        appendSeptet14(payload, (uint32_t) id);
        appendSeptet14(payload, m.isAssigned() ? m.attributes[0] : 0u);
        appendSeptet14(payload, m.isAssigned() ? (uint32_t) m.blockId() : 0u);
        appendSeptet14(payload, m.isAssigned() ? (uint32_t) m.paramId() : 0u);
        answer(out, SYSEX_GET_MODIFIER_INFO, frame(SYSEX_GET_MODIFIER_INFO, payload));
    }
}

// Reads (operation 0), sets (1 and the direct form), resets (2) or steps
// (3 up, 4 down, 5 and 6 coarsely) one attribute of the modifier of a
// parameter. The direct form carries the number as shown, as a 32-bit float,
// as a parameter's direct set does. Setting the source of a parameter without
// modifier takes a free one; setting it to 0 frees it. The block and
// parameter attributes are read only.
void SimulatedUnit::answerModifierSet(const ByteReader& q, int function, Answers& out)
{
    const bool direct = function == SYSEX_SET_MODPARAM_DIRECT;
    const int blockId = (int) q.septet14(6);
    const int paramId = modifierKey(blockId, (int) q.septet14(8));
    const int attribute = (int) q.septet14(10);
    const auto def = getSimModifierAttributeDef(attribute);
    uint32_t asked = q.septets(12, 3) & 0xFFFF;
    if (direct)
    {
        const uint32_t bits = q.septet32(12);
        float shown = 0.0f;
        std::memcpy(&shown, &bits, sizeof(shown));
        asked = simParamValueOfShown(def, shown);
    }
    const int operation = direct ? 1 : q.u8(15);
    auto& p = current();

    auto refuse = [&](int result) { answer(out, function, status(function, result)); };
    if (! hasBlock(p, blockId))
        return refuse(resultNoSuchBlock);
    if (! isParamOf(blockId, paramId) || attribute >= modifierAttributes)
        return refuse(resultNoSuchParam);

    auto* m = modifierOf(p, blockId, paramId);
    const bool readOnly = attribute == modEffectId || attribute == modParam;
    switch (operation)
    {
    case 0:
        break;
    case 1:
        if (readOnly)
            break;
        if (attribute == 0 && asked == 0)
        {
            if (m != nullptr)
                *m = {};
            m = nullptr;
            p.edited = true;
            break;
        }
        if (m == nullptr && attribute != 0)
            return refuse(resultNoSuchModifier);
        if (m == nullptr)
        {
            m = freeModifier(p);
            if (m == nullptr)
                return refuse(resultNoFreeModifier);
            m->attributes[modEffectId] = (uint16_t) blockId;
            m->attributes[modParam] = (uint16_t) paramId;
        }
        m->attributes[(size_t) attribute] = limitSimParamValue(def, asked);
        p.edited = true;
        break;
    case 2: // the attribute back to its default
        if (m == nullptr)
            return refuse(resultNoSuchModifier);
        if (! readOnly && attribute != 0)
        {
            m->attributes[(size_t) attribute] = def.defaultValue;
            p.edited = true;
        }
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        if (m == nullptr)
            return refuse(resultNoSuchModifier);
        if (readOnly)
            break;
        m->attributes[(size_t) attribute] =
            stepSimParamValue(def, m->attributes[(size_t) attribute], operation == 3 || operation == 5, operation >= 5);
        // Stepping the source down to "none" frees the modifier.
        if (! m->isAssigned())
            *m = {};
        p.edited = true;
        break;
    default:
        return refuse(resultBadRequest);
    }
    m = modifierOf(p, blockId, paramId);
    uint16_t value = 0;
    if (m != nullptr)
        value = m->attributes[(size_t) attribute];
    else if (attribute == modEffectId)
        value = (uint16_t) blockId;
    else if (attribute == modParam)
        value = (uint16_t) paramId;
    answer(out, function, modifierFrame(blockId, paramId, attribute, value));
}

// The modifiers driving one block, or all for block 0, as modifier records
// between the announcement of their number and the end of the run.
void SimulatedUnit::answerModifierDump(const ByteReader& q, Answers& out)
{
    const int blockId = (int) q.septet14(6);
    const auto& p = current();
    std::vector<const Modifier*> chosen;
    for (auto& m : p.modifiers)
        if (m.isAssigned() && (blockId == 0 || m.blockId() == blockId))
            chosen.push_back(&m);
    std::vector<uint8_t> start = {SYSEX_MODIFIER_DUMP};
    appendSeptet14(start, (uint32_t) chosen.size());
    answer(out, SYSEX_MODIFIER_DUMP, frame(SYSEX_MULTIMSG_START, start));
    for (auto* m : chosen)
    {
        std::vector<uint8_t> record;
        appendSeptet14(record, (uint32_t) m->blockId());
        record.push_back((uint8_t) modifierAttributes);
        for (auto a : m->attributes)
            appendSeptets(record, a, 3);
        answer(out, SYSEX_MODIFIER_DUMP, frame(SYSEX_MODIFIER, record));
    }
    answer(out, SYSEX_MODIFIER_DUMP, frame(SYSEX_MULTIMSG_END, {}));
}

// A modifier record sent back (a pasted block's modifiers): the record's block
// and its parameter attribute say which parameter it drives; it replaces the
// modifier of that parameter or takes a free one. A record without source
// frees the parameter's modifier.
void SimulatedUnit::answerModifierRecord(const juce::MidiMessage& message, Answers& out)
{
    auto refuse = [&](int result) { answer(out, SYSEX_MODIFIER, status(SYSEX_MODIFIER, result)); };
    ModifierRecord record;
    if (! decodeModifierReply(message, record))
        return refuse(resultBadDump);
    const int blockId = record.blockId & 0x3FFF;
    auto& p = current();
    if (! hasBlock(p, blockId))
        return refuse(resultNoSuchBlock);
    const int paramId = modifierKey(blockId, record.valueCount > modParam ? record.values[modParam] : 0);
    if (! isParamOf(blockId, paramId))
        return refuse(resultNoSuchParam);

    auto* m = modifierOf(p, blockId, paramId);
    const bool hasSource = record.valueCount > 0 && record.values[0] != 0;
    if (! hasSource)
    {
        if (m != nullptr)
            *m = {};
        p.edited = true;
        answer(out, SYSEX_MODIFIER, status(SYSEX_MODIFIER, resultOk));
        return;
    }
    if (m == nullptr)
        m = freeModifier(p);
    if (m == nullptr)
        return refuse(resultNoFreeModifier);
    for (int a = 0; a < record.valueCount; ++a)
        m->attributes[(size_t) a] = limitSimParamValue(getSimModifierAttributeDef(a), (uint32_t) record.values[a]);
    m->attributes[modEffectId] = (uint16_t) blockId;
    m->attributes[modParam] = (uint16_t) paramId;
    p.edited = true;
    answer(out, SYSEX_MODIFIER, status(SYSEX_MODIFIER, resultOk));
}
