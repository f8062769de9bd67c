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
#include "widgets/QVSDropDownEx.h"

namespace
{
// The parameter of the controllers block that the two tempo commands write: 1 selects the global
// tempo, 0 the preset's.
constexpr int16_t tempoToUseParam = 33;
constexpr const char* noPresetNumber = "Unable to fetch the current preset number.";
constexpr const char* pasteTitle = "Block Paste";
constexpr const char* libraryInsertTitle = "Block Libary Insert";

// Takes the argument from bits 16-31 of a command word: 0x006A0012 gives 0x6A, which is 106.
uint16_t argumentOf(uint32_t word)
{
    return CommandId::argumentOf((juce::CommandID) word);
}

// These blocks can be copied and reset, but the rules in blockRows refuse to cut, delete,
// disconnect or bypass them.
bool isFixedBlock(int32_t id)
{
    return id == inputBlockId || id == firstOutputBlockId || id == controllersBlockId || id == secondOutputBlockId;
}

// Narrower than isFixedBlock: the controllers block is left out. While one of these is selected,
// nothing can be inserted or pasted in its place, apart from a copy of that same block.
bool isUnplaceableBlock(int32_t id)
{
    return id == inputBlockId || id == firstOutputBlockId || id == secondOutputBlockId;
}

// Preset locations by model and firmware; 0 for a model without navigation.
int presetLocationCount(const FirmwareInfo& f)
{
    struct Locations
    {
        int model, count;
    };
    static const Locations byModel[] = {
        {kr5ModelId, 128}, {kr5MkIIModelId, 128}, {3, 384}, {8, 512}, {16, 512}, {17, 512}, {18, 512}, {6, 512},
        {7, 512}};
    // Models 6 and 7 grew to 768 locations with firmware 15.04.
    if ((f.model == 6 || f.model == 7) && (f.major > 15 || (f.major == 15 && f.minor >= 4)))
        return 768;
    // The table's 512 for models 6 and 7 holds only below the firmware limit, so the test above
    // has to come first. Firmware 15.3 falls through to 512, while 15.4 and 16.0 have already
    // returned 768.
    for (const auto& l : byModel)
        if (l.model == f.model)
            return l.count;
    return 0;
}

// The status word's bit 25 is set while the block plays X.
bool findXBit(const PresetManager& pm, uint16_t block, bool& onX)
{
    // On a false result onX is left as the caller set it, so the caller's starting value decides
    // what an unknown block counts as.
    if (! isBlockIdValid(block))
        return false;
    // The low byte of a status word is the block id. For block 106, the word 0x0200006A matches
    // (0x6A is 106) and has bit 25 set, so onX becomes true; 0x0000006A gives false.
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
    // The order in which the ids are collected decides which one is taken. With candidates 106 and
    // 107 and 106 already in the grid, the result is 107.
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
    // Both value sets are marked, because a paste can replace either. A block without a store has
    // no held values to mark.
    if (auto* store = effects->findValueStore((int16_t) block))
        store->staleSets[0] = store->staleSets[1] = 1;
}

void clearPresetModifiers(Kr5EffectManager* effects)
{
    if (effects != nullptr)
        effects->presetModifiers.clear();
}

// source null: the block clipboard.
BlockPasteArgs pasteArgsOf(uint16_t target, const BlockClipboard* source)
{
    // An empty source in the arguments stands for the block clipboard; a library insert passes its
    // own data instead.
    BlockPasteArgs args{target, std::nullopt};
    if (source != nullptr)
        args.source = *source;
    return args;
}

// Pastes onto a block of the same type where it stands.
void pasteInPlace(GridUnitContent& grid, PresetManager& pm, Kr5EffectManager* effects, uint16_t target,
                  const BlockClipboard* source)
{
    // The selection to restore is noted before the request starts, so it is in place whenever the
    // refresh comes.
    grid.reselectBlockAfterRefresh(target);
    pm.start(pasteArgsOf(target, source));
    markValuesStale(effects, target);
}

// Places a free block of the type in the selected cell and pastes into it; 0
// when every block of the type is in use (the alert names the type).
uint16_t placeAndPaste(GridUnitContent& grid, PresetManager& pm, int row, int column, int32_t type,
                       const BlockClipboard* source, const char* title, const char* intro)
{
    const uint16_t id = firstFreeBlockOfType(pm, type);
    // Nothing has been sent at this point, so the preset stays as it was, and the 0 tells the
    // caller that there is no block to record.
    if (id == 0)
    {
        dialogLayer().alert(title,
                            juce::String(intro) + "\nAll available " + lookupCodeText(BlockTypeNames, type) +
                                " blocks are in use.",
                            DialogLayer::Shown::asynchronously);
        return 0;
    }
    // Rows 0-1 and columns 0-3 give a cell index, so row 1, column 2 is one full row plus 2. Any
    // other position becomes 255 rather than an index that would point at some unrelated cell.
    const int32_t cell =
        row >= 0 && row < 2 && column >= 0 && column < 4 ? row * GridUnitContent::columns + column : 255;
    grid.reselectAfterRefresh(row, column);
    // The id goes into the upper 16 bits and the cell into the lower ones: block 106 in cell 6 is
    // 0x006A0006. The insert has to be started before the paste, because the paste addresses the
    // block by the id placed here.
    pm.start(InsertBlockArgs{{(int32_t) id << 16 | cell}});
    pm.start(pasteArgsOf(id, source));
    return id;
}

// Tells for which models insertFromLibrary reads the modifiers stored with a library entry; for
// other models the entry is pasted without them.
bool carriesModifierRecords(uint16_t model)
{
    for (const uint16_t m : {3, 5, 6, 7, 8, 10})
        if (model == m)
            return true;
    return false;
}

// Reads little-endian 32-bit fields: the block id at byte 0, the count at byte 4 and the values
// from byte 8, so values[2] sits at byte 16. All maxValues slots are read whatever the count says,
// so the caller must first check that the data has the full size of a ModifierRecord.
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
    // The fallback is used when the lookup yields an empty text, so a dialog title is not left
    // blank.
    const auto text = uiText(id);
    return text.isNotEmpty() ? text : juce::String(fallback);
}

