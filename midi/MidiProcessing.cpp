#include "midi/MidiProcessing.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

namespace
{
constexpr uint32_t portCheckIntervalMs = 1000;
constexpr uint32_t listRefreshIntervalMs = 2000;
constexpr int stopTimeOutMs = 5000;
// After a time-out nothing is sent until the unit has been quiet this long
// about the function that timed out (at most one time-out in all), so an
// answer that comes late is dropped instead of being taken by the next request
// of the same function. Chosen over counting owed answers: a dropped request
// owes nothing, and a count would then swallow the next real answer.
constexpr uint32_t quietPeriodMs = 2000;
// How long after our scene change completes its resync is still expected.
constexpr uint32_t sceneResyncGraceMs = 1000;

juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

struct InstanceHolder
{
    std::unique_ptr<MidiProcessing> engine;
    bool creating = false;
    bool deleted = false;
};

InstanceHolder& holder()
{
    static InstanceHolder h;
    return h;
}

// Function code of the transaction's request; 0 when it is no SysEx frame.
int functionOf(const SysExTransaction* t)
{
    if (t == nullptr)
        return 0;
    return ::functionOf(t->getRequest());
}

bool isOneOf(int value, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == value)
            return true;
    return false;
}

// The whole frame: F0, the header, the checksum over everything before it and
// the closing F7. A frame cut short can end on a byte that looks like a checksum.
bool hasGoodChecksum(const ByteReader& r)
{
    const auto n = r.size();
    if (n < (size_t) kSysExMinFrameSize || r.u8(0) != 0xF0 || r.u8((int64_t) n - 1) != 0xF7)
        return false;
    return sysExChecksum(r.bytes(), n - 2) == r.u8((int64_t) n - 2);
}

// Models the editor talks to, besides whatever model the probe has settled on.
bool isAcceptedModel(int model)
{
    return isKr5Model(model) || model == currentModelId.load();
}
} // namespace

//==============================================================================
MidiProcessing* MidiProcessing::getInstance()
{
    const juce::ScopedLock sl(instanceLock());
    auto& h = holder();
    if (h.engine == nullptr && ! h.creating && ! h.deleted)
    {
        h.creating = true;
        h.engine = std::make_unique<MidiProcessing>();
        h.creating = false;
    }
    return h.engine.get();
}

void MidiProcessing::deleteInstance()
{
    const juce::ScopedLock sl(instanceLock());
    auto& h = holder();
    h.deleted = true;
    h.engine.reset();
}

MidiProcessing::MidiProcessing() : juce::Thread("MidiProcessing")
{
    ports.setIncomingListener([this] { notify(); });
    startTimer(100);
}

MidiProcessing::~MidiProcessing()
{
    masterReference.clear();
    stopTimer();
    stopEngine();
    ports.closeInput();
    ports.closeOutput();
}

//==============================================================================
bool MidiProcessing::takeOpenPorts()
{
    const auto in = ports.getOpenInput();
    const auto out = ports.getOpenOutput();
    const bool inOpen = ports.isInputOpen();
    const bool outOpen = ports.isOutputOpen();
    const juce::ScopedLock pl(portPresenceLock);
    wantedInput = inOpen ? in.name : juce::String();
    wantedOutput = outOpen ? out.name : juce::String();
    if (! inOpen && ! outOpen)
        return false;
    inputPresent = inOpen;
    outputPresent = outOpen;
    return true;
}

bool MidiProcessing::adoptOpenPorts()
{
    return takeOpenPorts();
}

bool MidiProcessing::startWithOpenPorts()
{
    if (! takeOpenPorts())
        return false;
    startThread();
    tellNews();
    return true;
}

void MidiProcessing::stopEngine()
{
    stopThread(stopTimeOutMs);
    {
        const juce::ScopedLock pl(portPresenceLock);
        inputPresent = false;
        outputPresent = false;
    }
    tellNews();
}

void MidiProcessing::setNewsListener(std::function<void()> listener)
{
    const juce::ScopedLock nl(newsLock);
    newsListener = std::move(listener);
}

void MidiProcessing::tellNews()
{
    const juce::ScopedLock nl(newsLock);
    if (newsListener)
        newsListener();
}

