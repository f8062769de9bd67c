/*
 * Drives the editor's main window against a simulated unit and checks how it handles the link,
 * resyncs, pauses, quitting and message boxes. A test typically builds a WindowRig, brings the
 * link up with connect(), provokes an event on the window or the unit, and lets tickUntil() run
 * the ticks that carry it out. One tick stands for 10 ms of the rig's clock, so tick limits
 * translate directly into simulated time. tickUntil() also returns when its limit is spent, so the
 * awaited condition is asserted afterwards wherever later steps depend on it. Outcomes are read
 * from the window, engine and request manager, and from the rig's records of request codes, sent
 * messages, boxes and quits.
 */
#include "WindowRig.h"

#include "dialogs/GenericDialogContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PresetListContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"
#include "requests/EditorTick.h"

#include "../RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
// Counts the ports the editor tries to open, whatever the answer.
struct CountingPorts : MidiPortProvider
{
    // Shares ownership of the wrapped provider, so it stays alive for as long as calls are
    // forwarded to it.
    explicit CountingPorts(std::shared_ptr<MidiPortProvider> p) : inner(std::move(p)) {}
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override { return inner->getInputDevices(); }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override { return inner->getOutputDevices(); }
    std::unique_ptr<MidiInputPort> openInput(const juce::String& id, juce::MidiInputCallback* cb) override
    {
        // Counted before the call is passed on, so an open that the inner provider refuses is
        // still an attempt.
        ++inputs;
        return inner->openInput(id, cb);
    }
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& id) override
    {
        ++outputs;
        return inner->openOutput(id);
    }
    std::shared_ptr<MidiPortProvider> inner;
    int inputs = 0, outputs = 0;
};

TEST(MainAppWindow, UnconfiguredPortsInAnySpellingKeepTheLinkDown)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    // The current provider is fetched before the scope installs the wrapper, so the wrapper
    // forwards to the rig's ports and not to itself.
    auto counting = std::make_shared<CountingPorts>(getMidiPortProvider());
    ScopedPortProvider scope(counting);
    for (const char* none : {"<< none >>", "<< NONE >>", "<< None >>", ""})
    {
        rig.usePorts(none, none);
        // The predicate is never true, so all 250 ticks run. That is 2.5 s, enough for a
        // configured port to be tried at once and then retried twice.
        rig.tickUntil([] { return false; }, 250);
        EXPECT_FALSE(rig.linkUp()) << none;
    }
    // The counts run on across all the spellings, so a single open for any one of them fails here.
    EXPECT_EQ(counting->inputs + counting->outputs, 0);
}

TEST(MainAppWindow, OnlyTheOutputConfiguredRetriesOncePerSecondWithTheLinkDown)
{
    WindowRig rig;
    auto counting = std::make_shared<CountingPorts>(getMidiPortProvider());
    ScopedPortProvider scope(counting);
    rig.usePorts("<< none >>", SimulatedUnitPorts::portName);

    // 3 s of ticks: the first attempt at once, then one per 1000 ms elapsed.
    rig.tickUntil([] { return false; }, 300);
    EXPECT_FALSE(rig.window->isLinkConnected());
    EXPECT_FALSE(rig.linkUp());
    EXPECT_EQ(counting->inputs, 0);
    // Attempts at about 0, 1000 and 2000 ms make three within the run, which is the upper bound. A
    // retry on each tick would give about 300.
    EXPECT_GE(counting->outputs, 1);
    EXPECT_LE(counting->outputs, 3);
}

