#include "librarian/PresetBankTraffic.h"

#include "librarian/NotOnUnitList.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "requests/PresetPool.h"

namespace
{
constexpr int maxUnmuteRetries = 2;

// The act as the pool journals it.
PresetPool::RemovalAct poolActOf(PresetRemoval::Act act)
{
    switch (act)
    {
    case PresetRemoval::Act::cleared:
        return PresetPool::RemovalAct::cleared;
    case PresetRemoval::Act::overwritten:
        return PresetPool::RemovalAct::overwritten;
    case PresetRemoval::Act::placedOver:
        return PresetPool::RemovalAct::placedOver;
    case PresetRemoval::Act::placedTakenBack:
        break;
    }
    return PresetPool::RemovalAct::placedTakenBack;
}
} // namespace

PresetBankTraffic::PresetBankTraffic(PresetBankImage& image) : bank(image)
{
    bank.onRemoval = [this](const PresetRemoval& r) { removalTaken(r); };
}

PresetPool* PresetBankTraffic::pool() const
{
    return presets != nullptr ? presets->getPresetPool() : nullptr;
}

void PresetBankTraffic::removalTaken(const PresetRemoval& r)
{
    // What the unit holds is journalled once Save wrote over it: until then
    // a close leaves it there.
    if (pool() == nullptr || r.dump.isEmpty() || bank.unitHolds(r.preset))
        return;
    if (r.act == PresetRemoval::Act::placedTakenBack && fromPoolList.count(LocationStore::bodyKey(r.dump)) != 0)
        return;
    noteRemoval(r.dump, r, r.location);
}

void PresetBankTraffic::noteRemoval(const juce::MemoryBlock& dump, const PresetRemoval& r, int location)
{
    // Under the removal's own names, not the name of what was written over,
    // which may be another's preset.
    const auto body = LocationStore::bodyKey(dump);
    for (const auto& name : NotOnUnitList::namesRemoved(r))
        pool()->noteRemoval(body, poolActOf(r.act), location, name);
}

void PresetBankTraffic::journalWrittenOver(int location, const juce::MemoryBlock& before)
{
    const auto preset = bank.unitPresetAt(location);
    if (pool() == nullptr || ! bank.journalRemoves(preset))
        return;
    const auto& dump = before.isEmpty() ? bank.unitDumpAt(location) : before;
    if (dump.isEmpty())
        return;
    for (const auto& r : bank.getJournal())
        if (r.preset == preset)
            noteRemoval(dump, r, location);
}

bool PresetBankTraffic::poolKeeps(int location) const
{
    if (pool() == nullptr)
        return false;
    const auto& dump = bank.unitDumpAt(location);
    return ! dump.isEmpty() && pool()->find(PresetPool::keyOf(dump)) != nullptr;
}

PresetBankTraffic::~PresetBankTraffic()
{
    // The unit must not stay silent because the program went away mid-save.
    if ((outputsMuted || unitMayBeMuted) && presets != nullptr)
        presets->start(MuteOutputsArgs{false});
    if (presets != nullptr && suppressionHeld)
        presets->releaseSuppression(this);
    setPresetManager(nullptr);
}

void PresetBankTraffic::setPresetManager(PresetManager* manager)
{
    if (presets == manager)
        return;
    if (presets != nullptr)
        presets->removeRequestEventListener(this);
    store.reset();
    presets = manager;
    mirror = manager != nullptr ? &manager->getMirrorView() : nullptr;
    if (presets != nullptr)
    {
        // Made before this part listens, so the store hears its own runs first.
        store = std::make_unique<LocationStore>(*presets);
        store->onEnded = [this](const LocationStore::Result& r) { storeEnded(r); };
        presets->addRequestEventListener(this);
    }
}

