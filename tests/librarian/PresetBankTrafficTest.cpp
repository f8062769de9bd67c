/*
 * Runs PresetBankTraffic against a simulated unit and checks each read or save from three sides:
 * the order of messages on the wire, the flags and dumps left in the bank image, and the calls the
 * listener got. The fixture opens the bank from the unit's names, so a dump arrives once a job or
 * a save reads it. A test then requests a job or flags slots, starts the traffic and ticks until
 * the queues are idle before it compares. Tests that loop share one rig, so they clear the wire,
 * the log and leftover flags between passes.
 */
#include "../requests/RequestRig.h"
#include "ManageWire.h"
#include "SlotEdits.h"
#include "librarian/PresetBankTraffic.h"
#include "midi/PresetTranslator.h"

#include <gtest/gtest.h>

#include <vector>

// The Manage view's traffic with no window: the part over the request engine
// and the simulated unit, a recording listener standing in for the grid.

namespace
{
using Operation = PresetBankTraffic::Operation;

struct Recorder : PresetBankTraffic::Listener
{
    explicit Recorder(const PresetBankImage& image) : bank(image) {}

    void requestSeen(const RequestEvent&) override { ++seen; }
    // Locations count from 0 in code and from 1 in texts: location 2 is reported as "Location 3".
    juce::String locationNumber(int location) const override { return juce::String(location + 1); }
    void readerProgressChanged(const juce::String& text, double) override
    {
        if (text.isNotEmpty())
            progress.add(text);
    }
    void saveProgressChanged(const juce::String& text, double) override
    {
        if (text.isNotEmpty())
            progress.add(text);
    }
    void locationRead(int location, const juce::String& name, bool) override
    {
        // Keeps the index counted from 0, unlike the texts, as in "3:" followed by the name.
        reads.add(juce::String(location) + ":" + name);
    }
    void locationMarked(int location, bool stored) override
    {
        marks.add(juce::String(location) + (stored ? " stored" : " kept"));
    }
    void resultReady(const juce::String& text) override { results.add(text); }
    void failuresReported(const juce::StringArray& lines) override { failures.addArray(lines); }
    void jobReady(const PresetBankTraffic::Job& job) override { ready.push_back(job); }
    void jobWithdrawn() override { ++withdrawn; }
    void saveStopped() override { ++stops; }
    void locationChangedAtUnit(int) override {}
    void storedUnderChange(int location) override { underChange.add(location); }
    void echoChecked(bool) override {}

    const PresetBankImage& bank;
    int seen = 0;
    juce::StringArray progress, reads, marks, results, failures;
    std::vector<PresetBankTraffic::Job> ready;
    int withdrawn = 0;
    int stops = 0;
    juce::Array<int> underChange;
};

// Save takes whatever the bank has flagged, so a flag left behind by one pass would be written in
// the next.
struct TrafficRig : ::testing::Test
{
    TrafficRig()
    {
        rig.followUnitPresetChanges = true;
        rig.connect();
        juce::StringArray names;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            names.add(rig.unit.getPresetName(i).trim());
        bank.open(names);
        traffic.setPresetManager(rig.manager.get());
        traffic.setMidi(rig.engine.get());
        traffic.setListener(&log);
        traffic.begin();
        // Drops what connecting and begin() may have sent, so the wire a test compares holds its
        // own traffic alone.
        rig.clearSent();
    }

    ~TrafficRig() override
    {
        // The listener goes first, so nothing set off by taking the manager away can reach the
        // log.
        traffic.setListener(nullptr);
        traffic.setPresetManager(nullptr);
    }

    void read(const PresetBankTraffic::Job& job)
    {
        traffic.request(job);
        traffic.startReading();
        // Both must be idle: the traffic may have finished with a job while the manager still has
        // requests to complete, and the wire is compared whole.
        rig.tickUntil([this] { return traffic.isIdle() && rig.manager->isIdle(); }, 10000);
    }

    void save()
    {
        traffic.startSave();
        rig.tickUntil([this] { return traffic.isIdle() && rig.manager->isIdle(); }, 20000);
    }

    // A location edited as the view edits it: the name the dump carries
    // unless one is given.
    void setSlot(int location, int32_t flags, const juce::String& name, const juce::MemoryBlock& dump = {})
    {
        editSlot(bank, location, flags, name, dump, (uint8_t) rig.unit.getModel());
    }

    // The order of these members matters. The log and the traffic are built on the bank, so it
    // comes before them; destruction runs backwards, so the traffic goes first and the rig last.
    RequestRig rig;
    PresetBankImage bank;
    Recorder log{bank};
    PresetBankTraffic traffic{bank};
};
} // namespace