TEST(MainAppWindow, ARefusedPortIsRetriedAndConfiguredPortsStartTheVersionQueryOnce)
{
    WindowRig rig;
    auto counting = std::make_shared<CountingPorts>(getMidiPortProvider());
    ScopedPortProvider scope(counting);
    // The refusal has to be in place before the ports are configured, or the first tick could open
    // them and no retry would be seen.
    rig.sim->getPorts().setRefuseOpen(SimulatedUnitPorts::portName, true);
    rig.usePorts(SimulatedUnitPorts::portName, SimulatedUnitPorts::portName);
    rig.tickUntil([] { return false; }, 150);
    EXPECT_FALSE(rig.linkUp());
    const int refusedAttempts = counting->inputs;
    // 150 ticks are 1.5 s: one attempt at once and one after 1000 ms, with the next not due until
    // 2000 ms.
    EXPECT_EQ(refusedAttempts, 2);

    // What the mirror knew of the last unit is forgotten on connect.
    rig.manager->identified = 1;
    rig.manager->firmwareKnown = 1;
    rig.sim->getPorts().setRefuseOpen(SimulatedUnitPorts::portName, false);
    rig.tickUntil([&] { return rig.linkUp(); }, 150);
    ASSERT_TRUE(rig.linkUp());
    rig.tick();
    // After a single tick the query may be waiting for its first step or may already have begun,
    // so either state is accepted.
    EXPECT_TRUE(rig.manager->getRequest(requestQueryDeviceVersion).active || rig.begun(requestQueryDeviceVersion));
    // The 1 planted above must be gone by now. Left in place, it would pass for knowledge of the
    // newly connected unit.
    EXPECT_EQ(rig.manager->firmwareKnown, 0);

    rig.tickUntil([&] { return rig.ended(requestInitialization); });
    // Counted only once initialization has ended, so a second query started anywhere in the
    // connect sequence up to then would show.
    EXPECT_EQ(rig.count(beginCodeOf(requestQueryDeviceVersion)), 1);
    EXPECT_EQ(rig.manager->identified, 1);
}

TEST(MainAppWindow, AResyncIsActedOnAtTheFirstTickPastItsWindowAndANewOneRestartsTheWait)
{
    WindowRig rig;
    rig.connect();
    // The window's timing is the subject: the resync acted on, not a pause.
    rig.settings->checkAutoPauseOnResync = false;
    const auto resyncing = [&] { return rig.manager->getRequest(requestResyncPreset).active; };

    rig.fromUnit(SYSEX_RESYNC);
    const uint32_t first = rig.clock.value();
    rig.tickUntil([&] { return rig.clock.value() - first >= 600; });
    EXPECT_FALSE(resyncing());
    // A second one 600 ms later: the wait starts again from here.
    rig.fromUnit(SYSEX_RESYNC);
    const uint32_t second = rig.clock.value();
    // The limit of 3 s leaves room for a full new wait. Had the second message not restarted it,
    // the request would appear about 400 ms from here and fail the lower bound below.
    const int ticks = rig.tickUntil(resyncing, 300);
    ASSERT_TRUE(resyncing());
    // Acted on by the first tick more than 1000 ms after the second message
    // reached the engine, which may be one tick after it was sent when the
    // machine is loaded.
    const uint32_t actedAt = rig.clock.value() - 10;
    // With the second message at 5000, the tick at 6000 sees exactly 1000 ms elapsed, which is not
    // enough, so the tick at 6010 acts. Delivery one tick late moves that to 6020, the upper
    // bound. The 10 subtracted above takes off the step the clock has already made past the acting
    // tick.
    EXPECT_GT(actedAt - second, 1000u);
    EXPECT_LE(actedAt - second, 1020u) << ticks;
}

