// Scene changes between the editor and the unit, on the settings a fresh
// settings file gives (its resync window applied as the program's start does)
// and with the tick driven as the window's timer drives it: asleep while it
// says nothing is due, woken by the engine's news and by started requests.

#include "EditingSupport.h"

#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The window's timer over the request rig: a tick once the wait the last
// one asked for has passed, or when something woke it; none while it
// sleeps, though the engine thread goes on filing what the unit sends.
struct WindowBeat
{
    explicit WindowBeat(RequestRig& r) : rig(r)
    {
        rig.editorTick->hooks.wake = [this] { woken = true; };
    }

    void run(uint32_t ms, const std::function<bool()>& until = {})
    {
        for (uint32_t t = 0; t < ms && ! (until && until()); t += EditorTick::intervalMs)
        {
            // The engine's news reaches the tick through the message loop.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            if (woken || (wait >= 0 && rig.clock.value() - lastTick >= (uint32_t) wait))
            {
                woken = false;
                lastTick = rig.clock.value();
                rig.tick();
                wait = rig.editorTick->msUntilNextTick();
                continue;
            }
            rig.engine->runOneTurn();
            rig.engine->runOneTurn();
            rig.unit.pump();
            rig.clock.advance(EditorTick::intervalMs);
        }
    }

    bool asleep() const { return wait < 0 && ! woken; }

    RequestRig& rig;
    bool woken = true;
    int wait = 0;
    uint32_t lastTick = 0;
};

// Connected on fresh settings, except where the test says otherwise, with
// what the tick hands on recorded.
struct SceneSession
{
    explicit SceneSession(bool autoPause = true)
    {
        // Only the rows that turn "Pause on the unit's changes" off say so.
        rig.settings->checkAutoPauseOnResync = autoPause;
        rig.applyResyncWindow();
        rig.connect();
        rig.followUnitPresetChanges = true;
        rig.editorTick->hooks.unitNews = [this](UnitNewsEvent news)
        {
            if (handedOn(news))
                reasons.push_back(news);
            else
                newsWaits = news == UnitNewsEvent::waiting;
        };
        rig.editorTick->hooks.overlayVisible = [this] { return overlayShows; };
        // Whatever the connect left is done with, and the tick asleep.
        beat.run(500, [this] { return beat.asleep(); });
        rig.notifications.clear();
    }

    int resyncsHandedOn() const { return (int) std::count(reasons.begin(), reasons.end(), UnitNewsEvent::resynced); }

    // The scene the editor knows the unit plays.
    int sceneKnown() const
    {
        int16_t number = 0, scene = -1;
        rig.manager->getPresetNumber(number, scene);
        return scene;
    }

    RequestRig rig;
    WindowBeat beat{rig};
    std::vector<UnitNewsEvent> reasons;
    bool newsWaits = false;
    bool overlayShows = false;
};

// Past the resync window a fresh settings file gives, and then some.
constexpr uint32_t pastTheWindowMs = 2000;
} // namespace

TEST(SceneNews, ASceneChosenInTheEditorIsAnsweredAndTheResyncThatFollowsIsNoNews)
{
    SceneSession s;
    ASSERT_TRUE(s.beat.asleep());
    ASSERT_EQ(s.rig.settings->resyncTimeoutWindow, 1000);

    // As a scene button of the strip starts it.
    s.rig.manager->replace(ChangeSceneArgs{(int16_t) 3});
    s.beat.run(pastTheWindowMs);

    EXPECT_TRUE(s.rig.ended(requestChangeScene));
    EXPECT_EQ(stateOf(s.rig, requestChangeScene), RequestState::done) << "the unit's answer was taken";
    EXPECT_EQ(s.rig.unit.getCurrentScene(), 3);
    EXPECT_EQ(s.sceneKnown(), 3);
    EXPECT_TRUE(s.reasons.empty()) << "the unit's resync answers our own change";
    EXPECT_FALSE(s.rig.begun(requestResyncPreset));
    EXPECT_FALSE(s.rig.engine->isPaused());
    EXPECT_FALSE(s.rig.engine->isResyncPending());
    EXPECT_TRUE(s.beat.asleep());
}