// Builds the rows for the preset, tempo, navigation and scene commands. The actions capture this
// root and look up the preset manager when they run, so the rows can be built before the services
// are set.
std::vector<CommandRow> Kr5CommandTarget::presetRows()
{
    // The services may come after the rows: every action reads them when it runs.
    const auto start = [this](RequestId request)
    {
        // Two steps: the outer call fixes the request, and the inner lambda is the action kept in
        // the row. The action ignores the command word, since these requests take no argument from
        // it.
        return [this, request](auto)
        {
            if (presetManager != nullptr)
                presetManager->start(request);
        };
    };
    const auto* menu = PresetMenuTable;

    std::vector<CommandRow> rows = {
        CommandRow::fromMenu(CommandId::clearPreset, menu).does([this](auto) { this->clearPreset(); }),
        CommandRow::fromMenu(CommandId::initializePreset, menu).does(start(requestInitializePreset)),
        CommandRow::fromMenu(CommandId::refreshPreset, menu)
            .does(
                [this](auto)
                {
                    if (presetManager != nullptr)
                        presetManager->startLoadPreset();
                }),
        CommandRow::fromMenu(CommandId::revertPreset, menu).does([this](auto) { startAtCurrentPreset(false); }),
        CommandRow::fromMenu(CommandId::savePreset, menu).does([this](auto) { startAtCurrentPreset(true); }),
        CommandRow::fromMenu(CommandId::saveToNewPresetNumber, menu).does([this](auto) { this->showPresetList(true); }),
        CommandRow::fromMenu(CommandId::saveSnapshot, menu).does(start(requestFileSnapshot)),
        CommandRow::fromMenu(CommandId::saveAsLibraryBlocks, menu).does([this](auto) { this->saveAsLibraryBlocks(); }),
        CommandRow::fromMenu(CommandId::importPreset, menu).does([this](auto) { this->importPreset(false); }),
        CommandRow::fromMenu(CommandId::exportPreset, menu).does(start(requestFileExport)),
        CommandRow::fromMenu(CommandId::newFromTemplate, menu).does([this](auto) { this->importPreset(true); }),
        CommandRow::fromMenu(CommandId::saveAsTemplate, menu).does(start(requestFileExportToTemplates)),
    };
    for (const auto id : {CommandId::usePresetTempo, CommandId::useGlobalTempo})
        rows.push_back(CommandRow::fromMenu(id, TempoMenuTable)
                           .tickedWhen(
                               [this, id]
                               {
                                   // Without a preset manager neither entry is ticked. Otherwise
                                   // exactly one is: the value 1 ticks the global tempo and any
                                   // other value ticks the preset tempo.
                                   if (presetManager == nullptr)
                                       return false;
                                   return id == CommandId::useGlobalTempo ? presetManager->tempoToUse == 1
                                                                          : presetManager->tempoToUse != 1;
                               })
                           .does(
                               [this, id](auto)
                               {
                                   // The 1 or 0 written here matches what the tick rule above
                                   // reads from tempoToUse.
                                   if (presetManager != nullptr)
                                       presetManager->start(
                                           SetTempoToUseArgs{(uint16_t) controllersBlockId, (int16_t) tempoToUseParam,
                                                             (uint16_t) (id == CommandId::useGlobalTempo ? 1 : 0)});
                               }));
    rows.push_back(CommandRow::named(CommandId::renamePreset, "Rename Preset", "Click to rename preset")
                       .does([this](auto) { openReadoutEditor("presetName"); }));
    rows.push_back(CommandRow::named(CommandId::showPresetList, "Show Preset List")
                       .does([this](auto) { this->showPresetList(false); }));
    rows.push_back(CommandRow::named(CommandId::goToPreset, "Go To Preset", "Go To Preset", "Preset Navigation")
                       .does([this](auto) { openReadoutEditor("presetNumber"); }));
    rows.push_back(CommandRow::named(CommandId::nextPreset, "Next Preset", "Next Preset", "Preset Navigation")
                       .does([this](auto) { changePresetRelative(true); }));
    rows.push_back(
        CommandRow::named(CommandId::previousPreset, "Previous Preset", "Previous Preset", "Preset Navigation")
            .does([this](auto) { changePresetRelative(false); }));
    for (int scene = 0; scene < CommandId::sceneCount; ++scene)
    {
        // Each scene has a command of its own. They share the short name, so only the description
        // tells them apart; it counts from 1 while the request counts from 0, so scene 0 reads
        // "Select Scene 1".
        auto row = CommandRow::named(CommandId::selectSceneCommand(scene), "Change Scene");
        row.description = "Select Scene " + juce::String(scene + 1);
        rows.push_back(std::move(row).does(
            [this, scene](auto)
            {
                if (presetManager != nullptr)
                    presetManager->restart(ChangeSceneArgs{(int16_t) scene});
            }));
    }
    return rows;
}

