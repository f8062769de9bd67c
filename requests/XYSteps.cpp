/*
 * Switches effect blocks between their X and Y channels, and copies values from one channel to
 * another. runXYStep handles one step: it sends a switch, saves or restores the channels of the
 * grid's cells, or queues parameter changes and modifier records on the run. Save and restore
 * share savedCellChannels, indexed by cell, so a restore relies on an earlier save. Copy and paste
 * share the xyClipboard members in the same way. Channel 0 is X and channel 1 is Y throughout.
 */
#include "requests/PresetManager.h"

#include "midi/BlockTypeTable.h"
#include "model/Kr5EffectManager.h"

#include <iterator>

namespace
{
constexpr int modEffectIdValue = 8; // MOD_EFFECTID among a record's values
// Set in a status word while the block is on X; a clear bit means Y, so the tests below turn it
// round into channel 0 or 1.
constexpr uint32_t xBit = 1u << 25;

bool isEffectBlock(uint16_t id)
{
    return id >= 100 && id <= 205;
}
} // namespace

// An index outside the saved table reads as channelNotSaved, so the restore walk needs no bounds
// check of its own.
int32_t PresetManager::savedChannelOf(int cell) const
{
    return cell >= 0 && cell < (int) std::size(savedCellChannels) ? savedCellChannels[cell] : channelNotSaved;
}

// A block that is invalid or has no status word also reads as 0, the same as X. saveCellChannels
// reads the word itself because it must tell unknown from X.
int32_t PresetManager::getCurrentChannel(uint16_t blockId) const
{
    uint32_t word = 0;
    return isBlockIdValid(blockId) && findStatusWord(blockId, word) && (word & xBit) == 0 ? 1 : 0;
}

SysExTransaction* PresetManager::switchChannel(uint16_t blockId, int32_t channel)
{
    // The record is a member and is passed by address, so the next switch overwrites it.
    xyRecord = {blockId, (uint8_t) (channel != 0 ? 1 : 0), 1};
    return sendXY(&xyRecord);
}

PresetManager::StepOutcome PresetManager::runXYStep(PresetStateMachine& r, int32_t kind)
{
    SysExTransaction* t = nullptr;
    switch (kind)
    {
    case stepEffectSetXy:
        // The word leaves the list once the unit has taken it.
        if (! r.xyWords.isEmpty())
        {
            const auto w = (uint32_t) r.xyWords.getFirst();
            // The low 16 bits hold the block, the next 8 the channel and the top 8 the record's
            // last field: 0x0101006A gives block 106, channel 1 and 1.
            xyRecord = {(uint16_t) (w & 0xFFFF), (uint8_t) ((w >> 16) & 0xFF), (uint8_t) (w >> 24)};
            t = sendXY(&xyRecord);
        }
        break;
    case stepPresetSetToX:
    case stepPresetSetToY:
    {
        const int32_t channel = kind == stepPresetSetToY ? 1 : 0;
        walkCells(r, isEffectBlock, [this, channel](int, uint16_t block) { return switchChannel(block, channel); });
        return StepOutcome::done;
    }
    case stepPresetCsvXyRestore:
    {
        // Only the cells whose channel the save saw; the rest stay as they are.
        uint16_t block = 0;
        // Each pass sends at most one switch. The cursor is left just past the cell that was
        // handled, so the next pass goes on from there; unsaved cells are skipped within the same
        // pass.
        int cell = findNextWalkCell(r, isEffectBlock, block);
        while (cell >= 0 && savedChannelOf(cell) == channelNotSaved)
        {
            r.cellCursor = (uint8_t) (cell + 1);
            cell = findNextWalkCell(r, isEffectBlock, block);
        }
        if (cell < 0)
        {
            // The walk is over: the cursor goes back to the start for whichever walk comes next.
            r.cellCursor = 0;
            return StepOutcome::done;
        }
        t = switchChannel(block, savedChannelOf(cell) != 0 ? 1 : 0);
        r.cellCursor = (uint8_t) (cell + 1);
        break;
    }
    case stepPresetCsvXySave:
        saveCellChannels(r);
        break;
    case stepXyCopyToClipboard:
        copyXYToClipboard();
        break;
    case stepXyPasteFromClipboard:
        pasteXYFromClipboard(r);
        break;
    case stepXyPasteFromState:
        pasteXYFromState(r);
        break;
    case stepXySetToX:
        t = switchChannel((uint16_t) r.blockId, 0);
        break;
    case stepXySetToY:
        t = switchChannel((uint16_t) r.blockId, 1);
        break;
    case stepXySetResyncX:
    case stepXySetResyncY:
        // Nothing is sent here. The step only marks the X set (0) or the Y set (1) as stale, and a
        // block without a store is left alone.
        if (effects != nullptr)
            if (auto* store = effects->findValueStore(r.blockId))
                store->staleSets[kind == stepXySetResyncY ? 1 : 0] = 1;
        break;
    default:
        break;
    }
    r.pendingTransaction = t;
    return StepOutcome::done;
}

