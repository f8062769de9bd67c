#pragma once

#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <atomic>
#include <functional>
#include <memory>

// Plugs a simulated unit into virtual ports: one input and one output device
// of the same name, as a USB unit shows up. Unplugging takes both away, as
// pulling the cable does; the editor's open ports then go dead.
class SimulatedMidiLink
{
public:
    SimulatedMidiLink(SimulatedUnit& unit, std::shared_ptr<VirtualMidiPortProvider> provider,
                      const juce::String& portName = "KR5 Simulator");
    ~SimulatedMidiLink();

    void plugIn();
    void unplug();
    bool isPluggedIn() const { return plugged.load(); }
    // Pulls the cable once the unit has taken n more messages from the editor.
    void unplugAfter(int messages);

    const juce::String& getPortName() const { return portName; }

    // Sees every message the editor sends, before the unit takes it. Set it
    // before any traffic; it runs on the sending thread.
    std::function<void(const juce::MidiMessage&)> onMessageFromEditor;

private:
    void fromEditor(const juce::MidiMessage& message);

    SimulatedUnit& unit;
    std::shared_ptr<VirtualMidiPortProvider> provider;
    juce::String portName;
    std::atomic<bool> plugged{false};
    std::atomic<int> messagesUntilUnplug{-1};

    JUCE_DECLARE_NON_COPYABLE(SimulatedMidiLink)
};