// The rule behind the Paste entry. It looks at what the clipboard holds first, because some blocks
// may only be pasted back onto themselves.
bool Kr5CommandTarget::isPasteBlockEnabled() const
{
    const int32_t block = state.selectedBlock;
    if (presetManager == nullptr || presetManager->blockClipboard.block.getSize() == 0)
        return false;
    // Block 1 and the fixed blocks go only onto the block with the same id. Held controllers data
    // may also be pasted while the controllers tab is open, whatever block the grid has selected.
    const int32_t held = presetManager->blockClipboard.blockId;
    if (held == 1 || isFixedBlock(held))
        return block == held || (state.controllersTab && held == controllersBlockId);
    if (isUnplaceableBlock(block))
        return false;
    // For other blocks a selected cell is enough, empty or filled: pasteBlock overwrites a block
    // of the same type and places a free one in the remaining cases.
    return state.cellSelected;
}

bool Kr5CommandTarget::isLibraryEntryChosen() const
{
    if (effectEditor == nullptr)
        return false;
    // The panel may have no drop-down at the moment, which counts as nothing chosen.
    if (effectEditor->getLibraryPanel().getDropDown() == nullptr)
        return false;
    juce::String entry;
    effectEditor->getLibraryPanel().getDropDown()->getSelectedText(entry);
    return entry.isNotEmpty();
}

