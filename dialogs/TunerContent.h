#pragma once

#include "ui/UnfinishedOverlay.h"
#include "ui/PaneTransactionQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class MidiProcessing;

// The tuner overlay: switches the unit's tuner on while it shows and reads the
// readings the engine collects.
class TunerContent : public UnfinishedOverlay
{
public:
    TunerContent();
    ~TunerContent() override;

    // Sends tuner on to the unit's channel and shows the overlay.
    void show(int midiChannel);
    // Sends tuner off and hides the overlay.
    void hide();
    // Every timer tick, visible or not: the readings while visible, and one
    // finished on/off message retired.
    void pollTunerData();
    // An on/off message waits to be retired by the tick.
    bool hasTickWork() const { return outgoing.size() > 0; }

    void openOverlay(const OverlayOpening& opening) override { show(opening.midiChannel); }
    void closeOverlay() override { hide(); }

    int getMidiChannel() const { return midiChannel; }
    size_t getOutgoingCount() const { return outgoing.size(); }

    MidiProcessing* midiProcessing = nullptr;

    int noteIndex = 0;
    int stringIndex = 0;
    int cents = 0;
    juce::String noteText;

private:
    void leave() override { hide(); }
    juce::String detail() const override;
    void sendTunerEnable(bool on);

    int midiChannel = 0;
    PaneTransactionQueue outgoing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TunerContent)
};
