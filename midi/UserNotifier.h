#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one way from the core (engine, mirror, requests, model) to the user.
// The application implements it with its boxes and cursors; tests install a
// recorder. Nothing here runs a modal loop in its caller: a box asked for
// from inside the editor tick is shown after the tick has returned.
class UserNotifier
{
public:
    virtual ~UserNotifier() = default;

    // A warning box with one button.
    virtual void warn(const juce::String& title, const juce::String& message,
                      const juce::String& buttonText = "OK") = 0;

    // A box that tells of something done, with one button; one without its
    // own shows it as a warning.
    virtual void inform(const juce::String& title, const juce::String& message, const juce::String& buttonText = "OK")
    {
        warn(title, message, buttonText);
    }

    // A question with an OK and a Cancel button; the answer (true for OK)
    // arrives later on the message thread.
    virtual void ask(const juce::String& title, const juce::String& message, const juce::String& okText,
                     const juce::String& cancelText, std::function<void(bool ok)> onAnswer) = 0;

    // The wait cursor while the editor talks to the unit.
    virtual void setBusy(bool shouldShowWaitCursor) = 0;
    virtual bool isBusy() const = 0;
};

// The process-wide notifier. Until one is installed, a quiet one that shows
// nothing (a headless core has no user to tell).
UserNotifier& userNotifier();

// Installs a notifier for the scope of this object and restores the one
// before it afterwards. The notifier must outlive the scope.
class ScopedUserNotifier
{
public:
    explicit ScopedUserNotifier(UserNotifier& replacement);
    ~ScopedUserNotifier();

    ScopedUserNotifier(const ScopedUserNotifier&) = delete;
    ScopedUserNotifier& operator=(const ScopedUserNotifier&) = delete;

private:
    UserNotifier* previous;
};