// Builds the rows for the block, page, scene and X/Y commands. A when() rule decides from the
// gathered state whether the command is offered, while the action reads the grid and the services
// again when it runs, as they may have changed since.
std::vector<CommandRow> Kr5CommandTarget::blockRows()
{
    // The services may come after the rows: every action reads them when it runs.
    const auto& s = state;
    // The rules read the state the root gathered for this query.
    const auto movable = [&s] { return s.blockSelected && s.selectedBlock != 1 && ! isFixedBlock(s.selectedBlock); };
    // Wider than movable: the fixed blocks qualify too, and the controllers tab counts without any
    // selected block.
    const auto copyable = [&s] { return s.blockSelected || s.controllersTab; };
    // Differs from movable by admitting block 1, which can be bypassed but not cut or deleted.
    const auto bypassable = [&s] { return s.blockSelected && ! isFixedBlock(s.selectedBlock); };
    // The type lookup serves as a yes or no here: a block without an entry for the connected model
    // has no X/Y commands.
    const auto hasXY = [&s] { return s.blockSelected && getBlockTypeInfo((uint16_t) s.selectedBlock, s.model); };
    const auto placeable = [&s] { return s.cellSelected && ! isUnplaceableBlock(s.selectedBlock); };
    // A negative scene number marks an empty scene clipboard, so the scene paste commands stay off
    // until a scene has been copied.
    const auto sceneHeld = [this] { return presetManager != nullptr && presetManager->sceneClipboard.scene >= 0; };
    const auto xyHeld = [this]
    {
        // X/Y data fits any block of the same type, not just the one it was copied from.
        return presetManager != nullptr &&
               isSameBlockType((uint16_t) presetManager->xyBlockId, (uint16_t) state.selectedBlock);
    };
    // The X/Y commands act on the grid's selected block.
    const auto onXYBlock = [this](std::function<void(PresetManager&, uint16_t)> action)
    {
        // Wraps an action with the checks the X/Y commands share. The action is captured by value
        // because the row keeps it after this function has returned.
        return [this, action](juce::CommandID)
        {
            // The block is read from the grid at the moment of the command; 0 means that nothing
            // is selected, and the command then does nothing.
            const uint16_t block = grid != nullptr ? grid->getSelectedBlockId() : 0;
            if (block == 0 || presetManager == nullptr)
                return;
            action(*presetManager, block);
        };
    };
    const auto* menu = BlockMenuTable;

    std::vector<CommandRow> rows = {
        CommandRow::fromMenu(CommandId::cutBlock, menu).when(movable).does([this](auto) { this->cutBlock(); }),
        CommandRow::fromMenu(CommandId::copyBlock, menu).when(copyable).does([this](auto) { this->copyBlock(); }),
        CommandRow::fromMenu(CommandId::pasteBlock, menu)
            .when([this] { return isPasteBlockEnabled(); })
            .does([this](auto) { this->pasteBlock(); }),
        CommandRow::fromMenu(CommandId::deleteBlock, menu)
            .when(movable)
            .does(
                [this](auto)
                {
                    if (grid != nullptr)
                        grid->clearSelectedCell();
                }),
        CommandRow::fromMenu(CommandId::resetBlock, menu)
            .when(copyable)
            .does(
                [this](auto)
                {
                    // The flag is all that separates the two reset commands: false for Reset
                    // Block, true for Reset Effect Type.
                    if (grid != nullptr)
                        grid->resetSelectedBlock(false);
                }),
        CommandRow::fromMenu(CommandId::resetEffectType, menu)
            .when(copyable)
            .does(
                [this](auto)
                {
                    if (grid != nullptr)
                        grid->resetSelectedBlock(true);
                }),
        CommandRow::fromMenu(CommandId::disconnectAll, menu)
            .when([&s] { return s.cellSelected && s.selectedBlock != 1 && ! isFixedBlock(s.selectedBlock); })
            .does(
                [this](auto)
                {
                    if (grid != nullptr)
                        grid->disconnectSelectedCell();
                }),
        CommandRow::fromMenu(CommandId::bypassEngageBlock, menu)
            .when(bypassable)
            .does([this](auto) { setBlockBypass(2, false); }),
        CommandRow::fromMenu(CommandId::toggleXY, menu)
            .when(hasXY)
            .does([this](juce::CommandID word) { this->toggleXY((uint32_t) word); }),
        CommandRow::fromMenu(CommandId::bypassInAllScenes, menu)
            .when(bypassable)
            .does([this](auto) { setBlockBypass(0, true); }),
        CommandRow::fromMenu(CommandId::engageInAllScenes, menu)
            .when(bypassable)
            .does([this](auto) { setBlockBypass(1, true); }),
        CommandRow::fromMenu(CommandId::setXInAllScenes, menu)
            .when(hasXY)
            .does([this](juce::CommandID word) { setXYInAllScenes((uint32_t) word, false); }),
        CommandRow::fromMenu(CommandId::setYInAllScenes, menu)
            .when(hasXY)
            .does([this](juce::CommandID word) { setXYInAllScenes((uint32_t) word, true); }),
        CommandRow::named(CommandId::nextPage, "Next Page", "Next Page", "Page Navigation")
            .does(
                [this](auto)
                {
                    if (effectEditor != nullptr)
                        effectEditor->selectPageRelative(true);
                }),
        CommandRow::named(CommandId::previousPage, "Previous Page", "Previous Page", "Page Navigation")
            .does(
                [this](auto)
                {
                    if (effectEditor != nullptr)
                        effectEditor->selectPageRelative(false);
                }),
        CommandRow::named(CommandId::insertBlock, "Insert")
            .when(placeable)
            .does(
                [this](juce::CommandID word)
                {
                    // The block to place travels in the upper half of the command word, so one row
                    // serves every block that can be inserted.
                    if (grid != nullptr)
                        grid->placeBlockInSelectedCell(CommandId::argumentOf(word));
                }),
        CommandRow::named(CommandId::moveBlock, "Move")
            .does([this](juce::CommandID word) { this->moveBlock((uint32_t) word); }),

        CommandRow::fromMenu(CommandId::copyScene, SceneMenuTable)
            .does(
                [this](auto)
                {
                    // Fills the scene clipboard that sceneHeld tests, which is what makes the two
                    // scene paste commands available.
                    if (presetManager != nullptr)
                        presetManager->copySceneToClipboard(presetManager->sceneClipboard);
                }),
        CommandRow::fromMenu(CommandId::pasteScene, SceneMenuTable)
            .when(sceneHeld)
            .does(
                [this](auto)
                {
                    if (presetManager != nullptr)
                        presetManager->start(requestScenePaste);
                }),
        CommandRow::fromMenu(CommandId::pasteSceneToAll, SceneMenuTable)
            .when(sceneHeld)
            .does([this](auto) { pasteToAllScenes(); }),
        CommandRow::fromMenu(CommandId::bypassAllBlocks, SceneMenuTable)
            .does([this](auto) { this->bypassAllBlocks(); }),
    };
    // A scene cannot be swapped with itself, so the entry for the current scene is off: in scene 2
    // the row built with scene 2 is disabled and the others stay on. The loop variable is captured
    // by value, as it is gone by the time the rule runs.
    for (int scene = 0; scene < CommandId::sceneCount; ++scene)
        rows.push_back(CommandRow::fromMenu(CommandId::swapSceneCommand(scene), SceneMenuTable)
                           .when([&s, scene] { return s.scene != scene; })
                           .does([this, scene](auto) { swapScene((int16_t) scene); }));

    const auto* xy = XYMenuTable;
    rows.push_back(CommandRow::fromMenu(CommandId::copyXToY, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               // The two numbers are source and destination, with 0 for X and 1
                               // for Y.
                               p.start(XYCopyStateArgs{block, 0, 1});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::copyYToX, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               p.start(XYCopyStateArgs{block, 1, 0});
                           })));
    // Goes through a member function, unlike its neighbours, because the swap also needs the
    // block's present X/Y state and drops the preset's modifiers.
    rows.push_back(CommandRow::fromMenu(CommandId::swapXY, xy)
                       .does(onXYBlock([this](PresetManager&, uint16_t block) { this->swapXY(block); })));
    rows.push_back(CommandRow::fromMenu(CommandId::copyXToClipboard, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               // In the clipboard requests, for copy and paste alike, the flag
                               // names the side: false is X and true is Y.
                               p.start(XYClipboardCopyArgs{block, false});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::copyYToClipboard, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               p.start(XYClipboardCopyArgs{block, true});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::pasteClipboardToX, xy)
                       .when(xyHeld)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               p.start(XYClipboardPasteArgs{block, false});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::pasteClipboardToY, xy)
                       .when(xyHeld)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               p.start(XYClipboardPasteArgs{block, true});
                           })));
    return rows;
}

