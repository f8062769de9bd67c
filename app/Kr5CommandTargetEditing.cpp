// The preset, block, scene, X/Y and block-library commands.
#include "app/Kr5CommandTarget.h"

#include "ui/DialogLayer.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CodeTextTable.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "widgets/MorvikFxReadout.h"

namespace
{
constexpr uint16_t controllersBlock = 141;
constexpr int16_t tempoToUseParam = 33;
constexpr const char* noPresetNumber = "Unable to fetch the current preset number.";
constexpr const char* pasteTitle = "Block Paste";
constexpr const char* libraryInsertTitle = "Block Libary Insert";

uint16_t argumentOf(uint32_t word)
{
    return (uint16_t) (word >> 16);
}

void setPresetWord(PresetStateMachine& r, int32_t number)
{
    r.presetHi = (uint8_t) ((number >> 7) & 0x7F);
    r.presetLo = (uint8_t) (number & 0x7F);
}

void setEditBuffer(PresetStateMachine* r)
{
    if (r != nullptr)
        r->presetHi = r->presetLo = 0x7F;
}

// Preset locations by model and firmware; 0 for a model without navigation.
int presetLocationCount(const FirmwareInfo& f)
{
    switch (f.model)
    {
    case 5:
    case 10:
        return 128;
    case 3:
        return 384;
    case 8:
    case 16:
    case 17:
    case 18:
        return 512;
    case 6:
    case 7:
        if (f.major > 15 || (f.major == 15 && f.minor >= 4))
            return 768;
        return 512;
    default:
        return 0;
    }
}

int16_t currentSceneOf(PresetManager& pm)
{
    int16_t number = 0, scene = 0;
    return pm.getPresetNumber(number, scene) ? scene : (int16_t) pm.currentScene;
}

// The status word's bit 25 is set while the block plays X.
bool findXBit(const PresetManager& pm, uint16_t block, bool& onX)
{
    if (! isBlockIdValid(block))
        return false;
    for (const auto w : pm.statusWords)
        if ((w & 0xFF) == block)
        {
            onX = (w & (1u << 25)) != 0;
            return true;
        }
    return false;
}

bool isInPreset(const PresetManager& pm, uint16_t id)
{
    return std::find(pm.gridBlockIds.begin(), pm.gridBlockIds.end(), id) != pm.gridBlockIds.end();
}

// The first id of the type that the preset does not use yet; 0 when none.
uint16_t firstFreeBlockOfType(const PresetManager& pm, int32_t type)
{
    juce::Array<uint16_t> candidates;
    collectBlockIdsOfType(type, candidates);
    for (const auto id : candidates)
        if (! isInPreset(pm, id))
            return id;
    return 0;
}

void markValuesStale(Kr5EffectManager* effects, uint16_t block)
{
    if (effects == nullptr)
        return;
    if (auto* store = effects->findValueStore((int16_t) block))
        store->staleSets[0] = store->staleSets[1] = 1;
}

void clearPresetModifiers(Kr5EffectManager* effects)
{
    if (effects != nullptr)
        effects->presetModifiers.clear();
}

// Pastes onto a block of the same type where it stands.
void pasteInPlace(GridUnitContent& grid, PresetManager& pm, Kr5EffectManager* effects, uint16_t target,
                  const BlockClipboard* source)
{
    grid.reselectById = true;
    grid.reselectBlockId = target;
    grid.reselectCell = false;
    pm.startBlockPaste(target, source);
    markValuesStale(effects, target);
}

// Places a free block of the type in the selected cell and pastes into it; 0
// when every block of the type is in use (the alert names the type).
uint16_t placeAndPaste(GridUnitContent& grid, PresetManager& pm, int row, int column, int32_t type,
                       const BlockClipboard* source, const char* title, const char* intro)
{
    const uint16_t id = firstFreeBlockOfType(pm, type);
    if (id == 0)
    {
        dialogLayer().alert(title,
                            juce::String(intro) + "\nAll available " + lookupCodeText(BlockTypeNames, type) +
                                " blocks are in use.",
                            DialogLayer::Shown::asynchronously);
        return 0;
    }
    const int32_t cell =
        row >= 0 && row < 2 && column >= 0 && column < 4 ? row * GridUnitContent::columns + column : 255;
    grid.reselectCell = true;
    grid.reselectRow = row;
    grid.reselectColumn = column;
    grid.reselectById = false;
    pm.startInsertBlock({(int32_t) id << 16 | cell});
    pm.startBlockPaste(id, source);
    return id;
}

bool carriesModifierRecords(uint16_t model)
{
    for (const uint16_t m : {3, 5, 6, 7, 8, 10})
        if (model == m)
            return true;
    return false;
}

ModifierRecord modifierRecordFrom(const juce::MemoryBlock& bytes)
{
    const ByteReader r(bytes);
    ModifierRecord record;
    record.blockId = (int32_t) r.le32(0);
    record.valueCount = (int32_t) r.le32(4);
    for (int i = 0; i < ModifierRecord::maxValues; ++i)
        record.values[i] = (int32_t) r.le32(8 + 4 * i);
    return record;
}
} // namespace

