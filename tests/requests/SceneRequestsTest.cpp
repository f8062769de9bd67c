/*
 * Runs the scene requests (copy, paste, paste into all scenes, swap, one block in every scene)
 * against the simulated unit and judges them mainly by the state the unit ends in. The tests first
 * move to a scene and set parameters, each step waiting for its request to end. They then clear
 * the sent frames, so that scenesSet lists only the scene changes of the request under test.
 */
#include "EditingSupport.h"

#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

// Preset 0 of the simulated unit: block 110 (cell 3) is bypassed in the odd
// scenes, block 112 plays Y in scenes 4 to 7.
namespace
{
// Returns once the request has ended, so the next step finds the value in the unit. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void setParam(RequestRig& rig, int16_t block, int16_t param, uint16_t value)
{
    rig.manager->start(SetParamArgs{(uint16_t) block, param, value, 1});
    runUntilEnded(rig, requestSetParam);
    ASSERT_EQ(stateOf(rig, requestSetParam), RequestState::done);
}

// Takes the scene number from index 6 of each set-scene frame, in the order sent. An empty result
// means the editor never told the unit to change scene.
std::vector<int> scenesSet(const RequestRig& rig)
{
    std::vector<int> scenes;
    for (const auto& f : rig.sentOf(SYSEX_SET_SCENE))
        scenes.push_back(f[6]);
    return scenes;
}

// A level the unit holds as it was sent.
uint16_t level(int block, int param, uint16_t wanted)
{
    // Expected values pass through the catalogue's limit as well, so tests compare with what it
    // leaves of 20000, not with 20000 itself.
    return limitSimParamValue(getSimParamDef(block, param), wanted);
}
} // namespace

TEST(SceneRequests, CopiedSceneHoldsTheBlockStatesAndTheScenesOwnParameters)
{
    RequestRig rig;
    rig.connect();
    changeScene(rig, 3);
    setParam(rig, 140, 3, 20000);

    SceneSnapshot s;
    rig.manager->copySceneToClipboard(s);
    EXPECT_EQ(s.scene, 3);
    // Each word has the state in the upper 16 bits and the block id in the lower: 1 << 16 | 110
    // says block 110 is bypassed, as in any odd scene, and 0 << 16 | 112 says block 112 is not.
    // For the channel, 1 stands for X.
    EXPECT_TRUE(s.bypassWords.contains(1 << 16 | 110));
    EXPECT_TRUE(s.bypassWords.contains(0 << 16 | 112));
    EXPECT_TRUE(s.xyWords.contains(1 << 16 | 112)) << "X";
    ASSERT_TRUE(s.slots[0].valid);
    EXPECT_EQ(s.slots[0].value, rig.unit.getParamValue(140, 3));
    EXPECT_FALSE(s.slots[2].valid);

    // No preset known: nothing to copy.
    rig.manager->presetNumber = -1;
    // The filled snapshot is used again on purpose: the copy has to empty it, not leave the old
    // scene in it.
    rig.manager->copySceneToClipboard(s);
    EXPECT_EQ(s.scene, -1);
    EXPECT_TRUE(s.xyWords.isEmpty());
    EXPECT_TRUE(s.bypassWords.isEmpty());
}

TEST(SceneRequests, ScenePastePutsTheCopiedSceneIntoTheCurrentOne)
{
    RequestRig rig;
    rig.connect();
    changeScene(rig, 2);
    setParam(rig, 140, 2, 21000);
    // These parameters have one id per scene. Block 140 counts from 0 and block 141 from 74, so
    // scene 2 is 74 + 2 and scene 5 is 74 + 5.
    setParam(rig, 141, 74 + 2, 5);
    rig.manager->copySceneToClipboard(rig.manager->sceneClipboard);
    changeScene(rig, 5);
    const uint16_t before = rig.unit.getParamValue(140, 2);
    // Scene 2 has block 110 engaged and scene 5 has it bypassed, so the paste has a visible change
    // to make.
    ASSERT_FALSE(rig.unit.isEngaged(110, 5));
    rig.clearSent();

    // startRequest does not take the snapshot, so it is put into the request before the first tick
    // runs.
    rig.manager->startRequest(requestScenePaste)->sceneSnapshot = rig.manager->sceneClipboard;
    runUntilEnded(rig, requestScenePaste);

    EXPECT_EQ(stateOf(rig, requestScenePaste), RequestState::done);
    EXPECT_TRUE(rig.unit.isEngaged(110, 5));
    EXPECT_EQ(rig.unit.getParamValue(140, 5), level(140, 5, 21000)) << "the parameter of the scene pasted into";
    EXPECT_EQ(rig.unit.getParamValue(141, 74 + 5), rig.unit.getParamValue(141, 74 + 2));
    EXPECT_EQ(rig.unit.getParamValue(140, 2), before);
    EXPECT_EQ(rig.unit.getCurrentScene(), 5);
    EXPECT_TRUE(scenesSet(rig).empty());
}