//==============================================================================
void PresetBankTraffic::begin()
{
    emptyPresetDump.reset();
    const uint8_t model = connectedModel();
    PresetTranslator translator;
    if (model != 0 && translator.initDefault(model))
    {
        translator.setDestination(translator.getSourceImage(), model);
        translator.writeSysEx(emptyPresetDump);
    }

    // A preset read at two locations is the same one when all but its framing
    // is the same.
    bank.setContentComparer([this](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
                            { return LocationStore::holdsWhatWasWritten(a, b, std::nullopt, connectedModel()); });
    bank.setNameBlindComparer([this](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
                              { return LocationStore::sameButForName(a, b, connectedModel()); });
    saveIndex = -1;
    readState = ReadState::idle;
    saveState = SaveState::idle;
    namesWritten = false;
    readOwed = false;
    cutByLostLink = false;
    failedLocations.clearQuick();
    failureLines.clearQuick();
    ownLocations.clearQuick();
    echoQueue.clearQuick();
    echoRun = echoQueryRun = storedRun = 0;
    storedReads.clearQuick();
    echoChecking = false;
    resyncWhileChecking = false;
    open = true;
}

void PresetBankTraffic::end(bool connected)
{
    readState = ReadState::idle;
    queue.clearQuick();
    requested = false;
    job = {};
    saveState = SaveState::idle;
    readOwed = false;
    if (store != nullptr)
        store->cancel();
    if (readRun != 0)
        labelReaderProgress(false);
    readRun = echoRun = echoQueryRun = storedRun = 0;
    storedReads.clearQuick();
    readingAt = -1;
    readOvertaken = false;
    echoQueue.clearQuick();
    echoChecking = false;
    resyncWhileChecking = false;
    namesWritten = false;
    open = false;

    if (connected)
    {
        unmuteOutputs();
    }
    else
    {
        // The unmute cannot reach the unit now: it goes once the link is back.
        if (outputsMuted)
            unitMayBeMuted = true;
        outputsMuted = false;
        muteOwed = false;
        linkDown = true;
    }
    releaseSuppression();
}

bool PresetBankTraffic::nameOfDump(const juce::MemoryBlock& dump, juce::String& name) const
{
    const auto model = connectedModel();
    PresetTranslator read;
    if (! read.readSysEx(dump, model))
        return false;
    const auto& image = read.getSourceImage();
    PresetTranslator::getPresetName((const uint8_t*) image.getData(), image.getSize(), model, name);
    name = name.trim();
    return true;
}

bool PresetBankTraffic::isEmptyPreset(const juce::MemoryBlock& dump) const
{
    juce::String name;
    return nameOfDump(dump, name) && (name.isEmpty() || name == "EMPTY");
}

bool PresetBankTraffic::portsPresent() const
{
    if (presets == nullptr)
        return false;
    if (midi == nullptr)
        return true;
    return midi->isInputPresent() && midi->isOutputPresent();
}

uint8_t PresetBankTraffic::connectedModel() const
{
    if (mirror != nullptr && mirror->getIdentifiedModel() != 0)
        return (uint8_t) mirror->getIdentifiedModel();
    return currentModelId.load();
}

void PresetBankTraffic::noteOwnOperation(int location)
{
    const auto now = getMilliClock();
    if (hasElapsed(now, lastOperationMs, echoMs))
        ownLocations.clearQuick();
    lastOperationMs = now;
    if (location >= 0)
        ownLocations.addIfNotAlreadyThere(location);
}

bool PresetBankTraffic::isEchoOfOwnOperation(uint32_t withinMs) const
{
    return ! hasElapsed(getMilliClock(), lastOperationMs, withinMs);
}

PresetBankTraffic::Echo PresetBankTraffic::checkEcho(UnitNewsEvent news)
{
    if (! open || ! isEchoOfOwnOperation(echoMs))
        return Echo::notOwn;
    // Without the request engine there is no unit to ask.
    if (presets == nullptr)
        return Echo::own;
    if (echoChecking)
    {
        resyncWhileChecking = true;
        return Echo::checking;
    }
    if (news == UnitNewsEvent::presetChanged)
    {
        // The unit names the location it went to: one the view's own Save,
        // Load or close made current, or the user's at the panel.
        int32_t bankNumber = 0, program = 0;
        const bool known = presets->getBankAndProgram(bankNumber, program);
        return known && ownLocations.contains(bankNumber * 128 + program) ? Echo::own : Echo::notOwn;
    }
    // A resync names nothing. The unit stands at the location it stored to,
    // and a store shows in what it holds where the view stored. A resync
    // held back while a Save ran may come from a store at the panel before
    // the Save moved the unit on: every location whose dump the view keeps
    // is read again, not only the Save's own.
    if (! isIdle())
        return Echo::notOwn;
    // Also under the user's changes: a revert, or a Cut going back, brings
    // the kept dump back as the unit's.
    echoQueue.clearQuick();
    for (int l = 0; l < bank.getSlotCount(); ++l)
        if (bank.keepsUnitDump(l))
            echoQueue.add(l);
    echoAtOwnLocation = false;
    echoFoundChange = false;
    resyncWhileChecking = false;
    echoQueryRun = presets->start(requestQueryCurrentPresetNumber);
    echoChecking = echoQueryRun != 0;
    return echoChecking ? Echo::checking : Echo::notOwn;
}

void PresetBankTraffic::echoLocationKnown(bool stopped)
{
    int32_t bankNumber = 0, program = 0;
    const bool known = ! stopped && presets != nullptr && presets->getBankAndProgram(bankNumber, program);
    const int location = bankNumber * 128 + program;
    echoAtOwnLocation = known && ownLocations.contains(location);
    // The unit stands where the news happened: a store at its panel lands
    // there, and nowhere else is in doubt.
    if (known && juce::isPositiveAndBelow(location, bank.getSlotCount()))
        bank.apply(PresetBankEvent::NewsWasAt{location});
    // Gone to a location of the user's choice: what the view kept of it may
    // be the old preset. A kept dump is read again below, which also takes
    // the stored mark off a location that no longer holds what Save wrote.
    if (known && ! echoAtOwnLocation && juce::isPositiveAndBelow(location, bank.getSlotCount()) &&
        ! echoQueue.contains(location))
        bank.apply(PresetBankEvent::NewsAt{location});
    if (echoQueue.isEmpty())
        finishEchoCheck(echoAtOwnLocation);
    else if (! checkNextEcho())
        finishEchoCheck(false);
}

void PresetBankTraffic::finishEchoCheck(bool ownEcho)
{
    echoChecking = false;
    echoQueue.clearQuick();
    // Never dropped: news the check may have read past goes to the user.
    const bool own = ownEcho && ! resyncWhileChecking;
    resyncWhileChecking = false;
    if (listener != nullptr)
        listener->echoChecked(own);
}

bool PresetBankTraffic::checkNextEcho()
{
    echoRun = presets != nullptr ? presets->start(GetPresetDataArgs{echoQueue.getFirst()}) : 0;
    return echoRun != 0;
}

void PresetBankTraffic::echoReadEnded(bool stopped)
{
    const int location = echoQueue.getFirst();
    echoQueue.remove(0);
    bool changed = stopped || bank.keptUnitDumpDiffers(location, mirror->getPresetDump());
    // The view holds what the unit holds now, and the cell says so; an
    // answer that does not read leaves it to the user.
    if (! stopped && bank.writeNotHeard(location))
    {
        // The read tells whether the write landed, what it went over stayed,
        // or another's preset is there: only the last is news.
        const int heard = bank.getNewsHeard();
        changed = ! takeReadDump(location) || bank.getNewsHeard() != heard;
    }
    else if (changed && ! stopped)
    {
        const bool under = bank.apply(PresetBankEvent::ChangedAt{location}).newsUnderChange;
        if (takeReadDump(location) && listener != nullptr)
            listener->locationChangedAtUnit(location);
        if (under && listener != nullptr)
            listener->storedUnderChange(location);
    }
    // A read that did not end or could not start leaves it unknown: the
    // user decides.
    echoFoundChange = echoFoundChange || changed;
    const bool more = ! echoQueue.isEmpty();
    if (more && checkNextEcho())
        return;
    finishEchoCheck(echoAtOwnLocation && ! echoFoundChange && ! more);
}

void PresetBankTraffic::linkChanged(bool up)
{
    if (! up)
    {
        linkDown = true;
        if (store != nullptr && store->isRunning())
            store->linkLost();
        return;
    }
    if (! linkDown)
        return;
    linkDown = false;
    // An unmute the lost link swallowed goes now.
    if (! unitMayBeMuted || outputsMuted || presets == nullptr)
        return;
    unmuteRetries = 0;
    unmuteAfterLink = true;
    pushMuteState();
}

void PresetBankTraffic::muteEnded(bool stopped)
{
    const bool afterLink = unmuteAfterLink;
    unmuteAfterLink = false;
    if (! stopped && ! unitAskedMuted)
        unitMayBeMuted = false;
    if (muteOwed)
    {
        pushMuteState();
        return;
    }
    if (! stopped || unitAskedMuted)
    {
        if (afterLink && listener != nullptr)
            listener->resultReady("The unit was unmuted once its link was back.");
        return;
    }
    if (unmuteRetries < maxUnmuteRetries && portsPresent())
    {
        ++unmuteRetries;
        unmuteAfterLink = afterLink;
        pushMuteState();
        return;
    }
    if (listener != nullptr && portsPresent())
        listener->failuresReported({"The unit did not answer when asked to unmute and may still be silent; it is "
                                    "asked again when its link comes back."});
}

//==============================================================================
// A store's run ended: this view's own, or another writer's.
void PresetBankTraffic::storeRunEnded(const RequestEvent& event)
{
    const auto id = event.request;
    // The store hears its own runs first; another writer's store changes
    // what the unit holds there.
    if (store == nullptr || event.run != store->getWriteRun())
        forgetWrittenLocation(id, event.run);
    else if (store->getPhase() == LocationStore::Phase::checking && saveState != SaveState::idle && listener != nullptr)
        listener->saveProgressChanged(
            juce::String::formatted("Checking location %s (%d of %d)...",
                                    listener->locationNumber(store->getLocation()).trim().toRawUTF8(), saveStarted,
                                    saveTotal),
            (saveStarted - 0.5) / juce::jmax(1, saveTotal));
}

void PresetBankTraffic::readEnded(uint32_t run, bool stopped)
{
    if (run != 0 && run == storedRun)
    {
        storedRun = 0;
        storedReadEnded(stopped);
        return;
    }
    if (run != 0 && run == echoRun)
    {
        echoRun = 0;
        echoReadEnded(stopped);
    }
    else if (run != 0 && run == readRun)
    {
        readRun = 0;
        const int justRead = readingAt;
        readingAt = -1;
        labelReaderProgress(false);
        if (stopped)
            readStopped();
        else
            continueReading(justRead);
    }
    else if (readOwed && readState == ReadState::reading && ! queue.isEmpty())
        readLocation(queue.getFirst());
    // A read of a store's location refused while another read ran goes now.
    readNextStored();
}

void PresetBankTraffic::requestEvent(const RequestEvent& event)
{
    if (presets == nullptr)
        return;
    // The unit must sound again even when the view closed meanwhile.
    if (event.request == requestMuteOutputs && event.phase != RequestPhase::begin)
    {
        muteEnded(event.phase == RequestPhase::stopped);
        return;
    }
    if (! open)
        return;

    if (listener != nullptr)
        listener->requestSeen(event);
    if (event.phase != RequestPhase::end && event.phase != RequestPhase::stopped)
        return;

    const auto id = event.request;
    const bool stopped = event.phase == RequestPhase::stopped;
    if (id == requestManagePreset)
    {
        storeRunEnded(event);
        return;
    }

    if (id == requestQueryCurrentPresetNumber && event.run != 0 && event.run == echoQueryRun)
    {
        echoQueryRun = 0;
        echoLocationKnown(stopped);
        return;
    }

    if (id == requestSavePreset)
    {
        forgetWrittenLocation(id, event.run);
        return;
    }

    if (id == requestGetPresetData)
        readEnded(event.run, stopped);
}

//==============================================================================
// Muting and suppression.

void PresetBankTraffic::muteOutputs()
{
    if (outputsMuted)
        return;
    outputsMuted = true;
    pushMuteState();
}

void PresetBankTraffic::unmuteOutputs()
{
    if (! outputsMuted)
        return;
    outputsMuted = false;
    unmuteRetries = 0;
    pushMuteState();
}

void PresetBankTraffic::pushMuteState()
{
    if (presets == nullptr)
        return;
    // A run of the other value still going: this one follows when it ends.
    muteOwed = ! presets->start(MuteOutputsArgs{outputsMuted});
    if (! muteOwed)
        unitAskedMuted = outputsMuted;
    if (! muteOwed && outputsMuted)
        unitMayBeMuted = true;
}

void PresetBankTraffic::holdSuppression()
{
    if (presets != nullptr)
        presets->holdSuppression(this);
    suppressionHeld = true;
}

void PresetBankTraffic::releaseSuppression()
{
    if (presets != nullptr)
        presets->releaseSuppression(this);
    suppressionHeld = false;
}

//==============================================================================
// The reader.

void PresetBankTraffic::request(const Job& newJob)
{
    requested = true;
    job = newJob;
    queue.clearQuick();
}

void PresetBankTraffic::startReading()
{
    const int count = bank.getSlotCount();
    // A read still under way when the reader starts again (a question about
    // the unit's change answered meanwhile) may be of the location as it was
    // before: its answer is not taken, the location is read again.
    readingAt = -1;
    queue.clearQuick();
    auto enqueue = [this, count](int l)
    {
        if (! juce::isPositiveAndBelow(l, count) || queue.contains(l))
            return;
        const juce::ScopedLock sl(bank.getLock());
        auto* slot = bank.getSlot(l);
        if (slot != nullptr && (slot->flags & PresetBankSlot::cleared) == 0 && slot->dump.isEmpty())
            queue.add(l);
    };
    for (auto l : job.sources)
        enqueue(l);
    if (job.target >= 0)
        for (int l = job.target; l < job.target + job.sources.size(); ++l)
            enqueue(l);
    for (auto l : job.overwrites)
        if (juce::isPositiveAndBelow(l, count) && ! queue.contains(l) && bank.needsReadFirst(l))
            queue.add(l);

    readTotal = queue.size();
    if (queue.isEmpty())
    {
        continueReading(-1);
        return;
    }
    muteOutputs();
    if (job.operation == Operation::exportFiles)
        holdSuppression();
    readState = ReadState::reading;
    readLocation(queue.getFirst());
}

bool PresetBankTraffic::readLocation(int location)
{
    if (presets == nullptr)
        return false;
    readOwed = ! presets->start(GetPresetDataArgs{location});
    if (readOwed)
        return false;
    readRun = presets->getRunToken(requestGetPresetData);
    readingAt = location;
    readOvertaken = false;
    labelReaderProgress(true);
    return true;
}

void PresetBankTraffic::continueReading(int justRead)
{
    if (! requested)
    {
        // Nothing waits for the rest: the reader stops and the unit sounds.
        if (readState != ReadState::idle)
        {
            readState = ReadState::idle;
            queue.clearQuick();
            unmuteOutputs();
            releaseSuppression();
        }
        if (listener != nullptr)
            listener->jobWithdrawn();
        return;
    }
    if (! queue.isEmpty() && queue.getFirst() == justRead)
    {
        if (readOvertaken)
        {
            // The unit's news came while the answer was on its way: it may
            // be the preset the location held before. It is read again.
            queue.remove(0);
            if (! queue.contains(justRead))
                queue.add(justRead);
        }
        else
        {
            if (! takeReadDump(justRead))
            {
                readStopped();
                return;
            }
            queue.remove(0);
        }
    }
    readOvertaken = false;
    if (! queue.isEmpty())
    {
        if (readState == ReadState::reading)
            readLocation(queue.getFirst());
        return;
    }

    readState = ReadState::idle;
    unmuteOutputs();
    const auto done = job;
    if (done.operation == Operation::exportFiles)
        releaseSuppression();
    requested = false;
    job.operation = Operation::none;
    if (done.operation == Operation::none || listener == nullptr)
        return;
    if (readTotal > 0)
        listener->resultReady(
            juce::String::formatted(readTotal == 1 ? "%d preset read" : "%d presets read", readTotal));
    listener->jobReady(done);
}

void PresetBankTraffic::readStopped()
{
    const int location = queue.isEmpty() ? -1 : queue.getFirst();
    readState = ReadState::idle;
    queue.clearQuick();
    unmuteOutputs();
    releaseSuppression();
    // The offer is made with what was read: unread places compare by name.
    if (job.operation == Operation::offerKeptChanges && requested)
    {
        const auto offer = job;
        requested = false;
        job.operation = Operation::none;
        if (listener != nullptr)
            listener->jobReady(offer);
        return;
    }
    failedLocations.addIfNotAlreadyThere(location);
    failureLines.add(juce::String("Location ") + juce::String(location) +
                     ": the unit did not send its preset; nothing was changed.");
    if (listener != nullptr)
        listener->resultReady("Reading stopped: " + failureLines.joinIntoString(" "));
    reportFailures();
}

bool PresetBankTraffic::takeReadDump(int location)
{
    if (bank.getSlot(location) == nullptr || presets == nullptr)
        return false;
    // The name comes with the dump: a copy of it must not carry the name the
    // location had before another writer changed it.
    juce::String name;
    // A garbled answer must never stand for the location's preset, or a copy
    // of it would be written to the unit.
    if (! nameOfDump(mirror->getPresetDump(), name))
        return false;
    presets->keepPreset(mirror->getPresetDump(), PresetPool::Origin::readFromUnit, location);
    const auto read = bank.apply(PresetBankEvent::Read{location, name, mirror->getPresetDump()});
    if (listener != nullptr)
        listener->locationRead(location, name, read.showsUnitsName);
    if (read.newsUnderChange && listener != nullptr)
        listener->storedUnderChange(location);
    return true;
}

void PresetBankTraffic::labelReaderProgress(bool reading)
{
    if (presets == nullptr)
        return;
    auto& text = presets->getRequest(requestGetPresetData).progressText;
    const int done = readTotal - queue.size();
    const bool counting = reading && readTotal > 0 && ! queue.isEmpty();
    if (counting)
        text = juce::String::formatted("Reading preset %d of %d from the unit...", done + 1, readTotal);
    else
        text = QvsStateMachine::defaultProgressText;
    // Each read is too short for the window's bar to show, so the status line
    // counts the reads itself for as long as the reader runs.
    if (listener != nullptr)
        listener->readerProgressChanged(counting ? text : juce::String(),
                                        readTotal > 0 ? (double) done / readTotal : 0.0);
}

void PresetBankTraffic::forgetKeptDump(int location)
{
    if (bank.apply(PresetBankEvent::AnotherWritersStore{location}).newsUnderChange && listener != nullptr)
        listener->storedUnderChange(location);
    if (readRun != 0 && location == readingAt)
        readOvertaken = true;
    readAgainWhereWanted(location, location + 1);
}

void PresetBankTraffic::forgetEveryKeptDump()
{
    bank.apply(PresetBankEvent::NewsAnywhere{});
    if (readRun != 0)
        readOvertaken = true;
    readAgainWhereWanted(0, bank.getSlotCount());
}

void PresetBankTraffic::readAgainWhereWanted(int from, int to)
{
    const int n = job.sources.size();
    for (int l = juce::jmax(0, from); l < juce::jmin(to, bank.getSlotCount()); ++l)
    {
        // What the user put there is the user's, not the unit's.
        if ((bank.getFlags(l) & (PresetBankSlot::contentReplaced | PresetBankSlot::cleared)) != 0)
            continue;
        // A reader that wants the location reads it again, also when its read
        // was already under way before the write.
        const bool wanted = job.sources.contains(l) || (job.target >= 0 && l >= job.target && l < job.target + n);
        if (readState != ReadState::idle && requested && wanted && queue.indexOf(l) <= 0)
        {
            queue.add(l);
            ++readTotal;
        }
    }
}

void PresetBankTraffic::forgetWrittenLocation(RequestId id, uint32_t run)
{
    if (presets == nullptr)
        return;
    const auto& written = presets->getRequest(id);
    // The request's location is this run's only while no later run started.
    const int location = run != 0 && run == written.runToken ? written.presetHi * 128 + written.presetLo : -1;
    const bool known = juce::isPositiveAndBelow(location, bank.getSlotCount());
    if (known)
        forgetKeptDump(location);
    else
        forgetEveryKeptDump();
    // Where the user has no change, the cell shows what the unit now holds
    // there at once, so no edit is made over a preset the view never showed.
    if (known && bank.getFlags(location) == 0 && ! storedReads.contains(location))
    {
        storedReads.add(location);
        readNextStored();
    }
}

void PresetBankTraffic::readNextStored()
{
    if (storedRun != 0 || storedReads.isEmpty() || presets == nullptr)
        return;
    storedRun = presets->start(GetPresetDataArgs{storedReads.getFirst()});
}

void PresetBankTraffic::storedReadEnded(bool stopped)
{
    const int location = storedReads.removeAndReturn(0);
    // A change the user made meanwhile keeps what it shows; the read still
    // tells the view what the unit holds under it.
    if (! stopped && takeReadDump(location) && listener != nullptr)
        listener->locationChangedAtUnit(location);
    readNextStored();
}

//==============================================================================
// Save.

void PresetBankTraffic::startSave()
{
    failedLocations.clearQuick();
    failureLines.clearQuick();
    saveTotal = saveStarted = saveStored = 0;
    cutByLostLink = false;
    saveDone.clearQuick();
    for (int l = bank.findFlagged(0); l >= 0; l = bank.findFlagged(l + 1))
        ++saveTotal;
    // Every preset the view has seen must be on the disk before the first
    // write can take one off the unit.
    juce::String why;
    if (auto* p = pool(); p != nullptr && (! p->isWritable(why) || ! p->sync(why)))
    {
        markNotWritten("the preset pool in " + p->getFolder().getFullPathName() + " cannot be written (" +
                       why.trimCharactersAtEnd(".") + "), and nothing is written over what only it would keep");
        saveFinished();
        return;
    }
    saveNextModified(true);
}

const juce::MemoryBlock* PresetBankTraffic::dumpToWrite(int location) const
{
    const int32_t flags = bank.getFlags(location);
    const auto* slot = bank.getSlot(location);
    if (slot != nullptr && (flags & PresetBankSlot::contentReplaced) != 0)
        return &slot->dump;
    if ((flags & PresetBankSlot::cleared) != 0)
        return &emptyPresetDump;
    return nullptr;
}

bool PresetBankTraffic::isWriteRefused(int location, juce::String& why) const
{
    const auto* dump = dumpToWrite(location);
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

juce::String PresetBankTraffic::locationLabel(int location) const
{
    return "Location " + (listener != nullptr ? listener->locationNumber(location).trim() : juce::String(location));
}

void PresetBankTraffic::markFailed(int location, const juce::String& line)
{
    failedLocations.addIfNotAlreadyThere(location);
    failureLines.add(locationLabel(location) + line);
    if (listener != nullptr)
        listener->locationMarked(location, false);
}

void PresetBankTraffic::saveNextModified(bool)
{
    // Before each write, what the unit holds there must be the user's removal
    // or held on the unit elsewhere, as the last store left it: a location
    // that failed holds back every one waiting for it.
    int location = -1;
    for (auto next = bank.nextWrite(saveDone); next.location >= 0; next = bank.nextWrite(saveDone))
    {
        location = next.location;
        saveDone.add(location);
        ++saveStarted;
        juce::String why;
        if (! isWriteRefused(location, why))
            break;
        markFailed(location, ": not written, " + why + ".");
        location = -1;
    }
    saveIndex = location;

    if (location < 0)
    {
        markNotWritten({});
        saveFinished();
        return;
    }
    muteOutputs();
    holdSuppression();
    saveState = SaveState::writing;
    noteOwnOperation(location);
    startWriteOf(location);
}

void PresetBankTraffic::markNotWritten(const juce::String& because)
{
    for (int l = bank.findFlagged(0); l >= 0; l = bank.findFlagged(l + 1))
    {
        if (saveDone.contains(l))
            continue;
        if (because.isNotEmpty())
        {
            markFailed(l, ": not written, " + because + ".");
            continue;
        }
        markFailed(l, ": not written, " + whyNotWritable(l) + ".");
    }
}

juce::String PresetBankTraffic::whyNotWritable(int l) const
{
    {
        const auto w = bank.checkWrite(l);
        const auto preset = "\"" + w.presetName + "\"";
        juce::String line;
        if (w.storedByAnotherWriter)
            line = "another writer stored " + preset +
                   " there while this view held a change for it; revert the location to see it";
        else if (w.onlyOnClipboard)
            line = "the unit's only copy of " + preset + " is there and the rest is on the clipboard; paste it first";
        else if (w.waitsFor >= 0)
            line = "the unit's only copy of " + preset + " stays there until " +
                   locationLabel(w.waitsFor).toLowerCase() + " holds it" +
                   (failedLocations.contains(w.waitsFor) ? ", and that location was not written" : "");
        else
            line = "the unit's only copy of " + preset + " is there; revert the location to see it";
        return line;
    }
}

bool PresetBankTraffic::startWriteOf(int location)
{
    const auto* slot = bank.getSlot(location);
    if (store == nullptr || slot == nullptr)
        return false;
    LocationStore::Store what;
    what.location = location;
    if (const auto* dump = dumpToWrite(location); dump != nullptr && ! dump->isEmpty())
        what.dump = *dump;
    if ((bank.getFlags(location) & PresetBankSlot::nameChanged) != 0)
        what.name = slot->name;
    // Another caller's store goes on: this one follows when it ends.
    what.waitForOtherStores = true;
    // The unit's news since it was read there: what it holds now is read,
    // and written over only when the rule still allows it. So is what
    // another caller's store that this one waited for left there.
    what.readFirst = bank.checkWrite(location).readFirst;
    what.heldIsKept = ! what.readFirst && poolKeeps(location);
    what.mayWriteOver = [this, location](const juce::MemoryBlock& held, const juce::String& name)
    {
        if (bank.apply(PresetBankEvent::Read{location, name, held}).newsUnderChange && listener != nullptr)
            listener->storedUnderChange(location);
        return bank.checkWrite(location).writable;
    };
    if (listener != nullptr)
        listener->saveProgressChanged(juce::String::formatted("Writing location %s (%d of %d) to the unit...",
                                                              listener->locationNumber(location).trim().toRawUTF8(),
                                                              saveStarted, saveTotal),
                                      (saveStarted - 1.0) / juce::jmax(1, saveTotal));
    noteOwnOperation(location);
    return store->start(what);
}

void PresetBankTraffic::saveCutByLostLink(int location)
{
    // The write may have landed: what the unit holds there is not known.
    // The view says what was written and keeps the rest.
    if (location >= 0)
        bank.apply(PresetBankEvent::NotHeardToEnd{location});
    cutByLostLink = true;
    saveState = SaveState::idle;
    unmuteOutputs();
    releaseSuppression();
    if (listener != nullptr)
    {
        listener->saveStopped();
        listener->saveProgressChanged({}, 0.0);
    }
}

// Save's store read back another preset than it wrote: whose it is.
void PresetBankTraffic::heldInstead(const LocationStore::Result& r)
{
    const int location = r.location;
    // A new name that went alone onto a preset the unit replaced: the
    // dump read before the write is that preset's one copy. An empty
    // preset read there is no preset of the user's to keep.
    const bool replaced = ! r.dumpBefore.isEmpty() && ! isEmptyPreset(r.dumpBefore) &&
                          ! LocationStore::holdsWhatWasWritten(r.heldDump, r.dumpBefore, r.heldName, connectedModel());
    // Not what was written: the unit stored another preset there, a
    // copy of the one it went to, or one of its own; the content
    // written under a name the unit chose is the written preset.
    const auto* written = dumpToWrite(location);
    std::optional<juce::String> nameWritten;
    if ((bank.getFlags(location) & PresetBankSlot::nameChanged) != 0)
        nameWritten = bank.getSlot(location)->name;
    // A new name alone writes no content: what the unit holds is its
    // own preset under another name, or one it stored over it.
    const bool ownWrite = written != nullptr && ! written->isEmpty() &&
                          LocationStore::holdsWhatWasWritten(r.heldDump, *written, nameWritten, connectedModel());
    const bool renamedAlone = written == nullptr && ! replaced;
    using From = PresetBankImage::HeldFrom;
    From from = From::anothersPreset;
    if (renamedAlone)
        from = From::ownContentOtherName;
    else if (ownWrite)
        from = From::ownWrite;
    else if (written != nullptr && ! written->isEmpty() && ! isEmptyPreset(*written) &&
             LocationStore::sameButForName(r.heldDump, *written, connectedModel()))
        from = From::writtenUnderUnitsName;
    else if (juce::isPositiveAndBelow(r.otherPreset, bank.getSlotCount()))
        from = From::copyAt((int) r.otherPreset);
    bank.apply(PresetBankEvent::HeldInstead{location, r.heldDump, r.heldName,
                                            replaced ? r.dumpBefore : juce::MemoryBlock(), from});
    // Told at once where a change of the user's stands over it; a new
    // name alone renames whatever the unit holds.
    if (from.kind == From::anothersPreset && listener != nullptr &&
        (bank.getFlags(location) & (PresetBankSlot::contentReplaced | PresetBankSlot::cleared)) != 0)
        listener->storedUnderChange(location);
}

void PresetBankTraffic::storeEnded(const LocationStore::Result& r)
{
    if (saveState == SaveState::idle)
        return;
    const int location = r.location;
    namesWritten = namesWritten || r.outcome != LocationStore::Outcome::notStored;
    noteOwnOperation(location);
    switch (r.outcome)
    {
    case LocationStore::Outcome::stored:
        journalWrittenOver(location, r.dumpBefore);
        bank.apply(PresetBankEvent::Stored{location, r.heldDump, r.heldName});
        ++saveStored;
        failedLocations.removeFirstMatchingValue(location);
        if (listener != nullptr)
            listener->locationMarked(location, true);
        break;
    case LocationStore::Outcome::notStored:
        storeWithheld(r.otherPreset);
        return;
    case LocationStore::Outcome::notWritten:
        markFailed(location, ": not written, " + whyNotWritable(location) + ".");
        break;
    case LocationStore::Outcome::notKept:
        // The pool refuses now: no later write can keep what it goes over.
        markFailed(location, ": not written, the preset pool could not keep what the unit holds there (" +
                                 r.notKeptBecause.trimCharactersAtEnd(".") + ").");
        markNotWritten("the preset pool cannot be written");
        saveFinished();
        return;
    case LocationStore::Outcome::differs:
        if (r.readBack)
            heldInstead(r);
        markFailed(location, ": the unit holds something other than what was saved; its changes are kept.");
        break;
    case LocationStore::Outcome::timedOut:
        // The write may have gone out: what was kept of the unit's preset
        // there may be gone, and a revert must read it again.
        if (r.timedOutIn != LocationStore::Phase::readingBefore)
            bank.apply(PresetBankEvent::NotHeardToEnd{location});
        saveRunStopped(r.timedOutIn == LocationStore::Phase::checking ? "checked" : "written", location);
        return;
    case LocationStore::Outcome::stoppedByLostLink:
        saveCutByLostLink(r.location);
        return;
    }
    if (saveState == SaveState::writing)
        saveNextModified(false);
}

void PresetBankTraffic::storeWithheld(int32_t other)
{
    // The unit went there at its panel, which may store there next: that
    // stays in doubt whatever news comes later from elsewhere.
    if (juce::isPositiveAndBelow(other, bank.getSlotCount()))
        bank.apply(PresetBankEvent::NewsAt{other});
    const auto where = listener != nullptr && juce::isPositiveAndBelow(other, bank.getSlotCount())
                           ? "location " + listener->locationNumber(other).trim()
                           : juce::String("another location");
    markFailed(saveIndex, ": not written, the unit went to " + where +
                              " before the store, which would have stored that preset here; its changes are kept.");
    if (saveState == SaveState::writing)
        saveNextModified(false);
}

void PresetBankTraffic::saveFinished()
{
    saveState = SaveState::idle;
    unmuteOutputs();
    releaseSuppression();
    showSaveResult();
    reportFailures();
}

void PresetBankTraffic::showSaveResult()
{
    if (listener == nullptr)
        return;
    listener->saveProgressChanged({}, 0.0);
    auto text = juce::String::formatted(
        saveStored == 1 ? "%d location written and checked" : "%d locations written and checked", saveStored);
    if (! failureLines.isEmpty())
        text << "; not saved: " << failureLines.joinIntoString(" ");
    listener->resultReady(text);
}

void PresetBankTraffic::saveRunStopped(const juce::String& what, int location)
{
    saveState = SaveState::idle;
    unmuteOutputs();
    releaseSuppression();
    if (listener != nullptr)
        listener->saveStopped();
    if (location >= 0)
        markFailed(location, ": the unit did not answer while it was " + what +
                                 "; its changes are kept and Save tries it again.");
    markNotWritten("the Save stopped there");
    showSaveResult();
    reportFailures();
}

void PresetBankTraffic::reportFailures()
{
    if (failureLines.isEmpty())
        return;
    const auto lines = failureLines;
    failureLines.clearQuick();
    if (listener != nullptr)
        listener->failuresReported(lines);
}

//==============================================================================
// Questions that stop a run.

PresetBankTraffic::Stopped PresetBankTraffic::askStop()
{
    Stopped stopped = Stopped::nothing;
    if (readState == ReadState::reading)
    {
        readState = ReadState::stopAsked;
        stopped = Stopped::read;
    }
    else if (saveState == SaveState::writing)
    {
        saveState = SaveState::stopAsked;
        stopped = Stopped::save;
    }
    if (stopped != Stopped::nothing)
        unmuteOutputs();
    return stopped;
}

bool PresetBankTraffic::answerStop(bool ok, Stopped stopped, bool& readAgain)
{
    readAgain = false;
    // The box was open while the unit went on: what it stopped may have ended.
    if (stopped == Stopped::read && readState == ReadState::stopAsked)
    {
        readState = ReadState::idle;
        readAgain = ! ok;
        return ok;
    }
    if (stopped == Stopped::save && saveState == SaveState::stopAsked)
    {
        if (ok)
        {
            saveState = SaveState::idle;
            releaseSuppression();
            return true;
        }
        saveState = SaveState::writing;
        // A write or its check still running goes on by itself when it ends.
        if (store == nullptr || ! store->isRunning())
            saveNextModified(false);
        else
            muteOutputs();
        return false;
    }
    return ok;
}
