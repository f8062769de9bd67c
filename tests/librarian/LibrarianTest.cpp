/*
 * Drives the bank manager's view directly, with no simulated unit behind it: tests open it over
 * three entries, feed it link changes and unit news, then read back its visibility, state and
 * recorded boxes. Questions stay open in ManageDialogs until a test answers them, so the time
 * between question and answer can be checked too. The clock is advanced by hand, which lets a test
 * stand exactly on the edge of the echo period.
 */
#include "ManageDialogs.h"
#include "TestSupport.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "midi/UserNotifier.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RecordingNotifier : UserNotifier
{
    void warn(const juce::String& title, const juce::String& message, const juce::String&) override
    {
        warnings.add(title + "|" + message);
    }
    void ask(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
             std::function<void(bool)> onAnswer) override
    {
        pending.push_back(std::move(onAnswer));
    }
    void setBusy(bool) override {}
    bool isBusy() const override { return false; }

    juce::StringArray warnings;
    std::vector<std::function<void(bool)>> pending;
};

struct ManageViewFixture : ::testing::Test
{
    ManageViewFixture()
    {
        view.setScanDialog(&scan);
        // The blanks around each name make trimming visible: entry 1 goes in as " Name 1 " and
        // must come out as "Name 1".
        for (int i = 0; i < 3; ++i)
            entries.add(new PresetListEntry{juce::String(i), " Name " + juce::String(i) + " ", {}, i});
        for (auto* e : entries)
            pointers.add(e);
    }

    // Kept out of the constructor because one test needs the view still hidden when its first news
    // arrives.
    void openView() { view.open(pointers, 0, false); }

    FakeClock clock{100000};
    RecordingNotifier notifier;
    // Must follow notifier: it holds a reference to it, and members are destroyed in reverse
    // order.
    ScopedUserNotifier installed{notifier};
    ManageDialogs dialogs;
    BrowserChooserDlg scan;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
};

} // namespace

TEST_F(ManageViewFixture, OpeningShowsTheViewAndAnnouncesState1WithTheTrimmedNames)
{
    openView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.getViewState(), BankManagerListContent::viewOpen);
    EXPECT_EQ(view.getNamesAtOpen()[1], "Name 1");
    EXPECT_FALSE(view.getBrowserList().isAutoAuditionOn());
}

TEST_F(ManageViewFixture, LosingTheLinkClosesTheOpenViewAndItsScanDialog)
{
    openView();
    scan.show();
    view.setConnected(true);
    EXPECT_TRUE(view.isVisible());
    view.setConnected(false);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(scan.isVisible());
    EXPECT_EQ(view.getViewState(), BankManagerListContent::viewOpen) << "closing leaves the state";
}

TEST_F(ManageViewFixture, AChangeOnTheUnitAsksOnceAndOkClosesForAReload)
{
    view.handleUnitNews(UnitNewsEvent::resynced);
    EXPECT_EQ(dialogs.openQuestions(), 0) << "nothing while the view is hidden";

    openView();
    view.getTraffic().noteOwnOperation();
    // The echo period includes its last millisecond: news at 3000 ms is ignored, at 3001 ms it
    // raises the question.
    clock.advance(3000);
    view.handleUnitNews(UnitNewsEvent::presetChanged);
    EXPECT_EQ(dialogs.openQuestions(), 0) << "the unit still echoes the view's own operation";

    clock.advance(1);
    view.handleUnitNews(UnitNewsEvent::presetChanged);
    view.handleUnitNews(UnitNewsEvent::resynced);
    ASSERT_EQ(dialogs.openQuestions(), 1) << "one question at a time";
    EXPECT_TRUE(view.isAsking());

    // Runs the view's callback before returning, so the results can be checked at once.
    dialogs.answer(true);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.getViewState(), BankManagerListContent::viewCloseAndReload);
    EXPECT_TRUE(view.willReloadAtClose());
    EXPECT_FALSE(view.isAsking());
}

TEST_F(ManageViewFixture, CancellingTheQuestionKeepsTheViewAsItIs)
{
    openView();
    view.handleUnitNews(UnitNewsEvent::resynced);
    // Asserted first because the answer below would do nothing, unnoticed, if no question were
    // open.
    ASSERT_EQ(dialogs.openQuestions(), 1);
    dialogs.answer(false);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.getViewState(), BankManagerListContent::viewOpen);
}

TEST_F(ManageViewFixture, TheAuditionHelpGoesThroughTheDialogLayer)
{
    view.showAuditionHelp();
    // Counts boxes of the "alert" kind alone; help shown through inform or confirm would fail
    // here.
    EXPECT_EQ(dialogs.alerts().size(), 1);
}
