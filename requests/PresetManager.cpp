/*
 * Starts, schedules and cancels the requests that talk to the unit, and takes in what the unit
 * reports. Starting a request only marks it active. Each tick then deletes settled transactions,
 * runs at most one step while the link is up, and lets replies be decoded last. Steps and
 * cancellations speak to the user interface through a single notification slot, and a waiting
 * notification holds back the next step unless MIDI is paused. Preset numbers from the unit
 * restart the load request unless they are expected or suppressed.
 */
#include "requests/PresetManager.h"

#include "midi/BlockCellList.h"
#include "midi/ByteReader.h"
#include "midi/MessageThreadCheck.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "midi/UserNotifier.h"
#include "requests/LocationStore.h"
#include "requests/ProgressOverlay.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON(PresetManager)

PresetManager::PresetManager()
    : PresetManager(MidiProcessing::getInstance(), Kr5EffectManager::getInstance(),
                    Kr5GlobalConfiguration::getInstance(), Kr5BlockLibraryManager::getInstance())
{
}

PresetManager::PresetManager(MidiProcessing* engine, Kr5EffectManager* effectModel, Kr5GlobalConfiguration* settings,
                             Kr5BlockLibraryManager* library)
    : DeviceManager(engine, effectModel, settings), blockLibrary(library)
{
    multiMessageSender.setEngine(engine);
    xyClipboardValues.blockId = 0;
    xyClipboardValues.globalBlockSlot = kGlobalSlotUnknown;
    xyClipboardValues.globalBlockMask = kGlobalMaskUnknown;
    PresetStateMachine::resetPresetSummary(sceneClipboard);
    PresetStateMachine::resetPresetSummary(swapClipboardA);
    PresetStateMachine::resetPresetSummary(swapClipboardB);
    systemInfo.known = 1;

    // ownedRequests owns the machines and requests indexes the same objects by id. The machines
    // are reused for every run and live as long as the manager, so the raw pointers stay valid.
    for (int i = 0; i < requestCount; ++i)
    {
        ownedRequests.push_back(std::make_unique<PresetStateMachine>());
        requests[i] = ownedRequests.back().get();
    }
    initRequestTable();
}

PresetManager::~PresetManager()
{
    // A transaction still on the decode queue is the mirror's to delete; one
    // that has left it (decoded) is ours.
    for (auto* r : requests)
    {
        if (r->pendingTransaction != nullptr)
            orphans.push_back(r->pendingTransaction);
        r->pendingTransaction = nullptr;
    }
    for (auto* t : orphans)
        if (t->hasFlag(SysExTransaction::decoded))
            delete t;
    orphans.clear();

    clearSingletonInstance();
}

bool PresetManager::keepPreset(const juce::MemoryBlock& dump, PresetPool::Origin origin, int location,
                               juce::String* error)
{
    // An empty dump also counts as success, and error is then left as the caller set it.
    if (pool == nullptr || dump.isEmpty())
        return true;
    return pool->add(dump, LocationStore::presetName(dump), origin, location, error);
}

uint32_t PresetManager::nextRunToken()
{
    // Zero stands for no run, so the counter steps over it when it wraps: after 0xFFFFFFFF comes
    // 1.
    if (++lastRunToken == 0)
        ++lastRunToken;
    return lastRunToken;
}

void PresetManager::initRequestTable()
{
    requestOrder.clear();
    fillRequestTable(requests, requestOrder);
}

//==============================================================================
PresetStateMachine* PresetManager::startRequest(RequestId id)
{
    checkMessageThread("PresetManager::startRequest");
    if (id < 0 || id >= requestCount)
        return nullptr;
    auto& r = *requests[id];
    if (r.active)
        return nullptr;
    // The previous run's transaction may still be on the decode queue. It moves to orphans before
    // the machine is reused, so it is neither leaked nor deleted too early.
    abandonPending(r);
    r.reset();
    r.active = true;
    r.runToken = nextRunToken();
    r.startMs = getMilliClock();
    r.state = RequestState::running;
    r.presetEpoch = presetEpoch;
    // The callback sees the request active but without its arguments, since the caller fills those
    // only after this returns. It must not run a step itself.
    if (onRequestStarted)
        onRequestStarted();
    return &r;
}

PresetStateMachine* PresetManager::restartRequest(RequestId id)
{
    if (id < 0 || id >= requestCount)
        return nullptr;
    // Cancelling clears active, so the start that follows is not refused as already running.
    if (requests[id]->active)
        cancelRequest(*requests[id]);
    return startRequest(id);
}