juce::String Kr5CommandTarget::uiText(int32_t id, const char* fallback) const
{
    const auto text = uiText(id);
    return text.isNotEmpty() ? text : juce::String(fallback);
}

bool Kr5CommandTarget::performEditCommand(int32_t id, uint32_t word)
{
    auto* pm = presetManager;
    auto start = [pm](RequestId r) { return pm != nullptr ? pm->startRequest(r) : nullptr; };

    if (id >= 1109 && id <= 1116)
    {
        if (pm != nullptr)
            if (auto* r = pm->restartRequest(requestChangeScene))
                r->scene = (int16_t) (id - 1109);
        return true;
    }
    if (id >= 1603 && id <= 1610)
    {
        swapScene((int16_t) (id - 1603));
        return true;
    }
    if (id >= 1800 && id <= 1806)
    {
        performXYCommand(id);
        return true;
    }

    switch (id)
    {
    case 1000:
        setEditBuffer(start(requestFileSnapshot));
        break;
    case 1001:
        importPreset(false);
        break;
    case 1002:
        setEditBuffer(start(requestFileExport));
        break;
    case 1003:
        importPreset(true);
        break;
    case 1004:
        setEditBuffer(start(requestFileExportToTemplates));
        break;
    case 1100:
        clearPreset();
        break;
    case 1101:
        start(requestInitializePreset);
        break;
    case 1102:
        saveAsLibraryBlocks();
        break;
    case 1104:
        if (pm != nullptr)
            pm->startLoadPreset();
        break;
    case 1105:
        startAtCurrentPreset(false);
        break;
    case 1108:
        openReadoutEditor("presetName");
        break;
    case 1117:
        showPresetList(false);
        break;
    case 1118:
        startAtCurrentPreset(true);
        break;
    case 1119:
        showPresetList(true);
        break;
    case 1120:
    case 1121:
        if (auto* r = start(requestSetTempoToUse))
        {
            r->blockId = (int16_t) controllersBlock;
            r->paramId = tempoToUseParam;
            r->value = id == 1121 ? 1 : 0;
        }
        break;
    case 1122:
        openReadoutEditor("presetNumber");
        break;
    case 1123:
    case 1124:
        changePresetRelative(id == 1123);
        break;
    case 1200:
        cutBlock();
        break;
    case 1201:
        copyBlock();
        break;
    case 1202:
        pasteBlock();
        break;
    case 1203:
        if (grid != nullptr)
            grid->clearSelectedCell();
        break;
    case 1204:
    case 1208:
        if (grid != nullptr)
            grid->resetSelectedBlock(id == 1208);
        break;
    case 1205:
        if (grid != nullptr)
            grid->disconnectSelectedCell();
        break;
    case 1206:
        setBlockBypass(2, false);
        break;
    case 1207:
        toggleXY(word);
        break;
    case 1214:
    case 1215:
        setBlockBypass(id == 1214 ? 0 : 1, true);
        break;
    case 1216:
    case 1217:
        setXYInAllScenes(word, id == 1217);
        break;
    case 1218:
    case 1219:
        if (effectEditor != nullptr)
            effectEditor->selectPageRelative(id == 1218);
        break;
    case 1600:
        if (pm != nullptr)
            pm->copySceneToClipboard(pm->sceneClipboard);
        break;
    case 1601:
        if (pm != nullptr && pm->sceneClipboard.scene >= 0)
            if (auto* r = start(requestScenePaste))
                r->sceneSnapshot = pm->sceneClipboard;
        break;
    case 1602:
        pasteToAllScenes();
        break;
    case 1611:
        bypassAllBlocks();
        break;
    case 1700:
    case 1701:
        saveToLibrary(id == 1700 ? EffectEditorContent::librarySave : EffectEditorContent::librarySaveAs);
        break;
    case 1702:
        if (effectEditor != nullptr)
            effectEditor->renameBlockLibraryEntry();
        break;
    case 1703:
        if (effectEditor != nullptr)
            effectEditor->deleteBlockLibraryEntry();
        break;
    case 1704:
        if (effectEditor != nullptr)
            effectEditor->showBlockLibraryFolder();
        break;
    case insertBlockCommand:
        if (grid != nullptr)
            grid->placeBlockInSelectedCell(argumentOf(word));
        break;
    case moveBlockCommand:
        moveBlock(word);
        break;
    case libraryInsertCommand:
        insertFromLibrary(argumentOf(word));
        break;
    default:
        return false;
    }
    return true;
}

