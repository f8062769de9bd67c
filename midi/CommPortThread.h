#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The serial counterpart of a MIDI port. No serial port is ever listed, so
// nothing creates one; it stays so a serial link can be added without touching
// the port set's shape.
class CommPortThread : public juce::Thread
{
public:
    CommPortThread(const juce::String& portName, juce::MidiInputCallback* callback);
    ~CommPortThread() override;

    void run() override {}

    const juce::String& getPortName() const { return portName; }
    int getBaudRate() const { return baudRate; }

private:
    juce::MidiInputCallback* inputCallback;
    juce::String portName;
    int baudRate = 9600;
    int pollIntervalMs = 100;
    juce::MidiBuffer buffer;
    juce::CriticalSection bufferLock;
};
