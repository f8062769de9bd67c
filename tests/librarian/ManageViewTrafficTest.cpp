/*
 * Drives the Manage view against a simulated unit and checks what goes over the wire, what the
 * unit then holds and what the view shows. A test flags locations in the view's bank image or
 * through its grid, starts a save, read, audition or close, answers the question that opens and
 * ticks the rig until the traffic is idle. The view's requests run only while the rig ticks, so
 * results are read after a wait. Locations are indices from 0, while the user reads numbers from
 * 1. In the wire text mute0 silences the unit and mute1 lets it sound again.
 */
#include "../editor/GridRig.h"
#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "ManagePixels.h"
#include "ManageWire.h"
#include "SlotEdits.h"
#include "librarian/BankManagerListContent.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace
{
// The Manage view over the request engine and the simulated unit: the test
// runs the ticks and answers the questions.
struct ManageTraffic : ::testing::Test
{
    ManageTraffic()
    {
        rig.followUnitPresetChanges = true;
        rig.connect();
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        view.setSettings(&settings);
        // The view is one of the window's overlays.
        rig.overlayShows = [this] { return view.isVisible(); };
        // The note at each opening would stand between the test and the view.
        settings.promptManagerLoad = false;
        // The entry for location i shows number i + 1, so location 4 is listed as 5. That is why
        // alerts about index 4 are expected to say Location 5.
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            entries.add(new PresetListEntry{juce::String(i + 1), rig.unit.getPresetName(i), {}, i});
        for (auto* e : entries)
            pointers.add(e);
    }

    // Runs before any member is destroyed, so the view lets go of the manager while the rig that
    // owns it still exists.
    ~ManageTraffic() override { view.setPresetManager(nullptr); }

    void open(int current = 0, bool recallCurrent = false)
    {
        // The names the unit's list gives at this opening, as the program's.
        for (int i = 0; i < entries.size(); ++i)
            entries[i]->nameText = rig.unit.getPresetName(i);
        // The names are refreshed before this call because earlier saves in the same test may have
        // renamed locations. Clearing the sent messages afterwards keeps whatever the opening
        // itself sent out of the next wire() check.
        view.open(pointers, current, recallCurrent);
        rig.clearSent();
    }

    // Ticks until the manager is idle or the limit is reached. It checks nothing itself, so a
    // request still running at the limit has to show in the caller's own expectations.
    void settle(int limit = 3000)
    {
        rig.tickUntil([this] { return rig.manager->isIdle(); }, limit);
    }

    // Confirms the Save question and runs the save to its end.
    void saveAll(int limit = 20000)
    {
        view.save();
        // A failed ASSERT here leaves only this helper, not the test that called it, so the checks
        // after saveAll() still run and will fail too.
        ASSERT_TRUE(dialogs.answer(true));
        // Waits for both conditions: the save has to be over and the manager free of requests, or
        // a caller could read the wire and the unit's state too early.
        rig.tickUntil(
            [this]
            { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
            limit);
    }

    // Writes the change straight into the bank image, without the grid or the browser. A test gets
    // exactly the flags it names, and no request is needed to prepare them. Name and dump may stay
    // empty when the flags don't use them.
    void setSlot(int location, int32_t flags, const juce::String& name = {}, const juce::MemoryBlock& dump = {})
    {
        editSlot(view.getBankImage(), location, flags, name, dump, (uint8_t) rig.unit.getModel());
    }

    juce::StringArray wire() const { return manageWire(rig); }

    juce::MemoryBlock imageAt(int location) const { return rig.unit.getPresetImage(location); }

    // Declared first because settings below is bound to an object reached through it, and because
    // members are destroyed in reverse order, which keeps the engine and the unit alive until the
    // view is gone.
    RequestRig rig;
    ManageDialogs dialogs;
    // The one settings object of the program, which the tick reads too.
    Kr5GlobalConfiguration& settings = *rig.settings;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    // Borrows the objects that entries owns. The view is opened with this list, so entries must
    // not be emptied while a test runs.
    juce::Array<const PresetListEntry*> pointers;
};

// Reads the colour from the look given to the cell, not from drawn pixels. Whether that colour
// really reaches the screen is checked once, by the snapshot test.
juce::uint32 numberColourOf(BankManagerListContent& view, int location)
{
    return view.getGrid().getCell(location)->getLook().numberColour;
}
} // namespace

// Covers each kind of change in one save: name only, content only, both, and an emptied location.
// The exact wire order is compared, so an extra, missing or moved request fails the test.
TEST_F(ManageTraffic, SaveWritesEachFlaggedLocationInOrderReadsItBackAndTurnsItGreen)
{
    open();
    // Images of the whole bank from before the save. They show later that unflagged locations are
    // untouched, and give the expected result for location 7, which receives preset 1.
    std::vector<juce::MemoryBlock> before;
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        before.push_back(imageAt(i));
    const auto dumpOf1 = rig.unit.getPresetDump(1);
    const auto dumpOf2 = rig.unit.getPresetDump(2);

    // One flagged location with the requests it should cause. The dump pointer refers to the
    // locals above and is null where no content is replaced.
    struct Row
    {
        int location;
        int32_t flags;
        juce::String name;
        const juce::MemoryBlock* dump;
        juce::StringArray expected;
    };
    // In the order Save writes them: an emptied location after the others.
    const Row rows[] = {
        // A rename alone reads the location first, so the rest is compared too.
        {3, PresetBankSlot::nameChanged, "Renamed", nullptr, {"read3", "recall3", "name", "save3", "read3"}},
        {7, PresetBankSlot::contentReplaced, {}, &dumpOf1, {"recall7", "dump", "save7", "read7"}},
        {9,
         PresetBankSlot::contentReplaced | PresetBankSlot::nameChanged,
         "Both",
         &dumpOf2,
         {"recall9", "dump", "name", "save9", "read9"}},
        {5, PresetBankSlot::cleared, {}, nullptr, {"recall5", "dump", "save5", "read5"}},
    };
    // One mute and one unmute enclose the whole save, not each location. The rows add 5, 4, 5 and
    // 4 requests, so the full text has 20 entries with the two mutes.
    juce::StringArray expected{"mute0"};
    for (const auto& r : rows)
    {
        setSlot(r.location, r.flags, r.name, r.dump != nullptr ? *r.dump : juce::MemoryBlock());
        expected.addArray(r.expected);
    }
    expected.add("mute1");

    saveAll();

    EXPECT_EQ(wire().joinIntoString(" "), expected.joinIntoString(" "));
    EXPECT_FALSE(rig.unit.isMuted());
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    EXPECT_TRUE(view.getFailedLocations().isEmpty());
    for (const auto& r : rows)
    {
        EXPECT_EQ(view.getBankImage().getFlags(r.location), 0) << r.location;
        EXPECT_EQ(numberColourOf(view, r.location), BankManagerListContent::savedNumberColour) << r.location;
    }
    EXPECT_EQ(rig.unit.getPresetName(3).trim(), "Renamed");
    // Clearing a location is done by writing a dump to it, as its row shows. What can be seen
    // afterwards is a blank name.
    EXPECT_EQ(rig.unit.getPresetName(5).trim(), "");
    // Without nameChanged the location takes the source's name too, so the whole image has to
    // equal that of preset 1.
    EXPECT_EQ(imageAt(7), before[1]);
    EXPECT_EQ(rig.unit.getPresetName(9).trim(), "Both");
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
    {
        if (i != 3 && i != 5 && i != 7 && i != 9)
        {
            EXPECT_EQ(imageAt(i), before[(size_t) i]) << "location " << i << " was not flagged";
        }
    }
    EXPECT_TRUE(view.willRefreshNames());
}

TEST_F(ManageTraffic, NothingFlaggedSaysSoAndSendsNothing)
{
    open();
    view.save();
    EXPECT_EQ(dialogs.openQuestions(), 0);
    ASSERT_EQ(dialogs.alerts().size(), 1);
    // Gives a wrongly started request the chance to go out. Without these ticks an empty wire
    // would prove little.
    settle();
    EXPECT_TRUE(wire().isEmpty());
}

// The unit ignores the store command, so the save runs into its time-out. The view has to end in a
// usable state: sounding, hold released, controls enabled, and the change still flagged for
// another try.
TEST_F(ManageTraffic, ATimeOutUnmutesReleasesAndKeepsTheLocationFlaggedAndNamed)
{
    open();
    setSlot(4, PresetBankSlot::nameChanged, "Lost");
    rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_SAVE_PATCH});
    saveAll();

    EXPECT_EQ(view.getTraffic().getSaveState(), PresetBankTraffic::SaveState::idle);
    EXPECT_FALSE(rig.unit.isMuted()) << "the unit is left sounding";
    EXPECT_FALSE(rig.manager->isSuppressionHeldBy(&view.getTraffic()));
    EXPECT_FALSE(rig.manager->suppressResync);
    EXPECT_TRUE(view.areControlsEnabled());
    EXPECT_TRUE(view.getSaveButton().isEnabled());
    EXPECT_EQ(view.getBankImage().getFlags(4), PresetBankSlot::nameChanged);
    EXPECT_EQ(view.getFailedLocations(), juce::Array<int>{4});
    EXPECT_EQ(numberColourOf(view, 4), BankManagerListContent::failedNumberColour);
    const auto alerts = dialogs.alerts();
    ASSERT_FALSE(alerts.isEmpty());
    // Index 4 appears to the user as number 5. The last alert is the one examined, since it
    // reports the outcome of the save.
    EXPECT_TRUE(alerts[alerts.size() - 1].contains("Location 5")) << alerts.joinIntoString("\n");

    // Saving again writes it once the unit answers.
    rig.unit.clearFaults();
    // No new edit is made before this save. It works only because the failed location kept its
    // flag and its name.
    saveAll();
    EXPECT_EQ(view.getBankImage().getFlags(4), 0);
    EXPECT_EQ(rig.unit.getPresetName(4).trim(), "Lost");
}

