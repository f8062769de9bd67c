/*
 * Checks how requests are started, stepped, cancelled and reported, first on a manager without
 * MIDI and then on the full rig with the simulated unit. Starting marks a request active; each
 * tick delivers a waiting notification and lets the first active request in processing order take
 * a step. A posted notification holds back further steps until it is delivered, so the collected
 * codes show the order of events. The rig tests add what needs real answers: time-outs, a pause, a
 * lost link and preset changes at the unit.
 */
#include "EditingSupport.h"

#include "midi/BlockCellList.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

namespace
{
// The engine without a MIDI engine: steps that would send move on at once,
// so the frame of the executor is seen on its own.
struct BareEngine : juce::ChangeListener
{
    // The null arguments leave the manager without an engine to send through. The listener is
    // added here and removed in the destructor, before the members go.
    BareEngine() : manager(nullptr, &effects, nullptr, nullptr)
    {
        manager.addChangeListener(this);
        manager.setProgressOverlay(&overlay);
    }
    ~BareEngine() override { manager.removeChangeListener(this); }

    // Delivery comes first, so a notification posted by a step reaches the listener one tick
    // later, and the step after it can run in that same tick. Each tick is worth 10 ms.
    void tick()
    {
        manager.deliverNotification();
        manager.processRequests(false);
        clock.advance(10);
    }

    // The last step posts the end code after the tick's delivery, so one more delivery is needed
    // once the request is inactive. The loop gives up after 200 ticks, leaving a stuck request for
    // the caller's checks to reveal.
    void runToEnd(RequestId id)
    {
        for (int i = 0; i < 200 && manager.getRequest(id).active; ++i)
            tick();
        manager.deliverNotification();
    }

    // The broadcast itself carries no data; code and busy state are fetched from the manager.
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        DeliveredNotification d{};
        manager.getNotification(d.code, d.busyChanged, d.busy);
        delivered.push_back(d);
    }

    // The manager is declared after the objects it is given, so it is destroyed before the model
    // and the overlay it points to.
    FakeClock clock;
    Kr5EffectManager effects;
    RecordingOverlay overlay;
    RecordingNotifier notifier;
    PresetManager manager;
    std::vector<DeliveredNotification> delivered;
};

std::vector<int32_t> codesOf(const std::vector<DeliveredNotification>& d)
{
    std::vector<int32_t> out;
    for (auto& n : d)
        out.push_back(n.code);
    return out;
}

// A completed transaction as the engine leaves it.
std::unique_ptr<SysExTransaction> answered(int function, const std::vector<uint8_t>& requestPayload,
                                           const std::vector<juce::MidiMessage>& replies)
{
    // The state is set by hand because no engine runs this transaction. With an empty reply list
    // it would still count as complete, so a test that wants an unanswered one sets the state
    // again.
    auto t = std::make_unique<SysExTransaction>();
    t->setRequest(buildSysExMessage(function, requestPayload, 10));
    t->setExpectedCount(replies.size());
    for (auto& r : replies)
        t->addResponse(r);
    t->setState(SysExTransaction::complete);
    return t;
}
} // namespace

// The second start returns null and changes nothing: the arguments of the first run, 120, and its
// running state stay as they were.
TEST(PresetManager, StartingAnActiveRequestIsRefused)
{
    BareEngine e;
    auto* r = e.manager.startRequest(requestSetTempo);
    ASSERT_NE(r, nullptr);
    r->setArgs(SetTempoArgs{120});
    EXPECT_EQ(e.manager.startRequest(requestSetTempo), nullptr);
    ASSERT_NE(e.manager.getRequest(requestSetTempo).argsAs<SetTempoArgs>(), nullptr);
    EXPECT_EQ(e.manager.getRequest(requestSetTempo).argsAs<SetTempoArgs>()->bpm, 120);
    EXPECT_EQ(e.manager.getRequest(requestSetTempo).state, RequestState::running);
}

