/*
 * Gives the simulator tests a unit whose answers are collected in a vector, plus helpers that
 * build and check frames. The sender set in the constructor appends to out; ask() and send() empty
 * it before they pass a message on, so out then holds the answers since that request, late ones
 * included.
 */
#pragma once

#include "TestSupport.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimulatedUnit.h"

#include <vector>

namespace simtest
{
using Bytes = std::vector<uint8_t>;

// Talks to a unit directly and keeps what it sends back.
struct UnitProbe
{
    // The sender keeps the address of this probe, so a probe has to stay where it was built.
    explicit UnitProbe(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig()) : unit(config)
    {
        unit.setSender([this](const juce::MidiMessage& m) { out.push_back(bytesOf(m)); });
    }

    std::vector<Bytes> ask(int function, const Bytes& payload = {}, int model = 10)
    {
        out.clear();
        unit.receive(buildSysExMessage(function, payload, model));
        return out;
    }

    std::vector<Bytes> send(const Bytes& frameBytes)
    {
        out.clear();
        unit.receive(messageOf(frameBytes));
        return out;
    }

    SimulatedUnit unit;
    std::vector<Bytes> out;
};

inline Bytes statusFrame(int function, int result, int model = 10)
{
    return sysExFrame(SYSEX_STATUS_MSG, {(uint8_t) function, (uint8_t) result}, model);
}

inline bool hasGoodChecksum(const Bytes& b)
{
    // Eight bytes are the least a checked frame has: six of header, checksum and F7.
    return b.size() >= 8 && b.back() == 0xF7 && sysExChecksum(b.data(), b.size() - 2) == b[b.size() - 2];
}

// The 32 name bytes the unit keeps for a name: blank padded.
inline Bytes nameField(const juce::String& name)
{
    // Longer names are cut at 32; "My Tone" gets 25 blanks after it.
    Bytes field(32, ' ');
    for (int i = 0; i < name.length() && i < 32; ++i)
        field[(size_t) i] = (uint8_t) name[i];
    return field;
}

inline Bytes septets(uint32_t value, int groups)
{
    Bytes out;
    appendSeptets(out, value, groups);
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace simtest
