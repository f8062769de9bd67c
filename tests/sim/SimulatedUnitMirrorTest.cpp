// The simulated unit's editing answers as the editor meets them: through the
// MIDI engine's reply matching and the device mirror's decoders.
#include "../midi/SimMirrorFixture.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExMultiMsgTimer.h"
#include "sim/SimParameterCatalogue.h"

namespace
{
using mirrortest::Bytes;
using mirrortest::TestMirror;
using mirrortest::operator+;

class SimulatedUnitMirrorTest : public mirrortest::SimMirrorFixture
{
protected:
    // The same model number 10 goes into the frames the paste test builds and sends itself.
    SimulatedUnitMirrorTest() { mirror.firmware.model = 10; }

    static Bytes id14(int v) { return mirrortest::septets((uint32_t) v, 2); }
};
} // namespace

TEST_F(SimulatedUnitMirrorTest, BlockDumpsAreTakenWhole)
{
    ASSERT_TRUE(exchange(SYSEX_QUERY_STATES, {}, 2));
    for (const int blockId : {112, 141, 139})
    {
        SCOPED_TRACE(blockId);
        ASSERT_TRUE(settle(mirror.sendParamDump((uint16_t) blockId))) << "the count follows the announcement";
        // Values are stored per value set, so the read-back has to use the set the mirror holds
        // for this block.
        const int set = mirror.getValueSetOf((uint16_t) blockId);
        for (int j = 0; j < getBlockParamCount((uint16_t) blockId); ++j)
        {
            ParamReply stored;
            ASSERT_TRUE(model.getParameterValue(blockId, j, set, stored)) << j;
            EXPECT_EQ(stored.value, rig.unit.getParamValue(blockId, j)) << j;
            EXPECT_EQ(stored.text, formatSimParamValue(getSimParamDef(blockId, j), stored.value)) << j;
        }
    }
    // A block the preset lacks is refused; the dump never completes.
    EXPECT_FALSE(settle(mirror.sendParamDump(150)));
}

TEST_F(SimulatedUnitMirrorTest, DefinitionsAndValueNamesReachTheEffectModel)
{
    // The request goes out through exchange and not through one of the mirror's send calls, so the
    // test itself fills in the block and parameter the mirror is to expect.
    mirror.paramInfo.blockId = 110;
    mirror.paramInfo.paramId = 0;
    ASSERT_TRUE(exchange(SYSEX_GET_PARAM_INFO, id14(110) + id14(0)));
    mirror.labelBlockId = 110;
    mirror.labelParamId = 0;
    mirror.labels.clear();
    ASSERT_TRUE(exchange(SYSEX_GET_PARAM_STRINGS, id14(110) + id14(0)));
    const auto* type = model.getParameterDefinition(110, 0);
    ASSERT_NE(type, nullptr);
    // Bits 4 to 7 of the flags tell the two cases apart: 1 for this parameter with value names, 0
    // for the one without. The range 0 to 5 matches the six names, one for each whole value.
    EXPECT_EQ((type->flags >> 4) & 0xF, 1);
    EXPECT_EQ(type->minimum, 0.0f);
    EXPECT_EQ(type->maximum, 5.0f);
    EXPECT_EQ(type->valueLabels,
              juce::StringArray("SMALL ROOM", "MEDIUM ROOM", "LARGE HALL", "PLATE", "SPRING", "CATHEDRAL"));

    // A parameter without names: the refusal completes the request and leaves no labels.
    mirror.paramInfo.blockId = 112;
    mirror.paramInfo.paramId = 17;
    ASSERT_TRUE(exchange(SYSEX_GET_PARAM_INFO, id14(112) + id14(17)));
    mirror.labelBlockId = 112;
    mirror.labelParamId = 17;
    mirror.labels.clear();
    // Seeding a label makes the empty list below meaningful; without it the check would also pass
    // if the refusal left the model's labels untouched.
    model.setValueLabels(112, 17, {"stale"});
    ASSERT_TRUE(exchange(SYSEX_GET_PARAM_STRINGS, id14(112) + id14(17)));
    const auto* mix = model.getParameterDefinition(112, 17);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ((mix->flags >> 4) & 0xF, 0);
    EXPECT_EQ(mix->maximum, 100.0f);
    EXPECT_TRUE(mix->valueLabels.isEmpty());
}

