#include "librarian/BankManagerListContent.h"

#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

// Copy, cut, paste, the drops of cells within the grid and revert. None of
// them talks to the unit except through the reader, which fetches the dumps
// a copy needs; Save later writes every location they mark.

namespace
{
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textBeyondBank = 49;
constexpr int32_t textClipboardBeyondBank = 54;
constexpr int32_t textPasteSelection = 55;
constexpr int32_t textPasteOneToMany = 56;
constexpr int32_t textRevertAll = 60;

// The selected cells' locations, in the grid's order.
juce::Array<int> selectedLocations(const QvsScrollableListCtrl& grid, int slotCount)
{
    juce::Array<int> out;
    for (auto* cell : grid.cells)
        if (cell->selected && juce::isPositiveAndBelow(cell->index, slotCount))
            out.add(cell->index);
    return out;
}
} // namespace

void BankManagerListContent::appendSlotCopy(juce::OwnedArray<PresetBankSlot>& list, const PresetBankSlot* slot)
{
    if (slot == nullptr)
        return;
    auto* copy = list.add(new PresetBankSlot());
    copy->flags = slot->flags;
    copy->name = slot->name;
    copy->setDump(slot->dump);
}

void BankManagerListContent::finishPendingOperation(int32_t operation)
{
    switch (operation)
    {
    case operationCopy:
    case operationCut:
        finishCopyOrCut(operation == operationCopy);
        break;
    case operationDropCopy:
    case operationDropMove:
        finishDropCopyOrMove(operation == operationDropCopy);
        break;
    case operationSwap:
        finishSwap();
        break;
    case operationExport:
        finishExport();
        break;
    default:
        break;
    }
}

void BankManagerListContent::labelReaderProgress(bool reading)
{
    if (presets == nullptr)
        return;
    auto& text = presets->getRequest(requestGetPresetData).progressText;
    const int done = readTotal - queryQueue.size();
    if (reading && readTotal > 0 && ! queryQueue.isEmpty())
        text = juce::String::formatted("Reading preset %d of %d from the unit...", done + 1, readTotal);
    else
        text = QvsStateMachine::defaultProgressText;
    // Each read is too short for the window's bar to show, so the status line
    // counts the reads itself for as long as the reader runs.
    readerProgress = reading && readTotal > 0 && ! queryQueue.isEmpty() ? text : juce::String();
    readerFraction = readTotal > 0 ? (double) done / readTotal : 0.0;
    if (readerProgress.isEmpty())
        restoreStatus();
    repaint(statusArea);
}

//==============================================================================
void BankManagerListContent::copySelected(bool copy)
{
    if (queryState != queryIdle || saveState != saveIdle)
        return;
    queryRequested = true;
    queryQueue.clearQuick();
    operationSources = selectedLocations(grid, bank.getSlotCount());
    dropTarget = -1;
    pendingOperation = copy ? operationCopy : operationCut;
    startQuery();
}

void BankManagerListContent::finishCopyOrCut(bool copy)
{
    clipboard.clear();
    for (auto location : operationSources)
    {
        appendSlotCopy(clipboard, bank.getSlot(location));
        if (! copy)
            clearLocation(location, true);
    }
    queryRequested = false;
}

void BankManagerListContent::placeSlotCopy(const PresetBankSlot& item, int location)
{
    auto* cell = grid.cells[location];
    if (cell == nullptr || ! juce::isPositiveAndBelow(location, bank.getSlotCount()))
        return;
    {
        const juce::ScopedLock sl(bank.getLock());
        auto* slot = bank.getSlot(location);
        // A cleared item clears the location; anything else replaces its content.
        slot->flags = item.flags | ((item.flags & PresetBankSlot::cleared) != 0 ? 0 : PresetBankSlot::contentReplaced);
        slot->name = item.name;
        slot->setDump(item.dump);
    }
    cell->setTexts(cell->number, item.name);
    cell->flagged = bank.isFlaggedCab(location);
    markLocation(location, failedNumberColour, true);
}

