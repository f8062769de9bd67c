#include "RequestRig.h"
#include "midi/SysExFunctions.h"
#include "requests/LocationStore.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Outcome = LocationStore::Outcome;

// The store over the request engine and the simulated unit, driven by the
// editor's tick as in the program.
struct StoreRig
{
    StoreRig()
    {
        rig.followUnitPresetChanges = true;
        rig.connect();
        store.onEnded = [this](const LocationStore::Result& r)
        {
            results.push_back(r);
            heldAtTheEnd = rig.manager->getSuppressionHoldCount();
        };
        rig.onUnitNews = [this](UnitNewsEvent news)
        {
            if (handedOn(news))
                resyncs.push_back(news);
        };
        rig.notifications.clear();
        rig.clearSent();
    }

    void runToTheEnd(int limit = 20000)
    {
        rig.tickUntil([this] { return ! results.empty() && rig.manager->isIdle(); }, limit);
    }

    RequestRig rig;
    LocationStore store{*rig.manager};
    std::vector<LocationStore::Result> results;
    int heldAtTheEnd = -1;
    std::vector<UnitNewsEvent> resyncs;
};
} // namespace

// Written and read back, the location holds what was written: a whole preset,
// a preset under another name, or a new name alone (the unit pads names, which
// is no difference). The store holds the suppression only while it runs.
TEST(LocationStore, AStoreTheUnitCarriesOutEndsStoredWithTheLocationReadBack)
{
    struct Case
    {
        const char* what;
        int from; // the preset whose dump is written; -1: a name alone
        std::optional<juce::String> name;
        juce::String expectedName; // empty: the preset's own
    };
    const Case cases[] = {
        {"a whole preset", 5, std::nullopt, {}},
        {"a preset under another name", 6, juce::String("Loud Lead"), "Loud Lead"},
        {"a name alone", -1, juce::String("  Quiet  "), "Quiet"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreRig s;
        const int location = 70;
        const auto before = s.rig.unit.getPresetImage(location);
        LocationStore::Store what{location, c.from >= 0 ? s.rig.unit.getPresetDump(c.from) : juce::MemoryBlock(),
                                  c.name};
        ASSERT_TRUE(s.store.start(what));
        EXPECT_TRUE(s.rig.manager->isSuppressionHeldBy(&s.store));
        EXPECT_FALSE(s.store.start(what)) << "one store at a time";
        s.runToTheEnd();

        ASSERT_EQ(s.results.size(), 1u);
        const auto& r = s.results[0];
        EXPECT_EQ(r.outcome, Outcome::stored);
        EXPECT_EQ(r.location, location);
        EXPECT_EQ(r.otherPreset, -1);
        EXPECT_TRUE(r.readBack);
        EXPECT_TRUE(r.holdsWritten);
        EXPECT_EQ(r.heldDump, s.rig.unit.getPresetDump(location));
        const auto name = c.expectedName.isNotEmpty() ? c.expectedName : s.rig.unit.getPresetName(c.from).trim();
        EXPECT_EQ(s.rig.unit.getPresetName(location).trim(), name);
        EXPECT_EQ(r.heldName, name);
        if (c.from < 0)
        {
            EXPECT_EQ(s.rig.unit.getPresetImage(location).getSize(), before.getSize());
        }
        EXPECT_EQ(s.rig.sentOf(SYSEX_SAVE_PATCH).size(), 1u);
        EXPECT_EQ(s.heldAtTheEnd, 0) << "the hold is let go before the caller hears the outcome";
        EXPECT_FALSE(s.store.isRunning());
    }
}

// What the unit does meanwhile decides the outcome, never the caller: a
// preset recalled at its panel before the store keeps the store from going
// out; a store the unit acknowledges but keeps otherwise differs; a refused
// store, an unanswered read back and a lost link say so.
TEST(LocationStore, WhatTheUnitDoesDuringTheStoreDecidesItsOutcome)
{
    enum class Meddle
    {
        recallAtThePanel,
        misstore,
        refusedStore,
        silentReadBack,
        unplug
    };
    struct Case
    {
        const char* what;
        Meddle meddle;
        Outcome outcome;
        bool storeSent;
        bool readBack;
    };
    const Case cases[] = {
        {"another preset recalled before the store", Meddle::recallAtThePanel, Outcome::notStored, false, true},
        {"the unit keeps another name than it was given", Meddle::misstore, Outcome::differs, true, true},
        {"the unit refuses the store", Meddle::refusedStore, Outcome::timedOut, true, false},
        {"the unit does not send the location back", Meddle::silentReadBack, Outcome::timedOut, true, false},
        {"the link is lost before the store", Meddle::unplug, Outcome::stoppedByLostLink, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreRig s;
        const int location = 70, recalled = 17;
        const auto own = s.rig.unit.getPresetImage(location);
        const auto download = s.rig.unit.getPresetImage(5);
        if (c.meddle == Meddle::misstore)
            s.rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 0, 1});
        if (c.meddle == Meddle::refusedStore)
            s.rig.unit.addFault({SimulatedUnit::Fault::refuse, SYSEX_SAVE_PATCH});
        if (c.meddle == Meddle::silentReadBack)
            s.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_PATCH_DUMP});
        ASSERT_TRUE(s.store.start({location, s.rig.unit.getPresetDump(5), std::nullopt}));

        // Between the paste and the store.
        s.rig.tickUntil([&] { return s.rig.unit.getPresetImage(SimulatedUnit::editBuffer) == download; });
        ASSERT_TRUE(s.rig.sentOf(SYSEX_SAVE_PATCH).empty());
        if (c.meddle == Meddle::recallAtThePanel)
            s.rig.unit.recallFromPanel(recalled);
        if (c.meddle == Meddle::unplug)
            s.rig.unplug();
        s.runToTheEnd();

        ASSERT_EQ(s.results.size(), 1u);
        const auto& r = s.results[0];
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.readBack, c.readBack);
        EXPECT_FALSE(r.holdsWritten);
        EXPECT_EQ(s.rig.sentOf(SYSEX_SAVE_PATCH).empty(), ! c.storeSent);
        EXPECT_EQ(s.heldAtTheEnd, 0);
        switch (c.meddle)
        {
        case Meddle::recallAtThePanel:
            EXPECT_EQ(r.otherPreset, recalled);
            EXPECT_EQ(s.rig.unit.getPresetImage(location), own) << "the location keeps its own preset";
            EXPECT_EQ(r.heldName, s.rig.unit.getPresetName(location).trim());
            break;
        case Meddle::misstore:
            EXPECT_EQ(r.otherPreset, -1);
            EXPECT_NE(r.heldName, s.rig.unit.getPresetName(5).trim());
            break;
        case Meddle::refusedStore:
            EXPECT_EQ(r.timedOutIn, LocationStore::Phase::writing);
            EXPECT_EQ(s.rig.unit.getPresetImage(location), own);
            break;
        case Meddle::silentReadBack:
            EXPECT_EQ(r.timedOutIn, LocationStore::Phase::checking);
            break;
        case Meddle::unplug:
            break;
        }
    }
}

