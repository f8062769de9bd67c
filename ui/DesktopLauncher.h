#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Opens a folder or document with the desktop's handler (xdg-open). The path
// is handed over as one argument of an argument vector, never through a
// shell, so no character in it can run anything. Every "open" and "reveal"
// of the editor goes through here; tests put a recorder in its place.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;

    // Starts the handler for an absolute path. When it cannot be started or
    // exits with a failure, a message gives the user the path instead.
    virtual void open(const juce::File& target);

    // The handler's program name, looked up on PATH.
    static constexpr const char* handlerProgram = "xdg-open";

protected:
    // Spawns handlerProgram with target as its one argument; onExit (on the
    // message thread) gets true when it exited with success. False when it
    // could not be started.
    static bool spawn(const juce::File& target, std::function<void(bool ok)> onExit);

    // The message that stands in when the handler fails.
    static void showPathInstead(const juce::File& target);
};

// The process-wide launcher; the desktop's one until a scope replaces it.
DesktopLauncher& desktopLauncher();

class ScopedDesktopLauncher
{
public:
    explicit ScopedDesktopLauncher(DesktopLauncher& replacement);
    ~ScopedDesktopLauncher();

    ScopedDesktopLauncher(const ScopedDesktopLauncher&) = delete;
    ScopedDesktopLauncher& operator=(const ScopedDesktopLauncher&) = delete;

private:
    DesktopLauncher* previous;
};
