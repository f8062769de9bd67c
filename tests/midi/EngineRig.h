#pragma once

#include "TestSupport.h"
#include "midi/MidiPortProvider.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "sim/SimulatedMidiLink.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <memory>
#include <vector>

// A MIDI engine wired to the simulated unit over virtual ports, with the
// clock replaced. The engine thread is not started: tests step the engine with
// turn(), so every run sees the same order of events.
struct EngineRig
{
    explicit EngineRig(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig())
        : modelScope(config.model), unit(config)
    {
        link = std::make_unique<SimulatedMidiLink>(unit, provider);
        engine = std::make_unique<MidiProcessing>();
        engine->getPortSet().openInput(link->getPortName());
        engine->getPortSet().openOutput(link->getPortName());
        engine->adoptOpenPorts();
    }

    ~EngineRig()
    {
        engine.reset();
        link.reset();
    }

    void turn(int turns = 1)
    {
        for (int i = 0; i < turns; ++i)
            engine->runOneTurn();
    }

    // A request to the unit as a step would build it.
    std::unique_ptr<SysExTransaction> request(int function, const std::vector<uint8_t>& payload = {},
                                              uint64_t expected = 1)
    {
        auto t = std::make_unique<SysExTransaction>();
        t->setRequest(buildSysExMessage(function, payload, currentModelId.load()));
        t->setExpectedCount(expected);
        return t;
    }

    // Hands raw bytes to the editor's input as if the unit had sent them.
    void inject(const std::vector<uint8_t>& bytes) { provider->deliver(link->getPortName(), messageOf(bytes)); }

    // A frame of the unit's model with a correct checksum.
    std::vector<uint8_t> frameOf(int function, const std::vector<uint8_t>& payload, int model = -1)
    {
        return sysExFrame(function, payload, model < 0 ? unit.getModel() : model);
    }

    FakeClock clock;
    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    ScopedPortProvider providerScope{provider};
    ScopedModelId modelScope;
    SimulatedUnit unit;
    std::unique_ptr<SimulatedMidiLink> link;
    std::unique_ptr<MidiProcessing> engine;
};