// Two callers share one manager that runs a single preset write at a time. The view has to wait
// for the other run, must not take that run's end for its own, and may release only its own
// suppression hold.
TEST_F(ManageTraffic, AnotherCallersRunIsWaitedForAndNeitherTakesTheOthersEnd)
{
    open();
    setSlot(4, PresetBankSlot::nameChanged, "Mine");
    setSlot(6, PresetBankSlot::nameChanged, "Mine too");

    // The exchange's device side writes location 20 while Save starts.
    int otherHolder = 0;
    // The address of the local serves as the identity of the holder, so this hold can be told from
    // the one the view takes for its save.
    rig.manager->holdSuppression(&otherHolder);
    const juce::String otherName("Theirs");
    // A started run returns a number other than 0. The deliveries carry the same number, which is
    // how the ends are told apart below.
    const auto otherRun = rig.manager->start(ManagePresetArgs{20, {}, otherName});
    ASSERT_NE(otherRun, 0u);
    int otherEnds = 0, otherEndsOfOthers = 0;
    rig.onDelivery = [&](const DeliveredNotification& d)
    {
        // Other requests and other phases are delivered here as well. Counting only the ends of
        // preset writes makes the expected totals exact: 1 for this run and 2 for locations 4 and
        // 6.
        if (! d.event.is(requestManagePreset, RequestPhase::end))
            return;
        if (d.event.run == otherRun)
            ++otherEnds;
        else
            ++otherEndsOfOthers;
    };
    // While the write to 20 is running, a second start is refused with 0 instead of being queued.
    // The view's save meets the same refusal and has to try again later.
    EXPECT_EQ(rig.manager->start(ManagePresetArgs{21, {}, otherName}), 0u) << "one run at a time";

    view.save();
    ASSERT_TRUE(dialogs.answer(true));
    rig.tickUntil(
        [this]
        { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
        20000);

    EXPECT_EQ(otherEnds, 1);
    EXPECT_EQ(otherEndsOfOthers, 2) << "the view's two writes";
    EXPECT_EQ(rig.unit.getPresetName(20).trim(), "Theirs");
    EXPECT_EQ(rig.unit.getPresetName(4).trim(), "Mine");
    EXPECT_EQ(rig.unit.getPresetName(6).trim(), "Mine too");
    EXPECT_EQ(numberColourOf(view, 4), BankManagerListContent::savedNumberColour);
    EXPECT_EQ(numberColourOf(view, 6), BankManagerListContent::savedNumberColour);
    // The write that waited reads its location again first: the store it
    // waited for may have gone there. The other's location, which the view
    // holds no change for, is read so its cell follows.
    EXPECT_EQ(
        wire().joinIntoString(" "),
        "mute0 read4 recall20 name save20 read4 read20 recall4 name save4 read4 read6 recall6 name save6 read6 mute1");
    EXPECT_FALSE(rig.manager->isSuppressionHeldBy(&view.getTraffic()));
    EXPECT_TRUE(rig.manager->isSuppressionHeldBy(&otherHolder)) << "the view releases only its own hold";
    // The flag stays set as long as one hold is left. It drops only when the other holder lets go
    // as well.
    EXPECT_TRUE(rig.manager->suppressResync);
    rig.manager->releaseSuppression(&otherHolder);
    EXPECT_FALSE(rig.manager->suppressResync);
}

// The unit takes the store but keeps something different, which only the read after it can reveal.
// One bad location must not stop the ones that follow.
TEST_F(ManageTraffic, AUnitThatStoresSomethingElseIsReportedNotGreenAndTheSaveGoesOn)
{
    open();
    setSlot(6, PresetBankSlot::nameChanged, "Wanted");
    setSlot(8, PresetBankSlot::contentReplaced, {}, rig.unit.getPresetDump(1));
    // With 0 and 1 the fault hits the first store and then is used up: location 6 goes wrong and
    // location 8 is written as asked.
    rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 0, 1});
    saveAll();

    EXPECT_EQ(view.getFailedLocations(), juce::Array<int>{6});
    EXPECT_EQ(numberColourOf(view, 6), BankManagerListContent::failedNumberColour);
    EXPECT_EQ(view.getBankImage().getFlags(6), PresetBankSlot::nameChanged);
    EXPECT_EQ(numberColourOf(view, 8), BankManagerListContent::savedNumberColour);
    EXPECT_EQ(view.getBankImage().getFlags(8), 0);
    EXPECT_TRUE(dialogs.alerts().joinIntoString("\n").contains("Location 7"));
    EXPECT_FALSE(rig.unit.isMuted());
}

