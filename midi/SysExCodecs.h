#pragma once

#include "midi/ModifierRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>

class SysExTransaction;

// Records carried by single messages. Decoders take a whole frame (F0 .. F7),
// read it only through ByteReader, and return false for anything that is not
// F0, shorter than 6 bytes or of another function.

struct ParamSetRequest
{
    uint16_t blockId = 0;
    uint16_t paramId = 0;
    uint16_t value = 0;
    uint8_t flag = 0;
};

struct ParamReply
{
    uint16_t blockId = 0;
    uint16_t paramId = 0;
    uint16_t value = 0;
    uint8_t position = 0; // byte 13: the control position 0..127
    uint16_t extraA = 0;
    uint16_t extraB = 0;
    juce::String text;
};

struct PatchHeader
{
    uint16_t locationHigh = 0; // 0x7F 0x7F addresses the edit buffer
    uint16_t locationLow = 0;
    uint32_t wordCount = 0;
};

struct PatchData
{
    uint16_t wordCount = 0;
    juce::MemoryBlock words; // 2 bytes per word, little-endian
};

struct CabIrHeader
{
    uint32_t slot = 0;
    uint32_t valueCount = 0;
};

struct CabIrData
{
    uint32_t valueCount = 0;
    juce::MemoryBlock values; // 4 bytes per value, little-endian
};

struct EffectDumpHeader
{
    uint16_t blockId = 0;
    uint16_t size = 0;
    uint8_t flags = 0;
    uint8_t flagBit0 = 0;
    uint8_t flagBit1 = 0;
    uint8_t flagBit2 = 0;
    uint8_t globalBlockSlot = 0; // 0 = not linked, 1..10 = linked to that global block
};

struct KnobBroadcast
{
    static constexpr int maxEntries = 16;

    uint8_t count = 0;
    int16_t parameterIds[maxEntries] = {};
    uint8_t values[maxEntries] = {};
};

struct LooperState
{
    uint8_t flags = 0;
    uint8_t position = 0;
};

struct ModifierBroadcast
{
    uint8_t modifierId = 0; // not carried by the message
    uint8_t reserved = 0;
    uint8_t position = 0;
};

struct MultiMsgHeader
{
    uint32_t firstByte = 0; // payload byte 6, not interpreted
    uint32_t frameCount = 0;
};

struct CabNameEntry
{
    uint32_t number = 0;
    char name[32] = {}; // at most 31 characters, zero-terminated
    uint8_t lastNameByte = 0;
    uint8_t reserved[3] = {};
};

struct PatchPlusCabHeader
{
    uint8_t cabFlags = 0; // bits 0..3: a cabinet dump follows the preset
    uint8_t extra = 0;
};

// The decoded version reply; formatFirmwareVersion needs the major and minor
// numbers, the float version and the model.
struct FirmwareInfo
{
    int32_t major = 0; // models 16 to 18 mark a beta in bit 6
    int32_t minor = 0;
    int32_t moreNumbers[4] = {};
    float version = 0.0f;
    uint8_t model = 0;
};

// Payload layout of a bulk data message: rows {field id, byte position,
// septet count} ended by field id -1. Field 0 is the item count, field 1 the
// items (for the preset start: location high, location low, word count).
struct SysExField
{
    int32_t id;
    int32_t position;
    int32_t septets;
};
using SysExFieldTable = const SysExField*;

// The table of a function for a model family (below 16 or 16 and above), or
// nullptr for a function without one.
SysExFieldTable getSysExFieldTable(int function, int model);
const SysExField* findSysExField(SysExFieldTable table, int32_t id);
// Payload bytes an encoder writes: the sum of all septet counts.
int getSysExPayloadSize(SysExFieldTable table);

// Builders: model byte currentModelId; nothing happens for a null argument.
void buildParamSetMessage(juce::MidiMessage& out, const ParamSetRequest* request);
void buildSetSceneMessage(juce::MidiMessage& out, const uint8_t* scene);
bool buildPatchStartMessage(juce::MidiMessage& out, const PatchHeader& header);

// Decoders of one message.
bool decodeParamReply(const juce::MidiMessage& m, ParamReply& out);
bool decodeModifierReply(const juce::MidiMessage& m, ModifierRecord& out);
bool decodePatchNumber(const juce::MidiMessage& m, int16_t& high, int16_t& low);
bool decodePatchStart(const juce::MidiMessage& m, PatchHeader& out);
bool decodePatchData(const juce::MidiMessage& m, PatchData& out);
bool decodeMultiMsgStart(const juce::MidiMessage& m, MultiMsgHeader& out);
bool decodeCabIrStart(const juce::MidiMessage& m, CabIrHeader& out);
bool decodeCabIrData(const juce::MidiMessage& m, CabIrData& out);
bool decodeEffectStart(const juce::MidiMessage& m, EffectDumpHeader& out);
bool decodeLooperState(const juce::MidiMessage& m, LooperState& out);
bool decodeKnobBroadcast(const juce::MidiMessage& m, KnobBroadcast& out);
bool decodeModifierBroadcast(const juce::MidiMessage& m, ModifierBroadcast& out);
bool decodeSystemDataStart(const juce::MidiMessage& m, uint32_t& size);
bool decodePatchPlusCabHeader(const juce::MidiMessage& m, PatchPlusCabHeader& out);

// Decoders of all replies of a settled transaction. Each reply is copied out
// under the transaction's reply lock and decoded from the copy.
bool decodeCabNames(const SysExTransaction* transaction, juce::Array<CabNameEntry>& out);
// Appends one complete .syx image per preset dump and per cabinet dump.
bool decodePatchPlusCabDump(const SysExTransaction* transaction, PatchPlusCabHeader& header,
                            juce::OwnedArray<juce::MemoryBlock>& dumps);

// Model name and version text as shown to the user; false for an unknown model.
bool formatFirmwareVersion(const FirmwareInfo& info, juce::String& modelName, juce::String& versionText);
