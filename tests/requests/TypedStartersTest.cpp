/*
 * Checks what the manager's typed start calls leave in a request before any of its steps run. A
 * table pairs each start with a check of the request it fills, and one test runs every row on a
 * rig of its own. The other tests cover how long the argument record lives, starts that are
 * refused for want of input, a scene change overtaken by a newer one, and the scene clipboard.
 * Inputs end up in two places: some requests keep the record as passed, read through argsAs, while
 * others have it spread over fields such as blockId, paramChanges or presetHi.
 */
#include "EditingSupport.h"

#include <gtest/gtest.h>

// Preset 0 of the simulated unit: 133 122 112 110 / - 118 - -, in scene 0.
namespace
{
// One row of the table. The id has to name the request that start launches, because the test looks
// the request up by it. start turns the run token into a bool, so a refusal, token 0, reads as
// false. check runs twice on the same request and gets it as const.
struct StarterCase
{
    const char* what;
    RequestId id;
    std::function<bool(PresetManager&)> start;
    std::function<void(const PresetStateMachine&)> check;
};

// Sets the one field the grid case compares; the rest of the record keeps its defaults.
FootswitchRecord recordOf(uint8_t function)
{
    FootswitchRecord r;
    r.presetFunction = function;
    return r;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<StarterCase>& starterCases()
{
    static const std::vector<StarterCase> cases = {
        {"set a parameter", requestSetParam,
         [](PresetManager& m) {
             return m.start(SetParamArgs{112, 7, 900, 2});
         },
         [](const PresetStateMachine& r)
         {
             const auto& a = *r.argsAs<SetParamArgs>();
             EXPECT_EQ(a.blockId, 112);
             EXPECT_EQ(a.paramId, 7);
             EXPECT_EQ(a.value, 900);
             EXPECT_EQ(a.mode, 2);
         }},
        {"set a parameter as typed", requestSetParamDirect,
         [](PresetManager& m) {
             return m.start(SetParamDirectArgs{112, 3, 2.5f});
         },
         [](const PresetStateMachine& r)
         {
             const auto& a = *r.argsAs<SetParamDirectArgs>();
             EXPECT_EQ(a.blockId, 112);
             EXPECT_EQ(a.paramId, 3);
             EXPECT_FLOAT_EQ(a.value, 2.5f);
         }},
        {"bypass a block", requestBypassBlock,
         [](PresetManager& m) {
             return m.start(BypassBlockArgs{110, 1});
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.argsAs<BypassBlockArgs>()->blockId, 110);
             EXPECT_EQ(r.argsAs<BypassBlockArgs>()->value, 1);
         }},
        {"bypass a block in every scene", requestSceneBlockBypass,
         [](PresetManager& m) {
             return m.start(SceneBlockBypassArgs{110, 0});
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.argsAs<SceneBlockBypassArgs>()->blockId, 110);
             EXPECT_EQ(r.argsAs<SceneBlockBypassArgs>()->value, 0);
             // The starter adds the loop itself: eight scenes to visit, and scene 0 to return to
             // because the rig is in it.
             EXPECT_EQ(r.loopLimit, 8);
             EXPECT_EQ(r.sceneSnapshot.returnScene, 0);
         }},
        {"bypass every block", requestBypassAllBlocks, [](PresetManager& m) { return m.start(requestBypassAllBlocks); },
         [](const PresetStateMachine& r)
         {
             // No record is passed here, so the starter collects the blocks from the preset.
             // Preset 0 has five: 133, 122, 112, 110 and 118.
             ASSERT_GE(r.paramChanges.size(), 5);
             for (const auto& p : r.paramChanges)
             {
                 // An id of 0 would be an empty cell of the grid, which must not get a change.
                 EXPECT_NE(p.blockId, 0);
                 EXPECT_EQ(p.paramId, 255);
                 EXPECT_EQ(p.value, 1);
             }
         }},
        {"modifier values", requestModifierIdQueryValues,
         [](PresetManager& m)
         {
             ModifierQueryArgs a{133, {}};
             a.modifierIds.addArray({1, 4});
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             // This request holds its inputs in its own fields, not in an argument record read
             // through argsAs.
             EXPECT_EQ(r.blockId, 133);
             EXPECT_EQ(r.modifierIds, juce::Array<int16_t>({1, 4}));
         }},
        {"a graph", requestQueryEffectGraphIndex,
         [](PresetManager& m) {
             return m.start(GraphIndexArgs{112, 3});
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.argsAs<GraphIndexArgs>()->blockId, 112);
             EXPECT_EQ(r.argsAs<GraphIndexArgs>()->graphIndex, 3);
         }},
        {"some values", requestQueryEffectSubsetParams,
         [](PresetManager& m)
         {
             ParamListArgs a;
             a.params.add({112, 4, 0, 0});
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             ASSERT_EQ(r.paramChanges.size(), 1);
             EXPECT_EQ(r.paramChanges[0].paramId, 4);
         }},
        {"tempo above the range", requestSetTempo, [](PresetManager& m) { return m.start(SetTempoArgs{70000}); },
         [](const PresetStateMachine& r) { EXPECT_EQ(r.argsAs<SetTempoArgs>()->bpm, 70000); }},
        {"a name", requestSetName, [](PresetManager& m) { return m.start(SetNameArgs{"Lead"}); },
         [](const PresetStateMachine& r) { EXPECT_EQ(r.argsAs<SetNameArgs>()->name, "Lead"); }},
        {"a preset, waiting for its number", requestChangePreset,
         [](PresetManager& m) {
             return m.start(ChangePresetArgs{200, true});
         },
         [](const PresetStateMachine& r)
         {
             // The preset number is split into two 7-bit halves: 200 = 1 * 128 + 72.
             EXPECT_EQ(r.presetHi, 1);
             EXPECT_EQ(r.presetLo, 72);
             EXPECT_TRUE(r.waitForPresetNumber);
             // Asking to wait for the number also sets how long the run waits, 2000 ms.
             EXPECT_EQ(r.waitMs, 2000u);
         }},
        {"save to a location", requestSavePreset, [](PresetManager& m) { return m.start(SavePresetArgs{130}); },
         [](const PresetStateMachine& r)
         {
             // Location 130 splits the same way, 1 * 128 + 2. Unlike the preset change above, a
             // save does not wait for a preset number.
             EXPECT_EQ(r.presetHi, 1);
             EXPECT_EQ(r.presetLo, 2);
             EXPECT_FALSE(r.waitForPresetNumber);
         }},
        {"paste into the edit buffer", requestPastePreset,
         [](PresetManager& m) {
             return m.start(PastePresetArgs{juce::MemoryBlock("abc", 3), false});
         },
         [](const PresetStateMachine& r)
         {
             // With the flag false there is no location to split. Both halves are 0x7F, which
             // addresses the edit buffer.
             EXPECT_EQ(r.presetHi, 0x7F);
             EXPECT_EQ(r.presetLo, 0x7F);
             EXPECT_EQ(r.presetImage, juce::MemoryBlock("abc", 3));
             EXPECT_FALSE(r.waitForPresetNumber);
         }},
        {"the edit buffer to a file", requestFileExport, [](PresetManager& m) { return m.start(requestFileExport); },
         [](const PresetStateMachine& r) { EXPECT_EQ(r.presetHi + r.presetLo, 0x7F * 2); }},
        {"a footswitch grid", requestSetFootswitchGrid,
         [](PresetManager& m)
         {
             FootswitchGridArgs a;
             a.records.add(recordOf(3));
             a.records.add(recordOf(5));
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.fsGridOp, 1);
             // The starter derives the count from the list it is given, and the records keep their
             // order: function 5 was added second.
             EXPECT_EQ(r.fsRecordCount, 2);
             ASSERT_EQ(r.fsRecords.size(), 2);
             EXPECT_EQ(r.fsRecords[1].presetFunction, 5);
         }},
        {"delete a block", requestDeleteBlock, [](PresetManager& m) { return m.start(DeleteBlockArgs{5}); },
         [](const PresetStateMachine& r) { EXPECT_EQ(r.argsAs<DeleteBlockArgs>()->cell, 5); }},
        {"reset a block keeping its type", requestInitializeBlock,
         [](PresetManager& m)
         {
             InitializeBlockArgs a{112, {}};
             a.keep.add({112, 0, 4, 1});
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             // The entries to keep travel as parameter changes: the value 4 for parameter 0 of
             // block 112 is carried into the run.
             EXPECT_EQ(r.blockId, 112);
             ASSERT_EQ(r.paramChanges.size(), 1);
             EXPECT_EQ(r.paramChanges[0].value, 4);
         }},
        {"cut a cell loose", requestBlockConnect,
         [](PresetManager& m)
         {
             BlockConnectArgs a;
             a.connections.add({0, 1, 0});
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             ASSERT_EQ(r.connections.size(), 1);
             EXPECT_EQ(r.connections[0].destinationCell, 1);
         }},
        {"swap two blocks", requestBlockSwap,
         [](PresetManager& m)
         {
             BlockSwapArgs a{122, {}, {}};
             // A placement has the block id in the upper 16 bits and the cell in the lower. Block
             // 133 stands in cell 0 and block 122 in cell 1, so these two words exchange them.
             a.placements.addArray({133 << 16 | 1, 122 << 16 | 0});
             a.connections.add({0, 1, 1});
             return m.start(a);
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.blockId, 122);
             EXPECT_EQ(r.placements, juce::Array<int32_t>({133 << 16 | 1, 122 << 16 | 0}));
             EXPECT_EQ(r.connections.size(), 1);
         }},
        {"move a block", requestMoveBlock,
         [](PresetManager& m) {
             return m.start(MoveBlockArgs{1, 3, 2});
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.argsAs<MoveBlockArgs>()->cell, 1);
             EXPECT_EQ(r.argsAs<MoveBlockArgs>()->direction, 3);
             EXPECT_EQ(r.argsAs<MoveBlockArgs>()->distance, 2);
         }},
        {"copy a block", requestBlockCopy, [](PresetManager& m) { return m.start(BlockCopyArgs{118}); },
         [](const PresetStateMachine& r) { EXPECT_EQ(r.blockId, 118); }},
        {"swap X and Y ending on Y", requestXYClipboard,
         [](PresetManager& m) {
             return m.start(XYSwapArgs{110, false});
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.blockId, 110);
             EXPECT_FALSE(r.argsAs<XYSwapArgs>()->endOnX);
             // Besides keeping the record, the starter lays out the whole run: the list of steps
             // and the code it begins with are ready before the first tick.
             EXPECT_EQ(r.steps.size(), 22);
             EXPECT_EQ(r.beginCode, xyPasteBeginCode);
         }},
        {"read a location's dump", requestGetPresetData,
         [](PresetManager& m) { return m.start(GetPresetDataArgs{300}); },
         [](const PresetStateMachine& r)
         {
             // 300 = 2 * 128 + 44, the case where the high half goes past 1.
             EXPECT_EQ(r.presetHi, 2);
             EXPECT_EQ(r.presetLo, 44);
         }},
        {"mute the outputs", requestMuteOutputs, [](PresetManager& m) { return m.start(MuteOutputsArgs{true}); },
         [](const PresetStateMachine& r) { EXPECT_TRUE(r.argsAs<MuteOutputsArgs>()->muted); }},
        {"unmute the outputs", requestMuteOutputs, [](PresetManager& m) { return m.start(MuteOutputsArgs{false}); },
         [](const PresetStateMachine& r) { EXPECT_FALSE(r.argsAs<MuteOutputsArgs>()->muted); }},
        {"write a location", requestManagePreset,
         [](PresetManager& m)
         {
             const juce::String name("New");
             return m.start(ManagePresetArgs{130, {}, name}) != 0;
         },
         [](const PresetStateMachine& r)
         {
             EXPECT_EQ(r.presetHi, 1);
             EXPECT_EQ(r.presetLo, 2);
             // The name is optional in the record. If it were lost, value_or would give an empty
             // string and the comparison would fail.
             EXPECT_EQ(r.argsAs<ManagePresetArgs>()->name.value_or(juce::String()), "New");
         }},
    };
    return cases;
}
} // namespace

