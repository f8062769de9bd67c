/*
 * Compares the calling thread with the message thread and passes a mismatch to one process-wide
 * handler.
 */
#include "midi/MessageThreadCheck.h"

#include <juce_events/juce_events.h>

namespace
{
std::function<void(const char*)>& handler()
{
    // Built on first use, so neither caller depends on static initialisation order.
    static std::function<void(const char*)> h;
    return h;
}
} // namespace

void checkMessageThread(const char* entryPoint)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        return;
    jassertfalse;
    if (auto& h = handler())
        h(entryPoint);
}

void setWrongThreadHandler(std::function<void(const char* entryPoint)> h)
{
    handler() = std::move(h);
}