// Builds the rows for the block library. Plain Save needs only a block or the controllers tab,
// whereas Save As, Rename and Delete need an entry chosen in the panel's drop-down.
std::vector<CommandRow> Kr5CommandTarget::libraryRows()
{
    const auto& s = state;
    const auto chosen = [this] { return isLibraryEntryChosen(); };
    const auto* menu = BlocksLibraryMenuTable;
    return {
        CommandRow::fromMenu(CommandId::saveLibraryBlock, menu)
            .when([&s] { return s.blockSelected || s.controllersTab; })
            .does([this](auto) { saveToLibrary(EffectEditorContent::librarySave); }),
        CommandRow::fromMenu(CommandId::saveLibraryBlockAs, menu)
            .when(chosen)
            .does([this](auto) { saveToLibrary(EffectEditorContent::librarySaveAs); }),
        CommandRow::fromMenu(CommandId::renameLibraryBlock, menu)
            .when(chosen)
            .does(
                [this](auto)
                {
                    if (effectEditor != nullptr)
                        effectEditor->renameBlockLibraryEntry();
                }),
        CommandRow::fromMenu(CommandId::deleteLibraryBlock, menu)
            .when(chosen)
            .does(
                [this](auto)
                {
                    if (effectEditor != nullptr)
                        effectEditor->deleteBlockLibraryEntry();
                }),
        CommandRow::fromMenu(CommandId::showLibraryFolder, menu)
            .does(
                [this](auto)
                {
                    if (effectEditor != nullptr)
                        effectEditor->showBlockLibraryFolder();
                }),
        CommandRow::named(CommandId::insertLibraryBlock, "Insert")
            .when([&s] { return s.cellSelected && ! isUnplaceableBlock(s.selectedBlock); })
            .does([this](juce::CommandID word) { insertFromLibrary(CommandId::argumentOf(word)); }),
    };
}