bool MidiProcessing::isInputPresent() const
{
    const juce::ScopedLock pl(portPresenceLock);
    return inputPresent;
}

bool MidiProcessing::isOutputPresent() const
{
    const juce::ScopedLock pl(portPresenceLock);
    return outputPresent;
}

bool MidiProcessing::isConnected() const
{
    return isInputPresent() && isOutputPresent() && isThreadRunning();
}

//==============================================================================
void MidiProcessing::submitTransaction(SysExTransaction* transaction)
{
    if (transaction == nullptr)
        return;
    {
        const juce::ScopedLock ql(queueLock);
        transaction->setQueued(true);
        queue.add(transaction);
    }
    notify();
}

int MidiProcessing::getQueuedCount() const
{
    const juce::ScopedLock ql(queueLock);
    return queue.size();
}

bool MidiProcessing::withdrawTransaction(SysExTransaction* transaction)
{
    const juce::ScopedLock ql(queueLock);
    if (transaction == nullptr || ! queue.contains(transaction))
        return false;
    queue.removeAllInstancesOf(transaction);
    transaction->setQueued(false);
    return true;
}

void MidiProcessing::setPaused(bool shouldBePaused)
{
    paused.store(shouldBePaused);
    if (! shouldBePaused)
        return;
    const juce::ScopedLock ql(queueLock);
    for (auto* t : queue)
    {
        if (t == nullptr)
            continue;
        t->setState(SysExTransaction::cancelled);
        noteSettled(t, SysExTransaction::cancelled);
        t->setQueued(false);
    }
    queue.clearQuick();
}

void MidiProcessing::setResyncWindow(int milliseconds)
{
    const juce::ScopedLock rl(resyncLock);
    resyncWindowMs = milliseconds;
    resyncWindowEnabled = milliseconds != 0;
}

bool MidiProcessing::isResyncWindowOn() const
{
    const juce::ScopedLock rl(resyncLock);
    return resyncWindowEnabled;
}

void MidiProcessing::ignoreNextResync()
{
    const juce::ScopedLock rl(resyncLock);
    ignoreResync = true;
    sceneSettled = false;
}

void MidiProcessing::noteSettled(const SysExTransaction* t, int state)
{
    if (functionOf(t) != SYSEX_SET_SCENE)
        return;
    const juce::ScopedLock rl(resyncLock);
    // A scene change the unit never made sends no resync: the next one is news.
    if (state != SysExTransaction::complete)
    {
        ignoreResync = false;
        return;
    }
    sceneSettled = true;
    sceneSettledTime = getMilliClock();
}

void MidiProcessing::setPresetChangeExpected(bool expected)
{
    const juce::ScopedLock pl(presetNumberLock);
    presetChangeExpected = expected;
}

//==============================================================================
bool MidiProcessing::takeTempoBeat()
{
    const juce::ScopedLock sl(tempoLock);
    return std::exchange(tempoBeat, false);
}

bool MidiProcessing::takeTunerData(int32_t values[3])
{
    const juce::ScopedLock sl(tunerLock);
    if (! tunerFlag)
        return false;
    for (int i = 0; i < 3; ++i)
        values[i] = tunerValues[i];
    tunerFlag = false;
    return true;
}

namespace
{
// Copies the record written beside the flag and clears the flag, under the
// lock the engine thread wrote both with, so each event is seen once.
template <typename Record> bool takeAndClear(juce::CriticalSection& lock, bool& flag, const Record& record, Record& out)
{
    const juce::ScopedLock sl(lock);
    if (! flag)
        return false;
    out = record;
    flag = false;
    return true;
}
} // namespace

bool MidiProcessing::takeLooperState(LooperState& out)
{
    return takeAndClear(looperLock, looperFlag, looperState, out);
}

bool MidiProcessing::takeKnobBroadcast(KnobBroadcast& out)
{
    return takeAndClear(knobLock, knobFlag, knobBroadcast, out);
}

bool MidiProcessing::takeModifierBroadcast(ModifierBroadcast& out)
{
    return takeAndClear(modifierLock, modifierFlag, modifierBroadcast, out);
}