TEST(MainAppWindow, APresetChangeFromTheUnitPausesOrLoadsAndWhilePausedIsLoadedAtTheResume)
{
    WindowRig rig;
    rig.connect();
    auto* paused = rig.window->getContent()->getOverlays().get<PausedCommContent>(OverlayId::pausedComm);

    // Automatic pause on (as a fresh settings file has it), the editor did
    // not cause it: communication pauses.
    ASSERT_TRUE(rig.settings->checkAutoPauseOnResync);
    rig.sim->getUnit().recallFromPanel(12);
    // Sleeps in real time without moving the rig's clock, which gives the unit's message time to
    // reach the engine before the ticks look for it.
    juce::Thread::sleep(5);
    rig.tickUntil([&] { return rig.engine->isPaused(); }, 50);
    EXPECT_TRUE(rig.engine->isPaused());
    EXPECT_TRUE(paused->isVisible());
    EXPECT_TRUE(rig.window->getPauseButton()->getToggleState());
    // Pausing and loading are alternatives. A load started here would send requests over the
    // communication that was just paused.
    EXPECT_FALSE(rig.manager->getRequest(requestLoadPreset).active);

    // Paused: a further change is taken from the engine and kept, not acted on.
    const int loadsBefore = rig.count(beginCodeOf(requestLoadPreset));
    rig.sim->getUnit().recallFromPanel(13);
    juce::Thread::sleep(5);
    rig.tickUntil([] { return false; }, 20);
    int16_t number[2] = {};
    bool expected = false;
    // False means the engine has no number left to hand out, so a tick during the pause already
    // took the change to 13. The unchanged load count then shows that it was not acted on.
    EXPECT_FALSE(rig.engine->takePresetNumber(number, expected));
    EXPECT_EQ(rig.count(beginCodeOf(requestLoadPreset)), loadsBefore);

    // Resume: the preset the unit went to while paused is loaded, once.
    rig.window->requestPauseToggle();
    // Waits for the requests to end as well as the pause. Stopping as soon as the pause ends could
    // be too early to see a second load.
    rig.tickUntil([&] { return ! rig.engine->isPaused() && ! rig.anyRequestActive(); });
    ASSERT_FALSE(rig.engine->isPaused());
    // The unit changed preset twice before the resume, to 12 and then to 13, yet only one load
    // follows.
    EXPECT_EQ(rig.count(beginCodeOf(requestLoadPreset)), loadsBefore + 1);
    // Then the editor expects the change: it is loaded.
    rig.engine->setPresetChangeExpected(true);
    rig.sim->getUnit().recallFromPanel(14);
    juce::Thread::sleep(5);
    rig.tickUntil([&] { return rig.count(beginCodeOf(requestLoadPreset)) > loadsBefore + 1; }, 50);
    EXPECT_EQ(rig.count(beginCodeOf(requestLoadPreset)), loadsBefore + 2);
    EXPECT_FALSE(rig.engine->isPaused());
}

TEST(MainAppWindow, AKnobBroadcastNobodyAskedForTellsTheUnitToStop)
{
    WindowRig rig;
    rig.connect();
    // Precondition: with the broadcast switched on, the message below would be one the editor had
    // asked for.
    ASSERT_FALSE(rig.window->getContent()->getEffectEditor()->getLiveValues().isBroadcastOn());
    rig.sim->getUnit().sendKnobBroadcast({{3, 40}});
    juce::Thread::sleep(5);
    rig.tickUntil([&] { return ! rig.sentOf(SYSEX_BROADCAST_KNOB).empty(); }, 50);
    const auto stops = rig.sentOf(SYSEX_BROADCAST_KNOB);
    // One broadcast draws exactly one stop message. This is an assertion that ends the test
    // because the next line indexes the first element.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0][6], 0); // no knob wanted
    // The message is settled before the window goes.
    auto* page = rig.window->getContent()->getEffectEditor();
    rig.tickUntil([&] { return page->getPendingCount() == 0; }, 500);
    EXPECT_EQ(page->getPendingCount(), 0u);
}

TEST(MainAppWindow, IdleTicksRepaintNothing)
{
    WindowRig rig;
    rig.connect();
    auto* content = rig.window->getContent();
    // The counter sits in the content's cached component image, which JUCE also notifies when a
    // child is repainted, so it covers the whole tree below the content.
    auto& counter = RepaintCounter::install(*content);

    // The activity LEDs go dark, then nothing changes.
    rig.tickUntil([] { return false; }, 50);
    counter.repaints = 0;
    rig.tickUntil([] { return false; }, 100);
    EXPECT_EQ(counter.repaints, 0);
    // What changes is seen.
    content->repaint();
    // Without this check, a counter that received nothing at all would pass the zero test above.
    EXPECT_GT(counter.repaints, 0);
    // The component owns its cached image, so this destroys the counter. The reference must not be
    // used afterwards.
    content->setCachedComponentImage(nullptr);
}

