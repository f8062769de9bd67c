/*
 * Feeds hand-built modifier replies to the mirror and checks what reaches the model's modifier
 * slots and preset modifier list. The helpers encode one reply kind each, and the fixture's decode
 * queues the replies as a complete transaction and runs the dispatcher once. Set and info replies
 * act on slots, while a dump is a framed set that is taken whole or not at all. Several tests
 * reset the mirror's records or a slot's stale mark by hand, because that state outlives a single
 * decode.
 */
#include "DeviceManagerFixture.h"

#include "midi/BlockTypeTable.h"

using namespace mirrortest;

namespace
{
class DeviceManagerModifiersTest : public MirrorFixture
{
protected:
    // The fixed part is 9 bytes: three fields of two septets and a value of three. The value needs
    // the third septet because two reach only 16383, and a test below sends 40000. The text
    // follows with a closing NUL.
    static juce::MidiMessage modifierSet(uint16_t block, uint16_t param, uint16_t attribute, uint16_t value,
                                         const char* text = "")
    {
        Bytes b = septets(block, 2) + septets(param, 2) + septets(attribute, 2) + septets(value, 3);
        for (const char* c = text; *c != 0; ++c)
            b.push_back((uint8_t) *c);
        b.push_back(0);
        return buildSysExMessage(SYSEX_MODIFIER_SET, b, kr5ModelId);
    }

    // The count travels as one byte in front of the values, so it must stay below 128 to be a
    // valid SysEx data byte.
    static juce::MidiMessage modifier(uint16_t block, std::vector<uint32_t> values)
    {
        Bytes b = septets(block, 2) + Bytes{(uint8_t) values.size()};
        for (auto v : values)
            b = b + septets(v, 3);
        return buildSysExMessage(SYSEX_MODIFIER, b, kr5ModelId);
    }

    static juce::MidiMessage info(uint16_t id, uint16_t source, uint16_t block, uint16_t param)
    {
        return buildSysExMessage(SYSEX_GET_MODIFIER_INFO,
                                 septets(id, 2) + septets(source, 2) + septets(block, 2) + septets(param, 2),
                                 kr5ModelId);
    }

    // Finds a slot by its current assignment, so the same slot is no longer found once its ids are
    // cleared. Returns nullptr when nothing matches.
    ModifierSlot* slotFor(int block, int param)
    {
        for (auto* s : model.modifierSlots)
            if (s->blockId == block && s->paramId == param)
                return s;
        return nullptr;
    }

    // Modifier ids start at 100, so id 102 is index 2. There is no range check; callers must pass
    // an id from 100 to 115.
    ModifierSlot& slotById(int id) { return *model.modifierSlots[id - 100]; }
};
} // namespace

TEST_F(DeviceManagerModifiersTest, ModifierSetRepliesClaimWriteAndFreeSlots)
{
    ASSERT_TRUE(getBypassModeParamId(100, 14)) << "the Compressor's bypass mode";

    // Assigning a source to the bypass mode claims a free slot under key 255.
    decode(SYSEX_MODIFIER_SET, {modifierSet(100, 14, 0, 3, "LFO 2A")});
    // The reply named parameter 14, but the slot is looked up under 255, the key that stands for a
    // block's bypass mode.
    auto* slot = slotFor(100, 255);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->entries[0].value, 3);
    EXPECT_EQ(slot->entries[0].text, "LFO 2A");

    // Set by hand so that the clearing done by the next reply can be seen. The direct form must
    // reach the same slot through the same translation from 14 to 255.
    slot->stale = 1;
    decode(SYSEX_SET_MODPARAM_DIRECT, {modifierSet(100, 14, 5, 40000, "80 %")});
    EXPECT_EQ(slot->entries[5].value, 40000);
    EXPECT_EQ(slot->entries[5].text, "80 %");
    EXPECT_EQ(slot->stale, 0);

    slot->stale = 1;
    decode(SYSEX_MODIFIER_SET, {modifierSet(100, 14, 15, 1)});
    EXPECT_EQ(slot->stale, 0) << "an unknown attribute only clears stale";

    // Removing the source empties the slot, then records the removal.
    decode(SYSEX_MODIFIER_SET, {modifierSet(100, 14, 0, 0, "None")});
    // The pointer from the first lookup is still used here, since a search for 100/255 finds
    // nothing once the ids are zero. Entry 0 keeps the block id and text of the removal although
    // the slot itself is free.
    EXPECT_EQ(slot->blockId, 0);
    EXPECT_EQ(slot->paramId, 0);
    EXPECT_EQ(slot->entries[5].value, 0);
    EXPECT_EQ(slot->entries[0].blockId, 100);
    EXPECT_EQ(slot->entries[0].text, "None");

    // Without a slot, a non-source attribute or a removal changes nothing.
    decode(SYSEX_MODIFIER_SET, {modifierSet(112, 3, 4, 9)});
    decode(SYSEX_MODIFIER_SET, {modifierSet(112, 3, 0, 0)});
    EXPECT_EQ(slotFor(112, 3), nullptr);
}

