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

    // A result stays until the user moves on; anything else gives way.
    if (resultText.isEmpty())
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
        restoreStatus();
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
        else
        {
            forgetWrittenLocation(id, event.run);
            if (writeOwed && saveState == saveWriting)
                startWriteOf(saveIndex);
        }
        return;
    }

    if (id == requestSavePreset)
    {
        forgetWrittenLocation(id, event.run);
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
            showResult("Reading stopped: " + failureLines.joinIntoString(" "));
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

        readTotal = queryQueue.size();
        if (queryQueue.isEmpty())
        {
            continueQuery();
            return;
        }
        muteOutputs();
        if (pendingOperation == operationExport)
            holdSuppression();
        queryState = queryReading;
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
        takeReadDump(queryQueue.getFirst());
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
    if (readTotal > 0)
        showResult(juce::String::formatted(readTotal == 1 ? "%d preset read" : "%d presets read", readTotal));
    if (finishOperation)
        finishOperation(operation);
    else
        finishPendingOperation(operation);
}

void BankManagerListContent::takeReadDump(int location)
{
    auto* slot = bank.getSlot(location);
    auto* cell = grid.cells[location];
    if (slot == nullptr || cell == nullptr || mode != 0 || presets == nullptr)
        return;
    // The name comes with the dump: a copy of it must not carry the name the
    // location had before another writer changed it.
    juce::String name;
    PresetTranslator unit;
    const uint8_t model = connectedModel();
    const bool named = unit.readSysEx(presets->presetDump, model);
    if (named)
    {
        const auto& image = unit.getSourceImage();
        PresetTranslator::getPresetName((const uint8_t*) image.getData(), image.getSize(), model, name);
        name = name.trim();
    }
    bool nameIsTheUnits = false;
    {
        const juce::ScopedLock sl(bank.getLock());
        slot->setDump(presets->presetDump);
        nameIsTheUnits = named && (slot->flags & (PresetBankSlot::nameChanged | PresetBankSlot::contentReplaced)) == 0;
        if (nameIsTheUnits)
            slot->name = name;
    }
    if (! named)
        return;
    if (location < namesAtOpen.size())
        namesAtOpen.set(location, name);
    if (nameIsTheUnits && cell->name != name)
        cell->setTexts(cell->number, name);
}

void BankManagerListContent::forgetKeptDump(int location)
{
    const int count = bank.getSlotCount();
    const int n = operationSources.size();
    for (int l = location < 0 ? 0 : location; l < (location < 0 ? count : location + 1); ++l)
    {
        {
            const juce::ScopedLock sl(bank.getLock());
            auto* slot = bank.getSlot(l);
            // What the user put there is the user's, not the unit's.
            if (slot == nullptr || (slot->flags & (PresetBankSlot::contentReplaced | PresetBankSlot::cleared)) != 0)
                continue;
            slot->dump.reset();
        }
        // A reader that wants the location reads it again, also when its read
        // was already under way before the write.
        const bool wanted = operationSources.contains(l) || (dropTarget >= 0 && l >= dropTarget && l < dropTarget + n);
        if (queryState != queryIdle && queryRequested && wanted && queryQueue.indexOf(l) <= 0)
        {
            queryQueue.add(l);
            ++readTotal;
        }
    }
}

void BankManagerListContent::forgetWrittenLocation(RequestId id, uint32_t run)
{
    if (presets == nullptr)
        return;
    const auto& request = presets->getRequest(id);
    // The request's location is this run's only while no later run started.
    const int location = run != 0 && run == request.runToken ? request.presetHi * 128 + request.presetLo : -1;
    forgetKeptDump(juce::isPositiveAndBelow(location, bank.getSlotCount()) ? location : -1);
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
            self->resultText.clear();
            self->saveTotal = self->saveStarted = self->saveStored = 0;
            for (int i = 0; i < self->bank.getSlotCount(); ++i)
                self->saveTotal += self->bank.getFlags(i) != 0 ? 1 : 0;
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
        if (location >= 0)
            ++saveStarted;
        if (location < 0 || ! isWriteRefused(location, why))
            break;
        failedLocations.addIfNotAlreadyThere(location);
        failureLines.add(juce::String("Location ") + items[location]->number.trim() + ": not written, " + why + ".");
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
    showProgress(juce::String::formatted("Writing location %s (%d of %d) to the unit...",
                                         items[location]->number.trim().toRawUTF8(), saveStarted, saveTotal),
                 (saveStarted - 1.0) / juce::jmax(1, saveTotal));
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
    if (auto* item = items[saveIndex])
        showProgress(juce::String::formatted("Checking location %s (%d of %d)...", item->number.trim().toRawUTF8(),
                                             saveStarted, saveTotal),
                     (saveStarted - 0.5) / juce::jmax(1, saveTotal));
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
    const auto unitName = nameOfImage(unit.getSourceImage(), model);
    // Green says the location holds what its cell shows, name and all.
    const auto* cell = grid.cells[location];
    if (cell == nullptr || normalisedName(cell->name) != unitName)
        return false;
    return expectedName.isEmpty() || unitName == expectedName;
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
        ++saveStored;
        failedLocations.removeFirstMatchingValue(location);
        markLocation(location, savedNumberColour, false);
    }
    else
    {
        failedLocations.addIfNotAlreadyThere(location);
        failureLines.add(juce::String("Location ") + items[location]->number.trim() +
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
    showSaveResult();
    reportFailures();
}

void BankManagerListContent::showSaveResult()
{
    showProgress({}, 0.0);
    auto text = juce::String::formatted(
        saveStored == 1 ? "%d location written and checked" : "%d locations written and checked", saveStored);
    if (! failureLines.isEmpty())
        text << "; not saved: " << failureLines.joinIntoString(" ");
    showResult(text);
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
        failureLines.add(juce::String("Location ") + items[location]->number.trim() +
                         ": the unit did not answer while it was " + what +
                         "; its changes are kept and Save tries it again.");
        markLocation(location, failedNumberColour, true);
    }
    showSaveResult();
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
    showProgress({}, 0.0);
    resultText.clear();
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
            // Kept open: a store at the unit may have replaced what the view
            // read, so it reads again what it needs.
            if (self->isVisible() && ! ok)
                self->forgetKeptDump(-1);
            if (self->isVisible() && self->answerStopQuestion(ok, stoppedRead, stoppedSave))
                self->closeAndReload();
        },
        DialogLayer::Shown::asynchronously);
}
