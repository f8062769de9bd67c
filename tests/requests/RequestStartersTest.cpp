/*
 * Checks what PresetManager::start() does with various arguments, against a simulated unit on
 * virtual ports. A test makes a RequestRig, connects it, which loads the current preset, and
 * starts a request. start() builds the step list and changes the editor's own data at once, while
 * the steps run only as the rig ticks. So the tests look at the request record straight after
 * start(), then tick until the request ends and look at the unit. Starts that must be refused are
 * covered too, as are writes of a whole preset to a location.
 */
#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

// Preset 0 of the simulated unit: 133 122 112 110 / - 118 - -, all on X in
// scene 0; modifier 100 drives parameter 1 of block 133.
namespace
{
std::vector<int32_t> stepsOf(const PresetStateMachine& r)
{
    return std::vector<int32_t>(r.steps.begin(), r.steps.end());
}

// A clipboard holding every value of channel X of a block.
void fillXYClipboard(PresetManager& m, int16_t block)
{
    m.xyBlockId = block;
    m.xyClipboardValues.blockId = block;
    m.xyClipboardSet = 0;
    // Emptied first, so the set ends with exactly one value for each parameter; a paste is refused
    // when one is missing.
    m.xyClipboardValues.clearValues(0);
    for (int p = 0; p < getBlockParamCount((uint16_t) block); ++p)
    {
        ParameterValue v;
        v.blockId = block;
        v.paramId = (int16_t) p;
        m.xyClipboardValues.setValue(0, v);
    }
}
} // namespace

TEST(RequestStarters, StepListsBuiltAtRunTime)
{
    // Both outlive the table, whose lambdas hold them by reference.
    const juce::MemoryBlock data("abc", 3);
    const juce::String name("New");
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(PresetManager&)> start;
        // The expected steps as plain numbers; each list opens with 0 and closes with 1.
        std::vector<int32_t> steps;
        int32_t beginCode;
    };
    const Case cases[] = {
        {"values of a block",
         requestQueryEffectAllParams,
         [](PresetManager& m) {
             m.start(QueryEffectAllParamsArgs{112, false});
         },
         {0, 55, 1},
         60},
        {"values of a block selected on the unit",
         requestQueryEffectAllParams,
         [](PresetManager& m) {
             m.start(QueryEffectAllParamsArgs{112, true});
         },
         {0, 39, 55, 1},
         60},
        {"copy Y of a block on X",
         requestXYClipboard,
         [](PresetManager& m) {
             // The block is on X and Y is wanted, so the 55, 44, 72 of the plain X copy below
             // stand between 76, 13 and 75, 13.
             m.start(XYClipboardCopyArgs{110, true});
         },
         {0, 76, 13, 55, 44, 72, 75, 13, 1},
         78},
        {"copy X of a block on X",
         requestXYClipboard,
         [](PresetManager& m) {
             m.start(XYClipboardCopyArgs{110, false});
         },
         {0, 55, 44, 72, 1},
         78},
        {"paste into Y of a block on X",
         requestXYClipboard,
         [](PresetManager& m)
         {
             // 112 and 113 are blocks of one type, which the paste needs; the clipboard has to be
             // filled before start() looks at it.
             fillXYClipboard(m, 112);
             // Copy and paste share one request, so its codes depend on the arguments: 80 and 81
             // here, 78 and 79 for a copy.
             m.start(XYClipboardPasteArgs{113, true});
         },
         {0, 76, 13, 73, 57, 48, 79, 75, 13, 13, 14, 78, 1},
         80},
        {"X into Y of a block on X",
         requestXYClipboard,
         [](PresetManager& m) {
             // The last two numbers are source and target, 0 for X and 1 for Y.
             m.start(XYCopyStateArgs{110, 0, 1});
         },
         {0, 76, 13, 74, 57, 75, 13, 13, 14, 78, 1},
         80},
        {"Y into X of a block on X",
         requestXYClipboard,
         [](PresetManager& m) {
             m.start(XYCopyStateArgs{110, 1, 0});
         },
         {0, 76, 13, 55, 75, 13, 74, 57, 13, 14, 77, 1},
         80},
        {"write an image to a location",
         requestManagePreset,
         [&](PresetManager& m) {
             // An image without a name: no step 17, which the rename below has in place of 19, 20
             // and the second 97.
             m.start(ManagePresetArgs{70, data, std::nullopt});
         },
         {0, 22, 97, 19, 20, 97, 21, 1},
         106},
        {"rename a location",
         requestManagePreset,
         [&](PresetManager& m) {
             m.start(ManagePresetArgs{200, {}, name});
         },
         {0, 22, 97, 17, 21, 1},
         106},
    };
    for (const auto& c : cases)
    {
        // A new rig per case, so no earlier request is still busy or has left data in the
        // clipboard.
        RequestRig rig;
        rig.connect();
        c.start(*rig.manager);
        const auto& r = rig.manager->getRequest(c.id);
        EXPECT_TRUE(r.active) << c.what;
        EXPECT_EQ(stepsOf(r), c.steps) << c.what;
        EXPECT_EQ(r.required.size(), r.steps.size()) << c.what;
        EXPECT_FALSE(r.required.contains(false)) << c.what;
        EXPECT_EQ(r.beginCode, c.beginCode) << c.what;
        EXPECT_EQ(r.endCode, c.beginCode + 1) << c.what;
    }

    RequestRig rig;
    rig.connect();
    rig.manager->start(ManagePresetArgs{200, {}, name});
    const auto& r = rig.manager->getRequest(requestManagePreset);
    // Location 200 is split into 7-bit parts: 1 * 128 + 72.
    EXPECT_EQ(r.presetHi, 1);
    EXPECT_EQ(r.presetLo, 72);
    EXPECT_EQ(r.argsAs<ManagePresetArgs>()->name.value_or(juce::String()), "New");
    EXPECT_TRUE(r.waitForPresetNumber);
    EXPECT_EQ(r.waitMs, 2000u);
}

