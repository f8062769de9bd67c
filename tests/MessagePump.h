#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop until done holds or limitMs passed.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 8000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
