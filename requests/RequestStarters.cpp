#include "requests/PresetManager.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "midi/SysExSplitter.h"
#include "model/Kr5EffectManager.h"

#include <cstring>

namespace
{
constexpr int modEffectIdValue = 8; // MOD_EFFECTID among a record's values
constexpr uint8_t anyModel = 0xFE;

int32_t xyWordOf(uint16_t blockId, bool toY)
{
    return (int32_t) (1u << 24 | (toY ? 1u : 0u) << 16 | blockId);
}

// Passes over every scene of the unit: 8 on the models that have 8.
int32_t sceneLoopLimit(uint8_t model)
{
    return isKr5Model(model) ? 8 : 255;
}

int32_t switchStepOf(int32_t channel)
{
    return channel != 0 ? stepXySetToY : stepXySetToX;
}

void addSteps(PresetStateMachine& r, std::initializer_list<int32_t> kinds)
{
    for (auto k : kinds)
        r.addStep(k, true);
}
} // namespace

int16_t PresetManager::getCurrentSceneOrZero()
{
    int16_t number = 0, scene = 0;
    return getPresetNumber(number, scene) ? scene : (int16_t) 0;
}

void PresetManager::startInsertBlock(const juce::Array<int32_t>& newPlacements)
{
    auto* r = startRequest(requestInsertBlock);
    if (r == nullptr)
        return;
    r->fsGridOp = 0;
    for (const auto w : newPlacements)
    {
        r->placements.add(w);
        const int cell = w & 0xFF;
        if (cell >= cells.cells.size())
            continue;
        // The block about to be replaced: its modifiers and values go with it.
        const uint16_t replaced = BlockCellList::blockIdOf(cells.cells.getUnchecked(cell));
        if (replaced == 0)
            continue;
        detachModifierSlotsOf(replaced);
        if (effects != nullptr)
        {
            if (auto* store = effects->findValueStore(replaced))
            {
                store->staleSets[0] = 1;
                store->staleSets[1] = 1;
            }
        }
    }
}

void PresetManager::startQueryEffectAllParams(uint16_t blockId, bool selectOnUnit)
{
    auto& request = getRequest(requestQueryEffectAllParams);
    if (blockId == 0 || (request.active && request.blockId == (int16_t) blockId))
        return;
    // The page has moved on: the older query is for a block no longer shown,
    // maybe no longer on the grid, and would keep this one from running.
    if (request.active)
        cancelRequest(request);
    request.clearSteps();
    request.addStep(stepBegin, true);
    if (selectOnUnit)
        request.addStep(stepEffectEdit, true);
    addSteps(request, {stepEffectParamDump, stepComplete});
    if (auto* r = startRequest(requestQueryEffectAllParams))
        r->blockId = (int16_t) blockId;
}

bool PresetManager::startSetModifier(int16_t blockId, int16_t paramId, int16_t attributeId, int16_t value)
{
    if (blockId == 0)
        return false;
    auto* r = startRequest(requestSetModifier);
    if (r == nullptr)
        return false;
    r->modifierChanges.add({blockId, paramId, attributeId, value, 1});
    return true;
}

void PresetManager::startStepModifier(int16_t blockId, int16_t paramId, int16_t attributeId, bool first, bool second)
{
    if (blockId == 0)
        return;
    if (auto* r = startRequest(requestSetModifier))
    {
        const auto operation = (uint8_t) ((first ? 3 : 4) + (second ? 2 : 0));
        r->modifierChanges.add({blockId, paramId, attributeId, 0, operation});
    }
}

bool PresetManager::startModifierCaptionAction(int16_t blockId, int16_t paramId, int16_t attributeId)
{
    if (blockId == 0)
        return false;
    auto* r = startRequest(requestSetModifier);
    if (r == nullptr)
        return false;
    r->modifierChanges.add({blockId, paramId, attributeId, 0, 2});
    return true;
}

bool PresetManager::startSetModifierDirect(int16_t blockId, int16_t paramId, int16_t attributeId, float value)
{
    if (blockId == 0)
        return false;
    auto* r = startRequest(requestSetModifierDirect);
    if (r == nullptr)
        return false;
    int32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value), "a direct value travels as its 32 bits");
    std::memcpy(&bits, &value, sizeof(bits));
    r->modifierDirectChanges.add({blockId, paramId, attributeId, bits});
    return true;
}

