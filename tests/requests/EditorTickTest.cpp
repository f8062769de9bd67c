/*
 * Steps the editor's tick by hand against a simulated unit and checks what it starts, reports and
 * hands on, and when it may sleep. Frames from the unit reach the engine in a turn of its own; a
 * later tick takes the resulting news, starts requests and calls the hooks, which the tests
 * replace with lambdas that record. The tests cover re-entry from a modal box, the firmware check,
 * pausing, calls from a wrong thread, and news held back by a pause or a suppression. The sleep
 * tests read the delay the tick asks for, where a negative value means asleep until woken. Much of
 * the waiting goes by the rig's clock, but whatever passes through the message loop waits in real
 * time.
 */
#include "RequestRig.h"

#include "midi/MessageThreadCheck.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// The main window's timer: fires through the message loop.
struct WindowTimer : juce::Timer
{
    // Has to be set before the timer starts, as calling an empty std::function throws.
    std::function<void()> onTimer;
    void timerCallback() override { onTimer(); }
};

// The step a request stands at; comparing it before and after the box shows whether a nested tick
// moved the request on.
int stepOf(const RequestRig& rig, RequestId id)
{
    return rig.manager->getRequest(id).stepIndex;
}
} // namespace

TEST(EditorTick, BoxRaisedInsideATickWithAModalLoopDoesNotReEnterTheTick)
{
    RequestRig rig;
    rig.connect();
    // No function is named, so the unit answers nothing at all and the version query has to run
    // into its time-out, which raises the box.
    rig.unit.addFault({SimulatedUnit::Fault::silent});
    rig.notifications.clear();
    rig.manager->startRequest(requestQueryDeviceVersion);

    // A blocking box: the message loop runs inside warn() and the window's
    // timer keeps firing.
    WindowTimer timer;
    timer.onTimer = [&] { rig.editorTick->tick(); };
    int refusedInsideBox = 0;
    // Starts as true so that the check below fails if the box never came up.
    bool codePostedBeforeTheBoxClosed = true;
    rig.notifier.onWarn = [&](const RecordedWarning&)
    {
        const int before = rig.editorTick->getRefusedTicks();
        const auto step = stepOf(rig, requestQueryDeviceVersion);
        timer.startTimer(1);
        // A limit in real time, so a tick that is wrongly let in, and hence never counted as
        // refused, ends in a failed check and not in a hang.
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        // Three refusals are awaited, not one, to show that the guard holds for as long as the box
        // is open.
        while (rig.editorTick->getRefusedTicks() < before + 3 && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        // Stopped inside the handler, so that no timer tick mixes with the ticks the test runs by
        // hand afterwards.
        timer.stopTimer();
        refusedInsideBox = rig.editorTick->getRefusedTicks() - before;
        EXPECT_EQ(stepOf(rig, requestQueryDeviceVersion), step);
        // The stopped code may be posted only after warn() returns; otherwise the nested loop
        // could deliver it while the box is still open.
        codePostedBeforeTheBoxClosed = rig.manager->isNotificationPending();
    };
    rig.tickUntil([&] { return rig.delivered(requestStoppedCode); });

    EXPECT_GE(refusedInsideBox, 3);
    EXPECT_FALSE(codePostedBeforeTheBoxClosed);
    ASSERT_EQ(rig.notifier.warnings.size(), 1u);
    EXPECT_EQ(rig.notifier.warnings[0].title, "KR5-Edit");
    EXPECT_EQ(rig.notifier.warnings[0].message,
              "Communication time-out:\n\nKR5-Edit was unable to complete the following "
              "communication request: Query device version : query_device_version");
    // The whole list is compared, so an end code or a second stopped code would fail too. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(rig.codes(), (std::vector<int32_t>{beginCodeOf(requestQueryDeviceVersion), requestStoppedCode}));
    EXPECT_EQ(rig.manager->getRequest(requestQueryDeviceVersion).state, RequestState::timedOut);

    // Once the box is closed the tick runs again.
    EXPECT_TRUE(rig.editorTick->tick());
}

TEST(EditorTick, VersionCheckWarnsAboutTooOldFirmwareAndStartsNothing)
{
    struct Case
    {
        int major, minor;
        bool compatible;
    };
    // 5.00 is the lowest version accepted. 4.99 has the larger minor number, so a check that
    // compared the minor numbers on their own would let it through.
    for (const auto c : {Case{5, 0, true}, Case{4, 99, false}})
    {
        RequestRig rig({10, c.major, c.minor, 1});
        int incompatibleCalls = 0;
        rig.editorTick->hooks.incompatibleUnit = [&] { ++incompatibleCalls; };
        // Brings up just the link, so that the version query and what follows it happen under the
        // eyes of the test.
        rig.linkUp();
        rig.tickUntil([&] { return rig.ended(requestQueryDeviceVersion); });
        // One more tick, in which the answer to the version query can lead to the next request.
        rig.tick();

        EXPECT_EQ(rig.manager->getRequest(requestInitialization).active, c.compatible) << c.minor;
        EXPECT_EQ(incompatibleCalls, c.compatible ? 0 : 1) << c.minor;
        if (c.compatible)
        {
            EXPECT_TRUE(rig.notifier.warnings.empty());
            continue;
        }
        ASSERT_EQ(rig.notifier.warnings.size(), 1u);
        EXPECT_EQ(rig.notifier.warnings[0].title, "Incompatible Firmware Version");
        EXPECT_EQ(rig.notifier.warnings[0].message, "KR5-Edit version 1.07.02 requires KR5 MK II firmware version 5.00 "
                                                    "or later.\nPlease update the connected device.");
    }
}

TEST(EditorTick, PauseWaitsForTheRunningRequestAndResumeRefreshesNamesAndPreset)
{
    RequestRig rig;
    rig.connect();
    std::vector<bool> pauseChanges;
    // The hook reads this variable by reference, so changing it later closes the overlay for the
    // ticks that follow.
    bool overlayShows = true;
    int refusals = 0;
    rig.editorTick->hooks.pauseChanged = [&](bool paused) { pauseChanges.push_back(paused); };
    rig.editorTick->hooks.overlayVisible = [&] { return overlayShows; };
    rig.editorTick->hooks.pauseRefused = [&] { ++refusals; };

    // An overlay is up: the request is dropped with the bubble.
    rig.editorTick->requestPauseToggle();
    rig.tick();
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(rig.editorTick->isPauseToggleRequested());
    EXPECT_FALSE(rig.engine->isPaused());

    // A request past its begin step holds the pause back until it ends.
    overlayShows = false;
    rig.manager->startRequest(requestGetTempo);
    rig.tick();
    // Two ticks take the request past its begin step. The assertion makes sure of it, as a request
    // that has not begun would not test the waiting.
    rig.tick();
    ASSERT_TRUE(rig.manager->hasBegunRequest());
    rig.editorTick->requestPauseToggle();
    rig.tick();
    EXPECT_TRUE(pauseChanges.empty());
    EXPECT_TRUE(rig.editorTick->isPauseToggleRequested());
    rig.tickUntil([&] { return ! pauseChanges.empty(); }, 200);
    // Done, not timed out or still running: the pause came after the request's regular end and did
    // not cut it short.
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).state, RequestState::done);
    EXPECT_EQ(pauseChanges, std::vector<bool>{true});
    EXPECT_TRUE(rig.engine->isPaused());

    rig.editorTick->requestPauseToggle();
    rig.tick();
    EXPECT_EQ(pauseChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.engine->isPaused());
    // What the unit did during the pause went unseen, so the names and the current preset are
    // asked for again.
    EXPECT_TRUE(rig.manager->getRequest(requestRefreshPresetNames).active);
    EXPECT_TRUE(rig.manager->getRequest(requestQueryCurrentPresetNumber).active);
}

