#pragma once

// Mouse clicks and key presses handed to the window's peer, so they travel
// the component tree the way the X server's events do: hit-testing, mouse
// listeners, focus on click, and keys to whatever holds the focus.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

// A press at the centre of one component, moved in steps to the centre of
// another and released there, with the keys in extra held throughout;
// whileDragging runs before the release.
inline bool drag(juce::Component& from, juce::Component& to, int extra = 0,
                 const std::function<void()>& whileDragging = {})
{
    auto* peer = from.getPeer();
    if (peer == nullptr || to.getPeer() != peer)
        return false;
    static juce::int64 time = juce::Time::currentTimeMillis() + 1000000;
    time += 2000;
    const auto inPeer = [peer](juce::Component& c)
    { return peer->globalToLocal(c.localPointToGlobal(c.getLocalBounds().getCentre()).toFloat()); };
    const auto start = inPeer(from), end = inPeer(to);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    const juce::ModifierKeys keys(extra), held(extra | juce::ModifierKeys::leftButtonModifier);
    // The framework's record of the keys is set before each event, as the
    // X server's events set it; no message loop runs in between.
    juce::ModifierKeys::currentModifiers = keys;
    peer->handleMouseEvent(source, start, keys, pressure, orientation, time);
    juce::ModifierKeys::currentModifiers = held;
    peer->handleMouseEvent(source, start, held, pressure, orientation, time += 10);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step)
    {
        juce::ModifierKeys::currentModifiers = held;
        peer->handleMouseEvent(source, start + (end - start) * ((float) step / steps), held, pressure, orientation,
                               time += 20);
    }
    if (whileDragging)
        whileDragging();
    juce::ModifierKeys::currentModifiers = held;
    peer->handleMouseEvent(source, end, keys, pressure, orientation, time += 20);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    pump(20);
    return true;
}

// Two clicks at the centre (or at the given point inside), close enough
// together to count as a double click.
inline bool doubleClick(juce::Component& c, std::optional<juce::Point<int>> inside = std::nullopt)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
    const auto at =
        peer->globalToLocal(c.localPointToGlobal(inside.value_or(c.getLocalBounds().getCentre())).toFloat());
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