void PresetManager::startSetXY(uint16_t blockId, bool toY)
{
    if (blockId == 0)
        return;
    if (auto* r = startRequest(requestSetXY))
    {
        r->xyWords.add(xyWordOf(blockId, toY));
        r->blockId = (int16_t) blockId;
    }
}

void PresetManager::startBlockLibraryQuery(uint16_t blockId)
{
    PresetStateMachine* r = nullptr;
    if (blockId != 0)
    {
        r = startRequest(requestBlockLibraryQuery);
        if (r != nullptr)
            r->blockId = (int16_t) blockId;
    }
    else
    {
        r = startRequest(requestBlockLibraryQueryAll);
        if (r != nullptr)
        {
            int32_t blocks = 0;
            for (const auto word : cells.cells)
                blocks += BlockCellList::blockIdOf(word) != 0 ? 1 : 0;
            for (const auto id : cells.fixedBlockIds)
                blocks += id != 0 ? 1 : 0;
            r->loopLimit = blocks;
        }
    }
    // The following modifier dumps collect only the blocks asked for.
    if (r != nullptr && effects != nullptr)
        effects->presetModifiers.clear();
}

void PresetManager::startBlockPaste(uint16_t destBlockId, const BlockClipboard* source)
{
    if (destBlockId == 0)
        return;
    auto* r = startRequest(requestBlockPaste);
    if (r == nullptr)
        return;
    r->blockId = (int16_t) destBlockId;
    const auto& from = source != nullptr ? *source : blockClipboard;

    for (auto record : from.modifiers)
    {
        record.blockId = destBlockId;
        record.values[modEffectIdValue] = destBlockId;
        r->modifierRecords.push_back(record);
    }

    // Every frame goes out in the connected model, whatever model it was read from.
    SysExSplitter splitter;
    if (from.block.getSize() == 0 ||
        ! splitter.load(static_cast<const uint8_t*>(from.block.getData()), (int) from.block.getSize(), anyModel))
        return;
    juce::MemoryBlock frame;
    while (splitter.next(frame))
    {
        if (frame.getSize() > 4)
        {
            auto* bytes = static_cast<uint8_t*>(frame.getData());
            const size_t n = frame.getSize();
            if (bytes[4] != firmware.model)
            {
                bytes[4] = firmware.model;
                bytes[n - 2] = sysExChecksum(bytes, n - 2);
            }
            r->presetImage.append(bytes, n);
        }
        frame.reset();
    }
}

void PresetManager::startSceneBlockSetXY(uint16_t blockId, bool toY)
{
    if (blockId == 0 || getRequest(requestSceneBlockSetXY).active)
        return;
    // Every pass copies the clipboard into the request's snapshot, which is
    // where the loop finds the scene to go back to.
    sceneClipboard.returnScene = getCurrentSceneOrZero();
    if (auto* r = startRequest(requestSceneBlockSetXY))
    {
        r->scene = 0;
        r->loopCounter = 0;
        r->loopLimit = sceneLoopLimit(firmware.model);
        r->xyWords.add(xyWordOf(blockId, toY));
        r->blockId = (int16_t) blockId;
    }
}

void PresetManager::startXYClipboardCopy(uint16_t blockId, bool fromY)
{
    auto& request = getRequest(requestXYClipboard);
    if (request.active)
        return;
    if (effects != nullptr)
        effects->presetModifiers.clear();
    xyClipboardValues.clearValues(0);
    xyClipboardValues.clearValues(1);

    xyBlockId = (int16_t) blockId;
    const int32_t wanted = fromY ? 1 : 0;
    xyChannel = wanted;
    const int32_t current = getCurrentChannel(blockId);

    request.clearSteps();
    request.addStep(stepBegin, true);
    if (current != wanted)
        addSteps(request, {switchStepOf(wanted), stepPresetQueryStates});
    addSteps(request, {stepEffectParamDump, stepModifierDump, stepXyCopyToClipboard});
    if (current != wanted)
        addSteps(request, {switchStepOf(current), stepPresetQueryStates});
    request.addStep(stepComplete, true);
    request.beginCode = 78;
    request.endCode = 79;

    if (auto* r = startRequest(requestXYClipboard))
        r->blockId = (int16_t) blockId;
}

