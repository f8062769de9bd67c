#pragma once

#include "midi/SysExFileKind.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// What the Manage view decides about a preset file before it reaches a
// location, kept apart from the window so tests and the fuzzer drive it
// alone. The view adds the boxes and the cells.
namespace PresetFileImport
{
// The UI texts the decisions name.
enum Text : int32_t
{
    textAccepted = 0,
    textSystemBank = 23,
    textCabNotSupported = 24,
    textWrongModel = 27,
    textNotPresets = 29,
    textNotSupported = 58
};

// Files larger than the folder scan reads are not read here either.
int64_t maxFileBytes();

// The whole file in one read; false (out empty) when it is missing, is not a
// regular file, is over the cap or cannot be read. refusal then says which
// file and why, except for a file that is not there at all.
bool loadFile(const juce::File& file, juce::MemoryBlock& out, juce::String& refusal);

// The model byte a file is framed with; 0 when it is not one of ours.
int fileModel(const void* data, size_t size);

// Whether a file may be placed, and otherwise which refusal the user sees,
// tested in this order: system data, several files at once, a single cab, a
// preset of a model the unit cannot read, anything else.
struct Check
{
    int32_t text = textAccepted;
    int modelOfFile = 0; // the model <QVSMODEL> names with textWrongModel
    bool accepted() const { return text == textAccepted; }
};
Check checkFile(const void* data, size_t size, bool multiple, int connectedModel);

// The dump a location takes and its name. A preset is placed only when it
// reads whole with its own model and, framed for the connected unit, with
// that model too: a dump that merely looks like one never reaches the unit.
// Between models 5 and 10 the image is framed again with the connected
// model's byte; any other pair of different models is refused.
struct Placement
{
    juce::MemoryBlock dump;
    juce::String name;
};
bool preparePlacement(const juce::MemoryBlock& data, int connectedModel, Placement& out);
} // namespace PresetFileImport
