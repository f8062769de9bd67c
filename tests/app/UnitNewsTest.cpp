// The unit's news in the whole started program on the settings a fresh
// settings file gives ("Pause on the unit's changes" on): a recall and a store
// at the unit's panel reach the Manage view while it shows, and the editor at
// the resume when they paused it.

#include "NewcomerRig.h"
#include "RecordingDialogs.h"

#include "dialogs/PausedCommContent.h"
#include "librarian/BankManagerListContent.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

namespace
{

struct NewsSession : NewcomerRig
{
    int confirms() const
    {
        int n = 0;
        for (const auto& b : dialogs.boxes)
            n += b.kind == "confirm" ? 1 : 0;
        return n;
    }

    // The clock past the resync window the settings name.
    void waitPastResyncWindow()
    {
        const auto start = clock.value();
        runUntil([&] { return clock.value() - start > (uint32_t) settings->resyncTimeoutWindow + 200; });
    }

    RecordingDialogs dialogs;
};
} // namespace

TEST(UnitNews, WithFreshSettingsTheManageViewHearsAStoreAtTheUnitsPanelAndAsks)
{
    NewsSession s;
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.settings->checkAutoPauseOnResync) << "a fresh settings file pauses on the unit's changes";
    s.openManage();
    const int asked = s.confirms();
    // The user stays in the view when asked.
    s.dialogs.answers.push_back(false);

    s.sim->getUnit().recallFromPanel(7);
    s.sim->getUnit().storeFromPanel(7);
    s.waitPastResyncWindow();

    EXPECT_FALSE(s.engine->isPaused()) << "the view shows: no pause";
    EXPECT_GT(s.confirms(), asked) << "the view asks about the unit's change";
    EXPECT_TRUE(s.manage().isVisible());
}

TEST(UnitNews, WithFreshSettingsAStoreAtThePanelPausesAndTheResumeReadsTheStoredPresetAgain)
{
    NewsSession s;
    ASSERT_TRUE(s.started);
    auto* paused = s.content->getOverlays().get<PausedCommContent>(OverlayId::pausedComm);
    const int resyncsBefore = s.count(beginCodeOf(requestResyncPreset));

    s.sim->getUnit().storeFromPanel(3);
    s.waitPastResyncWindow();
    ASSERT_TRUE(s.engine->isPaused());
    EXPECT_TRUE(paused->isVisible());
    EXPECT_EQ(s.count(beginCodeOf(requestResyncPreset)), resyncsBefore) << "nothing read while paused";

    // Resumed with the title bar's pause button, as the user does.
    ASSERT_NE(s.window->getPauseButton(), nullptr);
    s.window->getPauseButton()->triggerClick();
    s.runUntil([&] { return ! s.engine->isPaused() && s.idle(); });
    EXPECT_FALSE(s.engine->isPaused());
    EXPECT_EQ(s.count(beginCodeOf(requestResyncPreset)), resyncsBefore + 1) << "the store is read at the resume";
}
