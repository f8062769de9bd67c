/*
 * Checks how a request's step list moves, with no request engine behind it. A test builds a short
 * list with addStep(), writes into the machine the fields that a step's work would leave behind,
 * calls advance() and reads stepIndex and attempts. Those fields decide whether advance() stays,
 * moves on or jumps back, so they have to be set before the call. Further tests cover what reset()
 * keeps and clears, and how consumeListElement() takes work off the front of a list.
 */
#include "TestSupport.h"
#include "requests/PresetStateMachine.h"
#include "requests/RequestTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A request whose only step is kind, at index 0.
void singleStep(PresetStateMachine& r, int32_t kind)
{
    r.clearSteps();
    r.addStep(kind, true);
    r.stepIndex = 0;
}
} // namespace

// Runs each kind twice: with work left, where the index stays 0, and with none, where it goes to
// 1. attempts starts at 2 both times, so it shows the difference too: a stay keeps the 2, a move
// sets it to 0.
TEST(PresetStateMachine, ListAndWalkStepsStayUntilTheirWorkIsDone)
{
    struct Case
    {
        int32_t kind;
        // Puts the machine in the state that means the step is unfinished: a cursor or index off
        // zero, an element still in the step's list, or moreLibraryBlocks set.
        std::function<void(PresetStateMachine&)> leaveWork;
    };
    const Case cases[] = {
        {stepEffectDeleteAll, [](PresetStateMachine& r) { r.cellCursor = 3; }},
        {stepEffectInitializeAll, [](PresetStateMachine& r) { r.cellCursor = 1; }},
        {stepPresetSetToX, [](PresetStateMachine& r) { r.cellCursor = 7; }},
        {stepPresetSetToY, [](PresetStateMachine& r) { r.cellCursor = 2; }},
        {stepPresetCsvXyRestore, [](PresetStateMachine& r) { r.cellCursor = 5; }},
        {stepEffectInsert, [](PresetStateMachine& r) { r.placements.add((100 << 16) | 2); }},
        {stepEffectSetXy, [](PresetStateMachine& r) { r.xyWords.add((1 << 24) | 110); }},
        {stepBlockConnect,
         [](PresetStateMachine& r) {
             r.connections.add({0, 1, 1});
         }},
        {stepGetParamStrings, [](PresetStateMachine& r) { r.typeIndex = 4; }},
        {stepGetParamInfo, [](PresetStateMachine& r) { r.typeIndex = 42; }},
        {stepBlockPasteModifier, [](PresetStateMachine& r) { r.modifierRecords.emplace_back(); }},
        {stepSwapblockModifiersPaste, [](PresetStateMachine& r) { r.modifierRecords.emplace_back(); }},
        {stepPresetParamDump, [](PresetStateMachine& r) { r.blockScanIndex = 2; }},
        {stepSetParams,
         [](PresetStateMachine& r) {
             r.paramChanges.add({141, 33, 0, 0});
         }},
        {stepScenePasteXy, [](PresetStateMachine& r) { r.sceneSnapshot.xyWords.add(110); }},
        {stepScenePasteBypass, [](PresetStateMachine& r) { r.sceneSnapshot.bypassWords.add(110); }},
        {stepModifierQueryAllIds, [](PresetStateMachine& r) { r.modifierIndex = 1; }},
        {stepModifierQueryAllValues, [](PresetStateMachine& r) { r.modifierIndex = 3; }},
        {stepModifierQueryAllValues, [](PresetStateMachine& r) { r.paramIndex = 4; }},
        {stepModifierQueryValues, [](PresetStateMachine& r) { r.modifierIds.add(101); }},
        {stepSetModifier,
         [](PresetStateMachine& r) {
             r.modifierChanges.add({100, 1, 2, 3, 1});
         }},
        {stepSetModifierParamDirect,
         [](PresetStateMachine& r) {
             r.modifierDirectChanges.add({100, 1, 2, 3});
         }},
        {stepBlockLibNext, [](PresetStateMachine& r) { r.moreLibraryBlocks = true; }},
    };
    for (const auto& c : cases)
    {
        PresetStateMachine r;
        singleStep(r, c.kind);
        c.leaveWork(r);
        r.attempts = 2;
        r.advance();
        EXPECT_EQ(r.stepIndex, 0) << getStepName(c.kind);
        EXPECT_EQ(r.attempts, 2) << getStepName(c.kind);

        // Clears whatever leaveWork wrote, so the second half sees the same kind with nothing left
        // to do.
        r.reset();
        singleStep(r, c.kind);
        r.attempts = 2;
        r.advance();
        EXPECT_EQ(r.stepIndex, 1) << getStepName(c.kind);
        EXPECT_EQ(r.attempts, 0) << getStepName(c.kind);
    }
}

