/*
 * Runs a table of editing requests against the simulated unit, each with one fault put in its way,
 * and checks how the request ends. Each case gets a rig of its own: it is connected, prepared
 * without a fault, and the request is started before the fault is added, because some faults work
 * out which frame to hit from what the start has set up. The helpers before the table start the
 * longer requests, compute those frame positions and inspect the unit or the editor afterwards. A
 * case that should end done must leave its work complete and no warning; one that should not must
 * time out with a single warning.
 */
#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

// A unit that loses or refuses answers: every editing request either does all
// it was asked to do or ends timed out with the report, never "done" with
// part of its work missing. Preset 0 of the simulated unit: 133 122 112 110 /
// - 118 - -; modifier 100 drives parameter 1 of block 133.
namespace
{
using Fault = SimulatedUnit::Fault;

using FaultOf = std::function<SimulatedUnit::FaultRule(RequestRig&)>;

// Wraps fixed numbers in a function that ignores its rig, so the table can hold them beside faults
// computed from a rig. The first `skip` frames of the function pass untouched and the next `count`
// are hit; a count of -1 sets no limit, as in the cases where every frame is refused.
FaultOf rule(Fault kind, int function, int skip, int count)
{
    // Captured by value, since the returned function is called long after these parameters are
    // gone.
    return [=](RequestRig&)
    {
        SimulatedUnit::FaultRule r{kind};
        r.function = function;
        r.skip = skip;
        r.count = count;
        return r;
    };
}

// Index of the block's word in the status list, matched on the low byte that holds the id. The
// block has to be in the list: the index goes straight into a skip count, where -1 would point at
// the frame before.
int positionOfStatusWord(RequestRig& rig, int block)
{
    const auto& words = rig.manager->statusWords;
    for (int i = 0; i < words.size(); ++i)
        if ((int) (words[i] & 0xFF) == block)
            return i;
    return -1;
}

// Scene 4 of the paste into all scenes: the switch of block 112, which plays Y
// there before the paste.
FaultOf switchInSceneFourUnanswered()
{
    return [](RequestRig& rig)
    {
        // A pass over one scene is taken to send one switch per status word, in list order, and
        // scenes count from 0. With 5 words and block 112 at index 2, the skip is 4 * 5 + 2 = 22,
        // so the 23rd switch goes unanswered.
        const int perPass = rig.manager->statusWords.size();
        return rule(Fault::silent, SYSEX_XY, 4 * perPass + positionOfStatusWord(rig, 112), 1)(rig);
    };
}

// Scene 5 of the paste into all scenes: the write of the first output's level,
// after the bypass writes of the pass.
FaultOf levelInSceneFiveUnanswered()
{
    return [](RequestRig& rig)
    {
        // Read from the request itself, which startScenePasteAll has filled by the time the fault
        // is built.
        const auto& snapshot = rig.manager->getRequest(requestScenePasteAll).sceneSnapshot;
        int slots = 0;
        for (const auto& slot : snapshot.slots)
            slots += slot.valid ? 1 : 0;
        const int bypassWrites = snapshot.bypassWords.size();
        // A pass is counted as all bypass writes followed by one write per valid slot. With 5
        // bypass words and 2 valid slots, 5 * 7 + 5 = 40 writes pass and the 41st, the first level
        // of the sixth pass, gets no answer.
        return rule(Fault::silent, SYSEX_PARAM_SET, 5 * (bypassWrites + slots) + bypassWrites, 1)(rig);
    };
}

void startScenePasteAll(RequestRig& rig)
{
    rig.manager->copySceneToClipboard(rig.manager->sceneClipboard);
    // Set before the clipboard is assigned to the request below, or the request's snapshot would
    // lack the scene to return to.
    rig.manager->sceneClipboard.returnScene = (int16_t) rig.manager->currentScene;
    auto* r = rig.manager->startRequest(requestScenePasteAll);
    r->sceneSnapshot = rig.manager->sceneClipboard;
    // One pass for each of the scenes 0 to 7 that the checks look at.
    r->loopLimit = 8;
}

// Leaves block 134 placed as a target and a copy of 133 on the clipboard. Each request runs to its
// end before the next starts, and the write comes before the copy so that the copied image holds
// it.
void prepareBlockPaste(RequestRig& rig)
{
    // The block id sits in the upper 16 bits and the cell in the lower ones: block 134 goes to
    // cell 6, which is empty in preset 0.
    rig.manager->start(InsertBlockArgs{{134 << 16 | 6}});
    runUntilEnded(rig, requestInsertBlock);
    rig.manager->start(SetParamArgs{133, 2, 4321, 1});
    runUntilEnded(rig, requestSetParam);
    rig.manager->startRequest(requestBlockCopy)->blockId = 133;
    runUntilEnded(rig, requestBlockCopy);
}

// Scene 0's level stands out from the other scenes'.
void setFirstOutputLevel(RequestRig& rig)
{
    // The check reads parameters 0 to 7 of block 140 as the levels of scenes 0 to 7. Changing
    // parameter 0 alone makes a scene whose write got lost differ from scene 0.
    rig.manager->start(SetParamArgs{140, 0, 22222, 1});
    runUntilEnded(rig, requestSetParam);
}

// Compares source and target in the unit, not in the editor's mirror, so a paste that only changed
// the mirror fails. The modifier on parameter 1 has to arrive as well.
bool blockPasted(RequestRig& rig)
{
    for (int p = 0; p < getBlockParamCount(133); ++p)
        if (rig.unit.getParamValue(134, p) != rig.unit.getParamValue(133, p))
            return false;
    return rig.unit.findModifier(134, 1) >= 0;
}

// Puts block 122 on the clipboard first, so a copy of 133 that stores nothing leaves an image with
// the wrong id.
void copyAnotherBlock(RequestRig& rig)
{
    rig.manager->startRequest(requestBlockCopy)->blockId = 122;
    runUntilEnded(rig, requestBlockCopy);
}

// The image a copy made without faults gives, not the one copied before.
bool clipboardHoldsACleanCopyOf133(RequestRig& rig)
{
    // A copy by value, because the second request overwrites the clipboard. The fault hits a
    // single frame, so it is used up by then and the second image is a clean reference.
    const auto copied = rig.manager->blockClipboard.block;
    rig.manager->startRequest(requestBlockCopy)->blockId = 133;
    runUntilEnded(rig, requestBlockCopy);
    // Equality alone would pass for two empty images, hence the size and the id. Id 133 is stored
    // as the septets 5 and 1: 5 + 1 * 128.
    return copied.getSize() > 8 && blockIdOfRequest(bytesOf(copied)) == 133 &&
           copied == rig.manager->blockClipboard.block;
}

bool everyDefinitionKnown(RequestRig& rig)
{
    for (int type = 1; type <= 42; ++type)
    {
        const int32_t id = getFirstBlockIdOfType(type);
        if (id < 0 || ! isBlockIdValid((uint16_t) id))
            continue;
        for (int p = 0; p < getBlockParamCount((uint16_t) id); ++p)
        {
            // The unit's description, not only the names of its values.
            const auto* definition = rig.effects.getParameterDefinition(id, p);
            const auto def = getSimParamDef(id, p);
            uint32_t words[5] = {};
            getSimParamInfoWords(def, words);
            // The null test comes first, as the other comparisons read through the pointer.
            if (definition == nullptr || definition->flags != (int32_t) words[0] ||
                definition->maximum != def.maximum || definition->fifthWord != (int32_t) words[4])
                return false;
        }
    }
    return true;
}

bool bothChannelsRead(RequestRig& rig)
{
    for (int block : {133, 122, 112, 110, 118})
    {
        const auto* store = rig.effects.findValueStore(block);
        if (store == nullptr)
            return false;
        // The two value sets are the two channels. A channel the walk passed over leaves its set
        // shorter than the block's parameter count.
        for (int set : {0, 1})
            if ((int) store->valueSets[set].size() < getBlockParamCount((uint16_t) block))
                return false;
    }
    return true;
}

// The first slot that belongs to block 133 decides, and no such slot counts as not read. Entry 0
// is left out of the check.
bool everyAttributeRead(RequestRig& rig)
{
    for (auto* slot : rig.effects.modifierSlots)
    {
        if (slot->blockId != 133)
            continue;
        for (int a = 1; a < kModifierAttributeCount; ++a)
            if (slot->entries[a].text.isEmpty())
                return false;
        return true;
    }
    return false;
}
} // namespace

