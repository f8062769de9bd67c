#pragma once

#include "ui/OverlayId.h"
#include "ui/UnfinishedOverlay.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MidiProcessing;

// The preferences overlay. Its pages come with their own issue; what exists
// here is showing it and following the link state.
class PreferencesDialogContent : public UnfinishedOverlay
{
public:
    PreferencesDialogContent();
    ~PreferencesDialogContent() override;

    // Refreshes every page and shows the overlay with keyboard focus.
    void show();
    // Hidden, no longer taking keyboard focus.
    void close();
    // The port indicators and the pages that depend on the link.
    void refreshMidiStatus();
    // Tells the owner that a setting the page widgets follow has changed.
    void reportSettingChanged(PreferenceChange what) { reportValue((int) what); }

    void openOverlay(const OverlayOpening&) override { show(); }
    void closeOverlay() override { close(); }

    MidiProcessing* midiProcessing = nullptr;
    // The link state the pages last showed.
    bool inputPresent = false;
    bool outputPresent = false;

private:
    void leave() override { close(); }
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreferencesDialogContent)
};
