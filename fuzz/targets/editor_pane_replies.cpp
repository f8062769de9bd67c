// The unit's replies that the effect editor pane applies while a page shows:
// knob positions and the looper's transport, from a settled transaction whose
// replies are the fuzz input, into the values of the block on the page; and
// the response curve from the same bytes. Byte 0: bit 0 the looper instead of
// the knobs, bits 1-2 the value set; byte 1 the items of a drop-down, byte 2
// the block on the page; the rest the replies.
#include "editor/EffectLiveValues.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExSplitter.h"
#include "midi/SysExTransaction.h"
#include "model/Kr5EffectManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
void fail(const char* what)
{
    std::fprintf(stderr, "editor_pane_replies: %s\n", what);
    std::abort();
}

// The knob positions into the page's values, as the pane writes them: a
// switch takes on or off, a drop-down the item at that share of the travel.
void applyKnobs(Kr5EffectManager& model, int16_t blockId, int set, int items, const KnobBroadcast& record)
{
    for (int k = 0; k < juce::jmin((int) record.count, KnobBroadcast::maxEntries); ++k)
    {
        ParamReply seed;
        seed.blockId = (uint16_t) blockId;
        seed.paramId = (uint16_t) record.parameterIds[k];
        model.setParameterValue(set, seed);
        auto* store = model.findValueStore(blockId);
        ParamReply cached;
        if (store == nullptr || ! store->getValue(record.parameterIds[k], set, cached))
            continue;
        auto value = ParameterValue::fromReply(cached);
        value.position = record.values[k] & 0x7F;
        const auto toggle = EffectLiveValues::toggleValueAt(value.position);
        const auto item = EffectLiveValues::dropDownValueAt(items, value.position);
        if (toggle > 1 || (items > 0 && item >= items) || (items <= 0 && item != 0))
            fail("a position outside its control");
        value.value = (k & 1) != 0 ? toggle : item;
        if (store->blockId != 0 && store->blockId == value.blockId)
            store->setValue(set, value);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool looper = (data[0] & 1) != 0;
    const int set = (data[0] >> 1) & 3;
    const int items = data[1];
    const auto blockId = (int16_t) (data[2] + 100);

    SysExTransaction t;
    t.setRequest(buildSysExMessage(looper ? SYSEX_LOOPER_STATE : SYSEX_BROADCAST_KNOB, {1}, 5));
    t.setExpectedCount(std::numeric_limits<uint64_t>::max());
    SysExSplitter splitter;
    splitter.load(data + 3, (int) (size - 3), 0xFF);
    juce::MemoryBlock frame;
    for (int n = 0; n < 64 && splitter.next(frame); ++n)
    {
        t.addResponse(juce::MidiMessage(frame.getData(), (int) frame.getSize(), 0.0));
        frame.reset();
    }
    t.setExpectedCount((uint64_t) t.getNumReplies());
    t.setState(SysExTransaction::complete);

    Kr5EffectManager model;
    EffectLiveValues live;
    for (int i = 0; i < t.getNumReplies(); ++i)
    {
        juce::MidiMessage reply;
        if (! t.copyReply(i, reply))
            continue;
        if (looper)
        {
            const bool complete = reply.getRawDataSize() >= 10 || functionOf(reply) == SYSEX_STATUS_MSG;
            LooperState state;
            if (complete && decodeLooperState(reply, state))
            {
                EffectLiveValues::storeLooperState(model, set, state);
                if (model.findValueStore(169) == nullptr)
                    fail("the looper's values were not kept");
            }
        }
        else
        {
            KnobBroadcast record;
            if (decodeKnobBroadcast(reply, record))
                applyKnobs(model, blockId, set, items, record);
        }
    }

    // The curve: 128 words of the unit's, from whatever bytes came.
    int32_t words[128] = {};
    for (size_t i = 0; i < 128 && 3 + 3 * i + 2 < size; ++i)
        words[i] = (int32_t) (data[3 + 3 * i] | data[3 + 3 * i + 1] << 7 | data[3 + 3 * i + 2] << 14);
    const float* curve = live.decodeGraph(words);
    for (int i = 0; i < 128; ++i)
        if (! (curve[i] >= -1.001f && curve[i] <= 1.001f))
            fail("a curve point outside -1..1");
    return 0;
}
