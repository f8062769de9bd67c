/*
 * Pins down the SysEx codecs byte by byte: builders against whole expected frames, decoders
 * against good, cut, foreign and status frames, and the transaction decoders and file classifier
 * against sequences of frames. A frame is F0 00 3E 11, the model, the function, the payload, a
 * checksum and F7, so the payload starts at byte 6 and n payload bytes make a frame of n + 8. The
 * lengths given to truncated() rest on that layout. Many tests run a table of cases through one
 * codec and start from records holding stale values, to tell a cleared field from an untouched
 * one.
 */
#include "TestSupport.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Bytes = std::vector<uint8_t>;

// The first n bytes of a frame, to cut fields off.
juce::MidiMessage truncated(const juce::MidiMessage& m, size_t n)
{
    // The cut takes the checksum and F7 away too, so a decoder sees a frame that simply stops.
    // Length 8, for example, leaves the six header bytes and two payload bytes.
    auto b = bytesOf(m);
    b.resize(n);
    return messageOf(b);
}

juce::MidiMessage status(int answered, int result, int model = 5)
{
    // The first payload byte names the function being answered, the second its result. The
    // decoders that follow the status rule accept result 0 as an empty answer and refuse other
    // results.
    return buildSysExMessage(SYSEX_STATUS_MSG, {(uint8_t) answered, (uint8_t) result}, model);
}

