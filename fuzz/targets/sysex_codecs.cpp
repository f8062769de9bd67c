// Every single-message decoder on arbitrary frames, and the two decoders that
// walk all replies of a transaction.
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExSplitter.h"
#include "midi/SysExTransaction.h"

#include <cstdint>
#include <vector>

namespace
{
void decodeAll(const juce::MidiMessage& m)
{
    ParamReply param;
    decodeParamReply(m, param);
    ModifierRecord modifier;
    decodeModifierReply(m, modifier);
    if (modifier.valueCount > 15)
        __builtin_trap();
    int16_t high = 0, low = 0;
    decodePatchNumber(m, high, low);
    PatchHeader patchHeader;
    decodePatchStart(m, patchHeader);
    PatchData patchData;
    decodePatchData(m, patchData);
    MultiMsgHeader multi;
    decodeMultiMsgStart(m, multi);
    CabIrHeader cabHeader;
    decodeCabIrStart(m, cabHeader);
    CabIrData cabData;
    decodeCabIrData(m, cabData);
    EffectDumpHeader effect;
    decodeEffectStart(m, effect);
    LooperState looper;
    decodeLooperState(m, looper);
    KnobBroadcast knobs;
    decodeKnobBroadcast(m, knobs);
    if (knobs.count > KnobBroadcast::maxEntries)
        __builtin_trap();
    ModifierBroadcast modBroadcast;
    decodeModifierBroadcast(m, modBroadcast);
    uint32_t systemSize = 0;
    decodeSystemDataStart(m, systemSize);
    PatchPlusCabHeader plusCab;
    decodePatchPlusCabHeader(m, plusCab);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    // The raw bytes as they come, then framed so each decoder's function
    // code is reached: byte 0 picks the function, byte 1 the model.
    decodeAll(juce::MidiMessage(data, (int) size, 0.0));
    std::vector<uint8_t> framed{0xF0, 0x00, 0x3E, 0x11, data[1], (uint8_t) (data[0] & 0x7F)};
    framed.insert(framed.end(), data + 2, data + size);
    decodeAll(juce::MidiMessage(framed.data(), (int) framed.size(), 0.0));

    // The rest, cut at every F0, as the replies of a transaction.
    SysExTransaction transaction;
    transaction.setRequest(buildSysExMessage(data[0] & 1 ? SYSEX_CABNAME : SYSEX_PATCH_PLUS_CAB_DUMP, {}, 5));
    SysExSplitter splitter;
    splitter.load(data + 2, (int) size - 2, 0xFF);
    juce::MemoryBlock reply;
    int replies = 0;
    while (replies < 512 && splitter.next(reply))
    {
        transaction.addResponse(juce::MidiMessage(reply.getData(), (int) reply.getSize(), 0.0));
        reply.reset();
        ++replies;
    }
    transaction.setExpectedCount((uint64_t) transaction.getNumReplies());
    juce::Array<CabNameEntry> names;
    decodeCabNames(&transaction, names);
    for (auto& n : names)
        if (n.name[31] != 0)
            __builtin_trap();
    PatchPlusCabHeader header;
    juce::OwnedArray<juce::MemoryBlock> blocks;
    decodePatchPlusCabDump(&transaction, header, blocks);
    return 0;
}
