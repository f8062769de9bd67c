/*
 * Turns the grid's selection into plain flags and starts the requests that fill a cell or paste
 * onto a block. Both paste routines tell the grid what to select after its refresh before they
 * start a request, and both build the paste arguments the same way. Placing starts the insert
 * ahead of the paste, since the paste names the block that the insert brings into the grid.
 */
#include "editor/BlockPlacement.h"

#include "editor/GridUnitContent.h"
#include "midi/BlockTypeTable.h"
#include "midi/CodeTextTable.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

namespace
{
bool isInPreset(const PresetManager& pm, uint16_t id)
{
    return std::find(pm.gridBlockIds.begin(), pm.gridBlockIds.end(), id) != pm.gridBlockIds.end();
}

// The first id of the type that the preset does not use yet; 0 when none.
uint16_t firstFreeBlockOfType(const PresetManager& pm, int32_t type)
{
    // The order in which the table lists the ids decides which free one is taken. The return value
    // 0 can mean "none" because block id 0 also stands for an empty cell.
    juce::Array<uint16_t> candidates;
    collectBlockIdsOfType(type, candidates);
    for (const auto id : candidates)
        if (! isInPreset(pm, id))
            return id;
    return 0;
}
} // namespace

bool isFixedBlock(int32_t id)
{
    return id == inputBlockId || id == firstOutputBlockId || id == controllersBlockId || id == secondOutputBlockId;
}

bool isUnplaceableBlock(int32_t id)
{
    // Differs from isFixedBlock by the controllers block alone, which is fixed but does not bar a
    // cell.
    return id == inputBlockId || id == firstOutputBlockId || id == secondOutputBlockId;
}

GridSelection GridSelection::of(const GridUnitContent* grid)
{
    GridSelection s;
    if (grid != nullptr)
    {
        int row = 0, column = 0;
        if (grid->getTab() == GridUnitContent::effectsTab && grid->getSelectedCell(row, column))
        {
            s.cellSelected = true;
            s.block = grid->getSelectedBlockId();
        }
        s.controllersTab = grid->getTab() == GridUnitContent::controllersTab;
    }
    // An empty cell reports block 0, so it counts as a selected cell but not as a selected block.
    s.blockSelected = s.cellSelected && s.block != 0;
    return s;
}

void markValuesStale(Kr5EffectManager* effects, uint16_t block)
{
    if (effects == nullptr)
        return;
    // Both value sets are flagged together, so neither keeps showing values from before the paste.
    if (auto* store = effects->findValueStore((int16_t) block))
        store->staleSets[0] = store->staleSets[1] = 1;
}

void clearPresetModifiers(Kr5EffectManager* effects)
{
    if (effects != nullptr)
        effects->presetModifiers.clear();
}

namespace
{
// source null: the block clipboard.
BlockPasteArgs pasteArgsOf(uint16_t target, const BlockClipboard* source)
{
    BlockPasteArgs args{target, std::nullopt};
    if (source != nullptr)
        args.source = *source;
    return args;
}
} // namespace

void pasteInPlace(GridUnitContent& grid, PresetManager& pm, Kr5EffectManager* effects, uint16_t target,
                  const BlockClipboard* source)
{
    grid.reselectBlockAfterRefresh(target);
    pm.start(pasteArgsOf(target, source));
    markValuesStale(effects, target);
}

uint16_t placeAndPaste(GridUnitContent& grid, PresetManager& pm, int row, int column, int32_t type,
                       const BlockClipboard* source, const char* title, const char* intro)
{
    const uint16_t id = firstFreeBlockOfType(pm, type);
    if (id == 0)
    {
        // The alert is asynchronous, so 0 goes back to the caller while it is still on screen, and
        // no request has been started.
        dialogLayer().alert(title,
                            juce::String(intro) + "\nAll available " + lookupCodeText(BlockTypeNames, type) +
                                " blocks are in use.",
                            DialogLayer::Shown::asynchronously);
        return 0;
    }
    // Cells are numbered row by row, so row 1, column 2 is columns + 2. A position outside the 2
    // by 4 cells gives 255 instead. The request packs the id above the low 16 bits: id 100 and
    // cell 5 make 100 * 65536 + 5 = 6553605.
    const int32_t cell =
        row >= 0 && row < 2 && column >= 0 && column < 4 ? row * GridUnitContent::columns + column : 255;
    grid.reselectAfterRefresh(row, column);
    pm.start(InsertBlockArgs{{(int32_t) id << 16 | cell}});
    pm.start(pasteArgsOf(id, source));
    return id;
}