Bytes concat(std::initializer_list<juce::MidiMessage> frames)
{
    Bytes out;
    for (auto& f : frames)
    {
        // Both iterators of the insert have to come from the same vector, so the bytes are held in
        // b first.
        auto b = bytesOf(f);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

Bytes le16Words(std::initializer_list<uint16_t> words)
{
    Bytes out;
    for (auto w : words)
    {
        // Low byte first, the layout in which the decoded word block is compared: 0x1234 becomes
        // 34 12.
        out.push_back((uint8_t) (w & 0xFF));
        out.push_back((uint8_t) (w >> 8));
    }
    return out;
}
} // namespace

//==============================================================================
TEST(SysExCodecBuilders, ParamSetFrameIsByteExact)
{
    // The builder gets no model argument and takes the current model, which ends up as byte 4 of
    // the frame.
    ScopedModelId model(5);
    // The values probe the field widths: 65535 needs three septets, 7F 7F 03, and 0x85 has bit 7
    // set, which must be masked off to give 05. A data byte with bit 7 set would be a status byte
    // in MIDI.
    const ParamSetRequest request{112, 17, 65535, 0x85};
    juce::MidiMessage m;
    buildParamSetMessage(m, &request);
    // DF ^05=DA ^02=D8 ^70=A8 ^00=A8 ^11=B9 ^00=B9 ^7F=C6 ^7F=B9 ^03=BA ^05=BF; & 7F = 3F
    EXPECT_EQ(bytesOf(m),
              (Bytes{0xF0, 0x00, 0x3E, 0x11, 0x05, 0x02, 0x70, 0x00, 0x11, 0x00, 0x7F, 0x7F, 0x03, 0x05, 0x3F, 0xF7}));
}

TEST(SysExCodecBuilders, SetSceneFrameIsByteExactAndMasksTheScene)
{
    ScopedModelId model(10);
    // Bit 7 is set on purpose: the frame has to carry 03.
    const uint8_t scene = 0x83;
    juce::MidiMessage m;
    buildSetSceneMessage(m, &scene);
    // DF ^0A=D5 ^29=FC ^03=FF; & 7F = 7F
    EXPECT_EQ(bytesOf(m), (Bytes{0xF0, 0x00, 0x3E, 0x11, 0x0A, 0x29, 0x03, 0x7F, 0xF7}));
}

TEST(SysExCodecBuilders, PatchStartFollowsTheFamilyOfTheCurrentModel)
{
    struct Case
    {
        uint8_t model;
        PatchHeader header;
        Bytes expected;
    };
    // The word count takes two septets, low one first, for model 5 and three for model 16. So 2048
    // = 16 * 128 is sent as 00 10, and the frame for model 16 is one byte longer.
    const Case cases[] = {
        // Edit buffer, 2048 words. DF ^05=DA ^77=AD ^7F=D2 ^7F=AD ^00=AD ^10=BD; & 7F = 3D
        {5, {0x7F, 0x7F, 2048}, {0xF0, 0x00, 0x3E, 0x11, 0x05, 0x77, 0x7F, 0x7F, 0x00, 0x10, 0x3D, 0xF7}},
        // Two septets lose bits 14 and 15. DF ^05=DA ^77=AD ^00=AD ^2A=87 ^7F=F8 ^7F=87; & 7F = 07
        {5, {0, 42, 0xFFFF}, {0xF0, 0x00, 0x3E, 0x11, 0x05, 0x77, 0x00, 0x2A, 0x7F, 0x7F, 0x07, 0xF7}},
        // Three septets of the low 16 bits. DF ^10=CF ^77=B8 ^01=B9 ^02=BB ^7F=C4 ^7F=BB ^03=B8; & 7F = 38
        {16, {1, 2, 0x1FFFF}, {0xF0, 0x00, 0x3E, 0x11, 0x10, 0x77, 0x01, 0x02, 0x7F, 0x7F, 0x03, 0x38, 0xF7}},
    };
    for (auto& c : cases)
    {
        ScopedModelId model(c.model);
        juce::MidiMessage m;
        EXPECT_TRUE(buildPatchStartMessage(m, c.header));
        EXPECT_EQ(bytesOf(m), c.expected) << "model " << (int) c.model;
    }
}

// The framework's move assignment of a message does not free the buffer it
// replaces; building into a message that held a long frame must not leak it.
TEST(SysExCodecBuilders, RebuildingIntoAUsedMessageKeepsOnlyTheNewFrame)
{
    ScopedModelId model(5);
    // 194 payload bytes make a frame of 202, far longer than the three built over it, so any
    // leftover bytes would show in the size.
    auto m = buildSysExMessage(SYSEX_PATCH_DATA, Bytes(194, 0x11), kr5ModelId);
    const ParamSetRequest request{112, 17, 65535, 0x85};
    buildParamSetMessage(m, &request);
    // Eight payload bytes plus the eight of the frame; the scene frame below has one payload byte
    // and the patch start four, hence 9 and 12.
    EXPECT_EQ(m.getRawDataSize(), 16);
    const uint8_t scene = 2;
    buildSetSceneMessage(m, &scene);
    EXPECT_EQ(m.getRawDataSize(), 9);
    EXPECT_TRUE(buildPatchStartMessage(m, {0, 1, 2048}));
    EXPECT_EQ(m.getRawDataSize(), 12);
}

TEST(SysExCodecBuilders, NullArgumentsLeaveTheMessageAlone)
{
    // Any valid frame will do here. The copy keeps its bytes for comparison after both calls with
    // a null argument.
    const auto before = buildSysExMessage(SYSEX_TEMPO, {}, kr5ModelId);
    auto m = before;
    buildParamSetMessage(m, nullptr);
    buildSetSceneMessage(m, nullptr);
    EXPECT_EQ(bytesOf(m), bytesOf(before));
}

TEST(SysExFieldTables, DataPayloadsHaveTheSizeOfTheirTables)
{
    struct Case
    {
        int function, model, payload, items;
    };
    // In the data frames, two count bytes come before the items. For patch data 192 septets are 64
    // words of three, and for cab data 160 septets are 32 values of five. The later models carry
    // larger frames: 3072 / 3 = 1024 words and 1280 / 5 = 256 values.
    const Case cases[] = {
        {SYSEX_PATCH_DATA, 5, 194, 192},    {SYSEX_PATCH_DATA, 16, 3074, 3072}, {SYSEX_CABIR_DATA, 10, 162, 160},
        {SYSEX_CABIR_DATA, 17, 1282, 1280}, {SYSEX_EFFECT_DATA, 5, 194, 192},   {SYSEX_EFFECT_DATA, 16, 770, 768},
        {SYSEX_PATCH_START, 5, 4, 1},       {SYSEX_PATCH_START, 16, 5, 1},
    };
    for (auto& c : cases)
    {
        auto table = getSysExFieldTable(c.function, c.model);
        // Stops the test here, because the size and field lookups below need a table.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(getSysExPayloadSize(table), c.payload) << c.function << "/" << c.model;
        EXPECT_EQ(findSysExField(table, 1)->septets, c.items) << c.function << "/" << c.model;
        // A field index that a table does not have gives null, so callers have to check before
        // reading septets.
        EXPECT_EQ(findSysExField(table, 7), nullptr);
    }
    // Not every function is described by a table; the lookup answers null for this one.
    EXPECT_EQ(getSysExFieldTable(SYSEX_PARAM_SET, 5), nullptr);
}

//==============================================================================
// Every decoder refuses what is not one of its frames.
TEST(SysExCodecDecoders, RefuseNonFramesShortFramesAndOtherFunctions)
{
    using Decoder = std::function<bool(const juce::MidiMessage&)>;
    // Ties a decoder to the function it accepts, so the loop below can build both a matching frame
    // and frames it has to refuse.
    struct Named
    {
        const char* name;
        int function;
        Decoder decode;
    };
    // Each lambda supplies the record its decoder fills and drops it again. That gives decoders
    // with different output types one signature; only the returned bool counts in this test.
    const Named decoders[] = {
        {"param", SYSEX_PARAM_SET,
         [](auto& m)
         {
             ParamReply r;
             return decodeParamReply(m, r);
         }},
        {"modifier", SYSEX_MODIFIER,
         [](auto& m)
         {
             ModifierRecord r;
             return decodeModifierReply(m, r);
         }},
        {"patchnum", SYSEX_PATCHNUM,
         [](auto& m)
         {
             int16_t a = 0, b = 0;
             return decodePatchNumber(m, a, b);
         }},
        {"patchstart", SYSEX_PATCH_START,
         [](auto& m)
         {
             PatchHeader r;
             return decodePatchStart(m, r);
         }},
        {"patchdata", SYSEX_PATCH_DATA,
         [](auto& m)
         {
             PatchData r;
             return decodePatchData(m, r);
         }},
        {"multistart", SYSEX_MULTIMSG_START,
         [](auto& m)
         {
             MultiMsgHeader r;
             return decodeMultiMsgStart(m, r);
         }},
        {"cabstart", SYSEX_CABIR_START,
         [](auto& m)
         {
             CabIrHeader r;
             return decodeCabIrStart(m, r);
         }},
        {"cabdata", SYSEX_CABIR_DATA,
         [](auto& m)
         {
             CabIrData r;
             return decodeCabIrData(m, r);
         }},
        {"effectstart", SYSEX_EFFECT_START,
         [](auto& m)
         {
             EffectDumpHeader r;
             return decodeEffectStart(m, r);
         }},
        {"looper", SYSEX_LOOPER_STATE,
         [](auto& m)
         {
             LooperState r;
             return decodeLooperState(m, r);
         }},
        {"knob", SYSEX_BROADCAST_KNOB,
         [](auto& m)
         {
             KnobBroadcast r;
             return decodeKnobBroadcast(m, r);
         }},
        {"modbroadcast", SYSEX_BROADCAST_MODIFIER,
         [](auto& m)
         {
             ModifierBroadcast r;
             return decodeModifierBroadcast(m, r);
         }},
        {"sysdata", SYSEX_SYSTEM_DATA_START,
         [](auto& m)
         {
             uint32_t s = 0;
             return decodeSystemDataStart(m, s);
         }},
        {"pluscab", SYSEX_PATCH_PLUS_CAB_DUMP,
         [](auto& m)
         {
             PatchPlusCabHeader r;
             return decodePatchPlusCabHeader(m, r);
         }},
    };
    // Forty bytes are enough for the fixed fields of each record here. With 0x01 everywhere the
    // counts stay small, such as one modifier value.
    const Bytes payload(40, 0x01);
    for (auto& d : decoders)
    {
        auto own = bytesOf(buildSysExMessage(d.function, payload, kr5ModelId));
        // The knob decoder is let off because it wants whole groups of three bytes, and 40 = 13 *
        // 3 + 1 leaves one over. Its good frames are tested separately.
        EXPECT_TRUE(d.decode(messageOf(own)) || d.function == SYSEX_BROADCAST_KNOB) << d.name;

        auto notF0 = own;
        // Only the first byte changes; function and length stay right, so the refusal rests on the
        // missing F0.
        notF0[0] = 0xF1;
        EXPECT_FALSE(d.decode(messageOf(notF0))) << d.name;
        // Five bytes end just before the function byte at index 5, so a decoder has to check the
        // length before it reads the function.
        EXPECT_FALSE(d.decode(truncated(messageOf(own), 5))) << d.name;
        EXPECT_FALSE(d.decode(buildSysExMessage(SYSEX_CPU_LOAD, payload, kr5ModelId))) << d.name;
        // A status frame that names the decoder's own function but carries a non-zero result is a
        // refusal by the unit, not data.
        EXPECT_FALSE(d.decode(status(d.function, 1))) << d.name;
    }
}

TEST(SysExCodecDecoders, ParamReplyFieldsAndText)
{
    // Twelve bytes of numbers, low septet first: block 70 00 = 112, parameter 11 00 = 17, a value
    // of three septets, one position byte, then 01 02 = 1 + 2 * 128 = 0x101 and 03 04 = 0x203.
    const Bytes numbers = {0x70, 0x00, 0x11, 0x00, 0x7F, 0x7F, 0x07, 0x45, 0x01, 0x02, 0x03, 0x04};
    Bytes withText = numbers;
    for (char c : std::string("12.5 dB"))
        withText.push_back((uint8_t) c);
    withText.push_back(0);
    // Stands behind the NUL, so it would show up in the text if the decoder read on to the end of
    // the payload.
    withText.push_back('x');

    Bytes noNul = numbers;
    noNul.push_back('A');
    noNul.push_back('B');

    Bytes latin1 = numbers;
    // A lone 0xB0 is not valid UTF-8. The text has to be read as Latin-1, where it is the code
    // point U+00B0.
    latin1.push_back(0xB0); // degree sign
    latin1.push_back('C');
    latin1.push_back(0);

    ParamReply r;
    ASSERT_TRUE(decodeParamReply(buildSysExMessage(SYSEX_PARAM_SET, withText, kr5ModelId), r));
    EXPECT_EQ(r.blockId, 112);
    EXPECT_EQ(r.paramId, 17);
    EXPECT_EQ(r.value, 0xFFFF); // bits 16..20 dropped
    EXPECT_EQ(r.position, 0x45);
    EXPECT_EQ(r.extraA, 0x101);
    EXPECT_EQ(r.extraB, 0x203);
    EXPECT_EQ(r.text, "12.5 dB");

    // Without a NUL the text ends at the last payload byte, never in the checksum.
    ASSERT_TRUE(decodeParamReply(buildSysExMessage(SYSEX_PARAM_SET, noNul, kr5ModelId), r));
    EXPECT_EQ(r.text, "AB");

    ASSERT_TRUE(decodeParamReply(buildSysExMessage(SYSEX_PARAM_SET, latin1, kr5ModelId), r));
    // The literal is split because a hex escape takes in all hex digits that follow, and C is one
    // of them.
    EXPECT_EQ(r.text, juce::String(juce::CharPointer_UTF8("\xc2\xb0"
                                                          "C")));

    // Length 18: every number, no text.
    ASSERT_TRUE(decodeParamReply(truncated(buildSysExMessage(SYSEX_PARAM_SET, withText, kr5ModelId), 18), r));
    // The six header bytes and the twelve bytes of numbers make 18, so the last number is still
    // whole.
    EXPECT_EQ(r.extraB, 0x203);
    EXPECT_TRUE(r.text.isEmpty());

    // Length 8: only the block id fits.
    ASSERT_TRUE(decodeParamReply(truncated(buildSysExMessage(SYSEX_PARAM_SET, withText, kr5ModelId), 8), r));
    EXPECT_EQ(r.blockId, 112);
    // The record still holds parameter 17 and the other values of the previous reply, so these
    // zeros show that fields behind the cut are cleared.
    EXPECT_EQ(r.paramId, 0);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.extraA, 0);
    EXPECT_TRUE(r.text.isEmpty());

    // A frame of another function leaves the record untouched.
    EXPECT_FALSE(decodeParamReply(buildSysExMessage(SYSEX_PARAM_DUMP, withText, kr5ModelId), r));
    EXPECT_EQ(r.blockId, 112);
}