TEST(RequestStarters, CallsThatCannotStartLeaveTheRequestIdle)
{
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(PresetManager&)> start;
    };
    const Case cases[] = {
        {"values of block 0", requestQueryEffectAllParams,
         [](PresetManager& m) {
             m.start(QueryEffectAllParamsArgs{0, true});
         }},
        {"modifier of block 0", requestSetModifier,
         [](PresetManager& m) {
             EXPECT_FALSE(m.start(SetModifierArgs{0, 1, 2, 3}));
         }},
        {"step a modifier of block 0", requestSetModifier,
         [](PresetManager& m) {
             m.start(StepModifierArgs{0, 1, 2, true, true});
         }},
        {"channel of block 0", requestSetXY,
         [](PresetManager& m) {
             m.start(SetXYArgs{0, true});
         }},
        {"paste into block 0", requestBlockPaste, [](PresetManager& m) { m.start(BlockPasteArgs{0}); }},
        {"every scene of block 0", requestSceneBlockSetXY,
         [](PresetManager& m) {
             m.start(SceneBlockSetXYArgs{0, true});
         }},
        {"a channel into itself", requestXYClipboard,
         [](PresetManager& m) {
             m.start(XYCopyStateArgs{110, 1, 1});
         }},
        {"paste an empty X/Y clipboard", requestXYClipboard,
         [](PresetManager& m) {
             m.start(XYClipboardPasteArgs{112, true});
         }},
        {"paste X/Y values into a block of another type", requestXYClipboard,
         [](PresetManager& m)
         {
             fillXYClipboard(m, 112);
             m.start(XYClipboardPasteArgs{110, true});
         }},
        {"paste an incomplete X/Y clipboard", requestXYClipboard,
         [](PresetManager& m)
         {
             fillXYClipboard(m, 112);
             // One value short of the block's parameter count is enough for a refusal.
             m.xyClipboardValues.valueSets[0].pop_back();
             m.start(XYClipboardPasteArgs{113, true});
         }},
        {"a preset to no location", requestManagePreset,
         [](PresetManager& m)
         {
             const juce::String name("Lost");
             m.start(ManagePresetArgs{-1, {}, name});
         }},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        const auto before = rig.unit.getPresetName(0);
        // connect() sends messages of its own, which must not count in the check for silence
        // below.
        rig.clearSent();
        c.start(*rig.manager);
        EXPECT_FALSE(rig.manager->getRequest(c.id).active) << c.what;
        // Half a second on the virtual clock, so that anything queued by a refused start would
        // reach the link.
        for (int i = 0; i < 50; ++i)
            rig.tick();
        EXPECT_TRUE(rig.sent.empty()) << c.what;
        EXPECT_EQ(rig.unit.getPresetName(0), before) << c.what;
    }

    // A busy request keeps the arguments it was started with.
    RequestRig rig;
    rig.connect();
    rig.manager->start(SetXYArgs{110, true});
    // Comes before any tick, so the first request is still busy; this call adds no word and leaves
    // block 110 in place.
    rig.manager->start(SetXYArgs{112, false});
    EXPECT_EQ(rig.manager->getRequest(requestSetXY).blockId, 110);
    EXPECT_EQ(rig.manager->getRequest(requestSetXY).xyWords.size(), 1);
}