TEST(EditorTick, EntryPointsCalledOffTheMessageThreadAreReported)
{
    std::vector<std::string> reported;
    // Replaces the handler that fails the test with one that notes the name. It refers to the
    // local list, so the failing handler has to be put back before the list goes out of scope.
    setWrongThreadHandler([&](const char* entryPoint) { reported.push_back(entryPoint); });
    {
        RequestRig rig;
        std::thread pane(
            [&]
            {
                rig.manager->startRequest(requestGetTempo);
                rig.editorTick->tick();
            });
        // Joining also orders the other thread's writes to the list before the reads below.
        pane.join();
    }
    failTestsOnWrongThreadCalls();

    // At least two, because an entry point may go through others that report as well. It is an
    // assertion since the next lines index the list.
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported[0], "PresetManager::startRequest");
    EXPECT_EQ(reported[1], "EditorTick::tick");
}

TEST(EditorTick, ResyncAndPresetChangesFromTheUnitReachTheEngineAndThePanes)
{
    struct Case
    {
        const char* what;
        bool skipNextResync;
        bool presetChange;
        // requestCount stands for no request: it equals neither id in the loop below, so both must
        // then be inactive.
        RequestId started;
        std::vector<UnitNewsEvent> reasons;
    };
    const Case cases[] = {
        {"a resync reloads the preset", false, false, requestResyncPreset, {UnitNewsEvent::resynced}},
        {"a resync the engine expects is skipped once", true, false, requestCount, {}},
        {"a preset recalled on the unit is loaded", false, true, requestLoadPreset, {UnitNewsEvent::presetChanged}},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        // What the tick does with the news itself; the automatic pause has a
        // test of its own below.
        rig.settings->checkAutoPauseOnResync = false;
        rig.connect();
        rig.followUnitPresetChanges = true;
        std::vector<UnitNewsEvent> reasons;
        rig.editorTick->hooks.unitNews = [&](UnitNewsEvent news)
        {
            // The hook also gets events that just tell of waiting; handedOn keeps those the panes
            // are to act on.
            if (handedOn(news))
                reasons.push_back(news);
        };
        rig.manager->skipNextResync = c.skipNextResync;

        if (c.presetChange)
            rig.unit.recallFromPanel(20);
        else
            rig.inject(rig.frameOf(SYSEX_RESYNC, {}));
        // The frame is only queued until the engine takes a turn; the tick after it finds the
        // news.
        rig.engine->runOneTurn();
        // A resync is taken a resync window after it came.
        const auto start = rig.clock.value();
        rig.tick();
        // A preset change is acted on in the single tick above, a resync only after its window. In
        // the skipped case no reason ever comes, so the loop runs through the full 1100 ms and
        // proves the silence.
        if (! c.presetChange)
            rig.tickUntil([&] { return ! reasons.empty() || rig.clock.value() - start > 1100; });

        EXPECT_EQ(reasons, c.reasons) << c.what;
        for (const auto id : {requestResyncPreset, requestLoadPreset})
            EXPECT_EQ(rig.manager->getRequest(id).active, id == c.started) << c.what << " " << id;
        // The skip is good for one resync: the flag set in the second case has to be spent by now.
        EXPECT_FALSE(rig.manager->skipNextResync) << c.what;
    }
}

