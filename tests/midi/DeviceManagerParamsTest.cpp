/*
 * Checks how parameter replies change the mirror and the effect model: value dumps, set replies,
 * whole block images, definitions and value labels. The helpers build the frames, and the
 * fixture's decode runs them through the dispatcher as one complete transaction. Status words
 * choose the value set and hold the engage bit, so tests add them before decoding. Definition and
 * label replies do not name their parameter, so the mirror must be given the ids first.
 * Multi-frame answers are stored only when their framing and counts agree; otherwise the
 * transaction is flagged undecodable.
 */
#include "DeviceManagerFixture.h"

#include "midi/BlockTypeTable.h"

#include <cstring>

using namespace mirrortest;

namespace
{
class DeviceManagerParamsTest : public MirrorFixture
{
protected:
    // The parameter-value layout shared by dump frames and set replies.
    static Bytes valuePayload(uint16_t block, uint16_t param, uint16_t value, uint8_t position, const char* text)
    {
        // Twelve fixed bytes come before the text: block, parameter, a three-septet value, one
        // position byte and two extra fields. The extras are the constants 11 and 22, so a test
        // can tell whether they were read from the right offset.
        Bytes b = septets(block, 2) + septets(param, 2) + septets(value, 3) + Bytes{position} + septets(11, 2) +
                  septets(22, 2);
        for (const char* c = text; *c != 0; ++c)
            b.push_back((uint8_t) *c);
        b.push_back(0);
        return b;
    }

    static juce::MidiMessage dumpFrame(uint16_t param, uint16_t value, const char* text, uint16_t block = 112)
    {
        // The position is the low seven bits of the value, which keeps it a legal data byte: 300
        // gives 44.
        return buildSysExMessage(SYSEX_PARAM_DUMP, valuePayload(block, param, value, (uint8_t) (value & 0x7F), text),
                                 kr5ModelId);
    }

    static juce::MidiMessage multiStart(int frames)
    {
        return buildSysExMessage(SYSEX_MULTIMSG_START, Bytes{0} + septets(frames, 2), kr5ModelId);
    }
    static juce::MidiMessage multiEnd() { return buildSysExMessage(SYSEX_MULTIMSG_END, {}, kr5ModelId); }

    // A missing value fails the test but does not stop it; the caller then gets a default reply.
    ParamReply valueOf(int block, int param, int set)
    {
        ParamReply out;
        EXPECT_TRUE(model.getParameterValue(block, param, set, out)) << block << "/" << param << " set " << set;
        return out;
    }

    static juce::MidiMessage effectStart(uint16_t block, uint16_t size, uint8_t flags)
    {
        return buildSysExMessage(SYSEX_EFFECT_START, septets(block, 2) + septets(size, 2) + Bytes{flags}, kr5ModelId);
    }

    // The words count up from firstValue, so after frames starting at 0 and 64 the word at index
    // 69 must be 69. A lost or swapped frame would show.
    static juce::MidiMessage effectData(int words, int firstValue)
    {
        Bytes b = septets((uint32_t) words, 2);
        for (int j = 0; j < words; ++j)
            b = b + septets((uint32_t) (firstValue + j), 3);
        return buildSysExMessage(SYSEX_EFFECT_DATA, b, kr5ModelId);
    }
};
} // namespace

TEST_F(DeviceManagerParamsTest, ParameterDumpStoresValuesWithTextsInTheBlocksValueSet)
{
    mirror.statusWords.add(112u); // bit 25 clear: the block is on Y
    // Storing an unrelated parameter first creates the block's value store. Without it the lookup
    // below would have no store on which to set the stale mark.
    model.setParameterValue(1,
                            []
                            {
                                ParamReply r;
                                r.blockId = 112;
                                r.paramId = 99;
                                return r;
                            }());
    model.findValueStore(112)->staleSets[1] = 1;

    decode(SYSEX_PARAM_DUMP, {multiStart(2), dumpFrame(1, 300, "12.5 dB"), dumpFrame(2, 7, "Fast"), multiEnd()});
    // Set 1 is the one for Y, chosen by the status word and not by anything in the dump frames.
    const auto v = valueOf(112, 1, 1);
    EXPECT_EQ(v.value, 300);
    EXPECT_EQ(v.text, "12.5 dB");
    EXPECT_EQ(v.position, 300 & 0x7F);
    EXPECT_EQ(v.extraA, 11);
    EXPECT_EQ(valueOf(112, 2, 1).text, "Fast");
    EXPECT_EQ(model.findValueStore(112)->staleSets[1], 0);
    ParamReply none;
    // The same parameter must be absent from set 0, which shows that the dump wrote to one set
    // only.
    EXPECT_FALSE(model.getParameterValue(112, 1, 0, none));

    // Without a status word the values go to set 0.
    decode(SYSEX_PARAM_DUMP, {multiStart(1), dumpFrame(5, 1, "On", 100), multiEnd()});
    EXPECT_EQ(valueOf(100, 5, 0).text, "On");
}

