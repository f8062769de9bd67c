#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// A .syx file cut into its preset dumps, with the names and number texts the
// preset list shows for them: entry i of each array belongs to preset i.
struct SysExBankFile
{
    juce::OwnedArray<juce::MemoryBlock> presets;
    juce::StringArray names;   // empty where a dump carries no readable name
    juce::StringArray numbers; // from the first displayed number, two blanks after
};

// Far above a full bank of dumps; a larger file is not one of ours and is not
// read into memory.
constexpr juce::int64 maxSysExBankFileBytes = 64 * 1024 * 1024;

// The model byte of a file of our frames, else 0.
int sysExFileModel(const juce::MemoryBlock& data);

// The name a preset dump carries in its first data message; empty when the
// dump is too short to hold the whole name or is not laid out as a dump.
juce::String decodePresetDumpName(const juce::MemoryBlock& dump);

void splitSysExBankFile(const juce::MemoryBlock& data, int fileModel, int firstDisplayedNumber, SysExBankFile& out);