TEST(RequestStarters, InsertingOverABlockFreesItsModifiersAndMarksItsValuesStale)
{
    RequestRig rig;
    rig.connect();
    // Fills the value store of block 133, so that it exists and its set 0 is not stale before the
    // insert.
    rig.manager->start(QueryEffectAllParamsArgs{133, false});
    runUntilEnded(rig, requestQueryEffectAllParams);
    auto* store = rig.effects.findValueStore(133);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->staleSets[0], 0);
    const auto drives133 = [&]
    {
        for (auto* s : rig.effects.modifierSlots)
            if (s->blockId == 133)
                return true;
        return false;
    };
    ASSERT_TRUE(drives133());

    // A placement carries the block id in the upper 16 bits and the cell below: block 134 into
    // cell 0, where 133 stands.
    rig.manager->start(InsertBlockArgs{{134 << 16 | 0}});
    // Already so before a tick: start() frees the modifiers and marks both sets stale itself,
    // without waiting for the unit.
    EXPECT_FALSE(drives133());
    EXPECT_EQ(store->staleSets[0], 1);
    EXPECT_EQ(store->staleSets[1], 1);
    EXPECT_EQ(rig.manager->getRequest(requestInsertBlock).placements[0], 134 << 16 | 0);

    runUntilEnded(rig, requestInsertBlock);
    EXPECT_EQ(stateOf(rig, requestInsertBlock), RequestState::done);
    EXPECT_EQ(rig.unit.getGrid()[0], 134);
}

// A cell selected and at once replaced: the query for the replaced block
// must not run after the insert (the unit refuses it) nor keep the new
// block's query from running.
TEST(RequestStarters, AQueryForAnotherBlockReplacesTheOneWaiting)
{
    RequestRig rig;
    rig.connect();
    ASSERT_EQ(rig.unit.getGrid()[0], 133);
    // Three starts with no tick between them, so the query for 133 is still waiting when the one
    // for 134 comes in and takes its place.
    rig.manager->start(QueryEffectAllParamsArgs{133, true});
    rig.manager->start(InsertBlockArgs{{134 << 16 | 0}});
    rig.manager->start(QueryEffectAllParamsArgs{134, true});
    EXPECT_EQ(rig.manager->getRequest(requestQueryEffectAllParams).blockId, 134);

    runUntilEnded(rig, requestInsertBlock);
    runUntilEnded(rig, requestQueryEffectAllParams);
    EXPECT_EQ(stateOf(rig, requestQueryEffectAllParams), RequestState::done);
    EXPECT_EQ(rig.unit.getEditBlock(), 134);
    const auto* store = rig.effects.findValueStore(134);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ((int) store->valueSets[0].size(), getBlockParamCount(134));
}