TEST(MainAppWindow, PauseIsDroppedOverAnOverlayAndResumeRefreshesNamesThenThePreset)
{
    WindowRig rig;
    rig.connect();
    auto* content = rig.window->getContent();
    struct Listener : PauseListener
    {
        std::vector<bool> heard;
        void communicationPaused(bool paused) override { heard.push_back(paused); }
    } listener;
    rig.window->addPauseListener(&listener);

    // Over the preset list: dropped, with the bubble.
    content->getOverlays().get<PresetListContent>(OverlayId::presetList)->setVisible(true);
    // The call only records the wish; the next tick carries it out or drops it. Checks on the
    // pause therefore need a tick in between.
    rig.window->requestPauseToggle();
    rig.tick();
    EXPECT_FALSE(rig.engine->isPaused());
    // The request must be gone, not merely postponed, or the editor would pause by itself once the
    // preset list is closed.
    EXPECT_FALSE(rig.window->getEditorTick().isPauseToggleRequested());
    EXPECT_TRUE(content->getBubble().isVisible());
    content->getOverlays().get<PresetListContent>(OverlayId::presetList)->setVisible(false);

    // Through the pause button's command.
    rig.commands.onPerform = [&](int id)
    {
        // Completes the route from button to window: the click arrives as a command, and this hook
        // turns it into the request that the next tick acts on.
        if (id == MainAppWindow::commandPause)
            rig.window->requestPauseToggle();
    };
    rig.window->getPauseButton()->triggerClick();
    // triggerClick() only posts the click, so the message loop has to run before the command can
    // arrive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    rig.tick();
    EXPECT_TRUE(rig.engine->isPaused());
    EXPECT_TRUE(content->getOverlays().get<PausedCommContent>(OverlayId::pausedComm)->isVisible());
    // A single entry shows that the request dropped over the preset list was never announced to
    // listeners.
    EXPECT_EQ(listener.heard, std::vector<bool>{true});
    EXPECT_FALSE(content->getEffectEditor()->getView().areControlsEnabled()) << "the panes hear the pause too";

    // Drops the codes logged while connecting, so that the searches below find the requests of the
    // resume and not earlier ones.
    rig.codes.clear();
    rig.window->requestPauseToggle();
    rig.tick();
    EXPECT_FALSE(rig.engine->isPaused());
    EXPECT_FALSE(content->getOverlays().get<PausedCommContent>(OverlayId::pausedComm)->isVisible());
    EXPECT_FALSE(rig.window->getPauseButton()->getToggleState());
    rig.tickUntil([&] { return ! rig.anyRequestActive(); });
    const auto refresh = std::find(rig.codes.begin(), rig.codes.end(), beginCodeOf(requestRefreshPresetNames));
    const auto query = std::find(rig.codes.begin(), rig.codes.end(), beginCodeOf(requestQueryCurrentPresetNumber));
    // Both searches must succeed before the positions are compared. A missing query would yield
    // end(), which lies after any found refresh and would pass the order check.
    ASSERT_NE(refresh, rig.codes.end());
    ASSERT_NE(query, rig.codes.end());
    EXPECT_LT(refresh, query);
    EXPECT_EQ(listener.heard, (std::vector<bool>{true, false}));
    // The listener is declared after the rig and so is destroyed before it. Removing it keeps the
    // window from holding a dangling pointer.
    rig.window->removePauseListener(&listener);
}