void PresetManager::startLoadPreset()
{
    checkMessageThread("PresetManager::startLoadPreset");
    auto& r = *requests[requestLoadPreset];
    if (r.active)
        cancelRequest(r);
    abandonPending(r);
    r.reset();
    r.active = true;
    r.runToken = nextRunToken();
    r.startMs = getMilliClock();
    r.state = RequestState::running;
    r.fsGridOp = 0;
    if (onRequestStarted)
        onRequestStarted();

    // Values, modifiers and scene states belong to the preset being left, so they are dropped
    // before the first step of the load runs.
    if (effects != nullptr)
    {
        effects->invalidateValueStores();
        effects->resetModifiers();
        effects->sceneStates.clear();
    }
    PresetStateMachine::resetPresetSummary(sceneClipboard);
}

bool PresetManager::hasBegun(const PresetStateMachine& r) const
{
    // getCurrentStep is consulted only for a request that is not past its end, and a request past
    // its end counts as begun.
    return r.isPastEnd() || r.getCurrentStep() != stepBegin;
}

bool PresetManager::isIdle() const
{
    // An owed stop notice and orphans count as work because only a tick posts the one and deletes
    // the others. If the timer slept with either left, the notice would never reach the user
    // interface.
    if (isNotificationPending() || cancelNoticeOwed || ! orphans.empty() || hasTransactionsToDecode())
        return false;
    for (auto* r : requests)
        if (r != nullptr && r->active)
            return false;
    return true;
}

bool PresetManager::hasBegunRequest() const
{
    for (auto* r : requestOrder)
        if (r->active && hasBegun(*r))
            return true;
    return false;
}

PresetStateMachine* PresetManager::firstActiveRequest() const
{
    // Processing order is also priority: while an earlier request is active, later ones get no
    // step, even if the earlier one is only waiting.
    for (auto* r : requestOrder)
        if (r->active)
            return r;
    return nullptr;
}

void PresetManager::endRequest(PresetStateMachine& r, int32_t state, int32_t lastStep)
{
    // The pending transaction is left alone here, so a caller that ends a run early must also
    // abandon it. lastStep is kept because the time-out message names it after the run is over.
    r.active = false;
    r.state = state;
    r.lastStep = lastStep;
    r.endMs = getMilliClock();
    r.lastStartMs = r.startMs;
    // Part of a catalogue would pass for all of it: the next connection finds
    // it not empty and reads nothing, leaving most pages without ranges.
    if (&r == requests[requestQueryParamDefinitions] && state != RequestState::done && hasBegun(r) &&
        effects != nullptr)
        effects->effectTypes.clear();
}

void PresetManager::cancelRequest(PresetStateMachine& r)
{
    // Read first, while the step cursor still shows how far the run got. A request cancelled
    // before its begin step announced nothing and so owes no notice.
    const bool begun = hasBegun(r);
    endRequest(r, RequestState::cancelled, r.isPastEnd() ? (int32_t) stepComplete : r.getCurrentStep());
    abandonPending(r);
    finishStep(r);
    // The begin code made the user interface busy; no end code will follow.
    if (begun && r.beginCode != 0)
        oweCancelNotice(r);
}

void PresetManager::abandonPending(PresetStateMachine& r)
{
    if (r.pendingTransaction == nullptr)
        return;
    // Ownership passes to orphans. From here the request no longer sees the transaction, and a
    // late reply cannot settle a newer run.
    orphans.push_back(r.pendingTransaction);
    r.pendingTransaction = nullptr;
}