TEST_F(DeviceManagerParamsTest, ParameterDumpIsDroppedWhenFramesAreMissingOrForeign)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> replies;
        int64_t expected;
    };
    // An expected count of -1 stands for the number of replies, so most cases seem complete by
    // count alone. The broken start is cut to 5 bytes, before the function code at index 5. In the
    // third-last group, three data frames reach the same count as a proper start, data and end.
    const Case cases[] = {
        {"fewer frames than announced", {multiStart(2), dumpFrame(1, 300, "x"), multiEnd()}, -1},
        {"fewer replies than expected", {multiStart(1), dumpFrame(1, 300, "x")}, 3},
        {"a foreign frame", {dumpFrame(1, 300, "x"), buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId)}, -1},
        {"a broken start", {truncated(multiStart(1), 5), dumpFrame(1, 300, "x")}, -1},
        {"no announcement: the count met by data frames",
         {dumpFrame(1, 300, "x"), dumpFrame(2, 7, "y"), dumpFrame(3, 7, "z")},
         -1},
        {"a data frame duplicated", {multiStart(2), dumpFrame(1, 300, "x"), dumpFrame(1, 300, "x"), multiEnd()}, -1},
        {"the count met without the end", {multiStart(2), dumpFrame(1, 300, "x"), dumpFrame(2, 7, "y")}, -1},
        {"the start after data", {dumpFrame(1, 300, "x"), multiStart(1), multiEnd()}, -1},
    };
    for (const auto& c : cases)
    {
        const auto* t = decode(SYSEX_PARAM_DUMP, c.replies, c.expected);
        // The model is not reset between cases, so a value stored by one of them would also show
        // in those that follow.
        EXPECT_EQ(model.findValueStore(112), nullptr) << c.what;
        EXPECT_TRUE(t->hasFlag(SysExTransaction::undecodable)) << c.what << ": the step tries again";
    }
}

TEST_F(DeviceManagerParamsTest, ParameterSetReplyTracksEngageStateAndTempo)
{
    // Bit 24 marks a block as engaged. Block 100 starts with it set and block 112 with it clear,
    // so that both directions can be seen.
    mirror.statusWords.add(100u | (1u << 24));
    mirror.statusWords.add(112u);
    auto reply = [](uint16_t block, uint16_t param, uint16_t value)
    { return buildSysExMessage(SYSEX_PARAM_SET, valuePayload(block, param, value, 0, ""), kr5ModelId); };

    decode(SYSEX_PARAM_SET, {reply(100, 255, 1)});
    EXPECT_EQ(mirror.statusWords[0], 100u) << "a non-zero value bypasses";
    decode(SYSEX_PARAM_SET, {reply(112, 255, 0)});
    // Parameter 255 works the other way round from the bit: value 0 engages the block and sets bit
    // 24.
    EXPECT_EQ(mirror.statusWords[1], 112u | (1u << 24));

    decode(SYSEX_PARAM_SET, {reply(141, 32, 120)});
    EXPECT_EQ(mirror.tempo, 120);
    decode(SYSEX_PARAM_SET, {reply(141, 33, 1)});
    EXPECT_EQ(mirror.tempoToUse, 1);
    // The tempo goes to two places, the mirror's own field and the value store. Block 141 has no
    // status word here, so it is stored in set 0.
    EXPECT_EQ(valueOf(141, 32, 0).value, 120);

    // Block 0 is kept as the last reply but gets no store. Although 32 is the tempo parameter of
    // block 141, the tempo stays at 120, so the block id counts too.
    decode(SYSEX_PARAM_SET, {reply(0, 32, 99)});
    EXPECT_EQ(mirror.lastParamReply.value, 99);
    EXPECT_EQ(mirror.tempo, 120);
    EXPECT_EQ(model.findValueStore(0), nullptr);

    // The direct form stores the value and nothing else.
    decode(SYSEX_SET_PARAM_DIRECT, {reply(141, 32, 90)});
    EXPECT_EQ(valueOf(141, 32, 0).value, 90);
    EXPECT_EQ(mirror.tempo, 120);
    // As an ordinary set reply, value 0 would set bit 24 again. The word staying at 100 shows that
    // the direct form leaves the engage state alone.
    decode(SYSEX_SET_PARAM_DIRECT, {reply(100, 255, 0)});
    EXPECT_EQ(mirror.statusWords[0], 100u);
}

