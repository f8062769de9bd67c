#pragma once

#include "midi/CodeTextTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class PresetStateMachine;

// What one step of a request does. The names are the step-name table's.
enum StepKind : int32_t
{
    stepBegin = 0,
    stepComplete = 1,
    stepLoopStart = 2,
    stepLoopEnd = 3,
    stepQueryDeviceModel = 4,
    stepQueryDeviceVersion = 5,
    stepGetAllPatchNames = 6,
    stepGetCurrentPatchNum = 7,
    stepGetCurrentSceneNum = 8,
    stepConfigMidiChannel = 9,
    stepConfigDisplayOffset = 10,
    stepPresetQueryGrid = 11,
    stepPresetQueryCpuUsage = 12,
    stepPresetQueryStates = 13,
    stepPresetQueryFlags = 14,
    stepPresetQueryName = 15,
    stepPresetStoreName = 16,
    stepPresetRename = 17,
    stepPresetPatchDump = 18,
    stepPresetPasteInit = 19,
    stepPresetPasteCheck = 20,
    stepPresetSave = 21,
    stepPresetRecall = 22,
    stepEffectDelete = 23,
    stepEffectDeleteAll = 24,
    stepEffectInitialize = 25,
    stepEffectInitializeAll = 26,
    stepEffectInitializeInput = 27,
    stepEffectInitializeOutput1 = 28,
    stepEffectInitializeOutput2 = 29,
    stepEffectInsert = 30,
    stepEffectMove = 31,
    stepEffectBypass = 32,
    stepEffectGetGraph = 33,
    stepEffectGetGraphn = 34,
    stepEffectSetXy = 35,
    stepSceneSetXy = 36,
    stepPresetSetToX = 37,
    stepPresetSetToY = 38,
    stepEffectEdit = 39,
    stepBlockConnect = 40,
    stepGetParamStrings = 41,
    stepGetParamInfo = 42,
    stepEffectGetAllParams = 43,
    stepModifierDump = 44,
    stepBlockCopyToClipboard = 45,
    stepBlockPasteInit = 46,
    stepBlockPasteCheck = 47,
    stepBlockPasteModifier = 48,
    stepSwapblockModifiersCopy = 49,
    stepSwapblockModifiersPaste = 50,
    stepPresetParamDumpInit = 51,
    stepPresetParamDump = 52,
    stepPresetGetAllParamsInit = 53,
    stepPresetGetAllParamsNext = 54,
    stepEffectParamDump = 55,
    stepSetParam = 56,
    stepSetParams = 57,
    stepSetParamDirect = 58,
    stepSceneChange = 59,
    stepSceneGetParameters = 60,
    stepSceneSetParameters = 61,
    stepScenePasteXy = 62,
    stepScenePasteBypass = 63,
    stepScenePasteRepeat = 64,
    stepScenePasteReturn = 65,
    stepSceneSwapCopyIntoClipboardA = 66,
    stepSceneSwapCopyIntoClipboardB = 67,
    stepSceneSwapSetDataClipboarda = 68,
    stepSceneSwapSetDataClipboardb = 69,
    stepSceneSwapChangeToDestination = 70,
    stepSceneSwapChangeToSource = 71,
    stepXyCopyToClipboard = 72,
    stepXyPasteFromClipboard = 73,
    stepXyPasteFromState = 74,
    stepXySetToX = 75,
    stepXySetToY = 76,
    stepXySetResyncX = 77,
    stepXySetResyncY = 78,
    stepModifierQueryAllIds = 79,
    stepModifierQueryAllValues = 80,
    stepModifierQueryValues = 81,
    stepSetModifier = 82,
    stepSetModifierParamDirect = 83,
    stepQueryTempo = 84,
    stepSetTempo = 85,
    stepQueryTempoToUse = 86,
    stepSetTempoToUse = 87,
    stepGetPositon = 88,
    stepBlockLibInit = 89,
    stepBlockLibNext = 90,
    stepPresetCsvXySave = 91,
    stepPresetCsvXyRestore = 92,
    stepMuteOutputs = 93,
    stepSetEditFlag = 94,
    stepDeleteCab = 95,
    stepEditorDisconnect = 96,
    stepWaitPatchnum = 97,
    stepSetFsgrid = 98,
    stepLayoutSet = 99,
    stepLayoutGet = 100,
    stepLayoutGetAll = 101,
    stepKindCount = 102
};

// The step-name table: {kind, name} rows ended by code -1.
extern const CodeTextRow stepNameTable[];