TEST(SysExCodecDecoders, ModifierReply)
{
    // Block 100, three values of 21 bits.
    const Bytes three = {0x64, 0x00, 0x03, 0x01, 0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x01};
    // The same record is used through most of the test, so each step also shows what the decoder
    // does with values left by the one before.
    ModifierRecord r;
    ASSERT_TRUE(decodeModifierReply(buildSysExMessage(SYSEX_MODIFIER, three, kr5ModelId), r));
    EXPECT_EQ(r.blockId, 100);
    EXPECT_EQ(r.valueCount, 3);
    EXPECT_EQ(r.values[0], 1);
    EXPECT_EQ(r.values[1], 0x1FFFFF);
    // The septets 00 00 01 arrive lowest first, so the 1 in the third place counts 128 * 128 =
    // 16384.
    EXPECT_EQ(r.values[2], 1 << 14);

    // A value the frame ends before reads 0: cut inside the third value.
    r = {};
    // 17 bytes keep 11 of the payload: id, count, two whole values and two of the three septets of
    // the last one. The announced count stays 3 although that value is incomplete.
    ASSERT_TRUE(decodeModifierReply(truncated(buildSysExMessage(SYSEX_MODIFIER, three, kr5ModelId), 17), r));
    EXPECT_EQ(r.valueCount, 3);
    EXPECT_EQ(r.values[1], 0x1FFFFF);
    EXPECT_EQ(r.values[2], 0);

    // Length 8: no count byte, so no values.
    r.valueCount = 9;
    // The payload ends after the two id bytes. The count was set to 9 beforehand, so the 0 below
    // must have been written by the decoder.
    ASSERT_TRUE(decodeModifierReply(truncated(buildSysExMessage(SYSEX_MODIFIER, three, kr5ModelId), 8), r));
    EXPECT_EQ(r.valueCount, 0);

    // Fifteen values fit; sixteen are refused and no count beyond the values is left behind.
    Bytes fifteen = {0x64, 0x00, 15};
    // The resize keeps the three bytes already there and fills 15 values of three septets with
    // 0x02.
    fifteen.resize(3 + 15 * 3, 0x02);
    ASSERT_TRUE(decodeModifierReply(buildSysExMessage(SYSEX_MODIFIER, fifteen, kr5ModelId), r));
    EXPECT_EQ(r.valueCount, 15);
    EXPECT_EQ(r.values[14], 0x2 | 0x2 << 7 | 0x2 << 14);

    Bytes sixteen = {0x65, 0x00, 16};
    sixteen.resize(3 + 16 * 3, 0x02);
    // The count comes from the wire, so it has to be checked against the fixed size of the values
    // array before it is stored or used.
    EXPECT_FALSE(decodeModifierReply(buildSysExMessage(SYSEX_MODIFIER, sixteen, kr5ModelId), r));
    EXPECT_LE(r.valueCount, ModifierRecord::maxValues);

    // The status rule.
    EXPECT_TRUE(decodeModifierReply(status(SYSEX_MODIFIER, 0), r));
    EXPECT_FALSE(decodeModifierReply(status(SYSEX_MODIFIER, 1), r));
    // Seven bytes keep the answered function but lose the result. Without a result the frame does
    // not count as a success.
    EXPECT_FALSE(decodeModifierReply(truncated(status(SYSEX_MODIFIER, 0), 7), r));
}