TEST_F(DeviceManagerParamsTest, BlockImageIsTakenWhenTheWordsMatchTheAnnouncedSize)
{
    // The 70 announced words arrive as 64 and 6, so the size has to be checked against the sum
    // over the data frames and not against one of them.
    const auto start = effectStart(112, 70, 0x13); // global slot (0x13 & 8) | (0x13 >> 4) = 1
    decode(SYSEX_GET_ALL_PARAMS,
           {start, effectData(64, 0), effectData(6, 64), buildSysExMessage(SYSEX_EFFECT_END, {}, kr5ModelId)});
    ASSERT_EQ(mirror.dumpValues.size(), 70u);
    EXPECT_EQ(mirror.dumpValues[69], 69);
    EXPECT_EQ(mirror.dumpBlockId, 112);
    auto* store = model.findValueStore(112);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->globalBlockSlot, 255) << "a new store keeps the unknown slot";
    EXPECT_EQ(store->globalBlockMask, (int32_t) 0xDEAD0000u);
    const auto raw = bytesOf(store->rawBlock);
    // The raw block keeps the complete frames, the end included, which is 8 bytes because it has
    // no payload: 13 + 202 + 28 + 8 = 251.
    EXPECT_EQ(raw.size(), (size_t) (start.getRawDataSize() + effectData(64, 0).getRawDataSize() +
                                    effectData(6, 64).getRawDataSize() + 8));

    // Announced 70, delivered 64: the raw block stays as it was.
    mirror.dumpValues.clear();
    decode(SYSEX_GET_ALL_PARAMS,
           {effectStart(112, 70, 0x30), effectData(64, 5), buildSysExMessage(SYSEX_EFFECT_END, {}, kr5ModelId)});
    EXPECT_EQ(bytesOf(store->rawBlock), raw);
    // The flags 0x30 name slot 3, but a refused image must not bring in its header's slot either.
    EXPECT_EQ(store->globalBlockSlot, 255);

    // An existing store takes a slot of 10 or less from the header.
    mirror.dumpValues.clear();
    // Here one word is announced and one delivered, so the image is taken: (0x30 & 8) | (0x30 >>
    // 4) = 3.
    decode(SYSEX_GET_ALL_PARAMS,
           {effectStart(112, 1, 0x30), effectData(1, 5), buildSysExMessage(SYSEX_EFFECT_END, {}, kr5ModelId)});
    EXPECT_EQ(store->globalBlockSlot, 3);
    EXPECT_NE(bytesOf(store->rawBlock), raw);
}

TEST_F(DeviceManagerParamsTest, BlockImageWithACutDataFrameIsRefused)
{
    // The frame claims 64 words but holds 10: padding it with zeros would
    // keep a damaged image as if it were whole.
    const auto data = effectData(64, 0);
    // The 8 here is not the framing total but the six leading bytes plus the two-byte word count.
    // Ten words of three septets follow, and the checksum and 0xF7 are gone.
    const auto cut = truncated(data, 8 + 3 * 10);
    decode(SYSEX_GET_ALL_PARAMS, {effectStart(112, 64, 0), cut, buildSysExMessage(SYSEX_EFFECT_END, {}, kr5ModelId)});
    EXPECT_EQ(model.findValueStore(112), nullptr);
}

TEST_F(DeviceManagerParamsTest, BlockImageThatDoesNotDecodeIsRefusedAndTheStepTriesAgain)
{
    const auto end = buildSysExMessage(SYSEX_EFFECT_END, {}, kr5ModelId);
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> replies;
    };
    // The duplicate makes 64 + 64 = 128 words against 70 announced. In the second case three
    // replies arrive as expected, yet without the start there is neither a block id nor a size to
    // check against.
    const Case cases[] = {
        {"a data frame duplicated", {effectStart(112, 70, 0), effectData(64, 0), effectData(64, 0), end}},
        {"the start lost: data frames meet the count", {effectData(64, 0), effectData(6, 64), end}},
        {"a data frame cut", {effectStart(112, 64, 0), truncated(effectData(64, 0), 8 + 3 * 10), end}},
        {"the end before the data", {effectStart(112, 6, 0), end, effectData(6, 0)}},
        {"a foreign frame", {effectStart(112, 6, 0), buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId), end}},
    };
    for (const auto& c : cases)
    {
        mirror.dumpValues.clear();
        const auto* t = decode(SYSEX_GET_ALL_PARAMS, c.replies);
        EXPECT_EQ(model.findValueStore(112), nullptr) << c.what;
        EXPECT_TRUE(t->hasFlag(SysExTransaction::undecodable)) << c.what;
    }
    // A status reply is a readable answer that says no. It must not carry the flag that makes the
    // step ask again.
    const auto* refused = decode(SYSEX_GET_ALL_PARAMS, {status(SYSEX_GET_ALL_PARAMS, 4)});
    EXPECT_FALSE(refused->hasFlag(SysExTransaction::undecodable)) << "a refusal is heard as one";
}