void PresetManager::saveCellChannels(PresetStateMachine& r)
{
    const int count = juce::jmin(cells.cells.size(), (int) std::size(savedCellChannels));
    for (int p = 0; p < count; ++p)
    {
        const uint16_t id = BlockCellList::blockIdOf(cells.cells.getUnchecked(p));
        uint32_t word = 0;
        // A cell whose channel is unknown must not be switched back to the
        // channel an earlier save found there.
        if (isEffectBlock(id) && isBlockIdValid(id) && findStatusWord(id, word))
            savedCellChannels[p] = (word & xBit) == 0 ? 1 : 0;
        else
            savedCellChannels[p] = channelNotSaved;
    }
    // Entries past the present cells are cleared too, or a restore could use channels left from a
    // larger grid.
    for (int p = count; p < (int) std::size(savedCellChannels); ++p)
        savedCellChannels[p] = channelNotSaved;
    r.cellCursor = 0;
}

void PresetManager::copyXYToClipboard()
{
    if (effects == nullptr)
        return;
    if (const auto* store = effects->findValueStore(xyBlockId))
    {
        xyClipboardValues.blockId = store->blockId;
        xyClipboardValues.globalBlockSlot = store->globalBlockSlot;
        xyClipboardValues.globalBlockMask = store->globalBlockMask;
        // Append adds to the end, so the old bytes have to go first.
        xyClipboardValues.rawBlock.reset();
        xyClipboardValues.rawBlock.append(store->rawBlock.getData(), store->rawBlock.getSize());
        for (int set = 0; set < kValueSetCount; ++set)
        {
            xyClipboardValues.staleSets[set] = store->staleSets[set];
            xyClipboardValues.clearValues(set);
            for (const auto& v : store->valueSets[set])
                xyClipboardValues.setValue(set, v);
        }
        // Only the copied channel stays.
        xyClipboardValues.clearValues(xyChannel == 0 ? 1 : 0);
        xyClipboardSet = xyChannel;
    }
    xyClipboardModifiers.clear();
    effects->getModifierRecords(xyBlockId, xyClipboardModifiers);
}

void PresetManager::pasteXYFromClipboard(PresetStateMachine& r)
{
    // The set number indexes valueSets, so it is checked before use; an invalid one adds no
    // changes.
    if (EffectValueStore::isValidSet(xyClipboardSet))
        for (const auto& v : xyClipboardValues.valueSets[xyClipboardSet])
            r.paramChanges.add({(uint16_t) xyBlockId, (uint16_t) v.paramId, v.value, 1});

    // Taken by value, so the clipboard keeps its own records and can be pasted again. The target
    // block stands in two places, the record's blockId and its value list, and both must name the
    // new block.
    for (auto record : xyClipboardModifiers)
    {
        record.blockId = xyBlockId;
        record.values[modEffectIdValue] = xyBlockId;
        r.modifierRecords.push_back(record);
    }
}

void PresetManager::pasteXYFromState(PresetStateMachine& r)
{
    // The channel copied from: a swap takes Y's values, read last.
    const auto* copy = r.argsAs<XYCopyStateArgs>();
    const int32_t from = copy != nullptr ? copy->from : r.argsAs<XYSwapArgs>() != nullptr ? 1 : 0;
    if (effects == nullptr || ! EffectValueStore::isValidSet(from))
        return;
    if (const auto* store = effects->findValueStore(r.blockId))
        for (const auto& v : store->valueSets[from])
            r.paramChanges.add({(uint16_t) xyBlockId, (uint16_t) v.paramId, v.value, 1});
}