TEST(EditingFaults, EveryRequestDoesAllItWasAskedOrEndsTimedOutWithTheReport)
{
    struct Case
    {
        const char* what;
        std::function<void(RequestRig&)> prepare;
        FaultOf fault; // added once the request has started
        RequestId id;
        std::function<void(RequestRig&)> start;
        bool done; // how it ends with this fault
        // Left null where the request is to time out, since it is called just for the cases that
        // end done.
        std::function<bool(RequestRig&)> complete;
    };
    const juce::String managedName("Managed");
    // Filled by recall17 while its case is prepared and compared after that case's paste; both
    // lambdas hold it by reference, so it has to outlive the table.
    std::vector<uint16_t> grid17;
    const auto recall17 = [&](RequestRig& rig)
    {
        rig.manager->startRequest(requestRecallPreset)->presetLo = 17;
        runUntilEnded(rig, requestRecallPreset);
        grid17 = rig.unit.getGrid();
    };
    const Case cases[] = {
        {"a placement refused once", nullptr, rule(Fault::refuse, SYSEX_PLACE_EFFECT, 0, 1), requestInsertBlock,
         [](RequestRig& rig) {
             // Cells 4 and 7 are both empty in preset 0. The refusal hits the first placement, so
             // the request must repeat it and still go on to the second.
             rig.manager->start(InsertBlockArgs{{114 << 16 | 4, 124 << 16 | 7}});
         },
         true, [](RequestRig& rig) { return rig.unit.getGrid()[4] == 114 && rig.unit.getGrid()[7] == 124; }},
        {"every placement refused", nullptr, rule(Fault::refuse, SYSEX_PLACE_EFFECT, 0, -1), requestInsertBlock,
         [](RequestRig& rig) { rig.manager->start(InsertBlockArgs{{114 << 16 | 4}}); }, false, nullptr},
        {"a cell of the clearing walk unanswered", nullptr, rule(Fault::silent, SYSEX_PLACE_EFFECT, 1, 1),
         requestClearPreset, [](RequestRig& rig) { rig.manager->startRequest(requestClearPreset); }, true,
         [](RequestRig& rig) { return rig.unit.getGrid() == std::vector<uint16_t>(8, 0); }},
        {"a channel switch of a scene paste unanswered", nullptr, switchInSceneFourUnanswered(), requestScenePasteAll,
         startScenePasteAll, true,
         [](RequestRig& rig)
         {
             // Block 112 plays Y in scene 4 before the paste, so a lost switch that is not
             // repeated shows here.
             for (int s = 0; s < 8; ++s)
                 if (! rig.unit.isOnX(112, s) || ! rig.unit.isEngaged(110, s))
                     return false;
             return rig.unit.getCurrentScene() == 0;
         }},
        {"a parameter write of a scene paste unanswered", setFirstOutputLevel, levelInSceneFiveUnanswered(),
         requestScenePasteAll, startScenePasteAll, true,
         [](RequestRig& rig)
         {
             for (int s = 0; s < 8; ++s)
                 if (rig.unit.getParamValue(140, s) != rig.unit.getParamValue(140, 0) || ! rig.unit.isEngaged(110, s))
                     return false;
             return true;
         }},
        {"a block of the export's walk unanswered", nullptr, rule(Fault::silent, SYSEX_PARAM_DUMP, 11, 1),
         requestFileExportCSV, [](RequestRig& rig) { rig.manager->startRequest(requestFileExportCSV); }, true,
         bothChannelsRead},
        {"a channel switch of the export's walk unanswered", nullptr, rule(Fault::silent, SYSEX_XY, 7, 1),
         requestFileExportCSV, [](RequestRig& rig) { rig.manager->startRequest(requestFileExportCSV); }, true,
         bothChannelsRead},
        {"a definition unanswered", nullptr, rule(Fault::silent, SYSEX_GET_PARAM_INFO, 10, 1),
         requestQueryParamDefinitions, [](RequestRig& rig) { rig.manager->startRequest(requestQueryParamDefinitions); },
         true, everyDefinitionKnown},
        {"a modifier attribute unanswered", nullptr, rule(Fault::silent, SYSEX_MODIFIER_SET, 4, 1),
         requestModifierIdQueryValues,
         [](RequestRig& rig)
         {
             auto* r = rig.manager->startRequest(requestModifierIdQueryValues);
             r->blockId = 133;
             r->modifierIds.add(1);
         },
         true, everyAttributeRead},
        {"a block frame refused once", prepareBlockPaste, rule(Fault::refuse, SYSEX_EFFECT_DATA, 0, 1),
         requestBlockPaste, [](RequestRig& rig) { rig.manager->start(BlockPasteArgs{134}); }, true, blockPasted},
        {"every block frame refused", prepareBlockPaste, rule(Fault::refuse, SYSEX_EFFECT_DATA, 0, -1),
         requestBlockPaste, [](RequestRig& rig) { rig.manager->start(BlockPasteArgs{134}); }, false, nullptr},
        {"a preset frame refused once", recall17, rule(Fault::refuse, SYSEX_PATCH_DATA, 5, 1), requestManagePreset,
         [&](RequestRig& rig)
         {
             // Taken from the unit when the case starts, so storing it at 70 must bring back the
             // grid that recall17 noted.
             const auto image = rig.unit.getPresetDump(17);
             rig.manager->start(ManagePresetArgs{70, image, managedName});
         },
         true,
         [&](RequestRig& rig)
         {
             return rig.unit.getPresetName(70).trimEnd() == "Managed" && rig.unit.getCurrentPreset() == 70 &&
                    rig.unit.getGrid() == grid17;
         }},
        {"the save refused", nullptr, rule(Fault::refuse, SYSEX_SAVE_PATCH, 0, -1), requestManagePreset,
         [&](RequestRig& rig) {
             rig.manager->start(ManagePresetArgs{70, {}, managedName});
         },
         false, nullptr},
        {"a data frame of a block copy duplicated", copyAnotherBlock,
         rule(Fault::duplicate, SYSEX_GET_ALL_PARAMS, 1, 1), requestBlockCopy,
         [](RequestRig& rig) { rig.manager->startRequest(requestBlockCopy)->blockId = 133; }, true,
         clipboardHoldsACleanCopyOf133},
        {"the announcement of a parameter dump lost", nullptr, rule(Fault::drop, SYSEX_PARAM_DUMP, 0, 1),
         requestFileExportCSV, [](RequestRig& rig) { rig.manager->startRequest(requestFileExportCSV); }, true,
         bothChannelsRead},
        {"a quiet parameter write refused", nullptr, rule(Fault::refuse, SYSEX_PARAM_SET, 0, -1), requestSetParam,
         [](RequestRig& rig) {
             rig.manager->start(SetParamArgs{112, 2, 100, 1});
         },
         false, nullptr},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        if (c.prepare)
            c.prepare(rig);
        // Drops the codes of connecting and preparing, so the checks below see this request's
        // alone.
        rig.notifications.clear();
        c.start(rig);
        // Added after the preparation, whose frames would otherwise use up the skip count, and
        // before a tick runs the request.
        rig.unit.addFault(c.fault(rig));
        runUntilEnded(rig, c.id, 100000);

        const auto state = stateOf(rig, c.id);
        if (c.done)
        {
            EXPECT_EQ(state, RequestState::done) << c.what;
            EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
            EXPECT_TRUE(c.complete(rig)) << c.what;
        }
        else
        {
            EXPECT_EQ(state, RequestState::timedOut) << c.what;
            EXPECT_EQ(rig.notifier.warnings.size(), 1u) << c.what;
            // EXPECT_EQ above does not stop the test, so the emptiness is tested again before the
            // first warning is read.
            EXPECT_TRUE(! rig.notifier.warnings.empty() &&
                        rig.notifier.warnings[0].message.startsWith("Communication time-out:"))
                << c.what;
            EXPECT_TRUE(rig.delivered(requestStoppedCode)) << c.what;
            // A request that gave up must not also announce its normal end, or listeners would
            // take the work as finished.
            EXPECT_FALSE(rig.delivered(rig.manager->getRequest(c.id).endCode)) << c.what;
        }
    }
}