TEST(MainAppWindow, PauseWaitsWhileARequestHasBegunAndCancelsWhatWaitsToBeSent)
{
    WindowRig rig;
    rig.connect();
    // The first answer is lost: the request waits out its time-out and asks
    // again.
    rig.sim->getUnit().addFault({SimulatedUnit::Fault::silent, -1, 0, 1});

    // A request past its first step holds the pause back until it ends.
    rig.manager->startRequest(requestGetTempo);
    // startRequest() alone need not mean that the request has begun, and only a begun request
    // holds the pause back.
    rig.tickUntil([&] { return rig.manager->hasBegunRequest(); }, 20);
    ASSERT_TRUE(rig.manager->hasBegunRequest());
    rig.window->requestPauseToggle();
    rig.tick();
    EXPECT_FALSE(rig.engine->isPaused());
    // Unlike a toggle over an overlay, which is dropped, this one stays pending and is carried out
    // by a later tick.
    EXPECT_TRUE(rig.window->getEditorTick().isPauseToggleRequested());
    rig.tickUntil([&] { return rig.engine->isPaused(); }, 1000);
    EXPECT_TRUE(rig.engine->isPaused());
    EXPECT_FALSE(rig.manager->getRequest(requestGetTempo).active);
    rig.window->requestPauseToggle();
    rig.tickUntil([&] { return ! rig.engine->isPaused() && ! rig.anyRequestActive(); }, 1500);
    ASSERT_FALSE(rig.engine->isPaused());
    // From here on the unit stays silent, so the first message below remains in flight while the
    // pause is carried out.
    rig.sim->getUnit().addFault({SimulatedUnit::Fault::silent});

    // One message on its way to the (silent) unit, one waiting behind it.
    const auto message = [](int function)
    {
        auto t = std::make_unique<SysExTransaction>();
        t->setRequest(buildSysExMessage(function, {}, 10));
        t->setExpectedCount(1);
        // 3000 ms are 300 ticks, which fits within the 500 ticks that the end of the test allows
        // for this message to leave the pending state.
        t->setTimeOut(3000);
        return t;
    };
    auto inFlight = message(SYSEX_TEMPO), waiting = message(SYSEX_TEMPO);
    // The engine is given a raw pointer while the local variable keeps ownership, so the
    // transaction must stay alive until the engine has finished with it.
    rig.engine->submitTransaction(inFlight.get());
    // Once the first message has left the queue, the second is the only one queued, and the
    // cancellation can be checked on it alone.
    rig.tickUntil([&] { return ! inFlight->isQueued(); }, 20);
    rig.engine->submitTransaction(waiting.get());
    rig.window->requestPauseToggle();
    rig.tick();
    // These messages went straight to the engine and not through a request, so nothing begun holds
    // the pause back and one tick is enough.
    ASSERT_TRUE(rig.engine->isPaused());
    EXPECT_EQ(waiting->getState(), (int) SysExTransaction::cancelled);
    EXPECT_FALSE(waiting->isQueued());
    EXPECT_EQ(rig.engine->getQueuedCount(), 0);
    // The one in flight is left to end before it goes.
    rig.tickUntil([&] { return inFlight->getState() != SysExTransaction::pending; }, 500);
    rig.tick();
}

TEST(MainAppWindow, LosingTheLinkWhilePausedEndsThePauseOnce)
{
    WindowRig rig;
    rig.connect();
    rig.window->requestPauseToggle();
    rig.tick();
    ASSERT_TRUE(rig.engine->isPaused());

    rig.sim->getLink().unplug();
    // The loss is not noticed at once, so up to 5 s of ticks are allowed for it to be detected
    // while paused.
    rig.tickUntil([&] { return ! rig.linkUp(); }, 500);
    ASSERT_FALSE(rig.linkUp());
    rig.tick();
    EXPECT_FALSE(rig.engine->isPaused());
    EXPECT_FALSE(rig.window->getContent()->getOverlays().get<PausedCommContent>(OverlayId::pausedComm)->isVisible());
    EXPECT_FALSE(rig.window->getPauseButton()->getToggleState());
    // Nothing asks the (disabled) pause command to resume.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // A command sent asynchronously would be performed only by the message loop, so an empty list
    // means something only after the loop has run.
    EXPECT_TRUE(rig.commands.performed.empty());
}

TEST(MainAppWindow, TheStoredWindowStateBringsBackTheSizeItWasStoredWith)
{
    WindowRig rig;
    ASSERT_TRUE(rig.started);
    auto* window = rig.window;
    // The proportions differ on purpose of the check: 1400 by 880 is about 1.59 and 760 by 700
    // about 1.09. A restore that forced one fixed ratio would change at least one of them.
    const juce::Rectangle<int> sizes[] = {
        {60, 40, 1400, 880}, {60, 40, 1347, 880}, {30, 20, window->getDefaultWidth(), window->getDefaultHeight()},
        {10, 10, 800, 600},  {0, 30, 1201, 977},  {100, 50, 760, 700},
    };
    for (const auto& stored : sizes)
    {
        // As the window manager leaves it: no edge of ours was dragged.
        window->setBounds(stored);
        const auto state = window->getWindowStateAsString();
        // Moves the window away first, since a restore that did nothing would otherwise leave the
        // expected bounds in place.
        window->setBounds(200, 200, 500, 300);
        ASSERT_TRUE(window->restoreWindowStateFromString(state)) << state;
        EXPECT_EQ(window->getBounds(), stored) << state;
    }
}

