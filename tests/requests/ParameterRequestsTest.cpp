/*
 * Drives parameter and modifier requests through the request engine against the simulated unit,
 * then compares the frames sent, the values the unit holds and the effect model the replies fill.
 * A test connects the rig, starts a request with startRequest or a typed start, ticks until it has
 * ended and looks at the results. Tests that count frames after other traffic clear the sent list
 * first. Numbers travel as seven-bit bytes, low part first, so expected payloads are split by
 * hand. A request cannot be started again while it runs, so a caller has to wait or park its
 * value.
 */
#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

namespace
{
// The payload starts at byte 6 with two bytes each for block and parameter, which puts the value
// in bytes 10 to 12. 1000 travels as 0x68, 0x07, 0x00 and reads back as 104 + 7 * 128.
uint32_t valueOfParamSet(const std::vector<uint8_t>& frame)
{
    // The size is tested before byte 12 is read; a shorter frame gives 0, which matches neither
    // value the caller expects.
    return frame.size() > 12 ? (uint32_t) (frame[10] | frame[11] << 7 | frame[12] << 14) : 0u;
}

// Takes a request that has already been started, so the caller must have ruled out a null return.
// The trailing 1 becomes the last payload byte of the frame.
void startSetParam(PresetStateMachine& r, int16_t block, int16_t param, uint16_t value)
{
    r.setArgs(SetParamArgs{(uint16_t) block, param, value, 1});
}
} // namespace

// The unit may limit what it is asked, so the frame is held against the asked value, and the model
// against what the unit holds afterwards. The stored text has to fit the held value too.
TEST(ParameterRequests, SetParamStoresTheUnitsValueAndTextAndEndsWithItsCodes)
{
    RequestRig rig;
    rig.connect();
    rig.notifications.clear();
    rig.clearSent();

    const auto def = getSimParamDef(112, 2);
    // 40000 needs the third value byte: it splits into 64, 56 and 2, as 64 + 56 * 128 + 2 * 16384.
    // A parameter that is not continuous is asked for 1 instead.
    const uint16_t asked = def.kind == SimParamDef::continuous ? 40000 : 1;
    startSetParam(*rig.manager->startRequest(requestSetParam), 112, 2, asked);
    runUntilEnded(rig, requestSetParam);

    EXPECT_EQ(stateOf(rig, requestSetParam), RequestState::done);
    EXPECT_EQ(rig.codes(), (std::vector<int32_t>{beginCodeOf(requestSetParam), endCodeOf(requestSetParam)}));
    const auto sets = rig.sentOf(SYSEX_PARAM_SET);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(payloadOfFrame(sets[0]),
              (std::vector<uint8_t>{112, 0, 2, 0, (uint8_t) (asked & 0x7F), (uint8_t) ((asked >> 7) & 0x7F),
                                    (uint8_t) (asked >> 14), 1}));

    const uint16_t held = rig.unit.getParamValue(112, 2);
    EXPECT_EQ(held, limitSimParamValue(def, asked));
    ParamReply stored;
    ASSERT_TRUE(rig.effects.getParameterValue(112, 2, rig.manager->getValueSetOf(112), stored));
    EXPECT_EQ(stored.value, held);
    EXPECT_EQ(stored.text, formatSimParamValue(def, held));
    EXPECT_TRUE(stored.text.isNotEmpty());
}

// What the effect page does with values that come while "Set Param" runs:
// the newest waits in one slot and goes out when the request ends.
TEST(ParameterRequests, ValueParkedWhileSetParamRunsGoesOutWhenItEnds)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();

    struct Parked
    {
        // Block 0 marks the slot as empty, and the delivery handler below tests for it.
        int16_t block = 0;
        uint16_t value = 0;
    } parked;
    auto send = [&](uint16_t value)
    {
        auto* r = rig.manager->startRequest(requestSetParam);
        // Null means the earlier run is still active. The slot is overwritten, not queued: 3000
        // replaces 2000, which therefore never reaches the unit.
        if (r == nullptr)
        {
            parked = {112, value};
            return;
        }
        startSetParam(*r, 112, 1, value);
        // Emptied once the value is under way; otherwise the handler would send it again at each
        // end, and the ends would not stop at two.
        parked.block = 0;
    };
    int ends = 0;
    rig.onDelivery = [&](const DeliveredNotification& d)
    {
        if (d.code != endCodeOf(requestSetParam))
            return;
        ++ends;
        if (parked.block != 0)
            send(parked.value);
    };

    send(1000);
    rig.tick();
    send(2000);
    send(3000);
    EXPECT_EQ(rig.manager->getRequest(requestSetParam).argsAs<SetParamArgs>()->value, 1000)
        << "the running request keeps its value";

    rig.tickUntil([&] { return ends == 2 && ! rig.manager->getRequest(requestSetParam).active; });
    // One more tick gives a wrongly repeated third send the chance to show up in the counts below.
    rig.tick();

    EXPECT_EQ(ends, 2);
    const auto sets = rig.sentOf(SYSEX_PARAM_SET);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(valueOfParamSet(sets[0]), 1000u);
    EXPECT_EQ(valueOfParamSet(sets[1]), 3000u);
    EXPECT_EQ(rig.unit.getParamValue(112, 1), limitSimParamValue(getSimParamDef(112, 1), 3000));
}