TEST_F(TrafficRig, TheReaderFetchesWhatAJobNeedsOnceMutedAndHandsTheJobOver)
{
    struct Case
    {
        const char* what;
        // Operation, sources, target (-1 for none), then the locations that a paste or clear goes
        // over.
        PresetBankTraffic::Job job;
        const char* reads;
    };
    // No location appears in two cases, because a dump held from an earlier case would shorten the
    // expected reads. A target stands for as many locations as there are sources: swapping 20 and
    // 21 with target 30 also needs 30 and 31.
    const Case cases[] = {
        {"copy", {Operation::copy, {3, 4, 5}, -1, {}, {}}, "read3 read4 read5"},
        {"drop copy reads the target too", {Operation::dropCopy, {10}, 12, {}, {}}, "read10 read12"},
        {"swap", {Operation::swap, {20, 21}, 30, {}, {}}, "read20 read21 read30 read31"},
        {"export", {Operation::exportFiles, {40}, -1, {}, {}}, "read40"},
        {"a paste or clear reads what it goes over", {Operation::overwrite, {}, -1, {50, 51}, {}}, "read50 read51"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.clearSent();
        log.ready.clear();
        log.results.clear();
        read(c.job);

        // Compared as one string, so an extra, missing or misplaced message fails, and the mute
        // must enclose all the reads.
        EXPECT_EQ(manageWire(rig).joinIntoString(" "), juce::String("mute0 ") + c.reads + " mute1");
        ASSERT_EQ(log.ready.size(), 1u);
        EXPECT_EQ(log.ready[0].operation, c.job.operation);
        EXPECT_EQ(log.ready[0].sources, c.job.sources);
        EXPECT_EQ(log.ready[0].target, c.job.target);
        // The expected text follows from the word count: "read10 read12" gives "2 presets read",
        // "read40" gives "1 preset read".
        const int count = juce::StringArray::fromTokens(c.reads, false).size();
        EXPECT_EQ(log.results.joinIntoString("|"),
                  juce::String(count) + (count == 1 ? " preset read" : " presets read"));
        for (const auto& word : juce::StringArray::fromTokens(c.reads, false))
        {
            // Skips the four letters of "read", so "read10" gives 10.
            const int location = word.substring(4).getIntValue();
            EXPECT_EQ(bank.getSlot(location)->dump, rig.unit.getPresetDump(location)) << location;
            EXPECT_TRUE(log.reads.contains(juce::String(location) + ":" + rig.unit.getPresetName(location).trim()));
        }
        EXPECT_FALSE(rig.unit.isMuted());
        EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
        EXPECT_FALSE(traffic.isRequested());

        // Held now: the same job again is handed over without a request.
        rig.clearSent();
        read(c.job);
        EXPECT_TRUE(manageWire(rig).isEmpty());
        // The list was not cleared before the second run, so two means one handover for each run.
        EXPECT_EQ(log.ready.size(), 2u);
    }
    EXPECT_EQ(log.withdrawn, 0);
}

TEST_F(TrafficRig, AJobWithdrawnWhileItsReadRunsEndsTheReaderAndLeavesTheUnitSounding)
{
    traffic.request({Operation::copy, {3, 4, 5}, -1, {}, {}});
    traffic.startReading();
    // Nothing has ticked yet, so the withdrawal below surely falls in the middle of the read.
    ASSERT_EQ(traffic.getReadState(), PresetBankTraffic::ReadState::reading);
    traffic.withdraw();
    rig.tickUntil([this] { return rig.manager->isIdle(); }, 10000);

    EXPECT_EQ(log.withdrawn, 1);
    EXPECT_TRUE(log.ready.empty());
    EXPECT_TRUE(traffic.isIdle());
    EXPECT_FALSE(rig.unit.isMuted());
    // The read already under way completes, 4 and 5 are never asked for, and the closing unmute is
    // still sent.
    EXPECT_EQ(manageWire(rig).joinIntoString(" "), "mute0 read3 mute1");
}

TEST_F(TrafficRig, SaveWritesEachFlaggedLocationReadsItBackAndClearsOnlyWhatTheUnitHolds)
{
    setSlot(3, PresetBankSlot::nameChanged, "Renamed");
    setSlot(5, PresetBankSlot::cleared, {});
    setSlot(7, PresetBankSlot::contentReplaced, {}, rig.unit.getPresetDump(1));
    const auto imageOf1 = rig.unit.getPresetImage(1);
    // Location 3 changes by name alone and costs a read up front. 7 and 5 are sent as whole dumps,
    // so they start at the recall. All three end with the read that is compared.
    save();

    // A rename alone reads the location first, so the rest of it is compared
    // too; the emptied location goes last.
    EXPECT_EQ(manageWire(rig).joinIntoString(" "),
              "mute0 read3 recall3 name save3 read3 recall7 dump save7 read7 recall5 dump save5 read5 mute1");
    EXPECT_EQ(log.marks.joinIntoString(","), "3 stored,7 stored,5 stored");
    for (int l : {3, 5, 7})
        EXPECT_EQ(bank.getFlags(l), 0) << l;
    EXPECT_EQ(rig.unit.getPresetName(3).trim(), "Renamed");
    EXPECT_EQ(rig.unit.getPresetName(5).trim(), "");
    EXPECT_EQ(rig.unit.getPresetImage(7), imageOf1);
    EXPECT_EQ(bank.getSlot(3)->dump, rig.unit.getPresetDump(3)) << "what the unit holds after the rename";
    EXPECT_EQ(log.results.joinIntoString("|"), "3 locations written and checked");
    EXPECT_TRUE(log.failures.isEmpty());
    EXPECT_TRUE(traffic.getFailedLocations().isEmpty());
    EXPECT_TRUE(traffic.hasWrittenNames());
    EXPECT_FALSE(rig.unit.isMuted());
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    // Location 5 counted from 1, and third because it is written last, not because of its index.
    EXPECT_TRUE(log.progress.contains("Checking location 6 (3 of 3)..."));
}

TEST_F(TrafficRig, ASaveThatFailsKeepsTheLocationFlaggedAndSaysWhy)
{
    juce::MemoryBlock broken = rig.unit.getPresetDump(1);
    // Half a dump is no longer a whole preset, so it has to be refused before anything is sent.
    broken.setSize(broken.getSize() / 2);
    struct Case
    {
        const char* what;
        std::function<void(TrafficRig&)> arrange;
        // Null leaves the wire unchecked, while an empty string demands that nothing was sent.
        const char* wire;
        const char* failure;
        int stops;
    };
    const Case cases[] = {
        {"a dump that does not read is never sent",
         [&broken](TrafficRig& t) { t.setSlot(2, PresetBankSlot::contentReplaced, "Broken", broken); }, "",
         "Location 3: not written", 0},
        {"the unit stores another name",
         [](TrafficRig& t)
         {
             t.setSlot(2, PresetBankSlot::nameChanged, "Wanted");
             t.rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 0, 1});
         },
         "mute0 read2 recall2 name save2 read2 mute1", "Location 3: the unit holds something other", 0},
        {"the unit does not answer the store",
         [](TrafficRig& t)
         {
             t.setSlot(2, PresetBankSlot::nameChanged, "Lost");
             // With no answer the save cannot go on, so it reports a stop; a wrong name found on
             // reading back only keeps the location flagged.
             t.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_SAVE_PATCH});
         },
         nullptr, "Location 3: the unit did not answer while it was written", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.unit.clearFaults();
        rig.clearSent();
        log.marks.clear();
        log.failures.clear();
        log.stops = 0;
        c.arrange(*this);
        // Taken after arrange(), which sets the flags that the failed save must leave as they are.
        const auto flags = bank.getFlags(2);
        const auto before = rig.unit.getPresetImage(2);
        save();

        if (c.wire != nullptr)
        {
            EXPECT_EQ(manageWire(rig).joinIntoString(" "), c.wire);
        }
        EXPECT_EQ(bank.getFlags(2), flags);
        EXPECT_EQ(traffic.getFailedLocations(), juce::Array<int>{2});
        EXPECT_EQ(log.marks.joinIntoString(","), "2 kept");
        ASSERT_EQ(log.failures.size(), 1);
        EXPECT_TRUE(log.failures[0].startsWith(c.failure)) << log.failures[0];
        EXPECT_EQ(log.stops, c.stops);
        EXPECT_TRUE(log.underChange.isEmpty()) << "no other writer stored there";
        EXPECT_TRUE(traffic.isIdle());
        EXPECT_FALSE(rig.unit.isMuted());
        EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
        // A null wire also becomes an empty juce::String, so the unanswered store is checked here
        // as well as the broken dump.
        if (juce::String(c.wire).isEmpty())
        {
            EXPECT_EQ(rig.unit.getPresetImage(2), before) << "nothing reached the location";
        }
        // Clears the flag the failure kept, so the next case starts from an unedited slot.
        bank.apply(PresetBankEvent::Revert{2});
    }

    // Once the unit answers, Save writes it.
    rig.unit.clearFaults();
    setSlot(2, PresetBankSlot::nameChanged, "Lost");
    save();
    EXPECT_EQ(bank.getFlags(2), 0);
    EXPECT_EQ(rig.unit.getPresetName(2).trim(), "Lost");
    // A location that is written successfully leaves the list of failures.
    EXPECT_TRUE(traffic.getFailedLocations().isEmpty());
}

