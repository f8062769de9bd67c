#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// What a widget tells its owner, typed. It arrives on the message thread
// after the call that caused it, so the owner never acts inside the widget's
// own mouse or key call; a newer word replaces one not yet heard, as the
// change messages it replaces did.
template <typename Value> class WidgetEvent : private juce::AsyncUpdater
{
public:
    WidgetEvent() = default;
    ~WidgetEvent() override { cancelPendingUpdate(); }

    void setCallback(std::function<void(Value)> newCallback) { callback = std::move(newCallback); }

    void post(Value value)
    {
        pending = value;
        triggerAsyncUpdate();
    }

    // Heard in this call, for an owner that must act before the widget goes
    // on; a word still on its way is superseded.
    void send(Value value)
    {
        cancelPendingUpdate();
        pending = value;
        handleAsyncUpdate();
    }

    // A word still on its way is heard now, for a caller that must see its
    // effect before it goes on.
    void deliverPending() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override
    {
        // Copies: the owner may delete the widget, and this with it.
        const auto value = pending;
        if (auto call = callback)
            call(value);
    }

    std::function<void(Value)> callback;
    Value pending{};

    JUCE_DECLARE_NON_COPYABLE(WidgetEvent)
};
