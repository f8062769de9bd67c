#pragma once

#include "ui/PaneTransactionQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class PresetManager;
class SysExTransaction;

// What the effect page sends on its own: "Set Param" with the values that
// could not go out while it ran, the subset reads, and its own messages
// (knob and looper reports, control changes) until the engine is done with
// them.
class EffectParamTraffic
{
public:
    // block 0 = nothing.
    struct ParkedChange
    {
        uint16_t blockId = 0;
        int16_t parameterId = 0;
        int32_t value = 0;
    };

    // Starts "Set Param"; false, nothing started, while it runs. A value of
    // that parameter still waiting is then stale and dropped.
    bool startSetParam(PresetManager* manager, uint16_t blockId, int16_t parameterId, uint16_t value, int mode);
    // The newest of each parameter waits, the longest waiting first.
    void park(uint16_t blockId, int16_t parameterId, int32_t value);
    // Hands out and removes the longest waiting.
    bool takeParked(ParkedChange& out);
    void clearParked();
    bool isParked(uint16_t blockId, int16_t parameterId) const;
    // The longest waiting, or an empty record.
    ParkedChange firstParked() const;
    size_t parkedCount() const { return parked.size(); }
    // The longest waiting goes out once "Set Param" is idle and no end code
    // waits to be heard.
    void sendParked(PresetManager* manager);

    // Each item: block id | parameter id << 16.
    static void startSubsetQuery(PresetManager* manager, const juce::Array<int32_t>& items);

    // Needs both ports; nothing goes out without them.
    void submit(PresetManager* manager, const juce::MidiMessage& message);
    void sendControlChange(PresetManager* manager, int controller, int value);
    void retireOldest(const std::function<void(const SysExTransaction&)>& settled)
    {
        transactions.retireOldest(settled);
    }
    size_t pendingCount() const { return transactions.size(); }
    bool hasWork() const { return transactions.size() > 0 || ! parked.empty(); }

private:
    std::vector<ParkedChange> parked;
    PaneTransactionQueue transactions;
};
