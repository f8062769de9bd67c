#pragma once

#include "midi/MidiPortProvider.h"

#include <functional>

// The platform's ports, asked for only while the system's MIDI sequencer
// exists. Without one, the sound system prints an error on every probe, and
// the port check probes every second; a missing sequencer is logged once,
// and again only after it came back and went away. A device that appears is
// found at the next probe, as before.
class SequencerCheckedPortProvider : public MidiPortProvider
{
public:
    using Log = std::function<void(const juce::String&)>;

    SequencerCheckedPortProvider(std::shared_ptr<MidiPortProvider> platform, std::function<bool()> sequencerPresent,
                                 Log log);

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                             juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override;

    // Whether this machine's sequencer device exists (Linux: /dev/snd/seq;
    // elsewhere always).
    static bool systemSequencerExists();

private:
    bool sequencerPresent();

    std::shared_ptr<MidiPortProvider> platform;
    std::function<bool()> isPresent;
    Log log;
    juce::CriticalSection lock;
    bool missingLogged = false;
};