TEST(SysExCodecDecoders, PatchNumberAndHeaders)
{
    // Both start at -1, a value that no septet can give, so a field the decoder failed to write
    // would be noticed.
    int16_t high = -1, low = -1;
    ASSERT_TRUE(decodePatchNumber(buildSysExMessage(SYSEX_PATCHNUM, {0x01, 0x05}, kr5ModelId), high, low));
    // The high part comes first here, unlike in the multi-septet numbers: 01 05 is 1 * 128 + 5.
    EXPECT_EQ(high * 128 + low, 133);
    ASSERT_TRUE(
        decodePatchNumber(truncated(buildSysExMessage(SYSEX_PATCHNUM, {0x01, 0x05}, kr5ModelId), 7), high, low));
    EXPECT_EQ(high, 1);
    // The frame was cut behind the high part. The low part is set to 0 and does not keep the 5
    // from the call before.
    EXPECT_EQ(low, 0);

    MultiMsgHeader mm;
    ASSERT_TRUE(decodeMultiMsgStart(buildSysExMessage(SYSEX_MULTIMSG_START, {0x12, 0x03, 0x01}, kr5ModelId), mm));
    EXPECT_EQ(mm.firstByte, 0x12u);
    // The count follows the first byte with its low septet first: 03 01 = 3 + 1 * 128.
    EXPECT_EQ(mm.frameCount, 131u);

    PatchPlusCabHeader pc;
    ASSERT_TRUE(decodePatchPlusCabHeader(buildSysExMessage(SYSEX_PATCH_PLUS_CAB_DUMP, {0x05, 0x09}, kr5ModelId), pc));
    EXPECT_EQ(pc.cabFlags, 5);
    EXPECT_EQ(pc.extra, 9);
}

TEST(SysExCodecDecoders, PatchStartByModelFamily)
{
    struct Case
    {
        int model;
        Bytes payload;
        size_t keep; // 0: whole frame
        PatchHeader expected;
    };
    // Length 9 keeps three payload bytes and length 10 keeps four, each one short of the complete
    // header for its model. The word count then reads 0 as a whole and is not put together from
    // the septets that did arrive.
    const Case cases[] = {
        {5, {0x7F, 0x7F, 0x00, 0x10}, 0, {0x7F, 0x7F, 2048}},
        {16, {0x01, 0x02, 0x00, 0x00, 0x01}, 0, {1, 2, 1u << 14}},
        {5, {0x01, 0x02, 0x00, 0x10}, 9, {1, 2, 0}},         // word count cut off
        {16, {0x01, 0x02, 0x00, 0x10, 0x01}, 10, {1, 2, 0}}, // three septets needed
    };
    for (auto& c : cases)
    {
        auto m = buildSysExMessage(SYSEX_PATCH_START, c.payload, c.model);
        // Nines in each field, so that a word count of 0 has to come from the decoder.
        PatchHeader h{9, 9, 9};
        ASSERT_TRUE(decodePatchStart(c.keep ? truncated(m, c.keep) : m, h));
        EXPECT_EQ(h.locationHigh, c.expected.locationHigh) << c.model;
        EXPECT_EQ(h.locationLow, c.expected.locationLow) << c.model;
        EXPECT_EQ(h.wordCount, c.expected.wordCount) << c.model << "/" << c.keep;
    }
}

TEST(SysExCodecDecoders, PatchDataSizesTheBlockByTheCountAndZeroesMissingWords)
{
    // Two words 0x1234 and 0xFFFF (its third septet 0x7F carries bits beyond 16).
    const Bytes two = {0x02, 0x00, 0x34, 0x24, 0x00, 0x7F, 0x7F, 0x7F};
    struct Case
    {
        Bytes payload;
        Bytes expectedWords;
    };
    // The count in the frame alone sets the size of the block; words the payload does not hold
    // become zero and surplus payload is ignored. The last case reaches the limit of two septets,
    // 7F 7F = 16383 words or 32766 bytes.
    const Case cases[] = {
        {two, le16Words({0x1234, 0xFFFF})},
        {{0x05, 0x00, 0x34, 0x24, 0x00, 0x7F, 0x7F, 0x7F}, le16Words({0x1234, 0xFFFF, 0, 0, 0})}, // claims more
        {{0x00, 0x00, 0x34, 0x24, 0x00}, {}},
        {{0x7F, 0x7F}, Bytes(2 * 16383, 0)}, // the largest count from a frame holding no word
    };
    for (auto& c : cases)
    {
        PatchData d;
        // Three stale bytes, an odd size that no word block has, show that the block is replaced
        // and not added to.
        d.words = blockOf({1, 2, 3});
        ASSERT_TRUE(decodePatchData(buildSysExMessage(SYSEX_PATCH_DATA, c.payload, kr5ModelId), d));
        EXPECT_EQ((size_t) d.wordCount, c.expectedWords.size() / 2);
        EXPECT_EQ(bytesOf(d.words), c.expectedWords);
    }

    // A frame too short for the count reads count 0.
    PatchData d;
    // Seven bytes hold only the first half of the count.
    ASSERT_TRUE(decodePatchData(truncated(buildSysExMessage(SYSEX_PATCH_DATA, two, kr5ModelId), 7), d));
    EXPECT_EQ(d.wordCount, 0);
    EXPECT_EQ(d.words.getSize(), 0u);
}

TEST(SysExCodecDecoders, CabIrStartByModel)
{
    struct Case
    {
        int model;
        uint32_t slot, count;
    };
    // The same four bytes 05 00 10 00 are read in three ways. Models 3, 5 and 10 take a slot of
    // one byte and the count 00 10 = 2048. Models 6 and 8 take a slot of two bytes with the high
    // one first, 5 * 128 = 640, and the count 10 00 = 16. Model 16 also takes two bytes, but low
    // one first, giving slot 5.
    const Case cases[] = {{5, 5, 2048}, {10, 5, 2048}, {6, 640, 16}, {8, 640, 16}, {16, 5, 16}, {3, 5, 2048}};
    for (auto& c : cases)
    {
        CabIrHeader h;
        ASSERT_TRUE(decodeCabIrStart(buildSysExMessage(SYSEX_CABIR_START, {0x05, 0x00, 0x10, 0x00}, c.model), h));
        EXPECT_EQ(h.slot, c.slot) << c.model;
        EXPECT_EQ(h.valueCount, c.count) << c.model;
    }
    CabIrHeader h;
    // Nine bytes keep three of the payload: the whole slot of model 6 and half of its count, which
    // therefore reads 0.
    ASSERT_TRUE(decodeCabIrStart(truncated(buildSysExMessage(SYSEX_CABIR_START, {0x05, 0x00, 0x10, 0x00}, 6), 9), h));
    EXPECT_EQ(h.slot, 640u);
    EXPECT_EQ(h.valueCount, 0u);
}