TEST(PresetManager, FirstActiveRequestInProcessingOrderRunsAndCodesArriveInOrder)
{
    BareEngine e;
    // Started in the opposite order of their places.
    e.manager.startRequest(requestQueryBlockStates);
    e.manager.startRequest(requestSetParam);
    e.manager.startRequest(requestSetParamDirect);
    // Waiting for the block states is enough, as that request comes last of the three in
    // processing order.
    e.runToEnd(requestQueryBlockStates);
    // The direct set reports with the codes of the plain set, so the same pair shows up twice. The
    // end times below tell the two apart: the direct one finished first.
    EXPECT_EQ(codesOf(e.delivered),
              (std::vector<int32_t>{beginCodeOf(requestSetParam), endCodeOf(requestSetParam),
                                    beginCodeOf(requestSetParam), endCodeOf(requestSetParam),
                                    beginCodeOf(requestQueryBlockStates), endCodeOf(requestQueryBlockStates)}));
    EXPECT_GT(e.manager.getRequest(requestSetParam).startMs, 0u);
    EXPECT_LT(e.manager.getRequest(requestSetParamDirect).endMs, e.manager.getRequest(requestSetParam).endMs);
}

TEST(PresetManager, NoStepRunsWhileANotificationWaitsForDelivery)
{
    // Steps are called one by one here instead of through tick, which would deliver the
    // notification before each step and hide the blocking.
    BareEngine e;
    auto& r = e.manager.getRequest(requestGetTempo);
    e.manager.startRequest(requestGetTempo);
    e.manager.processRequests(false); // begin: posts 92
    EXPECT_EQ(r.stepIndex, 1);
    e.manager.processRequests(false);
    e.manager.processRequests(false);
    EXPECT_EQ(r.stepIndex, 1);
    EXPECT_TRUE(e.manager.deliverNotification());
    // False on the second call: the one slot is empty again, and this is what lets the next step
    // run.
    EXPECT_FALSE(e.manager.deliverNotification());
    e.manager.processRequests(false);
    EXPECT_EQ(r.stepIndex, 2);
}

// A plain startRequest skips the typed start that would fill in the steps. The empty request still
// has to finish, clear the busy state and post its end code, or its caller would wait forever.
TEST(PresetManager, RequestWithoutStepsEndsDoneAtItsFirstCall)
{
    BareEngine e;
    e.manager.startRequest(requestQueryEffectAllParams); // its starter builds the steps
    e.manager.processRequests(false);
    const auto& r = e.manager.getRequest(requestQueryEffectAllParams);
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.state, RequestState::done);
    EXPECT_EQ(r.lastStep, stepComplete);
    int32_t code = 0;
    // Both flags start as the opposite of what is expected, so the checks fail if getNotification
    // leaves them unwritten.
    bool busyChanged = false, busy = true;
    e.manager.getNotification(code, busyChanged, busy);
    EXPECT_EQ(code, endCodeOf(requestQueryEffectAllParams));
    EXPECT_TRUE(busyChanged);
    EXPECT_FALSE(busy);
}

// A limit of 0 still makes one pass, so it cannot be used to skip the body; 3 and 8 make exactly 3
// and 8 passes.
TEST(PresetManager, LoopBodyRunsLoopLimitTimes)
{
    struct Case
    {
        int32_t limit;
        int32_t passes;
    };
    for (auto c : {Case{0, 1}, Case{3, 3}, Case{8, 8}})
    {
        BareEngine e;
        auto& r = e.manager.getRequest(requestXYClipboard);
        // The request serves as a shell: its own steps are replaced by the bare loop before it is
        // started.
        r.clearSteps();
        for (int32_t k : {stepBegin, stepLoopStart, stepLoopEnd, stepComplete})
            r.addStep(k, true);
        e.manager.startRequest(requestXYClipboard)->loopLimit = c.limit;
        e.runToEnd(requestXYClipboard);
        EXPECT_EQ(r.loopCounter, c.passes) << c.limit;
        EXPECT_EQ(r.state, RequestState::done) << c.limit;
    }
}