TEST_F(TrafficRig, AQuestionStopsTheSaveWithTheUnitSoundingAndTheAnswerResumesOrEndsIt)
{
    for (const bool resume : {true, false})
    {
        SCOPED_TRACE(resume ? "resumed" : "ended");
        rig.clearSent();
        for (int l : {3, 4})
            setSlot(l, PresetBankSlot::nameChanged, resume ? "Again" : "Never");
        traffic.startSave();
        ASSERT_EQ(traffic.getSaveState(), PresetBankTraffic::SaveState::writing);
        EXPECT_TRUE(traffic.areOutputsMuted());

        EXPECT_EQ(traffic.askStop(), PresetBankTraffic::Stopped::save);
        // Checked before any tick: the outputs are released by the question itself, not once the
        // running write ends.
        EXPECT_FALSE(traffic.areOutputsMuted()) << "the unit sounds while the question is open";
        rig.tickUntil([this] { return rig.manager->isIdle(); }, 10000);
        EXPECT_EQ(traffic.getSaveState(), PresetBankTraffic::SaveState::stopAsked);
        EXPECT_EQ(bank.getFlags(4), PresetBankSlot::nameChanged) << "the next location waits for the answer";

        // Starts as true so that the check below proves answerStop() set it to false.
        bool readAgain = true;
        // The first argument is true to end the save, and the result says whether it ended.
        EXPECT_EQ(traffic.answerStop(! resume, PresetBankTraffic::Stopped::save, readAgain), ! resume);
        EXPECT_FALSE(readAgain);
        rig.tickUntil([this] { return traffic.isIdle() && rig.manager->isIdle(); }, 20000);
        EXPECT_EQ(bank.getFlags(4), resume ? 0 : PresetBankSlot::nameChanged);
        // Works both ways: resumed, the name must be "Again"; ended, it must not be "Never".
        EXPECT_EQ(rig.unit.getPresetName(4).trim() == (resume ? "Again" : "Never"), resume);
        EXPECT_FALSE(rig.unit.isMuted());
        EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
        // An ended save leaves location 4 flagged, so both edits are undone before the next pass.
        bank.apply(PresetBankEvent::Revert{3});
        bank.apply(PresetBankEvent::Revert{4});
    }
}