TEST(SysExCodecDecoders, CabIrDataValuesOfFiveSeptets)
{
    // The count claims three values but only two are appended, so the third has to come out as
    // zero.
    Bytes payload = {0x03, 0x00};
    // All 32 bits set checks that the top four bits survive: four septets carry 28 bits, and the
    // fifth carries the rest.
    appendSeptet32(payload, 0xFFFFFFFF);
    appendSeptet32(payload, 0x12345678);
    CabIrData d;
    ASSERT_TRUE(decodeCabIrData(buildSysExMessage(SYSEX_CABIR_DATA, payload, kr5ModelId), d));
    EXPECT_EQ(d.valueCount, 3u);
    EXPECT_EQ(bytesOf(d.values), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));

    // Cut inside the second value: it reads 0 as a whole.
    ASSERT_TRUE(decodeCabIrData(truncated(buildSysExMessage(SYSEX_CABIR_DATA, payload, kr5ModelId), 16), d));
    // 16 bytes keep ten of the payload: the count, the first value and three of the five septets
    // of the second.
    EXPECT_EQ(bytesOf(d.values), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SysExCodecDecoders, EffectStartFlagsBelowTheLaterFamily)
{
    struct Case
    {
        int model;
        uint8_t flags;
        EffectDumpHeader expected;
    };
    // 6A 00 is block 106 and 2C 02 is 44 + 2 * 128 = 300. For flags 0x1A, bits 0 to 2 are 0, 1, 0
    // and the slot is 8 | 1 = 9; for 0x25, bit 3 is clear, so the slot is 0 | 2 = 2.
    const Case cases[] = {
        {5, 0x1A, {106, 300, 0x1A, 0, 1, 0, 9}},   // slot = (flags & 8) | (flags >> 4)
        {10, 0x7F, {106, 300, 0x7F, 1, 1, 1, 15}}, //
        {5, 0x25, {106, 300, 0x25, 1, 0, 1, 2}},   //
        {16, 0x7F, {106, 300, 0, 0, 0, 0, 0}},     // later family: flags not read
    };
    for (auto& c : cases)
    {
        // Ones in each field, so the zeros expected for model 16 must have been written and cannot
        // be left over.
        EffectDumpHeader h{1, 1, 1, 1, 1, 1, 1};
        ASSERT_TRUE(
            decodeEffectStart(buildSysExMessage(SYSEX_EFFECT_START, {0x6A, 0x00, 0x2C, 0x02, c.flags}, c.model), h));
        const auto& e = c.expected;
        EXPECT_TRUE(h.blockId == e.blockId && h.size == e.size && h.flags == e.flags && h.flagBit0 == e.flagBit0 &&
                    h.flagBit1 == e.flagBit1 && h.flagBit2 == e.flagBit2 && h.globalBlockSlot == e.globalBlockSlot)
            << c.model << "/" << (int) c.flags << ": slot " << (int) h.globalBlockSlot;
    }
    // A frame too short for the flags clears them.
    EffectDumpHeader h{1, 1, 1, 1, 1, 1, 1};
    // Ten bytes keep block id and size but not the flags byte.
    ASSERT_TRUE(decodeEffectStart(
        truncated(buildSysExMessage(SYSEX_EFFECT_START, {0x6A, 0x00, 0x2C, 0x02, 0x7F}, kr5ModelId), 10), h));
    EXPECT_EQ(h.size, 300);
    EXPECT_EQ(h.flags, 0);
    EXPECT_EQ(h.globalBlockSlot, 0);
    // Another function leaves it untouched.
    EXPECT_FALSE(decodeEffectStart(buildSysExMessage(SYSEX_EFFECT_DATA, {0x6A}, kr5ModelId), h));
    EXPECT_EQ(h.blockId, 106);
}

TEST(SysExCodecDecoders, LooperAndModifierBroadcastsWithTheStatusRule)
{
    LooperState l;
    ASSERT_TRUE(decodeLooperState(buildSysExMessage(SYSEX_LOOPER_STATE, {0x05, 0x40}, kr5ModelId), l));
    EXPECT_EQ(l.flags, 5);
    EXPECT_EQ(l.position, 0x40);
    ASSERT_TRUE(decodeLooperState(truncated(buildSysExMessage(SYSEX_LOOPER_STATE, {0x05, 0x40}, kr5ModelId), 7), l));
    EXPECT_EQ(l.flags, 5);
    // The position 0x40 of the frame before does not survive in the same record.
    EXPECT_EQ(l.position, 0);
    l = {3, 4};
    // A refused status leaves the record as it was, while result 0 below counts as an answer with
    // nothing in it and clears the record.
    EXPECT_FALSE(decodeLooperState(status(SYSEX_LOOPER_STATE, 2), l));
    EXPECT_EQ(l.flags, 3);
    EXPECT_TRUE(decodeLooperState(status(SYSEX_LOOPER_STATE, 0), l));
    EXPECT_EQ(l.flags, 0);
    EXPECT_EQ(l.position, 0);

    ModifierBroadcast b{7, 8, 9};
    // The frame has a single payload byte, which goes to the position. The other two fields keep
    // the 7 and 8 they started with.
    ASSERT_TRUE(decodeModifierBroadcast(buildSysExMessage(SYSEX_BROADCAST_MODIFIER, {0x33}, kr5ModelId), b));
    EXPECT_EQ(b.modifierId, 7);
    EXPECT_EQ(b.reserved, 8);
    EXPECT_EQ(b.position, 0x33);
    EXPECT_FALSE(decodeModifierBroadcast(status(SYSEX_BROADCAST_MODIFIER, 5), b));
    EXPECT_EQ(b.position, 0x33);
    ASSERT_TRUE(decodeModifierBroadcast(status(SYSEX_BROADCAST_MODIFIER, 0), b));
    // Result 0 clears the other two fields but leaves the id alone, unlike the looper record,
    // which is cleared completely.
    EXPECT_EQ(b.modifierId, 7);
    EXPECT_EQ(b.reserved, 0);
    EXPECT_EQ(b.position, 0);
}