// The name of a step kind, or empty for a kind without one.
juce::String getStepName(int32_t kind);

// The index of a request in PresetManager's table.
enum RequestId : int32_t
{
    requestQueryDeviceVersion = 0,
    requestInitialization = 1,
    requestQueryCurrentPresetNumber = 2,
    requestLoadPreset = 3,
    requestClearPreset = 4,
    requestInitializePreset = 5,
    requestSavePreset = 6,
    requestChangePreset = 7,
    requestRecallPreset = 8,
    requestChangeScene = 9,
    requestResyncPreset = 10,
    requestSetName = 11,
    requestPastePreset = 12,
    requestDeleteBlock = 13,
    requestInsertBlock = 14,
    requestInitializeBlock = 15,
    requestMoveBlock = 16,
    requestBypassBlock = 17,
    requestBypassAllBlocks = 18,
    requestEditEffect = 19,
    requestBlockConnect = 20,
    requestBlockSwap = 21,
    requestInsertAndConnect = 22,
    requestQueryParamDefinitions = 23,
    requestQueryEffectAllParams = 24,
    requestQueryEffectSubsetParams = 25,
    requestSetParam = 26,
    requestSetMultipleParams = 27,
    requestSetParamDirect = 28,
    requestSetXY = 29,
    requestQueryEffectGraph = 30,
    requestQueryEffectGraphIndex = 31,
    requestQueryBlockStates = 32,
    requestScenePaste = 33,
    requestScenePasteAll = 34,
    requestSceneSwap = 35,
    requestSceneBlockBypass = 36,
    requestSceneBlockSetXY = 37,
    requestBlockCopy = 38,
    requestBlockPaste = 39,
    requestBlockLibraryQuery = 40,
    requestBlockLibraryQueryAll = 41,
    requestBlockLibraryLoad = 42,
    requestXYClipboard = 43,
    requestModifierIdQueryAll = 44,
    requestModifierIdQueryValues = 45,
    requestSetModifier = 46,
    requestSetModifierDirect = 47,
    requestSetTempo = 48,
    requestSetTempoToUse = 49,
    requestGetTempo = 50,
    requestFileExport = 51,
    requestFileExportToTemplates = 52,
    requestGetPresetData = 53,
    requestFileSnapshot = 54,
    requestFileExportCSV = 55,
    requestRefreshConfig = 56,
    requestRefreshPresetNames = 57,
    requestManagePreset = 58,
    requestMuteOutputs = 59,
    requestEditorDisconnect = 60,
    requestKr5SetLayout = 61,
    requestKr5GetLayout = 62,
    requestRetriggerMidiTraffic = 63,
    requestSetFootswitchGrid = 64,
    requestGetFootswitchGrid = 65,
    requestRefreshCabNames = 66,
    requestImportUserCab = 67,
    requestCount = 68
};

struct RequestStep
{
    RequestStep(int32_t stepKind, bool isRequired = true) : kind(stepKind), required(isRequired) {}

    int32_t kind;
    bool required;
};

// One request as it is built at start-up. The end code is always the begin
// code + 1.
struct RequestDefinition
{
    enum Flags
    {
        quiet = 1,       // no progress overlay, no wait cursor
        noBusyCursor = 2 // an overlay, but no wait cursor
    };

    RequestId id;
    const char* name;
    int32_t beginCode;
    int32_t orderPosition; // 1 runs first
    int flags;
    std::vector<RequestStep> steps; // empty: its starter builds them
};

const std::vector<RequestDefinition>& getRequestDefinitions();

// The notification codes a request posts at its begin and end step, from the
// table. Use these instead of the numbers.
int32_t beginCodeOf(RequestId id);
int32_t endCodeOf(RequestId id);

// Posted after a reported time-out and for a cancelled request.
constexpr int32_t requestStoppedCode = 1;
// "XY Clipboard" run as a paste announces itself with these, not its own.
constexpr int32_t xyPasteBeginCode = 80;
constexpr int32_t xyPasteEndCode = xyPasteBeginCode + 1;
// Makes a run of "XY Clipboard" announce itself as a paste.
void announceAsXYPaste(PresetStateMachine& xyClipboard);

// The fixed processing order: per tick the first active request of this list
// runs. It is not the order of the ids.
extern const RequestId requestOrder[requestCount];

// Fills the requests (entry k is request k) from the definitions and appends
// them to order in processing order. The requests are expected freshly
// constructed; their codes, steps, names and flags are replaced.
void fillRequestTable(PresetStateMachine* const* requests, juce::Array<PresetStateMachine*>& order);
