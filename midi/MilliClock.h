#pragma once

#include <cstdint>
#include <functional>

// The one millisecond clock every time-out and period reads. Tests replace the
// source so a 3000 ms time-out is checked without sleeping.
uint32_t getMilliClock();

// nullptr restores the real monotonic clock.
void setMilliClockSourceForTesting(std::function<uint32_t()> source);

// True when more than limitMs has passed since then; the unsigned difference
// keeps this right across the counter's wrap.
inline bool hasElapsed(uint32_t now, uint32_t then, uint32_t limitMs)
{
    return (uint32_t) (now - then) > limitMs;
}