TEST(SysExCodecDecoders, KnobBroadcastGroupsAreBoundedByTheRecord)
{
    auto groups = [](int n)
    {
        Bytes p;
        for (int i = 0; i < n; ++i)
        {
            // Ids from 200 up need both septets (200 = 48 01), so a decoder that reads just one
            // would fail. The value differs from the id, so mixing them up shows as well.
            appendSeptet14(p, (uint32_t) (200 + i));
            p.push_back((uint8_t) (i + 1));
        }
        return p;
    };
    struct Case
    {
        size_t length; // whole frame, 0: as built
        int groups;
        bool ok;
        int count;
    };
    // Eight bytes are an empty frame and each group adds three. 18 groups are accepted but cut to
    // the 16 the record holds; length 10 leaves two bytes over, which is no whole group.
    const Case cases[] = {
        {0, 0, true, 0},   {0, 2, true, 2}, {0, 16, true, 16}, {0, 18, true, 16}, // longer than the record
        {10, 2, false, 0},                                                        // not whole groups
        {7, 2, false, 0},                                                         // shorter than an empty frame
    };
    for (auto& c : cases)
    {
        const auto whole = buildSysExMessage(SYSEX_BROADCAST_KNOB, groups(c.groups), kr5ModelId);
        const auto m = c.length != 0 ? truncated(whole, c.length) : whole;
        KnobBroadcast k;
        // A refused frame must not leave this 99 behind, because a reader would then run past the
        // 16 entries. The expected count is therefore 0 for the refused cases too.
        k.count = 99;
        EXPECT_EQ(decodeKnobBroadcast(m, k), c.ok) << c.groups << "/" << c.length;
        EXPECT_EQ(k.count, c.count) << c.groups << "/" << c.length;
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(k.parameterIds[i], 200 + i);
            EXPECT_EQ(k.values[i], i + 1); // ids of extra groups never spill into the values
        }
    }

    KnobBroadcast k;
    ASSERT_TRUE(decodeKnobBroadcast(buildSysExMessage(SYSEX_BROADCAST_KNOB, groups(3), kr5ModelId), k));
    // An accepted status empties the record, the ids included, so no groups remain from the three
    // just decoded.
    EXPECT_TRUE(decodeKnobBroadcast(status(SYSEX_BROADCAST_KNOB, 0), k));
    EXPECT_EQ(k.count, 0);
    EXPECT_EQ(k.parameterIds[0], 0);
}

TEST(SysExCodecDecoders, SystemDataStartFunctionDependsOnTheModelFamily)
{
    struct Case
    {
        int model, function;
        bool ok;
    };
    // The early models use function 97 and models 16 and 17 use 81. Each number is refused for the
    // other family, so the decoder has to look at the model byte of the frame too.
    const Case cases[] = {{5, 97, true}, {10, 81, false}, {16, 97, false}, {16, 81, true}, {17, 81, true}};
    for (auto& c : cases)
    {
        uint32_t size = 7;
        EXPECT_EQ(decodeSystemDataStart(buildSysExMessage(c.function, {0x01, 0x02, 0x03}, c.model), size), c.ok);
        // Three septets, low one first: 1 + 2 * 128 + 3 * 16384 = 49409. A refused frame leaves
        // the 7 in place.
        EXPECT_EQ(size, c.ok ? 0x01u | 0x02u << 7 | 0x03u << 14 : 7u);
    }
}

//==============================================================================
namespace
{
// Builds a transaction with its replies already in, without an engine. A negative expected count
// means as many as are given; passing a larger one makes a transaction whose replies are
// incomplete. The caller owns the result.
std::unique_ptr<SysExTransaction> transactionOf(int function, std::initializer_list<juce::MidiMessage> replies,
                                                int expected = -1)
{
    auto t = std::make_unique<SysExTransaction>();
    t->setRequest(buildSysExMessage(function, {}, kr5ModelId));
    t->setExpectedCount(expected < 0 ? replies.size() : (uint64_t) expected);
    for (auto& r : replies)
        t->addResponse(r);
    return t;
}

// Builds a name reply: the number in two septets, then the name padded with zeros to fieldSize. A
// name that fills the field has no NUL behind it.
juce::MidiMessage cabName(int number, const std::string& name, size_t fieldSize = 32)
{
    Bytes p;
    appendSeptet14(p, (uint32_t) number);
    Bytes field(fieldSize, 0);
    // The length is limited to the field, as the copy would otherwise write past its end with a
    // longer name.
    std::copy(name.begin(), name.begin() + (std::ptrdiff_t) std::min(name.size(), fieldSize), field.begin());
    p.insert(p.end(), field.begin(), field.end());
    return buildSysExMessage(SYSEX_CABNAME, p, kr5ModelId);
}

juce::MidiMessage multiStart(int frames)
{
    // The count follows a first byte of 0 with the low septet first, the order decodeMultiMsgStart
    // reads.
    return buildSysExMessage(SYSEX_MULTIMSG_START, {0x00, (uint8_t) (frames & 0x7F), (uint8_t) (frames >> 7)},
                             kr5ModelId);
}
} // namespace