TEST(RequestStarters, LayoutSetReadsBackTheEffectSlotTheLayoutNowEndsAt)
{
    struct Case
    {
        const char* what;
        int16_t effects; // the layout's number of effects, -1: unknown
        int16_t paramId;
        bool readsBack;
        int16_t readBackParam;
    };
    // A known count of 3 gives 3 + 1, so parameter 4 is read back. With 8, or with the count
    // unknown, it is parameter 1 instead. Only the rows that set parameter 0 read back; setting
    // parameter 5 starts no second request.
    const Case cases[] = {
        {"number of effects unknown", -1, 0, true, 1},
        {"three effects", 3, 0, true, 4},
        {"eight effects", 8, 0, true, 1},
        {"another parameter", 3, 5, false, 0},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        // A scene other than 0, so a request that ignored the current scene would be caught.
        changeScene(rig, 2);
        // Drops any count already held; without this the row with -1 could run with a known one.
        rig.effects.layoutValues.clear();
        if (c.effects >= 0)
            rig.effects.setLayoutValue({0, 0, 0, c.effects});

        rig.manager->start(SetLayoutArgs{-1, c.paramId, 3});
        const auto& set = rig.manager->getRequest(requestKr5SetLayout);
        const auto& get = rig.manager->getRequest(requestKr5GetLayout);
        EXPECT_TRUE(set.active) << c.what;
        EXPECT_EQ(set.scene, 2) << c.what;
        ASSERT_NE(set.argsAs<SetLayoutArgs>(), nullptr) << c.what;
        EXPECT_EQ(set.argsAs<SetLayoutArgs>()->paramId, c.paramId) << c.what;
        EXPECT_EQ(set.argsAs<SetLayoutArgs>()->value, 3) << c.what;
        EXPECT_EQ(get.active, c.readsBack) << c.what;
        if (c.readsBack)
        {
            EXPECT_EQ(get.scene, 2) << c.what;
            EXPECT_EQ(get.paramId, c.readBackParam) << c.what;
        }
        runUntilEnded(rig, requestKr5SetLayout);
        runUntilEnded(rig, requestKr5GetLayout);
        EXPECT_EQ(stateOf(rig, requestKr5SetLayout), RequestState::done) << c.what;
    }
}

TEST(RequestStarters, ManagePresetWritesImageAndNameToTheLocation)
{
    RequestRig rig;
    rig.connect();
    const auto gridOf = [&](uint8_t location)
    {
        // The location is written into the record after startRequest() and before the first tick,
        // when no step has run yet. Setting presetLo alone reaches 17 and 70, both below 128.
        rig.manager->startRequest(requestRecallPreset)->presetLo = location;
        runUntilEnded(rig, requestRecallPreset);
        return rig.unit.getGrid();
    };
    const auto grid17 = gridOf(17);
    // Recalled second, so 70 is the current preset when the write starts. Its grid must differ, or
    // finding 17's grid there later would prove nothing.
    ASSERT_NE(gridOf(70), grid17);
    const auto image = rig.unit.getPresetDump(17);
    rig.notifications.clear();
    rig.clearSent();

    const juce::String name("Managed Sound");
    rig.manager->start(ManagePresetArgs{70, image, name});
    runUntilEnded(rig, requestManagePreset);

    EXPECT_EQ(stateOf(rig, requestManagePreset), RequestState::done);
    EXPECT_TRUE(rig.notifier.warnings.empty());
    EXPECT_EQ(rig.codes().front(), beginCodeOf(requestManagePreset));
    EXPECT_EQ(rig.codes().back(), endCodeOf(requestManagePreset));
    EXPECT_EQ(rig.sentOf(SYSEX_RECALL_PATCH).size(), 1u);
    EXPECT_EQ(rig.sentOf(SYSEX_PATCH_DATA).size(), 32u) << "sent frame by frame";
    EXPECT_EQ(rig.unit.getCurrentPreset(), 70);
    EXPECT_EQ(rig.unit.getPresetName(70).trimEnd(), "Managed Sound");
    EXPECT_EQ(rig.unit.getGrid(), grid17);
    // Equal only if the save came after both the image and the name had reached the edit buffer.
    EXPECT_EQ(rig.unit.getPresetImage(70), rig.unit.getPresetImage(SimulatedUnit::editBuffer)) << "saved";
    EXPECT_EQ(rig.manager->sceneClipboard.scene, -1);
}

TEST(RequestStarters, ManagePresetStopsWhenItsPasteCannotBeConverted)
{
    RequestRig rig;
    rig.connect();
    const auto oldName = rig.unit.getPresetName(70);
    const auto oldImage = rig.unit.getPresetImage(70);
    juce::MemoryBlock foreign = rig.unit.getPresetDump(17);
    static_cast<uint8_t*>(foreign.getData())[2] = 0x01; // another maker's image
    rig.notifications.clear();
    rig.clearSent();

    const juce::String name("Managed Sound");
    rig.manager->start(ManagePresetArgs{70, foreign, name});
    runUntilEnded(rig, requestManagePreset);

    // The refused conversion ends the run as timedOut, with the stopped code in place of the end
    // code.
    EXPECT_EQ(stateOf(rig, requestManagePreset), RequestState::timedOut);
    ASSERT_FALSE(rig.notifier.warnings.empty());
    EXPECT_EQ(rig.notifier.warnings[0].message, "Error: Unable to convert data for paste operation.");
    EXPECT_TRUE(rig.delivered(requestStoppedCode));
    EXPECT_FALSE(rig.delivered(endCodeOf(requestManagePreset)));
    // The run stops at the paste, before a name or a save goes out, so location 70 keeps its name
    // and image.
    EXPECT_TRUE(rig.sentOf(SYSEX_SET_NAME).empty());
    EXPECT_TRUE(rig.sentOf(SYSEX_SAVE_PATCH).empty());
    EXPECT_EQ(rig.unit.getPresetName(70), oldName);
    EXPECT_EQ(rig.unit.getPresetImage(70), oldImage);
}