void PresetManager::startXYClipboardPaste(uint16_t blockId, bool toY)
{
    auto& request = getRequest(requestXYClipboard);
    const auto copied = (uint16_t) xyClipboardValues.blockId;
    if (copied == 0 || request.active || ! EffectValueStore::isValidSet(xyClipboardSet))
        return;
    if ((int64_t) xyClipboardValues.valueSets[xyClipboardSet].size() < getBlockParamCount(copied))
        return;
    if (! isSameBlockType((uint16_t) xyBlockId, blockId))
        return;

    xyBlockId = (int16_t) blockId;
    const int32_t wanted = toY ? 1 : 0;
    xyChannel = wanted;
    const int32_t current = getCurrentChannel(blockId);

    request.clearSteps();
    request.addStep(stepBegin, true);
    if (current != wanted)
        addSteps(request, {switchStepOf(wanted), stepPresetQueryStates});
    addSteps(request, {stepXyPasteFromClipboard, stepSetParams, stepBlockPasteModifier, stepModifierQueryAllIds});
    if (current != wanted)
        addSteps(request, {switchStepOf(current), stepPresetQueryStates});
    addSteps(request,
             {stepPresetQueryStates, stepPresetQueryFlags, toY ? stepXySetResyncY : stepXySetResyncX, stepComplete});
    announceAsXYPaste(request);

    if (auto* r = startRequest(requestXYClipboard))
        r->blockId = (int16_t) blockId;
}

void PresetManager::startXYCopyState(uint16_t blockId, int32_t from, int32_t to)
{
    auto& request = getRequest(requestXYClipboard);
    if (from == to || blockId == 0 || request.active)
        return;

    xyBlockId = (int16_t) blockId;
    xyChannel = to;
    const int32_t current = getCurrentChannel(blockId);

    request.clearSteps();
    request.addStep(stepBegin, true);
    if (from != current)
        addSteps(request, {switchStepOf(from), stepPresetQueryStates, stepEffectParamDump});
    addSteps(request, {switchStepOf(to), stepPresetQueryStates, stepXyPasteFromState, stepSetParams});
    if (to != current)
        addSteps(request, {switchStepOf(current), stepPresetQueryStates});
    addSteps(request, {stepPresetQueryStates, stepPresetQueryFlags, to == 1 ? stepXySetResyncY : stepXySetResyncX,
                       stepComplete});
    announceAsXYPaste(request);

    if (auto* r = startRequest(requestXYClipboard))
    {
        r->blockId = (int16_t) blockId;
        r->xyTarget = from;
    }
}

uint32_t PresetManager::startManagePreset(int32_t presetNumber, const juce::MemoryBlock* presetData,
                                          const juce::String* newName)
{
    // Without a location the request would recall and overwrite A1.
    if (presetNumber < 0)
        return 0;
    auto* r = startRequest(requestManagePreset);
    if (r == nullptr)
        return 0;
    r->waitForPresetNumber = true;
    r->waitMs = 2000;

    r->clearSteps();
    addSteps(*r, {stepBegin, stepPresetRecall, stepWaitPatchnum});
    if (presetData != nullptr && presetData->getSize() > 0)
    {
        addSteps(*r, {stepPresetPasteInit, stepPresetPasteCheck, stepWaitPatchnum});
        r->presetImage.append(presetData->getData(), presetData->getSize());
    }
    if (newName != nullptr)
    {
        r->addStep(stepPresetRename, true);
        r->newName = *newName;
    }
    addSteps(*r, {stepPresetSave, stepComplete});

    r->presetHi = (uint8_t) ((presetNumber >> 7) & 0xFF);
    r->presetLo = (uint8_t) (presetNumber & 0x7F);
    PresetStateMachine::resetPresetSummary(sceneClipboard);
    emptyPresetPartOfModel();
    return r->runToken;
}

void PresetManager::startLayoutRequest(int32_t layoutIndex, int16_t paramId, int16_t value)
{
    const int32_t layout = layoutIndex >= 0 ? layoutIndex : getCurrentSceneOrZero();
    auto* r = startRequest(requestKr5SetLayout);
    if (r == nullptr)
        return;
    r->scene = (int16_t) (layout & 0xFF);
    r->paramId = paramId;
    r->value = (uint16_t) value;
    if (paramId != 0 || effects == nullptr || getRequest(requestKr5GetLayout).active)
        return;

    // The number of effects on the layout decides which effect slot to read back.
    int32_t readBack = 1;
    for (const auto* v : effects->layoutValues)
    {
        if (v->subIndex == 0 && v->paramId == 0)
        {
            if (v->value >= 1 && v->value <= 7)
                readBack = v->value + 1;
            break;
        }
    }
    if (auto* get = startRequest(requestKr5GetLayout))
    {
        get->scene = (int16_t) (layout & 0xFF);
        get->paramId = (int16_t) readBack;
    }
}

