// The request engine's own decoding of the unit's replies: layout values and
// the footswitch grid, from a settled transaction whose replies are the fuzz
// input.
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExSplitter.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Bit 0 of the first byte chooses the request, and the remaining bytes are split into its replies.
// The manager then decodes the completed transaction, after which its footswitch count must lie
// within the maximum and equal the number of records held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int function = (data[0] & 1) != 0 ? SYSEX_FSGRID : SYSEX_LAYOUT_SET;

    Kr5EffectManager model;
    PresetManager manager(nullptr, &model, nullptr, nullptr);

    SysExTransaction t;
    t.setRequest(buildSysExMessage(function, {0}, 5));
    // The number of replies is unknown until the split ends, so the largest count stands in while
    // they are added.
    t.setExpectedCount(std::numeric_limits<uint64_t>::max());
    SysExSplitter splitter;
    splitter.load(data + 1, (int) (size - 1), 0xFF);
    juce::MemoryBlock reply;
    for (int n = 0; n < 300 && splitter.next(reply); ++n)
    {
        t.addResponse(juce::MidiMessage(reply.getData(), (int) reply.getSize(), 0.0));
        reply.reset();
    }
    // The real count goes in before the state turns complete; it may be 0.
    t.setExpectedCount((uint64_t) t.getNumReplies());
    t.setState(SysExTransaction::complete);
    manager.handleResponse(&t);

    // Checked after a layout request too, not only after a grid one.
    if (manager.fsGridReplyCount < 0 || manager.fsGridReplyCount > PresetManager::maxFootswitchRecords ||
        manager.fsGridRecords.size() != manager.fsGridReplyCount)
    {
        std::fprintf(stderr, "unit_layout_replies: %d records, count %d\n", manager.fsGridRecords.size(),
                     manager.fsGridReplyCount);
        std::abort();
    }
    return 0;
}
