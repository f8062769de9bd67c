#pragma once

#include <cstddef>
#include <cstdint>

class SysExHeaderIndex;

// What a .syx file holds, judged by the messages in it.
enum class SysExFileKind : int
{
    Unrecognised = 0,
    Cab = 1,
    Cabs = 2,
    Preset = 3,
    Presets = 4,
    SystemData = 5,
    PresetWithCabs = 6,
    PresetsWithCabs = 7,
    FirmwareUpdate = 8
};

// Only frames carrying the model byte of the first frame are counted.
SysExFileKind classifySysExFile(const uint8_t* data, size_t size);
// The same, from the file's headers searched once by the caller with the
// model byte of its first frame.
SysExFileKind classifySysExFile(const SysExHeaderIndex& file);

// Whether a preset of fileModel may go to a unit of connectedModel: its own
// model, or one whose presets it reads.
bool isPresetModelAccepted(int connectedModel, int fileModel);
