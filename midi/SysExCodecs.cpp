#include "midi/SysExCodecs.h"

#include "midi/ByteReader.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
const SysExField patchDataFields[] = {{0, 6, 2}, {1, 8, 192}, {-1, 0, 0}};
const SysExField patchDataFieldsLater[] = {{0, 6, 2}, {1, 8, 3072}, {-1, 0, 0}};
const SysExField cabIrDataFields[] = {{0, 6, 2}, {1, 8, 160}, {-1, 0, 0}};
const SysExField cabIrDataFieldsLater[] = {{0, 6, 2}, {1, 8, 1280}, {-1, 0, 0}};
const SysExField effectDataFields[] = {{0, 6, 2}, {1, 8, 192}, {-1, 0, 0}};
const SysExField effectDataFieldsLater[] = {{0, 6, 2}, {1, 8, 768}, {-1, 0, 0}};
const SysExField patchStartFields[] = {{0, 6, 1}, {1, 7, 1}, {2, 8, 2}, {-1, 0, 0}};
const SysExField patchStartFieldsLater[] = {{0, 6, 1}, {1, 7, 1}, {2, 8, 3}, {-1, 0, 0}};

// Models 16 and above belong to the later device generation.
bool isLaterFamily(int model)
{
    return model >= 16;
}

bool isFrame(const ByteReader& r)
{
    return r.size() >= 6 && r.u8(0) == 0xF0;
}

// The unit's general acknowledgement, answering with success.
bool isSuccessStatus(const ByteReader& r)
{
    return r.size() >= 8 && r.u8(7) == 0;
}

uint32_t readField(const ByteReader& r, SysExFieldTable table, int32_t id)
{
    auto* field = findSysExField(table, id);
    return field != nullptr ? r.septets(field->position, field->septets) : 0;
}

void putLE16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t) (v & 0xFF);
    p[1] = (uint8_t) ((v >> 8) & 0xFF);
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) ((v >> (8 * i)) & 0xFF);
}
} // namespace

SysExFieldTable getSysExFieldTable(int function, int model)
{
    const bool later = isLaterFamily(model);
    switch (function)
    {
    case SYSEX_PATCH_DATA:
        return later ? patchDataFieldsLater : patchDataFields;
    case SYSEX_CABIR_DATA:
        return later ? cabIrDataFieldsLater : cabIrDataFields;
    case SYSEX_EFFECT_DATA:
        return later ? effectDataFieldsLater : effectDataFields;
    case SYSEX_PATCH_START:
        return later ? patchStartFieldsLater : patchStartFields;
    default:
        return nullptr;
    }
}

const SysExField* findSysExField(SysExFieldTable table, int32_t id)
{
    if (table == nullptr)
        return nullptr;
    for (auto* row = table; row->id != -1; ++row)
        if (row->id == id)
            return row;
    return nullptr;
}

int getSysExPayloadSize(SysExFieldTable table)
{
    int size = 0;
    if (table != nullptr)
        for (auto* row = table; row->id != -1; ++row)
            size += row->septets;
    return size;
}

//==============================================================================
void buildParamSetMessage(juce::MidiMessage& out, const ParamSetRequest* request)
{
    if (request == nullptr)
        return;
    std::vector<uint8_t> payload;
    appendSeptet14(payload, request->blockId);
    appendSeptet14(payload, request->paramId);
    appendSeptet21(payload, request->value);
    payload.push_back((uint8_t) (request->flag & 0x7F));
    buildSysExMessage(out, SYSEX_PARAM_SET, payload.data(), (int) payload.size(), currentModelId.load());
}

void buildSetSceneMessage(juce::MidiMessage& out, const uint8_t* scene)
{
    if (scene == nullptr)
        return;
    const uint8_t payload = (uint8_t) (*scene & 0x7F);
    buildSysExMessage(out, SYSEX_SET_SCENE, &payload, 1, currentModelId.load());
}

bool buildPatchStartMessage(juce::MidiMessage& out, const PatchHeader& header)
{
    const int model = currentModelId.load();
    auto table = getSysExFieldTable(SYSEX_PATCH_START, model);
    std::vector<uint8_t> payload((size_t) getSysExPayloadSize(table), 0);
    const uint32_t values[3] = {header.locationHigh, header.locationLow, header.wordCount & 0xFFFF};
    for (auto* row = table; row->id != -1; ++row)
    {
        std::vector<uint8_t> septets;
        appendSeptets(septets, values[row->id], row->septets);
        std::copy(septets.begin(), septets.end(), payload.begin() + (row->position - kSysExHeaderSize));
    }
    buildSysExMessage(out, SYSEX_PATCH_START, payload.data(), (int) payload.size(), model);
    return true;
}

