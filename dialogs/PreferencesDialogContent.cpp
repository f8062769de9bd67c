#include "dialogs/PreferencesDialogContent.h"

#include "midi/MidiProcessing.h"

PreferencesDialogContent::PreferencesDialogContent() : UnfinishedOverlay("Preferences") {}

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