TEST_F(DeviceManagerModifiersTest, ModifierSetTextStopsAtTheFrameEnd)
{
    // No NUL: the text ends before the checksum, never past the frame.
    Bytes b = septets(100, 2) + septets(14, 2) + septets(0, 2) + septets(2, 3) + Bytes{'A', 'B', 'C'};
    decode(SYSEX_MODIFIER_SET, {buildSysExMessage(SYSEX_MODIFIER_SET, b, kr5ModelId)});
    EXPECT_EQ(mirror.modifierUpdate.text, "ABC");
    // Thirteen bytes hold the six leading bytes, three fields of two septets and just one of the
    // value's three septets. The value then reads as 0 and the text as empty, in place of the
    // "ABC" left by the previous reply.
    decode(SYSEX_MODIFIER_SET, {truncated(buildSysExMessage(SYSEX_MODIFIER_SET, b, kr5ModelId), 13)});
    EXPECT_EQ(mirror.modifierUpdate.value, 0);
    EXPECT_EQ(mirror.modifierUpdate.text, "");
}

TEST_F(DeviceManagerModifiersTest, ModifierDumpAddsTheRecordsOfAWholeSet)
{
    const auto start = buildSysExMessage(SYSEX_MULTIMSG_START, Bytes{0} + septets(3, 2), kr5ModelId);
    const auto end = buildSysExMessage(SYSEX_MULTIMSG_END, {}, kr5ModelId);
    // The set covers the range a record can take: three values, none, and 15, the last of which
    // lands at index 14.
    decode(SYSEX_MODIFIER_DUMP, {start, modifier(100, {3, 1, 2}), modifier(112, {}),
                                 modifier(141, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}), end});
    ASSERT_EQ(model.presetModifiers.size(), 3);
    EXPECT_EQ(model.presetModifiers[0]->valueCount, 3);
    EXPECT_EQ(model.presetModifiers[0]->values[2], 2);
    EXPECT_EQ(model.presetModifiers[2]->values[14], 9);

    model.presetModifiers.clear();
    // Both the model's list and the mirror's records are emptied, so the next dump is judged
    // without anything left from the first.
    std::fill(std::begin(mirror.modifierRecords), std::end(mirror.modifierRecords), ModifierRecord());
    // Sixteen values are one more than the largest record accepted above. The frames around this
    // one are valid, yet they are not kept either.
    std::vector<uint32_t> tooMany(16, 1);
    decode(SYSEX_MODIFIER_DUMP, {start, modifier(100, {3}), modifier(112, tooMany), modifier(141, {1}), end});
    EXPECT_EQ(model.presetModifiers.size(), 0) << "one frame that does not decode drops the dump";
}

TEST_F(DeviceManagerModifiersTest, ModifierDumpWithMoreRecordsThanPlacesIsRefused)
{
    auto dumpOf = [](int records)
    {
        std::vector<juce::MidiMessage> replies{
            buildSysExMessage(SYSEX_MULTIMSG_START, Bytes{0} + septets(records, 2), kr5ModelId)};
        // Block ids count up from 100 so that no two data frames are alike; a repeated frame is a
        // separate reason for refusal.
        for (int i = 0; i < records; ++i)
            replies.push_back(modifier((uint16_t) (100 + i), {1}));
        replies.push_back(buildSysExMessage(SYSEX_MULTIMSG_END, {}, kr5ModelId));
        return replies;
    };
    // The boundary lies between 24 and 25 records. The larger dump is refused outright and not cut
    // down to the first 24.
    decode(SYSEX_MODIFIER_DUMP, dumpOf(25));
    EXPECT_EQ(model.presetModifiers.size(), 0);

    std::fill(std::begin(mirror.modifierRecords), std::end(mirror.modifierRecords), ModifierRecord());
    decode(SYSEX_MODIFIER_DUMP, dumpOf(24));
    EXPECT_EQ(model.presetModifiers.size(), 24);
}

