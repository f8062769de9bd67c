#pragma once

#include "midi/MidiPortProvider.h"

#include <functional>
#include <memory>

// MIDI ports that exist only in this process: something plays the far side of
// each device (the simulated unit, or a test). Messages the editor sends on a
// virtual output go to that device's sink, on the sending thread; messages the
// far side delivers go to every started input port of the device, on the
// delivering thread, as a platform's MIDI thread would call the callback.
class VirtualMidiPortProvider : public MidiPortProvider
{
public:
    using Sink = std::function<void(const juce::MidiMessage&)>;

    VirtualMidiPortProvider();
    ~VirtualMidiPortProvider() override;

    // A device the editor can open as its input. The identifier defaults to a
    // text derived from the name.
    void addInputDevice(const juce::String& name, const juce::String& identifier = {});
    // A device the editor can open as its output; what it sends goes to sink.
    void addOutputDevice(const juce::String& name, Sink sink, const juce::String& identifier = {});
    // Unplugs a device: it leaves the lists, its open ports go dead (sent
    // messages are lost, nothing is delivered) and it never comes back under
    // the same identifier, as a replugged USB device gets a new one.
    void removeInputDevice(const juce::String& name);
    void removeOutputDevice(const juce::String& name);
    // Makes opening the device fail, as a port held by another program does.
    void setRefuseOpen(const juce::String& name, bool refuse);

    // Hands a message to every started input port of the named device. False
    // when none listens.
    bool deliver(const juce::String& inputName, const juce::MidiMessage& message);

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                             juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};
