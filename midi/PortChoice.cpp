#include "midi/PortChoice.h"

namespace
{
const char* const noPort = "<< none >>";
} // namespace

bool isConfiguredPort(const juce::String& name)
{
    return name.isNotEmpty() && ! name.equalsIgnoreCase(noPort);
}

bool isLoopBackPort(const juce::String& name)
{
    return name.containsIgnoreCase("through");
}

PortChoice choosePort(const juce::String& stored, const juce::String& defaultName, const StandInPort& standIn,
                      const juce::Array<MidiPortInfo>& listed)
{
    if (! isConfiguredPort(stored))
        return {};
    const auto isStandIn = [&standIn](const juce::String& name)
    { return standIn.name.isNotEmpty() && name.equalsIgnoreCase(standIn.name); };
    bool standInListed = false, otherListed = false;
    for (const auto& entry : listed)
    {
        if (entry.kind != MidiPortInfo::midiPort)
            continue;
        if (entry.name.equalsIgnoreCase(stored))
            return {entry.name, false, {}};
        if (isStandIn(entry.name))
            standInListed = true;
        else if (! isLoopBackPort(entry.name))
            otherListed = true;
    }
    const bool mayStandIn = standIn.mayStandIn && standInListed;
    const PortChoice standingIn{standIn.name, true, {}};
    if (stored.equalsIgnoreCase(defaultName) || isStandIn(stored))
    {
        for (const auto& entry : listed)
            if (entry.kind == MidiPortInfo::midiPort && ! isStandIn(entry.name) &&
                entry.name.containsIgnoreCase(defaultName))
                return {entry.name, false, {}};
        return mayStandIn ? standingIn : PortChoice{};
    }
    if (mayStandIn && ! otherListed)
        return {standIn.name, true, stored};
    return {{}, false, stored};
}
