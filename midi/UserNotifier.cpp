/*
 * Holds one process-wide pointer to the notifier in use, at first a quiet one; ScopedUserNotifier
 * swaps it and puts back what it found, so nested scopes must end in reverse order.
 */
#include "midi/UserNotifier.h"

namespace
{
class QuietNotifier final : public UserNotifier
{
public:
    void warn(const juce::String&, const juce::String&, const juce::String&) override {}
    // The callback is dropped uncalled, so no answer comes from this one.
    void ask(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
             std::function<void(bool)>) override
    {
    }
    void setBusy(bool shouldShowWaitCursor) override { busy = shouldShowWaitCursor; }
    bool isBusy() const override { return busy; }

private:
    bool busy = false;
};

UserNotifier*& installed()
{
    static QuietNotifier quiet;
    static UserNotifier* current = &quiet;
    return current;
}
} // namespace

UserNotifier& userNotifier()
{
    return *installed();
}

ScopedUserNotifier::ScopedUserNotifier(UserNotifier& replacement) : previous(installed())
{
    installed() = &replacement;
}

ScopedUserNotifier::~ScopedUserNotifier()
{
    installed() = previous;
}