void BankManagerListContent::paste()
{
    const auto targets = selectedLocations(grid, bank.getSlotCount());
    const int c = clipboard.size();
    const int n = targets.size();
    const auto title = getText(textManagerTitle);
    if (c == 1 && n > 1)
    {
        juce::WeakReference<BankManagerListContent> self(this);
        dialogLayer().confirm(
            title, getText(textPasteOneToMany), "OK", "Cancel",
            [self, targets](bool ok)
            {
                if (self == nullptr || ! ok || ! self->isVisible() || self->clipboard.size() != 1)
                    return;
                for (auto location : targets)
                    self->placeSlotCopy(*self->clipboard.getFirst(), location);
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    if (c == 0 || n != 1)
    {
        dialogLayer().alert(title, getText(textPasteSelection), DialogLayer::Shown::asynchronously);
        return;
    }
    const int start = targets.getFirst();
    if (start + c > bank.getSlotCount())
    {
        dialogLayer().alert(title, getText(textClipboardBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }
    for (int k = 0; k < c; ++k)
        placeSlotCopy(*clipboard[k], start + k);
}

//==============================================================================
void BankManagerListContent::dropGridCells(int event)
{
    queryRequested = false;
    queryQueue.clearQuick();
    operationSources.clearQuick();
    dropTarget = -1;
    if (queryState != queryIdle || saveState != saveIdle || grid.dropIndex < 0)
        return;
    for (auto index : grid.dragIndices)
        if (juce::isPositiveAndBelow(index, bank.getSlotCount()))
            operationSources.add(index);
    if (operationSources.isEmpty())
        return;
    dropTarget = grid.dropIndex;

    // Dropped onto the very places it came from.
    bool ontoItself = true;
    for (int k = 0; k < operationSources.size() && ontoItself; ++k)
        ontoItself = operationSources.contains(dropTarget + k);
    if (ontoItself)
        return;

    queryRequested = true;
    pendingOperation = event == QvsScrollableListCtrl::eventShiftDrop     ? operationDropCopy
                       : event == QvsScrollableListCtrl::eventCommandDrop ? operationDropMove
                                                                          : operationSwap;
    startQuery();
}

void BankManagerListContent::finishDropCopyOrMove(bool copy)
{
    queryRequested = false;
    // Refused before anything is taken from the sources, so a move that
    // cannot land loses nothing.
    if (dropTarget < 0 || dropTarget + operationSources.size() > bank.getSlotCount())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }
    scratch.clear();
    for (auto location : operationSources)
        appendSlotCopy(scratch, bank.getSlot(location));
    // The sources are taken before any target is written, so an overlapping
    // move lands whole.
    if (! copy)
        for (auto location : operationSources)
            clearLocation(location, true);
    for (int k = 0; k < scratch.size(); ++k)
        placeSlotCopy(*scratch[k], dropTarget + k);
}

void BankManagerListContent::finishSwap()
{
    queryRequested = false;
    const int count = bank.getSlotCount();
    for (int k = 0; k < operationSources.size(); ++k)
    {
        const int s = operationSources[k];
        const int t = dropTarget + k;
        auto* cellS = grid.cells[s];
        auto* cellT = grid.cells[t];
        if (s == t || ! juce::isPositiveAndBelow(s, count) || ! juce::isPositiveAndBelow(t, count) ||
            cellS == nullptr || cellT == nullptr)
            continue;
        {
            const juce::ScopedLock sl(bank.getLock());
            auto* a = bank.getSlot(s);
            auto* b = bank.getSlot(t);
            std::swap(a->flags, b->flags);
            std::swap(a->name, b->name);
            a->dump.swapWith(b->dump);
            for (auto* slot : {a, b})
                if ((slot->flags & PresetBankSlot::cleared) == 0)
                    slot->flags |= PresetBankSlot::contentReplaced;
        }
        const auto nameS = cellS->name;
        cellS->setTexts(cellS->number, cellT->name);
        cellT->setTexts(cellT->number, nameS);
        for (int l : {s, t})
        {
            grid.cells[l]->flagged = bank.isFlaggedCab(l);
            markLocation(l, failedNumberColour, true);
        }
    }
}

//==============================================================================
void BankManagerListContent::revertLocation(int location)
{
    auto* cell = grid.cells[location];
    if (cell == nullptr || ! juce::isPositiveAndBelow(location, namesAtOpen.size()))
        return;
    if (auto* slot = bank.getSlot(location))
    {
        const juce::ScopedLock sl(bank.getLock());
        slot->flags = PresetBankSlot::notModified;
        slot->dump.reset();
        slot->name = namesAtOpen[location];
    }
    cell->setTexts(cell->number, namesAtOpen[location]);
    markLocation(location, grid.numberColour, false);
}

void BankManagerListContent::revertChanges(bool all)
{
    if (! all)
    {
        for (auto location : selectedLocations(grid, grid.cells.size()))
            revertLocation(location);
        return;
    }
    if (! bank.anyFlagged())
        return;
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        getText(textManagerTitle), getText(textRevertAll), "OK", "Cancel",
        [self](bool ok)
        {
            if (self == nullptr || ! ok || ! self->isVisible())
                return;
            for (int i = 0; i < self->grid.cells.size(); ++i)
                self->revertLocation(i);
        },
        DialogLayer::Shown::asynchronously);
}
