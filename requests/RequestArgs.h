#pragma once

#include "midi/SysExCodecs.h"
#include "requests/FootswitchRecord.h"
#include "requests/PresetStateMachine.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// The arguments of the requests the user interface starts, one record per
// kind; PresetManager's typed starters copy them into the request.

struct SetParamArgs
{
    uint16_t blockId = 0;
    int16_t paramId = 0;
    uint16_t value = 0;
    int32_t mode = 1; // 2: the parameter's default
};

struct SetParamDirectArgs
{
    uint16_t blockId = 0;
    int16_t paramId = 0;
    float value = 0.0f; // as typed, in the parameter's display units
};

// One parameter of one block to a raw value.
struct ParamValueArgs
{
    uint16_t blockId = 0;
    int16_t paramId = 0;
    uint16_t value = 0;
};

struct BypassBlockArgs
{
    uint16_t blockId = 0;
    uint16_t value = 0; // the bypass parameter's value
};

struct ModifierQueryArgs
{
    int16_t blockId = 0;
    juce::Array<int16_t> modifierIds;
};

struct GraphIndexArgs
{
    uint16_t blockId = 0;
    uint8_t graphIndex = 0;
};

struct ChangeSceneArgs
{
    int16_t scene = 0;
};

struct SetTempoArgs
{
    int bpm = 0; // kept within 0..65535
};

struct SetNameArgs
{
    juce::String name;
};

// A preset location; a change of preset can wait for the unit to report it.
struct PresetNumberArgs
{
    int32_t number = 0;
    bool waitForNumber = false;
};

// A preset image pasted into the edit buffer.
struct PastePresetArgs
{
    juce::MemoryBlock image;
    bool waitForNumber = false;
};

struct FootswitchGridArgs
{
    juce::Array<FootswitchRecord> records;
};

// Parameters read back (value and flags unused).
struct ParamListArgs
{
    juce::Array<ParamSetRequest> params;
};

struct DeleteBlockArgs
{
    uint8_t cell = 0;
};

struct InitializeBlockArgs
{
    uint16_t blockId = 0;
    juce::Array<ParamSetRequest> keep; // set again after the reset
};

struct BlockConnectArgs
{
    juce::Array<BlockConnection> connections;
};

struct BlockSwapArgs
{
    uint16_t blockId = 0;            // the block that lands on the dragged one's cell
    juce::Array<int32_t> placements; // (block id << 16) | cell
    juce::Array<BlockConnection> connections;
};

struct MoveBlockArgs
{
    uint8_t cell = 0;
    int32_t direction = 0; // 0 left, 1 right, 2 up, 3 down
    uint8_t distance = 0;
};