void Kr5CommandTarget::importPreset(bool fromTemplates)
{
    juce::String folder;
    if (configuration != nullptr)
        folder = fromTemplates ? configuration->templatesDir : configuration->mruDirImport;
    GlobalConfiguration::ensureFolder(folder);
    const auto title = fromTemplates ? uiText(21, "New from Template") : uiText(20, "Import Preset");
    dialogLayer().chooseFileToOpen(title, juce::File(folder), "*.syx",
                                   [this, fromTemplates](const juce::File& file)
                                   {
                                       if (file != juce::File())
                                           loadSysExFile(file, ! fromTemplates);
                                   });
}

void Kr5CommandTarget::clearPreset()
{
    if (presetManager == nullptr || presetManager->startRequest(requestClearPreset) == nullptr)
        return;
    if (effectManager == nullptr)
        return;
    effectManager->invalidateValueStores();
    effectManager->resetModifiers();
    effectManager->sceneStates.clear();
}

void Kr5CommandTarget::saveAsLibraryBlocks()
{
    if (presetManager == nullptr)
        return;
    const auto name =
        ByteReader(presetManager->presetName, PresetNameEntry::nameSize).latin1Text(0, PresetNameEntry::nameSize);
    if (name.trim().isNotEmpty())
        presetManager->startBlockLibraryQuery(0);
    else
        dialogLayer().alert("Block Library", "You must enter a valid preset name to run this command.",
                            DialogLayer::Shown::modally);
}

void Kr5CommandTarget::startAtCurrentPreset(bool save)
{
    if (presetManager == nullptr)
        return;
    // The name being typed is not saved half-way.
    if (auto* name = findReadout("presetName"))
        if (save && name->isEditorOpen())
            return;
    int32_t bank = 0, program = 0;
    if (! presetManager->getBankAndProgram(bank, program))
    {
        dialogLayer().alert(noPresetNumber, {}, DialogLayer::Shown::asynchronously);
        return;
    }
    if (auto* r = presetManager->startRequest(save ? requestSavePreset : requestRecallPreset))
    {
        r->presetHi = (uint8_t) bank;
        r->presetLo = (uint8_t) program;
        if (! save)
            PresetStateMachine::resetPresetSummary(presetManager->sceneClipboard);
    }
}

void Kr5CommandTarget::changePresetRelative(bool next)
{
    if (presetManager == nullptr || presetManager->firmwareKnown == 0)
        return;
    const int count = presetLocationCount(presetManager->firmware);
    int16_t number = 0, scene = 0;
    if (count == 0 || ! presetManager->getPresetNumber(number, scene))
        return;
    int32_t target = next ? number + 1 : number - 1;
    if (target >= count)
        target = 0;
    if (number == 0 && ! next)
        target = count - 1;
    if (auto* r = presetManager->startRequest(requestChangePreset))
    {
        setPresetWord(*r, target);
        PresetStateMachine::resetPresetSummary(presetManager->sceneClipboard);
    }
}

MorvikFxReadout* Kr5CommandTarget::findReadout(const char* readoutName) const
{
    if (controlUnit == nullptr)
        return nullptr;
    for (auto* child : controlUnit->getChildren())
        if (child->getName() == readoutName)
            if (auto* readout = dynamic_cast<MorvikFxReadout*>(child))
                return readout;
    return nullptr;
}

void Kr5CommandTarget::openReadoutEditor(const char* readoutName)
{
    if (content != nullptr && content->isAnyOverlayVisible())
        return;
    if (auto* readout = findReadout(readoutName))
        readout->showEditor();
}

void Kr5CommandTarget::cutBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    const uint16_t block = grid->getSelectedBlockId();
    int row = 0, column = 0;
    if (block == 0 || ! grid->getSelectedCell(row, column))
        return;
    // The delete waits for the copy: a copy that fails must not lose the block.
    if (auto* r = presetManager->startRequest(requestBlockCopy))
    {
        r->blockId = (int16_t) block;
        clearPresetModifiers(effectManager);
        cutBlockId = block;
        cutCell = row * GridUnitContent::columns + column;
    }
}

