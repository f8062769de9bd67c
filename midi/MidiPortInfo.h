#pragma once

#include <juce_core/juce_core.h>

// One entry of a port list, and the record of the port that is open.
struct MidiPortInfo
{
    enum Kind
    {
        midiPort = 0,
        serialPort = 1 // never listed: serial links are not offered
    };

    juce::String name;
    juce::String identifier; // the list refresh stores the display name here too
    int kind = midiPort;
    // The framework's device identifier: a device that was unplugged and came
    // back under the same name has a new one.
    juce::String deviceId;
};