//==============================================================================
bool decodeParamReply(const juce::MidiMessage& m, ParamReply& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_PARAM_SET))
        return false;

    out.blockId = (uint16_t) r.septet14(6);
    out.paramId = (uint16_t) r.septet14(8);
    out.value = (uint16_t) (r.septet21(10) & 0xFFFF);
    out.position = r.u8(13) & 0x7F;
    out.extraA = (uint16_t) r.septet14(14);
    out.extraB = (uint16_t) r.septet14(16);
    // The text never runs into the checksum and the F7, even without a NUL.
    const int64_t textEnd = (int64_t) r.size() - 2;
    out.text = textEnd > 18 ? r.latin1Text(18, textEnd - 18) : juce::String();
    return true;
}

bool decodeModifierReply(const juce::MidiMessage& m, ModifierRecord& out)
{
    const auto r = readerOf(m);
    if (! isFrame(r))
        return false;
    if (r.u8(5) == SYSEX_STATUS_MSG)
        return isSuccessStatus(r);
    if (r.u8(5) != SYSEX_MODIFIER)
        return false;

    out.blockId = (int32_t) r.septet14(6);
    const int count = r.u8(8) & 0x7F;
    if (count > ModifierRecord::maxValues)
    {
        // A count the record cannot hold is refused and never stored, so no
        // reader of the record can be sent past its values.
        out.valueCount = 0;
        return false;
    }
    out.valueCount = count;
    for (int i = 0; i < count; ++i)
        out.values[i] = (int32_t) r.septet21(9 + 3 * i);
    return true;
}

bool decodePatchNumber(const juce::MidiMessage& m, int16_t& high, int16_t& low)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_PATCHNUM))
        return false;
    high = (int16_t) (r.u8(6) & 0x7F);
    low = (int16_t) (r.u8(7) & 0x7F);
    return true;
}

bool decodePatchStart(const juce::MidiMessage& m, PatchHeader& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_PATCH_START))
        return false;
    auto table = getSysExFieldTable(SYSEX_PATCH_START, r.u8(4));
    out.locationHigh = (uint16_t) readField(r, table, 0);
    out.locationLow = (uint16_t) readField(r, table, 1);
    out.wordCount = readField(r, table, 2);
    return true;
}

bool decodePatchData(const juce::MidiMessage& m, PatchData& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_PATCH_DATA))
        return false;
    auto table = getSysExFieldTable(SYSEX_PATCH_DATA, r.u8(4));
    const uint32_t count = readField(r, table, 0); // 14 bits: at most 32 KiB of words
    const int64_t first = findSysExField(table, 1)->position;

    out.wordCount = (uint16_t) count;
    out.words.setSize(0);
    out.words.setSize((size_t) count * 2, true);
    auto* dest = static_cast<uint8_t*>(out.words.getData());
    for (uint32_t j = 0; j < count; ++j)
        putLE16(dest + 2 * j, r.septet21(first + 3 * (int64_t) j) & 0xFFFF);
    return true;
}

bool decodeMultiMsgStart(const juce::MidiMessage& m, MultiMsgHeader& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_MULTIMSG_START))
        return false;
    out.firstByte = r.u8(6) & 0x7F;
    out.frameCount = r.septet14(7);
    return true;
}

bool decodeCabIrStart(const juce::MidiMessage& m, CabIrHeader& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_CABIR_START))
        return false;
    const int model = r.u8(4);
    if (model >= 6 && model <= 8)
    {
        out.slot = (uint32_t) r.presetNumber(6);
        out.valueCount = r.septet14(8);
    }
    else if (isLaterFamily(model))
    {
        out.slot = r.septet14(6);
        out.valueCount = r.septet14(8);
    }
    else
    {
        out.slot = r.u8(6) & 0x7F;
        out.valueCount = r.septet14(7);
    }
    return true;
}