TEST(MainAppWindow, DisconnectedQuitsAtOnceStoringTheWindowState)
{
    WindowRig rig;
    rig.usePorts("<< none >>", "<< none >>");
    rig.tick();
    rig.window->closeButtonPressed();
    // Without a link there is no sign-off to wait for, so the quit happens within the call and
    // needs no tick.
    EXPECT_EQ(rig.shell.quits, 1);
    EXPECT_TRUE(rig.settings->mainWindowState.isNotEmpty());
}

// The Manage view mutes the unit's outputs for a transfer and the link goes
// before its unmute could: quitting then cannot unmute the unit, and says so.
// An unmute the unit answered before the link went leaves nothing to say.
class MainAppWindowMutedAtQuit : public ::testing::TestWithParam<bool>
{
};

TEST_P(MainAppWindowMutedAtQuit, SaysSoWhenTheLinkIsDown)
{
    const bool unmutedFirst = GetParam();
    WindowRig rig;
    rig.connect();
    rig.manager->start(MuteOutputsArgs{true});
    // Waits until no request is active as well, so that the optional unmute starts only after the
    // mute has fully finished.
    rig.tickUntil([&] { return rig.ended(requestMuteOutputs) && ! rig.anyRequestActive(); });
    if (unmutedFirst)
    {
        rig.manager->start(MuteOutputsArgs{false});
        // Mute and unmute share one end code. After the mute, ended() would already be true, so
        // the second occurrence is what marks the end of the unmute.
        rig.tickUntil([&] { return rig.count(endCodeOf(requestMuteOutputs)) == 2 && ! rig.anyRequestActive(); });
    }
    ASSERT_EQ(rig.sentOf(SYSEX_MUTE).size(), unmutedFirst ? 2u : 1u);
    rig.sim->getLink().unplug();
    rig.tickUntil([&] { return ! rig.window->isLinkConnected(); }, 500);
    ASSERT_FALSE(rig.window->isLinkConnected());

    // Losing the link may have raised boxes of its own, so only those added by the close are
    // judged.
    const auto boxesBefore = rig.shell.boxes.warnings.size();
    rig.window->closeButtonPressed();
    EXPECT_EQ(rig.shell.quits, 1) << "the quit goes on";
    const auto& warnings = rig.shell.boxes.warnings;
    // A missing box ends the test here, because back() on an empty list would be undefined.
    ASSERT_EQ(warnings.size(), boxesBefore + (unmutedFirst ? 0 : 1));
    if (! unmutedFirst)
    {
        EXPECT_TRUE(warnings.back().message.contains("may still be muted")) << warnings.back().message;
    }
}