TEST(TypedStarters, CopyTheirArgumentsIntoTheRequestTheyStart)
{
    for (const auto& c : starterCases())
    {
        // A new rig for each row, so no request of an earlier row is still active and preset 0 is
        // unchanged.
        RequestRig rig;
        rig.connect();
        EXPECT_TRUE(c.start(*rig.manager)) << c.what;
        const auto& r = rig.manager->getRequest(c.id);
        // No tick runs between the start and the checks, so they see what the starter wrote, not
        // what a step made of it. It also means the request is still active when it is started
        // again below.
        EXPECT_TRUE(r.active) << c.what;
        c.check(r);
        // A busy request keeps the arguments it was started with.
        EXPECT_FALSE(c.start(*rig.manager)) << c.what;
        c.check(r);
    }
}

// The record is kept as it came for the run's steps; a refused start leaves
// the running one's, and a new run drops the old run's.
TEST(TypedStarters, KeepTheirArgumentRecordForTheRun)
{
    RequestRig rig;
    rig.connect();
    auto& m = *rig.manager;
    // The manager reuses one request object per id, so this reference follows the first run, the
    // refused start and the second run.
    const auto& r = m.getRequest(requestSetParam);
    ASSERT_TRUE(m.start(SetParamArgs{112, 7, 900, 2}));
    ASSERT_NE(r.argsAs<SetParamArgs>(), nullptr);
    EXPECT_EQ(r.argsAs<SetParamArgs>()->value, 900);
    // argsAs gives null when the record held is of another type, so a step can't read the wrong
    // one by mistake.
    EXPECT_EQ(r.argsAs<SetNameArgs>(), nullptr);

    // Everything but the block differs from the running record. Parameter 7 still being there
    // shows that the refused start wrote nothing.
    EXPECT_FALSE(m.start(SetParamArgs{112, 8, 5, 1}));
    EXPECT_EQ(r.argsAs<SetParamArgs>()->paramId, 7);

    // The first run has to end before the next start of the same request is accepted.
    runUntilEnded(rig, requestSetParam);
    ASSERT_TRUE(m.start(SetParamArgs{110, 1, 3, 1}));
    EXPECT_EQ(r.argsAs<SetParamArgs>()->blockId, 110);

    // This request takes no record, so starting it by its id is allowed and its arguments stay at
    // std::monostate.
    ASSERT_TRUE(m.start(requestQueryBlockStates));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m.getRequest(requestQueryBlockStates).getArgs()));
}

