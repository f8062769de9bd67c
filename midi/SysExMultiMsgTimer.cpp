#include "midi/SysExMultiMsgTimer.h"

#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

SysExMultiMsgTimer::~SysExMultiMsgTimer()
{
    stopTimer();
    {
        const juce::ScopedLock sl(stateLock);
        if (state == running || state == runningToo)
            state = abandoned;
    }
    const juce::ScopedLock pl(pendingLock);
    // The engine may still hold the last frame; freeing it under the engine's
    // feet would be worse than keeping it. An engine already gone (it goes
    // first at the program's end) holds nothing any more.
    auto* holder = engine.get();
    if (pending != nullptr && pending->isQueued() && holder != nullptr && ! holder->withdrawTransaction(pending.get()))
        pending.release();
}

void SysExMultiMsgTimer::setEngine(MidiProcessing* newEngine)
{
    const juce::ScopedLock pl(pendingLock);
    engine = newEngine;
}

void SysExMultiMsgTimer::load(const uint8_t* data, int size, uint8_t model)
{
    if (data == nullptr)
        return;
    const juce::ScopedLock sl(stateLock);
    if (state == running || state == runningToo)
        return;
    splitter.load(data, size, model);
    messageCount = splitter.getMessageCount();
    const juce::ScopedLock cl(sendLock);
    sentCount = 0;
}

void SysExMultiMsgTimer::start()
{
    // Same order as a tick: pending lock, then state lock.
    const juce::ScopedLock pl(pendingLock);
    const juce::ScopedLock sl(stateLock);
    if (state == running || state == runningToo)
        return;
    {
        const juce::ScopedLock il(intervalLock);
        tickIntervalMs = 1;
    }
    {
        const juce::ScopedLock cl(sendLock);
        sentCount = 0;
    }
    splitter.rewind();
    // Not queued any more: every way the last run ended let go of it.
    pending.reset();
    refusalResult = 0;
    progress = 0.0;
    state = running;
    startTimer(tickIntervalMs);
}

int SysExMultiMsgTimer::getState() const
{
    const juce::ScopedLock sl(stateLock);
    return state;
}

bool SysExMultiMsgTimer::isBusy() const
{
    const int s = getState();
    return s == running || s == runningToo;
}

int SysExMultiMsgTimer::getSentCount() const
{
    const juce::ScopedLock cl(sendLock);
    return sentCount;
}

void SysExMultiMsgTimer::finish(int newState)
{
    stopTimer();
    const juce::ScopedLock sl(stateLock);
    state = newState;
}

void SysExMultiMsgTimer::timerCallback()
{
    const juce::ScopedLock pl(pendingLock);
    if (engine == nullptr || getState() != running)
        return;

    int pendingState = -1;
    bool outputMissing = false;
    bool noFrame = false;
    bool sendNext = true;

    if (pending != nullptr)
    {
        pendingState = pending->getEffectiveState();
        sendNext = false;
        if (pendingState == SysExTransaction::complete)
        {
            refusalResult = findRefusal(*pending);
            if (refusalResult == 0)
            {
                pending.reset();
                sendNext = true;
            }
        }
    }

    if (sendNext && ! engine->isOutputPresent())
    {
        outputMissing = true;
    }
    else if (sendNext)
    {
        juce::MemoryBlock frame;
        if (splitter.next(frame) && frame.getSize() > 0)
        {
            pending = makeTransaction(juce::MidiMessage(frame.getData(), (int) frame.getSize()), 1, 0,
                                      (uint32_t) defaultTimeOutMs);
            engine->submitTransaction(pending.get());
            const juce::ScopedLock cl(sendLock);
            ++sentCount;
        }
        else
        {
            noFrame = true;
        }
    }

    const int size = splitter.getImageSize();
    progress = size > 0 ? (double) splitter.getReadOffset() / size : 0.0;
    if (noFrame && getSentCount() == 0)
    {
        // Nothing in the image to send is no success.
        finish(failed);
    }
    else if (splitter.getReadOffset() >= size && pending == nullptr)
    {
        progress = 0.999;
        finish(complete);
    }
    else if (refusalResult != 0)
    {
        finish(refused);
    }
    else if (pendingState == SysExTransaction::timedOut || pendingState == SysExTransaction::cancelled)
    {
        // A frame cancelled by a pause gets no acknowledgement: end rather than wait.
        finish(failed);
    }
    else if (outputMissing)
    {
        finish(noOutput);
    }
}
