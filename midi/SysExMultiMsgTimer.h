#pragma once

#include "midi/MidiProcessing.h"
#include "midi/SysExSplitter.h"
#include "midi/SysExTransaction.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>

// Sends an image of concatenated frames (a .syx preset) one frame at a time,
// each only after the unit acknowledged the one before, and stops at the first
// refusal, silence or missing output. Message thread only.
class SysExMultiMsgTimer : private juce::Timer
{
public:
    enum State
    {
        idle = 0,
        running = 1,
        runningToo = 2, // never entered; readers treat it like running
        abandoned = 3,  // destroyed while running
        complete = 4,
        refused = 5,
        noOutput = 6,
        failed = 7 // a frame timed out, found no output, was cancelled, or the image held no frame
    };

    SysExMultiMsgTimer() = default;
    ~SysExMultiMsgTimer() override;

    void setEngine(MidiProcessing* engine);

    // Ignored while busy. model selects the frames: 0xFE any model, 0xFF any SysEx.
    void load(const uint8_t* data, int size, uint8_t model);
    // Sends the loaded image from its beginning; ignored while busy.
    void start();

    int getState() const;
    bool isBusy() const;
    int getSentCount() const;
    int getMessageCount() const { return messageCount; }
    int getRefusalResult() const { return refusalResult; }
    double getProgress() const { return progress; }

    // One tick; the timer calls it every millisecond while running. Tests may
    // call it directly.
    void timerCallback() override;

private:
    void finish(int newState);

    double progress = 0.0;
    juce::WeakReference<MidiProcessing> engine;
    SysExSplitter splitter;
    int messageCount = 0;

    mutable juce::CriticalSection stateLock;
    int state = idle;

    mutable juce::CriticalSection sendLock;
    int sentCount = 0;

    juce::CriticalSection intervalLock;
    int tickIntervalMs = 0;

    int refusalResult = 0;

    juce::CriticalSection pendingLock;
    std::unique_ptr<SysExTransaction> pending;

    int defaultTimeOutMs = (int) transactionTimeOutMs;

    JUCE_DECLARE_NON_COPYABLE(SysExMultiMsgTimer)
};
