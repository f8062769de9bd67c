/*
 * Plays the tuner and the modifier broadcast of the simulated unit: incoming messages switch the
 * two modes, and readings go out only while the matching mode is on. A tuner reading comes from
 * sendTunerReading or, after a quiet spell, from the sweep that idle advances by at most one step
 * per call. Switching, manual readings and the sweep share one clock mark and step counter, and
 * the senders release the lock before they send.
 */
#include "sim/SimulatedUnit.h"

#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

namespace
{
constexpr int tunerController = 15;
constexpr uint32_t sweepQuietMs = 1000;
constexpr uint32_t sweepStepMs = 120;
} // namespace

bool SimulatedUnit::handleChannelMessage(const juce::MidiMessage& message)
{
    if (message.isSysEx())
        return false;
    if (message.isController() && message.getChannel() == midiChannel &&
        message.getControllerNumber() == tunerController)
    {
        const bool on = message.getControllerValue() >= 64;
        // Latched: a repeated value leaves the flag as it was, a real change raises it.
        tunerSwitched = tunerSwitched || on != tunerOn;
        tunerOn = on;
        lastTunerReading = getMilliClock();
        sweepStep = 0;
    }
    return true;
}

// [on, index]: the unit reports that modifier's position while on.
void SimulatedUnit::answerModifierBroadcast(const ByteReader& q, Answers& out)
{
    modifierBroadcasting = q.u8(6) != 0;
    broadcastModifierIndex = modifierBroadcasting ? (int) (q.u8(7) & 0x7F) : 0;
    answer(out, SYSEX_BROADCAST_MODIFIER, status(SYSEX_BROADCAST_MODIFIER, resultOk));
}

bool SimulatedUnit::isTunerOn() const
{
    const juce::ScopedLock sl(lock);
    return tunerOn;
}

bool SimulatedUnit::sendTunerReading(int note, int string, int cents)
{
    {
        const juce::ScopedLock sl(lock);
        if (! tunerOn)
            return false;
        lastTunerReading = getMilliClock();
        sweepStep = 0;
    }
    sendTunerData(note, string, cents);
    return true;
}

bool SimulatedUnit::isModifierBroadcasting() const
{
    const juce::ScopedLock sl(lock);
    return modifierBroadcasting;
}

int SimulatedUnit::getBroadcastModifierIndex() const
{
    const juce::ScopedLock sl(lock);
    return broadcastModifierIndex;
}

bool SimulatedUnit::sendModifierPosition(int position)
{
    {
        const juce::ScopedLock sl(lock);
        if (! modifierBroadcasting)
            return false;
    }
    sendModifierBroadcast(juce::jlimit(0, 127, position));
    return true;
}

void SimulatedUnit::idle()
{
    int note = 0, string = 0, cents = 0;
    {
        const juce::ScopedLock sl(lock);
        const auto now = getMilliClock();
        // Step 0 means no sweep since the last switch or manual reading, so it waits 1000 ms;
        // later steps come at least 120 ms apart.
        if (! tunerOn || now - lastTunerReading < (sweepStep == 0 ? sweepQuietMs : sweepStepMs))
            return;
        lastTunerReading = now;
        // Up and down through the flat and sharp marks, one note per pass.
        const int span = 100;
        // A pass has 200 steps: step 0 gives 13 cents, step 100 gives 113, step 199 gives 14, and
        // step 200 starts note 1 on string 1.
        const int phase = sweepStep % (2 * span);
        cents = 13 + (phase < span ? phase : 2 * span - phase);
        note = (sweepStep / (2 * span)) % 12;
        string = (sweepStep / (2 * span)) % 6;
        ++sweepStep;
    }
    sendTunerData(note, string, cents);
}
