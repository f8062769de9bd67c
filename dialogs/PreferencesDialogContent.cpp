#include "dialogs/PreferencesDialogContent.h"

#include "midi/MidiProcessing.h"

PreferencesDialogContent::PreferencesDialogContent() = default;

PreferencesDialogContent::~PreferencesDialogContent() = default;

void PreferencesDialogContent::show()
{
    refreshMidiStatus();
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void PreferencesDialogContent::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
}

void PreferencesDialogContent::refreshMidiStatus()
{
    const bool in = midiProcessing != nullptr && midiProcessing->isInputPresent();
    const bool out = midiProcessing != nullptr && midiProcessing->isOutputPresent();
    if (in == inputPresent && out == outputPresent)
        return;
    inputPresent = in;
    outputPresent = out;
    repaint();
}

void PreferencesDialogContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