TEST_F(DeviceManagerParamsTest, ParameterDefinitionIsFiledOnlyFromARealAnswer)
{
    const float minimum = -12.0f, maximum = 12.0f, scale = 0.5f;
    uint32_t bits[3];
    // The float bits are copied unchanged into integers, since the reply sends each 32-bit word as
    // five septets. The flags 0x90000010 use bits 28 to 31, which only the fifth septet can carry.
    std::memcpy(&bits[0], &minimum, 4);
    std::memcpy(&bits[1], &maximum, 4);
    std::memcpy(&bits[2], &scale, 4);
    // The reply holds five words and no ids. The definition is filed under whatever block and
    // parameter are set here, so this must come before the decode.
    mirror.paramInfo.blockId = 112;
    mirror.paramInfo.paramId = 3;
    decode(SYSEX_GET_PARAM_INFO, {buildSysExMessage(SYSEX_GET_PARAM_INFO,
                                                    septets(0x90000010u, 5) + septets(bits[0], 5) +
                                                        septets(bits[1], 5) + septets(bits[2], 5) + septets(77, 5),
                                                    kr5ModelId)});
    const auto* def = model.getParameterDefinition(112, 3);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ((uint32_t) def->flags, 0x90000010u);
    EXPECT_FLOAT_EQ(def->minimum, -12.0f);
    EXPECT_FLOAT_EQ(def->maximum, 12.0f);
    EXPECT_FLOAT_EQ(def->displayScale, 0.5f);
    EXPECT_EQ(def->fifthWord, 77);

    // A refusal must not file parameter 3's range under parameter 4.
    mirror.paramInfo.paramId = 4;
    decode(SYSEX_GET_PARAM_INFO, {status(SYSEX_GET_PARAM_INFO, 5)});
    EXPECT_EQ(model.getParameterDefinition(112, 4), nullptr);
}

TEST_F(DeviceManagerParamsTest, ValueLabelsOfAParameter)
{
    auto labelsOf = [this](int block, int param)
    {
        const auto* def = model.getParameterDefinition(block, param);
        return def != nullptr ? def->valueLabels.joinIntoString("|") : juce::String("<none>");
    };
    auto ask = [this](int block, int param, const juce::MidiMessage& reply)
    {
        // The ids must be set before decoding because the reply consists of label text alone.
        // Clearing the mirror's labels means that what labelsOf reads later can only come from the
        // model.
        mirror.labelBlockId = (int16_t) block;
        mirror.labelParamId = (int16_t) param;
        mirror.labels.clear();
        decode(SYSEX_GET_PARAM_STRINGS, {reply});
    };
    // Two NULs in a row enclose an empty label. It is skipped, so the result is "Off|On" with no
    // gap.
    const Bytes offOn{'O', 'f', 'f', 0, 0, 'O', 'n', 0};

    ask(112, 7, buildSysExMessage(SYSEX_GET_PARAM_STRINGS, offOn, kr5ModelId));
    EXPECT_EQ(labelsOf(112, 7), "Off|On");

    // The result code decides: 5 leaves the stored labels as they were, while 27 empties the list
    // and keeps the definition.
    ask(112, 7, status(SYSEX_GET_PARAM_STRINGS, 5));
    EXPECT_EQ(labelsOf(112, 7), "Off|On");
    ask(112, 7, status(SYSEX_GET_PARAM_STRINGS, 27));
    EXPECT_EQ(labelsOf(112, 7), "");

    ask(106, 7, buildSysExMessage(SYSEX_GET_PARAM_STRINGS, offOn, kr5ModelId));
    EXPECT_EQ(labelsOf(106, 7), "<none>") << "block 106 is not on this unit";

    // A last label without its NUL ends before the checksum.
    ask(112, 8, buildSysExMessage(SYSEX_GET_PARAM_STRINGS, {'L', 'o', 0, 'H', 'i'}, kr5ModelId));
    EXPECT_EQ(labelsOf(112, 8), "Lo|Hi");
    ask(112, 9, buildSysExMessage(SYSEX_GET_PARAM_STRINGS, {}, kr5ModelId));
    EXPECT_EQ(labelsOf(112, 9), "");
}