namespace
{
void setPresetLocation(PresetStateMachine& r, int32_t number)
{
    r.presetHi = (uint8_t) ((number >> 7) & 0x7F);
    r.presetLo = (uint8_t) (number & 0x7F);
}

void setEditBuffer(PresetStateMachine& r)
{
    r.presetHi = r.presetLo = 0x7F;
}

void setWaitForNumber(PresetStateMachine& r, bool wait)
{
    if (! wait)
        return;
    r.waitForPresetNumber = true;
    r.waitMs = 2000;
}

// The scene the scene loops come back to: the reported one, else the last known.
int16_t currentSceneOf(PresetManager& pm)
{
    int16_t number = 0, scene = 0;
    return pm.getPresetNumber(number, scene) ? scene : (int16_t) pm.currentScene;
}
} // namespace

bool PresetManager::startSetParam(const SetParamArgs& args)
{
    auto* r = startRequest(requestSetParam);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->paramId = args.paramId;
    r->value = args.value;
    r->paramSetMode = args.mode;
    return true;
}

bool PresetManager::startSetParamDirect(const SetParamDirectArgs& args)
{
    auto* r = startRequest(requestSetParamDirect);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->paramId = args.paramId;
    r->directValue = args.value;
    return true;
}

bool PresetManager::startSetTempoToUse(const ParamValueArgs& args)
{
    auto* r = startRequest(requestSetTempoToUse);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->paramId = args.paramId;
    r->value = args.value;
    return true;
}

bool PresetManager::startBypassBlock(const BypassBlockArgs& args)
{
    auto* r = startRequest(requestBypassBlock);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->value = args.value;
    return true;
}

bool PresetManager::startSceneBlockBypass(const BypassBlockArgs& args)
{
    int16_t number = 0, scene = 0;
    getPresetNumber(number, scene);
    auto* r = startRequest(requestSceneBlockBypass);
    if (r == nullptr)
        return false;
    r->sceneSnapshot.returnScene = scene;
    r->scene = 0;
    r->loopCounter = 0;
    r->loopLimit = 8;
    r->blockId = (int16_t) args.blockId;
    r->value = args.value;
    return true;
}

bool PresetManager::startBypassAllBlocks()
{
    BlockCellList list;
    buildCellList(list);
    auto* r = startRequest(requestBypassAllBlocks);
    if (r == nullptr)
        return false;
    auto add = [r](uint16_t id)
    {
        if (id != 0)
            r->paramChanges.add({id, 255, 1, 1});
    };
    for (const auto cell : list.cells)
        add(BlockCellList::blockIdOf(cell));
    for (const auto id : list.fixedBlockIds)
        add((uint16_t) id);
    return true;
}

bool PresetManager::startModifierIdQueryValues(const ModifierQueryArgs& args)
{
    auto* r = startRequest(requestModifierIdQueryValues);
    if (r == nullptr)
        return false;
    r->blockId = args.blockId;
    r->modifierIds = args.modifierIds;
    return true;
}

bool PresetManager::startQueryEffectGraphIndex(const GraphIndexArgs& args)
{
    auto* r = startRequest(requestQueryEffectGraphIndex);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->graphIndex = args.graphIndex;
    return true;
}

bool PresetManager::startQueryEffectSubsetParams(const ParamListArgs& args)
{
    auto* r = startRequest(requestQueryEffectSubsetParams);
    if (r == nullptr)
        return false;
    r->paramChanges.addArray(args.params);
    return true;
}

bool PresetManager::startQueryBlockStates()
{
    return startRequest(requestQueryBlockStates) != nullptr;
}

bool PresetManager::startQueryParamDefinitions()
{
    return startRequest(requestQueryParamDefinitions) != nullptr;
}

bool PresetManager::startRefreshConfig()
{
    return startRequest(requestRefreshConfig) != nullptr;
}