bool MidiProcessing::takePresetNumber(int16_t number[2], bool& expected)
{
    const juce::ScopedLock sl(presetNumberLock);
    if (! presetNumberFlag)
        return false;
    presetNumberFlag = false;
    number[0] = presetNumber[0];
    number[1] = presetNumber[1];
    expected = std::exchange(presetChangeExpected, false);
    return true;
}

bool MidiProcessing::isResyncPending() const
{
    const juce::ScopedLock sl(resyncLock);
    return resyncFlag;
}

int MidiProcessing::msUntilResyncDue() const
{
    const juce::ScopedLock sl(resyncLock);
    if (! resyncFlag)
        return -1;
    if (! resyncWindowEnabled)
        return 0;
    const auto since = (uint32_t) (getMilliClock() - lastResyncTime);
    const auto window = (uint32_t) resyncWindowMs;
    // hasElapsed wants the window passed, not reached.
    return since > window ? 0 : (int) (window - since) + 1;
}

bool MidiProcessing::takeResync()
{
    const juce::ScopedLock sl(resyncLock);
    if (! resyncFlag)
        return false;
    // A burst of resyncs is reported once, a window after the last of them.
    if (resyncWindowEnabled && ! hasElapsed(getMilliClock(), lastResyncTime, (uint32_t) resyncWindowMs))
        return false;
    resyncFlag = false;
    return true;
}

bool MidiProcessing::takeEditorDisconnect()
{
    const juce::ScopedLock sl(editorDisconnectLock);
    return std::exchange(editorDisconnect, false);
}

bool MidiProcessing::takeStatesChanged()
{
    const juce::ScopedLock sl(statesLock);
    return std::exchange(statesChanged, false);
}

//==============================================================================
void MidiProcessing::timerCallback()
{
    refreshPortLists();
    // The first refresh comes soon after the start, the later ones at the
    // interval: the timer does not wake the program in between.
    if (getTimerInterval() != (int) listRefreshIntervalMs)
        startTimer((int) listRefreshIntervalMs);
}

void MidiProcessing::run()
{
    // Idle, the loop sleeps until input arrives, work is submitted or the
    // ports are due for their check: a sleeping editor costs nothing here.
    while (! threadShouldExit())
    {
        turn();
        if (hasWorkInHand())
        {
            wait(1);
            continue;
        }
        const auto sinceCheck = getMilliClock() - lastPortCheck;
        wait(sinceCheck >= portCheckIntervalMs ? 1 : (int) (portCheckIntervalMs - sinceCheck));
    }
}

bool MidiProcessing::hasWorkInHand() const
{
    if (inFlight != nullptr || drainFunction != 0)
        return true;
    const juce::ScopedLock ql(queueLock);
    return ! queue.isEmpty();
}

void MidiProcessing::runOneTurn()
{
    jassert(! isThreadRunning());
    turn();
}

void MidiProcessing::turn()
{
    juce::Array<juce::MidiMessage> received;
    ports.drainInput(received);
    for (auto& message : received)
        dispatch(message);

    // What the message thread can see change; it sleeps until told.
    const auto* wasInFlight = inFlight;
    const int wasQueued = getQueuedCount();
    settleInFlight();
    sendNext();
    bool news = ! received.isEmpty() || inFlight != wasInFlight || getQueuedCount() != wasQueued;

    const auto now = getMilliClock();
    if (hasElapsed(now, lastPortCheck, portCheckIntervalMs))
    {
        const bool wasIn = isInputPresent(), wasOut = isOutputPresent();
        checkPorts();
        lastPortCheck = now;
        news = news || isInputPresent() != wasIn || isOutputPresent() != wasOut;
    }
    if (news)
        tellNews();
}

void MidiProcessing::settleInFlight()
{
    if (inFlight == nullptr)
        return;
    if (inFlight->getExpectedCount() == 0)
        inFlight->setState(SysExTransaction::complete);

    const int state = inFlight->getState();
    bool timedOut = false;
    if (state == SysExTransaction::pending)
    {
        const auto now = getMilliClock();
        if (inFlight->isSent() && hasElapsed(now, inFlight->getLastActivityTime(), inFlight->getTimeOut()))
        {
            inFlight->setState(SysExTransaction::timedOut);
            timedOut = true;
            drainFunction = functionOf(inFlight);
            drainStart = now;
            lastOwedAnswer = now;
        }
    }
    // Any settled state lets go, so nobody waits for ever on a transaction
    // that will get no further news.
    if (state != SysExTransaction::pending || timedOut)
    {
        noteSettled(inFlight, timedOut ? (int) SysExTransaction::timedOut : state);
        inFlight->setQueued(false);
        inFlight = nullptr;
    }
}