TEST(SysExTransactionDecoders, CabNames)
{
    const auto end = buildSysExMessage(SYSEX_MULTIMSG_END, {}, kr5ModelId);
    // Forty characters fill the whole field of 32, so the frame brings no NUL and the decoder has
    // to end the name itself.
    const std::string longName(40, 'N');
    {
        // The announced 2 counts the names alone, not the start and end frames around them.
        auto t = transactionOf(SYSEX_CABNAME, {multiStart(2), cabName(3, "Green 4x12"), cabName(130, longName), end});
        juce::Array<CabNameEntry> out;
        ASSERT_TRUE(decodeCabNames(t.get(), out));
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0].number, 3u);
        EXPECT_STREQ(out[0].name, "Green 4x12");
        EXPECT_EQ(out[1].number, 130u);
        EXPECT_EQ(std::string(out[1].name), std::string(31, 'N')); // byte 39 is held apart
        EXPECT_EQ(out[1].lastNameByte, 'N');
    }
    struct Case
    {
        const char* what;
        std::unique_ptr<SysExTransaction> t;
        bool ok;
        int entries;
    };
    // A plain array takes these elements although each owns a unique_ptr; a vector would have to
    // copy them out of its initializer list. The entry counts show how far the walk came: a fault
    // in a later reply keeps the names read before it, while missing replies or a wrong request
    // stop it before the first.
    Case cases[] = {
        {"announced count differs", transactionOf(SYSEX_CABNAME, {multiStart(3), cabName(1, "A"), end}), false, 1},
        {"no start: the steps decide", transactionOf(SYSEX_CABNAME, {cabName(1, "A"), cabName(2, "B")}), true, 2},
        {"replies missing", transactionOf(SYSEX_CABNAME, {multiStart(1), cabName(1, "A")}, 3), false, 0},
        {"nothing expected", transactionOf(SYSEX_CABNAME, {}, 0), true, 0},
        {"name field too short", transactionOf(SYSEX_CABNAME, {cabName(1, "A"), cabName(2, "B", 30)}), false, 1},
        {"foreign reply",
         transactionOf(SYSEX_CABNAME, {cabName(1, "A"), buildSysExMessage(SYSEX_TEMPO, {}, kr5ModelId)}), false, 1},
        {"not a frame", transactionOf(SYSEX_CABNAME, {messageOf({0x90, 0x40, 0x7F})}), false, 0},
        {"request of another function", transactionOf(SYSEX_QUERY_NAME, {cabName(1, "A")}), false, 0},
    };
    for (auto& c : cases)
    {
        juce::Array<CabNameEntry> out;
        EXPECT_EQ(decodeCabNames(c.t.get(), out), c.ok) << c.what;
        EXPECT_EQ(out.size(), c.entries) << c.what;
    }
    juce::Array<CabNameEntry> out;
    // A null transaction is refused and not dereferenced.
    EXPECT_FALSE(decodeCabNames(nullptr, out));
}

TEST(SysExTransactionDecoders, CabNamesWithACountBelowTheRepliesReadsNoReply)
{
    // 34 replies in, 35 expected: refused before the walk appends anything.
    auto t = std::make_unique<SysExTransaction>();
    t->setRequest(buildSysExMessage(SYSEX_CABNAME, {}, kr5ModelId));
    // One more than the replies added below, so the transaction stays one short.
    t->setExpectedCount(35);
    for (int i = 0; i < 34; ++i)
        t->addResponse(cabName(i, "Cab"));
    juce::Array<CabNameEntry> out;
    EXPECT_FALSE(decodeCabNames(t.get(), out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(SysExTransactionDecoders, PatchPlusCabDumpCutsOneImagePerDump)
{
    // The header announces what follows and goes into its own record. Its bytes are in neither of
    // the images compared below.
    const auto header = buildSysExMessage(SYSEX_PATCH_PLUS_CAB_DUMP, {0x01, 0x00}, kr5ModelId);
    const auto ps = buildSysExMessage(SYSEX_PATCH_START, {0x7F, 0x7F, 0x01, 0x00}, kr5ModelId);
    const auto pd = buildSysExMessage(SYSEX_PATCH_DATA, {0x01, 0x00, 0x11, 0x22, 0x00}, kr5ModelId);
    const auto pe = buildSysExMessage(SYSEX_PATCH_END, {0x11, 0x22, 0x00}, kr5ModelId);
    const auto cs = buildSysExMessage(SYSEX_CABIR_START, {0x00, 0x01, 0x00}, kr5ModelId);
    const auto cd = buildSysExMessage(SYSEX_CABIR_DATA, {0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}, kr5ModelId);
    const auto ce = buildSysExMessage(SYSEX_CABIR_END, {0x01, 0x02, 0x03, 0x04, 0x05}, kr5ModelId);
    {
        auto t = transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {header, ps, pd, pe, cs, cd, ce});
        PatchPlusCabHeader h;
        juce::OwnedArray<juce::MemoryBlock> dumps;
        ASSERT_TRUE(decodePatchPlusCabDump(t.get(), h, dumps));
        EXPECT_EQ(h.cabFlags, 1);
        ASSERT_EQ(dumps.size(), 2);
        // An image runs from its start frame to its end frame with the bytes unchanged, so it can
        // be used as a file of its own, as the classification below shows for the preset.
        EXPECT_EQ(bytesOf(*dumps[0]), concat({ps, pd, pe}));
        EXPECT_EQ(bytesOf(*dumps[1]), concat({cs, cd, ce}));
        EXPECT_EQ(classifySysExFile(static_cast<const uint8_t*>(dumps[0]->getData()), dumps[0]->getSize()),
                  SysExFileKind::Preset);
    }
    struct Case
    {
        const char* what;
        std::unique_ptr<SysExTransaction> t;
        bool ok;
        int dumps;
    };
    // A start frame opens an image, so data ahead of one has nowhere to go. After a foreign reply
    // the result is false but the image already begun stays in the list; callers have to look at
    // the result, not just at the number of dumps.
    Case cases[] = {
        {"data before any start is dropped", transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {header, pd, ps, pe}), true, 1},
        {"foreign reply",
         transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {header, ps, buildSysExMessage(SYSEX_TEMPO, {}, kr5ModelId)}), false,
         1},
        {"reply too short", transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {header, truncated(ps, 5)}), false, 0},
        {"replies missing", transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {header, ps}, 10), false, 0},
        {"nothing expected", transactionOf(SYSEX_PATCH_PLUS_CAB_DUMP, {}, 0), true, 0},
        {"request of another function", transactionOf(SYSEX_PATCH_DUMP, {header, ps, pe}), false, 0},
    };
    for (auto& c : cases)
    {
        PatchPlusCabHeader h;
        // The array owns the blocks the decoder allocates and frees them after each case.
        juce::OwnedArray<juce::MemoryBlock> dumps;
        EXPECT_EQ(decodePatchPlusCabDump(c.t.get(), h, dumps), c.ok) << c.what;
        EXPECT_EQ(dumps.size(), c.dumps) << c.what;
    }
}

