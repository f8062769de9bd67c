#pragma once

#include <cstdint>

// What a writer of one location learns of the unit's preset reports while its
// write runs: the first other preset the unit reported (one recalled at its
// panel, say), and whether its "Manage Preset" run ended before any store went
// out because of it. PresetManager::watchPresetReports hands one out; the
// engine keeps only a weak reference, so the watch ends when its last owner
// (the writer, the run's arguments) lets go of it.
struct PresetReportWatch
{
    int32_t location = -1;
    int32_t otherPreset = -1; // -1: none reported
    bool storeWithheld = false;
};