// Pins the delay to the millisecond: at 125 ms the overlay is still down, at 126 ms it comes up.
// The wait cursor does not share the delay and is there from the first step. The clock is moved by
// hand because tick would add 10 ms and blur the boundary.
TEST(PresetManager, OverlayAfterTheDelayAndWaitCursorUntilTheEnd)
{
    BareEngine e;
    e.manager.startRequest(requestGetTempo);
    e.clock.advance(125);
    e.manager.processRequests(false); // begin, 125 ms after the start
    EXPECT_EQ(e.overlay.visibilityChanges, 0);
    EXPECT_TRUE(e.notifier.busy);

    e.manager.getRequest(requestGetTempo).progressText = "Reading tempo";
    e.clock.advance(1);
    e.manager.deliverNotification();
    e.manager.processRequests(false); // query_tempo
    EXPECT_TRUE(e.overlay.visible);
    EXPECT_EQ(e.overlay.value, 1.0);
    EXPECT_EQ(e.overlay.text, "Reading tempo");

    e.runToEnd(requestGetTempo);
    EXPECT_FALSE(e.overlay.visible);
    EXPECT_FALSE(e.notifier.busy);
}

// 1000 ms is far past the overlay delay, so it is the kind of request, not a short run, that keeps
// the overlay and the cursor away.
TEST(PresetManager, QuietRequestLeavesOverlayAndCursorAlone)
{
    BareEngine e;
    e.manager.startRequest(requestSetParam);
    e.clock.advance(1000);
    e.runToEnd(requestSetParam);
    EXPECT_EQ(e.manager.getRequest(requestSetParam).state, RequestState::done);
    EXPECT_EQ(e.overlay.visibilityChanges, 0);
    EXPECT_FALSE(e.notifier.busy);
}

// Unlike startRequest, startLoadPreset does not refuse while the request is active: it cancels the
// run and begins again at step 0. The overlay and the cursor belong to the cancelled run and must
// be gone at once.
TEST(PresetManager, RestartedLoadPresetTakesDownWhatTheCancelledRunPutUp)
{
    BareEngine e;
    e.manager.startLoadPreset();
    // Past the overlay delay, so that the first run has something on screen to take down.
    e.clock.advance(200);
    e.tick(); // begin: 18, overlay up, wait cursor
    e.tick();
    ASSERT_TRUE(e.overlay.visible);
    ASSERT_TRUE(e.notifier.busy);
    const auto before = e.manager.getRequest(requestLoadPreset).stepIndex;
    ASSERT_GT(before, 1);

    e.manager.startLoadPreset();
    EXPECT_FALSE(e.overlay.visible);
    EXPECT_FALSE(e.notifier.busy);
    EXPECT_EQ(e.manager.getRequest(requestLoadPreset).stepIndex, 0);

    e.runToEnd(requestLoadPreset);
    // The first run's begin, a busy-false notice for its cancellation, then the second run.
    ASSERT_EQ(codesOf(e.delivered),
              (std::vector<int32_t>{beginCodeOf(requestLoadPreset), requestStoppedCode, beginCodeOf(requestLoadPreset),
                                    endCodeOf(requestLoadPreset)}));
    // The cancellation reports that the busy state is over before the second run's begin arrives;
    // without it a listener would see two begins and one end.
    EXPECT_TRUE(e.delivered[1].busyChanged);
    EXPECT_FALSE(e.delivered[1].busy);
}

// Three numbers arrive under different conditions. The first answers the waiting request and is
// consumed, the second counts as a change at the unit and starts a reload, the third comes while
// changes are suppressed. The return value is true just for the one that starts the reload.
TEST(PresetManager, PresetNumberDuringAWaitingRequestIsThatRequestsOwn)
{
    BareEngine e;
    auto* r = e.manager.startRequest(requestChangePreset);
    r->waitForPresetNumber = true;
    r->waitMs = 2000;
    e.tick(); // begun
    const int16_t number[2] = {0, 5};

    EXPECT_FALSE(e.manager.presetNumberReceived(number));
    EXPECT_TRUE(e.manager.getRequest(requestChangePreset).presetNumberSeen);
    EXPECT_FALSE(e.manager.getRequest(requestLoadPreset).active);
    // Consumed numbers are counted and presetNumber is left alone; the accepted number below
    // resets the count to 0.
    EXPECT_EQ(e.manager.suppressedPresetChanges, 1);
    EXPECT_EQ(e.manager.presetNumber, -1);

    // A second message is the unit's own change.
    EXPECT_TRUE(e.manager.presetNumberReceived(number));
    EXPECT_TRUE(e.manager.getRequest(requestLoadPreset).active);
    EXPECT_EQ(e.manager.presetNumber, 5);
    EXPECT_EQ(e.manager.suppressedPresetChanges, 0);

    e.manager.setSuppressDeviceChanges(true);
    // Ended by hand, so that a reload started by the next number would be visible.
    e.manager.getRequest(requestLoadPreset).active = false;
    const int16_t other[2] = {0, 9};
    EXPECT_FALSE(e.manager.presetNumberReceived(other));
    EXPECT_FALSE(e.manager.getRequest(requestLoadPreset).active);
    EXPECT_EQ(e.manager.presetNumber, 5);
    EXPECT_EQ(e.manager.suppressedPresetChanges, 1);
}

