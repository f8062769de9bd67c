#include "dialogs/TunerContent.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"

namespace
{
const char* const noteNames[] = {"A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab"};
constexpr int tunerController = 15;
} // namespace

TunerContent::TunerContent() : UnfinishedOverlay("Tuner") {}

TunerContent::~TunerContent() = default;

void TunerContent::show(int channel)
{
    midiChannel = channel;
    sendTunerEnable(true);
    cents = noteIndex = stringIndex = 0;
    noteText.clear();
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    reportShown();
}

void TunerContent::hide()
{
    sendTunerEnable(false);
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportClosed();
}

void TunerContent::pollTunerData()
{
    if (midiProcessing != nullptr && ! midiProcessing->isPaused() && isVisible())
    {
        int32_t values[3] = {};
        if (midiProcessing->takeTunerData(values))
        {
            noteIndex = values[0];
            stringIndex = values[1];
            cents = values[2];
            noteText = (noteIndex >= 0 && noteIndex < (int) std::size(noteNames)) ? noteNames[noteIndex] : "";
            repaint();
        }
    }

    outgoing.retireOldest();
}

juce::String TunerContent::detail() const
{
    return noteText.isEmpty() ? juce::String() : noteText + "  " + juce::String(cents) + " cents";
}

void TunerContent::sendTunerEnable(bool on)
{
    if (midiProcessing == nullptr)
        return;
    auto* t = new SysExTransaction();
    t->setTimeOut(3000);
    t->setExpectedCount(0);
    t->setControlChange(juce::jlimit(1, 16, midiChannel), tunerController, on ? 0x7F : 0x01);
    outgoing.submit(*midiProcessing, t);
}
