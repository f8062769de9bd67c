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
    for (auto* cell : grid.getCells())
        if (cell->isSelected() && juce::isPositiveAndBelow(cell->getIndex(), slotCount))
            out.add(cell->getIndex());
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

void BankManagerListContent::finishPendingOperation(const Job& job)
{
    switch (job.operation)
    {
    case Operation::copy:
    case Operation::cut:
        finishCopyOrCut(job);
        break;
    case Operation::dropCopy:
    case Operation::dropMove:
        finishDropCopyOrMove(job);
        break;
    case Operation::swap:
        finishSwap(job);
        break;
    case Operation::exportFiles:
        finishExport(job);
        break;
    case Operation::none:
        break;
    }
}

//==============================================================================
void BankManagerListContent::copySelected(bool copy)
{
    if (! traffic.isIdle())
        return;
    Job job;
    job.operation = copy ? Operation::copy : Operation::cut;
    job.sources = selectedLocations(grid, bank.getSlotCount());
    readFor(job);
}

void BankManagerListContent::finishCopyOrCut(const Job& job)
{
    clipboard.clear();
    for (auto location : job.sources)
    {
        appendSlotCopy(clipboard, bank.getSlot(location));
        if (job.operation == Operation::cut)
            clearLocation(location);
    }
    traffic.withdraw();
}

void BankManagerListContent::placeSlotCopy(const PresetBankSlot& item, int location)
{
    auto* cell = grid.getCells()[location];
    if (cell == nullptr || ! juce::isPositiveAndBelow(location, bank.getSlotCount()))
        return;
    {
        const juce::ScopedLock sl(bank.getLock());
        auto* slot = bank.getSlot(location);
        // A cleared item clears the location; anything else replaces its content.
        slot->flags = item.flags | ((item.flags & PresetBankSlot::cleared) != 0 ? 0 : PresetBankSlot::contentReplaced);
        slot->name = item.name;
        slot->setDump(item.dump);
        slot->movedTo = -1;
    }
    cell->setTexts(cell->getNumberText(), item.name);
    cell->setFlagged(bank.isFlaggedCab(location));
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
void BankManagerListContent::dropGridCells(QvsScrollableListCtrl::Event event)
{
    // A read or a Save under way keeps its work; a job still waiting for its
    // question gives way to the drop.
    if (! traffic.isIdle())
        return;
    traffic.withdraw();
    if (grid.getDropIndex() < 0)
        return;
    Job job;
    for (auto index : grid.getDragIndices())
        if (juce::isPositiveAndBelow(index, bank.getSlotCount()))
            job.sources.add(index);
    if (job.sources.isEmpty())
        return;
    job.target = grid.getDropIndex();

    // Dropped onto the very places it came from.
    bool ontoItself = true;
    for (int k = 0; k < job.sources.size() && ontoItself; ++k)
        ontoItself = job.sources.contains(job.target + k);
    if (ontoItself)
        return;

    job.operation = event == QvsScrollableListCtrl::eventShiftDrop     ? Operation::dropCopy
                    : event == QvsScrollableListCtrl::eventCommandDrop ? Operation::dropMove
                                                                       : Operation::swap;
    readFor(job);
}

void BankManagerListContent::finishDropCopyOrMove(const Job& job)
{
    traffic.withdraw();
    // Refused before anything is taken from the sources, so a move that
    // cannot land loses nothing.
    if (job.target < 0 || job.target + job.sources.size() > bank.getSlotCount())
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }
    scratch.clear();
    for (auto location : job.sources)
        appendSlotCopy(scratch, bank.getSlot(location));
    // The sources are taken before any target is written, so an overlapping
    // move lands whole.
    if (job.operation == Operation::dropMove)
    {
        juce::Array<int> targets;
        for (int k = 0; k < job.sources.size(); ++k)
            targets.add(job.target + k);
        followMovedPresets(job.sources, targets);
        for (int k = 0; k < job.sources.size(); ++k)
        {
            clearLocation(job.sources[k]);
            bank.getSlot(job.sources[k])->movedTo = targets[k];
        }
    }
    for (int k = 0; k < scratch.size(); ++k)
        placeSlotCopy(*scratch[k], job.target + k);
}

void BankManagerListContent::finishSwap(const Job& job)
{
    traffic.withdraw();
    const int count = bank.getSlotCount();
    for (int k = 0; k < job.sources.size(); ++k)
    {
        const int s = job.sources[k];
        const int t = job.target + k;
        auto* cellS = grid.getCells()[s];
        auto* cellT = grid.getCells()[t];
        if (s == t || ! juce::isPositiveAndBelow(s, count) || ! juce::isPositiveAndBelow(t, count) ||
            cellS == nullptr || cellT == nullptr)
            continue;
        {
            const juce::ScopedLock sl(bank.getLock());
            auto* a = bank.getSlot(s);
            auto* b = bank.getSlot(t);
            std::swap(a->flags, b->flags);
            std::swap(a->name, b->name);
            std::swap(a->movedTo, b->movedTo);
            a->dump.swapWith(b->dump);
            for (auto* slot : {a, b})
                if ((slot->flags & PresetBankSlot::cleared) == 0)
                    slot->flags |= PresetBankSlot::contentReplaced;
        }
        followMovedPresets({s, t}, {t, s});
        const auto nameS = cellS->getNameText();
        cellS->setTexts(cellS->getNumberText(), cellT->getNameText());
        cellT->setTexts(cellT->getNumberText(), nameS);
        for (int l : {s, t})
        {
            grid.getCells()[l]->setFlagged(bank.isFlaggedCab(l));
            markLocation(l, failedNumberColour, true);
        }
    }
}

//==============================================================================
void BankManagerListContent::revertLocation(int location)
{
    auto* cell = grid.getCells()[location];
    if (cell == nullptr || ! juce::isPositiveAndBelow(location, namesAtOpen.size()))
        return;
    if (auto* slot = bank.getSlot(location))
    {
        const juce::ScopedLock sl(bank.getLock());
        slot->flags = PresetBankSlot::notModified;
        slot->dump.reset();
        slot->name = namesAtOpen[location];
        slot->movedTo = -1;
    }
    cell->setTexts(cell->getNumberText(), namesAtOpen[location]);
    markLocation(location, grid.getLook().numberColour, false);

    // The presets moved here are gone from the working copy now: the places
    // they were moved from take back what the unit holds there.
    for (int i = 0; i < bank.getSlotCount(); ++i)
    {
        const auto* slot = bank.getSlot(i);
        if (slot->movedTo == location && (slot->flags & PresetBankSlot::cleared) != 0)
            revertLocation(i);
    }
}

void BankManagerListContent::followMovedPresets(const juce::Array<int>& from, const juce::Array<int>& to)
{
    for (int i = 0; i < bank.getSlotCount(); ++i)
    {
        auto* slot = bank.getSlot(i);
        const int k = from.indexOf(slot->movedTo);
        if (k >= 0)
            slot->movedTo = to[k];
    }
}

void BankManagerListContent::revertChanges(bool all)
{
    if (! all)
    {
        for (auto location : selectedLocations(grid, grid.getCells().size()))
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
            for (int i = 0; i < self->grid.getCells().size(); ++i)
                self->revertLocation(i);
        },
        DialogLayer::Shown::asynchronously);
}