// Block 140 already sits in the grid, so the appended fixed blocks are 139, 173 and 141. The cells
// stay at eight, empty ones included.
TEST(PresetManager, CellListEndsWithTheFixedBlocksNotInTheGrid)
{
    BareEngine e;
    e.manager.gridBlockIds = {100, 140, 0, 0, 0, 0, 0, 0};
    e.manager.gridRouting = {4, 1, 0, 0, 0, 0, 0, 0};
    BlockCellList list;
    e.manager.buildCellList(list);
    EXPECT_EQ(list.cells.size(), 8);
    EXPECT_EQ(list.fixedBlockIds, (juce::Array<int16_t>{139, 173, 141}));
}

TEST(PresetManager, LayoutRepliesGoToTheEffectModel)
{
    BareEngine e;
    // Parameters 9 and 10 are kept per layout.
    auto t = answered(SYSEX_LAYOUT_SET, {0, 3, 9, 0, 0, 0},
                      {buildSysExMessage(SYSEX_LAYOUT_SET, {3, 9, 0, 0x10, 0x01}, 10),
                       // Cut after the parameter: the value reads as 0.
                       messageOf({0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_LAYOUT_SET, 4, 10, 0x00})});
    // Both replies belong to one transaction, and the short second one must not keep the first
    // from being stored.
    EXPECT_TRUE(e.manager.handleResponse(t.get()));
    const auto* full = e.effects.findLayoutValue(3, 9);
    ASSERT_NE(full, nullptr);
    // The value comes in two seven-bit bytes: 0x10 + (0x01 << 7) = 0x90.
    EXPECT_EQ(full->value, 0x90);
    const auto* cut = e.effects.findLayoutValue(4, 10);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->value, 0);
}

// The number of records taken is the smallest of three: the count announced, the records that
// arrived and the eight places of the grid. 20 announced with 10 sent gives 8; 1 announced with 3
// sent gives 1.
TEST(PresetManager, FootswitchGridReplyYieldsOnlyTheRecordsItHolds)
{
    struct Case
    {
        const char* what;
        int announced;
        int sent;
        int expected;
    };
    const Case cases[] = {
        {"as announced", 8, 8, 8},
        {"count promises more than arrived", 8, 2, 2},
        {"more than the grid has", 20, 10, 8},
        {"fewer announced than sent", 1, 3, 1},
    };
    for (const auto& c : cases)
    {
        BareEngine e;
        std::vector<uint8_t> payload = {0, (uint8_t) c.announced};
        // A record is three words. The last, 257, is 0x101, one in each of its two bytes, which
        // come back as the two modes checked below.
        for (int i = 0; i < c.sent; ++i)
            for (uint32_t word : {(uint32_t) (184 + i), 0u, 257u})
                appendSeptet14(payload, word);
        auto t = answered(SYSEX_FSGRID, {0, 0}, {buildSysExMessage(SYSEX_FSGRID, payload, 10)});
        EXPECT_TRUE(e.manager.handleResponse(t.get())) << c.what;
        ASSERT_EQ(e.manager.fsGridRecords.size(), c.expected) << c.what;
        // The stored count is the number of records kept, not the one announced, so it can serve
        // as a bound for the list.
        EXPECT_EQ(e.manager.fsGridReplyCount, c.expected) << c.what;
        for (int i = 0; i < c.expected; ++i)
        {
            EXPECT_EQ(e.manager.fsGridRecords[i].presetFunction, 184 + i) << c.what;
            EXPECT_EQ(e.manager.fsGridRecords[i].globalMode, 1) << c.what;
            EXPECT_EQ(e.manager.fsGridRecords[i].presetSwitchMode, 1) << c.what;
        }
    }
}