bool decodeCabIrData(const juce::MidiMessage& m, CabIrData& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_CABIR_DATA))
        return false;
    auto table = getSysExFieldTable(SYSEX_CABIR_DATA, r.u8(4));
    const uint32_t count = readField(r, table, 0); // 14 bits: at most 64 KiB of values
    const int64_t first = findSysExField(table, 1)->position;

    out.valueCount = count;
    out.values.setSize(0);
    out.values.setSize((size_t) count * 4, true);
    auto* dest = static_cast<uint8_t*>(out.values.getData());
    for (uint32_t j = 0; j < count; ++j)
        putLE32(dest + 4 * j, r.septet32(first + 5 * (int64_t) j));
    return true;
}

bool decodeEffectStart(const juce::MidiMessage& m, EffectDumpHeader& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_EFFECT_START))
        return false;
    out = {};
    out.blockId = (uint16_t) r.septet14(6);
    out.size = (uint16_t) r.septet14(8);
    if (! isLaterFamily(r.u8(4)))
    {
        const uint8_t flags = r.u8(10) & 0x7F;
        out.flags = flags;
        out.flagBit0 = flags & 1;
        out.flagBit1 = (flags >> 1) & 1;
        out.flagBit2 = (flags >> 2) & 1;
        out.globalBlockSlot = (uint8_t) ((flags & 8) | (flags >> 4));
    }
    return true;
}

bool decodeLooperState(const juce::MidiMessage& m, LooperState& out)
{
    const auto r = readerOf(m);
    if (! isFrame(r))
        return false;
    if (r.u8(5) == SYSEX_STATUS_MSG)
    {
        if (! isSuccessStatus(r))
            return false;
        out = {};
        return true;
    }
    if (r.u8(5) != SYSEX_LOOPER_STATE)
        return false;
    out.flags = r.u8(6) & 0x7F;
    out.position = r.u8(7) & 0x7F;
    return true;
}

bool decodeKnobBroadcast(const juce::MidiMessage& m, KnobBroadcast& out)
{
    out = {};
    const auto r = readerOf(m);
    if (! isFrame(r))
        return false;
    if (r.u8(5) == SYSEX_STATUS_MSG)
        return isSuccessStatus(r);
    if (r.u8(5) != SYSEX_BROADCAST_KNOB)
        return false;

    const int64_t n = (int64_t) r.size() - 8;
    if (n < 0 || n % 3 != 0)
        return false;
    // The record holds 16 entries; further groups are dropped.
    const int groups = (int) juce::jmin<int64_t>(n / 3, KnobBroadcast::maxEntries);
    for (int i = 0; i < groups; ++i)
    {
        out.parameterIds[i] = (int16_t) r.septet14(6 + 3 * i);
        out.values[i] = r.u8(8 + 3 * i) & 0x7F;
    }
    out.count = (uint8_t) groups;
    return true;
}

bool decodeModifierBroadcast(const juce::MidiMessage& m, ModifierBroadcast& out)
{
    const auto r = readerOf(m);
    if (! isFrame(r))
        return false;
    if (r.u8(5) == SYSEX_STATUS_MSG)
    {
        if (! isSuccessStatus(r))
            return false;
        out.reserved = 0;
        out.position = 0;
        return true;
    }
    if (r.u8(5) != SYSEX_BROADCAST_MODIFIER)
        return false;
    out.position = r.u8(6) & 0x7F;
    return true;
}

bool decodeSystemDataStart(const juce::MidiMessage& m, uint32_t& size)
{
    const auto r = readerOf(m);
    // The later generation moved the system-data triple to 81..83.
    const int function = isLaterFamily(r.u8(4)) ? 81 : SYSEX_SYSTEM_DATA_START;
    if (! isFrameOf(r, function))
        return false;
    size = r.septet21(6);
    return true;
}

bool decodePatchPlusCabHeader(const juce::MidiMessage& m, PatchPlusCabHeader& out)
{
    const auto r = readerOf(m);
    if (! isFrameOf(r, SYSEX_PATCH_PLUS_CAB_DUMP))
        return false;
    out.cabFlags = r.u8(6) & 0x7F;
    out.extra = r.u8(7) & 0x7F;
    return true;
}

//==============================================================================
namespace
{
// The request must be of this function and every expected reply must be in.
bool repliesAreComplete(const SysExTransaction& t, int function)
{
    if (! isFrameOf(readerOf(t.getRequest()), function))
        return false;
    return (uint64_t) t.getNumReplies() == t.getExpectedCount();
}
} // namespace

