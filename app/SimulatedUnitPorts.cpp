/*
 * Puts a simulated MIDI port pair behind the same provider interface as the platform's ports. The
 * constructor links the unit to its virtual ports and then makes a combined provider the current
 * one; from there, listing joins both sides and opening is routed by identifier. The destructor
 * puts the earlier provider back before it takes the link down.
 */
#include "app/SimulatedUnitPorts.h"

#include "midi/PortChoice.h"

namespace
{
// The platform's ports with the simulated pair after them. Identifiers tell
// which side opens a port.
class CombinedPortProvider : public MidiPortProvider
{
public:
    CombinedPortProvider(std::shared_ptr<MidiPortProvider> platformPorts,
                         std::shared_ptr<VirtualMidiPortProvider> simulatedPorts)
        : platform(std::move(platformPorts)), simulated(std::move(simulatedPorts))
    {
    }

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override
    {
        auto all = platform->getInputDevices();
        all.addArray(simulated->getInputDevices());
        return all;
    }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override
    {
        auto all = platform->getOutputDevices();
        all.addArray(simulated->getOutputDevices());
        return all;
    }
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        // The simulated list is searched at each open, and an identifier it does not hold goes to
        // the platform, which also answers for unknown ones.
        if (isListed(simulated->getInputDevices(), identifier))
            return simulated->openInput(identifier, callback);
        return platform->openInput(identifier, callback);
    }
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override
    {
        if (isListed(simulated->getOutputDevices(), identifier))
            return simulated->openOutput(identifier);
        return platform->openOutput(identifier);
    }

private:
    static bool isListed(const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier)
    {
        for (const auto& d : devices)
            if (d.identifier == identifier)
                return true;
        return false;
    }

    std::shared_ptr<MidiPortProvider> platform;
    std::shared_ptr<VirtualMidiPortProvider> simulated;
};
} // namespace

bool SimulatedUnitPorts::isHardwarePort(const juce::MidiDeviceInfo& device)
{
    return ! isLoopBackPort(device.name);
}

std::unique_ptr<SimulatedUnitPorts>
SimulatedUnitPorts::installWhenNoHardware(std::shared_ptr<MidiPortProvider> platform)
{
    // One hardware port in either list is enough to do without the simulation, so a machine with
    // just a MIDI input gets null.
    for (const auto& list : {platform->getInputDevices(), platform->getOutputDevices()})
        for (const auto& d : list)
            if (isHardwarePort(d))
                return nullptr;
    return std::make_unique<SimulatedUnitPorts>(std::move(platform));
}

// The current provider is remembered before it is replaced below; it need not be the platform
// passed in.
SimulatedUnitPorts::SimulatedUnitPorts(std::shared_ptr<MidiPortProvider> platform, const SimulatedUnit::Config& config)
    : previous(getMidiPortProvider()), unit(config)
{
    // While the tuner is on, the timer calls the unit's idle every 40 ms, about 25 times a second.
    unit.onTunerSwitched = [this](bool on)
    {
        if (on)
            tunerSweep.startTimer(40);
        else
            tunerSweep.stopTimer();
    };
    link = std::make_unique<SimulatedMidiLink>(unit, simulated, portName);
    setMidiPortProvider(std::make_shared<CombinedPortProvider>(std::move(platform), simulated));
}

SimulatedUnitPorts::~SimulatedUnitPorts()
{
    // Restored first, so ports opened from now on no longer go through the combined provider.
    setMidiPortProvider(previous);
    link.reset();
    tunerSweep.stopTimer();
}
