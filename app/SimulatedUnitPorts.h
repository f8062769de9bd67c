#pragma once

#include "sim/SimulatedMidiLink.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>

// Lets a person try the editor on a machine without a unit. When the platform
// lists no MIDI input and no output (a loop-back "through" port aside), the
// simulated unit is added to the platform's ports as a pair named
// "KR5 (simulated)". It stands in while no port was chosen, or the chosen one
// is missing and no other is listed; once a second the editor looks for the
// wanted port and the simulated unit gives way to it (see PortChoice).
// Its answers go out at once, on the thread that sent the request: the unit
// here is never told to delay them, so nothing needs to run while idle. Only
// while its tuner is on a timer lets it sweep the readings.
class SimulatedUnitPorts
{
public:
    // The simulated unit installed over platform, or null when platform lists
    // a port of its own.
    static std::unique_ptr<SimulatedUnitPorts> installWhenNoHardware(std::shared_ptr<MidiPortProvider> platform);

    explicit SimulatedUnitPorts(std::shared_ptr<MidiPortProvider> platform,
                                const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig());
    // Restores the provider that was current before.
    ~SimulatedUnitPorts();

    SimulatedUnit& getUnit() { return unit; }
    SimulatedMidiLink& getLink() { return *link; }
    VirtualMidiPortProvider& getPorts() { return *simulated; }

    // Loop-back ports the platform lists by itself do not count as hardware.
    static bool isHardwarePort(const juce::MidiDeviceInfo& device);

    static constexpr const char* portName = "KR5 (simulated)";

private:
    std::shared_ptr<MidiPortProvider> previous;
    std::shared_ptr<VirtualMidiPortProvider> simulated = std::make_shared<VirtualMidiPortProvider>();
    SimulatedUnit unit;
    std::unique_ptr<SimulatedMidiLink> link;

    class TunerSweep : public juce::Timer
    {
    public:
        explicit TunerSweep(SimulatedUnit& u) : unit(u) {}
        void timerCallback() override { unit.idle(); }

    private:
        SimulatedUnit& unit;
    } tunerSweep{unit};

    JUCE_DECLARE_NON_COPYABLE(SimulatedUnitPorts)
};
