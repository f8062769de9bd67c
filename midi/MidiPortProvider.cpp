/*
 * Wraps the framework's MIDI devices in the port interfaces and keeps the one provider that port
 * sets share. An open call passes the device identifier to the framework and hands back an owning
 * wrapper, or null. The shared provider is built on the first get and can be swapped at run time;
 * one lock covers both.
 */
#include "midi/MidiPortProvider.h"

#include "midi/SequencerCheckedPortProvider.h"

namespace
{
class SystemInputPort : public MidiInputPort
{
public:
    explicit SystemInputPort(std::unique_ptr<juce::MidiInput> in) : input(std::move(in)) {}
    // Delivery ends before the device is released, even when the owner never called stop().
    ~SystemInputPort() override { input->stop(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class SystemOutputPort : public MidiOutputPort
{
public:
    explicit SystemOutputPort(std::unique_ptr<juce::MidiOutput> out) : output(std::move(out)) {}
    void sendMessageNow(const juce::MidiMessage& message) override { output->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

juce::CriticalSection& providerLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::shared_ptr<MidiPortProvider>& currentProvider()
{
    static std::shared_ptr<MidiPortProvider> provider;
    return provider;
}
} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiPortProvider::getInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> SystemMidiPortProvider::getOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> SystemMidiPortProvider::openInput(const juce::String& identifier,
                                                                 juce::MidiInputCallback* callback)
{
    auto in = juce::MidiInput::openDevice(identifier, callback);
    // No wrapper is made around a null device, so the wrappers can use their pointer unchecked.
    if (in == nullptr)
        return nullptr;
    return std::make_unique<SystemInputPort>(std::move(in));
}

std::unique_ptr<MidiOutputPort> SystemMidiPortProvider::openOutput(const juce::String& identifier)
{
    auto out = juce::MidiOutput::openDevice(identifier);
    if (out == nullptr)
        return nullptr;
    return std::make_unique<SystemOutputPort>(std::move(out));
}

std::shared_ptr<MidiPortProvider> getMidiPortProvider()
{
    const juce::ScopedLock sl(providerLock());
    // Tested and filled under the lock, so two threads asking first get the same provider.
    if (currentProvider() == nullptr)
        currentProvider() = std::make_shared<SequencerCheckedPortProvider>(
            std::make_shared<SystemMidiPortProvider>(), SequencerCheckedPortProvider::systemSequencerExists,
            [](const juce::String& line) { juce::Logger::writeToLog(line); });
    return currentProvider();
}

void setMidiPortProvider(std::shared_ptr<MidiPortProvider> provider)
{
    const juce::ScopedLock sl(providerLock());
    // Null empties the slot, and the next get builds a fresh default.
    currentProvider() = std::move(provider);
}
