/*
 * Both stores change the presets and the edit buffer under the lock and send a resync after
 * releasing it; a refused store changes and sends nothing.
 */
#include "sim/SimulatedUnit.h"

#include "midi/SysExFrame.h"

// What a user does at the unit's own panel besides recalling, and the unit
// state the librarian's checks look at.

void SimulatedUnit::storeFromPanel(int location)
{
    {
        const juce::ScopedLock sl(lock);
        if (! juce::isPositiveAndBelow(location, presetCount))
            return;
        // Cleared before the copy, so the stored preset is unedited too.
        editBufferPreset.edited = false;
        presets[(size_t) location] = editBufferPreset;
        // Prunes only the stored copy; the edit buffer keeps the values of removed blocks.
        prune(presets[(size_t) location]);
        currentPreset = location;
    }
    sendUnsolicited(frame(SYSEX_RESYNC, {}));
}

bool SimulatedUnit::storeImageFromPanel(int location, const juce::MemoryBlock& image)
{
    {
        const juce::ScopedLock sl(lock);
        if (! juce::isPositiveAndBelow(location, presetCount) || image.getSize() != (size_t) imageBytes)
            return false;
        auto stored = presetFromImage(image);
        // The image's exact bytes stay beside the decoded preset.
        stored.rawImage.assign((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize());
        presets[(size_t) location] = stored;
        editBufferPreset = stored;
        currentPreset = location;
    }
    sendUnsolicited(frame(SYSEX_RESYNC, {}));
    return true;
}

bool SimulatedUnit::isMuted() const
{
    const juce::ScopedLock sl(lock);
    return outputsMuted;
}

bool SimulatedUnit::takeMisstore()
{
    bool hit = false;
    // Runs on after a hit, so ruleHits sees every misstore rule.
    for (auto& rule : faults)
        if (rule.kind == Fault::misstore && ruleHits(rule, SYSEX_SAVE_PATCH))
            hit = true;
    return hit;
}