// Serves both Import Preset and New from Template, which differ in the starting folder, the title
// and whether the folder is remembered.
void Kr5CommandTarget::importPreset(bool fromTemplates)
{
    juce::String folder;
    // Without a configuration the folder stays empty and the dialog gets no starting place from
    // here.
    if (configuration != nullptr)
        folder = fromTemplates ? configuration->templatesDir : configuration->mruDirImport;
    GlobalConfiguration::ensureFolder(folder);
    const auto title = fromTemplates ? uiText(21, "New from Template") : uiText(20, "Import Preset");
    dialogLayer().chooseFileToOpen(title, juce::File(folder), "*.syx",
                                   [this, fromTemplates](const juce::File& file)
                                   {
                                       // An empty file means the dialog was cancelled. A template
                                       // load does not remember its folder, so the next import
                                       // does not open in the templates folder.
                                       if (file != juce::File())
                                           loadSysExFile(file, ! fromTemplates);
                                   });
}

void Kr5CommandTarget::clearPreset()
{
    // The held data is dropped only once the request has started. If it is refused, the preset has
    // not been cleared and the data still describes it.
    if (presetManager == nullptr || ! presetManager->start(requestClearPreset))
        return;
    if (effectManager == nullptr)
        return;
    // Values, modifiers and scene states all belong to the preset being cleared and would
    // otherwise be shown for the empty one.
    effectManager->invalidateValueStores();
    effectManager->resetModifiers();
    effectManager->sceneStates.clear();
}

void Kr5CommandTarget::saveAsLibraryBlocks()
{
    if (presetManager == nullptr)
        return;
    // The name is a byte field of fixed size, so it is read by length instead of relying on an end
    // mark.
    const auto name =
        ByteReader(presetManager->presetName, PresetNameEntry::nameSize).latin1Text(0, PresetNameEntry::nameSize);
    // A name of spaces alone counts as empty. The query carries 0 where saveToLibrary sends the id
    // of a single block.
    if (name.trim().isNotEmpty())
        presetManager->start(BlockLibraryQueryArgs{0});
    else
        dialogLayer().alert("Block Library", "You must enter a valid preset name to run this command.",
                            DialogLayer::Shown::modally);
}

// Save and Revert share this path because both address the preset by its stored location. An open
// name editor holds back Save only; Revert goes ahead.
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
    // Banks hold 128 programs, so bank 2, program 5 is location 261.
    const int32_t location = bank * 128 + program;
    if (save)
        presetManager->start(SavePresetArgs{location});
    else
        presetManager->start(RecallPresetArgs{location});
}

// Steps to the neighbouring preset and wraps at both ends.
void Kr5CommandTarget::changePresetRelative(bool next)
{
    // The number of locations depends on model and firmware, so nothing is sent before the
    // firmware is known.
    if (presetManager == nullptr || presetManager->firmwareKnown == 0)
        return;
    const int count = presetLocationCount(presetManager->firmware);
    int16_t number = 0, scene = 0;
    // A count of 0 marks a model without navigation; going on would make the wrap below produce
    // location -1.
    if (count == 0 || ! presetManager->getPresetNumber(number, scene))
        return;
    int32_t target = next ? number + 1 : number - 1;
    // Past the last location it starts over: with 512 locations, Next from 511 gives 512 and
    // becomes 0.
    if (target >= count)
        target = 0;
    // Previous from 0 has produced -1 above, which the upper test lets through; here it becomes
    // the last location, 511 of 512.
    if (number == 0 && ! next)
        target = count - 1;
    presetManager->start(ChangePresetArgs{target});
}

MorvikFxReadout* Kr5CommandTarget::findReadout(const char* readoutName) const
{
    if (controlUnit == nullptr)
        return nullptr;
    // Both the name and the type have to match. A child with the right name but another type is
    // passed over and the search goes on.
    for (auto* child : controlUnit->getChildren())
        if (child->getName() == readoutName)
            if (auto* readout = dynamic_cast<MorvikFxReadout*>(child))
                return readout;
    return nullptr;
}

void Kr5CommandTarget::openReadoutEditor(const char* readoutName)
{
    // With an overlay up the readout may be covered, so its editor is not opened.
    if (content != nullptr && content->isAnyOverlayVisible())
        return;
    if (auto* readout = findReadout(readoutName))
        readout->showEditor();
}

