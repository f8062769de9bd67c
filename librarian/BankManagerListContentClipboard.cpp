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

void BankManagerListContent::finishPendingOperation(const Job& job)
{
    // Another writer's preset found by the reads the act waited for is not
    // the one the user chose to go over.
    if (changedWhileRead(job))
    {
        traffic.withdraw();
        return;
    }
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
    case Operation::offerKeptChanges:
        offerKeptChanges();
        break;
    case Operation::overwrite:
        if (job.edit)
            job.edit();
        break;
    case Operation::none:
        break;
    }
    // Once more where an edit relied on a copy the unit's news may have
    // taken; not after such a read itself, which settles what it can.
    if (job.operation != Operation::overwrite || job.edit)
        readWhereNewsMayHaveTakenACopy();
}

//==============================================================================
void BankManagerListContent::copySelected(bool copy)
{
    if (saidBusy("Nothing was copied"))
        return;
    Job job;
    job.operation = copy ? Operation::copy : Operation::cut;
    job.sources = selectedLocations(grid, bank.getSlotCount());
    readFor(job);
}

void BankManagerListContent::finishCopyOrCut(const Job& job)
{
    traffic.withdraw();
    const bool cutPending = bank.clipboardHoldsCut();
    // A Cut going back must not take the unit's news not yet acted on for
    // the preset still being at its place.
    if (cutPending && unitsNewsWaits())
        bank.apply(PresetBankEvent::NewsWaits{});
    const bool done = job.operation == Operation::cut ? bool(bank.apply(PresetBankEvent::Cut{job.sources}))
                                                      : bool(bank.apply(PresetBankEvent::Copy{job.sources}));
    if (! done)
        showResult("Nothing was taken: the presets cut before are on no location and their places are taken. "
                   "Paste them first.");
    else if (cutPending && ! bank.clipboardHoldsCut() && job.operation == Operation::copy)
        showResult("The presets cut before and not pasted went back to their locations.");
}

void BankManagerListContent::paste()
{
    const auto targets = selectedLocations(grid, bank.getSlotCount());
    const int c = bank.getClipboard().size();
    const int n = targets.size();
    const auto title = getText(textManagerTitle);
    if (c == 1 && n > 1)
    {
        juce::WeakReference<BankManagerListContent> self(this);
        dialogLayer().confirm(
            title, getText(textPasteOneToMany), "OK", "Cancel",
            [self, targets](bool ok)
            {
                if (self == nullptr || ! ok || ! self->isVisible() || self->bank.getClipboard().size() != 1)
                    return;
                self->editOver(targets,
                               [self, targets]
                               {
                                   if (self != nullptr)
                                       self->sayIfRefused(bool(self->bank.apply(PresetBankEvent::PasteOnto{targets})));
                               });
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
    juce::Array<int> over;
    for (int l = start; l < start + c; ++l)
        over.add(l);
    editOver(over, [this, start] { sayIfRefused(bool(bank.apply(PresetBankEvent::Paste{start}))); });
}

//==============================================================================
void BankManagerListContent::dropGridCells(QvsScrollableListCtrl::Event event)
{
    // A read or a Save under way keeps its work; a job still waiting for its
    // question gives way to the drop.
    if (saidBusy("Nothing was moved or copied"))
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
    // The cell grabbed lands where it is dropped, the others around it as
    // they were dragged.
    job.target = grid.getDropIndex() - grid.getDropGrabPosition();

    // Dropped onto the very places it came from.
    bool ontoItself = true;
    for (int k = 0; k < job.sources.size() && ontoItself; ++k)
        ontoItself = job.sources.contains(job.target + k);
    if (ontoItself)
        return;
    // The run would start before the first location, as one past the last
    // is refused.
    if (job.target < 0)
    {
        dialogLayer().alert(getText(textManagerTitle), getText(textBeyondBank), DialogLayer::Shown::asynchronously);
        return;
    }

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
    sayIfRefused(job.operation == Operation::dropMove
                     ? bool(bank.apply(PresetBankEvent::Move{job.sources, job.target}))
                     : bool(bank.apply(PresetBankEvent::CopyTo{job.sources, job.target})));
}

void BankManagerListContent::finishSwap(const Job& job)
{
    traffic.withdraw();
    sayIfRefused(bool(bank.apply(PresetBankEvent::Swap{job.sources, job.target})));
}

//==============================================================================
void BankManagerListContent::revertLocations(const juce::Array<int>& locations)
{
    // What the unit holds where the revert brings presets back is read again
    // when the unit's news since may have changed it.
    doubtWhatTheUnitHoldsWhileItsNewsWaits();
    editOver(bank.readsBeforeRevert(locations),
             [this, locations]
             {
                 // The selection goes back whole, or none of it with a word.
                 sayIfRefused(bool(bank.apply(PresetBankEvent::Revert{locations})), "Not reverted. ");
             });
}

void BankManagerListContent::sayIfRefused(bool done, const juce::String& lead)
{
    // A refusal's word goes with the next act that is taken: left standing,
    // it would say of that act that nothing was changed.
    const bool refusalShown = refusalInResult;
    if (! done)
        showResult(lead + bank.getRefusal());
    else if (refusalShown)
        showResult({});
    refusalInResult = ! done;
}

void BankManagerListContent::revertChanges(bool all)
{
    if (! all)
    {
        revertLocations(selectedLocations(grid, bank.getSlotCount()));
        return;
    }
    if (! bank.anyFlagged())
        return;
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        getText(textManagerTitle), getText(textRevertAll), "OK", "Cancel",
        [self](bool ok)
        {
            // A Save or a read that started while the question was open
            // keeps its work: the revert would go under its stores.
            if (self == nullptr || ! ok || ! self->isVisible() || self->saidBusy("Nothing was reverted"))
                return;
            // A name being typed belongs to the state reverted: Return would
            // otherwise rename a location the user just put back.
            for (auto* cell : self->grid.getCells())
                if (cell->getRenameLabel().isBeingEdited())
                    cell->getRenameLabel().hideEditor(true);
            self->doubtWhatTheUnitHoldsWhileItsNewsWaits();
            juce::Array<int> changed;
            for (int l = self->bank.findFlagged(0); l >= 0; l = self->bank.findFlagged(l + 1))
                changed.add(l);
            self->editOver(self->bank.readsBeforeRevert(changed),
                           [self]
                           {
                               if (self != nullptr)
                                   self->sayIfRefused(bool(self->bank.apply(PresetBankEvent::RevertAll{})));
                           });
        },
        DialogLayer::Shown::asynchronously);
}