bool PresetManager::startRefreshPresetNames()
{
    return startRequest(requestRefreshPresetNames) != nullptr;
}

bool PresetManager::startBlockLibraryLoad()
{
    return startRequest(requestBlockLibraryLoad) != nullptr;
}

bool PresetManager::startQueryCurrentPresetNumber()
{
    return startRequest(requestQueryCurrentPresetNumber) != nullptr;
}

bool PresetManager::startRefreshCabNames()
{
    return startRequest(requestRefreshCabNames) != nullptr;
}

bool PresetManager::startImportUserCab()
{
    return startRequest(requestImportUserCab) != nullptr;
}

bool PresetManager::startSetTempo(const SetTempoArgs& args)
{
    auto* r = startRequest(requestSetTempo);
    if (r == nullptr)
        return false;
    r->tempo = (int16_t) (uint16_t) juce::jlimit(0, 65535, args.bpm);
    return true;
}

bool PresetManager::startSetName(const SetNameArgs& args)
{
    auto* r = startRequest(requestSetName);
    if (r == nullptr)
        return false;
    r->newName = args.name;
    return true;
}

bool PresetManager::restartChangeScene(const ChangeSceneArgs& args)
{
    auto* r = restartRequest(requestChangeScene);
    if (r == nullptr)
        return false;
    r->scene = args.scene;
    return true;
}

bool PresetManager::replaceChangeScene(const ChangeSceneArgs& args)
{
    getRequest(requestChangeScene).active = false;
    auto* r = startRequest(requestChangeScene);
    if (r == nullptr)
        return false;
    r->scene = args.scene;
    return true;
}

bool PresetManager::startAtPresetLocation(RequestId id, const PresetNumberArgs& args)
{
    auto* r = startRequest(id);
    if (r == nullptr)
        return false;
    setPresetLocation(*r, args.number);
    setWaitForNumber(*r, args.waitForNumber);
    // A scene copied in the preset being left must not be pasted into another.
    if (id != requestSavePreset)
        PresetStateMachine::resetPresetSummary(sceneClipboard);
    return true;
}

bool PresetManager::startChangePreset(const PresetNumberArgs& args)
{
    return startAtPresetLocation(requestChangePreset, args);
}

bool PresetManager::startSavePreset(const PresetNumberArgs& args)
{
    return startAtPresetLocation(requestSavePreset, args);
}

bool PresetManager::startRecallPreset(const PresetNumberArgs& args)
{
    return startAtPresetLocation(requestRecallPreset, args);
}

bool PresetManager::startPastePreset(const PastePresetArgs& args)
{
    auto* r = startRequest(requestPastePreset);
    if (r == nullptr)
        return false;
    setEditBuffer(*r);
    r->presetImage = args.image;
    setWaitForNumber(*r, args.waitForNumber);
    return true;
}

bool PresetManager::startClearPreset()
{
    return startRequest(requestClearPreset) != nullptr;
}

bool PresetManager::startInitializePreset()
{
    return startRequest(requestInitializePreset) != nullptr;
}

bool PresetManager::startFileSnapshot()
{
    auto* r = startRequest(requestFileSnapshot);
    if (r != nullptr)
        setEditBuffer(*r);
    return r != nullptr;
}

bool PresetManager::startFileExport()
{
    auto* r = startRequest(requestFileExport);
    if (r != nullptr)
        setEditBuffer(*r);
    return r != nullptr;
}

bool PresetManager::startFileExportToTemplates()
{
    auto* r = startRequest(requestFileExportToTemplates);
    if (r != nullptr)
        setEditBuffer(*r);
    return r != nullptr;
}

bool PresetManager::startFileExportCsv()
{
    return startRequest(requestFileExportCSV) != nullptr;
}

bool PresetManager::startSetFootswitchGrid(const FootswitchGridArgs& args)
{
    auto* r = startRequest(requestSetFootswitchGrid);
    if (r == nullptr)
        return false;
    r->fsGridOp = 1;
    r->fsRecordCount = args.records.size();
    r->fsRecords = args.records;
    return true;
}

bool PresetManager::startGetFootswitchGrid()
{
    return startRequest(requestGetFootswitchGrid) != nullptr;
}

bool PresetManager::startDeleteBlock(const DeleteBlockArgs& args)
{
    auto* r = startRequest(requestDeleteBlock);
    if (r == nullptr)
        return false;
    r->cellIndex = args.cell;
    return true;
}