// The expected list is built from the block tables first and then used twice: against the order of
// the queries and against the definitions the model ends up with.
TEST(ParameterRequests, QueryParamDefinitionsReadsEveryParameterOfEveryBlockTypeTheUnitHas)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();

    std::vector<std::pair<int, int>> expected; // (block, parameter) in the order asked
    for (int type = 1; type <= 42; ++type)
    {
        const int32_t id = getFirstBlockIdOfType(type);
        // Types without a usable first block are skipped, so the request must not ask about them
        // either.
        if (id < 0 || ! isBlockIdValid((uint16_t) id))
            continue;
        for (int p = 0; p < getBlockParamCount((uint16_t) id); ++p)
            expected.emplace_back(id, p);
    }
    ASSERT_FALSE(expected.empty());

    rig.manager->startRequest(requestQueryParamDefinitions);
    runUntilEnded(rig, requestQueryParamDefinitions, 1000000);
    EXPECT_EQ(stateOf(rig, requestQueryParamDefinitions), RequestState::done);

    // Both functions must have asked for the same pairs in the same order, each pair once. How the
    // two kinds of query interleave is not checked.
    for (int function : {SYSEX_GET_PARAM_INFO, SYSEX_GET_PARAM_STRINGS})
    {
        std::vector<std::pair<int, int>> asked;
        for (const auto& f : rig.sentOf(function))
        {
            const auto payload = payloadOfFrame(f);
            ASSERT_EQ(payload.size(), 4u);
            // Block and parameter take two seven-bit bytes each: block 133 arrives as 5, 1 and
            // reads as 5 + 128.
            asked.emplace_back(payload[0] | payload[1] << 7, payload[2] | payload[3] << 7);
        }
        EXPECT_EQ(asked, expected) << function;
    }

    // The model knows every parameter, with the unit's names for its values.
    int labelled = 0;
    for (const auto& [block, param] : expected)
    {
        const auto* definition = rig.effects.getParameterDefinition(block, param);
        ASSERT_NE(definition, nullptr) << block << " " << param;
        const auto def = getSimParamDef(block, param);
        if (def.kind == SimParamDef::list)
        {
            EXPECT_EQ(definition->valueLabels, def.labels) << block << " " << param;
            ++labelled;
        }
    }
    // Keeps the label check from passing without having compared a single list parameter.
    EXPECT_GT(labelled, 0);
}

TEST(ParameterRequests, BlockLibraryQueryAllReadsEveryBlockOfThePresetOnce)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();

    // The order matters, since the asked blocks are compared as a sequence; a repeated or
    // additional query would fail as well.
    const std::vector<int> blocks = {133, 122, 112, 110, 118, 139, 140, 173, 141};
    rig.manager->start(BlockLibraryQueryArgs{0});
    // The loop limit is known right after the start, before a step has run: nine blocks, nine
    // passes.
    EXPECT_EQ(rig.manager->getRequest(requestBlockLibraryQueryAll).loopLimit, (int32_t) blocks.size());
    runUntilEnded(rig, requestBlockLibraryQueryAll);
    EXPECT_EQ(stateOf(rig, requestBlockLibraryQueryAll), RequestState::done);

    for (int function : {SYSEX_GET_ALL_PARAMS, SYSEX_MODIFIER_DUMP})
    {
        std::vector<int> asked;
        for (const auto& f : rig.sentOf(function))
            asked.push_back(blockIdOfRequest(f));
        EXPECT_EQ(asked, blocks) << function;
    }
    for (int block : blocks)
    {
        const auto* store = rig.effects.findValueStore(block);
        ASSERT_NE(store, nullptr) << block;
        EXPECT_GT(store->rawBlock.getSize(), 0u) << block;
    }
    // Preset 0 drives a parameter of its first block with a modifier.
    std::vector<ModifierRecord> records;
    rig.effects.getModifierRecords(133, records);
    EXPECT_EQ(records.size(), 1u);
}

// Three runs for one block: values not yet read, values complete and fresh, values marked stale.
// The first and last cost one dump each, the middle one ends done without sending a dump.
TEST(ParameterRequests, BlockValuesAreReadOnlyWhenTheModelLacksThemOrHoldsThemStale)
{
    RequestRig rig;
    rig.connect();
    // Counts from the connection on, as nothing is cleared here; the expected totals 1, 1, 2 are
    // cumulative.
    const auto dumps = [&] { return rig.sentOf(SYSEX_PARAM_DUMP).size(); };

    rig.manager->start(QueryEffectAllParamsArgs{112, true});
    runUntilEnded(rig, requestQueryEffectAllParams);
    EXPECT_EQ(dumps(), 1u);
    EXPECT_EQ(rig.unit.getEditBlock(), 112);
    const auto* store = rig.effects.findValueStore(112);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ((int) store->valueSets[0].size(), getBlockParamCount(112));

    rig.manager->start(QueryEffectAllParamsArgs{112, false});
    runUntilEnded(rig, requestQueryEffectAllParams);
    EXPECT_EQ(dumps(), 1u) << "complete and fresh: nothing to read";
    EXPECT_EQ(stateOf(rig, requestQueryEffectAllParams), RequestState::done);

    // Marked stale by hand, with the values left in place, so that staleness alone must trigger
    // the read. The read resets the mark.
    rig.effects.findValueStore(112)->staleSets[0] = 1;
    rig.manager->start(QueryEffectAllParamsArgs{112, false});
    runUntilEnded(rig, requestQueryEffectAllParams);
    EXPECT_EQ(dumps(), 2u);
    EXPECT_EQ(rig.effects.findValueStore(112)->staleSets[0], 0);
}