// False tells the caller the response was not used here. That holds for another function, for a
// transaction not yet complete and for null.
TEST(PresetManager, ResponsesThatAreNotLayoutOrFootswitchAreLeftToTheMirror)
{
    BareEngine e;
    auto tempo = answered(SYSEX_BPM, {}, {buildSysExMessage(SYSEX_BPM, {120, 0}, 10)});
    EXPECT_FALSE(e.manager.handleResponse(tempo.get()));
    auto pending = answered(SYSEX_FSGRID, {0, 0}, {});
    // Set back from complete, so the function is one the manager handles and the state alone must
    // turn it away.
    pending->setState(SysExTransaction::pending);
    EXPECT_FALSE(e.manager.handleResponse(pending.get()));
    EXPECT_FALSE(e.manager.handleResponse(nullptr));
}

//==============================================================================
TEST(RequestEngine, RequestStartedWhileAnotherWaitsSendsItsOwnMessage)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();

    rig.manager->startLoadPreset();
    rig.tick(); // begin
    rig.tick(); // block states requested
    ASSERT_NE(rig.manager->getRequest(requestLoadPreset).pendingTransaction, nullptr);

    // "Change Preset" comes first in processing order and runs now; the
    // answer "Load Preset" waits for is not its business.
    rig.notifications.clear();
    // Started while the other request's answer is outstanding. If the engine took that pending
    // answer for this request's own, the recall would never be sent.
    auto* change = rig.manager->startRequest(requestChangePreset);
    change->presetHi = 0;
    change->presetLo = 5;
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestLoadPreset).active; });
    // Delivers the end code that the last step has just posted.
    rig.tick();

    EXPECT_EQ(rig.manager->getRequest(requestChangePreset).state, RequestState::done);
    EXPECT_EQ(rig.sentOf(SYSEX_RECALL_PATCH).size(), 1u);
    EXPECT_EQ(rig.unit.getCurrentPreset(), 5);
    EXPECT_EQ(rig.manager->getRequest(requestLoadPreset).state, RequestState::done);
    // One query in total: the waiting request took up its original answer after the interruption
    // and did not ask again.
    EXPECT_EQ(rig.sentOf(SYSEX_QUERY_STATES).size(), 1u);
    EXPECT_EQ(rig.codes(), (std::vector<int32_t>{beginCodeOf(requestChangePreset), endCodeOf(requestChangePreset),
                                                 endCodeOf(requestLoadPreset)}));
    EXPECT_TRUE(rig.notifier.warnings.empty());
}

TEST(RequestEngine, LoadPresetRestartedWhileWaitingForAnAnswerStartsAfresh)
{
    RequestRig rig;
    rig.connect();
    rig.notifications.clear();
    rig.clearSent();
    rig.manager->startLoadPreset();
    rig.tick();
    rig.tick();
    ASSERT_NE(rig.manager->getRequest(requestLoadPreset).pendingTransaction, nullptr);

    rig.manager->startLoadPreset();
    // The old transaction is let go at the restart itself; a late answer to it must not be taken
    // for the new run's.
    EXPECT_EQ(rig.manager->getRequest(requestLoadPreset).pendingTransaction, nullptr);
    rig.tickUntil([&] { return rig.delivered(endCodeOf(requestLoadPreset)); });

    EXPECT_EQ(rig.codes(), (std::vector<int32_t>{beginCodeOf(requestLoadPreset), requestStoppedCode,
                                                 beginCodeOf(requestLoadPreset), endCodeOf(requestLoadPreset)}));
    EXPECT_EQ(rig.manager->getRequest(requestLoadPreset).state, RequestState::done);
    // One query for each run, and the empty queue below shows that nothing of the cancelled run is
    // left behind.
    EXPECT_EQ(rig.sentOf(SYSEX_QUERY_STATES).size(), 2u);
    EXPECT_EQ(rig.manager->getQueuedTransactionCount(), 0u);
}