// A write whose caller watches the unit's preset reports stores nothing once
// the unit reported another preset: the edit buffer may hold that one now.
// Without a watcher in its record the store goes out as before.
TEST(RequestStarters, ManagePresetWithAWatcherDoesNotStoreAnotherPresetTheUnitReported)
{
    struct Case
    {
        const char* what;
        bool watched;
        int recalledAtThePanel;
        bool stores;
    };
    const Case cases[] = {
        {"watched, another preset recalled", true, 17, false},
        {"watched, its own location recalled", true, 70, true},
        {"not watched, another preset recalled", false, 17, true},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        // Without this the rig drops the unit's preset numbers before the tick, and the watcher
        // would hear of no recall.
        rig.followUnitPresetChanges = true;
        rig.connect();
        const auto image = rig.unit.getPresetDump(5);
        const auto download = rig.unit.getPresetImage(5);
        const auto before = rig.unit.getPresetImage(70);
        const int caller = 0;
        rig.manager->holdSuppression(&caller);
        const auto watch = rig.manager->watchPresetReports(70);
        rig.notifications.clear();
        rig.clearSent();

        ManagePresetArgs args{70, image, std::nullopt};
        // The watch exists in each case but goes into the arguments only here, so storeWithheld
        // can be read for all rows.
        if (c.watched)
            args.watch = watch;
        // The run's number, 0 when nothing started; the stop event is matched with it below.
        const auto run = rig.manager->start(args);
        ASSERT_NE(run, 0u) << c.what;
        // The edit buffer equals preset 5 once the paste is in. The save must not be out yet, or
        // the recall at the panel would come too late to matter.
        rig.tickUntil([&] { return rig.unit.getPresetImage(SimulatedUnit::editBuffer) == download; });
        ASSERT_TRUE(rig.sentOf(SYSEX_SAVE_PATCH).empty()) << c.what << ": no moment between paste and store";
        rig.unit.recallFromPanel(c.recalledAtThePanel);
        // Does not wait for the end code, which a cancelled run does not deliver.
        rig.tickUntil([&] { return ! rig.manager->isRequestActive(requestManagePreset) && rig.manager->isIdle(); });

        EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
        EXPECT_EQ(watch->storeWithheld, ! c.stores) << c.what;
        if (c.stores)
        {
            EXPECT_EQ(stateOf(rig, requestManagePreset), RequestState::done) << c.what;
            EXPECT_EQ(rig.sentOf(SYSEX_SAVE_PATCH).size(), 1u) << c.what;
            // In the row without a watcher, 70 now holds preset 17, not the preset 5 that was
            // sent, because the recall replaced the edit buffer before the save.
            EXPECT_EQ(rig.unit.getPresetImage(70), rig.unit.getPresetImage(c.recalledAtThePanel))
                << c.what << ": the unit stored what its edit buffer held";
            continue;
        }
        EXPECT_EQ(stateOf(rig, requestManagePreset), RequestState::cancelled) << c.what;
        EXPECT_TRUE(rig.sentOf(SYSEX_SAVE_PATCH).empty()) << c.what;
        EXPECT_FALSE(rig.ended(requestManagePreset)) << c.what;
        bool stopHeard = false;
        for (const auto& d : rig.notifications)
            stopHeard = stopHeard || (d.event.is(requestManagePreset, RequestPhase::stopped) && d.event.run == run);
        EXPECT_TRUE(stopHeard) << c.what << ": the caller hears its run stop";
        EXPECT_EQ(rig.unit.getPresetImage(70), before) << c.what << ": the location keeps its own preset";
    }
}