TEST_F(ManageTraffic, ADumpTheTranslatorRefusesIsReportedAndNeverSent)
{
    open();
    juce::MemoryBlock broken = rig.unit.getPresetDump(1);
    // Half a dump can't be translated into a preset. The refusal has to come before anything is
    // sent, so the expected wire holds no recall of location 2.
    broken.setSize(broken.getSize() / 2);
    setSlot(2, PresetBankSlot::contentReplaced, {}, broken);
    setSlot(3, PresetBankSlot::nameChanged, "Fine");
    saveAll();

    EXPECT_EQ(wire().joinIntoString(" "), "mute0 read3 recall3 name save3 read3 mute1");
    EXPECT_EQ(view.getFailedLocations(), juce::Array<int>{2});
    EXPECT_EQ(view.getBankImage().getFlags(2), PresetBankSlot::contentReplaced);
    // Location 3 is the number of index 2, the refused one. Index 3, which was saved, would be
    // called Location 4.
    EXPECT_TRUE(dialogs.alerts().joinIntoString("\n").contains("Location 3"));
}

// Reads the sources of a copy job into the bank image. Dumps already held are not requested again,
// and the finisher is called once for each job.
TEST_F(ManageTraffic, TheReaderAsksBeyondTenLocationsAndNeverReadsAHeldDumpTwice)
{
    open();
    int finished = 0;
    view.setJobFinisher([&](const BankManagerListContent::Job&) { ++finished; });

    struct Case
    {
        int sources;
        bool asks;
    };
    // The second round asks although ten of its eleven locations are already held. The question
    // thus depends on the number of sources in the job, not on how many still have to be read.
    for (const auto c : {Case{10, false}, Case{11, true}})
    {
        rig.clearSent();
        // Drops the boxes of the round before, so that openQuestions() counts only what this job
        // opens.
        dialogs.boxes.clear();
        BankManagerListContent::Job job;
        job.operation = BankManagerListContent::Operation::copy;
        for (int i = 0; i < c.sources; ++i)
            job.sources.add(20 + i);
        view.readFor(job);
        EXPECT_EQ(dialogs.openQuestions(), c.asks ? 1 : 0) << c.sources;
        if (c.asks)
            dialogs.answer(true);
        settle(5000);
        EXPECT_EQ(finished, c.sources == 10 ? 1 : 2);
        const auto w = wire();
        EXPECT_EQ(w[0], "mute0");
        // Round one needs 10 reads and 2 mutes, which makes 12 entries. Round two reads only
        // location 30 and has 1 + 2 = 3.
        EXPECT_EQ(w[w.size() - 1], "mute1");
        // The first ten are held from the first round.
        EXPECT_EQ(w.size(), (c.sources == 10 ? 10 : 1) + 2) << w.joinIntoString(" ");
        for (int i = 0; i < c.sources; ++i)
            EXPECT_EQ(view.getBankImage().getSlot(20 + i)->dump, rig.unit.getPresetDump(20 + i)) << i;
    }

    // All held: no request, finished at once.
    rig.clearSent();
    view.readFor({BankManagerListContent::Operation::copy, {20, 21}, -1, {}, {}});
    // Checked before any tick has run: with nothing to read, the job finishes inside readFor() and
    // the unit isn't even muted.
    EXPECT_EQ(finished, 3);
    settle();
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_FALSE(rig.unit.isMuted());
}

