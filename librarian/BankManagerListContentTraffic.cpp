#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserEntryReader.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

// What the view shows of its traffic part, and the questions around it: the
// part talks to the unit, the view asks the user and paints the cells.

namespace
{
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textWarnClose = 48;
constexpr int32_t textBeyondBank = 49;
constexpr int32_t textSwapOverlap = 50;
constexpr int32_t textConfirmSave = 52;
constexpr int32_t textNothingToSave = 53;
constexpr int32_t textWaitTime = 59;
constexpr int32_t textStopSave = 61;
constexpr int32_t textStopQuery = 62;
constexpr int32_t textResync = 63;

constexpr int maxLocationsWithoutAsking = 10;
} // namespace

//==============================================================================
void BankManagerListContent::requestSeen(const RequestEvent& event)
{
    // A result stays until the user moves on; anything else gives way.
    if (resultText.isEmpty())
        setStatus({}, false);
    const auto id = event.request;
    const bool disabling = id == requestChangePreset || id == requestRecallPreset ||
                           id == requestQueryEffectAllParams || id == requestGetPresetData ||
                           id == requestManagePreset || id == requestPastePreset;

    if (event.phase == RequestPhase::begin)
    {
        if (disabling)
            setControlsEnabled(false);
        return;
    }
    if (event.phase != RequestPhase::end && event.phase != RequestPhase::stopped)
        return;
    // Whatever ended, a view that waits for nothing of its own is usable
    // again: a run that timed out must not leave it without its controls.
    if (disabling)
    {
        setControlsEnabled(midi == nullptr || ! midi->isPaused());
        restoreStatus();
    }
    if (id == requestPastePreset)
        auditioning = false;
}

juce::String BankManagerListContent::locationNumber(int location) const
{
    auto* item = items[location];
    return item != nullptr ? item->number : juce::String(location);
}

void BankManagerListContent::readerProgressChanged(const juce::String& text, double fraction)
{
    readerProgress = text;
    readerFraction = fraction;
    if (readerProgress.isEmpty())
        restoreStatus();
    repaint(statusArea);
}

void BankManagerListContent::saveProgressChanged(const juce::String& text, double fraction)
{
    showProgress(text, fraction);
}

void BankManagerListContent::locationRead(int, const juce::String&, bool)
{
    // The cell follows its slot; what the pool took may leave the list.
    notOnUnitRefresh.triggerAsyncUpdate();
}

void BankManagerListContent::locationMarked(int location, bool stored)
{
    notOnUnitRefresh.triggerAsyncUpdate();
    if (stored)
        savedByLastSave.addIfNotAlreadyThere(location);
    markLocation(location, stored ? savedNumberColour : failedNumberColour, ! stored);
}

void BankManagerListContent::resultReady(const juce::String& text)
{
    showResult(text);
}

void BankManagerListContent::failuresReported(const juce::StringArray& lines)
{
    dialogLayer().alert(getText(textManagerTitle), lines.joinIntoString("\n"), DialogLayer::Shown::asynchronously);
}

void BankManagerListContent::jobReady(const Job& job)
{
    if (job.operation == Operation::offerKeptChanges)
    {
        offerKeptChanges();
        return;
    }
    if (jobFinisher)
        jobFinisher(job);
    else
        finishPendingOperation(job);
}

void BankManagerListContent::jobWithdrawn()
{
    grid.setCellSelected(-1, false, true, true);
}

void BankManagerListContent::saveStopped()
{
    setControlsEnabled(midi == nullptr || ! midi->isPaused());
}

void BankManagerListContent::locationChangedAtUnit(int)
{
    // The cell follows its slot.
}

void BankManagerListContent::slotChanged(int location)
{
    notOnUnitRefresh.triggerAsyncUpdate();
    auto* cell = grid.getCells()[location];
    const auto* slot = bank.getSlot(location);
    if (slot != nullptr)
        poolRenamedPreset(*slot, location);
    if (cell == nullptr || slot == nullptr)
        return;
    if (cell->getNameText() != slot->name)
        cell->setTexts(cell->getNumberText(), slot->name);
    cell->setFlagged(bank.isFlaggedCab(location));
    if (slot->flags != 0)
        markLocation(location, failedNumberColour, true);
    else
        markLocation(location, slot->stored ? savedNumberColour : grid.getLook().numberColour, false);
}

void BankManagerListContent::echoChecked(bool ownEcho)
{
    if (! ownEcho && isVisible() && ! asking)
        askAboutUnitChange();
    else if (isVisible() && ! asking)
        readWhereNewsMayHaveTakenACopy();
}

