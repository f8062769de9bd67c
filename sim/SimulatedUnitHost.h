#pragma once

#include "sim/SimulatedMidiLink.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <juce_core/juce_core.h>

#include <memory>

// Everything it takes to run the editor against the simulated unit instead of
// hardware: virtual ports made the current port provider, the unit plugged in
// under its port name, and a thread that lets delayed answers out on time, as
// a platform's MIDI thread would deliver them. Gone with the object.
class SimulatedUnitHost : private juce::Thread
{
public:
    explicit SimulatedUnitHost(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig());
    ~SimulatedUnitHost() override;

    SimulatedUnit& getUnit() { return unit; }
    SimulatedMidiLink& getLink() { return *link; }
    const juce::String& getPortName() const { return link->getPortName(); }

private:
    void run() override;

    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    SimulatedUnit unit;
    std::unique_ptr<SimulatedMidiLink> link;

    JUCE_DECLARE_NON_COPYABLE(SimulatedUnitHost)
};