TEST(RequestEngine, FailedListElementIsSentAgainNotDropped)
{
    RequestRig rig;
    rig.connect();
    const int block = rig.unit.getGrid()[0];
    // The unit ignores the second write once.
    rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_PARAM_SET, 1, 1});
    rig.clearSent();

    auto* r = rig.manager->startRequest(requestSetMultipleParams);
    for (uint16_t p : {1, 2, 3})
        r->paramChanges.add({(uint16_t) block, p, (uint16_t) (1000 + p), 1});
    // An element leaves the list once its write is answered. The writes go out as 1, 2, 2, 3,
    // which makes the four frames counted below.
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestSetMultipleParams).active; });

    EXPECT_EQ(rig.manager->getRequest(requestSetMultipleParams).state, RequestState::done);
    EXPECT_EQ(rig.sentOf(SYSEX_PARAM_SET).size(), 4u);
    for (uint16_t p : {1, 2, 3})
        EXPECT_EQ(rig.unit.getParamValue(block, p), 1000 + p) << p;
}

TEST(RequestEngine, ListElementThatKeepsFailingEndsTheRequestTimedOut)
{
    RequestRig rig;
    rig.connect();
    const int block = rig.unit.getGrid()[0];
    // The 1 lets the first write through; with no count after it, the silence lasts from the
    // second write on.
    rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_PARAM_SET, 1});
    rig.notifications.clear();

    auto* r = rig.manager->startRequest(requestSetMultipleParams);
    for (uint16_t p : {1, 2, 3})
        r->paramChanges.add({(uint16_t) block, p, 500, 1});
    rig.tickUntil([&] { return rig.delivered(requestStoppedCode); });

    const auto& done = rig.manager->getRequest(requestSetMultipleParams);
    EXPECT_EQ(done.state, RequestState::timedOut);
    EXPECT_EQ(done.lastStep, stepSetParams);
    // Of three elements the first was answered and removed. The other two remain, so the list
    // tells what did not reach the unit.
    EXPECT_EQ(done.paramChanges.size(), 2); // the failing element stayed first
    EXPECT_EQ(rig.notifier.warnings.size(), 1u);
    // A timed-out request reports the stopped code in place of its end code, so a listener that
    // waits for the end alone would miss it.
    EXPECT_FALSE(rig.delivered(endCodeOf(requestSetMultipleParams)));
}

// The first two queries are lost, the third is answered: three frames, no warning to the user, and
// the attempt count back at 0 so that later steps start with a full allowance.
TEST(RequestEngine, TwoTimeOutsThenAnAnswerLetTheRequestGoOn)
{
    RequestRig rig;
    rig.connect();
    rig.unit.addFault({SimulatedUnit::Fault::drop, SYSEX_BPM, 0, 2});
    rig.clearSent();
    rig.manager->startRequest(requestGetTempo);
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestGetTempo).active; });
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).state, RequestState::done);
    EXPECT_EQ(rig.sentOf(SYSEX_BPM).size(), 3u);
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).attempts, 0);
    EXPECT_TRUE(rig.notifier.warnings.empty());
}

// Neither request moves during the pause, for different reasons: the refresh comes first but has
// not begun, and the tempo query has begun but does not come first. The order of the two starts is
// what sets this up.
TEST(RequestEngine, PausedEngineRunsOnlyABegunRequestThatComesFirst)
{
    RequestRig rig;
    rig.connect();
    rig.manager->startRequest(requestGetTempo);      // place 56
    rig.tick();                                      // begun
    rig.manager->startRequest(requestRefreshConfig); // place 8, not begun
    rig.engine->setPaused(true);
    const auto tempoStep = rig.manager->getRequest(requestGetTempo).stepIndex;
    for (int i = 0; i < 5; ++i)
        rig.tick();
    EXPECT_EQ(rig.manager->getRequest(requestRefreshConfig).stepIndex, 0);
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).stepIndex, tempoStep);

    rig.engine->setPaused(false);
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestGetTempo).active; });
    EXPECT_EQ(rig.manager->getRequest(requestRefreshConfig).state, RequestState::done);
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).state, RequestState::done);
}