void PresetManager::deleteSettledOrphans()
{
    for (auto it = orphans.begin(); it != orphans.end();)
    {
        auto* t = *it;
        // Both conditions are needed: the engine must have finished with the transaction and the
        // decode queue must have let go of it. One that is complete but not yet decoded stays for
        // a later tick.
        if (t->getEffectiveState() != SysExTransaction::pending && t->hasFlag(SysExTransaction::decoded))
        {
            delete t;
            it = orphans.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

//==============================================================================
void PresetManager::processRequests(bool abort)
{
    checkMessageThread("PresetManager::processRequests");
    deleteSettledOrphans();

    bool pending;
    {
        const juce::ScopedLock sl(notificationLock);
        // The check and the write share one lock, so a notification posted in between cannot be
        // overwritten.
        if (cancelNoticeOwed && ! notification.pending)
        {
            cancelNoticeOwed = false;
            // Code 1 with busyChanged true and busy false releases the user interface. The run
            // token is given only when a single request owes the notice, otherwise it is 0.
            notification = {true,  requestStoppedCode, true,
                            false, cancelNoticeFor,    cancelNoticeFor != anyRequest ? cancelNoticeRun : 0u};
        }
        // Read after the owed notice is posted, so that notice also holds back this tick's step
        // until it has been delivered.
        pending = notification.pending;
    }

    PresetStateMachine* ran = nullptr;
    if (abort)
    {
        for (auto* r : requestOrder)
        {
            if (! r->active)
                continue;
            if (hasBegun(*r) && r->pendingTransaction != nullptr)
                executeStep(*r);
            else
                cancelRequest(*r);
        }
    }
    else if (midi != nullptr && midi->isPaused())
    {
        // While MIDI is paused, a request that has begun goes on to its end, but one still at its
        // begin step is held. A held request at the front also holds those behind it.
        auto* r = firstActiveRequest();
        if (r != nullptr && hasBegun(*r))
        {
            executeStep(*r);
            ran = r;
        }
    }
    else if (! pending)
    {
        if (auto* r = firstActiveRequest())
        {
            executeStep(*r);
            ran = r;
        }
    }

    // Only a time-out caused by this tick's step is reported. ran stays null when the link is
    // down, so requests ended that way raise no warning.
    if (ran != nullptr && ! ran->active && ran->state == RequestState::timedOut && ran->reportTimeOut)
        reportTimeOut(*ran);

    // Decoding comes after the step, so a reply decoded now is seen by its request, or lets its
    // orphan be deleted, on the next tick at the earliest.
    processTransactions();
}

void PresetManager::reportTimeOut(const PresetStateMachine& r)
{
    const juce::String requestName = r.name.isNotEmpty() ? r.name : juce::String("<no user-readable name>");
    juce::String stepName = getStepName(r.lastStep);
    if (stepName.isEmpty())
        stepName = juce::String::formatted("%d <no user-readable text>", r.lastStep);

    userNotifier().warn("KR5-Edit", juce::String("Communication time-out:") + "\n\n" +
                                        "KR5-Edit was unable to complete the following communication request: " +
                                        requestName + " : " + stepName);
    // busyChanged is false: this notice tells that the request stopped but carries no change of
    // the busy state, unlike the notice for a cancelled request.
    postNotification(requestStoppedCode, false, false, idOf(r), r.runToken);
}

RequestId PresetManager::idOf(const PresetStateMachine& r) const
{
    // Matches by address, so a copy of a request would yield anyRequest.
    for (int id = 0; id < requestCount; ++id)
        if (requests[id] == &r)
            return (RequestId) id;
    return anyRequest;
}

void PresetManager::oweCancelNotice(const PresetStateMachine& r)
{
    const auto id = idOf(r);
    // Notices still owed are merged into one. If request A and then B are cancelled before it is
    // posted, it names anyRequest, and a third cancellation keeps it so. The same request
    // cancelled twice keeps its id and takes the newer run token.
    cancelNoticeFor = cancelNoticeOwed && cancelNoticeFor != id ? anyRequest : id;
    cancelNoticeRun = r.runToken;
    cancelNoticeOwed = true;
}

//==============================================================================
void PresetManager::postNotification(int32_t code, bool busyChanged, bool busy, RequestId postedBy, uint32_t run)
{
    // There is one slot and no queue: posting over an undelivered notification replaces it. Fields
    // and pending flag change under one lock, so a reader never sees a mixture of two
    // notifications.
    const juce::ScopedLock sl(notificationLock);
    notification.run = run;
    notification.code = code;
    notification.busyChanged = busyChanged;
    notification.busy = busy;
    notification.postedBy = postedBy;
    notification.pending = true;
}

bool PresetManager::deliverNotification()
{
    checkMessageThread("PresetManager::deliverNotification");
    {
        const juce::ScopedLock sl(notificationLock);
        if (! notification.pending)
            return false;
        // Cleared before the listeners are called, so a notification posted by a listener stays
        // pending for the next delivery. The other fields keep their values, which is what the
        // listeners read.
        notification.pending = false;
    }
    // Called outside the lock, so slow listeners do not block another thread that posts or reads a
    // notification.
    sendSynchronousChangeMessage();
    return true;
}

void PresetManager::getNotification(int32_t& code, bool& busyChanged, bool& busy) const
{
    const juce::ScopedLock sl(notificationLock);
    code = notification.code;
    busyChanged = notification.busyChanged;
    busy = notification.busy;
}

RequestEvent PresetManager::getRequestEvent() const
{
    const juce::ScopedLock sl(notificationLock);
    return requestEventFromCode(notification.code, notification.busyChanged, notification.busy, notification.postedBy,
                                notification.run);
}

void PresetManager::addRequestEventListener(RequestEventListener* listener)
{
    if (listener != nullptr)
        addChangeListener(&listener->relay);
}

void PresetManager::removeRequestEventListener(RequestEventListener* listener)
{
    if (listener != nullptr)
        removeChangeListener(&listener->relay);
}

bool PresetManager::isNotificationPending() const
{
    const juce::ScopedLock sl(notificationLock);
    return notification.pending;
}

void PresetManager::setSuppressDeviceChanges(bool on)
{
    // The manager itself serves as the holder. Switching on twice is therefore undone by switching
    // off once, and holds of others are unaffected.
    if (on)
        holdSuppression(this);
    else
        releaseSuppression(this);
}

void PresetManager::holdSuppression(const void* holder)
{
    suppressionHolders.addIfNotAlreadyThere(holder);
    applySuppressionHolds();
}

void PresetManager::releaseSuppression(const void* holder)
{
    suppressionHolders.removeAllInstancesOf(holder);
    applySuppressionHolds();
}

void PresetManager::applySuppressionHolds()
{
    // Both flags are derived from the holder list and fall only when the last holder lets go. A
    // value written to them directly lasts only until the next hold or release.
    suppressResync = ! suppressionHolders.isEmpty();
    suppressPresetChange = suppressResync;
}

//==============================================================================
void PresetManager::buildCellList(BlockCellList& list)
{
    // The base class must fill the list first, because the loop below searches its cells to avoid
    // adding a block twice. The input, output and controllers blocks are wanted even when no grid
    // cell holds them.
    DeviceManager::buildCellList(list);

    for (const auto id : {inputBlockId, firstOutputBlockId, secondOutputBlockId, controllersBlockId})
    {
        bool inGrid = false;
        for (auto word : list.cells)
            inGrid = inGrid || BlockCellList::blockIdOf(word) == (uint16_t) id;
        if (! inGrid)
            list.addBlockId(id);
    }
}

void PresetManager::onPresetChanged(const int16_t number[2])
{
    // The result is not needed here. Changes that are acted on reach the base class from within
    // presetNumberReceived.
    presetNumberReceived(number);
}

std::shared_ptr<PresetReportWatch> PresetManager::watchPresetReports(int32_t location)
{
    auto watch = std::make_shared<PresetReportWatch>();
    watch->location = location;
    // Expired watches are removed only here, which keeps the list from growing with each new
    // writer. The list holds weak pointers, so the returned pointer alone keeps the watch alive.
    reportWatches.erase(std::remove_if(reportWatches.begin(), reportWatches.end(),
                                       [](const std::weak_ptr<PresetReportWatch>& w) { return w.expired(); }),
                        reportWatches.end());
    reportWatches.push_back(watch);
    return watch;
}

void PresetManager::presetReported(const int16_t number[2])
{
    ++presetReportsFromUnit;
    // The number arrives as two parts of base 128: {2, 5} gives 2 * 128 + 5 = 261. A watch keeps
    // the first differing location it hears of, and later reports do not replace it.
    const int32_t location = number[0] * 128 + number[1];
    for (const auto& w : reportWatches)
        if (auto watch = w.lock(); watch != nullptr && location != watch->location && watch->otherPreset < 0)
            watch->otherPreset = location;
}

bool PresetManager::presetNumberReceived(const int16_t number[2])
{
    checkMessageThread("PresetManager::presetNumberReceived");
    // Only the first begun request in processing order is asked. If it does not wait for a preset
    // number, or has already seen one, the search stops and the number is treated as a change made
    // elsewhere.
    for (auto* r : requestOrder)
    {
        if (! r->active || ! hasBegun(*r))
            continue;
        if (r->waitForPresetNumber && ! r->presetNumberSeen)
        {
            // The change the request itself caused: it ends its wait.
            r->presetNumberSeen = true;
            ++suppressedPresetChanges;
            return false;
        }
        break;
    }

    // Tested before the one-time skip, so a number ignored under a hold does not use up
    // skipNextPresetChange.
    if (suppressPresetChange)
    {
        ++suppressedPresetChanges;
        return false;
    }
    if (skipNextPresetChange)
    {
        skipNextPresetChange = false;
        ++suppressedPresetChanges;
        return false;
    }

    ++presetEpoch; // recalled at the unit
    startLoadPreset();
    // The qualified call is required: the override in this class leads back to this method and
    // would recurse without end.
    DeviceManager::onPresetChanged(number);
    // The counter therefore tells how many changes were ignored since the last one acted on.
    suppressedPresetChanges = 0;
    return true;
}

//==============================================================================
bool PresetManager::handleResponse(SysExTransaction* t)
{
    if (t == nullptr || t->getEffectiveState() != SysExTransaction::complete)
        return false;

    // The function is taken from the request that was sent. The replies are checked separately by
    // the methods that read them.
    switch (functionOf(t->getRequest()))
    {
    case SYSEX_LAYOUT_SET:
        takeLayoutReplies(*t);
        return true;
    case SYSEX_FSGRID:
        takeFootswitchGridReply(*t);
        return true;
    default:
        return false;
    }
}

void PresetManager::takeLayoutReplies(const SysExTransaction& t)
{
    for (int i = 0; i < t.getNumReplies(); ++i)
    {
        juce::MidiMessage reply;
        // A reply that cannot be copied or belongs to another function is skipped, and the
        // remaining ones are still applied.
        if (! t.copyReply(i, reply))
            continue;
        const auto r = readerOf(reply);
        if (! isFrameOf(r, SYSEX_LAYOUT_SET))
            continue;
        Kr5LayoutValue v;
        v.origin = 0;
        // Each reply carries one value: the sub-index in byte 6, the parameter in the 14 bits from
        // byte 7 and the value in the 14 bits from byte 9. The mask keeps the seven data bits of a
        // MIDI byte.
        v.subIndex = (uint8_t) (r.u8(6) & 0x7F);
        v.paramId = (uint16_t) r.septet14(7);
        v.value = (int16_t) r.septet14(9);
        if (effects != nullptr)
            effects->setLayoutValue(v);
    }
}

void PresetManager::takeFootswitchGridReply(const SysExTransaction& t)
{
    juce::MidiMessage reply;
    // Only the first reply is read. If it is absent or of another function, the records of the
    // previous answer stay as they were.
    if (! t.copyReply(0, reply))
        return;
    const auto r = readerOf(reply);
    if (! isFrameOf(r, SYSEX_FSGRID))
        return;

    fsGridReplyOp = r.u8(6) & 0x7F;
    const int announced = r.u8(7) & 0x7F;
    fsGridRecords.clear();

    // Only records whose six bytes arrived before the checksum and F7 count;
    // the count byte alone would make up switches the unit never sent.
    constexpr int firstRecord = 8, recordSize = 6, trailer = 2;
    // A frame of 22 bytes holds (22 - 8 - 2) / 6 = 2 records, even if it announces 8. The size is
    // made signed first, so a frame shorter than header and trailer gives zero or less, which the
    // limit below turns into 0.
    const int64_t present = ((int64_t) r.size() - firstRecord - trailer) / recordSize;
    const int count = (int) juce::jlimit<int64_t>(0, maxFootswitchRecords, juce::jmin<int64_t>(announced, present));
    for (int i = 0; i < count; ++i)
    {
        // Record 1 starts at 8 + 6 = 14, with its preset function at 14, global function at 16 and
        // mode word at 18.
        const int64_t at = firstRecord + recordSize * i;
        FootswitchRecord record;
        record.presetFunction = (uint16_t) r.septet14(at);
        record.globalFunction = (uint16_t) r.septet14(at + 2);
        record.setModeWord((uint16_t) r.septet14(at + 4));
        fsGridRecords.add(record);
    }
    // The count kept is that of the records actually stored, so it matches the size of
    // fsGridRecords and not the announced number.
    fsGridReplyCount = count;
}

//==============================================================================
void PresetManager::collectSceneParams(uint16_t scene, const SceneSnapshot* snapshot,
                                       juce::Array<ParamSetRequest>& out) const
{
    for (const auto& p : sceneSlotParams)
    {
        ParamSetRequest request;
        request.blockId = p.blockId;
        // A parameter's ids for successive scenes are consecutive: with an offset of 8, scene 3
        // uses id 11.
        request.paramId = (uint16_t) (scene + p.paramOffset);
        if (snapshot == nullptr)
        {
            // Flag 0 marks a read, whose value is a placeholder, and flag 1 below marks a write.
            request.value = 0;
            request.flag = 0;
        }
        else
        {
            const auto& slot = snapshot->slots[p.slot];
            // Slots the snapshot never filled are left out, so the scene keeps its own value there
            // and the list can be shorter than the one for reading.
            if (! slot.valid)
                continue;
            request.value = slot.value;
            request.flag = 1;
        }
        out.add(request);
    }
}
