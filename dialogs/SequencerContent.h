#pragma once

#include "ui/UnfinishedOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// The step-sequencer overlay of the Controllers block. Its sliders come with
// its own issue; here: closing, and following the link and the pause.
class SequencerContent : public UnfinishedOverlay, public juce::ChangeListener
{
public:
    SequencerContent();
    ~SequencerContent() override;

    void show();
    void close();

    // Every control but the labels; labels stay readable whatever the link.
    void setControlsEnabled(bool enabled);

    void openOverlay(const OverlayOpening&) override { show(); }
    void closeOverlay() override { close(); }
    juce::Array<juce::Component*> getOverlayControls() const override { return controls; }
    void setOverlayControlsEnabled(bool enabled) override { setControlsEnabled(enabled); }

    // The main window's change messages: code 1 means the pause state changed.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void windowChanged(int32_t changeCode, bool paused);

    // Reads the main window's change code under the window's lock, and the
    // engine's pause flag; set by whoever registers this as the window's
    // listener.
    std::function<int32_t()> readWindowChangeCode;
    std::function<bool()> isCommunicationPaused;

    // The overlay's controls, owned by the overlay's children.
    juce::Array<juce::Component*> controls;

    static constexpr int32_t pauseStateChanged = 1;

private:
    void leave() override { close(); }
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SequencerContent)
};