TEST(ParameterRequests, ModifierEditsReachTheUnitAndReadBack)
{
    RequestRig rig; // preset 0: modifier 100 drives parameter 1 of block 133
    rig.connect();
    ASSERT_EQ(rig.unit.findModifier(133, 1), 0);
    const auto before = rig.unit.getModifier(0);

    // Attribute 2 to a new value, then one step of attribute 3.
    const auto attribute2 = limitSimParamValue(getSimModifierAttributeDef(2), (uint32_t) before[2] + 7);
    ASSERT_TRUE(rig.manager->start(SetModifierArgs{133, 1, 2, (int16_t) attribute2}));
    // The refused start must leave the running one untouched: the unit ends up with attribute2,
    // not with this 0.
    EXPECT_FALSE(rig.manager->start(SetModifierArgs{133, 1, 2, 0})) << "busy";
    runUntilEnded(rig, requestSetModifier);
    EXPECT_EQ(stateOf(rig, requestSetModifier), RequestState::done);
    EXPECT_EQ(rig.unit.getModifier(0)[2], attribute2);

    // A step goes through the same request as a set, which is why requestSetModifier is awaited
    // again. The size of the step is left open; the value just has to change.
    rig.manager->start(StepModifierArgs{133, 1, 3, true, false});
    EXPECT_EQ(rig.manager->getRequest(requestSetModifier).modifierChanges[0].operation, 3);
    runUntilEnded(rig, requestSetModifier);
    EXPECT_EQ(stateOf(rig, requestSetModifier), RequestState::done);
    EXPECT_NE(rig.unit.getModifier(0)[3], before[3]);

    // Reading the attributes back fills the modifier's slot in the model.
    rig.clearSent();
    auto* r = rig.manager->startRequest(requestModifierIdQueryValues);
    r->blockId = 133;
    r->modifierIds.add(1);
    runUntilEnded(rig, requestModifierIdQueryValues);
    EXPECT_EQ(stateOf(rig, requestModifierIdQueryValues), RequestState::done);
    // The queries use the same function as the edits above, so the count holds only because the
    // sent list was cleared before. Fifteen go out; the loop below compares entries 1 to 14 and
    // leaves entry 0 aside.
    EXPECT_EQ(rig.sentOf(SYSEX_MODIFIER_SET).size(), 15u);
    const ModifierSlot* slot = nullptr;
    for (auto* s : rig.effects.modifierSlots)
        if (s->blockId == 133 && s->paramId == 1)
            slot = s;
    ASSERT_NE(slot, nullptr);
    const auto now = rig.unit.getModifier(0);
    for (int a = 1; a < 15; ++a)
        EXPECT_EQ(slot->entries[a].value, now[(size_t) a]) << a;
}

// Direct sets spread 32 bits over five seven-bit bytes, where a plain set has three for its value.
// Block 133 becomes 0x05, 0x01, and 1000 becomes 0x68, 0x07 and three zeros.
TEST(ParameterRequests, DirectSetsCarryAllThirtyTwoBits)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();

    auto* direct = rig.manager->startRequest(requestSetModifierDirect);
    direct->modifierDirectChanges.add({133, 1, 2, 1000});
    runUntilEnded(rig, requestSetModifierDirect);
    const auto modifierFrames = rig.sentOf(SYSEX_SET_MODPARAM_DIRECT);
    ASSERT_EQ(modifierFrames.size(), 1u);
    EXPECT_EQ(payloadOfFrame(modifierFrames[0]),
              (std::vector<uint8_t>{0x05, 0x01, 1, 0, 2, 0, 0x68, 0x07, 0x00, 0x00, 0x00}));

    // The float travels as its bit pattern. In 0x3F000000 the low 21 bits are zero, giving three
    // zero bytes; bits 21 to 27 give 0x78 and the top four bits 0x03.
    rig.manager->start(SetParamDirectArgs{112, 2, 0.5f}); // 0x3F000000
    runUntilEnded(rig, requestSetParamDirect);
    const auto paramFrames = rig.sentOf(SYSEX_SET_PARAM_DIRECT);
    ASSERT_EQ(paramFrames.size(), 1u);
    EXPECT_EQ(payloadOfFrame(paramFrames[0]), (std::vector<uint8_t>{112, 0, 2, 0, 0x00, 0x00, 0x00, 0x78, 0x03}));
    EXPECT_EQ(stateOf(rig, requestSetParamDirect), RequestState::done);
}
