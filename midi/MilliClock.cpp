/*
 * Reads milliseconds from a replaceable source, or from JUCE's counter while none is set.
 */
#include "midi/MilliClock.h"

#include <juce_core/juce_core.h>

namespace
{
juce::CriticalSection& clockLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::function<uint32_t()>& clockSource()
{
    static std::function<uint32_t()> source;
    return source;
}
} // namespace

uint32_t getMilliClock()
{
    {
        // Held while the source runs, so another thread cannot replace it in mid-call.
        const juce::ScopedLock sl(clockLock());
        if (clockSource())
            return clockSource()();
    }
    return juce::Time::getMillisecondCounter();
}

void setMilliClockSourceForTesting(std::function<uint32_t()> source)
{
    const juce::ScopedLock sl(clockLock());
    clockSource() = std::move(source);
}