//==============================================================================
TEST(FirmwareVersionText, ByModelFamily)
{
    struct Case
    {
        uint8_t model;
        int major, minor;
        float version;
        const char* name;
        const char* text;
    };
    // Some major numbers of the older models select a named prefix and are reduced: 22.05 becomes
    // 2.05, 30.99 becomes 10.99 and 31.50 becomes 1.50, while 20.01 stays as it is. For models 16
    // and 17 the float is 0, so the text must come from major and minor; 0x41 prints as 1 with a
    // beta suffix. The minor number has two digits, 5 giving 05.
    const Case cases[] = {
        {3, 22, 5, 22.05f, "Morvik-Fx Gamma 1/2", "Drelton 2.05"},
        {7, 30, 99, 30.99f, "Morvik-Fx Gamma Pro+", "Drelton 10.99"},
        {6, 31, 50, 31.5f, "Morvik-Fx Gamma Pro", "Osbrin 1.50"},
        {3, 20, 1, 20.01f, "Morvik-Fx Gamma 1/2", "20.01"},
        {16, 0x41, 3, 0.0f, "Morvik-Fx Delta", "1.03 - beta"},
        {17, 2, 10, 0.0f, "WQ9", "2.10"},
        {5, 6, 2, 6.02f, "KR5", "6.02"},
        {10, 1, 0, 1.0f, "KR5 MK II", "1.00"},
    };
    for (auto& c : cases)
    {
        FirmwareInfo info;
        info.model = c.model;
        info.major = c.major;
        info.minor = c.minor;
        info.version = c.version;
        juce::String name, text;
        // The assertion stops at a failure, since name and text are only meaningful after success.
        ASSERT_TRUE(formatFirmwareVersion(info, name, text)) << (int) c.model;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(text, c.text);
    }

    FirmwareInfo unknown;
    unknown.model = 9;
    // An unknown model must leave both strings alone, so that a caller can set its own default
    // beforehand.
    juce::String name = "keep", text = "keep";
    EXPECT_FALSE(formatFirmwareVersion(unknown, name, text));
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(text, "keep");
}

//==============================================================================
namespace
{
// The smallest complete preset: start, one data frame with one word, and end, of 12, 13 and 11
// bytes. The location bytes can be set because for some models they decide whether the image
// counts as system data.
Bytes presetDump(int model, uint8_t locationHigh = 0, uint8_t locationLow = 0)
{
    return concat({buildSysExMessage(SYSEX_PATCH_START, {locationHigh, locationLow, 0x01, 0x00}, model),
                   buildSysExMessage(SYSEX_PATCH_DATA, {0x01, 0x00, 0x01, 0x00, 0x00}, model),
                   buildSysExMessage(SYSEX_PATCH_END, {0x01, 0x00, 0x00}, model)});
}

// The smallest complete cab: it announces one value and sends it as five septets in one data
// frame.
Bytes cabDump(int model)
{
    return concat({buildSysExMessage(SYSEX_CABIR_START, {0x00, 0x01, 0x00}, model),
                   buildSysExMessage(SYSEX_CABIR_DATA, {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, model),
                   buildSysExMessage(SYSEX_CABIR_END, {0x01, 0x00, 0x00, 0x00, 0x00}, model)});
}

// The frame that goes ahead of a preset whose cabs may follow. Its presence alone changes how the
// preset is classified.
Bytes header(int model)
{
    return bytesOf(buildSysExMessage(SYSEX_PATCH_PLUS_CAB_DUMP, {0x01, 0x00}, model));
}

// Puts finished images one after another, where concat does the same for single messages.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(SysExFileClassification, KindsOfSmallImages)
{
    const Bytes fwStart = bytesOf(buildSysExMessage(SYSEX_FW_UPDATE_START, {0x00}, kr5ModelId));
    const Bytes fwData = bytesOf(buildSysExMessage(SYSEX_FW_UPDATE_DATA, {0x01, 0x02}, kr5ModelId));
    const Bytes fwEnd = bytesOf(buildSysExMessage(SYSEX_FW_UPDATE_END, {0x00}, kr5ModelId));
    const Bytes onePreset = presetDump(5);
    Bytes foreign = onePreset;
    // Byte 2 belongs to the manufacturer id at the head of the frame. Only the start frame is
    // changed; the data and end frames keep the right id.
    foreign[2] = 0x3F;

    struct Case
    {
        const char* what;
        Bytes image;
        SysExFileKind kind;
    };
    // A header makes a preset one with cabs even if no cab follows, and a preset and a cab without
    // it are not recognised. The location marks system data only in the model's own way: high byte
    // 6 does so for model 6 and 3 for model 3, but 6 means nothing special for model 5. Cutting 11
    // bytes removes exactly the end frame, and a preset without one is not counted.
    const Case cases[] = {
        {"one preset", presetDump(5), SysExFileKind::Preset},
        {"a bank", join({presetDump(10), presetDump(10), presetDump(10)}), SysExFileKind::Presets},
        {"one preset with a header", join({header(5), presetDump(5)}), SysExFileKind::PresetWithCabs},
        {"one preset with its cabs", join({header(5), presetDump(5), cabDump(5), cabDump(5)}),
         SysExFileKind::PresetWithCabs},
        {"presets with cabs", join({header(5), presetDump(5), cabDump(5), header(5), presetDump(5)}),
         SysExFileKind::PresetsWithCabs},
        {"one cab", cabDump(5), SysExFileKind::Cab},
        {"cabs", join({cabDump(5), cabDump(5)}), SysExFileKind::Cabs},
        {"a preset and a cab without header", join({presetDump(5), cabDump(5)}), SysExFileKind::Unrecognised},
        {"system data", bytesOf(buildSysExMessage(SYSEX_SYSTEM_DATA_START, {0x01, 0x00, 0x00}, kr5ModelId)),
         SysExFileKind::SystemData},
        {"model-6 bank at the system location", join({presetDump(6, 6), presetDump(6, 6)}), SysExFileKind::SystemData},
        {"model-3 preset at the system location", presetDump(3, 3), SysExFileKind::SystemData},
        {"model-5 preset at location high 6", presetDump(5, 6), SysExFileKind::Preset},
        {"firmware", join({fwStart, fwData, fwData, fwEnd}), SysExFileKind::FirmwareUpdate},
        {"preset start without end", Bytes(onePreset.begin(), onePreset.end() - 11), SysExFileKind::Unrecognised},
        {"frames of another model are not counted", join({presetDump(5), presetDump(6)}), SysExFileKind::Preset},
        {"another manufacturer", foreign, SysExFileKind::Unrecognised},
        {"too short", {0xF0, 0x00, 0x3E, 0x11, 0x05}, SysExFileKind::Unrecognised},
        {"junk in front", join({{0x00}, presetDump(5)}), SysExFileKind::Unrecognised},
    };
    for (auto& c : cases)
        EXPECT_EQ(classifySysExFile(c.image.data(), c.image.size()), c.kind) << c.what;
    // The size of 100 claims data that is not there, so the pointer has to be checked as well as
    // the length.
    EXPECT_EQ(classifySysExFile(nullptr, 100), SysExFileKind::Unrecognised);
}