TEST_F(SimulatedUnitMirrorTest, BlockCopyThenPasteReproducesTheBlock)
{
    // Two edits make the source block recognisable. The type is set after the mix, so finding
    // 12345 in the dump also shows that the type change left the mix alone.
    const ParamSetRequest mix{112, 17, 12345, 1};
    ASSERT_TRUE(settle(mirror.sendParamSet(&mix)));
    const ParamSetRequest type{112, 0, 3, 1};
    ASSERT_TRUE(settle(mirror.sendParamSet(&type)));

    // Copy: the whole block and its modifiers.
    mirror.dumpBlockId = 112;
    mirror.dumpValues.clear();
    ASSERT_TRUE(exchange(SYSEX_GET_ALL_PARAMS, id14(112), 3));
    ASSERT_EQ(mirror.dumpValues.size(), 70u);
    EXPECT_EQ(mirror.dumpValues[17], 12345);
    auto* store = model.findValueStore(112);
    ASSERT_NE(store, nullptr);
    // A copy is taken, so the captured bytes stay as they were whatever the store receives later.
    const auto image = store->rawBlock;
    ASSERT_GT(image.getSize(), 0u);

    // A second delay to paste into.
    ASSERT_TRUE(settle(mirror.sendPlaceEffect(4, 113)));
    // A refused placement settles too, so the result must be checked separately; 0 is the accepted
    // case.
    EXPECT_EQ(mirror.placementStatus.result, 0);

    // The image's start names the block it goes to, as the paste step does it.
    SysExSplitter splitter;
    ASSERT_TRUE(splitter.load(static_cast<const uint8_t*>(image.getData()), (int) image.getSize(), 0xFE));
    juce::MemoryBlock first;
    ASSERT_TRUE(splitter.next(first));
    EffectDumpHeader header;
    ASSERT_TRUE(decodeEffectStart(messageOf(bytesOf(first)), header));
    // Only the block id changes; size and flags are carried over from the decoded header. The id
    // takes two septets for 112 and 113 alike, so the new start fits where the old one stood and
    // the messages behind it keep their offsets.
    Bytes start = id14(113) + id14(header.size) + Bytes{(uint8_t) (header.flags & 0x7F)};
    const auto startFrame = bytesOf(buildSysExMessage(SYSEX_EFFECT_START, start, 10));
    auto paste = image;
    // The copy length is capped at the old first message, so the overwrite can't run into the one
    // that follows it.
    paste.copyFrom(startFrame.data(), 0, juce::jmin(startFrame.size(), first.getSize()));

    SysExMultiMsgTimer sender;
    sender.setEngine(rig.engine.get());
    sender.load(static_cast<const uint8_t*>(paste.getData()), (int) paste.getSize(), 10);
    sender.start();
    // The timer callback is called by hand, and each turn of the rig lets the unit take what was
    // sent and answer. The limit of 100 rounds makes a stalled transfer fail the state check below
    // instead of hanging the test.
    for (int i = 0; i < 100 && sender.isBusy(); ++i)
    {
        sender.timerCallback();
        rig.turn();
    }
    EXPECT_EQ(sender.getState(), SysExMultiMsgTimer::complete);
    EXPECT_EQ(sender.getSentCount(), 4);
    for (int j = 0; j < 70; ++j)
        EXPECT_EQ(rig.unit.getParamValue(113, j), rig.unit.getParamValue(112, j)) << j;
    // Equal blocks alone could mean equal defaults, so the edited value is also checked by number.
    EXPECT_EQ(rig.unit.getParamValue(113, 17), 12345);
}