TEST(PresetStateMachine, OtherStepsAndPositionsPastTheEndMoveOnAtOnce)
{
    PresetStateMachine r;
    r.clearSteps();
    r.advance(); // empty list
    EXPECT_EQ(r.stepIndex, 1);
    r.advance();
    EXPECT_EQ(r.stepIndex, 2);

    for (int32_t kind : {(int32_t) stepPresetQueryGrid, (int32_t) stepSetParam, (int32_t) stepSetFsgrid, 150, -4})
    {
        singleStep(r, kind);
        // In the table above an element here holds stepSetParams; the kinds of this loop do not
        // look at it.
        r.paramChanges.add({}); // belongs to another step
        r.advance();
        EXPECT_EQ(r.stepIndex, 1) << kind;
        r.paramChanges.clear();
    }
}

TEST(PresetStateMachine, LoopBodyRunsLoopLimitTimes)
{
    struct Case
    {
        int32_t limit;
        int expectedPasses;
    };
    // The end step is reached after a pass, and its counter is raised before the comparison. With
    // limit 8 the values 1 to 7 jump back and 8 moves on, which makes 8 passes. Limit 0 still
    // gives 1 pass, because the body comes before the first check.
    for (const auto& c : {Case{8, 8}, Case{1, 1}, Case{0, 1}})
    {
        PresetStateMachine r;
        for (int32_t k : {stepBegin, stepLoopStart, stepSceneChange, stepLoopEnd, stepComplete})
            r.addStep(k, true);
        r.loopLimit = c.limit;

        int passes = 0;
        // The guard turns a loop that does not end into a failed count instead of a hang; the
        // longest case needs 18 advances.
        for (int guard = 0; guard < 100 && r.getCurrentStep() != stepComplete; ++guard)
        {
            if (r.getCurrentStep() == stepSceneChange)
                ++passes;
            if (r.getCurrentStep() == stepLoopEnd)
                ++r.loopCounter; // what the executor does
            r.advance();
        }
        EXPECT_EQ(passes, c.expectedPasses) << c.limit;
    }
}

TEST(PresetStateMachine, LoopEndWithoutLoopStartBeforeItMovesOn)
{
    PresetStateMachine r;
    // The loop start comes after the end step here, and the search for it goes backwards only, so
    // a limit of 8 brings no jump.
    r.addStep(stepLoopEnd, true);
    r.addStep(stepLoopStart, true);
    r.loopLimit = 8;
    r.advance();
    EXPECT_EQ(r.stepIndex, 1); // at index 0

    PresetStateMachine s;
    s.addStep(stepBegin, true);
    s.addStep(stepLoopEnd, true);
    s.loopLimit = 8;
    s.stepIndex = 1;
    s.attempts = 1;
    s.advance();
    EXPECT_EQ(s.stepIndex, 2);
}

TEST(PresetStateMachine, LoopJumpKeepsTheAttempts)
{
    PresetStateMachine r;
    for (int32_t k : {stepLoopStart, stepSceneChange, stepLoopEnd})
        r.addStep(k, true);
    // On the loop end with counter 1 of 3, advance() goes to index 1, the step after the loop
    // start, not to the start itself.
    r.stepIndex = 2;
    r.loopLimit = 3;
    r.loopCounter = 1;
    r.attempts = 2;
    r.advance();
    EXPECT_EQ(r.stepIndex, 1);
    EXPECT_EQ(r.attempts, 2);
}

TEST(PresetStateMachine, WaitForPresetNumberHoldsUntilTheNumberOrTheTimeLimit)
{
    FakeClock clock(5000);
    PresetStateMachine r;
    singleStep(r, stepWaitPatchnum);
    r.advance(); // not asked to wait
    EXPECT_EQ(r.stepIndex, 1);

    // The wait starts at 5000 with a limit of 2000. At 6999 the step still holds, at 7000 it is
    // released, so the limit itself counts as elapsed.
    singleStep(r, stepWaitPatchnum);
    r.waitForPresetNumber = true;
    r.waitMs = 2000;
    r.waitStarted = true;
    r.waitStartMs = clock.value();
    clock.advance(1999);
    r.advance();
    EXPECT_EQ(r.stepIndex, 0);
    clock.advance(1);
    r.advance();
    EXPECT_EQ(r.stepIndex, 1);
    EXPECT_FALSE(r.waitStarted);
    EXPECT_EQ(r.waitStartMs, 0u);
    // Release ends the running wait but keeps the request to wait and its length, and the next
    // part relies on both without setting them again.
    EXPECT_TRUE(r.waitForPresetNumber);
    EXPECT_EQ(r.waitMs, 2000u);

    // The number arrives early: released on the next call, flags cleared.
    singleStep(r, stepWaitPatchnum);
    r.waitStarted = true;
    r.waitStartMs = clock.value();
    // The clock stands still from here, so only the number can release the step.
    r.advance();
    EXPECT_EQ(r.stepIndex, 0);
    r.presetNumberSeen = true;
    r.advance();
    EXPECT_EQ(r.stepIndex, 1);
    EXPECT_FALSE(r.presetNumberSeen);
    EXPECT_FALSE(r.waitStarted);
}

