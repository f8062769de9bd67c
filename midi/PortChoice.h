#pragma once

#include "midi/MidiPortInfo.h"

// Which listed port one side of the link opens, from the name the settings
// hold. A port the user chose is taken by its whole name and by nothing else:
// two units of one kind differ only in a number at the end of their names.
// Fresh settings hold the default name, which finds the first port whose name
// contains it. The stand-in (the simulated unit) takes the place of the port
// only while nothing else could: no choice made, or no port listed at all.
struct PortChoice
{
    // The listed port to open by its whole name; empty for none.
    juce::String name;
    // name is the stand-in's, in place of the port the settings want.
    bool standIn = false;
    // The chosen port that is not listed, for the user to see what the editor
    // waits for; empty when nothing is missing.
    juce::String awaited;
};

struct StandInPort
{
    // The stand-in's port name. Stored in the settings it is no choice of a
    // unit: on a machine that lists hardware it falls back to the default.
    juce::String name;
    // Whether it may stand in for a missing port.
    bool mayStandIn = false;
};

// False for an empty name and for "<< none >>" in any spelling.
bool isConfiguredPort(const juce::String& name);

// Loop-back ports the platform lists by itself are nobody's unit.
bool isLoopBackPort(const juce::String& name);

PortChoice choosePort(const juce::String& stored, const juce::String& defaultName, const StandInPort& standIn,
                      const juce::Array<MidiPortInfo>& listed);
