/*
 * Joins a simulated unit to a pair of virtual ports: the unit's replies go to the provider under
 * the port name, and what the editor sends goes to the unit. The sender is set before the ports
 * appear, so the first message can already be answered.
 */
#include "sim/SimulatedMidiLink.h"

SimulatedMidiLink::SimulatedMidiLink(SimulatedUnit& u, std::shared_ptr<VirtualMidiPortProvider> p,
                                     const juce::String& name)
    : unit(u), provider(std::move(p)), portName(name)
{
    // Replies find the editor through the provider, whatever happens to us.
    unit.setSender(
        [weak = std::weak_ptr<VirtualMidiPortProvider>(provider), name](const juce::MidiMessage& m)
        {
            if (auto strong = weak.lock())
                strong->deliver(name, m);
        });
    plugIn();
}

SimulatedMidiLink::~SimulatedMidiLink()
{
    unplug();
    unit.setSender(nullptr);
}

void SimulatedMidiLink::plugIn()
{
    // exchange lets one caller through, so a second plugIn adds no second pair.
    if (plugged.exchange(true))
        return;
    provider->addInputDevice(portName);
    provider->addOutputDevice(portName, [this](const juce::MidiMessage& m) { fromEditor(m); });
}

void SimulatedMidiLink::unplug()
{
    if (! plugged.exchange(false))
        return;
    provider->removeInputDevice(portName);
    provider->removeOutputDevice(portName);
}

void SimulatedMidiLink::unplugAfter(int messages)
{
    messagesUntilUnplug.store(messages);
}

void SimulatedMidiLink::fromEditor(const juce::MidiMessage& message)
{
    if (onMessageFromEditor)
        onMessageFromEditor(message);
    unit.receive(message);
    // After unplugAfter(2) the unit still takes the second message, then the ports go. At 0 or
    // below nothing is counted.
    if (messagesUntilUnplug.load() > 0 && --messagesUntilUnplug == 0)
        unplug();
}