void Kr5CommandTarget::finishCut()
{
    if (cutBlockId == 0 || presetManager == nullptr)
        return;
    const auto& copy = presetManager->getRequest(requestBlockCopy);
    if (copy.active)
        return;
    const uint16_t block = cutBlockId;
    const int cell = cutCell;
    cutBlockId = 0;
    cutCell = -1;

    const auto& clipboard = presetManager->blockClipboard;
    const bool copied =
        copy.state == RequestState::done && (uint16_t) clipboard.blockId == block && clipboard.block.getSize() != 0;
    int row = 0, column = 0;
    if (! copied || grid == nullptr || ! grid->getSelectedCell(row, column) ||
        row * GridUnitContent::columns + column != cell || grid->getSelectedBlockId() != block)
        return;
    grid->clearSelectedCell();
}

void Kr5CommandTarget::copyBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    const uint16_t block = grid->tab == GridUnitContent::controllersTab ? controllersBlock : grid->getSelectedBlockId();
    if (block == 0)
        return;
    if (auto* r = presetManager->startRequest(requestBlockCopy))
    {
        r->blockId = (int16_t) block;
        clearPresetModifiers(effectManager);
    }
}

void Kr5CommandTarget::pasteBlock()
{
    if (presetManager == nullptr || grid == nullptr)
        return;
    auto& pm = *presetManager;
    int row = 255, column = 255;
    const bool cellSelected = grid->getSelectedCell(row, column);
    const bool controllers = grid->tab == GridUnitContent::controllersTab;
    if (! (cellSelected || controllers) || pm.blockClipboard.block.getSize() == 0 || pm.blockClipboard.blockId == 0)
        return;

    const int32_t sourceType = lookupBlockType((uint16_t) pm.blockClipboard.blockId);
    const uint16_t target = controllers ? controllersBlock : grid->getSelectedBlockId();
    if (lookupBlockType(target) == sourceType)
        pasteInPlace(*grid, pm, effectManager, target, nullptr);
    else
        placeAndPaste(*grid, pm, row, column, sourceType, nullptr, pasteTitle, "Unable to complete Block Paste.");
}

void Kr5CommandTarget::insertFromLibrary(uint16_t serial)
{
    if (presetManager == nullptr || effectEditor == nullptr || grid == nullptr || blockLibrary == nullptr)
        return;
    auto& pm = *presetManager;
    const auto* entry = blockLibrary->findEntryBySerial(serial);
    if (entry == nullptr)
    {
        dialogLayer().alert(libraryInsertTitle, "Unable to complete Block Library Insert.\nLibrary object not found.",
                            DialogLayer::Shown::asynchronously);
        return;
    }

    BlockClipboard clipboard;
    clipboard.block = entry->parameterData;
    if (carriesModifierRecords(entry->model))
        for (auto* m : entry->modifiers)
            if (m->data.getSize() == sizeof(ModifierRecord))
                clipboard.modifiers.push_back(modifierRecordFrom(m->data));

    int row = 0, column = 0;
    const bool cellSelected = grid->getSelectedCell(row, column);
    uint16_t target = effectEditor->currentBlockId;
    if (cellSelected)
        target = row <= 1 && column <= 3 ? grid->getCellBlockId(row * GridUnitContent::columns + column) : 0;

    if (lookupBlockType(target) == entry->effectType)
    {
        pasteInPlace(*grid, pm, effectManager, target, &clipboard);
        blockLibrary->setLoadedEntry(target, serial);
        return;
    }
    if (! cellSelected)
        return;
    if (const uint16_t id = placeAndPaste(*grid, pm, row, column, entry->effectType, &clipboard, libraryInsertTitle,
                                          "Unable to complete Block Library Insert."))
        blockLibrary->setLoadedEntry(id, serial);
}

void Kr5CommandTarget::toggleXY(uint32_t word)
{
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager == nullptr || ! getBlockTypeInfo(block, presetManager->firmware.model))
        return;
    bool onX = false;
    findXBit(*presetManager, block, onX);
    presetManager->startSetXY(block, onX);
}

void Kr5CommandTarget::setXYInAllScenes(uint32_t word, bool toY)
{
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager != nullptr && getBlockTypeInfo(block, presetManager->firmware.model))
        presetManager->startSceneBlockSetXY(block, toY);
}

void Kr5CommandTarget::moveBlock(uint32_t word)
{
    if (presetManager == nullptr)
        return;
    if (auto* r = presetManager->startRequest(requestMoveBlock))
    {
        r->cellIndex = (uint8_t) ((word >> 16) & 0x3F);
        r->moveDistance = (uint8_t) ((word >> 22) & 0x3F);
        r->moveDirection = (int32_t) ((word >> 28) & 0xF);
    }
}

