#pragma once

#include "TestSupport.h"
#include "midi/DeviceManager.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace mirrortest
{
using Bytes = std::vector<uint8_t>;

// The mirror as the request engine will use it, with the two hooks recorded.
class TestMirror : public DeviceManager
{
public:
    using DeviceManager::DeviceManager;

    void onAmpBlockPlaced() override { ++ampPlacements; }
    bool handleResponse(SysExTransaction*) override { return takeEverything; }
    void onPresetChanged(const int16_t location[2]) override
    {
        presetChanges.push_back({location[0], location[1]});
        DeviceManager::onPresetChanged(location);
    }

    bool takeEverything = false;
    int ampPlacements = 0;
    std::vector<std::pair<int16_t, int16_t>> presetChanges;
};

inline juce::MidiMessage status(int answered, int result)
{
    return buildSysExMessage(SYSEX_STATUS_MSG, {(uint8_t) answered, (uint8_t) result}, kr5ModelId);
}

// The first n bytes of a frame.
inline juce::MidiMessage truncated(const juce::MidiMessage& m, size_t n)
{
    auto b = bytesOf(m);
    b.resize(n);
    return messageOf(b);
}

inline Bytes latin1(const char* text, size_t size)
{
    Bytes out(size, 0);
    for (size_t i = 0; i < size && text[i] != 0; ++i)
        out[i] = (uint8_t) text[i];
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes septets(uint32_t value, int groups)
{
    Bytes out;
    appendSeptets(out, value, groups);
    return out;
}

// A mirror over a real effect model, and transactions settled by hand the way
// the engine settles them.
class MirrorFixture : public ::testing::Test
{
protected:
    Kr5EffectManager model;
    TestMirror mirror{nullptr, &model, nullptr};
    std::vector<std::unique_ptr<SysExTransaction>> owned;

    // A step-owned transaction whose request has the function code, with the
    // replies filed; complete when they reach the expected count.
    SysExTransaction* makeTransaction(int function, const std::vector<juce::MidiMessage>& replies,
                                      int64_t expected = -1, const Bytes& requestPayload = {})
    {
        owned.push_back(std::make_unique<SysExTransaction>());
        auto* t = owned.back().get();
        t->setRequest(buildSysExMessage(function, requestPayload, kr5ModelId));
        t->setFlags(SysExTransaction::stepOwned);
        // File every reply, then state the count the engine ended up expecting.
        t->setExpectedCount(std::numeric_limits<uint64_t>::max());
        for (const auto& r : replies)
            t->addResponse(r);
        const auto count = expected < 0 ? replies.size() : (uint64_t) expected;
        t->setExpectedCount(count);
        if (count == replies.size())
            t->setState(SysExTransaction::complete);
        return t;
    }

    // Queues a complete transaction and runs one dispatcher call on it.
    SysExTransaction* decode(int function, const std::vector<juce::MidiMessage>& replies, int64_t expected = -1,
                             const Bytes& requestPayload = {})
    {
        auto* t = makeTransaction(function, replies, expected, requestPayload);
        t->setState(SysExTransaction::complete);
        mirror.submitTransaction(t);
        mirror.processTransactions();
        EXPECT_TRUE(t->hasFlag(SysExTransaction::decoded));
        return t;
    }
};
} // namespace mirrortest
