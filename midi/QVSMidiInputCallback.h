#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class MidiPortSet;

// Runs on the platform's MIDI thread: it only hands what arrives to the port
// set's input buffer. Everything else happens on the engine thread.
class QVSMidiInputCallback : public juce::MidiInputCallback
{
public:
    explicit QVSMidiInputCallback(MidiPortSet* owner) : portSet(owner) {}
    ~QVSMidiInputCallback() override = default;

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    // Fragments of a long SysEx are not used: the whole message follows.
    void handlePartialSysexMessage(juce::MidiInput*, const juce::uint8*, int, double) override {}

private:
    MidiPortSet* portSet;
};