void MidiProcessing::sendNext()
{
    if (inFlight != nullptr || paused.load())
        return;
    if (drainFunction != 0)
    {
        const auto now = getMilliClock();
        if (! hasElapsed(now, lastOwedAnswer, quietPeriodMs) && ! hasElapsed(now, drainStart, transactionTimeOutMs))
            return;
        drainFunction = 0;
    }

    SysExTransaction* next = nullptr;
    {
        const juce::ScopedLock ql(queueLock);
        while (next == nullptr && ! queue.isEmpty())
        {
            auto* t = queue.removeAndReturn(0);
            if (t == nullptr)
                continue;
            if (t->isCancelRequested())
            {
                t->setState(SysExTransaction::cancelled);
                noteSettled(t, SysExTransaction::cancelled);
                t->setQueued(false);
                continue;
            }
            next = t;
        }
    }
    if (next == nullptr)
        return;

    if (! isOutputPresent())
    {
        next->setState(SysExTransaction::timedOut);
        noteSettled(next, SysExTransaction::timedOut);
        next->setQueued(false);
        return;
    }
    next->markSent(getMilliClock());
    inFlight = next;
    ports.sendNow(next->getRequest());
}

void MidiProcessing::checkPorts()
{
    // By identifier: a cable glitch shorter than a list refresh brings the
    // device back under its name, but the ports open on the old one are dead.
    const bool inOk = ports.isOpenInputStillListed();
    const bool outOk = ports.isOpenOutputStillListed();
    juce::String reopenIn, reopenOut;
    {
        const juce::ScopedLock pl(portPresenceLock);
        inputPresent = inOk;
        outputPresent = outOk;
        if (! inOk)
            reopenIn = wantedInput;
        if (! outOk)
            reopenOut = wantedOutput;
    }
    // A reopened port counts as present from the next check on.
    if (reopenIn.isNotEmpty())
    {
        ports.closeInput();
        ports.openInput(reopenIn);
    }
    if (reopenOut.isNotEmpty())
    {
        ports.closeOutput();
        ports.openOutput(reopenOut);
    }
}

//==============================================================================
void MidiProcessing::dispatch(const juce::MidiMessage& message)
{
    const auto r = readerOf(message);
    if (r.u8(0) != 0xF0)
        return;
    // Only the unit's own frames count: our manufacturer id and a model we
    // talk to. Anything else on the port is someone else's traffic.
    if (! hasOurHeader(r) || ! isAcceptedModel(r.u8(4)))
        return;

    const int function = r.u8(5);
    // While draining, answers are matched against the request that timed out
    // only to learn that the unit is still talking about it.
    const int inFlightFunction = inFlight != nullptr ? functionOf(inFlight) : drainFunction;
    if (r.u8(4) >= firstLaterGenerationModel)
        dispatchLaterGeneration(message, function, inFlightFunction);
    else
        dispatchEarlierGeneration(message, function, inFlightFunction);
}

bool MidiProcessing::fitsPresetAnswer(int F, int R)
{
    // One preset's answer is counted, not parsed: a frame left over from an
    // earlier answer (late, or sent twice) would take the place of this
    // answer's end and be read as part of it. The answer begins with its
    // start frame, and a later start begins it anew.
    if (R != SYSEX_PATCH_DUMP || inFlight == nullptr)
        return true;
    if (F == SYSEX_PATCH_START)
    {
        inFlight->clearReplies();
        return true;
    }
    return inFlight->getNumReplies() > 0;
}

void MidiProcessing::fileAnswer(const juce::MidiMessage& message, bool matches)
{
    if (! matches)
        return;
    if (inFlight != nullptr)
        inFlight->addResponse(message);
    else if (drainFunction != 0)
        lastOwedAnswer = getMilliClock();
}

