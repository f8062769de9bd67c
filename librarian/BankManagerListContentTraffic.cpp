#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"

// Everything the view exchanges with the unit. It starts requests and hears
// their events; an end or time-out counts only when it carries the token of a
// run this view started, since the exchange's device side starts the same
// requests.

namespace
{
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textWarnClose = 48;
constexpr int32_t textBeyondBank = 49;
constexpr int32_t textSwapOverlap = 50;
constexpr int32_t textNotQueryable = 51;
constexpr int32_t textConfirmSave = 52;
constexpr int32_t textNothingToSave = 53;
constexpr int32_t textWaitTime = 59;
constexpr int32_t textStopSave = 61;
constexpr int32_t textStopQuery = 62;
constexpr int32_t textResync = 63;

constexpr int maxLocationsWithoutAsking = 10;
constexpr int maxUnmuteRetries = 2;

juce::String normalisedName(const juce::String& name)
{
    const auto t = name.trim();
    return t.isEmpty() ? juce::String("EMPTY") : t;
}

juce::String nameOfImage(const juce::MemoryBlock& image, uint8_t model)
{
    juce::String name;
    PresetTranslator::getPresetName((const uint8_t*) image.getData(), image.getSize(), model, name);
    return normalisedName(name);
}

// Equal apart from the name field, which is compared as text.
bool sameImageBesideName(const juce::MemoryBlock& a, const juce::MemoryBlock& b, uint8_t model)
{
    if (a.getSize() != b.getSize())
        return false;
    const size_t nameStart = model >= kLaterModelFamily ? kLaterPresetNameOffset : kPresetNameOffset;
    const size_t nameEnd =
        nameStart + (model >= kLaterModelFamily ? (size_t) kLaterPresetNameLength + 1 : (size_t) kPresetNameWords * 2);
    const auto* pa = (const uint8_t*) a.getData();
    const auto* pb = (const uint8_t*) b.getData();
    for (size_t i = 0; i < a.getSize(); ++i)
        if ((i < nameStart || i >= nameEnd) && pa[i] != pb[i])
            return false;
    return true;
}
} // namespace

//==============================================================================
void BankManagerListContent::requestEvent(const RequestEvent& event)
{
    if (presets == nullptr)
        return;
    // The unit must sound again even when the view closed meanwhile.
    if (event.request == requestMuteOutputs && event.phase != RequestPhase::begin)
    {
        const bool stopped = event.phase == RequestPhase::stopped;
        if (muteOwed)
            pushMuteState();
        else if (stopped && ! unitAskedMuted && unmuteRetries < maxUnmuteRetries && portsPresent())
        {
            ++unmuteRetries;
            pushMuteState();
        }
        return;
    }
    if (! isVisible())
        return;

    setStatus({}, false);
    const auto id = event.request;
    const bool disabling = id == requestChangePreset || id == requestRecallPreset ||
                           id == requestQueryEffectAllParams || id == requestGetPresetData ||
                           id == requestManagePreset || id == requestPastePreset;

    switch (event.phase)
    {
    case RequestPhase::begin:
        if (disabling)
            setControlsEnabled(false);
        return;
    case RequestPhase::end:
    case RequestPhase::stopped:
        break;
    default:
        return;
    }

    const bool stopped = event.phase == RequestPhase::stopped;
    // Whatever ended, a view that waits for nothing of its own is usable
    // again: a run that timed out must not leave it without its controls.
    if (disabling)
    {
        setControlsEnabled(midi == nullptr || ! midi->isPaused());
        updateSelectionStatus();
    }

    if (id == requestPastePreset)
        auditioning = false;

    if (id == requestManagePreset)
    {
        if (event.run != 0 && event.run == writeRun)
        {
            writeRun = 0;
            if (stopped)
                runStopped("written", saveIndex);
            else
                writeEnded();
        }
        else if (writeOwed && saveState == saveWriting)
            startWriteOf(saveIndex);
        return;
    }

    if (id == requestGetPresetData)
    {
        if (event.run != 0 && event.run == readBackRun)
        {
            readBackRun = 0;
            if (stopped)
                runStopped("checked", saveIndex);
            else
                readBackEnded();
        }
        else if (event.run != 0 && event.run == readRun)
        {
            readRun = 0;
            labelReaderProgress(false);
            if (! stopped)
            {
                continueQuery();
                return;
            }
            const int location = queryQueue.isEmpty() ? -1 : queryQueue.getFirst();
            queryState = queryIdle;
            queryQueue.clearQuick();
            unmuteOutputs();
            releaseSuppression();
            failedLocations.addIfNotAlreadyThere(location);
            failureLines.add(juce::String("Location ") + juce::String(location) +
                             ": the unit did not send its preset; nothing was changed.");
            reportFailures();
        }
        else if (readBackOwed && saveState != saveIdle)
        {
            readBackOwed = false;
            writeEnded();
        }
        else if (readOwed && queryState == queryReading && ! queryQueue.isEmpty())
            readLocation(queryQueue.getFirst());
    }
}

