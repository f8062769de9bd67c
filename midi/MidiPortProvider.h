#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// An open input port. Messages go to the callback it was opened with, from
// start() until stop() or destruction, on whatever thread the port delivers on.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// An open output port.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
};

// Where the engine finds MIDI ports: the platform's devices in the product,
// virtual ports in tests and when the editor runs without a unit. Everything
// above this layer behaves the same over both.
class MidiPortProvider
{
public:
    virtual ~MidiPortProvider() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;

    // Open by device identifier; null when the device is gone or refuses.
    virtual std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                                     juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) = 0;
};

// The platform's MIDI devices through the framework.
class SystemMidiPortProvider : public MidiPortProvider
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                             juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override;
};

// The provider every port set uses. Starts as the system provider (probed only
// while a sequencer exists: SequencerCheckedPortProvider); nullptr
// restores it. Holders keep their own reference, so a swap never pulls a
// provider out from under a port that is still open.
std::shared_ptr<MidiPortProvider> getMidiPortProvider();
void setMidiPortProvider(std::shared_ptr<MidiPortProvider> provider);
