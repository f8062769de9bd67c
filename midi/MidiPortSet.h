#pragma once

#include "midi/CommPortThread.h"
#include "midi/MidiPortInfo.h"
#include "midi/MidiPortProvider.h"
#include "midi/QVSMidiInputCallback.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

// The engine's view of the MIDI ports: the lists of what is available, the
// one input and one output that are open, and the buffer the input callback
// fills. Ports are chosen by their whole name (ignoring case): the first
// listed port of that name that opens wins.
class MidiPortSet
{
public:
    MidiPortSet();
    ~MidiPortSet();

    bool openInput(const juce::String& wanted);
    bool openOutput(const juce::String& wanted);
    // False when nothing was open.
    bool closeInput();
    bool closeOutput();

    // Re-reads both lists from the port provider.
    void refreshPortLists();

    juce::Array<MidiPortInfo> getInputList() const;
    juce::Array<MidiPortInfo> getOutputList() const;
    // An entry beyond the end reads as empty.
    MidiPortInfo getInputEntry(int index) const;
    MidiPortInfo getOutputEntry(int index) const;
    // True when an entry carries exactly this name (case matters).
    bool isInputListed(const juce::String& name) const;
    bool isOutputListed(const juce::String& name) const;
    // The open port's device is in the list under its name and identifier,
    // so not one that went away and came back.
    bool isOpenInputStillListed() const;
    bool isOpenOutputStillListed() const;

    // Empty texts when nothing is open.
    MidiPortInfo getOpenInput() const;
    MidiPortInfo getOpenOutput() const;
    bool isInputOpen() const;
    bool isOutputOpen() const;

    // Sends at once; false when no output is open. Sets the output activity.
    bool sendNow(const juce::MidiMessage& message);

    // Input callback side (platform MIDI thread).
    void appendIncoming(const juce::MidiMessage& message);
    // Called on the platform's MIDI thread after each message is buffered, so
    // the engine need not poll for input. Set before any port opens.
    void setIncomingListener(std::function<void()> listener) { incomingListener = std::move(listener); }
    // Engine side: moves everything received so far into out, in order.
    void drainInput(juce::Array<juce::MidiMessage>& out);

    bool takeInActivity();
    bool takeOutActivity();

private:
    static juce::Array<MidiPortInfo> toPortList(const juce::Array<juce::MidiDeviceInfo>& devices);

    // Held by whoever closes or opens ports: the message thread, or the engine
    // thread during its port check.
    mutable juce::CriticalSection portLock;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
    std::unique_ptr<CommPortThread> serialPort; // never created
    QVSMidiInputCallback inputCallback{this};

    juce::CriticalSection inputBufferLock;
    juce::MidiBuffer inputBuffer;
    std::function<void()> incomingListener;

    juce::CriticalSection inActivityLock;
    bool inActivity = false;
    juce::CriticalSection outActivityLock;
    bool outActivity = false;

    mutable juce::CriticalSection openInputLock;
    MidiPortInfo openInputRecord;
    mutable juce::CriticalSection openOutputLock;
    MidiPortInfo openOutputRecord;

    mutable juce::CriticalSection inputListLock;
    juce::Array<MidiPortInfo> inputList;
    mutable juce::CriticalSection outputListLock;
    juce::Array<MidiPortInfo> outputList;

    JUCE_DECLARE_NON_COPYABLE(MidiPortSet)
};