INSTANTIATE_TEST_SUITE_P(MainAppWindow, MainAppWindowMutedAtQuit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnmutedBeforeTheLinkWent" : "StillMuted"; });

TEST(MainAppWindow, ConnectedSignsOffFirstAndQuitsAfterItsEnd)
{
    WindowRig rig;
    rig.connect();
    rig.window->closeButtonPressed();
    EXPECT_EQ(rig.shell.quits, 0);
    // State 1 means that a sign-off is under way. It stays 0 when a quit is refused or cancelled.
    EXPECT_EQ(rig.window->getQuitState(), 1);
    rig.tick();
    // Closing again while the sign-off runs does nothing more.
    rig.window->closeButtonPressed();
    // Runs on until the sign-off has ended. The second close must neither start another sign-off
    // nor add a second quit, so both counts below are exactly one.
    rig.tickUntil([&] { return rig.shell.quits > 0; }, 300);
    EXPECT_EQ(rig.shell.quits, 1);
    EXPECT_EQ(rig.count(beginCodeOf(requestEditorDisconnect)), 1);
    EXPECT_TRUE(rig.ended(requestEditorDisconnect)) << ::testing::PrintToString(rig.codes);
    EXPECT_FALSE(rig.sentOf(SYSEX_EDITOR_DISCONNECT).empty());
}

TEST(MainAppWindow, TheManageViewOpenRefusesTheQuitWithItsBox)
{
    WindowRig rig;
    rig.connect();
    rig.window->getContent()->getOverlays().get<BankManagerListContent>(OverlayId::bankManager)->setVisible(true);
    // The refusal comes before any sign-off, so the quit state stays 0 and a later attempt starts
    // afresh.
    EXPECT_FALSE(rig.window->tryToQuit());
    ASSERT_EQ(rig.shell.boxes.warnings.size(), 1u);
    EXPECT_EQ(rig.shell.boxes.warnings[0].title, "KR5-Edit");
    EXPECT_EQ(rig.shell.boxes.warnings[0].message,
              "Please close the KR5 Preset Manager before exiting the application.");
    EXPECT_EQ(rig.window->getQuitState(), 0);
}

// Changes the Manage view kept at a lost link may hold a preset's only copy:
// the program's close asks, naming it; Cancel keeps them, OK drops them and
// quits.
TEST(MainAppWindow, QuittingWithKeptManageChangesAsksNamingTheirOnlyCopies)
{
    WindowRig rig;
    rig.connect();
    auto& manage = *rig.window->getContent()->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    auto& bank = manage.getBankImage();
    // The order makes the scenario: a change is placed in an open bank, the bank is told the link
    // is lost, and it is then reset. After that, the placed preset exists only among the kept
    // changes.
    bank.open({"A", "B", "C"});
    ASSERT_TRUE(bank.apply(PresetBankEvent::Place{{{1, "Placed", juce::MemoryBlock(16, true)}}}));
    bank.apply(PresetBankEvent::LinkLost{});
    bank.reset(0);

    // The answer is set beforehand because the question is asked and answered within
    // closeButtonPressed(). False plays Cancel and true plays OK.
    rig.shell.boxes.answer = false;
    rig.window->closeButtonPressed();
    ASSERT_EQ(rig.shell.boxes.questions.size(), 1u);
    EXPECT_TRUE(rig.shell.boxes.questions[0].message.contains("The only copy of \"Placed\""))
        << rig.shell.boxes.questions[0].message;
    EXPECT_TRUE(manage.holdsKeptChanges());
    EXPECT_EQ(rig.window->getQuitState(), 0);

    rig.shell.boxes.answer = true;
    rig.window->closeButtonPressed();
    EXPECT_FALSE(manage.holdsKeptChanges());
    // Only the bank was told of a lost link while the rig is still connected, so the quit starts
    // with a sign-off instead of happening at once.
    EXPECT_EQ(rig.window->getQuitState(), 1) << "the sign-off begins";
}

// The sign-off's end notification never comes in each of these, so a quit
// that waits only for it never happens. One process per case: the
// singletons exist once per process.
enum class FailedSignOff
{
    // The order matters: signOffName() uses these values as indexes into its list of names.
    timeOut,
    refused,
    unplugged
};

std::string signOffName(const testing::TestParamInfo<FailedSignOff>& info)
{
    const char* const names[] = {"TimedOut", "Refused", "Unplugged"};
    // For example, refused has the value 1 and yields "Refused". A new enumerator needs a name at
    // the same position, or this reads past the array.
    return names[(int) info.param];
}

class MainAppWindowSignOff : public testing::TestWithParam<FailedSignOff>
{
};

TEST_P(MainAppWindowSignOff, StillQuits)
{
    WindowRig rig;
    rig.connect();
    auto& unit = rig.sim->getUnit();
    // Both faults are limited to the sign-off's function and added after connecting, so the rest
    // of the traffic is answered normally.
    if (GetParam() == FailedSignOff::timeOut)
        unit.addFault({SimulatedUnit::Fault::silent, SYSEX_EDITOR_DISCONNECT});
    if (GetParam() == FailedSignOff::refused)
        unit.addFault({SimulatedUnit::Fault::refuse, SYSEX_EDITOR_DISCONNECT});

    rig.window->closeButtonPressed();
    // Unplugged only after the close has chosen to sign off. A link already known to be down would
    // make the window quit at once, without a sign-off to fail.
    if (GetParam() == FailedSignOff::unplugged)
        rig.sim->getLink().unplug();
    ASSERT_EQ(rig.window->getQuitState(), 1);
    rig.tickUntil([&] { return rig.shell.quits > 0; }, 1000);
    EXPECT_EQ(rig.shell.quits, 1);
    // A refusal still ends the request with its end code; the others never
    // deliver it.
    if (GetParam() != FailedSignOff::refused)
    {
        EXPECT_FALSE(rig.ended(requestEditorDisconnect));
    }
}

INSTANTIATE_TEST_SUITE_P(MainAppWindow, MainAppWindowSignOff,
                         testing::Values(FailedSignOff::timeOut, FailedSignOff::refused, FailedSignOff::unplugged),
                         signOffName);

TEST(MainAppWindow, ASignOffThatHasNotEndedByItsDeadlineQuits)
{
    WindowRig rig;
    rig.connect();
    rig.window->closeButtonPressed();
    ASSERT_EQ(rig.window->getQuitState(), 1);
    // The deadline must be exceeded, not just reached: at exactly signOffDeadlineMs nothing
    // happens, and 10 ms later the window quits.
    rig.clock.advance(MainAppWindow::signOffDeadlineMs);
    rig.window->timerCallback();
    EXPECT_EQ(rig.shell.quits, 0);
    rig.clock.advance(10);
    rig.window->timerCallback();
    // The request is still active, so the quit came from the deadline and not from the end of the
    // sign-off.
    EXPECT_TRUE(rig.manager->getRequest(requestEditorDisconnect).active);
    EXPECT_EQ(rig.shell.quits, 1);
}

TEST(MainAppWindow, AMaximisedWindowOfAnotherRatioPerformsFullScreenOnce)
{
    WindowRig rig;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const auto area = display->userArea;
    // Forgets commands performed while the window was set up, so the count covers only the change
    // of bounds.
    rig.commands.performed.clear();
    rig.window->setBounds(area);
    EXPECT_EQ(std::count(rig.commands.performed.begin(), rig.commands.performed.end(),
                         (int) MainAppWindow::commandFullScreen),
              1);
    // Smaller than the display: nothing.
    rig.commands.performed.clear();
    rig.window->setBounds(area.getX(), area.getY(), 600, 400);
    EXPECT_TRUE(rig.commands.performed.empty());
}

TEST(MainAppWindow, AboutBoxAndToolNoticeUseTheProgramsOwnTexts)
{
    WindowRig rig;
    std::vector<std::pair<juce::String, juce::String>> shown;
    // Each box is checked while the hook runs. The cast is to a reference, so a box of another
    // kind throws instead of being skipped.
    rig.window->onMessageBox = [&](juce::Component& box, const juce::String& title)
    {
        auto& dialog = dynamic_cast<GenericDialogContent&>(box);
        shown.push_back({title, dialog.getMessage()});
        // The size is read after the entry was added, so 1 and 2 are the about box and the notice.
        // The two download messages that follow are not checked for a link.
        if (shown.size() <= 2)
        {
            EXPECT_TRUE(dialog.getLinkText().contains("https://")) << title;
        }
    };
    rig.window->showAboutBox();
    rig.window->showBotNotice();
    rig.window->downloadEnded(MainAppWindow::downloadCancelled, {});
    rig.window->downloadEnded(MainAppWindow::downloadFailed, {});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "About KR5-Edit");
    EXPECT_TRUE(shown[0].second.startsWith("Version 1.7.2\n\n"));
    EXPECT_TRUE(shown[0].second.contains(juce::String(juce::Time::getCurrentTime().getYear())));
    EXPECT_EQ(shown[1].first, "Quorvin-Bot");
    EXPECT_EQ(shown[2], std::make_pair(juce::String("Software Update"), juce::String("Update canceled.")));
    EXPECT_EQ(shown[3], std::make_pair(juce::String("Software Update"), juce::String("Download error.")));

    // A finished download quits through the quit negotiation.
    rig.window->downloadEnded(MainAppWindow::downloadFinished, {});
    // The rig was never connected, so the negotiation has no sign-off to wait for and the quit is
    // complete on return.
    EXPECT_EQ(rig.shell.quits, 1);
}
} // namespace