// First half of a cut: it starts the copy and notes what is to be deleted. The second half is
// finishCut, which requestEvent calls after the request engine's events.
void Kr5CommandTarget::cutBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    const uint16_t block = grid->getSelectedBlockId();
    int row = 0, column = 0;
    if (block == 0 || ! grid->getSelectedCell(row, column))
        return;
    // The delete waits for the copy: a copy that fails must not lose the block.
    if (presetManager->start(BlockCopyArgs{block}))
    {
        // Reached only if the copy request was accepted; otherwise no cut is pending and the block
        // stays.
        clearPresetModifiers(effectManager);
        cutBlockId = block;
        // The cell is noted along with the block, so that finishCut can tell whether the selection
        // has moved in the meantime.
        cutCell = row * GridUnitContent::columns + column;
    }
}

// Second half of a cut. It runs after many events that have nothing to do with a cut, and a
// cutBlockId of 0 ends it at once.
void Kr5CommandTarget::finishCut()
{
    if (cutBlockId == 0 || presetManager == nullptr)
        return;
    const auto& copy = presetManager->getRequest(requestBlockCopy);
    // The copy is still running; the pending cut is kept for a later event.
    if (copy.active)
        return;
    const uint16_t block = cutBlockId;
    const int cell = cutCell;
    // The pending cut is forgotten before its outcome is judged. A failed copy therefore cannot
    // delete the block later, and an event raised by the delete finds nothing left to do.
    cutBlockId = 0;
    cutCell = -1;

    const auto& clipboard = presetManager->blockClipboard;
    // The request must have finished well, and the clipboard must hold data of this very block,
    // since another copy could have filled it.
    const bool copied =
        copy.state == RequestState::done && (uint16_t) clipboard.blockId == block && clipboard.block.getSize() != 0;
    int row = 0, column = 0;
    // The delete acts on the selected cell, so it goes ahead only if the same cell is still
    // selected and still holds the same block. Otherwise the cut ends as a plain copy.
    if (! copied || grid == nullptr || ! grid->getSelectedCell(row, column) ||
        row * GridUnitContent::columns + column != cell || grid->getSelectedBlockId() != block)
        return;
    grid->clearSelectedCell();
}

void Kr5CommandTarget::copyBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    // The open controllers tab takes precedence over a block still selected in the grid.
    const uint16_t block =
        grid->getTab() == GridUnitContent::controllersTab ? controllersBlockId : grid->getSelectedBlockId();
    if (block == 0)
        return;
    if (presetManager->start(BlockCopyArgs{block}))
        clearPresetModifiers(effectManager);
}

void Kr5CommandTarget::pasteBlock()
{
    if (presetManager == nullptr || grid == nullptr)
        return;
    auto& pm = *presetManager;
    // The 255 stays when no cell is selected, as can be the case on the controllers tab. It lies
    // outside the range that placeAndPaste turns into a cell index.
    int row = 255, column = 255;
    const bool cellSelected = grid->getSelectedCell(row, column);
    const bool controllers = grid->getTab() == GridUnitContent::controllersTab;
    if (! (cellSelected || controllers) || pm.blockClipboard.block.getSize() == 0 || pm.blockClipboard.blockId == 0)
        return;

    const int32_t sourceType = lookupBlockType((uint16_t) pm.blockClipboard.blockId);
    const uint16_t target = controllers ? controllersBlockId : grid->getSelectedBlockId();
    // Types are compared, not ids: with two blocks of one type, a copy of the first goes straight
    // onto the second. Only a different type needs a free block.
    if (lookupBlockType(target) == sourceType)
        pasteInPlace(*grid, pm, effectManager, target, nullptr);
    else
        placeAndPaste(*grid, pm, row, column, sourceType, nullptr, pasteTitle, "Unable to complete Block Paste.");
}

