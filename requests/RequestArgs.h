#pragma once

#include "midi/ModifierRecord.h"
#include "midi/SysExCodecs.h"
#include "requests/FootswitchRecord.h"
#include "requests/PresetReportWatch.h"
#include "requests/RequestTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The arguments of the requests the editor starts, one record per kind. A
// record names the request it starts (request), so PresetManager::start finds
// the request and its starter row from the record's type alone.

struct BlockConnection
{
    uint8_t sourceCell = 0;
    uint8_t destinationCell = 0;
    uint8_t flag = 0;
};

struct BlockClipboard
{
    int16_t blockId = 0;
    juce::MemoryBlock block; // the block's parameter image
    std::vector<ModifierRecord> modifiers;
};

struct SetParamArgs
{
    static constexpr RequestId request = requestSetParam;
    uint16_t blockId = 0;
    int16_t paramId = 0;
    uint16_t value = 0;
    int32_t mode = 1; // 2: the parameter's default
};

struct SetParamDirectArgs
{
    static constexpr RequestId request = requestSetParamDirect;
    uint16_t blockId = 0;
    int16_t paramId = 0;
    float value = 0.0f; // as typed, in the parameter's display units
};

// One parameter of one block to a raw value.
struct SetTempoToUseArgs
{
    static constexpr RequestId request = requestSetTempoToUse;
    uint16_t blockId = 0;
    int16_t paramId = 0;
    uint16_t value = 0;
};

// The bypass of a block: in the current scene, or (SceneBlockBypassArgs) in
// every scene, coming back to the current one.
template <RequestId id> struct BypassArgs
{
    static constexpr RequestId request = id;
    uint16_t blockId = 0;
    uint16_t value = 0; // the bypass parameter's value
};
using BypassBlockArgs = BypassArgs<requestBypassBlock>;
using SceneBlockBypassArgs = BypassArgs<requestSceneBlockBypass>;

struct ModifierQueryArgs
{
    static constexpr RequestId request = requestModifierIdQueryValues;
    int16_t blockId = 0;
    juce::Array<int16_t> modifierIds;
};

struct GraphIndexArgs
{
    static constexpr RequestId request = requestQueryEffectGraphIndex;
    uint16_t blockId = 0;
    uint8_t graphIndex = 0;
};

struct ChangeSceneArgs
{
    static constexpr RequestId request = requestChangeScene;
    int16_t scene = 0;
};

struct SetTempoArgs
{
    static constexpr RequestId request = requestSetTempo;
    int bpm = 0; // kept within 0..65535
};

struct SetNameArgs
{
    static constexpr RequestId request = requestSetName;
    juce::String name;
};

// A preset location; a change of preset can wait for the unit to report it.
// Change and recall also empty the scene clipboard, which belongs to the
// preset left.
template <RequestId id> struct PresetLocationArgs
{
    static constexpr RequestId request = id;
    int32_t number = 0;
    bool waitForNumber = false;
};
using ChangePresetArgs = PresetLocationArgs<requestChangePreset>;
using SavePresetArgs = PresetLocationArgs<requestSavePreset>;
using RecallPresetArgs = PresetLocationArgs<requestRecallPreset>;

// A preset image pasted into the edit buffer.
struct PastePresetArgs
{
    static constexpr RequestId request = requestPastePreset;
    juce::MemoryBlock image;
    bool waitForNumber = false;
};

struct FootswitchGridArgs
{
    static constexpr RequestId request = requestSetFootswitchGrid;
    juce::Array<FootswitchRecord> records;
};

// Parameters read back (value and flags unused).
struct ParamListArgs
{
    static constexpr RequestId request = requestQueryEffectSubsetParams;
    juce::Array<ParamSetRequest> params;
};

struct DeleteBlockArgs
{
    static constexpr RequestId request = requestDeleteBlock;
    uint8_t cell = 0;
};

struct InitializeBlockArgs
{
    static constexpr RequestId request = requestInitializeBlock;
    uint16_t blockId = 0;
    juce::Array<ParamSetRequest> keep; // set again after the reset
};

struct BlockConnectArgs
{
    static constexpr RequestId request = requestBlockConnect;
    juce::Array<BlockConnection> connections;
};

struct BlockSwapArgs
{
    static constexpr RequestId request = requestBlockSwap;
    uint16_t blockId = 0;            // the block that lands on the dragged one's cell
    juce::Array<int32_t> placements; // (block id << 16) | cell
    juce::Array<BlockConnection> connections;
};

struct MoveBlockArgs
{
    static constexpr RequestId request = requestMoveBlock;
    uint8_t cell = 0;
    int32_t direction = 0; // 0 left, 1 right, 2 up, 3 down
    uint8_t distance = 0;
};

// The blocks replaced by the placements lose their modifiers and values.
struct InsertBlockArgs
{
    static constexpr RequestId request = requestInsertBlock;
    juce::Array<int32_t> placements; // (block id << 16) | cell
};

// Does nothing while the same block is being read; a read of another block
// is cancelled, since the page has moved on.
struct QueryEffectAllParamsArgs
{
    static constexpr RequestId request = requestQueryEffectAllParams;
    uint16_t blockId = 0;
    bool selectOnUnit = false;
};

// The modifier requests refuse block 0.
struct SetModifierArgs
{
    static constexpr RequestId request = requestSetModifier;
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attributeId = 0;
    int16_t value = 0;
};