TEST(PresetStateMachine, ResetClearsArgumentsAndKeepsTheDefinition)
{
    PresetStateMachine r;
    r.addStep(stepBegin, true);
    r.addStep(stepQueryDeviceModel, false);
    r.name = "Load Preset";
    r.newName = "INIT";
    r.fsGridOp = 1;
    r.beginCode = 18;
    r.endCode = 19;
    r.showProgress = false;
    r.lastStartMs = 77;

    // Each of these gets a value other than its cleared one, or the checks after reset() would
    // pass without it doing anything. blockScanCellsOnly is set to false because its cleared value
    // is true.
    r.active = true;
    r.stepIndex = 1;
    r.state = RequestState::running;
    r.attempts = 2;
    r.setArgs(SetParamArgs{110, 2, 3, 4});
    r.blockScanCellsOnly = false;
    r.blockId = 110;
    r.placements.add(1);
    r.modifierRecords.resize(3);
    r.sceneSnapshot.scene = 3;
    r.sceneSnapshot.slots[4].valid = true;
    r.sceneSnapshot.bypassWords.add(5);
    r.presetImage.append("abc", 3);
    r.waitForPresetNumber = true;
    r.loopLimit = 8;

    r.reset();

    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.stepIndex, 0);
    EXPECT_EQ(r.state, RequestState::idle);
    EXPECT_EQ(r.attempts, 0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r.getArgs()));
    EXPECT_TRUE(r.blockScanCellsOnly);
    EXPECT_EQ(r.blockId, 0);
    EXPECT_TRUE(r.placements.isEmpty());
    EXPECT_TRUE(r.modifierRecords.empty());
    EXPECT_EQ(r.sceneSnapshot.scene, -1);
    EXPECT_FALSE(r.sceneSnapshot.slots[4].valid);
    EXPECT_TRUE(r.sceneSnapshot.bypassWords.isEmpty());
    EXPECT_TRUE(r.presetImage.isEmpty());
    EXPECT_FALSE(r.waitForPresetNumber);
    EXPECT_EQ(r.loopLimit, 0);

    EXPECT_EQ(r.name, "Load Preset");
    EXPECT_EQ(r.newName, "INIT");
    EXPECT_EQ(r.fsGridOp, 1);
    EXPECT_EQ(r.beginCode, 18);
    EXPECT_EQ(r.endCode, 19);
    EXPECT_FALSE(r.showProgress);
    EXPECT_EQ(r.lastStartMs, 77u);
    ASSERT_EQ(r.steps.size(), 2);
    EXPECT_EQ(r.required.size(), 2);
    EXPECT_FALSE(r.required[1]);
}

TEST(PresetStateMachine, ConsumedElementLeavesTheFrontAndGetsFreshAttempts)
{
    PresetStateMachine r;
    r.paramChanges.add({100, 1, 10, 1});
    r.paramChanges.add({100, 2, 20, 1});
    r.attempts = 2;
    // Takes the element with paramId 1 off the front, so the one with paramId 2 is next, and sets
    // attempts to 0: the tries spent on one element do not count against the following one.
    r.consumeListElement(stepSetParams);
    ASSERT_EQ(r.paramChanges.size(), 1);
    EXPECT_EQ(r.paramChanges[0].paramId, 2);
    EXPECT_EQ(r.attempts, 0);

    r.sceneSnapshot.xyWords.add(1);
    r.sceneSnapshot.xyWords.add(2);
    r.consumeListElement(stepScenePasteXy);
    EXPECT_EQ(r.sceneSnapshot.xyWords[0], 2);

    // Not a list step: nothing changes.
    r.attempts = 1;
    // The name differs from stepSetParams by one letter; this kind has no list, so both
    // paramChanges and attempts stay.
    r.consumeListElement(stepSetParam);
    EXPECT_EQ(r.paramChanges.size(), 1);
    EXPECT_EQ(r.attempts, 1);
}

TEST(PresetStateMachine, RebuiltStepListsKeepStepsAndFlagsTogether)
{
    PresetStateMachine r;
    r.addStep(stepBegin, true);
    r.addStep(stepEditorDisconnect, false);
    // steps and required are parallel lists read by the same index, so clearing one without the
    // other would give the new steps the old flags.
    r.clearSteps();
    EXPECT_TRUE(r.steps.isEmpty());
    EXPECT_TRUE(r.required.isEmpty());
    r.addStep(stepBegin, true);
    r.addStep(stepEffectEdit, true);
    r.addStep(stepComplete, true);
    EXPECT_EQ(r.steps.size(), r.required.size());
    EXPECT_EQ(r.steps[1], stepEffectEdit);
}
