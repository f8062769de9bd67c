// Arbitrary byte streams through the MIDI engine's input path while one
// transaction is in flight: frame checks, reply matching and the decoding of
// unsolicited messages on the engine's side.
#include "midi/MidiPortProvider.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExSplitter.h"
#include "sim/SimulatedMidiLink.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace
{
std::atomic<uint32_t> fakeNow{1000};

// A unit that answers nothing, so every reply the engine sees is fuzz input.
struct Rig
{
    Rig()
    {
        setMilliClockSourceForTesting([] { return fakeNow.load(); });
        setMidiPortProvider(provider);
        unit.addFault({SimulatedUnit::Fault::silent});
        link = std::make_unique<SimulatedMidiLink>(unit, provider);
        currentModelId = 5;
        engine = std::make_unique<MidiProcessing>();
        engine->getPortSet().openInput(link->getPortName());
        engine->getPortSet().openOutput(link->getPortName());
        engine->adoptOpenPorts();
    }

    juce::ScopedJuceInitialiser_GUI messageManager; // the engine's timer needs one
    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    SimulatedUnit unit{SimulatedUnit::defaultConfig()};
    std::unique_ptr<SimulatedMidiLink> link;
    std::unique_ptr<MidiProcessing> engine;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    if (size < 2)
        return 0;

    SysExTransaction transaction;
    transaction.setRequest(buildSysExMessage(data[0] & 0x7F, {}, 5));
    transaction.setExpectedCount(data[1] % 4);
    rig.engine->submitTransaction(&transaction);
    rig.engine->runOneTurn();

    // The rest as the messages the unit sent: cut before every F0.
    SysExSplitter splitter;
    splitter.load(data + 2, (int) size - 2, 0xFF);
    juce::MemoryBlock message;
    for (int n = 0; n < 256 && splitter.next(message); ++n)
    {
        const juce::MidiMessage m(message.getData(), (int) message.getSize(), 0.0);
        rig.provider->deliver(rig.link->getPortName(), m);
        message.reset();
        rig.engine->runOneTurn();
    }

    int32_t tuner[3];
    LooperState looper;
    KnobBroadcast knobs;
    ModifierBroadcast modifier;
    int16_t preset[2];
    bool expected = false;
    rig.engine->takeTempoBeat();
    rig.engine->takeTunerData(tuner);
    rig.engine->takeLooperState(looper);
    if (rig.engine->takeKnobBroadcast(knobs) && knobs.count > KnobBroadcast::maxEntries)
        __builtin_trap();
    rig.engine->takeModifierBroadcast(modifier);
    rig.engine->takePresetNumber(preset, expected);
    rig.engine->takeResync();
    rig.engine->takeEditorDisconnect();
    rig.engine->takeStatesChanged();

    // Let the transaction go before it leaves scope.
    for (int i = 0; i < 4 && transaction.isQueued(); ++i)
    {
        fakeNow += 3001;
        rig.engine->runOneTurn();
    }
    if (transaction.isQueued())
        __builtin_trap(); // the engine must always let go
    return 0;
}
