#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// One running editor per lock folder; the application keeps the lock beside
// its settings file, so another user's editor, or one started on other
// settings, never stops this one. Beside the lock lies a pipe on which a
// start that was stopped asks the running editor to come forward.
class InstanceLock : private juce::AsyncUpdater
{
public:
    // Tries to take the lock "<name>.lock" in folder, creating the folder.
    InstanceLock(const juce::File& folder, const juce::String& name);
    ~InstanceLock() override;

    bool isHeld() const { return lockHandle >= 0; }
    // Not held because another holder has it (rather than because the file
    // could not be made).
    bool isHeldByAnother() const { return heldByAnother; }
    juce::File getLockFile() const { return lockFile; }

    // Holder only: onKnock runs on the message thread after a later start
    // knocked (knocks close together run it once).
    void listen(std::function<void()> onKnock);

    // Not held: tells the holder that a start was stopped. False when no
    // holder listens.
    bool knock() const;

    // $XDG_RUNTIME_DIR when it names an existing absolute folder, else fallback.
    static juce::File folderFor(const juce::File& fallback);

private:
    class Listener;

    void handleAsyncUpdate() override;

    juce::File lockFile, knockPipe;
    int lockHandle = -1;
    bool heldByAnother = false;
    std::function<void()> onKnock;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE(InstanceLock)
};
