#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

// The result state an overlay reports to its owner: written under its own
// lock and announced with an asynchronous change message, so the owner reads
// it in its change callback.
class OverlayState : public juce::ChangeBroadcaster
{
public:
    int32_t getState() const
    {
        const juce::ScopedLock sl(stateLock);
        return state;
    }

    // Back to idle without telling anyone: the owner has taken the result.
    void clearState()
    {
        const juce::ScopedLock sl(stateLock);
        state = 0;
    }

protected:
    void announceState(int32_t newState)
    {
        {
            const juce::ScopedLock sl(stateLock);
            state = newState;
        }
        sendChangeMessage();
    }

private:
    mutable juce::CriticalSection stateLock;
    int32_t state = 0;
};
