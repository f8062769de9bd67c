#pragma once

#include "midi/MidiPortSet.h"
#include "midi/QVSAudioDeviceManager.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExTransaction.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// The one MIDI engine. Its thread sends one transaction at a time, files the
// replies into it, settles it, and turns the unit's unsolicited messages into
// flags; its timer keeps the port lists fresh. The message thread submits work
// and polls the take accessors; nothing crosses back into the user interface.
class MidiProcessing : private juce::Thread, public juce::Timer
{
public:
    static MidiProcessing* getInstance();
    // Deletes the instance; getInstance answers nullptr from then on.
    static void deleteInstance();

    // Tests and tools may own an engine of their own.
    MidiProcessing();
    ~MidiProcessing() override;

    MidiPortSet& getPortSet() { return ports; }

    // Remembers the open ports as the ones to keep, marks them present and
    // starts the thread. False, changing nothing else, when no port is open.
    bool startWithOpenPorts();
    // The same without starting the thread, for callers that drive runOneTurn.
    bool adoptOpenPorts();
    // Stops the thread (at most 5000 ms) and clears both present flags. The
    // queue and the transaction in flight stay for a later start.
    void stopEngine();
    bool isEngineRunning() const { return isThreadRunning(); }
    bool isInputPresent() const;
    bool isOutputPresent() const;
    bool isConnected() const;

    // The caller keeps ownership; a null pointer is ignored.
    void submitTransaction(SysExTransaction* transaction);
    int getQueuedCount() const;
    // Takes a transaction back that has not been sent yet: true when it was
    // still waiting in the queue (its queued flag is then clear).
    bool withdrawTransaction(SysExTransaction* transaction);

    // Pausing cancels everything still queued; the transaction in flight is
    // left to finish. Transactions submitted while paused wait for the resume.
    void setPaused(bool shouldBePaused);
    bool isPaused() const { return paused.load(); }

    void setResyncWindow(int milliseconds);
    bool isResyncWindowOn() const;
    // The unit answers a scene change with a resync; that one is not news.
    void ignoreNextResync();
    void setPresetChangeExpected(bool expected);

    // Take-and-clear accessors for the message thread.
    bool takeMidiInActivity() { return ports.takeInActivity(); }
    bool takeMidiOutActivity() { return ports.takeOutActivity(); }
    bool takeTempoBeat();
    bool takeTunerData(int32_t values[3]);
    bool takeLooperState(LooperState& out);
    bool takeKnobBroadcast(KnobBroadcast& out);
    bool takeModifierBroadcast(ModifierBroadcast& out);
    bool takePresetNumber(int16_t number[2], bool& expected);
    bool takeResync();
    // A resync came and has not been taken yet: its window may still hold it.
    bool isResyncPending() const;
    // Until takeResync gives up the pending resync: 0 once it would, negative
    // while none is pending. Nothing tells the message thread when a window
    // ends, so a sleeping tick must know when to look again.
    int msUntilResyncDue() const;
    bool takeEditorDisconnect();
    bool takeStatesChanged();

    // Called on the engine's thread after a turn that gives the message thread
    // something to look at (input filed, a transaction sent or settled, a port
    // gone or back), and when the engine starts or stops. It must only post;
    // empty for none.
    void setNewsListener(std::function<void()> listener);

    // Re-reads the port lists; the timer does this at most every 2000 ms.
    void refreshPortLists() { ports.refreshPortLists(); }

    // One pass of the engine loop without its 1 ms sleep: drain, check and
    // file what arrived, settle the transaction in flight, send the next one,
    // check the ports. The thread calls it; a test may call it instead while
    // the thread is not running, to step the engine deterministically.
    void runOneTurn();

    void timerCallback() override;

    // Replies of one preset dump by model (-1: not a model with preset dumps).
    static int getDumpBaseCount(int model);

private:
    void run() override;
    void turn();
    // A transaction in flight, draining or queued: the loop turns every
    // millisecond only then.
    bool hasWorkInHand() const;
    void dispatch(const juce::MidiMessage& message);
    void dispatchEarlierGeneration(const juce::MidiMessage& message, int function, int inFlightFunction);
    void dispatchLaterGeneration(const juce::MidiMessage& message, int function, int inFlightFunction);
    // Ends the resync-ignore of a scene change with its request.
    void noteSettled(const SysExTransaction* t, int state);
    bool fitsPresetAnswer(int F, int R);
    void fileAnswer(const juce::MidiMessage& message, bool matches);
    void settleInFlight();
    void sendNext();
    void checkPorts();
    bool takeOpenPorts();
    void tellNews();

    SysExTransaction* inFlight = nullptr; // engine thread only
    // The function of the request that last timed out while its late answers
    // are drained; 0 when not draining. Engine thread only, as are the times.
    int drainFunction = 0;
    uint32_t drainStart = 0;
    uint32_t lastOwedAnswer = 0;

    MidiPortSet ports;

    juce::CriticalSection tempoLock;
    bool tempoBeat = false;

    juce::CriticalSection tunerLock;
    bool tunerFlag = false;
    int32_t tunerValues[3] = {};

    juce::CriticalSection looperLock;
    bool looperFlag = false;
    LooperState looperState;

    juce::CriticalSection knobLock;
    bool knobFlag = false;
    KnobBroadcast knobBroadcast;

    juce::CriticalSection modifierLock;
    bool modifierFlag = false;
    ModifierBroadcast modifierBroadcast;

    juce::CriticalSection presetNumberLock;
    bool presetNumberFlag = false;
    int16_t presetNumber[2] = {};
    bool presetChangeExpected = false;

    juce::CriticalSection resyncLock;
    bool resyncFlag = false;
    bool ignoreResync = false;
    bool sceneSettled = false; // the scene request that set ignoreResync completed
    uint32_t sceneSettledTime = 0;
    bool resyncWindowEnabled = false;
    int resyncWindowMs = 0;
    uint32_t lastResyncTime = 0;

    juce::CriticalSection editorDisconnectLock;
    bool editorDisconnect = false;

    juce::CriticalSection statesLock;
    bool statesChanged = false;

    mutable juce::CriticalSection queueLock;
    juce::Array<SysExTransaction*> queue;

    mutable juce::CriticalSection portPresenceLock;
    bool inputPresent = false;
    bool outputPresent = false;
    juce::String wantedInput; // also under portPresenceLock
    juce::String wantedOutput;

    juce::CriticalSection newsLock;
    std::function<void()> newsListener;

    uint32_t lastPortCheck = 0; // engine thread only
    std::atomic<bool> paused{false};

    QVSAudioDeviceManager audioDeviceManager; // never opened

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiProcessing)
    JUCE_DECLARE_NON_COPYABLE(MidiProcessing)
};