// The unit's news is never dropped under a hold: a store at the unit's panel
// (which resyncs) while a Save, an export's read or the exchange's Save to
// Unit holds the suppression reaches the panes once the last hold ends, once;
// without a hold it goes at once.
TEST(EditorTick, AStoreAtTheUnitsPanelUnderAHoldReachesThePanesOnceTheLastHoldEnds)
{
    struct Case
    {
        const char* what;
        // How many holds are taken at the same time, at most 2, the size of the array that gives
        // them their addresses.
        int holders;
        int storesAtThePanel;
    };
    const Case cases[] = {
        {"no hold", 0, 1},
        {"one hold", 1, 1},
        {"two holds, two stores", 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RequestRig rig;
        // The holds are the subject; the automatic pause has a test of its own.
        rig.settings->checkAutoPauseOnResync = false;
        rig.connect();
        rig.followUnitPresetChanges = true;
        std::vector<UnitNewsEvent> reasons, told;
        rig.editorTick->hooks.unitNews = [&](UnitNewsEvent news)
        {
            told.push_back(news);
            if (handedOn(news))
                reasons.push_back(news);
        };
        // The values do not matter: a hold is known by the address it was taken with, so two
        // holders need two objects and each must be released with its own address.
        const int holders[2] = {};
        for (int h = 0; h < c.holders; ++h)
            rig.manager->holdSuppression(&holders[h]);

        for (int n = 0; n < c.storesAtThePanel; ++n)
        {
            rig.unit.storeFromPanel(12 + n);
            // Past the resync window.
            for (int t = 0; t < 120; ++t)
                rig.tick();
        }
        if (c.holders == 0)
        {
            EXPECT_EQ(reasons, std::vector<UnitNewsEvent>{UnitNewsEvent::resynced});
            continue;
        }
        EXPECT_TRUE(reasons.empty()) << "nothing reaches the panes under the hold";
        // One waiting event even after two stores, as the second adds to news that is already
        // known to wait.
        EXPECT_EQ(told, std::vector<UnitNewsEvent>{UnitNewsEvent::waiting}) << "but they know the news waits";
        EXPECT_FALSE(rig.manager->isRequestActive(requestResyncPreset));

        for (int h = 0; h < c.holders; ++h)
        {
            // Released one at a time. With two holds, the first release must change nothing for
            // the panes, and the news may go out only after the second.
            rig.manager->releaseSuppression(&holders[h]);
            for (int t = 0; t < 5; ++t)
                rig.tick();
            if (h + 1 < c.holders)
            {
                EXPECT_TRUE(reasons.empty()) << "another hold is still taken";
            }
        }
        EXPECT_EQ(reasons, std::vector<UnitNewsEvent>{UnitNewsEvent::resynced}) << "handed on once";
        EXPECT_EQ(told, (std::vector<UnitNewsEvent>{UnitNewsEvent::waiting, UnitNewsEvent::waitOver,
                                                    UnitNewsEvent::resynced}))
            << "the wait is over as the news comes";
        // After five ticks the reload may still be running or may already have ended, so either
        // sign of it will do.
        EXPECT_TRUE(rig.manager->isRequestActive(requestResyncPreset) || rig.begun(requestResyncPreset));
        // Run on until nothing is left to do, to catch a second hand-on that would come late.
        rig.tickUntil([&] { return rig.manager->isIdle(); });
        EXPECT_EQ(reasons.size(), 1u);
    }
}

namespace
{
// Ticks until the tick may sleep; the number of ticks run.
int tickUntilAsleep(RequestRig& rig, int limit = 50)
{
    // Callers compare the result with the limit: a count below it means the tick really fell
    // asleep.
    return rig.tickUntil([&] { return rig.editorTick->msUntilNextTick() < 0; }, limit);
}

// Runs the message loop until done holds or ms have passed.
bool dispatchUntil(const std::function<bool()>& done, uint32_t ms = 1000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + ms;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // Asked once more, so that a condition met by the last stretch of the loop still counts when
    // the time is up.
    return done();
}
} // namespace

TEST(EditorTick, SleepsOneQuietTickAfterTheLastWorkAndStaysAsleepWhileNothingComes)
{
    RequestRig rig;
    rig.connect();
    // Fresh from connecting there is still work behind the tick, so it asks for the normal beat.
    EXPECT_EQ(rig.editorTick->msUntilNextTick(), EditorTick::intervalMs);
    // One more tick sees what the last one left (the edit LED reads flags it decoded).
    EXPECT_LE(tickUntilAsleep(rig), 3);
    bool stayedAsleep = true;
    for (int i = 0; i < 100; ++i)
    {
        // Ticks run although the tick wants to sleep: a tick with nothing to do must not count as
        // work and wake itself.
        rig.tick();
        stayedAsleep = stayedAsleep && rig.editorTick->msUntilNextTick() < 0;
    }
    EXPECT_TRUE(stayedAsleep);
}

TEST(EditorTick, EverySourceOfWorkWakesTheSleepingTickWhichThenDoesTheWork)
{
    struct Source
    {
        const char* what;
        std::function<void(RequestRig&)> bring;
        std::function<bool(RequestRig&)> done;
    };
    // Shared by the tempo case's condition and the hook set in the loop, both by reference, and
    // set back to 0 for each source.
    int beats = 0;
    const Source sources[] = {
        {"a started request", [](RequestRig& r) { r.manager->start(requestQueryBlockStates); },
         [](RequestRig& r) { return r.ended(requestQueryBlockStates); }},
        {"a preset load", [](RequestRig& r) { r.manager->startLoadPreset(); },
         [](RequestRig& r) { return r.ended(requestLoadPreset); }},
        {"a pause asked for", [](RequestRig& r) { r.editorTick->requestPauseToggle(); },
         [](RequestRig& r) { return r.engine->isPaused(); }},
        {"the link taken as new", [](RequestRig& r) { r.editorTick->forgetLinkState(); },
         [](RequestRig& r) { return r.begun(requestQueryDeviceVersion); }},
        {"a tempo beat from the unit",
         [](RequestRig& r)
         {
             r.inject(r.frameOf(SYSEX_TEMPO, {}));
             r.engine->runOneTurn();
         },
         [&beats](RequestRig&) { return beats > 0; }},
        {"a block's state changed at the unit",
         [](RequestRig& r)
         {
             // The frame only tells that something changed. The proof that the tick did the work
             // is that the editor has then asked for the block states itself.
             r.inject(r.frameOf(SYSEX_QUERY_STATES, {}));
             r.engine->runOneTurn();
         },
         [](RequestRig& r) { return r.ended(requestQueryBlockStates); }},
    };
    for (const auto& s : sources)
    {
        RequestRig rig;
        rig.connect();
        int wakes = 0;
        bool wokenOnMessageThread = true;
        beats = 0;
        rig.editorTick->hooks.wake = [&]
        {
            ++wakes;
            // Collects over all wakes, so a single one from another thread fails the case.
            wokenOnMessageThread = wokenOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        };
        rig.editorTick->hooks.tempoBeat = [&] { ++beats; };
        ASSERT_LT(tickUntilAsleep(rig), 50) << s.what;
        // The news of the last ticks' turns is heard; asleep, the engine's
        // idle turns bring none.
        dispatchUntil([] { return false; }, 100);
        // Cleared after the loop has delivered late news, so that a wake left from connecting is
        // not taken for one the idle turn caused.
        wakes = 0;
        rig.engine->runOneTurn();
        dispatchUntil([] { return false; }, 100);
        EXPECT_EQ(wakes, 0) << s.what;
        rig.notifications.clear();

        s.bring(rig);
        // The engine's news arrives through the message loop.
        EXPECT_TRUE(dispatchUntil([&] { return wakes > 0; })) << s.what;
        EXPECT_TRUE(wokenOnMessageThread) << s.what;
        // Waking is not enough: the ticks that follow must also finish the work, and reaching 500
        // means they did not.
        EXPECT_LT(rig.tickUntil([&] { return s.done(rig); }, 500), 500) << s.what;
    }
}

TEST(EditorTick, WithNothingPendingSleepsUntilThePanesNextTimedDuty)
{
    struct Case
    {
        int paneDuty;
        int expected;
    };
    const Case cases[] = {
        {-1, -1}, // nothing due: asleep until woken
        {0, EditorTick::intervalMs},
        {4, EditorTick::intervalMs}, // never faster than the beat
        {480, 480},
    };
    RequestRig rig;
    rig.connect();
    int paneDuty = -1;
    // Asked anew at each query, so the loop below changes the answer by setting the variable
    // without another tick.
    rig.editorTick->hooks.paneDuty = [&] { return paneDuty; };
    ASSERT_LT(tickUntilAsleep(rig), 50);
    for (const auto& c : cases)
    {
        paneDuty = c.paneDuty;
        EXPECT_EQ(rig.editorTick->msUntilNextTick(), c.expected) << c.paneDuty;
    }
    // Pending work keeps the beat whatever the panes say.
    paneDuty = 480;
    rig.manager->startRequest(requestGetTempo);
    EXPECT_EQ(rig.editorTick->msUntilNextTick(), EditorTick::intervalMs);
}

TEST(EditorTick, ARequestTheUnitNeverAnswersKeepsTheBeatUntilItsTimeOut)
{
    RequestRig rig;
    rig.connect();
    ASSERT_LT(tickUntilAsleep(rig), 50);
    // Added while the tick sleeps, so the request started next is the single reason for it to stay
    // awake.
    rig.unit.addFault({SimulatedUnit::Fault::silent});
    rig.notifications.clear();
    rig.manager->startRequest(requestGetTempo);
    bool beatKept = true;
    const int ticks = rig.tickUntil(
        [&]
        {
            // Checked before each look at the codes. One sleep in between would stall the request,
            // as it is the ticks that count its time down.
            beatKept = beatKept && rig.editorTick->msUntilNextTick() == EditorTick::intervalMs;
            return rig.delivered(requestStoppedCode);
        },
        2000);
    // Below the limit means that the stopped code did arrive, so the beat was watched up to the
    // time-out.
    EXPECT_LT(ticks, 2000);
    EXPECT_TRUE(beatKept);
    EXPECT_EQ(rig.manager->getRequest(requestGetTempo).state, RequestState::timedOut);
    EXPECT_LE(tickUntilAsleep(rig), 3);
}

// The unit's news is never dropped, whatever "Pause on the unit's changes"
// says: a recall and a store at the unit's panel reach the panes at once with
// the pause off or refused (an overlay such as the Manage view shows), at the
// resume when the pause happened, and under a Save's hold once it ends.
TEST(EditorTick, ARecallAndAStoreAtTheUnitsPanelReachThePanesWithThePauseOnOrOffRefusedOrTaken)
{
    struct Case
    {
        const char* what;
        bool autoPause;
        bool overlayShows;
        bool saveHolds;
        // Whether the unit's news really pauses the engine: in this table that takes the setting
        // switched on, no overlay and no hold.
        bool pauses;
    };
    const Case cases[] = {
        {"pause on, nothing shown: paused, handed on at the resume", true, false, false, true},
        {"pause on, the Manage view shown: refused, handled at once", true, true, false, false},
        {"pause on, shown, under a Save's hold", true, true, true, false},
        {"pause on, nothing shown, under a hold: given up, the Save goes on", true, false, true, false},
        {"pause off", false, false, false, false},
        {"pause off, under a hold", false, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RequestRig rig;
        // The table runs the automatic pause both ways.
        rig.settings->checkAutoPauseOnResync = c.autoPause;
        rig.connect();
        rig.followUnitPresetChanges = true;
        std::vector<UnitNewsEvent> reasons;
        int refusals = 0;
        rig.editorTick->hooks.unitNews = [&](UnitNewsEvent news)
        {
            if (handedOn(news))
                reasons.push_back(news);
        };
        rig.editorTick->hooks.overlayVisible = [&] { return c.overlayShows; };
        rig.editorTick->hooks.pauseRefused = [&] { ++refusals; };
        // Only its address counts, as the token for the hold.
        const int save = 0;
        if (c.saveHolds)
            rig.manager->holdSuppression(&save);

        // Two different pieces of news about the same preset: the recall changes the current
        // preset and the store resyncs. They are counted separately at the end.
        rig.unit.recallFromPanel(20);
        rig.unit.storeFromPanel(20);
        // Past the resync window the fresh settings give.
        const auto start = rig.clock.value();
        rig.tickUntil([&] { return rig.clock.value() - start > 1500; });
        EXPECT_EQ(rig.engine->isPaused(), c.pauses);
        // Each piece of news asks for the pause: the recall, then the store.
        if (c.autoPause && c.overlayShows)
            EXPECT_GE(refusals, 1);
        else
            EXPECT_EQ(refusals, 0);

        if (c.pauses)
        {
            // The paused case keeps both pieces of news until the toggle below resumes the engine.
            EXPECT_TRUE(reasons.empty()) << "nothing is acted on while paused";
            // A further store while paused is kept with the rest.
            rig.unit.storeFromPanel(21);
            // Waits by the clock past this store's own resync window too, so that the resume finds
            // all of the news ready.
            rig.tickUntil([&] { return rig.clock.value() - start > 3000; });
            rig.editorTick->requestPauseToggle();
            rig.tick();
            EXPECT_FALSE(rig.engine->isPaused());
        }
        if (c.saveHolds)
        {
            // Requests that have begun end first, so the check that follows shows the hold at work
            // and not a busy manager.
            rig.tickUntil([&] { return ! rig.manager->hasBegunRequest(); });
            EXPECT_EQ(std::count(reasons.begin(), reasons.end(), UnitNewsEvent::resynced), 0) << "held back";
            rig.manager->releaseSuppression(&save);
            for (int t = 0; t < 5; ++t)
                rig.tick();
        }
        // A pause still asked for would come into effect after the checks, so the loop waits for
        // that as well as for the requests.
        rig.tickUntil([&] { return rig.manager->isIdle() && ! rig.editorTick->isPauseToggleRequested(); });

        // In the paused case a second store came during the pause, yet the panes hear of one
        // resync, since one reload covers both.
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), UnitNewsEvent::resynced), 1) << "the store, once";
        // Under a hold the recall is not handed on by itself; the resync that follows the release
        // makes the editor read the preset again.
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), UnitNewsEvent::presetChanged), c.saveHolds ? 0 : 1)
            << "the recall, unless a Save held it";
        EXPECT_TRUE(rig.begun(requestResyncPreset)) << "the editor reads the stored preset again";
        EXPECT_FALSE(rig.engine->isPaused());
    }
}