// A request that takes a record, started by its id alone, would run on empty
// inputs: nothing starts and nothing goes out, and the request still starts
// with its record afterwards.
TEST(TypedStarters, ARequestThatTakesARecordIsRefusedWithoutOne)
{
    const RequestId ids[] = {requestSetParam,    requestSetTempo,    requestMuteOutputs,          requestMoveBlock,
                             requestSetModifier, requestXYClipboard, requestBlockLibraryQueryAll, requestManagePreset};
    RequestRig rig;
    rig.connect();
    auto& m = *rig.manager;
    for (const auto id : ids)
    {
        SCOPED_TRACE(id);
        // Cleared for each id, so that a frame or notification found below belongs to the id in
        // the trace.
        rig.clearSent();
        rig.notifications.clear();
        EXPECT_EQ(m.start(id), 0u);
        EXPECT_FALSE(m.isRequestActive(id));
        // The ticks give a request that was started after all the time to send something. Without
        // them the empty lists would prove little.
        for (int i = 0; i < 20; ++i)
            rig.tick();
        // The lock is taken after the ticks and let go at the end of each pass, so the next id's
        // ticks run without it.
        const juce::ScopedLock sl(rig.sentLock);
        EXPECT_TRUE(rig.sent.empty());
        EXPECT_TRUE(rig.notifications.empty());
    }
    // Both requests were refused by id above, so the refusal must have left them ready to start.
    // No tick runs between the two starts: the tempo request does not block the library query.
    EXPECT_NE(m.start(SetTempoArgs{120}), 0u);
    EXPECT_NE(m.start(BlockLibraryQueryArgs{0}), 0u);
    EXPECT_TRUE(m.isRequestActive(requestBlockLibraryQueryAll));
}