// A scene picked at the unit's panel is heard once its resync window has
// passed, though the tick slept meanwhile; it is handed on, or turned into
// the pause the settings ask for and handed on at the resume, also after a
// scene change of the editor's own.
TEST(SceneNews, AScenePickedAtTheUnitsPanelIsHeardAndPausesAsTheSettingsAsk)
{
    struct Case
    {
        const char* what;
        bool autoPause;
        bool overlayShows;
        bool editorChangedSceneFirst;
        bool pauses;
    };
    const Case cases[] = {
        {"fresh settings: paused, read again at the resume", true, false, false, true},
        {"fresh settings, after the editor's own scene change", true, false, true, true},
        {"fresh settings, an overlay shows: the pause is refused, read again at once", true, true, false, false},
        {"pause off: read again at once", false, false, false, false},
        {"pause off, after the editor's own scene change", false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneSession s(c.autoPause);
        s.overlayShows = c.overlayShows;
        if (c.editorChangedSceneFirst)
        {
            s.rig.manager->replace(ChangeSceneArgs{(int16_t) 2});
            s.beat.run(pastTheWindowMs);
            ASSERT_EQ(stateOf(s.rig, requestChangeScene), RequestState::done);
            ASSERT_TRUE(s.beat.asleep());
        }

        const int ticksBefore = s.rig.ticks;
        s.rig.unit.selectSceneFromPanel(5);
        s.beat.run(pastTheWindowMs);

        EXPECT_FALSE(s.rig.engine->isResyncPending()) << "the tick came back for the resync";
        EXPECT_EQ(s.rig.engine->isPaused(), c.pauses);
        if (c.pauses)
        {
            // A 10 ms beat through the window would have ticked a hundred times.
            EXPECT_LT(s.rig.ticks - ticksBefore, 20) << "the tick slept through the window";
            EXPECT_TRUE(s.reasons.empty()) << "nothing is acted on while paused";
            EXPECT_FALSE(s.rig.begun(requestResyncPreset));
            s.rig.editorTick->requestPauseToggle();
            s.beat.run(pastTheWindowMs, [&] { return s.rig.ended(requestResyncPreset) && s.rig.manager->isIdle(); });
            EXPECT_FALSE(s.rig.engine->isPaused());
        }
        else
            s.beat.run(pastTheWindowMs, [&] { return s.rig.ended(requestResyncPreset) && s.rig.manager->isIdle(); });

        EXPECT_EQ(s.resyncsHandedOn(), 1) << "handed on once";
        EXPECT_TRUE(s.rig.ended(requestResyncPreset)) << "the editor reads the unit again";
        EXPECT_EQ(s.sceneKnown(), 5) << "the editor knows the scene picked at the panel";
    }
}

// While a Save holds the unit's news back, a scene picked at the panel waits
// for the Save's end, then is handed on once: what the Save protects stays.
TEST(SceneNews, AScenePickedAtThePanelDuringASaveIsHandedOnOnceTheSaveEnds)
{
    for (const bool autoPause : {true, false})
    {
        SCOPED_TRACE(autoPause ? "fresh settings" : "pause off");
        SceneSession s(autoPause);
        const int save = 0;
        s.rig.manager->holdSuppression(&save);

        s.rig.unit.selectSceneFromPanel(6);
        s.beat.run(pastTheWindowMs);
        EXPECT_FALSE(s.rig.engine->isPaused()) << "the Save goes on";
        EXPECT_TRUE(s.reasons.empty()) << "held back";
        EXPECT_FALSE(s.rig.begun(requestResyncPreset));
        EXPECT_TRUE(s.newsWaits) << "the panes are told it waits";

        s.rig.manager->releaseSuppression(&save);
        s.beat.run(pastTheWindowMs, [&] { return s.rig.ended(requestResyncPreset) && s.rig.manager->isIdle(); });
        EXPECT_EQ(s.resyncsHandedOn(), 1);
        EXPECT_TRUE(s.rig.ended(requestResyncPreset));
        EXPECT_FALSE(s.newsWaits);
        EXPECT_EQ(s.sceneKnown(), 6);
    }
}