void Kr5CommandTarget::pasteToAllScenes()
{
    if (presetManager == nullptr)
        return;
    auto& pm = *presetManager;
    if (pm.sceneClipboard.scene < 0 || pm.getRequest(requestScenePasteAll).active)
        return;
    pm.sceneClipboard.returnScene = currentSceneOf(pm);
    if (auto* r = pm.startRequest(requestScenePasteAll))
    {
        r->sceneSnapshot = pm.sceneClipboard;
        r->scene = 0;
        r->loopCounter = 0;
        r->loopLimit = pm.firmware.model == 5 || pm.firmware.model == 10 ? 8 : 255;
    }
}

void Kr5CommandTarget::swapScene(int16_t target)
{
    if (presetManager == nullptr)
        return;
    auto& pm = *presetManager;
    if (pm.getRequest(requestSceneSwap).active)
        return;
    PresetStateMachine::resetPresetSummary(pm.swapClipboardA);
    PresetStateMachine::resetPresetSummary(pm.swapClipboardB);
    const int16_t current = currentSceneOf(pm);
    pm.swapTargetScene = target;
    pm.swapClipboardA.scene = current;
    pm.swapClipboardA.nextScene = target;
    pm.swapClipboardB.scene = target;
    pm.swapClipboardB.nextScene = current;
    pm.startRequest(requestSceneSwap);
}

void Kr5CommandTarget::bypassAllBlocks()
{
    if (presetManager == nullptr)
        return;
    BlockCellList list;
    presetManager->buildCellList(list);
    auto* r = presetManager->startRequest(requestBypassAllBlocks);
    if (r == nullptr)
        return;
    auto add = [r](uint16_t id)
    {
        if (id != 0)
            r->paramChanges.add({id, 255, 1, 1});
    };
    for (const auto cell : list.cells)
        add(BlockCellList::blockIdOf(cell));
    for (const auto id : list.fixedBlockIds)
        add((uint16_t) id);
}

void Kr5CommandTarget::performXYCommand(int32_t id)
{
    const uint16_t block = grid != nullptr ? grid->getSelectedBlockId() : 0;
    if (block == 0 || presetManager == nullptr)
        return;
    auto& pm = *presetManager;
    switch (id)
    {
    case 1800:
        pm.startXYCopyState(block, 0, 1);
        break;
    case 1801:
        pm.startXYCopyState(block, 1, 0);
        break;
    case 1802:
        swapXY(block);
        break;
    case 1803:
    case 1804:
        pm.startXYClipboardCopy(block, id == 1804);
        break;
    case 1805:
    case 1806:
        pm.startXYClipboardPaste(block, id == 1806);
        break;
    default:
        break;
    }
}

void Kr5CommandTarget::swapXY(uint16_t block)
{
    auto& pm = *presetManager;
    auto& request = pm.getRequest(requestXYClipboard);
    if (request.active)
        return;
    clearPresetModifiers(effectManager);
    pm.xyBlockId = (int16_t) block;
    pm.xyChannel = 0;

    bool onX = true;
    if (! findXBit(pm, block, onX))
        onX = true;

    request.clearSteps();
    for (const int32_t kind : {stepBegin, stepXySetToX, stepPresetQueryStates, stepEffectParamDump, stepModifierDump,
                               stepXyCopyToClipboard, stepXySetToY, stepPresetQueryStates, stepEffectParamDump,
                               stepXyPasteFromState, stepXySetToX, stepPresetQueryStates, stepSetParams, stepXySetToY,
                               stepPresetQueryStates, stepXyPasteFromClipboard, stepSetParams})
        request.addStep(kind, true);
    if (onX)
    {
        request.addStep(stepXySetToX, true);
        request.addStep(stepPresetQueryStates, true);
    }
    for (const int32_t kind :
         {stepPresetQueryStates, stepPresetQueryFlags, stepXySetResyncX, stepXySetResyncY, stepComplete})
        request.addStep(kind, true);
    announceAsXYPaste(request);

    if (auto* r = pm.startRequest(requestXYClipboard))
    {
        r->blockId = (int16_t) block;
        r->xyTarget = 1;
    }
}

void Kr5CommandTarget::saveToLibrary(int32_t mode)
{
    if (effectEditor == nullptr)
        return;
    effectEditor->pendingLibrarySave = EffectEditorContent::noLibrarySave;
    if (effectEditor->currentBlockId == 0)
        return;
    effectEditor->pendingLibrarySave = mode;
    if (presetManager != nullptr)
        presetManager->startBlockLibraryQuery(effectEditor->currentBlockId);
}