TEST(SceneRequests, ScenePasteAllFillsEverySceneAndReturnsSwallowingEachResync)
{
    RequestRig rig;
    rig.connect();
    changeScene(rig, 3);
    setParam(rig, 140, 3, 20000);
    setParam(rig, 173, 3, 30000);
    rig.manager->copySceneToClipboard(rig.manager->sceneClipboard);
    // The set-up changed scene too. Its frames and its pending resync are dropped here, or the
    // checks at the end would count them.
    rig.clearSent();
    (void) rig.engine->takeResync();

    // What the command does.
    rig.manager->sceneClipboard.returnScene = 3;
    auto* r = rig.manager->startRequest(requestScenePasteAll);
    r->sceneSnapshot = rig.manager->sceneClipboard;
    r->scene = 0;
    r->loopCounter = 0;
    r->loopLimit = 8;
    runUntilEnded(rig, requestScenePasteAll);

    EXPECT_EQ(stateOf(rig, requestScenePasteAll), RequestState::done);
    EXPECT_TRUE(rig.notifier.warnings.empty());
    // Scene 3 comes twice: once in its turn to be filled, and once as the return scene.
    EXPECT_EQ(scenesSet(rig), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 3}));
    EXPECT_EQ(rig.unit.getCurrentScene(), 3);
    EXPECT_EQ(rig.manager->currentScene, 3);
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_FALSE(rig.unit.isEngaged(110, s)) << s;
        EXPECT_TRUE(rig.unit.isOnX(112, s)) << s;
        EXPECT_EQ(rig.unit.getParamValue(140, s), level(140, 3, 20000)) << s;
        EXPECT_EQ(rig.unit.getParamValue(173, s), level(173, 3, 30000)) << s;
    }
    EXPECT_FALSE(rig.engine->takeResync()) << "each scene change's resync is no news";
}

TEST(SceneRequests, SceneSwapExchangesTwoScenes)
{
    RequestRig rig;
    rig.connect();
    changeScene(rig, 1);
    setParam(rig, 140, 1, 11000);
    setParam(rig, 140, 4, 44000);
    // The two scenes must differ in both states, or a swap that did nothing would pass.
    ASSERT_FALSE(rig.unit.isEngaged(110, 1));
    ASSERT_TRUE(rig.unit.isOnX(112, 1));
    ASSERT_TRUE(rig.unit.isEngaged(110, 4));
    ASSERT_FALSE(rig.unit.isOnX(112, 4));
    rig.clearSent();

    rig.manager->swapTargetScene = 4;
    rig.manager->startRequest(requestSceneSwap);
    runUntilEnded(rig, requestSceneSwap);

    EXPECT_EQ(stateOf(rig, requestSceneSwap), RequestState::done);
    // The current scene is one side of the swap, so one trip to scene 4 and one back are enough.
    EXPECT_EQ(scenesSet(rig), (std::vector<int>{4, 1}));
    EXPECT_EQ(rig.unit.getCurrentScene(), 1);
    EXPECT_TRUE(rig.unit.isEngaged(110, 1));
    EXPECT_FALSE(rig.unit.isOnX(112, 1));
    EXPECT_FALSE(rig.unit.isEngaged(110, 4));
    EXPECT_TRUE(rig.unit.isOnX(112, 4));
    EXPECT_EQ(rig.unit.getParamValue(140, 1), level(140, 4, 44000));
    EXPECT_EQ(rig.unit.getParamValue(140, 4), level(140, 1, 11000));
    EXPECT_FALSE(rig.engine->takeResync());
}

TEST(SceneRequests, OneBlockChangedInEveryScene)
{
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(RequestRig&)> start;
        std::function<bool(const SimulatedUnit&, int scene)> changed;
    };
    // Each case asks for a state that some scenes do not have yet: block 112 is on X in scenes 0
    // to 3, and block 110 is engaged in the even ones.
    const Case cases[] = {
        {"channel", requestSceneBlockSetXY,
         [](RequestRig& rig) {
             rig.manager->start(SceneBlockSetXYArgs{112, true});
         },
         [](const SimulatedUnit& u, int s) { return ! u.isOnX(112, s); }},
        {"bypass", requestSceneBlockBypass,
         [](RequestRig& rig) {
             rig.manager->start(SceneBlockBypassArgs{110, 1});
         },
         [](const SimulatedUnit& u, int s) { return ! u.isEngaged(110, s); }},
    };
    for (const auto& c : cases)
        for (const int from : {2, 5})
        {
            RequestRig rig;
            rig.connect();
            changeScene(rig, from);
            rig.clearSent();
            c.start(rig);
            runUntilEnded(rig, c.id);

            EXPECT_EQ(stateOf(rig, c.id), RequestState::done) << c.what;
            EXPECT_EQ(scenesSet(rig), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, from})) << c.what;
            EXPECT_EQ(rig.unit.getCurrentScene(), from) << c.what << " from scene " << from;
            for (int s = 0; s < 8; ++s)
                EXPECT_TRUE(c.changed(rig.unit, s)) << c.what << " " << s;
        }
}