// The part's own hold is one like the others: a store at the unit's panel
// while it runs reaches the panes once it ended, once.
TEST(LocationStore, AStoreAtTheUnitsPanelDuringTheStoreReachesThePanesAfterIt)
{
    StoreRig s;
    ASSERT_TRUE(s.store.start({70, s.rig.unit.getPresetDump(5), std::nullopt}));
    s.rig.tickUntil([&] { return s.store.getPhase() == LocationStore::Phase::checking; });
    ASSERT_TRUE(s.store.isRunning());
    s.rig.unit.storeFromPanel(30);
    for (int t = 0; t < 5 && s.store.isRunning(); ++t)
        s.rig.tick();
    EXPECT_TRUE(s.resyncs.empty() || ! s.store.isRunning());
    s.runToTheEnd();
    ASSERT_EQ(s.results.size(), 1u);
    // Past the resync window of fresh settings.
    for (int t = 0; t < 120; ++t)
        s.rig.tick();
    // Fresh settings pause on the unit's change once the store is done; the
    // news is handed on when the user resumes.
    EXPECT_TRUE(s.resyncs.empty() || ! s.rig.engine->isPaused());
    if (s.rig.engine->isPaused())
    {
        s.rig.editorTick->requestPauseToggle();
        for (int t = 0; t < 5; ++t)
            s.rig.tick();
    }
    EXPECT_EQ(s.resyncs, std::vector<UnitNewsEvent>{UnitNewsEvent::resynced});
}