int MidiProcessing::getDumpBaseCount(int model)
{
    switch (model)
    {
    case 3:
    case 5:
    case 10:
        return 34;
    case 6:
    case 7:
    case 8:
        return 66;
    case 16:
        return 18;
    case 17:
    case 18:
        return 10;
    default:
        return -1;
    }
}

void MidiProcessing::dispatchEarlierGeneration(const juce::MidiMessage& message, int F, int R)
{
    const auto r = readerOf(message);
    const auto n = (int64_t) r.size();
    // The unit sends tuner, state and tempo frames without a valid checksum.
    if (! isOneOf(F, {SYSEX_TUNER, SYSEX_QUERY_STATES, SYSEX_TEMPO}) && ! hasGoodChecksum(r))
        return;
    if (F == 0 || F > 124)
        return;

    bool matches = false;
    switch (F)
    {
    case SYSEX_PARAM_DUMP:
    case SYSEX_QUERY_VERSION:
    case SYSEX_QUERY_NAME:
    case SYSEX_XY:
    case SYSEX_CABNAME:
    case SYSEX_CPU_LOAD:
    case SYSEX_QUERY_NAME_BY_NUM:
    case SYSEX_GET_PARAM_INFO:
    case SYSEX_GET_MIDI_CHANNEL:
    case SYSEX_GET_MODIFIER_INFO:
    case SYSEX_GLOBAL_BLOCK_USED:
    case SYSEX_BANK_DUMP:
    case SYSEX_GET_GRID:
    case SYSEX_GET_PARAM_STRINGS:
    case SYSEX_GET_FLAGS:
    case SYSEX_BPM:
    case SYSEX_GET_GRAPH:
    case SYSEX_TM_DATA:
    case SYSEX_GET_CONFIG:
    case SYSEX_GET_GRAPHN:
    case SYSEX_GET_POSITION:
    case SYSEX_CAB_BANK_DUMP:
    case SYSEX_LAYOUT_SET:
    case SYSEX_GET_SYSINFO:
    case SYSEX_FSGRID:
        matches = R == F;
        break;
    case SYSEX_PARAM_SET:
    {
        // The answer names the block and parameter: only the one asked about counts.
        const auto q = inFlight != nullptr ? readerOf(inFlight->getRequest()) : ByteReader();
        matches = isOneOf(R, {SYSEX_PARAM_SET, SYSEX_SET_PARAM_DIRECT}) &&
                  (inFlight == nullptr ||
                   (n >= 10 && q.size() >= 10 && r.septet14(6) == q.septet14(6) && r.septet14(8) == q.septet14(8)));
        break;
    }
    case SYSEX_MODIFIER_SET:
        matches = isOneOf(R, {SYSEX_MODIFIER_SET, SYSEX_SET_MODPARAM_DIRECT});
        break;
    case SYSEX_TUNER:
        // Three readings; a frame without all three carries no reading.
        if (n >= 10)
        {
            const juce::ScopedLock sl(tunerLock);
            for (int i = 0; i < 3; ++i)
                tunerValues[i] = r.u8(6 + i) & 0x7F;
            tunerFlag = true;
        }
        break;
    case SYSEX_QUERY_STATES:
        matches = R == SYSEX_QUERY_STATES;
        if (! matches)
        {
            const juce::ScopedLock sl(statesLock);
            statesChanged = true;
        }
        break;
    case SYSEX_TEMPO:
    {
        const juce::ScopedLock sl(tempoLock);
        tempoBeat = true;
        break;
    }
    case SYSEX_PATCHNUM:
    {
        matches = R == SYSEX_PATCHNUM;
        int16_t high = 0, low = 0;
        if (! matches && n >= 10 && decodePatchNumber(message, high, low))
        {
            const juce::ScopedLock sl(presetNumberLock);
            presetNumber[0] = high;
            presetNumber[1] = low;
            presetNumberFlag = true;
        }
        break;
    }
    case SYSEX_RESYNC:
    {
        const juce::ScopedLock sl(resyncLock);
        const uint32_t grace = juce::jmax(sceneResyncGraceMs, resyncWindowEnabled ? (uint32_t) resyncWindowMs : 0u);
        if (ignoreResync && sceneSettled && hasElapsed(getMilliClock(), sceneSettledTime, grace))
            ignoreResync = false;
        if (ignoreResync)
        {
            ignoreResync = false;
            break;
        }
        resyncFlag = true;
        if (resyncWindowEnabled)
            lastResyncTime = getMilliClock();
        break;
    }
    case SYSEX_LOOPER_STATE:
    {
        matches = R == SYSEX_LOOPER_STATE;
        LooperState state;
        if (n >= 10 && decodeLooperState(message, state))
        {
            const juce::ScopedLock sl(looperLock);
            looperState = state;
            looperFlag = true;
        }
        break;
    }
    case SYSEX_SET_SCENE:
        matches = isOneOf(R, {SYSEX_SET_SCENE, SYSEX_QUERY_STATES});
        break;
    case SYSEX_MODIFIER:
        matches = isOneOf(R, {SYSEX_MODIFIER_DUMP, SYSEX_MODIFIER});
        break;
    case SYSEX_MULTIMSG_START:
    {
        matches = isOneOf(R, {SYSEX_PARAM_DUMP, SYSEX_CABNAME, SYSEX_MODIFIER_DUMP});
        MultiMsgHeader header;
        if (matches && inFlight != nullptr && decodeMultiMsgStart(message, header))
            inFlight->setExpectedCount((uint64_t) header.frameCount + 2);
        break;
    }
    case SYSEX_MULTIMSG_END:
        matches = isOneOf(R, {SYSEX_PARAM_DUMP, SYSEX_CABNAME, SYSEX_MODIFIER_DUMP});
        break;
    case SYSEX_BROADCAST_KNOB:
    {
        matches = R == SYSEX_BROADCAST_KNOB;
        // The decoder keeps at most the 16 groups the record holds.
        KnobBroadcast knobs;
        if (decodeKnobBroadcast(message, knobs))
        {
            const juce::ScopedLock sl(knobLock);
            knobBroadcast = knobs;
            knobFlag = true;
        }
        break;
    }
    case SYSEX_BROADCAST_MODIFIER:
    {
        matches = R == SYSEX_BROADCAST_MODIFIER;
        ModifierBroadcast broadcast;
        {
            const juce::ScopedLock sl(modifierLock);
            broadcast = modifierBroadcast;
        }
        if (n >= 9 && decodeModifierBroadcast(message, broadcast))
        {
            const juce::ScopedLock sl(modifierLock);
            modifierBroadcast = broadcast;
            modifierFlag = true;
        }
        break;
    }
    case SYSEX_PATCH_PLUS_CAB_DUMP:
    {
        matches = R == SYSEX_PATCH_PLUS_CAB_DUMP;
        PatchPlusCabHeader header;
        if (matches && inFlight != nullptr && decodePatchPlusCabHeader(message, header))
        {
            const int model = currentModelId.load();
            const int cabs = juce::countNumberOfBits((uint32_t) (header.cabFlags & 0x0F));
            const int perCab = (model >= 16 && model <= 18) ? 10 : 66;
            inFlight->setExpectedCount((uint64_t) (int64_t) (getDumpBaseCount(model) + 1 + cabs * perCab));
        }
        break;
    }
    case SYSEX_SYSTEM_DATA_START:
    {
        matches = R == SYSEX_DUMP_SYSTEM;
        uint32_t size = 0;
        if (matches && inFlight != nullptr && decodeSystemDataStart(message, size))
            inFlight->setExpectedCount((uint64_t) size / 64 + 2);
        break;
    }
    case SYSEX_SYSTEM_DATA:
    case SYSEX_SYSTEM_DATA_END:
        matches = R == SYSEX_DUMP_SYSTEM;
        break;
    case SYSEX_STATUS_MSG:
        if (n < 8)
            return;
        matches = R == r.u8(6);
        if (matches && inFlight != nullptr && R == SYSEX_GET_ALL_PARAMS)
            inFlight->setExpectedCount(1);
        if (r.u8(6) == SYSEX_EDITOR_DISCONNECT && R != SYSEX_EDITOR_DISCONNECT)
        {
            const juce::ScopedLock sl(editorDisconnectLock);
            editorDisconnect = true;
        }
        break;
    case SYSEX_RAWIR_START:
    case SYSEX_RAWIR_DATA:
    case SYSEX_RAWIR_END:
        matches = R == SYSEX_CONTROL_IRCAP;
        break;
    case SYSEX_EFFECT_START:
    {
        matches = R == SYSEX_GET_ALL_PARAMS;
        EffectDumpHeader header;
        // START, one DATA frame per started 64 words, END.
        if (matches && inFlight != nullptr && decodeEffectStart(message, header))
            inFlight->setExpectedCount(((uint64_t) header.size + 63) / 64 + 2);
        break;
    }
    case SYSEX_EFFECT_DATA:
    case SYSEX_EFFECT_END:
        matches = R == SYSEX_GET_ALL_PARAMS;
        break;
    case SYSEX_PATCH_START:
    case SYSEX_PATCH_DATA:
    case SYSEX_PATCH_END:
        matches = isOneOf(R, {SYSEX_PATCH_DUMP, SYSEX_BANK_DUMP, SYSEX_PATCH_PLUS_CAB_DUMP}) && fitsPresetAnswer(F, R);
        break;
    case SYSEX_CABIR_START:
    case SYSEX_CABIR_DATA:
    case SYSEX_CABIR_END:
        matches = isOneOf(R, {SYSEX_CAB_DUMP, SYSEX_CONTROL_IRCAP, SYSEX_CAB_BANK_DUMP, SYSEX_PATCH_PLUS_CAB_DUMP});
        break;
    default:
        break;
    }

    fileAnswer(message, matches);
}