// first/second: which of the knob's four step events.
struct StepModifierArgs
{
    static constexpr RequestId request = requestSetModifier;
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attributeId = 0;
    bool first = false;
    bool second = false;
};

// The caption's double-click on a modifier attribute.
struct ModifierCaptionArgs
{
    static constexpr RequestId request = requestSetModifier;
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attributeId = 0;
};

// A value typed into a modifier's readout; it travels as its 32 bits.
struct SetModifierDirectArgs
{
    static constexpr RequestId request = requestSetModifierDirect;
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attributeId = 0;
    float value = 0.0f;
};

template <RequestId id> struct BlockChannelArgs
{
    static constexpr RequestId request = id;
    uint16_t blockId = 0;
    bool toY = false;
};
using SetXYArgs = BlockChannelArgs<requestSetXY>;
// In every scene, coming back to the current one.
using SceneBlockSetXYArgs = BlockChannelArgs<requestSceneBlockSetXY>;

// Block 0 reads every block of the preset (its own request, see requestOf).
struct BlockLibraryQueryArgs
{
    static constexpr RequestId request = requestBlockLibraryQuery;
    uint16_t blockId = 0;
};

// A block image pasted into a block of the same type; no source: the block
// clipboard.
struct BlockPasteArgs
{
    static constexpr RequestId request = requestBlockPaste;
    uint16_t blockId = 0;
    std::optional<BlockClipboard> source = std::nullopt;
};

struct BlockCopyArgs
{
    static constexpr RequestId request = requestBlockCopy;
    uint16_t blockId = 0;
};

// The X/Y clipboard: one channel's values copied, pasted into a channel of a
// block of the same type, copied from one channel to the other, or swapped.
struct XYClipboardCopyArgs
{
    static constexpr RequestId request = requestXYClipboard;
    uint16_t blockId = 0;
    bool fromY = false;
};

struct XYClipboardPasteArgs
{
    static constexpr RequestId request = requestXYClipboard;
    uint16_t blockId = 0;
    bool toY = false;
};

struct XYCopyStateArgs
{
    static constexpr RequestId request = requestXYClipboard;
    uint16_t blockId = 0;
    int32_t from = 0; // channels: 0 X, 1 Y
    int32_t to = 0;
};

// Swaps a block's X and Y channels, ending on X when endOnX, else on Y.
struct XYSwapArgs
{
    static constexpr RequestId request = requestXYClipboard;
    uint16_t blockId = 0;
    bool endOnX = false;
};

// Recalls the location, pastes the image into it and renames it when given,
// and saves it. A negative location is refused (it would overwrite A1). The
// caller knows the codes of the run whose token start returned as its own.
struct ManagePresetArgs
{
    static constexpr RequestId request = requestManagePreset;
    int32_t location = -1;
    juce::MemoryBlock image{}; // empty: nothing pasted
    std::optional<juce::String> name = std::nullopt;
    // Once the watch heard of another preset, the run neither renames nor
    // stores and ends stopped, since the edit buffer may hold that preset now.
    // Null: the run stores whatever the unit reports.
    std::shared_ptr<PresetReportWatch> watch = nullptr;
};

// A negative layout index: the current scene's layout. Parameter 0 also
// reads the layout back.
struct SetLayoutArgs
{
    static constexpr RequestId request = requestKr5SetLayout;
    int32_t layoutIndex = -1;
    int16_t paramId = 0;
    int16_t value = 0;
};

// Swaps the current scene with target through the two swap clipboards.
struct SceneSwapArgs
{
    static constexpr RequestId request = requestSceneSwap;
    int16_t target = 0;
};

// The dump of a location into the received-dump buffer.
struct GetPresetDataArgs
{
    static constexpr RequestId request = requestGetPresetData;
    int32_t location = 0;
};

// Outputs muted (the value 0 on the wire) or sounding again.
struct MuteOutputsArgs
{
    static constexpr RequestId request = requestMuteOutputs;
    bool muted = false;
};

// A request's arguments as one value; monostate for the requests that take
// none.
using RequestArgs =
    std::variant<std::monostate, SetParamArgs, SetParamDirectArgs, SetTempoToUseArgs, BypassBlockArgs,
                 SceneBlockBypassArgs, ModifierQueryArgs, GraphIndexArgs, ChangeSceneArgs, SetTempoArgs, SetNameArgs,
                 ChangePresetArgs, SavePresetArgs, RecallPresetArgs, PastePresetArgs, FootswitchGridArgs, ParamListArgs,
                 DeleteBlockArgs, InitializeBlockArgs, BlockConnectArgs, BlockSwapArgs, MoveBlockArgs, InsertBlockArgs,
                 QueryEffectAllParamsArgs, SetModifierArgs, StepModifierArgs, ModifierCaptionArgs,
                 SetModifierDirectArgs, SetXYArgs, SceneBlockSetXYArgs, BlockLibraryQueryArgs, BlockPasteArgs,
                 BlockCopyArgs, XYClipboardCopyArgs, XYClipboardPasteArgs, XYCopyStateArgs, XYSwapArgs,
                 ManagePresetArgs, SetLayoutArgs, SceneSwapArgs, GetPresetDataArgs, MuteOutputsArgs>;

// The request an argument record starts.
template <class Args> constexpr RequestId requestOf(const Args&)
{
    return Args::request;
}

inline RequestId requestOf(const BlockLibraryQueryArgs& args)
{
    return args.blockId != 0 ? requestBlockLibraryQuery : requestBlockLibraryQueryAll;
}