void BankManagerListContent::readWhereNewsMayHaveTakenACopy()
{
    // Where the news may have taken a preset's other copy, which an edit
    // since relied on, it is read now: the copy the edit went over then
    // waits on the clipboard if the preset is gone.
    juce::Array<int> reads;
    for (auto l : bank.readsBeforeSave())
        if (bank.needsReadFirst(l))
            reads.add(l);
    if (reads.isEmpty() || presets == nullptr || ! traffic.isIdle())
        return;
    Job job;
    job.operation = Operation::overwrite;
    job.overwrites = reads;
    readFor(job);
}

void BankManagerListContent::markLocation(int location, juce::uint32 numberColour, bool modified)
{
    auto* cell = grid.getCells()[location];
    if (cell == nullptr)
        return;
    cell->look().numberColour = numberColour;
    cell->setMarkShown(modified);
    cell->repaint();
}

//==============================================================================
// The reader and Save, after their questions.

void BankManagerListContent::readFor(const Job& job)
{
    juce::Array<int> over;
    if (job.operation == Operation::overwrite)
        over = job.overwrites;
    // A move's own sources go along with it, not under it.
    if (job.operation == Operation::dropCopy || job.operation == Operation::dropMove)
        for (int k = 0; k < job.sources.size(); ++k)
            if (job.operation == Operation::dropCopy || ! job.sources.contains(job.target + k))
                over.add(job.target + k);
    auto asked = job;
    for (auto l : over)
    {
        const auto* slot = bank.getSlot(l);
        asked.wentOver.push_back({l, slot != nullptr ? slot->preset : 0, slot != nullptr ? slot->name.trim() : ""});
    }
    asked.newsHeard = bank.getNewsHeard();
    traffic.request(asked);
    startQuery();
}

bool BankManagerListContent::changedWhileRead(const Job& job)
{
    const bool news = bank.getNewsHeard() != job.newsHeard;
    for (const auto& shown : job.wentOver)
    {
        const auto* slot = bank.getSlot(shown.location);
        if (slot == nullptr || slot->flags != PresetBankSlot::notModified)
            continue;
        // Another preset by the news heard, or, read there for the first
        // time, under another name than the unit's list gave.
        const bool otherByNews = news && slot->preset != shown.preset;
        const bool otherByName = shown.name.isNotEmpty() && slot->name.trim() != shown.name;
        if (! otherByNews && ! otherByName)
            continue;
        showResult("Nothing was changed: " + locationNumber(shown.location).trim() + " now holds \"" +
                   slot->name.trim() + "\", not the preset it showed when you acted. Try again to go over it.");
        return true;
    }
    return false;
}

void BankManagerListContent::editOver(const juce::Array<int>& locations, std::function<void()> edit)
{
    // What the unit held where the user's change goes is known before the
    // change: news there later then tells it from a preset stored since,
    // which Save must not write over. Where the unit's news came since the
    // last read, it is read again.
    // A read or a Save under way keeps the working copy until it ends.
    if (saidBusy("Nothing was changed"))
        return;
    bool anyUnknown = false;
    for (auto l : locations)
        anyUnknown = anyUnknown || bank.needsReadFirst(l);
    if (presets == nullptr || ! anyUnknown)
    {
        if (edit)
        {
            edit();
            readWhereNewsMayHaveTakenACopy();
        }
        return;
    }
    Job job;
    job.operation = Operation::overwrite;
    job.overwrites = locations;
    job.edit = std::move(edit);
    readFor(job);
}