TEST_F(ManageTraffic, OpeningRecallsTheCurrentPresetAndPlacesGridAndProgressBar)
{
    // The window's bar, which the overlay would hide unless it takes it in.
    juce::Component window, progress, other;
    // Added before its sibling, so its child index is 0. Put back at the end it would get 1, which
    // the last check would notice.
    window.addAndMakeVisible(progress);
    window.addAndMakeVisible(other);
    progress.setBounds(400, 300, 300, 20);
    view.setProgressBar(&progress);
    settings.promptManagerLoad = true; // as a fresh settings file has it: the opening with its note
    view.open(pointers, 12, true);

    int used = 0;
    for (auto* cell : view.getGrid().getCells())
        used += cell->isEmpty() ? 0 : 1;
    EXPECT_EQ(used, 128);
    EXPECT_EQ(view.getGrid().getColumnCount(128), 6);
    // Six columns of 24 rows give 144 places for 128 presets, so some places stay free.
    EXPECT_EQ(view.getGrid().getRowsPerColumn(128), 24);
    EXPECT_TRUE(view.getGrid().getCell(12)->isCurrent());
    EXPECT_EQ(dialogs.alerts().size(), 1) << "the backup warning";
    // No tick has run yet. The request is therefore still active, and settle() below lets it
    // finish before the view closes.
    EXPECT_TRUE(rig.manager->isRequestActive(requestChangePreset));
    EXPECT_NE(progress.getBounds(), juce::Rectangle<int>(400, 300, 300, 20));
    EXPECT_GE(progress.getY(), 600);
    EXPECT_EQ(progress.getParentComponent(), &view) << "drawn above the view's status line";

    settle();
    view.close();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(progress.getBounds(), juce::Rectangle<int>(400, 300, 300, 20));
    EXPECT_EQ(progress.getParentComponent(), &window);
    EXPECT_EQ(window.getIndexOfChildComponent(&progress), 0) << "back in its place among its siblings";
}

TEST_F(ManageTraffic, TheSplitterComesFromTheSetting)
{
    struct Case
    {
        double stored;
        double expected;
    };
    // From 0 up to a sensible share of the width the stored value is used, and 0 hides the
    // browser. Values outside, such as 1.5 and -1.0, are replaced by 0.28, and closing writes that
    // back to the setting.
    for (const auto c : {Case{0.0, 0.0}, Case{0.5, 0.5}, Case{1.5, 0.28}, Case{-1.0, 0.28}})
    {
        // The stored width under test.
        settings.browserSplitterPreset = c.stored;
        open();
        EXPECT_NEAR(view.getBrowserSplitterProportion(), c.expected, 0.01) << c.stored;
        EXPECT_EQ(view.getBrowserList().getWidth() == 0, c.expected == 0.0) << c.stored;
        view.close();
        EXPECT_NEAR(settings.browserSplitterPreset, c.expected, 0.01) << "stored back at close";
    }
}

// Closing depends on what happened while the view was open: nothing, a load, unsaved changes, or
// news from the unit. The cases run one after another on the same view, each from a new opening.
TEST_F(ManageTraffic, ClosingRestoresTheUnitAsEachCaseAsks)
{
    // Nothing modified: the location marked current is recalled.
    open(12);
    view.close();
    EXPECT_EQ(dialogs.openQuestions(), 0);
    settle();
    EXPECT_EQ(wire().joinIntoString(" "), "recall12");

    // After a Load of location 30, close recalls 30.
    open(12);
    view.getGrid().setCellSelected(30, true, true, false);
    view.loadSelected();
    settle();
    EXPECT_EQ(rig.unit.getCurrentPreset(), 30);
    // Removes the messages of the load, so that the recall of 30 seen below can come only from
    // closing.
    rig.clearSent();
    view.close();
    settle();
    EXPECT_EQ(wire().joinIntoString(" "), "recall30");

    // A modified location: the question, and Cancel keeps the view.
    open(1);
    setSlot(2, PresetBankSlot::nameChanged, "X");
    view.close();
    ASSERT_EQ(dialogs.openQuestions(), 1);
    dialogs.answer(false);
    EXPECT_TRUE(view.isVisible());
    view.close();
    dialogs.answer(true);
    EXPECT_FALSE(view.isVisible());

    // A confirmed reaction to the unit: the names are read again and the
    // unit's preset loaded.
    open(1);
    // Goes one millisecond past the span in which news may be taken for the echo of the view's own
    // requests. Inside that span the reaction tested here might not come.
    rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    view.handleUnitNews(UnitNewsEvent::resynced);
    dialogs.answer(true);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.getViewState(), BankManagerListContent::viewCloseAndReload);
    // Both requests are started by the confirmed close itself. No tick has run since, so neither
    // can have finished.
    EXPECT_TRUE(rig.manager->isRequestActive(requestRefreshPresetNames));
    EXPECT_TRUE(rig.manager->isRequestActive(requestLoadPreset));
}

