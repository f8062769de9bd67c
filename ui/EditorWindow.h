#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

class SkinManager;

// The main window as the panes see it: its skin and its change messages.
class EditorWindow
{
public:
    virtual ~EditorWindow() = default;

    // 1 = the pause state changed; read under the window's lock.
    virtual int32_t getChangeCode() const = 0;
    // Where the window's change messages come from.
    virtual juce::ChangeBroadcaster& getChangeBroadcaster() = 0;
    virtual SkinManager& getSkinManager() const = 0;
};
