/*
 * Carries out the block, scene, X/Y and page commands on the grid, the effect editor and the
 * preset manager. A table of rows pairs each command with its action and, where needed, a test for
 * when it is enabled; both look at the selection when they run, not when the table is built.
 * Changes to the unit go out as requests to the preset manager. A cut takes two steps: cutBlock
 * starts a copy and notes the cell, and finishCut, called later, clears that cell once the copy
 * has arrived.
 */
#include "editor/BlockCommandTarget.h"

#include "editor/BlockPlacement.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExFrame.h"
#include "model/Kr5EffectManager.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

namespace
{
constexpr const char* pasteTitle = "Block Paste";

uint16_t argumentOf(uint32_t word)
{
    return CommandId::argumentOf((juce::CommandID) word);
}

// The status word's bit 25 is set while the block plays X.
bool findXBit(const PresetManager& pm, uint16_t block, bool& onX)
{
    // The result is written only when a status word for the block is found, so the value the
    // caller put in before the call is its fallback.
    if (! isBlockIdValid(block))
        return false;
    // The low byte of a status word is the block's id. For example, 0x0200006A says that block 106
    // is on X, and 0x0000006A that it is not.
    for (const auto w : pm.statusWords)
        if ((w & 0xFF) == block)
        {
            onX = (w & (1u << 25)) != 0;
            return true;
        }
    return false;
}
} // namespace

BlockCommandTarget::BlockCommandTarget() : TableCommandTarget("block", makeRows(*this)) {}

void BlockCommandTarget::setServices(const EditorServices& s)
{
    // The pointers are borrowed and may be null, so the actions test them before use.
    presetManager = s.presetManager;
    effectManager = s.effects;
    uiTexts = s.texts;
}

void BlockCommandTarget::attach(GridUnitContent* newGrid, EffectEditorContent* editor)
{
    grid = newGrid;
    effectEditor = editor;
}

int32_t BlockCommandTarget::currentScene() const
{
    // Without a manager, after a failed read or with a scene outside 0 to 7, the answer is 0, and
    // the swap row for scene 0 is then the disabled one.
    int16_t number = 0, scene = 0;
    if (presetManager != nullptr && presetManager->getPresetNumber(number, scene) && scene >= 0 && scene <= 7)
        return scene;
    return 0;
}