TEST_F(ManageTraffic, ClosingMidSaveAsksAndCancelGoesOnWhileOkLeavesTheRestUnsaved)
{
    for (const bool ok : {false, true})
    {
        // The names differ between the rounds, One0 and then One1. With equal names the unit would
        // already hold them in round two, and the wait for location 3 would end before the save
        // had begun.
        const juce::String one = "One" + juce::String((int) ok), two = "Two" + juce::String((int) ok);
        open();
        setSlot(3, PresetBankSlot::nameChanged, one);
        setSlot(4, PresetBankSlot::nameChanged, two);
        view.save();
        dialogs.answer(true);
        // Stops ticking as soon as location 3 is stored, which leaves location 4 unwritten and the
        // save in the middle of its work.
        rig.tickUntil([&] { return rig.unit.getPresetName(3).trim() == one; }, 2000);
        view.close();
        ASSERT_EQ(dialogs.openQuestions(), 1);
        EXPECT_FALSE(view.getTraffic().areOutputsMuted()) << "the unit sounds while the question is open";
        dialogs.answer(ok);
        rig.tickUntil(
            [this]
            { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
            5000);
        // Cancel lets the save go on, so 4 gets its new name. OK ends it there, and 4 keeps what
        // it had.
        EXPECT_EQ(rig.unit.getPresetName(4).trim() == two, ! ok) << ok;
        EXPECT_EQ(view.isVisible(), ! ok);
        EXPECT_FALSE(rig.unit.isMuted());
        EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
        // After Cancel the view is still open with its save completed. It is closed here without
        // an answer, since no change is left to ask about, and the next round starts from a closed
        // view.
        if (view.isVisible())
        {
            view.close();
            settle();
        }
    }
}

TEST_F(ManageTraffic, UnpluggingClosesWithoutQuestionsOrRequests)
{
    open();
    setSlot(3, PresetBankSlot::nameChanged, "One");
    rig.unplug();
    rig.engine->refreshPortLists();
    rig.clock.advance(1001);
    rig.tick();
    ASSERT_FALSE(rig.connected());
    // This test doesn't connect the rig's link state to the view, so the loss is passed on by
    // hand.
    view.setConnected(false);
    EXPECT_FALSE(view.isVisible());
    // Location 3 is still flagged, which would normally make closing ask. With the link gone the
    // question is left out, and so is the recall.
    EXPECT_EQ(dialogs.openQuestions(), 0);
    EXPECT_FALSE(rig.manager->isRequestActive(requestRecallPreset));
}

TEST_F(ManageTraffic, AuditionSendsTheSelectedEntryOnlyWithATargetInTheGrid)
{
    // With -1 no cell is current. As none is selected either, the first audition has an entry to
    // send but no target.
    open(-1);
    juce::TemporaryFile file(".syx");
    const auto dump = rig.unit.getPresetDump(9);
    scanfiles::write(file.getFile(), dump);
    ASSERT_NE(scanfiles::listFile(view.getBrowserList().getPresetEntries(), file.getFile(),
                                  static_cast<const uint8_t*>(dump.getData())[4]),
              nullptr);
    view.getBrowserList().sortEntries(BrowserListComponent::unsorted);
    view.getBrowserList().setCellSelected(0, true);

    view.auditionSelectedEntry();
    EXPECT_FALSE(rig.manager->isRequestActive(requestPastePreset)) << "no cell selected or current";
    EXPECT_FALSE(view.isAuditioning());

    // The grid selection is the only thing changed since the refused attempt, so it alone decides
    // whether the paste starts.
    view.getGrid().setCellSelected(2, true, true, false);
    view.auditionSelectedEntry();
    EXPECT_TRUE(rig.manager->isRequestActive(requestPastePreset));
    EXPECT_TRUE(view.isAuditioning());
    settle();
    EXPECT_FALSE(view.isAuditioning());
}

// Changes the length of the first frame in a file and follows the file from the listing to the
// unit. Frames that are too short keep the file out of the pane, while extra bytes must neither
// change the result nor be sent as a broken frame.
TEST_F(ManageTraffic, AnAuditionedFileReachesTheEditBufferWholeAndOneWhoseFirstFrameIsCutShortIsNotOffered)
{
    struct Case
    {
        const char* what;
        int change; // payload bytes removed (< 0) or added before the checksum
        bool offered;
        int picked; // each row another preset, so the edit buffer shows what came
    };
    const Case cases[] = {
        {"standard length", 0, true, 9},
        {"two bytes long", 2, true, 11},
        {"one byte short", -1, false, 12},
        {"two bytes short", -2, false, 13},
    };
    open(-1);
    view.getGrid().setCellSelected(2, true, true, false);
    auto& pane = view.getBrowserList();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto good = rig.unit.getPresetDump(c.picked);
        const auto* bytes = static_cast<const uint8_t*>(good.getData());
        // Ends on the byte just before the first 0xF7, the end mark of a SysEx message. With 0xF7
        // at index 9 it stops at 8.
        size_t firstEnd = 0; // the first frame's checksum
        while (bytes[firstEnd + 1] != 0xF7)
            ++firstEnd;
        std::vector<uint8_t> odd(bytes, bytes + good.getSize());
        // Works on the bytes in front of the checksum and leaves the checksum itself in place.
        // With firstEnd at 8, a change of -2 removes bytes 6 and 7, while +2 inserts two bytes at
        // 8 and moves the checksum to 10.
        if (c.change < 0)
            odd.erase(odd.begin() + (std::ptrdiff_t) firstEnd + c.change, odd.begin() + (std::ptrdiff_t) firstEnd);
        else
            odd.insert(odd.begin() + (std::ptrdiff_t) firstEnd, (size_t) c.change, (uint8_t) 0x11);
        juce::TemporaryFile file(".syx");
        scanfiles::write(file.getFile(), juce::MemoryBlock(odd.data(), odd.size()));
        // Empties the pane first, so that entry 0 selected below is the file of this row and not
        // the one before.
        pane.getPresetEntries().clear();
        const bool listed = scanfiles::listFile(pane.getPresetEntries(), file.getFile(), bytes[4]) != nullptr;
        // The pane offers no such file to audition.
        ASSERT_EQ(listed, c.offered);
        if (! listed)
            continue;
        pane.sortEntries(BrowserListComponent::unsorted);
        pane.setCellSelected(0, true);

        const auto before = rig.unit.getPresetImage(SimulatedUnit::editBuffer);
        // If the edit buffer already held the picked preset, the comparison after the audition
        // would pass without anything being sent.
        ASSERT_NE(before, rig.unit.getPresetImage(c.picked));
        rig.clearSent();
        rig.notifier.warnings.clear();
        pane.performMenuCommand(CommandId::browserAudition);
        settle();

        int presetFrames = 0;
        for (const auto& m : rig.sent)
        {
            EXPECT_TRUE(isWholeFrameOfOurs(m.data(), m.size()));
            const int function = functionOf(m);
            // Each comparison adds 0 or 1, so start, data and end frames are counted together and
            // other messages, though checked for wholeness, don't count.
            presetFrames +=
                function == SYSEX_PATCH_START || function == SYSEX_PATCH_DATA || function == SYSEX_PATCH_END;
        }
        EXPECT_EQ(presetFrames, 34);
        EXPECT_EQ(rig.unit.getPresetImage(SimulatedUnit::editBuffer), rig.unit.getPresetImage(c.picked));
        EXPECT_TRUE(rig.notifier.warnings.empty());
        EXPECT_FALSE(view.isAuditioning());
    }
}