bool decodeCabNames(const SysExTransaction* transaction, juce::Array<CabNameEntry>& out)
{
    if (transaction == nullptr || ! repliesAreComplete(*transaction, SYSEX_CABNAME))
        return false;

    const int numReplies = transaction->getNumReplies();
    const int firstEntry = out.size();
    uint32_t announcedFrames = 0;
    bool ok = true;

    for (int i = 0; i < numReplies && ok; ++i)
    {
        juce::MidiMessage reply;
        if (! transaction->copyReply(i, reply))
            return false;
        const auto r = readerOf(reply);
        if (! isFrame(r))
            return false;

        switch (r.u8(5))
        {
        case SYSEX_CABNAME:
        {
            if (r.size() < 41)
            {
                ok = false;
                break;
            }
            CabNameEntry entry;
            entry.number = r.septet14(6);
            // A 32-byte name field whose last byte is held apart.
            for (int c = 0; c < 31; ++c)
                entry.name[c] = (char) r.u8(8 + c);
            entry.name[31] = 0;
            entry.lastNameByte = r.u8(39);
            out.add(entry);
            break;
        }
        case SYSEX_MULTIMSG_START:
        {
            MultiMsgHeader header;
            ok = decodeMultiMsgStart(reply, header);
            if (ok)
                announcedFrames = header.frameCount;
            break;
        }
        case SYSEX_MULTIMSG_END:
            break;
        default:
            ok = false;
            break;
        }
    }

    if (announcedFrames != 0)
        return ok && (uint32_t) (out.size() - firstEntry) == announcedFrames;
    return ok;
}

bool decodePatchPlusCabDump(const SysExTransaction* transaction, PatchPlusCabHeader& header,
                            juce::OwnedArray<juce::MemoryBlock>& dumps)
{
    if (transaction == nullptr || ! repliesAreComplete(*transaction, SYSEX_PATCH_PLUS_CAB_DUMP))
        return false;

    const int numReplies = transaction->getNumReplies();
    juce::MemoryBlock* current = nullptr;

    for (int i = 0; i < numReplies; ++i)
    {
        juce::MidiMessage reply;
        if (! transaction->copyReply(i, reply))
            return false;
        const auto r = readerOf(reply);
        if (! isFrame(r))
            return false;

        bool startsDump = false;
        switch (r.u8(5))
        {
        case SYSEX_PATCH_PLUS_CAB_DUMP:
            if (! decodePatchPlusCabHeader(reply, header))
                return false;
            continue;
        case SYSEX_PATCH_START:
        {
            PatchHeader h;
            if (! decodePatchStart(reply, h))
                return false;
            startsDump = true;
            break;
        }
        case SYSEX_CABIR_START:
        {
            CabIrHeader h;
            if (! decodeCabIrStart(reply, h))
                return false;
            startsDump = true;
            break;
        }
        case SYSEX_PATCH_DATA:
        {
            PatchData d;
            if (! decodePatchData(reply, d))
                return false;
            break;
        }
        case SYSEX_CABIR_DATA:
        {
            CabIrData d;
            if (! decodeCabIrData(reply, d))
                return false;
            break;
        }
        case SYSEX_PATCH_END:
        case SYSEX_CABIR_END:
            break;
        default:
            return false;
        }

        if (startsDump)
            current = dumps.add(new juce::MemoryBlock());
        if (current != nullptr)
            current->append(r.bytes(), r.size());
    }
    return true;
}

//==============================================================================
bool formatFirmwareVersion(const FirmwareInfo& info, juce::String& modelName, juce::String& versionText)
{
    const auto name = lookupCodeText(DeviceModelNames, info.model);
    if (name.isEmpty())
        return false;
    modelName = name;

    char text[64];
    const int model = info.model;
    const bool olderGamma = model == 3 || model == 6 || model == 7;
    if (olderGamma && info.major >= 21 && info.major <= 30)
    {
        const float v = (float) (info.major - 20) + (float) info.minor / 100.0f;
        std::snprintf(text, sizeof(text), "Drelton %.2f", (double) v);
    }
    else if (olderGamma && info.major >= 31)
    {
        const float v = (float) (info.major - 30) + (float) info.minor / 100.0f;
        std::snprintf(text, sizeof(text), "Osbrin %.2f", (double) v);
    }
    else if (model >= 16 && model <= 18)
    {
        std::snprintf(text, sizeof(text), "%d.%02d%s", info.major & ~0x40, info.minor,
                      (info.major & 0x40) != 0 ? " - beta" : "");
    }
    else
    {
        std::snprintf(text, sizeof(text), "%.2f", (double) info.version);
    }
    versionText = juce::String(text);
    return true;
}