TEST(RequestEngine, TransactionCancelledByAPauseIsSentAgainAfterTheResume)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();
    rig.manager->startRequest(requestGetTempo);
    rig.tick(); // begin
    // Delivery and step are called directly, without a rig tick, so the query is still queued when
    // the pause comes.
    rig.manager->deliverNotification();
    rig.manager->processRequests(false); // the tempo query waits in the send queue
    rig.engine->setPaused(true);
    for (int i = 0; i < 10; ++i)
        rig.tick();
    EXPECT_TRUE(rig.sent.empty());
    // A transaction cancelled by the pause does not end its request. The step is repeated after
    // the resume, and the single frame below is that repeat.
    EXPECT_TRUE(rig.manager->getRequest(requestGetTempo).active);

    rig.engine->setPaused(false);
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestGetTempo).active; });
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).state, RequestState::done);
    EXPECT_EQ(rig.sentOf(SYSEX_BPM).size(), 1u);
}

// With a transaction in flight the request is not dropped on the spot: it stays active until the
// transaction settles and then ends as portsMissing, without a warning. The next test has no
// transaction under way and ends as cancelled instead.
TEST(RequestEngine, LostLinkSettlesTheTransactionInFlightThenEndsWithoutAnEndCode)
{
    RequestRig rig;
    rig.connect();
    rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_BPM});
    rig.notifications.clear();
    rig.manager->startRequest(requestGetTempo);
    rig.tick();
    rig.tick(); // the tempo query is in flight
    ASSERT_NE(rig.manager->getRequest(requestGetTempo).pendingTransaction, nullptr);

    // The engine notices at its next port check, long before the time-out.
    rig.unplug();
    rig.engine->refreshPortLists();
    // Moves the clock far enough for the next tick to check the ports, which is when the loss
    // shows.
    rig.clock.advance(1001);
    rig.tick();
    ASSERT_FALSE(rig.connected());
    ASSERT_TRUE(rig.manager->getRequest(requestGetTempo).active);
    rig.tickUntil([&] { return ! rig.manager->getRequest(requestGetTempo).active; });
    rig.tick();
    rig.tick();

    const auto& r = rig.manager->getRequest(requestGetTempo);
    EXPECT_EQ(r.state, RequestState::portsMissing);
    EXPECT_EQ(r.lastStep, stepQueryTempo);
    EXPECT_EQ(r.pendingTransaction, nullptr);
    EXPECT_FALSE(rig.delivered(endCodeOf(requestGetTempo)));
    EXPECT_TRUE(rig.notifier.warnings.empty());
    // The user interface is told it is no longer busy.
    ASSERT_FALSE(rig.notifications.empty());
    EXPECT_EQ(rig.notifications.back().code, requestStoppedCode);
    EXPECT_TRUE(rig.notifications.back().busyChanged);
    EXPECT_FALSE(rig.notifications.back().busy);
}

TEST(RequestEngine, LostLinkCancelsARequestBetweenItsSteps)
{
    RequestRig rig;
    rig.connect();
    rig.notifications.clear();
    rig.manager->startRequest(requestGetTempo);
    rig.clock.advance(200);
    rig.tick(); // begin, overlay and cursor up
    ASSERT_TRUE(rig.overlay.visible);

    // The argument tells the executor that the link is lost. The request ends in this very call
    // and the query step does not run; lastStep names the step it stood before.
    rig.manager->processRequests(true);
    const auto& r = rig.manager->getRequest(requestGetTempo);
    EXPECT_EQ(r.state, RequestState::cancelled);
    EXPECT_EQ(r.lastStep, stepQueryTempo);
    EXPECT_FALSE(rig.overlay.visible);
    EXPECT_FALSE(rig.notifier.busy);

    // Two notices are outstanding, the begin and the stop, and they are delivered one at a time.
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.codes(), (std::vector<int32_t>{beginCodeOf(requestGetTempo), requestStoppedCode}));
    EXPECT_FALSE(rig.notifications.back().busy);
}