TEST_F(DeviceManagerModifiersTest, ModifierDumpThatDoesNotDecodeKeepsTheMirrorAndTheStepTriesAgain)
{
    const auto start = [](int frames)
    { return buildSysExMessage(SYSEX_MULTIMSG_START, Bytes{0} + septets((uint32_t) frames, 2), kr5ModelId); };
    const auto end = buildSysExMessage(SYSEX_MULTIMSG_END, {}, kr5ModelId);
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> replies;
        int64_t expected;
    };
    // A valid dump is an announcement, exactly that many distinct data frames, then the end as the
    // last frame. Each case departs from this. An expected count of -1 means the number of replies
    // given, so those transactions look complete and only their content can give them away.
    const Case cases[] = {
        {"no announcement", {modifier(100, {3}), modifier(112, {4}), end}, -1},
        {"a data frame duplicated", {start(2), modifier(100, {3}), modifier(100, {3}), end}, -1},
        {"fewer frames than announced", {start(3), modifier(100, {3}), modifier(112, {4}), end}, -1},
        {"the count met without the end", {start(2), modifier(100, {3}), modifier(112, {4})}, -1},
        {"a frame after the end", {start(1), modifier(100, {3}), end, modifier(112, {4})}, -1},
        {"fewer replies than expected", {start(1), modifier(100, {3})}, 3},
        {"a foreign frame", {start(1), modifier(100, {3}), buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId)}, -1},
    };
    for (const auto& c : cases)
    {
        // A known record is planted in the first place. If a refused dump wrote its frames while
        // still checking them, block 100 would replace 141 here.
        ModifierRecord held;
        held.blockId = 141;
        held.valueCount = 1;
        held.values[0] = 5;
        mirror.modifierRecords[0] = held;
        model.presetModifiers.clear();
        const auto* t = decode(SYSEX_MODIFIER_DUMP, c.replies, c.expected);
        EXPECT_TRUE(t->hasFlag(SysExTransaction::undecodable)) << c.what << ": the step tries again";
        EXPECT_EQ(mirror.modifierRecords[0].blockId, 141) << c.what << ": nothing half-written";
        EXPECT_EQ(model.presetModifiers.size(), 0) << c.what;
    }
}

TEST_F(DeviceManagerModifiersTest, ModifierInfoJudgesEachSlotByItsOwnReply)
{
    // Slot 101 changes; slot 102 is reported exactly as we hold it.
    auto& unchanged = slotById(102);
    unchanged.blockId = 112;
    unchanged.paramId = 4;
    unchanged.entries[0].value = 8;
    unchanged.entries[0].text = "Envelope";

    // Ids 99 and 116 lie just outside the range and would give indexes -1 and 16. The unrelated
    // last frame must not disturb the handling of the others.
    decode(SYSEX_GET_MODIFIER_INFO, {info(101, 5, 100, 11), info(102, 8, 112, 4), info(99, 1, 100, 1),
                                     info(116, 1, 100, 2), buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId)});
    auto& changed = slotById(101);
    EXPECT_EQ(changed.blockId, 100);
    EXPECT_EQ(changed.paramId, 11);
    EXPECT_EQ(changed.stale, 1);
    EXPECT_EQ(changed.entries[0].value, 5);

    EXPECT_EQ(unchanged.stale, 0);
    // An info reply carries no text, so this text survives only because a slot that matches the
    // reply is left alone.
    EXPECT_EQ(unchanged.entries[0].text, "Envelope");

    // Ids outside 100..115 only update the record of the last frame.
    EXPECT_EQ(mirror.modifierInfo.modifierId, 116);
    EXPECT_EQ(slotFor(100, 2), nullptr);

    // Same assignment, new source value: stale and rewritten.
    decode(SYSEX_GET_MODIFIER_INFO, {info(102, 9, 112, 4)});
    EXPECT_EQ(unchanged.stale, 1);
    EXPECT_EQ(unchanged.entries[0].value, 9);
    // The old text described source 8. With source 9 it would be wrong, so it is dropped and the
    // slot is marked stale.
    EXPECT_EQ(unchanged.entries[0].text, "");
}

TEST_F(DeviceManagerModifiersTest, SingleModifierAndBroadcastReplies)
{
    // A lone reply needs no announcement or end frame, and it lands in a record of its own, apart
    // from those a dump fills.
    decode(SYSEX_MODIFIER, {modifier(112, {4, 5})});
    EXPECT_EQ(mirror.modifierReply.blockId, 112);
    EXPECT_EQ(mirror.modifierReply.valueCount, 2);
    EXPECT_EQ(mirror.modifierReply.values[1], 5);

    decode(SYSEX_BROADCAST_MODIFIER, {buildSysExMessage(SYSEX_BROADCAST_MODIFIER, {77}, kr5ModelId)});
    EXPECT_EQ(mirror.modifierBroadcast.position, 77);
}