// Built while the base is made: the rows reach the target only when asked.
// The services may come after the rows: every action reads them when it runs.
std::vector<CommandRow> BlockCommandTarget::makeRows(BlockCommandTarget& self)
{
    // The rows keep this pointer and not the block or the services themselves, so they must not
    // outlive the target.
    auto* t = &self;
    const auto selected = [t] { return GridSelection::of(t->grid); };
    // Cut and delete share this test. Block 1 is held back along with the fixed blocks, although
    // copyable lets it through.
    const auto movable = [selected]
    {
        const auto s = selected();
        return s.blockSelected && s.block != 1 && ! isFixedBlock(s.block);
    };
    // The controllers tab counts without a selected block, since copyBlock takes the controllers
    // block there.
    const auto copyable = [selected]
    {
        const auto s = selected();
        return s.blockSelected || s.controllersTab;
    };
    const auto bypassable = [selected]
    {
        const auto s = selected();
        return s.blockSelected && ! isFixedBlock(s.block);
    };
    // The lookup depends on the model as well as on the block, so the model is loaded each time
    // the row is asked.
    const auto hasXY = [selected]
    {
        const auto s = selected();
        return s.blockSelected && getBlockTypeInfo((uint16_t) s.block, currentModelId.load());
    };
    // A selected cell is enough here, whether or not blockSelected is set; only a block that can't
    // be placed rules the command out.
    const auto placeable = [selected]
    {
        const auto s = selected();
        return s.cellSelected && ! isUnplaceableBlock(s.block);
    };
    // A negative scene number means that the clipboard holds no scene.
    const auto sceneHeld = [t] { return t->presetManager != nullptr && t->presetManager->sceneClipboard.scene >= 0; };
    // The types are compared and not the ids, so what was copied from one block can be pasted to
    // another block of its type.
    const auto xyHeld = [t, selected]
    {
        return t->presetManager != nullptr &&
               isSameBlockType((uint16_t) t->presetManager->getMirrorView().getXYClipboardBlockId(),
                               (uint16_t) selected().block);
    };
    // Adapts an action that needs a preset manager and a block to a row's signature. The command
    // word is dropped, since the block comes from the selection.
    const auto onXYBlock = [t](std::function<void(PresetManager&, uint16_t)> action)
    { return [t, action](juce::CommandID) { t->onSelectedBlock(action); }; };
    const auto* menu = BlockMenuTable;

    std::vector<CommandRow> rows = {
        CommandRow::fromMenu(CommandId::cutBlock, menu).when(movable).does([t](auto) { t->cutBlock(); }),
        CommandRow::fromMenu(CommandId::copyBlock, menu).when(copyable).does([t](auto) { t->copyBlock(); }),
        CommandRow::fromMenu(CommandId::pasteBlock, menu)
            .when([t] { return t->isPasteBlockEnabled(); })
            .does([t](auto) { t->pasteBlock(); }),
        CommandRow::fromMenu(CommandId::deleteBlock, menu)
            .when(movable)
            .does(
                [t](auto)
                {
                    if (t->grid != nullptr)
                        t->grid->clearSelectedCell();
                }),
        CommandRow::fromMenu(CommandId::resetBlock, menu)
            .when(copyable)
            .does(
                [t](auto)
                {
                    // The flag is all that separates this from the effect type reset in the next
                    // row, which passes true.
                    if (t->grid != nullptr)
                        t->grid->resetSelectedBlock(false);
                }),
        CommandRow::fromMenu(CommandId::resetEffectType, menu)
            .when(copyable)
            .does(
                [t](auto)
                {
                    if (t->grid != nullptr)
                        t->grid->resetSelectedBlock(true);
                }),
        CommandRow::fromMenu(CommandId::disconnectAll, menu)
            .when(
                [selected]
                {
                    // Unlike movable, this goes by the selected cell and not by blockSelected; the
                    // blocks ruled out are the same.
                    const auto s = selected();
                    return s.cellSelected && s.block != 1 && ! isFixedBlock(s.block);
                })
            .does(
                [t](auto)
                {
                    if (t->grid != nullptr)
                        t->grid->disconnectSelectedCell();
                }),
        CommandRow::fromMenu(CommandId::bypassEngageBlock, menu)
            .when(bypassable)
            .does([t](auto) { t->setBlockBypass(2, false); }),
        CommandRow::fromMenu(CommandId::toggleXY, menu)
            .when(hasXY)
            .does([t](juce::CommandID word) { t->toggleXY((uint32_t) word); }),
        CommandRow::fromMenu(CommandId::bypassInAllScenes, menu)
            .when(bypassable)
            .does([t](auto) { t->setBlockBypass(0, true); }),
        CommandRow::fromMenu(CommandId::engageInAllScenes, menu)
            .when(bypassable)
            .does([t](auto) { t->setBlockBypass(1, true); }),
        CommandRow::fromMenu(CommandId::setXInAllScenes, menu)
            .when(hasXY)
            .does([t](juce::CommandID word) { t->setXYInAllScenes((uint32_t) word, false); }),
        CommandRow::fromMenu(CommandId::setYInAllScenes, menu)
            .when(hasXY)
            .does([t](juce::CommandID word) { t->setXYInAllScenes((uint32_t) word, true); }),
        CommandRow::named(CommandId::nextPage, "Next Page", "Next Page", "Page Navigation")
            .does(
                [t](auto)
                {
                    if (t->effectEditor != nullptr)
                        t->effectEditor->selectPageRelative(true);
                }),
        CommandRow::named(CommandId::previousPage, "Previous Page", "Previous Page", "Page Navigation")
            .does(
                [t](auto)
                {
                    if (t->effectEditor != nullptr)
                        t->effectEditor->selectPageRelative(false);
                }),
        CommandRow::named(CommandId::insertBlock, "Insert")
            .when(placeable)
            .does(
                [t](juce::CommandID word)
                {
                    // The argument inside the command word names the block to place, so one row
                    // serves every block.
                    if (t->grid != nullptr)
                        t->grid->placeBlockInSelectedCell(CommandId::argumentOf(word));
                }),
        CommandRow::named(CommandId::moveBlock, "Move")
            .does([t](juce::CommandID word) { t->moveBlock((uint32_t) word); }),

        CommandRow::fromMenu(CommandId::copyScene, SceneMenuTable)
            .does(
                [t](auto)
                {
                    // This is the clipboard that sceneHeld looks at for the two paste rows below.
                    if (t->presetManager != nullptr)
                        t->presetManager->copySceneToClipboard(t->presetManager->sceneClipboard);
                }),
        CommandRow::fromMenu(CommandId::pasteScene, SceneMenuTable)
            .when(sceneHeld)
            .does(
                [t](auto)
                {
                    if (t->presetManager != nullptr)
                        t->presetManager->start(requestScenePaste);
                }),
        CommandRow::fromMenu(CommandId::pasteSceneToAll, SceneMenuTable)
            .when(sceneHeld)
            .does(
                [t](auto)
                {
                    if (t->presetManager != nullptr)
                        t->presetManager->start(requestScenePasteAll);
                }),
        CommandRow::fromMenu(CommandId::bypassAllBlocks, SceneMenuTable)
            .does(
                [t](auto)
                {
                    if (t->presetManager != nullptr)
                        t->presetManager->start(requestBypassAllBlocks);
                }),
    };
    // One row for each scene, with the present one disabled. The scene is captured by value; a
    // reference would point at a loop variable that is gone when the row runs.
    for (int scene = 0; scene < CommandId::sceneCount; ++scene)
        rows.push_back(CommandRow::fromMenu(CommandId::swapSceneCommand(scene), SceneMenuTable)
                           .when([t, scene] { return t->currentScene() != scene; })
                           .does(
                               [t, scene](auto)
                               {
                                   if (t->presetManager != nullptr)
                                       t->presetManager->start(SceneSwapArgs{(int16_t) scene});
                               }));

    // The copy and swap rows below carry no test of their own: without a selected block,
    // onSelectedBlock drops the command.
    const auto* xy = XYMenuTable;
    rows.push_back(CommandRow::fromMenu(CommandId::copyXToY, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               // The last two values are source and target, with 0 for X and 1 for
                               // Y; the opposite copy below turns them round.
                               p.start(XYCopyStateArgs{block, 0, 1});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::copyYToX, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               p.start(XYCopyStateArgs{block, 1, 0});
                           })));
    rows.push_back(CommandRow::fromMenu(CommandId::swapXY, xy)
                       .does(onXYBlock([t](PresetManager&, uint16_t block) { t->swapXY(block); })));
    rows.push_back(CommandRow::fromMenu(CommandId::copyXToClipboard, xy)
                       .does(onXYBlock(
                           [](PresetManager& p, uint16_t block) {
                               // In the clipboard requests the flag names the side to read or
                               // write: false is X and true is Y.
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

void BlockCommandTarget::onSelectedBlock(const std::function<void(PresetManager&, uint16_t)>& action)
{
    const uint16_t block = grid != nullptr ? grid->getSelectedBlockId() : 0;
    // Block 0 stands for no selection. An action that runs can rely on a manager and a block other
    // than 0.
    if (block == 0 || presetManager == nullptr)
        return;
    action(*presetManager, block);
}

bool BlockCommandTarget::isPasteBlockEnabled() const
{
    const auto s = GridSelection::of(grid);
    const int32_t block = s.block;
    // An empty clipboard rules out the paste before the selection matters.
    if (presetManager == nullptr || presetManager->blockClipboard.block.getSize() == 0)
        return false;
    const int32_t held = presetManager->blockClipboard.blockId;
    // Block 1 and the fixed blocks can only go back onto themselves. The controllers block is also
    // accepted while its tab is open, whatever is selected.
    if (held == 1 || isFixedBlock(held))
        return block == held || (s.controllersTab && held == controllersBlockId);
    // A held block that can be placed may go into a selected cell, unless the block found there is
    // one that can't be replaced.
    if (isUnplaceableBlock(block))
        return false;
    return s.cellSelected;
}

// Mode 0 bypasses, 1 engages, and another value toggles the present state. The command is refused
// with an alert while a modifier is attached to the block's bypass parameter.
void BlockCommandTarget::setBlockBypass(int32_t mode, bool allScenes)
{
    if (presetManager == nullptr || grid == nullptr)
        return;
    const uint16_t block = grid->getSelectedBlockId();
    if (! isBlockIdValid(block))
        return;

    // A negative result means that the block's type has no such parameter, and the search for a
    // modifier is skipped.
    const int32_t bypassParam = findParamOfType(BypassModeParamTable, lookupBlockType(block));
    if (bypassParam >= 0 && effectManager != nullptr)
    {
        // Some blocks have their bypass listed under 255 in the modifier slots and not under the
        // parameter's own number; searching with the wrong one would miss the modifier.
        const int16_t slotParam =
            getBypassModeParamId(block, (int16_t) bypassParam) ? (int16_t) 255 : (int16_t) bypassParam;
        // A slot counts only if its first entry has a value other than 0; one that merely names
        // the block and the parameter doesn't stop the command.
        for (auto* slot : effectManager->modifierSlots)
            if (slot->blockId == (int16_t) block && slot->paramId == slotParam && slot->entries[0].value != 0)
            {
                // The alert doesn't wait for an answer: the command ends here and no request is
                // started.
                dialogLayer().alert(uiTextOf(uiTexts, 0), uiTextOf(uiTexts, 1), DialogLayer::Shown::asynchronously);
                return;
            }
    }

    // 1 asks for bypass and 0 for engage. A toggle on an engaged block gives 1, and on a bypassed
    // one 0.
    uint16_t value = 1;
    if (mode == 1)
        value = 0;
    else if (mode != 0)
        value = presetManager->isEffectEngaged(block, nullptr) ? 1 : 0;

    if (! allScenes)
    {
        presetManager->start(BypassBlockArgs{block, value});
        return;
    }
    presetManager->start(SceneBlockBypassArgs{block, value});
}

void BlockCommandTarget::cutBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    const uint16_t block = grid->getSelectedBlockId();
    int row = 0, column = 0;
    // Block 0 is an empty selection. The cell is needed as well, because finishCut compares it
    // with the selection of that later moment.
    if (block == 0 || ! grid->getSelectedCell(row, column))
        return;
    // The delete waits for the copy: a copy that fails must not lose the block.
    if (presetManager->start(BlockCopyArgs{block}))
    {
        // The cut is noted only when the request was accepted. After a refusal no new cut is
        // pending, so finishCut has nothing to do for it.
        clearPresetModifiers(effectManager);
        cutBlockId = block;
        // Row and column are packed into one number, counted along the rows: row 2, column 3 gives
        // 2 * columns + 3.
        cutCell = row * GridUnitContent::columns + column;
    }
}

void BlockCommandTarget::finishCut()
{
    // Meant to be called again and again after cutBlock. Without a pending cut it returns here,
    // and while the copy still runs it returns below with the cut left pending.
    if (cutBlockId == 0 || presetManager == nullptr)
        return;
    const auto& copy = presetManager->getRequest(requestBlockCopy);
    if (copy.active)
        return;
    // The pending cut is taken out before the checks, so each one is settled once: if a check
    // fails, the cut is dropped and not tried again at the next call.
    const uint16_t block = cutBlockId;
    const int cell = cutCell;
    cutBlockId = 0;
    cutCell = -1;

    const auto& clipboard = presetManager->blockClipboard;
    // A finished request alone is not enough: the clipboard must hold this very block and must not
    // be empty, or the only copy of the block could be lost.
    const bool copied =
        copy.state == RequestState::done && (uint16_t) clipboard.blockId == block && clipboard.block.getSize() != 0;
    int row = 0, column = 0;
    // The selection may have moved while the copy ran, and clearSelectedCell works on what is
    // selected now. Unless the same cell still holds the same block, nothing is deleted, and the
    // cut ends up as a plain copy.
    if (! copied || grid == nullptr || ! grid->getSelectedCell(row, column) ||
        row * GridUnitContent::columns + column != cell || grid->getSelectedBlockId() != block)
        return;
    grid->clearSelectedCell();
}

void BlockCommandTarget::copyBlock()
{
    if (grid == nullptr || presetManager == nullptr)
        return;
    // On the controllers tab the controllers block is taken, even if a cell of the grid is still
    // selected.
    const uint16_t block =
        grid->getTab() == GridUnitContent::controllersTab ? controllersBlockId : grid->getSelectedBlockId();
    if (block == 0)
        return;
    // As in cutBlock, the modifiers are cleared only once the copy request was accepted.
    if (presetManager->start(BlockCopyArgs{block}))
        clearPresetModifiers(effectManager);
}

void BlockCommandTarget::pasteBlock()
{
    if (presetManager == nullptr || grid == nullptr)
        return;
    auto& pm = *presetManager;
    // Both keep 255 when no cell is selected and it is the controllers tab that lets the paste go
    // on.
    int row = 255, column = 255;
    const bool cellSelected = grid->getSelectedCell(row, column);
    const bool controllers = grid->getTab() == GridUnitContent::controllersTab;
    if (! (cellSelected || controllers) || pm.blockClipboard.block.getSize() == 0 || pm.blockClipboard.blockId == 0)
        return;

    // The types decide how to paste. A target of the source's type takes the contents where it is,
    // even if its id differs; with another type or an empty cell, placeAndPaste gets the cell and
    // the type to put there.
    const int32_t sourceType = lookupBlockType((uint16_t) pm.blockClipboard.blockId);
    const uint16_t target = controllers ? controllersBlockId : grid->getSelectedBlockId();
    if (lookupBlockType(target) == sourceType)
        pasteInPlace(*grid, pm, effectManager, target, nullptr);
    else
        placeAndPaste(*grid, pm, row, column, sourceType, nullptr, pasteTitle, "Unable to complete Block Paste.");
}

void BlockCommandTarget::toggleXY(uint32_t word)
{
    // A word above 0xFFFF carries more than the 16 bits of the command, and the block is taken
    // from it. A bare command means the selected block, or 0 without a grid.
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager == nullptr || ! getBlockTypeInfo(block, presetManager->getMirrorView().getFirmware().model))
        return;
    // The present state is passed on as the wanted side, which makes this a toggle: a block on X
    // gives true, the value that stands for Y in setXYInAllScenes. Without a status word it stays
    // false.
    bool onX = false;
    findXBit(*presetManager, block, onX);
    presetManager->start(SetXYArgs{block, onX});
}

void BlockCommandTarget::setXYInAllScenes(uint32_t word, bool toY)
{
    // The block is found as in toggleXY, but no status word is read, since the caller names the
    // side.
    const uint16_t block = word > 0xFFFF ? argumentOf(word) : (grid != nullptr ? grid->getSelectedBlockId() : 0);
    if (presetManager != nullptr && getBlockTypeInfo(block, presetManager->getMirrorView().getFirmware().model))
        presetManager->start(SceneBlockSetXYArgs{block, toY});
}

void BlockCommandTarget::moveBlock(uint32_t word)
{
    if (presetManager == nullptr)
        return;
    MoveBlockArgs move;
    // Above the low 16 bits the word holds the cell in 6 bits, the distance in 6 and the direction
    // in the top 4. For example, 0x10450000 gives cell 5, distance 1 and direction 1. The word is
    // unsigned, so a direction of 8 or more isn't smeared by a sign bit.
    move.cell = (uint8_t) ((word >> 16) & 0x3F);
    move.distance = (uint8_t) ((word >> 22) & 0x3F);
    move.direction = (int32_t) ((word >> 28) & 0xF);
    presetManager->start(move);
}

void BlockCommandTarget::swapXY(uint16_t block)
{
    // The manager is not tested here because onSelectedBlock has done so; another caller would
    // have to do the same.
    auto& pm = *presetManager;
    // A swap is dropped and not queued while an X/Y clipboard request is running, and the
    // modifiers are then left alone.
    if (pm.isRequestActive(requestXYClipboard))
        return;
    clearPresetModifiers(effectManager);
    // Without a status word the block is taken to be on X, whereas toggleXY starts from false.
    bool onX = true;
    if (! findXBit(pm, block, onX))
        onX = true;
    pm.start(XYSwapArgs{block, onX});
}