TEST_F(ManageTraffic, SavedNumbersShowGreenFailedOnesRedWithTheirDotBesideTheSplitter)
{
    // A narrower pane than the default, so the dot beside the splitter is at a known place.
    settings.browserSplitterPreset = 0.28;
    view.loadSkin(builtInSkin());
    // Numbered as the editor lists them: bank letter, digit and a blank.
    entries[1]->numberText = "A2 ";
    open();
    setSlot(0, PresetBankSlot::nameChanged, "Kept");
    setSlot(1, PresetBankSlot::nameChanged, "Lost");
    // Here the values 1 and 1 let the first store pass and spoil the second, so location 0 is
    // saved and location 1 fails.
    rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 1, 1});
    saveAll();
    ASSERT_EQ(view.getFailedLocations(), juce::Array<int>{1});
    // The entry's number text ends in a blank, yet the message has the colon right after A2. The
    // blank must have been trimmed.
    EXPECT_TRUE(view.getStatusText().contains("not saved: Location A2: the unit holds")) << view.getStatusText();

    const auto shot = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    auto& grid = view.getGrid();
    // Converts a cell's area to the view's coordinates. The snapshot covers the view at scale 1,
    // so these are also pixel positions in the image.
    auto cellArea = [&](int location)
    { return view.getLocalArea(grid.getCell(location), grid.getCell(location)->getLocalBounds()); };
    const auto saved = cellArea(0), failed = cellArea(1);
    // A cell is looked at in two strips of 14 pixels. For a cell starting at x = 100 the dot is
    // sought in 100 to 113 and the number in 114 to 127, so the red of one can't be counted for
    // the other.
    const auto numberOf = [](juce::Rectangle<int> cell) { return cell.withTrimmedLeft(14).withWidth(14); };
    const auto dotOf = [](juce::Rectangle<int> cell) { return cell.withWidth(14); };
    const juce::Colour green(BankManagerListContent::savedNumberColour),
        red(BankManagerListContent::failedNumberColour);
    // The skin's dot is the theme's stop red, a shade apart from the number.
    const auto dot = grid.getLook().markImage.getPixelAt(grid.getLook().markImage.getWidth() / 2,
                                                         grid.getLook().markImage.getHeight() / 2);

    EXPECT_GT(pixelsNear(shot, numberOf(saved), green), 0) << "the saved number is green";
    EXPECT_EQ(pixelsNear(shot, numberOf(saved), red), 0);
    EXPECT_GT(pixelsNear(shot, numberOf(failed), red), 0) << "the failed number is red";
    EXPECT_GT(pixelsNear(shot, dotOf(failed), dot, 10), 10) << "the failed location keeps its red dot";
    EXPECT_EQ(pixelsNear(shot, dotOf(saved), dot, 10), 0) << "a saved location has none";

    const auto splitter = view.getBrowserSplitter().getBounds();
    EXPECT_GT(splitter.getX(), 27);
    EXPECT_EQ(grid.getX(), splitter.getRight());
    EXPECT_EQ(view.getBrowserList().getRight(), splitter.getX() - 2);
    const auto middle = shot.getPixelAt(splitter.getCentreX(), splitter.getCentreY());
    // Compares the middle of the splitter with a point to the right of the grid. Equal colours
    // would mean that only background was painted there.
    EXPECT_NE(middle.getARGB(), shot.getPixelAt(grid.getRight() + 10, grid.getY() + 10).getARGB())
        << "the splitter is drawn";
    // Writes the picture only when the variable is set. The checks above don't depend on it, and a
    // file that can't be opened is skipped.
    if (auto* dir = std::getenv("KR5_TEST_TMP"))
    {
        juce::File out = juce::File(dir).getChildFile("manage-view.png");
        out.getParentDirectory().createDirectory();
        juce::FileOutputStream stream(out);
        if (stream.openedOk())
        {
            // A JUCE file stream opens an existing file at its end. Going back to 0 and truncating
            // replaces an older picture instead of appending to it.
            stream.setPosition(0);
            stream.truncate();
            juce::PNGImageFormat().writeImageToStream(shot, stream);
        }
    }
}