TEST(TypedStarters, ScenePastesNeedAFilledClipboard)
{
    RequestRig rig;
    rig.connect();
    // A new rig's clipboard holds no scene, and each paste is refused before it becomes active.
    EXPECT_FALSE(rig.manager->start(requestScenePaste));
    EXPECT_FALSE(rig.manager->start(requestScenePasteAll));
    EXPECT_FALSE(rig.manager->isRequestActive(requestScenePaste));
    EXPECT_FALSE(rig.manager->isRequestActive(requestScenePasteAll));

    rig.manager->copySceneToClipboard(rig.manager->sceneClipboard);
    // Scene 0 is a valid copy and -1 marks an empty clipboard, hence the comparison with 0.
    ASSERT_GE(rig.manager->sceneClipboard.scene, 0);
    EXPECT_TRUE(rig.manager->start(requestScenePaste));
    // start copies the clipboard into the request, so the caller need not set sceneSnapshot as it
    // must after startRequest.
    EXPECT_EQ(rig.manager->getRequest(requestScenePaste).sceneSnapshot.scene, rig.manager->sceneClipboard.scene);
}

// Either way of starting a scene change again ends on the newest scene.
TEST(TypedStarters, ANewerSceneChangeWins)
{
    for (const bool cancel : {true, false})
    {
        RequestRig rig;
        rig.connect();
        auto& m = *rig.manager;
        ASSERT_TRUE(m.restart(ChangeSceneArgs{1}));
        // One tick puts the change to scene 1 under way, so the second call meets an active
        // request and not one that has yet to begin.
        rig.tick();
        EXPECT_TRUE(cancel ? m.restart(ChangeSceneArgs{3}) : m.replace(ChangeSceneArgs{3})) << cancel;
        // The new scene is in the request as soon as the call returns, before another tick.
        EXPECT_EQ(m.getRequest(requestChangeScene).scene, 3);
        runUntilEnded(rig, requestChangeScene);
        EXPECT_EQ(stateOf(rig, requestChangeScene), RequestState::done) << cancel;
        EXPECT_EQ(rig.unit.getCurrentScene(), 3) << cancel;
    }
}

TEST(TypedStarters, ChangingPresetEmptiesTheSceneClipboard)
{
    RequestRig rig;
    rig.connect();
    rig.manager->copySceneToClipboard(rig.manager->sceneClipboard);
    ASSERT_GE(rig.manager->sceneClipboard.scene, 0);
    ASSERT_TRUE(rig.manager->start(ChangePresetArgs{17}));
    // Checked before any tick: the start itself empties the clipboard, without waiting for the
    // unit to change preset. The copied scene lists blocks of the preset being left.
    EXPECT_EQ(rig.manager->sceneClipboard.scene, -1);
    runUntilEnded(rig, requestChangePreset);
    EXPECT_EQ(rig.unit.getCurrentPreset(), 17);
}
