#pragma once

#include "midi/BlockTypeTable.h"
#include "midi/DeviceManager.h"
#include "midi/ModifierRecord.h"
#include "midi/SysExCodecs.h"
#include "requests/FootswitchRecord.h"
#include "requests/QvsStateMachine.h"
#include "requests/RequestArgs.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Where the scene parameters of a snapshot slot live: the block, and the
// parameter id of scene 0 (the scene number is added). Slot 2 is unused.
struct SceneSlotParam
{
    int slot;
    uint16_t blockId;
    uint16_t paramOffset;
    bool readsNumber; // the display text is kept as a number too
};
inline constexpr SceneSlotParam sceneSlotParams[] = {
    {0, firstOutputBlockId, 0, true},  {1, secondOutputBlockId, 0, true},  {3, controllersBlockId, 74, true},
    {4, controllersBlockId, 82, true}, {5, controllersBlockId, 92, false}, {6, controllersBlockId, 100, false}};

// Scene data carried between the steps of the scene requests and kept in the
// scene clipboards.
struct SceneSnapshot
{
    static constexpr int slotCount = 7;

    struct Slot
    {
        bool valid = false;
        float number = 0.0f; // the parameter's display text read as a number
        uint16_t value = 0;
    };

    int32_t scene = -1; // -1: empty
    int16_t returnScene = 0;
    int16_t nextScene = 0;
    Slot slots[slotCount];
    juce::Array<int32_t> xyWords;     // (X/Y bit << 16) | block id
    juce::Array<int32_t> bypassWords; // (bypassed << 16) | block id
};

struct ModifierDirectChange
{
    int16_t blockId = 0;
    int16_t paramId = 0;
    int16_t attributeId = 0;
    int32_t value = 0;
};

// The cursors a walk step moves as it sends: the grid cell, the block walk,
// the definition and modifier queries. A step's cursors are put back when its
// transaction fails, so the same element is sent again.
struct WalkCursors
{
    uint8_t cellCursor = 0;
    int32_t blockScanIndex = 0;
    bool blockScanCellsOnly = true;
    int32_t typeIndex = 0;
    int16_t paramIndex = 0;
    int16_t modifierIndex = 0;
};

// One device request: its steps (from the base), the arguments it was
// started with, and the working state and results its steps read and write.
// advance() moves on only once the current step has nothing left to do.
class PresetStateMachine : public QvsStateMachine
{
public:
    PresetStateMachine();
    ~PresetStateMachine() override;

    void reset() override;
    void advance() override;

    // A list step's element has been answered: the front element of that
    // step's list is done. Elements leave their list only here, so one whose
    // transaction failed is sent again.
    void consumeListElement(int32_t stepKind);

    static void resetPresetSummary(SceneSnapshot& snapshot);

    WalkCursors getWalkCursors() const;
    void setWalkCursors(const WalkCursors& cursors);

    // The arguments of the run, as the starter got them; monostate for a
    // request without arguments.
    const RequestArgs& getArgs() const { return args; }
    template <class Args> const Args* argsAs() const { return std::get_if<Args>(&args); }
    // The record a step reads its inputs from; a run started without one reads
    // the record's defaults.
    template <class Args> const Args& argsOrDefault() const
    {
        static const Args defaults{};
        const auto* a = argsAs<Args>();
        return a != nullptr ? *a : defaults;
    }
    void setArgs(RequestArgs newArgs) { args = std::move(newArgs); }

    int16_t blockId = 0;   // the block the shared steps act on; the block walk moves it
    int16_t paramId = 0;   // the layout parameter "Get Layout" reads, set by "Set Layout"
    int16_t scene = 0;     // the layout index for the layout requests
    int32_t typeIndex = 0; // 0: finished
    int16_t paramIndex = 0;
    int16_t modifierIndex = 0;
    uint8_t cellCursor = 0; // 0: finished
    bool blockScanCellsOnly = true;
    int32_t blockScanIndex = 0;             // 0: finished
    BlockCellList* blockScanList = nullptr; // the mirror's, not owned
    uint8_t presetHi = 0;
    uint8_t presetLo = 0; // 0x7F 0x7F: the edit buffer
    juce::Array<BlockConnection> connections;
    juce::Array<int32_t> placements; // (block id << 16) | cell
    juce::Array<ParamSetRequest> paramChanges;
    juce::Array<ModifierChange> modifierChanges;
    juce::Array<ModifierDirectChange> modifierDirectChanges;
    std::vector<ModifierRecord> modifierRecords;
    juce::Array<int16_t> modifierIds;
    juce::Array<int32_t> xyWords; // 1 << 24 | Y << 16 | block id
    int32_t fsGridOp = 0;         // 0 read the footswitch grid, 1 write it
    int32_t fsRecordCount = 0;
    juce::Array<FootswitchRecord> fsRecords;
    SceneSnapshot sceneSnapshot;
    juce::MemoryBlock presetImage;
    bool moreLibraryBlocks = false;
    bool waitForPresetNumber = false;
    bool presetNumberSeen = false;
    // How many preset changes had begun when the request started: an edit
    // made in one preset never goes out into another.
    uint32_t presetEpoch = 0;
    bool waitStarted = false;
    uint32_t waitStartMs = 0;
    uint32_t waitMs = 0;
    int32_t loopCounter = 0;
    int32_t loopLimit = 0;
    juce::String newName; // the fixed name of a request that renames without a record

    // A paste step of this run handed an image to the multi-message sender.
    bool multiMessageStarted = false;
    // The cursors as they were before the current step sent its transaction.
    WalkCursors cursorsBeforeSend;

    // The transaction this request's current step waits for; null when none.
    // Owned by the request engine, which deletes it once it is decoded.
    SysExTransaction* pendingTransaction = nullptr;

private:
    RequestArgs args;

    bool isStepFinished(int32_t kind) const;
    bool waitForPresetNumberIsOver();
};
