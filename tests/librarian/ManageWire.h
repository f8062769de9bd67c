#pragma once

#include "../requests/RequestRig.h"
#include "midi/ByteReader.h"
#include "midi/SysExFunctions.h"

// What reached the unit, one word per message of the kinds the Manage view's
// traffic sends: "mute0", "recall3", "dump", "name", "save3", "read3".
inline juce::StringArray manageWire(const RequestRig& rig)
{
    juce::StringArray out;
    const juce::ScopedLock sl(rig.sentLock);
    for (const auto& m : rig.sent)
    {
        const ByteReader r(m.data(), m.size());
        switch (functionOf(m))
        {
        case SYSEX_MUTE:
            out.add("mute" + juce::String(r.u8(6)));
            break;
        case SYSEX_RECALL_PATCH:
            out.add("recall" + juce::String(r.presetNumber(6)));
            break;
        case SYSEX_PATCH_END:
            out.add("dump");
            break;
        case SYSEX_SET_NAME:
            out.add("name");
            break;
        case SYSEX_SAVE_PATCH:
            out.add("save" + juce::String(r.presetNumber(6)));
            break;
        case SYSEX_PATCH_DUMP:
            out.add("read" + juce::String(r.presetNumber(6)));
            break;
        default:
            break;
        }
    }
    return out;
}