bool PresetManager::startInitializeBlock(const InitializeBlockArgs& args)
{
    auto* r = startRequest(requestInitializeBlock);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->paramChanges.addArray(args.keep);
    return true;
}

bool PresetManager::startBlockConnect(const BlockConnectArgs& args)
{
    auto* r = startRequest(requestBlockConnect);
    if (r == nullptr)
        return false;
    r->connections = args.connections;
    return true;
}

bool PresetManager::startBlockSwap(const BlockSwapArgs& args)
{
    auto* r = startRequest(requestBlockSwap);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) args.blockId;
    r->placements = args.placements;
    r->connections = args.connections;
    return true;
}

bool PresetManager::startMoveBlock(const MoveBlockArgs& args)
{
    auto* r = startRequest(requestMoveBlock);
    if (r == nullptr)
        return false;
    r->cellIndex = args.cell;
    r->moveDirection = args.direction;
    r->moveDistance = args.distance;
    return true;
}

bool PresetManager::startBlockCopy(uint16_t blockId)
{
    auto* r = startRequest(requestBlockCopy);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) blockId;
    return true;
}

bool PresetManager::startScenePaste()
{
    if (sceneClipboard.scene < 0)
        return false;
    auto* r = startRequest(requestScenePaste);
    if (r == nullptr)
        return false;
    r->sceneSnapshot = sceneClipboard;
    return true;
}

bool PresetManager::startScenePasteAll()
{
    if (sceneClipboard.scene < 0 || getRequest(requestScenePasteAll).active)
        return false;
    sceneClipboard.returnScene = currentSceneOf(*this);
    auto* r = startRequest(requestScenePasteAll);
    if (r == nullptr)
        return false;
    r->sceneSnapshot = sceneClipboard;
    r->scene = 0;
    r->loopCounter = 0;
    r->loopLimit = firmware.model == 5 || firmware.model == 10 ? 8 : 255;
    return true;
}

bool PresetManager::startSceneSwap(int16_t target)
{
    if (getRequest(requestSceneSwap).active)
        return false;
    PresetStateMachine::resetPresetSummary(swapClipboardA);
    PresetStateMachine::resetPresetSummary(swapClipboardB);
    const int16_t current = currentSceneOf(*this);
    swapTargetScene = target;
    swapClipboardA.scene = current;
    swapClipboardA.nextScene = target;
    swapClipboardB.scene = target;
    swapClipboardB.nextScene = current;
    return startRequest(requestSceneSwap) != nullptr;
}

bool PresetManager::startXYSwap(uint16_t blockId, bool endOnX)
{
    auto& request = getRequest(requestXYClipboard);
    if (request.active)
        return false;
    xyBlockId = (int16_t) blockId;
    xyChannel = 0;

    request.clearSteps();
    addSteps(request, {stepBegin, stepXySetToX, stepPresetQueryStates, stepEffectParamDump, stepModifierDump,
                       stepXyCopyToClipboard, stepXySetToY, stepPresetQueryStates, stepEffectParamDump,
                       stepXyPasteFromState, stepXySetToX, stepPresetQueryStates, stepSetParams, stepXySetToY,
                       stepPresetQueryStates, stepXyPasteFromClipboard, stepSetParams});
    if (endOnX)
        addSteps(request, {stepXySetToX, stepPresetQueryStates});
    addSteps(request, {stepPresetQueryStates, stepPresetQueryFlags, stepXySetResyncX, stepXySetResyncY, stepComplete});
    announceAsXYPaste(request);

    auto* r = startRequest(requestXYClipboard);
    if (r == nullptr)
        return false;
    r->blockId = (int16_t) blockId;
    r->xyTarget = 1;
    return true;
}

bool PresetManager::startEditorDisconnect()
{
    return startRequest(requestEditorDisconnect) != nullptr;
}

bool PresetManager::startGetPresetData(int32_t location)
{
    auto* r = startRequest(requestGetPresetData);
    if (r != nullptr)
        setPresetLocation(*r, juce::jmax(0, location));
    return r != nullptr;
}

bool PresetManager::startMuteOutputs(bool muted)
{
    auto* r = startRequest(requestMuteOutputs);
    if (r != nullptr)
        r->muteOn = muted ? 0 : 1;
    return r != nullptr;
}