TEST_F(ManageTraffic, CommandSSavesAndEscapeClosesWhileOtherKeysPassOn)
{
    open();
    setSlot(3, PresetBankSlot::nameChanged, "Key");
    // Returning false leaves the key to other handlers. Only the combination with the command
    // modifier is taken as Save.
    EXPECT_FALSE(view.keyPressed(juce::KeyPress('s'))) << "s alone is not Save";
    EXPECT_EQ(dialogs.openQuestions(), 0);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_EQ(dialogs.openQuestions(), 1) << "Save asks first";
    // Declining the save must leave the change flagged, and the Escape check below relies on it:
    // without a change, closing wouldn't ask.
    dialogs.answer(false);
    EXPECT_EQ(view.getBankImage().getFlags(3), PresetBankSlot::nameChanged);

    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_EQ(dialogs.openQuestions(), 1) << "unsaved changes: close asks";
    dialogs.answer(true);
    EXPECT_FALSE(view.isVisible());
}

namespace
{
// The cable pulled and put back, as the engine's port check sees it.
void pullCable(RequestRig& rig)
{
    rig.unplug();
    rig.engine->refreshPortLists();
    // The change of ports is noticed by a check that runs on the rig's clock, so time has to pass
    // before the tick. Without the step of just over a second the tick might not look at the
    // ports.
    rig.clock.advance(1001);
    rig.tick();
}

void putCableBack(RequestRig& rig)
{
    rig.plugIn();
    rig.engine->refreshPortLists();
    rig.clock.advance(1001);
    rig.tick();
}
} // namespace

// The cable is lost while the unit is muted, so the unmute can't reach it. The view must remember
// this after closing and send the unmute when the link returns, or tell the user if the unit
// doesn't answer.
TEST_F(ManageTraffic, AUnitLeftMutedByALostLinkIsUnmutedOnceTheLinkIsBackOrTheUserIsTold)
{
    // Connects the link state to the view, so that losing the cable closes it and the return of
    // the cable starts the unmute without help from the test.
    rig.onLinkState = [this](bool up) { view.setConnected(up); };
    view.setJobFinisher([](const BankManagerListContent::Job&) {});
    struct Case
    {
        const char* what;
        bool save;
        bool unitAnswersUnmute;
    };
    const Case cases[] = {
        {"link lost during a Save", true, true},
        {"link lost during a read", false, true},
        {"the unit does not answer the unmute", true, false},
    };
    for (const auto& c : cases)
    {
        open();
        // What the case before kept is offered once the unit is read: declined.
        rig.tickUntil([this] { return view.getTraffic().isIdle() && rig.manager->isIdle(); }, 5000);
        // answer() returns false once no question is open, so this declines however many are
        // waiting.
        while (dialogs.answer(false))
        {
        }
        dialogs.boxes.clear();
        if (c.save)
        {
            setSlot(3, PresetBankSlot::nameChanged, "One");
            setSlot(4, PresetBankSlot::nameChanged, "Two");
            view.save();
            ASSERT_TRUE(dialogs.answer(true)) << c.what;
        }
        else
        {
            // Clears the selection and then adds locations 20 to 25. Six sources stay below the
            // number at which the reader asks, which is why this branch has no question to answer.
            view.getGrid().setCellSelected(-1, false, true, false);
            for (int l = 20; l < 26; ++l)
                view.getGrid().setCellSelected(l, true, false, false);
            ASSERT_TRUE(view.keyPressed(juce::KeyPress('C', juce::ModifierKeys::commandModifier, 0)));
        }
        // The cable goes once the unit is muted and the first location is
        // under way.
        rig.link->unplugAfter(3);
        rig.tickUntil([this] { return ! rig.link->isPluggedIn(); }, 2000);
        // The precondition of the whole case. If the cable had gone before the mute, the later
        // checks would pass without testing anything.
        ASSERT_TRUE(rig.unit.isMuted()) << c.what;
        pullCable(rig);
        rig.tickUntil([this] { return ! view.isVisible() && rig.manager->isIdle(); }, 3000);
        ASSERT_FALSE(view.isVisible()) << c.what;
        EXPECT_TRUE(rig.unit.isMuted()) << c.what << ": nothing reaches the unit without its link";

        // Set only after the link is lost, so the mute at the start was still answered and only
        // the unmute meets a silent unit.
        if (! c.unitAnswersUnmute)
            rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_MUTE});
        rig.clearSent();
        dialogs.boxes.clear();
        putCableBack(rig);
        // Ends on either outcome, the unit sounding or an alert shown. Waiting for the unmute
        // alone would use up the limit in the case where the unit stays silent.
        rig.tickUntil([this] { return ! rig.unit.isMuted() || dialogs.alerts().size() > 0; }, 15000);
        rig.tickUntil([this] { return rig.manager->isIdle(); }, 5000);
        EXPECT_EQ(rig.unit.isMuted(), ! c.unitAnswersUnmute) << c.what;
        // The unmute has to be sent in the third case too. There it is the answer that fails, not
        // the attempt.
        EXPECT_TRUE(wire().contains("mute1")) << c.what << ": " << wire().joinIntoString(" ");
        const auto told = dialogs.alerts().joinIntoString("\n");
        if (c.unitAnswersUnmute)
        {
            EXPECT_FALSE(told.contains("muted")) << c.what << ": " << told;
        }
        else
        {
            EXPECT_TRUE(told.contains("may still be silent")) << told;
            // The next time the link comes back it is tried again.
            rig.unit.clearFaults();
            pullCable(rig);
            putCableBack(rig);
            rig.tickUntil([this] { return ! rig.unit.isMuted() && rig.manager->isIdle(); }, 5000);
            EXPECT_FALSE(rig.unit.isMuted()) << c.what;
        }
        rig.tickUntil([this] { return rig.manager->isIdle(); }, 5000);
    }
}

