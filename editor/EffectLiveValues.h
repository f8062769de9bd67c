#pragma once

#include "midi/SysExCodecs.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

class EffectManager;

// What the unit reports on its own while a page shows: knob positions, the
// looper's transport and the effect's response curve, and the ids of the
// controls waiting for a re-read.
class EffectLiveValues
{
public:
    // What a reported 7-bit position means for a switch, and for a list of
    // itemCount entries (equal steps over the travel).
    static uint16_t toggleValueAt(uint8_t position);
    static uint16_t dropDownValueAt(int itemCount, uint8_t position);

    bool isBroadcastOn() const { return broadcastOn; }
    void setBroadcastOn(bool on) { broadcastOn = on; }

    bool isLooperReporting() const { return looperReporting; }
    void setLooperReporting(bool on) { looperReporting = on; }
    // Writes a transport report into the looper's values of that set: each
    // bit as its own weight, as the unit reports it, and the position. True
    // when the looper had no values before.
    static bool storeLooperState(EffectManager& model, int set, const LooperState& state);

    // The unit's curve words (fourteen bits, signed) as points from -1 to 1.
    const float* decodeGraph(const int32_t* words);
    const std::array<float, 128>& getGraphCurve() const { return graphCurve; }

    void addRefreshIds(const juce::Array<int16_t>& ids) { refreshIds.addArray(ids); }
    void addRefreshId(int16_t id) { refreshIds.add(id); }
    const juce::Array<int16_t>& getRefreshIds() const { return refreshIds; }
    void clearRefreshIds() { refreshIds.clearQuick(); }

private:
    bool broadcastOn = false;
    bool looperReporting = false;
    std::array<float, 128> graphCurve{};
    juce::Array<int16_t> refreshIds;
};