// Another caller's store running: a store that waits goes once it ended, one
// that does not is refused and starts nothing.
TEST(LocationStore, AnotherCallersStoreIsWaitedForOrRefused)
{
    for (const bool wait : {true, false})
    {
        SCOPED_TRACE(wait ? "waits" : "refused");
        StoreRig s;
        const int other = 0;
        s.rig.manager->holdSuppression(&other);
        ASSERT_NE(s.rig.manager->start(ManagePresetArgs{20, {}, juce::String("Theirs")}), 0u);
        LocationStore::Store what{21, s.rig.unit.getPresetDump(3), std::nullopt, wait};
        EXPECT_EQ(s.store.start(what), wait);
        s.rig.tickUntil([&] { return s.rig.manager->isIdle() && ! s.store.isRunning(); }, 30000);
        s.rig.manager->releaseSuppression(&other);

        EXPECT_EQ(s.rig.unit.getPresetName(20).trim(), "Theirs");
        EXPECT_EQ(s.results.size(), wait ? 1u : 0u);
        if (wait)
        {
            EXPECT_EQ(s.results[0].outcome, Outcome::stored);
            EXPECT_EQ(s.rig.unit.getPresetImage(21), s.rig.unit.getPresetImage(3));
        }
        EXPECT_EQ(s.rig.sentOf(SYSEX_SAVE_PATCH).size(), wait ? 2u : 1u);
    }
}

// A read-back that comes mixed on the way (a frame late, or every frame
// twice) does not read as a preset: it is asked again, and when it never
// reads the store ends unchecked instead of passing the mixed bytes off as
// what the location holds.
TEST(LocationStore, AReadBackThatDoesNotReadIsAskedAgainAndNeverTakenForTheLocations)
{
    struct Case
    {
        const char* what;
        SimulatedUnit::FaultRule fault;
        Outcome outcome;
    };
    const Case cases[] = {
        {"one frame of the answer late",
         {SimulatedUnit::Fault::delay, SYSEX_PATCH_DUMP, 3, 1, 1.0, 40},
         Outcome::stored},
        {"every answer's frames sent twice", {SimulatedUnit::Fault::duplicate, SYSEX_PATCH_DUMP}, Outcome::timedOut},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreRig s;
        const int location = 70;
        s.rig.unit.addFault(c.fault);
        ASSERT_TRUE(s.store.start({location, s.rig.unit.getPresetDump(5), std::nullopt}));
        s.runToTheEnd(60000);

        ASSERT_EQ(s.results.size(), 1u);
        const auto& r = s.results[0];
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(s.rig.unit.getPresetImage(location), s.rig.unit.getPresetImage(5)) << "the store went out";
        EXPECT_GE(s.rig.sentOf(SYSEX_PATCH_DUMP).size(), 2u) << "asked again";
        if (c.outcome == Outcome::stored)
        {
            EXPECT_TRUE(r.readBack);
            EXPECT_EQ(r.heldDump, s.rig.unit.getPresetDump(location));
        }
        else
        {
            EXPECT_EQ(r.timedOutIn, LocationStore::Phase::checking);
            EXPECT_FALSE(r.readBack);
            EXPECT_TRUE(r.heldDump.isEmpty());
        }
        EXPECT_EQ(s.heldAtTheEnd, 0);
    }
}
