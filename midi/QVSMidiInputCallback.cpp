/*
 * Passes each whole MIDI message on to the port set, if any.
 */
#include "midi/QVSMidiInputCallback.h"

#include "midi/MidiPortSet.h"

void QVSMidiInputCallback::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (portSet != nullptr)
        portSet->appendIncoming(message);
}
