#pragma once

// Mouse clicks and key presses handed to the window's peer, so they travel
// the component tree the way the X server's events do: hit-testing, mouse
// listeners, focus on click, and keys to whatever holds the focus.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace PeerInput
{
inline void pump(int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A press and release at the centre of the component (or at the given point
// inside it). Button is one of the mouse button modifier flags; extra holds
// keys such as Ctrl. Each click is its own: no double click with the last.
inline bool click(juce::Component& c, int button = juce::ModifierKeys::leftButtonModifier, int extra = 0,
                  std::optional<juce::Point<int>> at = std::nullopt)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 2000;
    const auto local = at.value_or(c.getLocalBounds().getCentre());
    const auto position = peer->globalToLocal(c.localPointToGlobal(local).toFloat());
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(extra);
    peer->handleMouseEvent(source, position, juce::ModifierKeys(extra), pressure, orientation, time);
    peer->handleMouseEvent(source, position, juce::ModifierKeys(extra | button), pressure, orientation, time + 1);
    // No message loop between press and release: the X server's pointer query
    // would forget keys this test holds only in the framework's record.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(extra | button);
    peer->handleMouseEvent(source, position, juce::ModifierKeys(extra), pressure, orientation, time + 60);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    pump(20);
    return true;
}

// Two clicks at the centre, close enough together to count as a double click.
inline bool doubleClick(juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
    const auto at = peer->globalToLocal(c.getScreenBounds().getCentre().toFloat());
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    auto time = juce::Time::currentTimeMillis() + 100000;
    for (int i = 0; i < 2; ++i)
    {
        peer->handleMouseEvent(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), pressure, 0.0f,
                               time += 40);
        peer->handleMouseEvent(source, at, juce::ModifierKeys(), pressure, 0.0f, time += 40);
    }
    pump(20);
    return true;
}

// A key pressed in the window: to the focused component and up its parents.
inline bool press(juce::Component& anyInWindow, const juce::KeyPress& key)
{
    auto* peer = anyInWindow.getPeer();
    if (peer == nullptr)
        return false;
    const bool used = peer->handleKeyPress(key);
    pump(20);
    return used;
}
} // namespace PeerInput