TEST_F(SimulatedUnitMirrorTest, ModifiersAreDumpedSetAndSentBack)
{
    ASSERT_TRUE(exchange(SYSEX_MODIFIER_DUMP, id14(133), 3)) << "the count follows the announcement";
    std::vector<ModifierRecord> records;
    model.getModifierRecords(133, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].values[0], 3);
    EXPECT_EQ(records[0].values[9], 1);

    // The modifier slots learn the assignment, then an attribute set.
    ASSERT_TRUE(exchange(SYSEX_GET_MODIFIER_INFO, {0x7F, 0}, 16));
    // Block 133, parameter 1, attribute 2, value 1000. The attribute number is also the index of
    // the entry checked in the mirror's slot 0 and in the unit's modifier 0.
    const ModifierChange change{133, 1, 2, 1000, 1};
    ASSERT_TRUE(settle(mirror.sendModifierSet(&change)));
    const auto* slot = model.modifierSlots[0];
    EXPECT_EQ(slot->blockId, 133);
    EXPECT_EQ(slot->entries[2].value, 1000);
    EXPECT_EQ(slot->entries[2].text, formatSimParamValue(getSimModifierAttributeDef(2), 1000));
    EXPECT_EQ(rig.unit.getModifier(0)[2], 1000);

    // The record sent back for another block assigns it there.
    auto record = records[0];
    // The target block stands in the record twice, as blockId and as values[8], and both are
    // changed together. values[9] stays 1, which is the parameter findModifier is asked about
    // below.
    record.blockId = 112;
    record.values[8] = 112;
    ASSERT_TRUE(settle(mirror.sendModifier(&record)));
    // The result is an index, so 0 is a valid find and only a negative number means there is none.
    EXPECT_GE(rig.unit.findModifier(112, 1), 0);
}

TEST_F(SimulatedUnitMirrorTest, GridXYAndSceneAnswersAsTheMirrorReadsThem)
{
    // A refused placement leaves its result for the grid.
    ASSERT_TRUE(settle(mirror.sendPlaceEffect(4, 106)));
    EXPECT_EQ(mirror.placementStatus.function, SYSEX_PLACE_EFFECT);
    EXPECT_EQ(mirror.placementStatus.result, SimulatedUnit::resultNoSuchBlock);

    // The switch shows up in two places: the answer fills xyRecord, and the value set for the
    // block is read after a fresh state query.
    const XyRecord toY{112, 1, 1};
    ASSERT_TRUE(settle(mirror.sendXY(&toY)));
    EXPECT_EQ(mirror.xyRecord.blockId, 112);
    EXPECT_EQ(mirror.xyRecord.state, 1);
    ASSERT_TRUE(exchange(SYSEX_QUERY_STATES, {}, 2));
    EXPECT_EQ(mirror.getValueSetOf(112), 1);

    // The delay's EQ curve, its first band (1 kHz) raised.
    ASSERT_TRUE(exchange(SYSEX_EDIT_EFFECT, id14(112)));
    // 60000 is above 16383, the most two septets can hold, so the value takes three: 96 + 84 * 128
    // + 3 * 16384.
    ASSERT_TRUE(exchange(SYSEX_PARAM_SET, id14(112) + id14(65) + mirrortest::septets(60000, 3) + Bytes{1}));
    ASSERT_TRUE(exchange(SYSEX_GET_GRAPHN, {1}));
    EXPECT_NE(mirror.graph[72], 0);

    // The resync after the editor's own scene change is swallowed; one from the panel is not.
    ASSERT_TRUE(settle(mirror.sendSetScene(3)));
    // The extra turns give a resync time to arrive; without them the check for none could pass
    // merely because nothing had been delivered yet.
    rig.turn(3);
    EXPECT_EQ(mirror.currentScene, 3);
    EXPECT_FALSE(rig.engine->takeResync());
    // Scene 4 differs from the current scene 3, so the panel makes a real change that the editor
    // did not ask for.
    rig.unit.selectSceneFromPanel(4);
    rig.turn(3);
    EXPECT_TRUE(rig.engine->takeResync());
}