// After a save, the unit's own reports must not make the view ask, but a store made at the panel
// soon afterwards must. In both cases a copy of the location has to carry what the unit holds now,
// not what the view wrote.
TEST_F(ManageTraffic, AStoreAtThePanelSoonAfterASaveIsToldFromTheSavesOwnEcho)
{
    rig.onUnitNews = [this](UnitNewsEvent news) { view.handleUnitNews(news); };
    // Renames through the grid, as a user would, instead of calling setSlot(). The text goes into
    // the cell first, then the commit is announced and the held event delivered. Settling lets any
    // request this causes finish.
    auto rename = [this](int location, const juce::String& name)
    {
        auto& grid = view.getGrid();
        grid.setCellSelected(location, true, true, false);
        grid.getCell(location)->setTexts(grid.getCell(location)->getNumberText(), name);
        grid.cellNameCommitted(grid.getCell(location));
        grid.deliverPendingEvent();
        settle();
    };
    // Waits for the view's traffic as well as the manager, because a copy may first have to read
    // its source and the next key must find it there.
    auto key = [this](int code)
    {
        EXPECT_TRUE(view.keyPressed(juce::KeyPress(code, juce::ModifierKeys::commandModifier, 0)));
        rig.tickUntil([this] { return rig.manager->isIdle() && view.getTraffic().isIdle(); }, 5000);
    };
    struct Case
    {
        const char* what;
        std::function<void(SimulatedUnit&)> atThePanel;
        bool asks;
    };
    const Case cases[] = {
        {"a preset recalled and stored at 10",
         [](SimulatedUnit& unit)
         {
             unit.recallFromPanel(30);
             unit.storeFromPanel(10);
         },
         true},
        {"what the unit plays stored at 10", [](SimulatedUnit& unit) { unit.storeFromPanel(10); }, true},
        {"a scene chosen: the unit resyncs but stores nothing",
         [](SimulatedUnit& unit) { unit.selectSceneFromPanel(1); }, false},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        // Names of this round, so that each Save writes both.
        const auto saved = "Saved " + juce::String(++round);
        open();
        rename(10, saved);
        rename(12, "Other " + juce::String(round));
        saveAll();
        ASSERT_EQ(numberColourOf(view, 10), BankManagerListContent::savedNumberColour) << c.what;
        dialogs.boxes.clear();

        // A second later, at the unit's panel.
        rig.clock.advance(1000);
        c.atThePanel(rig.unit);
        // The tick takes the unit's news once the engine has filed it.
        for (int i = 0; i < 3; ++i)
            rig.tick();
        rig.tickUntil([this] { return rig.manager->isIdle() && view.getTraffic().isIdle(); }, 5000);
        // Taken from the unit after the panel action, so it is the name that both the copy and the
        // cells have to show from here on.
        const auto unitName = rig.unit.getPresetName(10).trim();
        ASSERT_EQ(dialogs.openQuestions(), c.asks ? 1 : 0) << c.what;
        if (c.asks)
        {
            // Makes sure the panel store really changed location 10. Otherwise a stale copy in the
            // view couldn't be told from a fresh one.
            ASSERT_NE(unitName, saved) << c.what;
            dialogs.answer(false); // the view stays
        }

        // 10 copied onto 11 and saved: 11 holds what 10 holds now.
        view.getGrid().setCellSelected(-1, false, true, false);
        view.getGrid().setCellSelected(10, true, true, false);
        key('C');
        view.getGrid().setCellSelected(11, true, true, false);
        key('V');
        saveAll();
        // Compares whole images, not just names. A copy made from the dump held since the save
        // would fail here after a store at the panel.
        EXPECT_EQ(imageAt(11), imageAt(10)) << c.what;
        EXPECT_EQ(rig.unit.getPresetName(11).trim(), unitName) << c.what;
        EXPECT_EQ(view.getGrid().getCell(10)->getNameText(), unitName) << c.what;
        EXPECT_EQ(view.getGrid().getCell(11)->getNameText(), unitName) << c.what;
        EXPECT_EQ(numberColourOf(view, 11), BankManagerListContent::savedNumberColour) << c.what;
        view.close();
        // Confirms the question if closing opened one. If none is open, the call just returns
        // false, so it fits both situations.
        dialogs.answer(true);
        settle();
    }
}
