/*
 * Builds a closed loop in one process: a request started on the manager goes through the engine
 * and the link to the simulated unit, and the answers come back the same way. A target starts a
 * request, passes its id to run(), then calls checkSentFrames() on the bytes recorded on the way.
 * The clock, the port provider and the current model id are set outside the rig, so a second rig
 * alive at the same time would take them over from the first.
 */
#pragma once

// The request engine over the MIDI engine and the simulated unit on virtual
// ports, for targets that follow outside bytes up to what reaches the unit.
// The engine thread does not run: run() steps it, so every input replays.
#include "midi/MidiPortProvider.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/ShellHooks.h"
#include "midi/SysExFrame.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"
#include "sim/SimulatedMidiLink.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace UnitRigClock
{
// Not reset by a new rig: a later one in the same process goes on from the time the last one
// reached.
inline std::atomic<uint32_t> now{1000};
}

struct UnitRig
{
    explicit UnitRig(int model) : unit(configOf(model))
    {
        setMilliClockSourceForTesting([] { return UnitRigClock::now.load(); });
        setMidiPortProvider(provider);
        currentModelId = (uint8_t) model;
        link = std::make_unique<SimulatedMidiLink>(unit, provider);
        // Set before plugIn(), so the record starts with the first message. The lambda holds this,
        // so the rig must stay at its address.
        link->onMessageFromEditor = [this](const juce::MidiMessage& m)
        {
            const auto* p = m.getRawData();
            sent.emplace_back(p, p + m.getRawDataSize());
        };
        link->plugIn();
        engine = std::make_unique<MidiProcessing>();
        engine->getPortSet().openInput(link->getPortName());
        engine->getPortSet().openOutput(link->getPortName());
        engine->adoptOpenPorts();
        manager = std::make_unique<PresetManager>(engine.get(), &effects, nullptr, nullptr);
        registerSupportedDevices(*manager);
        manager->firmware.model = (uint8_t) model;
    }

    ~UnitRig()
    {
        // Users go before what they use: the manager holds a raw pointer to the engine. Resetting
        // them here, not by member order, keeps sent alive for a message recorded during teardown,
        // as sent is the first member destroyed.
        manager.reset();
        engine.reset();
        link.reset();
    }

    static SimulatedUnit::Config configOf(int model)
    {
        auto c = SimulatedUnit::defaultConfig();
        c.model = model;
        return c;
    }

    // Ticks until the request has ended, as the editor's timer would.
    void run(RequestId id, int limit = 3000)
    {
        // An id that is already inactive skips the loop. The default limit lets 3000 * 10 = 30000
        // ms of simulated time pass.
        for (int i = 0; i < limit && manager->isRequestActive(id); ++i)
        {
            manager->processRequests(false);
            manager->deliverNotification();
            manager->multiMessageSender.timerCallback();
            engine->timerCallback();
            engine->runOneTurn();
            engine->runOneTurn();
            unit.pump();
            UnitRigClock::now += 10;
        }
        if (manager->isRequestActive(id))
        {
            std::fprintf(stderr, "request %d never ended: %d sent, sender %d, %d of %d\n", (int) id, (int) sent.size(),
                         manager->multiMessageSender.getState(), manager->multiMessageSender.getSentCount(),
                         manager->multiMessageSender.getMessageCount());
            // Aborting makes a request that hangs count as a crash of the target.
            std::abort();
        }
    }

    // Every message that reached the unit is one whole frame of ours.
    void checkSentFrames() const
    {
        for (const auto& m : sent)
        {
            const ByteReader r(m.data(), m.size());
            int ends = 0;
            for (auto b : m)
                ends += b == 0xF7 ? 1 : 0;
            // The size test comes first, so the others see only messages of minimum length. Two
            // frames joined in one message also end in F7, but give ends == 2 and fail.
            if (m.size() < (size_t) kSysExMinFrameSize || ! hasOurHeader(r) || m.back() != 0xF7 || ends != 1)
            {
                std::fprintf(stderr, "a message of %d bytes that is no whole frame reached the unit\n", (int) m.size());
                std::abort();
            }
        }
    }

    juce::ScopedJuceInitialiser_GUI messageManager; // timers and change messages need one
    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    SimulatedUnit unit;
    std::unique_ptr<SimulatedMidiLink> link;
    std::unique_ptr<MidiProcessing> engine;
    Kr5EffectManager effects;
    std::unique_ptr<PresetManager> manager;
    std::vector<std::vector<uint8_t>> sent;
};
