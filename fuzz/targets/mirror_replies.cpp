// The mirror's reply handlers: a settled transaction whose request function
// and payload, and whose replies, are the fuzz input.
#include "midi/DeviceManager.h"
#include "midi/SysExFrame.h"
#include "midi/SysExSplitter.h"
#include "model/Kr5EffectManager.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// The request engine's two hooks do nothing here: every reply goes through the
// mirror's own handlers.
class Mirror : public DeviceManager
{
public:
    using DeviceManager::DeviceManager;
    void onAmpBlockPlaced() override {}
    bool handleResponse(SysExTransaction*) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int function = data[0] & 0x7F;
    const size_t requestBytes = juce::jmin((size_t) (data[1] & 7), size - 2);
    const std::vector<uint8_t> requestPayload(data + 2, data + 2 + requestBytes);
    const uint8_t* replies = data + 2 + requestBytes;
    const int repliesSize = (int) (size - 2 - requestBytes);

    Kr5EffectManager model;
    Mirror mirror(nullptr, &model, nullptr);

    auto* t = new SysExTransaction();
    t->setRequest(buildSysExMessage(function, requestPayload, 5));
    t->setExpectedCount(std::numeric_limits<uint64_t>::max());
    SysExSplitter splitter;
    splitter.load(replies, repliesSize, 0xFF);
    juce::MemoryBlock reply;
    for (int n = 0; n < 300 && splitter.next(reply); ++n)
    {
        t->addResponse(juce::MidiMessage(reply.getData(), (int) reply.getSize(), 0.0));
        reply.reset();
    }
    // Bit 3 of the second byte: the exchange timed out instead.
    t->setExpectedCount((uint64_t) t->getNumReplies());
    t->setState((data[1] & 8) != 0 ? SysExTransaction::timedOut : SysExTransaction::complete);

    // Not step-owned: the mirror deletes it once decoded.
    mirror.submitTransaction(t);
    for (int i = 0; i < 4; ++i)
        mirror.processTransactions();
    return 0;
}