TEST_F(TrafficRig, AnotherWritersStoreMakesTheReaderFetchTheLocationAgain)
{
    read({Operation::copy, {6}, -1, {}, {}});
    ASSERT_EQ(bank.getSlot(6)->dump, rig.unit.getPresetDump(6));
    rig.unit.recallFromPanel(9);
    // Puts preset 9 into location 6 from the unit's own panel, so the dump read above no longer
    // matches.
    rig.unit.storeFromPanel(6);
    rig.tickUntil([this] { return rig.manager->isIdle(); }, 10000);
    traffic.forgetEveryKeptDump();
    // An empty dump is what makes the same job send a request again; while it was held, the job
    // would be handed over with none.
    EXPECT_TRUE(bank.getSlot(6)->dump.isEmpty());

    rig.clearSent();
    read({Operation::copy, {6}, -1, {}, {}});
    EXPECT_EQ(manageWire(rig).joinIntoString(" "), "mute0 read6 mute1");
    EXPECT_EQ(bank.getSlot(6)->dump, rig.unit.getPresetDump(6));
}

TEST_F(TrafficRig, NothingIsHeardOnceClosedAndTheUnitSoundsAgain)
{
    setSlot(3, PresetBankSlot::nameChanged, "Half");
    traffic.startSave();
    ASSERT_TRUE(traffic.areOutputsMuted());
    traffic.end(true);
    // Counted after end(), so only events arriving later, from requests still under way, would
    // fail the check.
    const int seen = log.seen;
    rig.tickUntil([this] { return rig.manager->isIdle(); }, 10000);

    EXPECT_EQ(log.seen, seen);
    // The interrupted location is reported neither as stored nor as kept.
    EXPECT_TRUE(log.marks.isEmpty());
    EXPECT_FALSE(rig.unit.isMuted());
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    EXPECT_TRUE(traffic.isIdle());
}