//==============================================================================
// Muting and suppression.

void BankManagerListContent::muteOutputs()
{
    if (outputsMuted)
        return;
    outputsMuted = true;
    pushMuteState();
}

void BankManagerListContent::unmuteOutputs()
{
    if (! outputsMuted)
        return;
    outputsMuted = false;
    unmuteRetries = 0;
    pushMuteState();
}

void BankManagerListContent::pushMuteState()
{
    if (presets == nullptr)
        return;
    // A run of the other value still going: this one follows when it ends.
    muteOwed = ! presets->startMuteOutputs(outputsMuted);
    if (! muteOwed)
        unitAskedMuted = outputsMuted;
}

void BankManagerListContent::holdSuppression()
{
    if (presets != nullptr)
        presets->holdSuppression(this);
    suppressionHeld = true;
}

void BankManagerListContent::releaseSuppression()
{
    if (presets != nullptr)
        presets->releaseSuppression(this);
    suppressionHeld = false;
}

//==============================================================================
// The reader.

void BankManagerListContent::startQuery()
{
    if (! queryRequested)
        return;
    const int count = bank.getSlotCount();
    const int n = operationSources.size();
    const int t = dropTarget;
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
            if (pendingOperation == operationSwap && operationSources.contains(l))
            {
                dialogLayer().alert(title, getText(textSwapOverlap), DialogLayer::Shown::asynchronously);
                return;
            }
        }
    }

    auto startReading = [this, count, t, n]
    {
        queryQueue.clearQuick();
        auto enqueue = [this, count](int l)
        {
            if (! juce::isPositiveAndBelow(l, count) || queryQueue.contains(l))
                return;
            const juce::ScopedLock sl(bank.getLock());
            auto* slot = bank.getSlot(l);
            if (slot != nullptr && (slot->flags & PresetBankSlot::cleared) == 0 && slot->dump.isEmpty())
                queryQueue.add(l);
        };
        for (auto l : operationSources)
            enqueue(l);
        if (t >= 0)
            for (int l = t; l < t + n; ++l)
                enqueue(l);

        if (queryQueue.isEmpty())
        {
            continueQuery();
            return;
        }
        muteOutputs();
        if (pendingOperation == operationExport)
            holdSuppression();
        queryState = queryReading;
        readTotal = queryQueue.size();
        if (mode == 0)
            readLocation(queryQueue.getFirst());
    };

    if (n > maxLocationsWithoutAsking && (settings == nullptr || settings->promptManagerWaitTime))
    {
        juce::WeakReference<BankManagerListContent> self(this);
        dialogLayer().confirm(
            title, getText(textWaitTime), "OK", "Cancel",
            [self, startReading](bool ok)
            {
                if (self != nullptr && ok && self->isVisible() && self->queryRequested && self->queryState == queryIdle)
                    startReading();
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    startReading();
}

bool BankManagerListContent::readLocation(int location)
{
    if (presets == nullptr)
        return false;
    readOwed = ! presets->startGetPresetData(location);
    if (readOwed)
        return false;
    readRun = presets->getRunToken(requestGetPresetData);
    labelReaderProgress(true);
    return true;
}

void BankManagerListContent::continueQuery()
{
    if (! queryRequested)
    {
        grid.setCellSelected(-1, false, true, true);
        return;
    }
    if (! queryQueue.isEmpty())
    {
        const int l = queryQueue.getFirst();
        if (auto* slot = bank.getSlot(l); slot != nullptr && mode == 0 && presets != nullptr)
            slot->setDump(presets->presetDump);
        queryQueue.remove(0);
    }
    if (! queryQueue.isEmpty())
    {
        if (queryState == queryReading && mode == 0)
            readLocation(queryQueue.getFirst());
        return;
    }

    queryState = queryIdle;
    unmuteOutputs();
    const auto operation = pendingOperation;
    if (operation == operationExport)
        releaseSuppression();
    queryRequested = false;
    pendingOperation = operationNone;
    if (operation == operationNone)
        return;
    if (finishOperation)
        finishOperation(operation);
    else
        finishPendingOperation(operation);
}

//==============================================================================
// Save.

void BankManagerListContent::save()
{
    if (saveState != saveIdle || queryState != queryIdle)
        return;
    const auto title = getText(textManagerTitle);
    if (! bank.anyFlagged())
    {
        dialogLayer().alert(title, getText(textNothingToSave), DialogLayer::Shown::asynchronously);
        return;
    }
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        title, getText(textConfirmSave), "OK", "Cancel",
        [self](bool ok)
        {
            if (self == nullptr || ! ok || ! self->isVisible() || self->saveState != saveIdle)
                return;
            for (int i = 0; i < self->namesAtOpen.size() && i < self->grid.cells.size(); ++i)
                self->namesAtOpen.set(i, self->grid.getCell(i)->name);
            self->failedLocations.clearQuick();
            self->failureLines.clearQuick();
            self->saveNextModified(true);
        },
        DialogLayer::Shown::asynchronously);
}

bool BankManagerListContent::isWriteRefused(int location, juce::String& why) const
{
    const int32_t flags = bank.getFlags(location);
    const auto* slot = bank.getSlot(location);
    const juce::MemoryBlock* dump = nullptr;
    if ((flags & PresetBankSlot::contentReplaced) != 0)
        dump = &slot->dump;
    else if ((flags & PresetBankSlot::cleared) != 0)
        dump = &emptyPresetDump;
    if (dump == nullptr)
        return false;
    // The unit would take such a dump in part, or not at all, while the
    // location's old content is already gone from the edit buffer.
    PresetTranslator check;
    if (! dump->isEmpty() && check.readSysEx(*dump, connectedModel()))
        return false;
    why = dump->isEmpty() ? juce::String("there is no preset to write") : check.getErrorText();
    return true;
}

void BankManagerListContent::saveNextModified(bool restart)
{
    const int count = bank.getSlotCount();
    if (saveIndex >= count)
        saveIndex = 0;
    int from = restart ? 0 : saveIndex + 1;
    int location = -1;
    for (;;)
    {
        location = bank.findFlagged(from);
        juce::String why;
        if (location < 0 || ! isWriteRefused(location, why))
            break;
        failedLocations.addIfNotAlreadyThere(location);
        failureLines.add(juce::String("Location ") + items[location]->number + ": not written, " + why + ".");
        markLocation(location, failedNumberColour, true);
        from = location + 1;
    }
    saveIndex = location;

    if (location < 0)
    {
        saveFinished();
        return;
    }
    muteOutputs();
    holdSuppression();
    saveState = saveWriting;
    lastDeviceOperationMs = getMilliClock();
    if (mode == 0)
        startWriteOf(location);
}

bool BankManagerListContent::startWriteOf(int location)
{
    if (presets == nullptr)
        return false;
    const int32_t flags = bank.getFlags(location);
    const auto* slot = bank.getSlot(location);
    if (slot == nullptr)
        return false;
    const juce::MemoryBlock* dump = nullptr;
    if ((flags & PresetBankSlot::contentReplaced) != 0)
        dump = &slot->dump;
    else if ((flags & PresetBankSlot::cleared) != 0)
        dump = &emptyPresetDump;
    const juce::String* name = (flags & PresetBankSlot::nameChanged) != 0 ? &slot->name : nullptr;

    writeRun = presets->startManagePreset(location, dump, name);
    // Another caller's run goes on: this write follows when it ends.
    writeOwed = writeRun == 0;
    lastDeviceOperationMs = getMilliClock();
    return ! writeOwed;
}

void BankManagerListContent::writeEnded()
{
    if (saveState == saveIdle || presets == nullptr)
        return;
    // Written is not yet stored: the location is read back and compared.
    readBackOwed = ! presets->startGetPresetData(saveIndex);
    readBackRun = readBackOwed ? 0 : presets->getRunToken(requestGetPresetData);
    lastDeviceOperationMs = getMilliClock();
}

bool BankManagerListContent::unitHoldsSlot(int location) const
{
    const auto* slot = bank.getSlot(location);
    if (slot == nullptr || presets == nullptr)
        return false;
    const uint8_t model = connectedModel();
    PresetTranslator unit;
    if (! unit.readSysEx(presets->presetDump, model))
        return false;
    const int32_t flags = bank.getFlags(location);
    const juce::MemoryBlock* written = nullptr;
    if ((flags & PresetBankSlot::contentReplaced) != 0)
        written = &slot->dump;
    else if ((flags & PresetBankSlot::cleared) != 0)
        written = &emptyPresetDump;

    juce::String expectedName;
    if (written != nullptr)
    {
        PresetTranslator sent;
        if (! sent.readSysEx(*written, model) ||
            ! sameImageBesideName(sent.getSourceImage(), unit.getSourceImage(), model))
            return false;
        expectedName = nameOfImage(sent.getSourceImage(), model);
    }
    if ((flags & PresetBankSlot::nameChanged) != 0)
        expectedName = normalisedName(slot->name);
    return expectedName.isEmpty() || nameOfImage(unit.getSourceImage(), model) == expectedName;
}

void BankManagerListContent::readBackEnded()
{
    if (saveState == saveIdle)
        return;
    const int location = saveIndex;
    namesChanged = true;
    if (unitHoldsSlot(location))
    {
        bank.clearFlags(location);
        // What the unit now holds: a later copy must not carry the dump read
        // before a rename.
        if (auto* slot = bank.getSlot(location))
            slot->setDump(presets->presetDump);
        failedLocations.removeFirstMatchingValue(location);
        markLocation(location, savedNumberColour, false);
    }
    else
    {
        failedLocations.addIfNotAlreadyThere(location);
        failureLines.add(juce::String("Location ") + items[location]->number +
                         ": the unit holds something other than what was saved; its changes are kept.");
        markLocation(location, failedNumberColour, true);
    }
    if (saveState == saveWriting)
        saveNextModified(false);
}

void BankManagerListContent::saveFinished()
{
    saveState = saveIdle;
    unmuteOutputs();
    releaseSuppression();
    reportFailures();
}

void BankManagerListContent::runStopped(const juce::String& what, int location)
{
    saveState = saveIdle;
    writeOwed = readBackOwed = false;
    unmuteOutputs();
    releaseSuppression();
    setControlsEnabled(midi == nullptr || ! midi->isPaused());
    if (location >= 0)
    {
        failedLocations.addIfNotAlreadyThere(location);
        failureLines.add(juce::String("Location ") + items[location]->number +
                         ": the unit did not answer while it was " + what +
                         "; its changes are kept and Save tries it again.");
        markLocation(location, failedNumberColour, true);
    }
    reportFailures();
}

void BankManagerListContent::reportFailures()
{
    if (failureLines.isEmpty())
        return;
    dialogLayer().alert(getText(textManagerTitle), failureLines.joinIntoString("\n"),
                        DialogLayer::Shown::asynchronously);
    failureLines.clearQuick();
}

void BankManagerListContent::markLocation(int location, juce::uint32 numberColour, bool modified)
{
    auto* cell = grid.cells[location];
    if (cell == nullptr)
        return;
    cell->numberColour = numberColour;
    cell->showMark = modified;
    cell->repaint();
}

//==============================================================================
// Load and audition.

void BankManagerListContent::loadSelected()
{
    if (mode != 0 || presets == nullptr)
        return;
    juce::Array<ScrollableListCell*> selected;
    grid.getSelectedCells(selected);
    if (selected.size() != 1)
        return;
    const int location = grid.cells.indexOf(selected.getFirst());
    if (location < 0 || (bank.getFlags(location) & PresetBankSlot::contentReplaced) != 0)
        return;
    presets->startChangePreset({location, true});
    grid.setCurrentNumber(location);
    lastDeviceOperationMs = getMilliClock();
    // What the unit plays now is the location, no longer an auditioned entry.
    if (auto* list = browserList.getCurrentList())
        for (auto* e : *list)
            e->current = false;
    browserList.repaint();
}

void BankManagerListContent::auditionSelectedEntry()
{
    if (mode != 0 || presets == nullptr || browserList.getNumSelectedCells() != 1)
        return;
    bool gridHasTarget = selectedCount() > 0;
    for (auto* c : grid.cells)
        gridHasTarget = gridHasTarget || c->current;
    if (! gridHasTarget)
        return;
    const BrowserEntry* entry = nullptr;
    for (auto& c : browserList.cells)
        if (c.selected)
            entry = browserList.findEntry(c.id);
    if (entry != nullptr && ! presets->isRequestActive(requestPastePreset) && ! entry->data.isEmpty())
        presets->startPastePreset({entry->data, true});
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
    const bool stopRead = queryState == queryReading;
    const bool stopSave = ! stopRead && saveState == saveWriting;
    if (stopRead || stopSave)
    {
        if (stopRead)
            queryState = queryStopAsked;
        else
            saveState = saveStopAsked;
        unmuteOutputs();
        dialogLayer().confirm(
            title, getText(stopRead ? textStopQuery : textStopSave), "OK", "Cancel",
            [self, stopRead, stopSave](bool ok)
            {
                if (self != nullptr && self->isVisible() && self->answerStopQuestion(ok, stopRead, stopSave))
                    self->finishClose();
            },
            DialogLayer::Shown::asynchronously);
        return;
    }
    if (bank.anyFlagged())
    {
        dialogLayer().confirm(
            title, getText(textWarnClose), "OK", "Cancel",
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
    if (mode == 0 && settings != nullptr)
        settings->browserSplitterPreset = getBrowserSplitterProportion();

    int currentLocation = -1;
    for (int i = 0; i < grid.cells.size() && currentLocation < 0; ++i)
        if (grid.cells.getUnchecked(i)->current)
            currentLocation = i;

    browserList.setSearchText({});
    clearSearch();
    bank.reset(0, 0);
    queryState = queryIdle;
    queryQueue.clearQuick();
    queryRequested = false;
    pendingOperation = operationNone;
    operationSources.clearQuick();
    dropTarget = -1;
    clipboard.clear();
    saveState = saveIdle;
    writeOwed = readBackOwed = readOwed = false;
    if (readRun != 0)
        labelReaderProgress(false);
    writeRun = readBackRun = readRun = 0;
    moveProgressBarBack();
    setWantsKeyboardFocus(false);
    setVisible(false);

    const bool connected = portsPresent();
    if (connected)
    {
        unmuteOutputs();
    }
    else
    {
        outputsMuted = false;
        muteOwed = false;
    }
    releaseSuppression();
    if (! connected)
        return;

    if (namesChanged)
    {
        namesChanged = false;
        if (mode == 0)
            presets->startRefreshPresetNames();
    }
    if (! reloadAtClose)
    {
        int32_t bankNumber = 0, program = 0;
        if (mode == 0 && currentLocation >= 0)
            presets->startRecallPreset({currentLocation, false});
        else if (presets->getBankAndProgram(bankNumber, program))
            presets->startRecallPreset({bankNumber * 128 + program, false});
        else
            presets->startQueryCurrentPresetNumber();
    }
    else
    {
        presets->startLoadPreset();
    }
    lastDeviceOperationMs = getMilliClock();
}

bool BankManagerListContent::answerStopQuestion(bool ok, bool stoppedRead, bool stoppedSave)
{
    // The box was open while the unit went on: what it stopped may have ended.
    if (stoppedRead && queryState == queryStopAsked)
    {
        queryState = queryIdle;
        if (ok)
            return true;
        startQuery();
        return false;
    }
    if (stoppedSave && saveState == saveStopAsked)
    {
        if (ok)
        {
            saveState = saveIdle;
            releaseSuppression();
            return true;
        }
        saveState = saveWriting;
        // A write or its check still running goes on by itself when it ends.
        if (writeRun == 0 && readBackRun == 0 && ! writeOwed && ! readBackOwed)
            saveNextModified(false);
        else
            muteOutputs();
        return false;
    }
    return ok;
}

void BankManagerListContent::closeAndReload()
{
    if (mode == 0)
        setViewState(viewCloseAndReload);
    namesChanged = true;
    reloadAtClose = true;
    close();
}

void BankManagerListContent::handleDeviceResync(int32_t sysexFunction)
{
    juce::ignoreUnused(sysexFunction);
    if (! isVisible() || asking || ! hasElapsed(getMilliClock(), lastDeviceOperationMs, ownOperationEchoMs))
        return;

    asking = true;
    const bool stoppedRead = queryState == queryReading;
    const bool stoppedSave = ! stoppedRead && saveState == saveWriting;
    if (stoppedRead)
        queryState = queryStopAsked;
    else if (stoppedSave)
        saveState = saveStopAsked;
    if (stoppedRead || stoppedSave)
        unmuteOutputs();

    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        getText(textManagerTitle), getText(textResync), "OK", "Cancel",
        [self, stoppedRead, stoppedSave](bool ok)
        {
            if (self == nullptr)
                return;
            self->asking = false;
            if (self->isVisible() && self->answerStopQuestion(ok, stoppedRead, stoppedSave))
                self->closeAndReload();
        },
        DialogLayer::Shown::asynchronously);
}
