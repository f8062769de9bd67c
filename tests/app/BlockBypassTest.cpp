/*
 * Runs the three bypass modes one after another against the simulated unit. Each step starts from
 * the state the previous one left, so their order matters.
 */
#include "TargetRig.h"

#include "../requests/EditingSupport.h"

#include <gtest/gtest.h>

// Preset 0 of the simulated unit: block 112 (cell 2) is engaged in every
// scene; block 110 (cell 3) is bypassed in the odd ones.
TEST(BlockBypass, EachModeLeavesTheSelectedBlockAsItSaysOnTheUnitInTheCurrentSceneOnly)
{
    struct Step
    {
        const char* what;
        // 0 bypasses, 1 engages and 2 toggles.
        int32_t mode;
        bool engagedAfter;
    };
    const Step steps[] = {
        {"toggle an engaged block", 2, false},
        {"toggle a bypassed block", 2, true},
        {"bypass", 0, false},
        {"bypass again", 0, false},
        {"engage", 1, true},
        {"engage again", 1, true},
    };
    TargetRig rig;
    rig.requests.connect();
    rig.selectCell(2, 112);
    const auto& unit = rig.requests.unit;
    ASSERT_TRUE(unit.isEngaged(112));
    // The steps change this scene only; it is remembered for the comparison with the others.
    const int scene = unit.getCurrentScene();
    for (const auto& s : steps)
    {
        rig.target->blocks().setBlockBypass(s.mode, false);
        runUntilEnded(rig.requests, requestBypassBlock);
        EXPECT_EQ(stateOf(rig.requests, requestBypassBlock), RequestState::done) << s.what;
        EXPECT_EQ(unit.isEngaged(112), s.engagedAfter) << s.what;
        // The editor's own copy must agree with the unit.
        EXPECT_EQ(rig.requests.manager->isEffectEngaged(112, nullptr), s.engagedAfter) << s.what;
        // Block 112 began engaged in each of the eight scenes, so the other seven must stay
        // engaged.
        for (int other = 0; other < 8; ++other)
            EXPECT_TRUE(other == scene || unit.isEngaged(112, other)) << s.what << ": scene " << other;
    }
}
