/*
 * Offers the block library's commands and carries out inserting a library entry into the grid.
 * Each row pairs a command with its action and, for most, a condition read from the grid selection
 * or the library drop-down. Rename, delete and show folder go straight to the effect editor, while
 * a save sets a mode on the library panel and starts a query for the current block. Services and
 * panes are plain pointers set through setServices and attach, and the actions do nothing while
 * one they test is null.
 */
#include "editor/BlockLibraryCommandTarget.h"

#include "editor/BlockPlacement.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5BlockLibraryManager.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"
#include "widgets/QVSDropDownEx.h"

namespace
{
constexpr const char* libraryInsertTitle = "Block Libary Insert";
} // namespace

BlockLibraryCommandTarget::BlockLibraryCommandTarget() : TableCommandTarget("library", makeRows(*this)) {}

void BlockLibraryCommandTarget::setServices(const EditorServices& s)
{
    presetManager = s.presetManager;
    effectManager = s.effects;
    blockLibrary = s.blockLibrary;
}

void BlockLibraryCommandTarget::attach(GridUnitContent* newGrid, EffectEditorContent* editor)
{
    grid = newGrid;
    effectEditor = editor;
}

// Built while the base is made: the rows reach the target only when asked.
std::vector<CommandRow> BlockLibraryCommandTarget::makeRows(BlockLibraryCommandTarget& self)
{
    // Members are not yet initialised at this point, so only the pointer is captured; reading a
    // member here instead of inside a lambda would be too early.
    auto* t = &self;
    const auto chosen = [t] { return t->isLibraryEntryChosen(); };
    const auto* menu = BlocksLibraryMenuTable;
    return {
        CommandRow::fromMenu(CommandId::saveLibraryBlock, menu)
            .when(
                [t]
                {
                    // Looser than the other save: no library entry has to be chosen. saveToLibrary
                    // still gives up if the effect editor has no current block.
                    const auto s = GridSelection::of(t->grid);
                    return s.blockSelected || s.controllersTab;
                })
            .does([t](auto) { t->saveToLibrary(EffectEditorContent::librarySave); }),
        CommandRow::fromMenu(CommandId::saveLibraryBlockAs, menu)
            .when(chosen)
            .does([t](auto) { t->saveToLibrary(EffectEditorContent::librarySaveAs); }),
        CommandRow::fromMenu(CommandId::renameLibraryBlock, menu)
            .when(chosen)
            .does(
                [t](auto)
                {
                    if (t->effectEditor != nullptr)
                        t->effectEditor->renameBlockLibraryEntry();
                }),
        CommandRow::fromMenu(CommandId::deleteLibraryBlock, menu)
            .when(chosen)
            .does(
                [t](auto)
                {
                    if (t->effectEditor != nullptr)
                        t->effectEditor->deleteBlockLibraryEntry();
                }),
        CommandRow::fromMenu(CommandId::showLibraryFolder, menu)
            .does(
                [t](auto)
                {
                    if (t->effectEditor != nullptr)
                        t->effectEditor->showBlockLibraryFolder();
                }),
        CommandRow::named(CommandId::insertLibraryBlock, "Insert")
            .when(
                [t]
                {
                    const auto s = GridSelection::of(t->grid);
                    return s.cellSelected && ! isUnplaceableBlock(s.block);
                })
            .does([t](juce::CommandID word) { t->insertFromLibrary(CommandId::argumentOf(word)); }),
    };
}

bool BlockLibraryCommandTarget::isLibraryEntryChosen() const
{
    // A missing editor, a missing drop-down and an empty selected text all count as nothing
    // chosen.
    if (effectEditor == nullptr)
        return false;
    if (effectEditor->getLibraryPanel().getDropDown() == nullptr)
        return false;
    juce::String entry;
    effectEditor->getLibraryPanel().getDropDown()->getSelectedText(entry);
    return entry.isNotEmpty();
}

void BlockLibraryCommandTarget::insertFromLibrary(uint16_t serial)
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

    // The entry is put into a local clipboard so that the ordinary paste helpers can take it.
    BlockClipboard clipboard;
    // The framework's assignment of an empty block passes a null pointer on.
    if (! entry->parameterData.isEmpty())
        clipboard.block = entry->parameterData;
    clipboard.modifiers = BlockLibraryManager::modifierRecordsOf(*entry);

    int row = 0, column = 0;
    const bool cellSelected = grid->getSelectedCell(row, column);
    uint16_t target = effectEditor->getCurrentBlockId();
    // A selected cell overrides the editor's current block, even when it is empty. Only rows 0 to
    // 1 and columns 0 to 3 are looked up, row 1, column 2 at index columns + 2; a cell beyond them
    // gives 0.
    if (cellSelected)
        target = row <= 1 && column <= 3 ? grid->getCellBlockId(row * GridUnitContent::columns + column) : 0;

    // A block of the entry's own type takes the new data in place, so it keeps its id and no cell
    // needs to be selected.
    if (lookupBlockType(target) == entry->effectType)
    {
        pasteInPlace(*grid, pm, effectManager, target, &clipboard);
        blockLibrary->setLoadedEntry(target, serial);
        return;
    }
    // Placing a new block needs a cell to put it in.
    if (! cellSelected)
        return;
    // An id of 0 means nothing was placed, and then no loaded entry is recorded.
    if (const uint16_t id = placeAndPaste(*grid, pm, row, column, entry->effectType, &clipboard, libraryInsertTitle,
                                          "Unable to complete Block Library Insert."))
        blockLibrary->setLoadedEntry(id, serial);
}

void BlockLibraryCommandTarget::saveToLibrary(int32_t mode)
{
    if (effectEditor == nullptr)
        return;
    // The old mode is cleared before the block check, so leaving early for lack of a block cannot
    // keep an earlier save pending. The new mode is set before the query starts.
    effectEditor->getLibraryPanel().setSaveMode(EffectEditorContent::noLibrarySave);
    if (effectEditor->getCurrentBlockId() == 0)
        return;
    effectEditor->getLibraryPanel().setSaveMode(mode);
    if (presetManager != nullptr)
        presetManager->start(BlockLibraryQueryArgs{effectEditor->getCurrentBlockId()});
}
