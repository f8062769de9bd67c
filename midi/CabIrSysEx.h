#pragma once

#include "midi/SysExCodecs.h"

#include <juce_core/juce_core.h>

#include <cstdint>

struct SystemInfo;

// User cabinet dumps: a start message naming the slot and the value count,
// data messages with the 32-bit samples, an end message with their XOR.

constexpr int kCabIrSampleCount = 2048;     // samples of one cabinet
constexpr int kCabIrRebuildCapacity = 8192; // sample buffer of the rebuilder

// Bytes of a dump of kCabIrSampleCount samples addressed to the model.
int getCabIrDumpSize(int model);

// Decodes a cabinet dump into samples, which holds capacity values. False for
// an empty, malformed or inconsistent file and for one carrying more values
// than capacity; nothing is written past capacity.
bool unpackCabIrSysEx(const juce::MemoryBlock& file, uint32_t* samples, size_t capacity);

// How rebuildCabIrSysEx reads its index.
constexpr int32_t cabSlotFromFirstUser = 1;
constexpr int32_t cabSlotAsGiven = 2;

// Decodes the file and writes a new dump of its first kCabIrSampleCount
// samples for the device's model into out. The slot follows the mode:
// cabSlotFromFirstUser counts index from the first user slot, cabSlotAsGiven
// gives the slot itself (models 5 and 10 always address slot 0). systemWord0 and systemWord1 are the first
// two words of the unit's system information (word 1: factory cabinets). On
// failure out holds zeros of the dump's length.
bool rebuildCabIrSysEx(const juce::MemoryBlock& file, int32_t mode, int32_t index, const FirmwareInfo& device,
                       uint16_t systemWord0, uint16_t systemWord1, juce::MemoryBlock& out);

// The same with the unit's system information as the mirror holds it.
bool rebuildCabIrSysEx(const juce::MemoryBlock& file, int32_t mode, int32_t index, const FirmwareInfo& device,
                       const SystemInfo& system, juce::MemoryBlock& out);