// Puts a library entry onto the current block if the types match, or else places a new block in
// the selected cell. The serial comes from the upper half of the command word.
void Kr5CommandTarget::insertFromLibrary(uint16_t serial)
{
    if (presetManager == nullptr || effectEditor == nullptr || grid == nullptr || blockLibrary == nullptr)
        return;
    auto& pm = *presetManager;
    const auto* entry = blockLibrary->findEntryBySerial(serial);
    // The entry may have been removed since the menu was built.
    if (entry == nullptr)
    {
        dialogLayer().alert(libraryInsertTitle, "Unable to complete Block Library Insert.\nLibrary object not found.",
                            DialogLayer::Shown::asynchronously);
        return;
    }

    // A local clipboard carries the entry, so what the user has copied stays in the block
    // clipboard.
    BlockClipboard clipboard;
    clipboard.block = entry->parameterData;
    if (carriesModifierRecords(entry->model))
        for (auto* m : entry->modifiers)
            if (m->data.getSize() == sizeof(ModifierRecord))
                clipboard.modifiers.push_back(modifierRecordFrom(m->data));

    int row = 0, column = 0;
    const bool cellSelected = grid->getSelectedCell(row, column);
    // Without a selected cell the block open in the effect editor is the target. A selected cell
    // overrides it, and outside rows 0-1 and columns 0-3 the target becomes 0.
    uint16_t target = effectEditor->getCurrentBlockId();
    if (cellSelected)
        target = row <= 1 && column <= 3 ? grid->getCellBlockId(row * GridUnitContent::columns + column) : 0;

    if (lookupBlockType(target) == entry->effectType)
    {
        pasteInPlace(*grid, pm, effectManager, target, &clipboard);
        // Records which entry the block now holds; the other path does the same below with the id
        // of the newly placed block.
        blockLibrary->setLoadedEntry(target, serial);
        return;
    }
    // The types differ and there is no cell to place a new block in, so nothing is done.
    if (! cellSelected)
        return;
    // An id of 0 means that no block was free; the user has been told and no entry is recorded.
    if (const uint16_t id = placeAndPaste(*grid, pm, row, column, entry->effectType, &clipboard, libraryInsertTitle,
                                          "Unable to complete Block Library Insert."))
        blockLibrary->setLoadedEntry(id, serial);
}

void Kr5CommandTarget::toggleXY(uint32_t word)
{
    // A word above 0xFFFF names its block in the upper half: 0x006A0000 plus the command means
    // block 106. A bare command, as sent by the menu, acts on the grid's selected block.
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager == nullptr || ! getBlockTypeInfo(block, presetManager->firmware.model))
        return;
    bool onX = false;
    // The result is not checked: a block without a status word keeps the false set above.
    findXBit(*presetManager, block, onX);
    presetManager->start(SetXYArgs{block, onX});
}

void Kr5CommandTarget::setXYInAllScenes(uint32_t word, bool toY)
{
    // The block is found as in toggleXY, so the command works both from the menu and with a block
    // named in the word.
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager != nullptr && getBlockTypeInfo(block, presetManager->firmware.model))
        presetManager->start(SceneBlockSetXYArgs{block, toY});
}

void Kr5CommandTarget::moveBlock(uint32_t word)
{
    if (presetManager == nullptr)
        return;
    // The argument is split into three fields: bits 16-21 are the cell, 22-27 the distance and
    // 28-31 the direction. The word 0x10850000 means cell 5, distance 2, direction 1. Cell and
    // distance can thus not exceed 63.
    MoveBlockArgs move;
    move.cell = (uint8_t) ((word >> 16) & 0x3F);
    move.distance = (uint8_t) ((word >> 22) & 0x3F);
    move.direction = (int32_t) ((word >> 28) & 0xF);
    presetManager->start(move);
}

void Kr5CommandTarget::pasteToAllScenes()
{
    if (presetManager == nullptr)
        return;
    presetManager->start(requestScenePasteAll);
}

void Kr5CommandTarget::swapScene(int16_t target)
{
    if (presetManager == nullptr)
        return;
    presetManager->start(SceneSwapArgs{target});
}

void Kr5CommandTarget::bypassAllBlocks()
{
    if (presetManager == nullptr)
        return;
    presetManager->start(requestBypassAllBlocks);
}

void Kr5CommandTarget::swapXY(uint16_t block)
{
    // There is no null check here: the caller must have made sure that a preset manager exists, as
    // the wrapper in blockRows does.
    auto& pm = *presetManager;
    // A swap is ignored while an X/Y clipboard request is running.
    if (pm.isRequestActive(requestXYClipboard))
        return;
    clearPresetModifiers(effectManager);
    bool onX = true;
    // Unlike in toggleXY, a block without a status word counts as playing X.
    if (! findXBit(pm, block, onX))
        onX = true;
    pm.start(XYSwapArgs{block, onX});
}

void Kr5CommandTarget::saveToLibrary(int32_t mode)
{
    if (effectEditor == nullptr)
        return;
    // Any save mode from before is cleared first, so that leaving early for lack of a block does
    // not keep an old mode armed.
    effectEditor->getLibraryPanel().setSaveMode(EffectEditorContent::noLibrarySave);
    if (effectEditor->getCurrentBlockId() == 0)
        return;
    // The mode has to be set before the query starts, so that it is already in place when the
    // answer arrives.
    effectEditor->getLibraryPanel().setSaveMode(mode);
    if (presetManager != nullptr)
        presetManager->start(BlockLibraryQueryArgs{effectEditor->getCurrentBlockId()});
}
