#pragma once

#include "dialogs/SkinnedOverlay.h"
#include "ui/PaneTransactionQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class MidiProcessing;

// The tuner: switches the unit's tuner on while it shows, off when it
// closes, and draws the note, the string and the pitch the unit reports.
class TunerContent : public SkinnedOverlay
{
public:
    explicit TunerContent(const SkinManager* skin = nullptr);
    ~TunerContent() override;

    // Sends tuner on to the unit's channel and shows the overlay.
    void show(int midiChannel);
    // Sends tuner off and hides the overlay.
    void hide();
    // Every timer tick, visible or not: the readings while visible and not
    // paused, and at most one finished on/off message retired.
    void pollTunerData();
    // An on/off message waits to be retired by the tick.
    bool hasTickWork() const { return outgoing.size() > 0; }

    void openOverlay(const OverlayOpening& opening) override { show(openingOf<TunerOpening>(opening).midiChannel); }
    void closeOverlay() override { hide(); }

    int getMidiChannel() const { return midiChannel; }
    size_t getOutgoingCount() const { return outgoing.size(); }

    // The note and string texts of the unit's indexes; empty beyond the tables.
    static juce::String noteTextOf(int noteIndex);
    static juce::String stringTextOf(int stringIndex);

    // Where the pitch shows: one bar (or the lit centre box) and the markers.
    struct Geometry
    {
        juce::Rectangle<int> centreBox;
        int spacing = 0;
        int centY = 0;
        int centWidth = 0;
        int centHeight = 0;
    };
    struct Marks
    {
        juce::Rectangle<int> bar; // the centre box when in tune
        bool inTune = false;
        bool flatMarker = false;
        bool sharpMarker = false;
    };
    static Marks marksFor(int cents, const Geometry& g);

    // The engine the readings come from and the on/off messages go through.
    void setMidiProcessing(MidiProcessing* midi) { midiProcessing = midi; }

    // The last reading; 63 cents is in tune.
    int getCents() const { return cents; }
    void setCents(int newCents) { cents = newCents; }
    const juce::String& getNoteText() const { return noteText; }
    const juce::String& getStringText() const { return stringText; }

    const Geometry& getGeometry() const { return geometry; }

    // A text the skin places and styles.
    struct TextBox
    {
        juce::Rectangle<int> bounds;
        juce::Font font;
        bool hasFont = false;
        float size = 12.0f;
        juce::uint32 colour = 0xFFFFFF00;
    };

private:
    MidiProcessing* midiProcessing = nullptr;

    int noteIndex = 0;
    int stringIndex = 0;
    int cents = 0; // 63 in tune
    juce::String noteText;
    juce::String stringText;

    // The skin's values ("TunerDialog").
    TextBox noteBox, stringBox;
    Geometry geometry;
    juce::uint32 centreBoxColour = 0xFFFFFF00;
    juce::uint32 centColour = 0xFFFFFF00;
    juce::Point<int> flatCorners[4]; // top left, top right, bottom right, bottom left
    juce::Point<int> sharpCorners[4];
    juce::uint32 flatColour = 0;
    juce::uint32 sharpColour = 0;

    void leave() override { hide(); }
    void paintContent(juce::Graphics& g) override;
    void pauseChanged(bool) override {}
    void readSkin();
    void sendTunerEnable(bool on);

    int midiChannel = 0;
    PaneTransactionQueue outgoing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TunerContent)
};