void BankManagerListContent::startQuery()
{
    if (! traffic.isRequested())
        return;
    const auto& job = traffic.getJob();
    const int count = bank.getSlotCount();
    const int n = job.sources.size();
    const int t = job.target;
    const auto title = getText(textManagerTitle);

    if (t >= 0)
    {
        if (t + n > count)
        {
            dialogLayer().alert(title, getText(textBeyondBank), DialogLayer::Shown::asynchronously);
            return;
        }
        for (int l = t; l < t + n; ++l)
        {
            if (job.operation == Operation::swap && job.sources.contains(l))
            {
                dialogLayer().alert(title, getText(textSwapOverlap), DialogLayer::Shown::asynchronously);
                return;
            }
        }
    }

    if (n > maxLocationsWithoutAsking && (settings == nullptr || settings->promptManagerWaitTime))
    {
        juce::WeakReference<BankManagerListContent> self(this);
        dialogLayer().confirm(
            title, getText(textWaitTime), "OK", "Cancel",
            [self](bool ok)
            {
                if (self != nullptr && ok && self->isVisible() && self->traffic.isRequested() &&
                    self->traffic.getReadState() == PresetBankTraffic::ReadState::idle)
                    self->traffic.startReading();
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    traffic.startReading();
}

void BankManagerListContent::save()
{
    if (saidBusy("Nothing was saved"))
        return;
    const auto title = getText(textManagerTitle);
    if (! bank.anyFlagged())
    {
        dialogLayer().alert(title, getText(textNothingToSave), DialogLayer::Shown::asynchronously);
        return;
    }
    // A ring of swaps leaves one preset to this view alone for a while.
    auto question = getText(textConfirmSave);
    const auto rings = bank.ringWarnings([this](int l) { return locationNumber(l).trim(); });
    if (! rings.isEmpty())
        question << "\n" << rings.joinIntoString("\n");
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        title, question, "OK", "Cancel",
        [self](bool ok)
        {
            if (self == nullptr || ! ok || ! self->isVisible() || self->saidBusy("Nothing was saved"))
                return;
            self->resultText.clear();
            self->savedByLastSave.clearQuick();
            // News the view has not heard yet may have stored anywhere:
            // each location the Save writes is read first.
            if (self->unitsNewsWaits())
                self->bank.apply(PresetBankEvent::NewsWaits{});
            self->editOver(self->bank.readsBeforeSave(),
                           [self]
                           {
                               if (self != nullptr && self->traffic.isIdle())
                                   self->traffic.startSave();
                           });
        },
        DialogLayer::Shown::asynchronously);
}

//==============================================================================
// Load and audition.

void BankManagerListContent::loadSelected()
{
    if (presets == nullptr)
        return;
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.size() != 1)
        return;
    const int location = grid.getCells().indexOf(selected.getFirst());
    if (location < 0 || (bank.getFlags(location) & PresetBankSlot::contentReplaced) != 0)
        return;
    presets->start(ChangePresetArgs{location, true});
    grid.setCurrentNumber(location);
    traffic.noteOwnOperation(location);
    // What the unit plays now is the location, no longer an auditioned entry.
    if (auto* list = browserList.getCurrentList())
        for (auto* e : *list)
            e->current = false;
    browserList.repaint();
}

void BankManagerListContent::auditionSelectedEntry()
{
    if (presets == nullptr || browserList.getNumSelectedCells() != 1)
        return;
    bool gridHasTarget = selectedCount() > 0;
    for (auto* c : grid.getCells())
        gridHasTarget = gridHasTarget || c->isCurrent();
    if (! gridHasTarget)
        return;
    const BrowserEntry* entry = nullptr;
    for (auto& c : browserList.getCells())
        if (c.selected)
            entry = browserList.findEntry(c.id);
    if (entry != nullptr && ! presets->isRequestActive(requestPastePreset))
    {
        juce::MemoryBlock dump;
        juce::String refusal;
        if (BrowserEntryReader().read(*entry, dump, refusal))
        {
            if (! dump.isEmpty())
                presets->start(PastePresetArgs{dump, true});
        }
        else
        {
            dialogLayer().alert(getText(textManagerTitle), refusal, DialogLayer::Shown::asynchronously);
        }
    }
    auditioning = true;
}

//==============================================================================
// Close and the unit's changes.

void BankManagerListContent::close()
{
    if (scanDialog != nullptr && scanDialog->isVisible())
        scanDialog->close();
    if (! isVisible())
        return;
    if (! portsPresent())
    {
        finishClose();
        return;
    }

    const auto title = getText(textManagerTitle);
    juce::WeakReference<BankManagerListContent> self(this);
    const auto stopped = traffic.askStop();
    if (stopped != PresetBankTraffic::Stopped::nothing)
    {
        dialogLayer().confirm(
            title, getText(stopped == PresetBankTraffic::Stopped::read ? textStopQuery : textStopSave), "OK", "Cancel",
            [self, stopped](bool ok)
            {
                // The run stopped; what only the working copy holds is
                // still named before it goes.
                if (self != nullptr && self->isVisible() && self->answerStopQuestion(ok, stopped))
                    self->closeOverChanges(true);
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    closeOverChanges(false);
}

void BankManagerListContent::closeOverChanges(bool afterStop)
{
    const auto title = getText(textManagerTitle);
    juce::WeakReference<BankManagerListContent> self(this);
    doubtWhatTheUnitHoldsWhileItsNewsWaits();
    if (bank.anyFlagged() || bank.clipboardHoldsCut() || bank.holdsReplacedCopiesInDoubt())
    {
        // Presets the unit holds nowhere go with the working copy: named.
        const auto onlyHere = bank.onlyInView();
        if (afterStop && onlyHere.empty())
        {
            finishClose();
            return;
        }
        auto question = getText(textWarnClose);
        question << onlyCopiesText(onlyHere) << notOnUnitText((int) onlyHere.size());
        dialogLayer().confirm(
            title, question, "OK", "Cancel",
            [self](bool ok)
            {
                if (self != nullptr && ok && self->isVisible())
                    self->finishClose();
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    finishClose();
}

void BankManagerListContent::finishClose()
{
    if (settings != nullptr)
        settings->browserSplitterPreset = getBrowserSplitterProportion();

    int currentLocation = -1;
    for (int i = 0; i < grid.getCells().size() && currentLocation < 0; ++i)
        if (grid.getCells().getUnchecked(i)->isCurrent())
            currentLocation = i;

    browserList.setSearchText({});
    clearSearch();
    poolRenamedPresets();
    notOnUnitRefresh.cancelPendingUpdate();
    notOnUnitPane.setItems({});
    bank.reset(0);
    bank.apply(PresetBankEvent::ClearClipboard{});
    const bool refreshNames = willRefreshNames();
    const bool connected = portsPresent();
    traffic.end(connected);
    showProgress({}, 0.0);
    resultText.clear();
    moveProgressBarBack();
    setWantsKeyboardFocus(false);
    setVisible(false);
    if (! connected)
        return;

    if (refreshNames)
    {
        namesChanged = false;
        presets->start(requestRefreshPresetNames);
    }
    if (! reloadAtClose)
    {
        int32_t bankNumber = 0, program = 0;
        if (currentLocation >= 0)
            presets->start(RecallPresetArgs{currentLocation, false});
        else if (presets->getBankAndProgram(bankNumber, program))
            presets->start(RecallPresetArgs{bankNumber * 128 + program, false});
        else
            presets->start(requestQueryCurrentPresetNumber);
    }
    else
    {
        presets->startLoadPreset();
    }
    traffic.noteOwnOperation(currentLocation);
}

bool BankManagerListContent::answerStopQuestion(bool ok, PresetBankTraffic::Stopped stopped)
{
    bool readAgain = false;
    const bool closing = traffic.answerStop(ok, stopped, readAgain);
    if (readAgain)
        startQuery();
    return closing;
}

void BankManagerListContent::closeAndReload()
{
    setViewState(viewCloseAndReload);
    namesChanged = true;
    reloadAtClose = true;
    close();
}

void BankManagerListContent::handleUnitNews(UnitNewsEvent news)
{
    // Kept also while hidden: a close or a Save that comes later asks it.
    if (news == UnitNewsEvent::waiting || news == UnitNewsEvent::waitOver)
    {
        newsHeldBack = news == UnitNewsEvent::waiting;
        return;
    }
    if (! isVisible())
        return;
    // The unit went to another location (a recall at its panel, or the view's
    // own load): the close recalls where it is now, not where it was when
    // the view opened, so the strip shows what the unit plays there.
    int32_t bankNumber = 0, program = 0;
    if (news == UnitNewsEvent::presetChanged && presets != nullptr && presets->getBankAndProgram(bankNumber, program))
        grid.setCurrentNumber(bankNumber * 128 + program);
    if (asking)
        return;
    // Soon after the view's own operations the unit's report itself tells
    // their echo from a change at the panel.
    if (traffic.checkEcho(news) != PresetBankTraffic::Echo::notOwn)
        return;
    askAboutUnitChange();
}

void BankManagerListContent::askAboutUnitChange()
{
    asking = true;
    const auto stopped = traffic.askStop();

    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        getText(textManagerTitle), getText(textResync), "OK", "Cancel",
        [self, stopped](bool ok)
        {
            if (self == nullptr)
                return;
            self->asking = false;
            // A store at the unit may have replaced what the view read: it
            // reads again what it needs, also when closing is called off.
            if (self->isVisible())
                self->traffic.forgetEveryKeptDump();
            if (self->isVisible() && self->answerStopQuestion(ok, stopped))
                self->closeAndReload();
            else if (self->isVisible())
                self->readWhereNewsMayHaveTakenACopy();
        },
        DialogLayer::Shown::asynchronously);
}