void MidiProcessing::dispatchLaterGeneration(const juce::MidiMessage& message, int F, int R)
{
    const auto r = readerOf(message);
    if (! hasGoodChecksum(r) || F == 0 || F > 124)
        return;

    bool matches = false;
    switch (F)
    {
    case SYSEX_PARAM_DUMP:
    {
        // Several blocks may be dumped in a row; only the one asked for counts.
        const auto q = inFlight != nullptr ? readerOf(inFlight->getRequest()) : ByteReader();
        matches = R == SYSEX_PARAM_DUMP && r.size() >= 9 && q.size() >= 9 && r.septet14(6) == q.septet14(6);
        break;
    }
    case SYSEX_PATCH_RCV:
    case SYSEX_QUERY_VERSION:
    case SYSEX_GET_SYSINFO:
        matches = R == F;
        break;
    case 81:
    {
        matches = R == SYSEX_DUMP_SYSTEM;
        uint32_t size = 0;
        if (matches && inFlight != nullptr && decodeSystemDataStart(message, size))
            inFlight->setExpectedCount((uint64_t) size / 1024 + 2);
        break;
    }
    case 82:
    case 83:
        matches = R == SYSEX_DUMP_SYSTEM;
        break;
    case SYSEX_STATUS_MSG:
        matches = r.size() >= 8 && R == r.u8(6);
        break;
    case SYSEX_RAWIR_START:
    case SYSEX_RAWIR_DATA:
    case SYSEX_RAWIR_END:
        matches = R == SYSEX_CONTROL_IRCAP;
        break;
    case SYSEX_EFFECT_START:
    {
        matches = R == SYSEX_GET_ALL_PARAMS;
        EffectDumpHeader header;
        if (matches && inFlight != nullptr && decodeEffectStart(message, header))
            inFlight->setExpectedCount(((uint64_t) header.size + 255) / 256 + 2);
        break;
    }
    case SYSEX_EFFECT_DATA:
    case SYSEX_EFFECT_END:
        matches = R == SYSEX_GET_ALL_PARAMS;
        break;
    case SYSEX_PATCH_START:
    case SYSEX_PATCH_DATA:
    case SYSEX_PATCH_END:
        matches = R == SYSEX_PATCH_DUMP && fitsPresetAnswer(F, R);
        break;
    case SYSEX_CABIR_START:
    case SYSEX_CABIR_DATA:
    case SYSEX_CABIR_END:
        matches = isOneOf(R, {SYSEX_CAB_DUMP, SYSEX_CONTROL_IRCAP, SYSEX_CAB_BANK_DUMP});
        break;
    default:
        break;
    }

    fileAnswer(message, matches);
}