// The same recall with and without the wait. A waiting request claims the number the unit sends
// back, so no reload follows and the suppressed count is 1. Without the wait that number looks
// like a change made at the unit and starts "Load Preset".
TEST(RequestEngine, RecallWaitsForTheUnitsPresetNumberAndKeepsIt)
{
    for (bool wait : {true, false})
    {
        RequestRig rig;
        rig.connect();
        rig.followUnitPresetChanges = true;
        auto* r = rig.manager->startRequest(requestChangePreset);
        r->presetHi = 0;
        r->presetLo = 9;
        r->waitForPresetNumber = wait;
        r->waitMs = 2000;
        const int n = rig.tickUntil([&] { return ! rig.manager->getRequest(requestChangePreset).active; });

        EXPECT_EQ(rig.manager->getRequest(requestChangePreset).state, RequestState::done) << wait;
        EXPECT_LT(n, 50) << wait; // released by the message, not by the 2000 ms limit
        // Only the unit's own changes reload the preset.
        EXPECT_EQ(rig.manager->getRequest(requestLoadPreset).active, ! wait) << wait;
        EXPECT_EQ(rig.manager->suppressedPresetChanges, wait ? 1 : 0) << wait;
    }
}

TEST(RequestEngine, AnEditNeverLandsInAPresetOtherThanTheOneItWasMadeIn)
{
    // "Change Preset" comes first in processing order: a write started in the
    // same tick would otherwise go out after the recall.
    {
        RequestRig rig;
        rig.connect();
        rig.clearSent();
        rig.notifications.clear();
        auto* change = rig.manager->startRequest(requestChangePreset);
        change->presetLo = 5;
        // Meant for the preset that is current now. The recall to 5 runs before it, so the write
        // must be cancelled; sent late, it would change preset 5.
        rig.manager->start(SetParamArgs{112, 1, 1234, 1});
        rig.tickUntil(
            [&] {
                return ! rig.manager->getRequest(requestSetParam).active &&
                       ! rig.manager->getRequest(requestChangePreset).active;
            });
        // The request is already inactive here; its stopped notice may still need a tick or two to
        // be delivered.
        rig.tickUntil([&] { return rig.delivered(requestStoppedCode); }, 20);

        EXPECT_EQ(rig.unit.getCurrentPreset(), 5);
        EXPECT_EQ(rig.manager->getRequest(requestSetParam).state, RequestState::cancelled);
        EXPECT_TRUE(rig.sentOf(SYSEX_PARAM_SET).empty());
        EXPECT_TRUE(rig.delivered(requestStoppedCode));
        EXPECT_FALSE(rig.delivered(endCodeOf(requestSetParam)));
    }
    // A recall at the unit while a list of writes goes out: the rest stays home.
    {
        RequestRig rig;
        rig.connect();
        rig.followUnitPresetChanges = true;
        const int block = rig.unit.getGrid()[0];
        auto writesOfTheList = [&]
        {
            size_t n = 0;
            // Other frames with this function may address the same block, so a write counts only
            // if its value is above 1000. 1001 arrives as 105 and 7, and 105 + (7 << 7) = 1001.
            for (const auto& f : rig.sentOf(SYSEX_PARAM_SET))
                n += (blockIdOfRequest(f) == block && f.size() > 12 && f[10] + (f[11] << 7) > 1000) ? 1 : 0;
            return n;
        };
        rig.notifications.clear();
        auto* r = rig.manager->startRequest(requestSetMultipleParams);
        for (uint16_t p : {1, 2, 3, 4})
            r->paramChanges.add({(uint16_t) block, p, (uint16_t) (1000 + p), 1});
        // Stops right after the first of four writes, so that the recall falls in the middle of
        // the list.
        rig.tickUntil([&] { return writesOfTheList() == 1; });
        rig.unit.recallFromPanel(9);
        rig.tickUntil([&] { return ! rig.manager->getRequest(requestSetMultipleParams).active; });
        rig.tickUntil([&] { return rig.delivered(requestStoppedCode); }, 20);

        EXPECT_EQ(rig.manager->getRequest(requestSetMultipleParams).state, RequestState::cancelled);
        EXPECT_LE(writesOfTheList(), 2u) << "at most the write already on its way";
        EXPECT_TRUE(rig.delivered(requestStoppedCode));
        EXPECT_FALSE(rig.delivered(endCodeOf(requestSetMultipleParams)));
    }
}
