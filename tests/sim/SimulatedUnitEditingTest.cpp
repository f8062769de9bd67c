/*
 * Drives a simulated unit with SysEx frames, as an editor would, and checks the frames it answers
 * with as well as the state it then holds. The helpers in the unnamed namespace build payloads or
 * whole frames and take replies apart; ask() gets a function and a payload, while send() passes on
 * a ready frame, which pastes and damaged input need. Tests start from a fresh UnitProbe, and
 * table-driven ones take a new one per case, so expected numbers rest on factory preset 0. Order
 * matters within a test: scene and X/Y channel decide where a later set lands, and a paste must
 * run start, data, end.
 */
#include "UnitProbe.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExCodecs.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace simtest;

namespace
{
using Unit = SimulatedUnit;

// Preset 0 of a fresh unit: Drive 1, Phaser 1, Delay 1, Reverb 1 on row 0,
// Flanger 1 under Phaser 1; a modifier drives parameter 1 of Drive 1.
const std::vector<uint16_t> factoryGrid = {133, 122, 112, 110, 0, 118, 0, 0};
// One mask per cell, with cells 0 to 3 forming row 0 and cells 4 to 7 row 1. Bit r stands for a
// link from row r of the column to the left, and bit 2 for the unit's input. Cell 0 therefore
// holds 4, and cell 5 holds 1 because Drive 1 in cell 0 feeds it.
const std::vector<uint16_t> factoryRouting = {4, 1, 1, 1, 0, 1, 0, 0};

// Two septets carry 14 bits, so v must lie in 0..16383; block ids, parameter ids, attributes and
// word counts are all sent this way.
Bytes id14(int v)
{
    return septets((uint32_t) v, 2);
}

// A number as shown, as a direct set carries it: the float's 32 bits.
Bytes shown(float v)
{
    // Copying the bytes keeps the float's exact bit pattern, where a cast would convert the
    // number. Five septets give 35 bits, enough for the 32; four would cut off the top of the
    // pattern.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    return septets(bits, 5);
}

// Block id, then the cell as a single byte. Block 0 empties the cell.
Bytes place(int blockId, int cell)
{
    return id14(blockId) + Bytes{(uint8_t) cell};
}

// The mode decides what happens to the value: 1 stores it, 0 only reads, 2 restores the default, 3
// and 4 step finely up and down, 5 and 6 coarsely. Modes other than 1 ignore the value sent, which
// is why tests can pass a dummy there. Three septets hold 21 bits, room for the full 16-bit value.
Bytes paramSet(int blockId, int paramId, int value, int mode = 1)
{
    return id14(blockId) + id14(paramId) + septets((uint32_t) value, 3) + Bytes{(uint8_t) mode};
}

// State 0 selects channel X and 1 selects Y, the reverse of what isOnX() returns. A flag of 0
// turns the request into a plain read.
Bytes xy(int blockId, int state, int flag = 1)
{
    return id14(blockId) + Bytes{(uint8_t) state, (uint8_t) flag};
}

// Operation 0 reads the attribute, 1 sets it, and 3 to 6 step it as the modes of a parameter set
// do. Attribute 0 is the source, and attributes 8 and 9 name the driven block and parameter.
Bytes modifierSet(int blockId, int paramId, int attribute, int value, int operation)
{
    return id14(blockId) + id14(paramId) + id14(attribute) + septets((uint32_t) value, 3) + Bytes{(uint8_t) operation};
}

// A frame that fails to decode marks the test as failed but does not stop it; the caller then goes
// on with whatever the reply held by default.
ParamReply paramReplyOf(const Bytes& b)
{
    ParamReply reply;
    EXPECT_TRUE(decodeParamReply(messageOf(b), reply));
    return reply;
}

// The fields of a modifier-set frame.
struct ModifierAnswer
{
    // Filled by position in modifierAnswerOf() and in the test tables, so the order of these
    // members must stay as it is on the wire.
    uint32_t blockId, paramId, attribute, value;
    juce::String text;
};

// The payload starts at byte 6, after the function number in byte 5: three ids of two bytes, a
// value of three, then the text at 6 + 2 + 2 + 2 + 3 = 15.
ModifierAnswer modifierAnswerOf(const Bytes& b)
{
    // The last two bytes, checksum and F7, are left out so that they cannot be read as text. The
    // size is unsigned, so a frame shorter than two bytes would wrap around here.
    const ByteReader r(b.data(), b.size() - 2);
    EXPECT_EQ(r.u8(5), SYSEX_MODIFIER_SET);
    return {r.septet14(6), r.septet14(8), r.septet14(10), r.septet21(12), r.latin1Text(15)};
}

// The value labels of a function-40 frame, read as the editor reads them.
juce::StringArray labelsOf(const Bytes& b)
{
    const ByteReader r(b.data(), b.size() - 2);
    juce::StringArray labels;
    for (int64_t pos = 6; pos < (int64_t) r.size();)
    {
        const auto text = r.latin1Text(pos);
        if (text.isEmpty())
        {
            // A zero byte reads as an empty text. Stepping over it one byte at a time skips
            // padding, but it also means that an empty label would vanish from the list rather
            // than fail a comparison by itself.
            ++pos;
            continue;
        }
        labels.add(text);
        // Latin-1 uses one byte per character, so the length in characters is also the distance to
        // the terminator; the extra 1 steps past it.
        pos += text.length() + 1;
    }
    return labels;
}

// The inverse of the bit copy in shown(): the 32 bits of a definition frame become the float they
// stand for.
float floatOf(uint32_t bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// The words of a block dump, START .. END, as the data frames carry them.
std::vector<uint16_t> dumpWords(const std::vector<Bytes>& frames)
{
    std::vector<uint16_t> words;
    for (auto& f : frames)
    {
        const ByteReader r(f.data(), f.size());
        // Start and end frames carry no words, so a caller can hand over a complete dump without
        // cutting it up.
        if (r.u8(5) != SYSEX_EFFECT_DATA)
            continue;
        // The frame's own count decides how many words are taken. A last frame of 6 words is
        // padded to 64, and reading by frame length would add 58 zeros to the result.
        const auto count = r.septet14(6);
        for (uint32_t j = 0; j < count; ++j)
            words.push_back((uint16_t) r.septet21(8 + 3 * j));
    }
    return words;
}

// The size is the number of parameter words that will follow across all data frames, and it has to
// match the block's parameter count: 70 for a Delay.
Bytes effectStart(int blockId, int size)
{
    return sysExFrame(SYSEX_EFFECT_START, id14(blockId) + id14(size) + Bytes{0}, kr5MkIIModelId);
}

// Produces a full-length frame whatever the number of words: 2 count bytes plus 64 words of 3
// bytes make a payload of 194. More than 64 words would give a count larger than what is carried,
// so longer blocks have to be split by the caller.
Bytes effectData(const std::vector<uint16_t>& words)
{
    Bytes payload = id14((int) words.size());
    for (int j = 0; j < 64; ++j)
        payload = payload + septets(j < (int) words.size() ? words[(size_t) j] : 0, 3);
    return sysExFrame(SYSEX_EFFECT_DATA, payload, kr5MkIIModelId);
}

// The check is the XOR of all words of the paste, over the data frames together. It does not cover
// the block id, so the same end frame fits another block.
Bytes effectEnd(uint16_t check)
{
    return sysExFrame(SYSEX_EFFECT_END, septets(check, 3), kr5MkIIModelId);
}
} // namespace

// --- The grid ----------------------------------------------------------------

TEST(SimulatedUnitGrid, PlacementsMovesAndConnectionsChangeTheGridAsTheUnitDoes)
{
    // One request and the status code it has to be answered with. Payloads are {direction,
    // distance, cell} for a move, where 1 is right and 3 is down, and {from, to, on} for a
    // connection, where 0x7F as the source means the input.
    struct Step
    {
        int function;
        Bytes payload;
        int result;
    };
    // Grid and routing are the state after the last step, not after each one.
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<uint16_t> grid;
        std::vector<uint16_t> routing;
    };
    const auto placeFn = SYSEX_PLACE_EFFECT;
    const auto moveFn = SYSEX_MOVE_EFFECT;
    const auto connectFn = SYSEX_CONNECT_EFFECT;
    // Taking a block away also clears the links that came out of its cell. When Phaser 1 moves
    // from cell 1 to cell 6, cell 1 drops to 0 and so does cell 2, which it fed. Joining cell 4 to
    // cell 5 adds bit 1 for row 1, so the mask of cell 5 goes from 1 to 1 + 2 = 3.
    const Case cases[] = {
        {"a block goes into an empty cell",
         {{placeFn, place(116, 4), Unit::resultOk}},
         {133, 122, 112, 110, 116, 118, 0, 0},
         factoryRouting},
        {"a block replaces the one in its cell, and the cell keeps its links",
         {{placeFn, place(100, 1), Unit::resultOk}},
         {133, 100, 112, 110, 0, 118, 0, 0},
         factoryRouting},
        {"a block placed in another cell moves there and its old cell loses its links",
         {{placeFn, place(122, 6), Unit::resultOk}},
         {133, 0, 112, 110, 0, 118, 122, 0},
         {4, 0, 0, 1, 0, 1, 0, 0}},
        {"block 0 empties a cell",
         {{placeFn, place(0, 2), Unit::resultOk}},
         {133, 122, 0, 110, 0, 118, 0, 0},
         {4, 1, 0, 0, 0, 1, 0, 0}},
        {"placing a block the unit lacks, a fixed block or into a cell past the grid is refused",
         {{placeFn, place(106, 4), Unit::resultNoSuchBlock},
          {placeFn, place(141, 4), Unit::resultNoSuchBlock},
          {placeFn, place(116, 8), Unit::resultBadCell}},
         factoryGrid,
         factoryRouting},
        {"a block moves down onto an empty cell with its inputs",
         {{moveFn, {3, 1, 3}, Unit::resultOk}},
         {133, 122, 112, 0, 0, 118, 0, 110},
         {4, 1, 1, 0, 0, 1, 0, 1}},
        {"a block moves right and loses its outputs",
         {{moveFn, {1, 1, 5}, Unit::resultOk}},
         {133, 122, 112, 110, 0, 0, 118, 0},
         {4, 1, 1, 1, 0, 0, 1, 0}},
        {"moves onto a block, off the grid, of no distance, from an empty cell or in no direction are refused",
         {{moveFn, {1, 1, 0}, Unit::resultBadCell},
          {moveFn, {0, 1, 0}, Unit::resultBadCell},
          {moveFn, {2, 1, 1}, Unit::resultBadCell},
          {moveFn, {1, 0, 5}, Unit::resultBadCell},
          {moveFn, {1, 1, 4}, Unit::resultBadCell},
          {moveFn, {7, 1, 0}, Unit::resultBadCell}},
         factoryGrid,
         factoryRouting},
        {"connections join and part neighbouring columns, and the input feeds any cell",
         {{placeFn, place(116, 4), Unit::resultOk},
          {connectFn, {4, 5, 1}, Unit::resultOk},
          {connectFn, {0, 1, 0}, Unit::resultOk},
          {connectFn, {0x7F, 4, 1}, Unit::resultOk},
          {connectFn, {0x7F, 0, 0}, Unit::resultOk}},
         {133, 122, 112, 110, 116, 118, 0, 0},
         {0, 0, 1, 1, 4, 3, 0, 0}},
        {"connections that skip a column, go backwards, end in an empty cell or leave the grid are refused",
         {{connectFn, {0, 2, 1}, Unit::resultBadCell},
          {connectFn, {3, 4, 1}, Unit::resultBadCell},
          {connectFn, {1, 6, 1}, Unit::resultBadCell},
          {connectFn, {9, 1, 1}, Unit::resultBadCell}},
         factoryGrid,
         factoryRouting},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        // Comparing the whole answer also proves that a grid change sends one status frame and
        // nothing besides.
        for (auto& s : c.steps)
            EXPECT_EQ(p.ask(s.function, s.payload), (std::vector<Bytes>{statusFrame(s.function, s.result)}));
        EXPECT_EQ(p.unit.getGrid(), c.grid);
        EXPECT_EQ(p.unit.getRouting(), c.routing);
        // The edited mark follows from the outcome: cases in which every step is refused must
        // leave the preset unedited, the others must mark it.
        EXPECT_EQ(p.unit.isEdited(), c.grid != factoryGrid || c.routing != factoryRouting);
    }
}

// Three lifetimes are told apart here: modifiers and the edit selection end when the block leaves
// the grid, values and bypass state survive in the edit buffer, and a store followed by a recall
// drops those too.
TEST(SimulatedUnitGrid, ABlockOffTheGridLosesItsModifiersAndKeepsItsValuesUntilThePresetIsStored)
{
    UnitProbe p;
    ASSERT_EQ(p.unit.findModifier(133, 1), 0);
    p.ask(SYSEX_PARAM_SET, paramSet(133, 2, 1234));
    // Parameter 255 is the bypass state of a block, and 1 means bypassed. It is set so that a
    // value other than the engaged default has to survive the removal.
    p.ask(SYSEX_PARAM_SET, paramSet(133, 255, 1));
    p.ask(SYSEX_EDIT_EFFECT, id14(133));
    ASSERT_EQ(p.unit.getParamValue(133, 2), 1234);
    ASSERT_FALSE(p.unit.isEngaged(133));

    p.ask(SYSEX_PLACE_EFFECT, place(0, 0));
    EXPECT_EQ(p.unit.findModifier(133, 1), -1);
    // The whole slot must be cleared, not just its source, or the next parameter to take modifier
    // 0 would inherit old attributes.
    EXPECT_EQ(p.unit.getModifier(0), Unit::ModifierAttributes{});
    EXPECT_EQ(p.unit.getEditBlock(), 0);
    // Mode 0 asks only for a read, and even that is refused: the held value is out of reach over
    // SysEx while the block is off the grid.
    EXPECT_EQ(p.ask(SYSEX_PARAM_SET, paramSet(133, 2, 1, 0)),
              (std::vector<Bytes>{statusFrame(SYSEX_PARAM_SET, Unit::resultNoSuchBlock)}));

    // Back on the grid before the preset is stored: as it was.
    EXPECT_EQ(p.ask(SYSEX_PLACE_EFFECT, place(133, 6)),
              (std::vector<Bytes>{statusFrame(SYSEX_PLACE_EFFECT, Unit::resultOk)}));
    EXPECT_EQ(p.unit.getParamValue(133, 2), 1234);
    // The modifier does not come back with the block, but the bypass state does.
    EXPECT_FALSE(p.unit.isEngaged(133));
    EXPECT_EQ(p.ask(SYSEX_GET_FLAGS), (std::vector<Bytes>{sysExFrame(SYSEX_GET_FLAGS, {1}, kr5MkIIModelId)}));

    // A stored preset holds only the blocks of its grid: placed again after a
    // store and recall, the block is new.
    p.ask(SYSEX_PLACE_EFFECT, place(0, 6));
    // The location goes out as high septet, then low septet, so {0, 3} is 3. The save has to come
    // while Drive 1 is off the grid, as it would otherwise be stored with its values.
    p.ask(SYSEX_SAVE_PATCH, {0, 3});
    p.ask(SYSEX_RECALL_PATCH, {0, 3});
    p.ask(SYSEX_PLACE_EFFECT, place(133, 6));
    EXPECT_EQ(p.unit.getParamValue(133, 2), getSimParamDef(133, 2).defaultValue);
    // Bypass and channel are kept per scene, so a new block has to be checked in all of them and
    // not just in the current one.
    for (int s = 0; s < Unit::sceneCount; ++s)
    {
        EXPECT_TRUE(p.unit.isEngaged(133, s)) << s;
        EXPECT_TRUE(p.unit.isOnX(133, s)) << s;
    }
}

// A grid swap has no request of its own; it is composed of placements, one modifier record and
// connections. The test fixes the order that makes this work without losing anything.
TEST(SimulatedUnitGrid, ASwapAsTheGridSendsItTradesTwoBlocksWithTheirValuesModifiersAndLinks)
{
    // Phaser 1 in cell 1 and Flanger 1 in cell 5 trade places: both
    // placements, then the Flanger's modifier records, then the links of both
    // cells as they were.
    UnitProbe p;
    p.ask(SYSEX_PARAM_SET, paramSet(122, 5, 1111));
    p.ask(SYSEX_PARAM_SET, paramSet(118, 3, 2222));
    p.ask(SYSEX_MODIFIER_SET, modifierSet(118, 2, 0, 4, 1));
    p.ask(SYSEX_MODIFIER_SET, modifierSet(122, 2, 0, 6, 1));
    // Fetched before the first placement, because putting Phaser 1 into cell 5 pushes Flanger 1
    // off the grid and frees its modifiers. Asked for afterwards, the record would be gone.
    const auto flangerRecords = p.ask(SYSEX_MODIFIER_DUMP, id14(118));
    // Start frame, one record, end frame; the record to send back is therefore at index 1.
    ASSERT_EQ(flangerRecords.size(), 3u);

    // The first placement takes Phaser 1 out of cell 1, which cuts the links 0 to 1 and 1 to 2, so
    // the connections can only follow once both blocks stand in their new cells. A connection that
    // ends in an empty cell would be refused.
    const std::vector<std::pair<int, Bytes>> swap = {
        {SYSEX_PLACE_EFFECT, place(122, 5)}, {SYSEX_PLACE_EFFECT, place(118, 1)}, {SYSEX_CONNECT_EFFECT, {0, 1, 1}},
        {SYSEX_CONNECT_EFFECT, {1, 2, 1}},   {SYSEX_CONNECT_EFFECT, {0, 5, 1}},
    };
    for (auto& [function, payload] : swap)
        EXPECT_EQ(p.ask(function, payload), (std::vector<Bytes>{statusFrame(function, Unit::resultOk)}));
    EXPECT_EQ(p.unit.findModifier(118, 2), -1) << "the replaced block's modifiers went with it";
    // A dumped record is a valid request as it stands: it names its block and parameter itself and
    // needs no knowledge of the modifier slot it came from.
    EXPECT_EQ(p.send(flangerRecords[1]), (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER, Unit::resultOk)}));

    EXPECT_EQ(p.unit.getGrid(), (std::vector<uint16_t>{133, 118, 112, 110, 0, 122, 0, 0}));
    EXPECT_EQ(p.unit.getRouting(), factoryRouting);
    EXPECT_EQ(p.unit.getParamValue(122, 5), 1111);
    EXPECT_EQ(p.unit.getParamValue(118, 3), 2222);
    EXPECT_GE(p.unit.findModifier(118, 2), 0);
    EXPECT_GE(p.unit.findModifier(122, 2), 0) << "the moved block keeps its modifiers";
}

// Gives X and Y different values first, so that a reset which touched only the active channel
// would show up on the other one.
TEST(SimulatedUnitGrid, DefaultsResetBothChannelsOfOneBlock)
{
    UnitProbe p;
    const auto mixDefault = getSimParamDef(112, 17).defaultValue;
    p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 1000));
    // A parameter set goes to the active channel. Switching to Y between the two sets is what
    // leaves 1000 on X and 2000 on Y.
    p.ask(SYSEX_XY, xy(112, 1));
    p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 2000));
    p.ask(SYSEX_PARAM_SET, paramSet(110, 17, 3000));
    // Read back rather than taken as 3000, so the later comparison rests on what the unit really
    // stored.
    const auto reverbValue = p.unit.getParamValue(110, 17);
    ASSERT_NE(reverbValue, getSimParamDef(110, 17).defaultValue);
    ASSERT_EQ(p.unit.getParamValue(112, 17, 0), 1000);
    ASSERT_EQ(p.unit.getParamValue(112, 17, 1), 2000);

    EXPECT_EQ(p.ask(SYSEX_SET_DEFAULTS, id14(112)),
              (std::vector<Bytes>{statusFrame(SYSEX_SET_DEFAULTS, Unit::resultOk)}));
    EXPECT_EQ(p.unit.getParamValue(112, 17, 0), mixDefault);
    EXPECT_EQ(p.unit.getParamValue(112, 17, 1), mixDefault);
    EXPECT_EQ(p.unit.getParamValue(110, 17), reverbValue) << "other blocks keep theirs";
    EXPECT_FALSE(p.unit.isOnX(112)) << "the channel is not a value";
    EXPECT_EQ(p.ask(SYSEX_SET_DEFAULTS, id14(150)),
              (std::vector<Bytes>{statusFrame(SYSEX_SET_DEFAULTS, Unit::resultNoSuchBlock)}));
}

TEST(SimulatedUnitGrid, CurvesAreTheFiltersOfTheBlockSelectedForEditing)
{
    UnitProbe p;
    // Asks for one curve and returns its 128 points. The frame length follows from them: 6 bytes
    // of header, 128 points of 2 bytes, then checksum and F7, 264 in all. Without an answer the
    // list stays empty, so callers that index into it check its size first.
    auto curve = [&p](int function, const Bytes& payload)
    {
        const auto out = p.ask(function, payload);
        EXPECT_EQ(out.size(), 1u);
        std::vector<uint32_t> points;
        if (out.empty())
            return points;
        EXPECT_EQ(out[0].size(), 264u);
        EXPECT_TRUE(hasGoodChecksum(out[0]));
        EXPECT_EQ(out[0][5], function);
        const ByteReader r(out[0].data(), out[0].size());
        for (int i = 0; i < 128; ++i)
            points.push_back(r.septet14(6 + 2 * i));
        return points;
    };
    // Points are fourteen bits, sign-extended: 0 is the 0 dB line.
    const std::vector<uint32_t> flat(128, 0);
    EXPECT_EQ(curve(SYSEX_GET_GRAPH, {}), flat) << "flat without a selected block";

    EXPECT_EQ(p.ask(SYSEX_EDIT_EFFECT, id14(150)),
              (std::vector<Bytes>{statusFrame(SYSEX_EDIT_EFFECT, Unit::resultNoSuchBlock)}));
    EXPECT_EQ(p.ask(SYSEX_EDIT_EFFECT, id14(112)),
              (std::vector<Bytes>{statusFrame(SYSEX_EDIT_EFFECT, Unit::resultOk)}));
    EXPECT_EQ(p.unit.getEditBlock(), 112);
    EXPECT_EQ(curve(SYSEX_GET_GRAPH, {}), flat) << "the delay draws no filter on its first graph";
    // The payload byte picks the graph, here the second one, counted from 0.
    EXPECT_EQ(curve(SYSEX_GET_GRAPHN, {1}), flat) << "its EQ with both gains at 0 dB";

    // DELAY_GAIN1 up about 11.5 dB at 1 kHz (point 72), DELAY_GAIN2 down at
    // 1 kHz too: the two cancel.
    p.ask(SYSEX_PARAM_SET, paramSet(112, 65, 60000));
    const auto raised = curve(SYSEX_GET_GRAPHN, {1});
    ASSERT_EQ(raised.size(), 128u);
    EXPECT_GT(raised[72], 3000u);
    // Bit 13 is the sign, so positive points lie below 0x2000. Without this limit a large negative
    // point would also pass the comparison with 3000.
    EXPECT_LT(raised[72], 0x2000u) << "positive";
    EXPECT_LT(raised[0], 40u) << "far below the band";
    // 52427 is the 0 dB position, and 2 * 52427 - 60000 = 44854 mirrors the first gain about it:
    // one is 7573 above, the other 7573 below.
    p.ask(SYSEX_PARAM_SET, paramSet(112, 66, 2 * 52427 - 60000));
    // The sum may miss zero by rounding. Points 0 to 2 are slightly positive, and 0x3FFD to 0x3FFF
    // are -3 to -1 in fourteen bits.
    for (auto point : curve(SYSEX_GET_GRAPHN, {1}))
        EXPECT_TRUE(point < 3 || point > 0x3FFC) << point;
}

// The full range is 65534, a fine step 655 (1 %) and a coarse step 6553 (10 %), both with the
// fraction dropped: 32767 + 6553 = 39320. Steps stop at the ends, so 65000 goes up to 65534 and
// 6000 goes down to 0.
TEST(SimulatedUnitParams, StepModesMoveTheHeldValueAndTheCaptionModeRestoresTheDefault)
{
    // DELAY_MIX: 0..100 %, 50 % by default.
    const struct
    {
        int start, mode, expected;
    } cases[] = {
        {0, 3, 655},       {0, 4, 0},         {32767, 3, 33422}, {32767, 4, 32112},
        {32767, 5, 39320}, {32767, 6, 26214}, {65534, 5, 65534}, {65000, 5, 65534},
        {6000, 6, 0},      {1234, 2, 32767},  {1234, 0, 1234},
    };
    for (const auto& c : cases)
    {
        UnitProbe p;
        p.ask(SYSEX_PARAM_SET, paramSet(112, 17, c.start));
        // The 999 is a decoy: if a step, default or read request took it as the value, the result
        // would differ from the one expected.
        p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 999, c.mode));
        EXPECT_EQ(p.unit.getParamValue(112, 17), c.expected) << "from " << c.start << ", mode " << c.mode;
    }
}

// The channel belongs to a scene, whereas the values belong to the channel. Scene 1 is selected
// first so that scene 0 can show that it was not touched.
TEST(SimulatedUnitGrid, XYSwitchesTheBlockInTheCurrentSceneAndValuesFollowTheChannel)
{
    UnitProbe p;
    p.ask(SYSEX_SET_SCENE, {1});
    EXPECT_EQ(p.ask(SYSEX_XY, xy(112, 1)),
              (std::vector<Bytes>{sysExFrame(SYSEX_XY, id14(112) + Bytes{1, 0}, kr5MkIIModelId)}));
    EXPECT_FALSE(p.unit.isOnX(112, 1));
    EXPECT_TRUE(p.unit.isOnX(112, 0)) << "other scenes keep their channel";

    // Without the flag the state is only read.
    EXPECT_EQ(p.ask(SYSEX_XY, xy(112, 0, 0)),
              (std::vector<Bytes>{sysExFrame(SYSEX_XY, id14(112) + Bytes{1, 0}, kr5MkIIModelId)}));
    EXPECT_FALSE(p.unit.isOnX(112, 1));

    // Delay 1 is on Y in the current scene, so this set must reach channel 1 and leave the value
    // of channel 0 at its default.
    p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 4321));
    EXPECT_EQ(p.unit.getParamValue(112, 17, 1), 4321);
    EXPECT_EQ(p.unit.getParamValue(112, 17, 0), getSimParamDef(112, 17).defaultValue);
    EXPECT_EQ(p.ask(SYSEX_XY, xy(112, 0)),
              (std::vector<Bytes>{sysExFrame(SYSEX_XY, id14(112) + Bytes{0, 0}, kr5MkIIModelId)}));
    // Back on X, a read over SysEx has to give the X value and not the 4321 just stored on Y.
    // at(0) throws if no answer came, instead of reading past an empty list.
    EXPECT_EQ(paramReplyOf(p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 0, 0)).at(0)).value,
              getSimParamDef(112, 17).defaultValue);

    EXPECT_EQ(p.ask(SYSEX_XY, xy(141, 1)), (std::vector<Bytes>{statusFrame(SYSEX_XY, Unit::resultNoSuchBlock)}))
        << "only grid blocks have channels";
}

// --- Parameters ----------------------------------------------------------------

TEST(SimulatedUnitParams, ABlockDumpIsOneFramePerParameterBetweenItsCountAndItsEnd)
{
    UnitProbe p;
    // Type 3 of the reverb is PLATE, counted from 0 in its label list; a known type gives the text
    // check on the first parameter frame something definite to find.
    p.ask(SYSEX_PARAM_SET, paramSet(110, 0, 3));
    const auto out = p.ask(SYSEX_PARAM_DUMP, id14(110));
    const int count = getBlockParamCount(110);
    ASSERT_EQ(count, 45);
    // One frame per parameter, plus a start and an end: 47 for the 45 parameters of Reverb 1.
    ASSERT_EQ(out.size(), (size_t) count + 2);

    MultiMsgHeader header;
    ASSERT_TRUE(decodeMultiMsgStart(messageOf(out.front()), header));
    EXPECT_EQ(header.frameCount, (uint32_t) count);
    EXPECT_EQ(out.back(), sysExFrame(SYSEX_MULTIMSG_END, {}, kr5MkIIModelId));
    for (int j = 0; j < count; ++j)
    {
        // Index 0 is the start frame, so parameter j sits at j + 1.
        const auto& f = out[(size_t) j + 1];
        ASSERT_TRUE(hasGoodChecksum(f)) << j;
        const ByteReader r(f.data(), f.size() - 2);
        EXPECT_EQ(r.u8(5), SYSEX_PARAM_DUMP);
        EXPECT_EQ(r.septet14(6), 110u);
        EXPECT_EQ(r.septet14(8), (uint32_t) j);
        EXPECT_EQ(r.septet21(10), p.unit.getParamValue(110, j)) << j;
        // The text is compared with the formatter applied to the stored value, so number and text
        // of a frame cannot drift apart.
        EXPECT_EQ(r.latin1Text(18), formatSimParamValue(getSimParamDef(110, j), p.unit.getParamValue(110, j))) << j;
    }
    EXPECT_EQ(ByteReader(out[1].data(), out[1].size() - 2).latin1Text(18), "PLATE");

    EXPECT_EQ(p.ask(SYSEX_PARAM_DUMP, id14(150)),
              (std::vector<Bytes>{statusFrame(SYSEX_PARAM_DUMP, Unit::resultNoSuchBlock)}));
}

// A direct set carries the number as shown, and the unit turns it into its stored form: 3 % of
// 65534 is 1966.02, stored as 1966. The tempo is held as the plain number, so 100000 is cut to 250
// itself and not to the top of the 16-bit range.
TEST(SimulatedUnitParams, SetsReachOnlyParametersTheBlockHasAndDirectSetsAreLimitedToo)
{
    struct Case
    {
        const char* what;
        int function;
        Bytes payload;
        int result; // -1: answered with the value
        uint16_t stored;
        const char* text;
    };
    const Case cases[] = {
        {"the last parameter of Delay 1", SYSEX_PARAM_SET, paramSet(112, 69, 7), -1, 7, ""},
        {"one past it", SYSEX_PARAM_SET, paramSet(112, 70, 7), Unit::resultNoSuchParam, 0, ""},
        {"a direct tempo far past its top is limited", SYSEX_SET_PARAM_DIRECT, id14(141) + id14(32) + shown(100000.0f), -1, 250,
         "250 BPM"},
        {"a direct mix of 50 %", SYSEX_SET_PARAM_DIRECT, id14(112) + id14(17) + shown(50.0f), -1, 32767, "50.00 %"},
        {"a direct mix of 3 %", SYSEX_SET_PARAM_DIRECT, id14(112) + id14(17) + shown(3.0f), -1, 1966, "3.00 %"},
        {"a direct mix below its bottom", SYSEX_SET_PARAM_DIRECT, id14(112) + id14(17) + shown(-5.0f), -1, 0, "0.00 %"},
        {"a direct set of a block the preset lacks", SYSEX_SET_PARAM_DIRECT, id14(150) + id14(0) + septets(1, 5),
         Unit::resultNoSuchBlock, 0, ""},
        {"a direct set of a parameter the block lacks", SYSEX_SET_PARAM_DIRECT, id14(139) + id14(8) + septets(1, 5),
         Unit::resultNoSuchParam, 0, ""},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        const auto out = p.ask(c.function, c.payload);
        ASSERT_EQ(out.size(), 1u);
        if (c.result >= 0)
        {
            // A refusal is the whole answer, and there is no reply to decode, so the value checks
            // below are skipped.
            EXPECT_EQ(out[0], statusFrame(c.function, c.result));
            continue;
        }
        const auto reply = paramReplyOf(out[0]);
        // Reads the request itself, without a frame around it, so the block id is at offset 0 and
        // not at 6.
        const ByteReader q(c.payload.data(), c.payload.size());
        EXPECT_EQ(reply.value, c.stored);
        EXPECT_EQ(p.unit.getParamValue(reply.blockId, reply.paramId), c.stored);
        EXPECT_EQ(reply.blockId, q.septet14(0));
        // An empty text in the table means that the case makes no claim about the shown text.
        if (*c.text != 0)
        {
            EXPECT_EQ(reply.text, c.text);
        }
    }
}

// Definitions describe the block type and not the preset, so Delay 2 (113) is answered though it
// is not on the grid. A block the unit does not have gets the "no such parameter" status here,
// unlike in a parameter set, and the engage state 255 has no definition although it can be set.
TEST(SimulatedUnitParams, DefinitionsAndValueNamesComeForEveryBlockTheUnitKnows)
{
    struct Case
    {
        const char* what;
        int blockId, paramId;
        // A refusal holds for both requests, definition and labels; a parameter without labels has
        // a definition but gets its own status for the labels.
        int result; // -1: answered with the definition
        uint32_t kind;
        float minimum, maximum;
        juce::StringArray labels; // empty: refused with "no labels"
    };
    const Case cases[] = {
        {"a type list", 110, 0, -1, 1, 0.0f, 5.0f,
         juce::StringArray("SMALL ROOM", "MEDIUM ROOM", "LARGE HALL", "PLATE", "SPRING", "CATHEDRAL")},
        {"a mix", 112, 17, -1, 0, 0.0f, 100.0f, {}},
        {"the tempo", 141, 32, -1, 1, 30.0f, 250.0f, {}},
        {"a block not in the preset", 113, 17, -1, 0, 0.0f, 100.0f, {}},
        {"a block the unit lacks", 106, 0, Unit::resultNoSuchParam, 0, 0, 0, {}},
        {"a parameter past the block's", 112, 70, Unit::resultNoSuchParam, 0, 0, 0, {}},
        {"the engage state", 112, 255, Unit::resultNoSuchParam, 0, 0, 0, {}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        const auto info = p.ask(SYSEX_GET_PARAM_INFO, id14(c.blockId) + id14(c.paramId));
        const auto strings = p.ask(SYSEX_GET_PARAM_STRINGS, id14(c.blockId) + id14(c.paramId));
        ASSERT_EQ(info.size(), 1u);
        ASSERT_EQ(strings.size(), 1u);
        if (c.result >= 0)
        {
            EXPECT_EQ(info[0], statusFrame(SYSEX_GET_PARAM_INFO, c.result));
            EXPECT_EQ(strings[0], statusFrame(SYSEX_GET_PARAM_STRINGS, c.result));
            continue;
        }
        // The definition is five 32-bit words of five septets each, which puts them at offsets 6,
        // 11, 16, 21 and 26.
        ASSERT_EQ(info[0].size(), 6u + 25u + 2u);
        const ByteReader r(info[0].data(), info[0].size());
        // The kind sits in bits 4 to 7 of the first word. Kind 1 covers whole numbers as well as
        // lists, as the tempo shows, so it does not promise labels.
        EXPECT_EQ((r.septet32(6) >> 4) & 0xF, c.kind);
        EXPECT_EQ(floatOf(r.septet32(11)), c.minimum);
        EXPECT_EQ(floatOf(r.septet32(16)), c.maximum);
        EXPECT_EQ(floatOf(r.septet32(21)), 1.0f);
        EXPECT_EQ(r.septet32(26), getSimParamDef(c.blockId, c.paramId).defaultValue);
        if (c.labels.isEmpty())
        {
            EXPECT_EQ(strings[0], statusFrame(SYSEX_GET_PARAM_STRINGS, Unit::resultNoLabels));
        }
        else
        {
            EXPECT_EQ(labelsOf(strings[0]), c.labels);
        }
    }
}

// --- Whole blocks ------------------------------------------------------------

TEST(SimulatedUnitBlocks, ABlockDumpCarriesEveryValueAndPastesIntoABlockOfTheSameType)
{
    UnitProbe p;
    p.ask(SYSEX_PARAM_SET, paramSet(112, 17, 1000));
    p.ask(SYSEX_PARAM_SET, paramSet(112, 0, 4));
    p.ask(SYSEX_PARAM_SET, paramSet(112, 69, 30000));
    const auto dump = p.ask(SYSEX_GET_ALL_PARAMS, id14(112));
    // Delay 1 has 70 parameters: 64 fill the first data frame, and the other 6 need a second.
    ASSERT_EQ(dump.size(), 4u) << "start, 64 words, 6 words, end";

    EffectDumpHeader header;
    ASSERT_TRUE(decodeEffectStart(messageOf(dump[0]), header));
    EXPECT_EQ(header.blockId, 112);
    EXPECT_EQ(header.size, 70);
    EXPECT_EQ(header.globalBlockSlot, 0);
    for (auto& f : dump)
        EXPECT_TRUE(hasGoodChecksum(f));
    EXPECT_EQ(dump[1].size(), 8u + 194u);
    // The second data frame is as long as the first though it holds 6 words; its count tells a
    // reader where to stop.
    EXPECT_EQ(dump[2].size(), 8u + 194u);
    const auto words = dumpWords(dump);
    ASSERT_EQ(words.size(), 70u);
    uint16_t check = 0;
    for (int j = 0; j < 70; ++j)
    {
        EXPECT_EQ(words[(size_t) j], p.unit.getParamValue(112, j)) << j;
        // The XOR is built up here from the words received and is then compared with the check in
        // the end frame.
        check ^= words[(size_t) j];
    }
    EXPECT_EQ(dump[3], effectEnd(check));

    // Pasted as the editor does: the start names the block it goes to.
    ASSERT_EQ(p.ask(SYSEX_PLACE_EFFECT, place(113, 4)).size(), 1u);
    // Only the start frame names the block, so the copy changes frame 0 and sends data and end
    // untouched. Delay 2 has the same 70 parameters; a block with another count would be refused
    // at the start.
    auto frames = dump;
    frames[0] = effectStart(113, 70);
    for (auto& f : frames)
        EXPECT_EQ(p.send(f), (std::vector<Bytes>{statusFrame(f[5], Unit::resultOk)}));
    for (int j = 0; j < 70; ++j)
        EXPECT_EQ(p.unit.getParamValue(113, j), p.unit.getParamValue(112, j)) << j;

    EXPECT_EQ(p.ask(SYSEX_GET_ALL_PARAMS, id14(150)),
              (std::vector<Bytes>{statusFrame(SYSEX_GET_ALL_PARAMS, Unit::resultNoSuchBlock)}));
}

// The unit has to collect a paste and apply it only after a good end frame; writing words as they
// arrive would leave a block half changed when a later frame fails.
TEST(SimulatedUnitBlocks, AFaultyBlockPasteIsRefusedAndChangesNothing)
{
    const std::vector<uint16_t> ones(64, 1), six(6, 1);
    // An even number of ones cancels out. Flipping the lowest bit gives a check that is wrong by
    // exactly one bit.
    const uint16_t goodCheck = 0; // 70 ones XOR to 0
    struct Case
    {
        const char* what;
        std::vector<Bytes> frames;
        // Earlier frames are sent without looking at their answers; only the last one is compared.
        Bytes lastAnswer;
    };
    const Case cases[] = {
        {"a start for a block the preset lacks",
         {effectStart(113, 70)},
         statusFrame(SYSEX_EFFECT_START, Unit::resultNoSuchBlock)},
        {"a start whose size is not the block's",
         {effectStart(112, 69)},
         statusFrame(SYSEX_EFFECT_START, Unit::resultBadDump)},
        {"data without a start", {effectData(ones)}, statusFrame(SYSEX_EFFECT_DATA, Unit::resultBadDump)},
        {"more words than announced",
         {effectStart(112, 70), effectData(ones), effectData(ones)},
         statusFrame(SYSEX_EFFECT_DATA, Unit::resultBadDump)},
        {"a frame that claims more words than it holds",
         {effectStart(112, 70), sysExFrame(SYSEX_EFFECT_DATA, id14(65) + Bytes(195, 1), kr5MkIIModelId)},
         statusFrame(SYSEX_EFFECT_DATA, Unit::resultBadDump)},
        {"an end before all words",
         {effectStart(112, 70), effectData(ones), effectEnd(1)},
         statusFrame(SYSEX_EFFECT_END, Unit::resultBadDump)},
        {"an end whose check fails",
         {effectStart(112, 70), effectData(ones), effectData(six), effectEnd(goodCheck ^ 1)},
         statusFrame(SYSEX_EFFECT_END, Unit::resultBadDump)},
        {"an end after a refused frame",
         {effectStart(112, 70), effectData(ones), effectData(ones), effectData(six), effectEnd(goodCheck)},
         statusFrame(SYSEX_EFFECT_END, Unit::resultBadDump)},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        std::vector<Bytes> last;
        // In the last case the third data frame would make 128 words of 70 and is refused. The
        // correct frames after it must not revive the paste, so the end is refused too.
        for (auto& f : c.frames)
            last = p.send(f);
        EXPECT_EQ(last, (std::vector<Bytes>{c.lastAnswer}));
        // Defaults hold for the whole block in a fresh preset, so one changed word anywhere gives
        // the failure away.
        for (int j = 0; j < 70; ++j)
            ASSERT_EQ(p.unit.getParamValue(112, j), getSimParamDef(112, j).defaultValue) << j;
    }

    // The same words, whole and checked, go in.
    UnitProbe p;
    // This shows that the refusals above come from the faults and not from the test frames
    // themselves.
    for (auto& f : {effectStart(112, 70), effectData(ones), effectData(six), effectEnd(goodCheck)})
        EXPECT_EQ(p.send(f), (std::vector<Bytes>{statusFrame(f[5], Unit::resultOk)}));
    EXPECT_EQ(p.unit.getParamValue(112, 1), 1);
}

// --- Modifiers -----------------------------------------------------------------

TEST(SimulatedUnitModifiers, AttributesAreReadSetAndSteppedPerParameter)
{
    // The bypass mode can be reached under two ids, its own number 20 and the common 255. The unit
    // answers with 255 whichever was sent.
    const int bypassMode = 20; // of the Delay
    ASSERT_TRUE(getBypassModeParamId(112, bypassMode));
    struct Case
    {
        const char* what;
        int function;
        Bytes payload;
        int result;            // -1: answered with the attribute
        ModifierAnswer answer; // when answered
        // Modifier 0 is taken by the factory preset for parameter 1 of Drive 1, so a newly
        // assigned source lands in 1, the first free one.
        int modifier;          // the modifier driving the parameter afterwards, -1 none
    };
    const int none = -1;
    const Case cases[] = {
        {"reading an attribute",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 2, 0, 0),
         none,
         {133, 1, 2, 65534, "100.00 %"},
         0},
        {"a source takes a free modifier",
         SYSEX_MODIFIER_SET,
         modifierSet(112, 17, 0, 5, 1),
         none,
         {112, 17, 0, 5, "ADSR 1"},
         1},
        {"a coarse step up", SYSEX_MODIFIER_SET, modifierSet(133, 1, 1, 0, 5), none, {133, 1, 1, 6553, "10.00 %"}, 0},
        {"a fine step down stops at the end of the range",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 1, 0, 4),
         none,
         {133, 1, 1, 0, "0.00 %"},
         0},
        {"a value past the range is limited",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 0, 99, 1),
         none,
         {133, 1, 0, 25, "CONTROL SWITCH 2"},
         0},
        {"source 0 frees the modifier",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 0, 0, 1),
         none,
         {133, 1, 0, 0, "NONE"},
         -1},
        {"the block and parameter attributes stay",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 8, 999, 1),
         none,
         {133, 1, 8, 133, "133"},
         0},
        {"the bypass-mode parameter is parameter 255",
         SYSEX_MODIFIER_SET,
         modifierSet(112, bypassMode, 0, 2, 1),
         none,
         {112, 255, 0, 2, "LFO 1B"},
         1},
        {"a direct set takes the number as shown",
         SYSEX_SET_MODPARAM_DIRECT,
         id14(133) + id14(1) + id14(3) + shown(30.0f),
         none,
         {133, 1, 3, 19660, "30.00 %"},
         0},
        {"a direct set in milliseconds",
         SYSEX_SET_MODPARAM_DIRECT,
         id14(133) + id14(1) + id14(7) + shown(250.0f),
         none,
         {133, 1, 7, 16384, "250.0 ms"},
         0},
        {"a direct set past the range is limited",
         SYSEX_SET_MODPARAM_DIRECT,
         id14(133) + id14(1) + id14(3) + shown(150.0f),
         none,
         {133, 1, 3, 65534, "100.00 %"},
         0},
        {"an attribute of a parameter without modifier",
         SYSEX_MODIFIER_SET,
         modifierSet(112, 17, 3, 100, 1),
         Unit::resultNoSuchModifier,
         {},
         -1},
        {"a step of a parameter without modifier",
         SYSEX_MODIFIER_SET,
         modifierSet(112, 17, 3, 0, 3),
         Unit::resultNoSuchModifier,
         {},
         -1},
        {"a block the preset lacks", SYSEX_MODIFIER_SET, modifierSet(150, 1, 0, 3, 1), Unit::resultNoSuchBlock, {}, -1},
        {"an attribute past the last",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 15, 0, 1),
         Unit::resultNoSuchParam,
         {},
         0},
        {"an operation the unit does not know",
         SYSEX_MODIFIER_SET,
         modifierSet(133, 1, 1, 0, 7),
         Unit::resultBadRequest,
         {},
         0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        const auto out = p.ask(c.function, c.payload);
        ASSERT_EQ(out.size(), 1u);
        const ByteReader q(c.payload.data(), c.payload.size());
        const int blockId = (int) q.septet14(0);
        // An answered request is looked up under the id in the answer, since 20 comes back as 255.
        // A refused one has no answer, so its id is taken from the request.
        const int paramId = c.result == none ? (int) c.answer.paramId : (int) q.septet14(2);
        if (c.result != none)
        {
            EXPECT_EQ(out[0], statusFrame(c.function, c.result));
        }
        else
        {
            EXPECT_TRUE(hasGoodChecksum(out[0]));
            const auto a = modifierAnswerOf(out[0]);
            EXPECT_EQ(a.blockId, c.answer.blockId);
            EXPECT_EQ(a.paramId, c.answer.paramId);
            EXPECT_EQ(a.attribute, c.answer.attribute);
            EXPECT_EQ(a.value, c.answer.value);
            EXPECT_EQ(a.text, c.answer.text);
        }
        EXPECT_EQ(p.unit.findModifier(blockId, paramId), c.modifier);
        // After a source of 0 no modifier is left to look into, and after a refusal there is no
        // answered value to compare with.
        if (c.modifier >= 0 && c.result == none)
        {
            EXPECT_EQ(p.unit.getModifier(c.modifier)[(size_t) c.answer.attribute], c.answer.value);
        }
    }
}

// The factory modifier occupies slot 0, and fifteen Delay parameters fill slots 1 to 15, so the
// sixteenth assignment has nowhere to go.
TEST(SimulatedUnitModifiers, SixteenModifiersAreAllThereIsAndInfoNamesWhatEachDrives)
{
    UnitProbe p;
    for (int param = 0; param < 15; ++param)
        ASSERT_EQ(modifierAnswerOf(p.ask(SYSEX_MODIFIER_SET, modifierSet(112, param, 0, 3, 1)).at(0)).value, 3u);
    EXPECT_EQ(p.ask(SYSEX_MODIFIER_SET, modifierSet(112, 15, 0, 3, 1)),
              (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER_SET, Unit::resultNoFreeModifier)}));
    // Delay's bypass-mode parameter is reported as 255.
    p.ask(SYSEX_MODIFIER_SET, modifierSet(112, 14, 0, 0, 1));
    // Works only because the line before freed slot 15 by giving parameter 14 source 0; the bypass
    // mode then takes that slot.
    p.ask(SYSEX_MODIFIER_SET, modifierSet(112, 20, 0, 7, 1));

    // 127 as the id asks for all modifiers and brings 16 answers, free slots included if there are
    // any. Single modifiers are addressed as 100 plus the slot.
    const auto info = p.ask(SYSEX_GET_MODIFIER_INFO, {0x7F, 0});
    ASSERT_EQ(info.size(), 16u);
    EXPECT_EQ(info[0], sysExFrame(SYSEX_GET_MODIFIER_INFO, id14(100) + id14(3) + id14(133) + id14(1), kr5MkIIModelId));
    // 115 is 100 + 15, the slot that was freed and taken again, now with source 7.
    EXPECT_EQ(info[15],
              sysExFrame(SYSEX_GET_MODIFIER_INFO, id14(115) + id14(7) + id14(112) + id14(255), kr5MkIIModelId));
    EXPECT_EQ(p.ask(SYSEX_GET_MODIFIER_INFO, id14(101)),
              (std::vector<Bytes>{
                  sysExFrame(SYSEX_GET_MODIFIER_INFO, id14(101) + id14(3) + id14(112) + id14(0), kr5MkIIModelId)}));
}

TEST(SimulatedUnitModifiers, ADumpCarriesTheRecordsOfABlockAndARecordSentBackAssignsIt)
{
    UnitProbe p;
    // Returns the modifier records of one block and checks the frames around them. An empty result
    // still comes with a start and an end frame, which is why front() and back() are read without
    // a size check.
    auto records = [&p](int blockId)
    {
        const auto out = p.ask(SYSEX_MODIFIER_DUMP, id14(blockId));
        std::vector<ModifierRecord> found;
        MultiMsgHeader header;
        EXPECT_TRUE(decodeMultiMsgStart(messageOf(out.front()), header));
        EXPECT_EQ(out.back(), sysExFrame(SYSEX_MULTIMSG_END, {}, kr5MkIIModelId));
        EXPECT_EQ(header.frameCount + 2, out.size());
        // Starts at 1 and stops one early to leave out start and end. Writing the limit as i + 1 <
        // size avoids subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < out.size(); ++i)
        {
            ModifierRecord r;
            EXPECT_TRUE(hasGoodChecksum(out[i]));
            EXPECT_EQ(out[i][5], SYSEX_MODIFIER);
            EXPECT_TRUE(decodeModifierReply(messageOf(out[i]), r));
            found.push_back(r);
        }
        return found;
    };
    const auto ofDrive = records(133);
    ASSERT_EQ(ofDrive.size(), 1u);
    const auto& drive = ofDrive[0];
    EXPECT_EQ(drive.blockId, 133);
    EXPECT_EQ(drive.valueCount, 15);
    EXPECT_EQ(drive.values[0], 3);
    EXPECT_EQ(drive.values[8], 133);
    EXPECT_EQ(drive.values[9], 1);
    EXPECT_EQ(drive.values[2], 65534);
    EXPECT_TRUE(records(112).empty());

    // The record pasted onto Delay 1 as the editor sends it.
    auto toDelay = drive;
    toDelay.blockId = 112;
    // The record names its block twice, in its header and in attribute 8. Both are changed so that
    // they agree on the new block.
    toDelay.values[8] = 112;
    toDelay.values[4] = 1000;
    auto recordFrame = [](const ModifierRecord& r, int count)
    {
        Bytes payload = id14(r.blockId) + Bytes{(uint8_t) count};
        // The index wraps at 15 so that a count of 16 builds a frame that is whole but one value
        // too long, without reading past the array.
        for (int i = 0; i < count; ++i)
            payload = payload + septets((uint32_t) r.values[i % 15], 3);
        return sysExFrame(SYSEX_MODIFIER, payload, kr5MkIIModelId);
    };
    EXPECT_EQ(p.send(recordFrame(toDelay, 15)), (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER, Unit::resultOk)}));
    // The slot is looked up and not assumed, since the unit chooses a free one.
    const int index = p.unit.findModifier(112, 1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(p.unit.getModifier(index)[4], 1000);
    EXPECT_EQ(p.unit.getModifier(index)[8], 112);
    EXPECT_EQ(records(112).size(), 1u);
    EXPECT_EQ(records(0).size(), 2u) << "block 0 asks for every modifier";

    EXPECT_EQ(p.send(recordFrame(toDelay, 16)), (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER, Unit::resultBadDump)}));
    auto elsewhere = toDelay;
    elsewhere.blockId = 150;
    EXPECT_EQ(p.send(recordFrame(elsewhere, 15)),
              (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER, Unit::resultNoSuchBlock)}));
    auto sourceless = toDelay;
    sourceless.values[0] = 0;
    EXPECT_EQ(p.send(recordFrame(sourceless, 15)), (std::vector<Bytes>{statusFrame(SYSEX_MODIFIER, Unit::resultOk)}));
    EXPECT_EQ(p.unit.findModifier(112, 1), -1) << "a record without source frees the parameter";
}

// --- Scenes --------------------------------------------------------------------

TEST(SimulatedUnitScenes, APastedSceneHasTheCopiedStatesAndParameters)
{
    // Scene 1: Reverb 1 bypassed, Delay 1 on X. Scene 6: Reverb 1 engaged,
    // Delay 1 on Y. Scene 1 goes into scene 6 the way a paste sends it.
    UnitProbe p;
    // These checks pin down the factory states. Were scene 6 already like scene 1, the paste could
    // do nothing and the test would still pass.
    ASSERT_FALSE(p.unit.isEngaged(110, 1));
    ASSERT_TRUE(p.unit.isOnX(112, 1));
    ASSERT_TRUE(p.unit.isEngaged(110, 6));
    ASSERT_FALSE(p.unit.isOnX(112, 6));

    // A scene change is answered twice: by the new scene and by a resync.
    EXPECT_EQ(p.ask(SYSEX_SET_SCENE, {6}), (std::vector<Bytes>{sysExFrame(SYSEX_SET_SCENE, {6}, kr5MkIIModelId),
                                                               sysExFrame(SYSEX_RESYNC, {}, kr5MkIIModelId)}));
    // Channels and bypass states carry no scene number and land in the current scene, so scene 6
    // had to be selected first. The last four parameters have one id per scene instead, a base
    // plus the scene: 0 + 6 in blocks 140 and 173, 74 + 6 = 80 and 100 + 6 = 106 in block 141.
    const std::vector<std::pair<int, Bytes>> paste = {
        {SYSEX_XY, xy(112, 0)},
        {SYSEX_XY, xy(110, 0)},
        {SYSEX_PARAM_SET, paramSet(110, 255, 1)},
        {SYSEX_PARAM_SET, paramSet(112, 255, 0)},
        {SYSEX_PARAM_SET, paramSet(140, 6, 1111)},
        {SYSEX_PARAM_SET, paramSet(173, 6, 2222)},
        {SYSEX_PARAM_SET, paramSet(141, 74 + 6, 3333)},
        {SYSEX_PARAM_SET, paramSet(141, 100 + 6, 1)},
    };
    for (auto& [function, payload] : paste)
    {
        const auto out = p.ask(function, payload);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0][5], function);
    }
    EXPECT_FALSE(p.unit.isEngaged(110, 6));
    EXPECT_TRUE(p.unit.isOnX(112, 6));
    EXPECT_EQ(p.unit.getParamValue(140, 6), 1111);
    EXPECT_EQ(p.unit.getParamValue(173, 6), 2222);
    EXPECT_EQ(p.unit.getParamValue(141, 80), 3333);
    EXPECT_EQ(p.unit.getParamValue(141, 106), 1);
    // Other scenes and their parameters are as they were.
    EXPECT_TRUE(p.unit.isEngaged(110, 4));
    EXPECT_FALSE(p.unit.isOnX(112, 7));
    EXPECT_EQ(p.unit.getParamValue(140, 1), getSimParamDef(140, 1).defaultValue);

    // The states read back in scene 6 are those of scene 1.
    auto words = [&p](int scene)
    {
        // The state query covers the current scene only, so the scene is selected anew on every
        // call. That also makes the result independent of which call runs first in the comparison.
        p.ask(SYSEX_SET_SCENE, {(uint8_t) scene});
        const auto out = p.ask(SYSEX_QUERY_STATES);
        EXPECT_EQ(out.size(), 2u);
        const ByteReader r(out.back().data(), out.back().size());
        std::vector<uint32_t> w;
        // A word is read only if a byte is left after its five septets, which keeps checksum and
        // F7 out. With five words the frame has 6 + 25 + 2 = 33 bytes: i = 4 gives 31 and is read,
        // i = 5 gives 36 and ends the loop.
        for (size_t i = 0; 6 + 5 * i + 5 < out.back().size(); ++i)
            w.push_back(r.septet32(6 + 5 * (int64_t) i));
        return w;
    };
    EXPECT_EQ(words(6), words(1));
}

// Setting a state everywhere means visiting the scenes one by one, so the sender must return to
// where it began. Scene 2 is chosen as the starting point because the loop ends in another scene.
TEST(SimulatedUnitScenes, ASceneSetInEveryScenePutsTheStateInAllAndTheReturnSceneStays)
{
    UnitProbe p;
    p.ask(SYSEX_SET_SCENE, {2});
    for (int s = 0; s < Unit::sceneCount; ++s)
    {
        EXPECT_EQ(p.ask(SYSEX_SET_SCENE, {(uint8_t) s}),
                  (std::vector<Bytes>{sysExFrame(SYSEX_SET_SCENE, {(uint8_t) s}, kr5MkIIModelId),
                                      sysExFrame(SYSEX_RESYNC, {}, kr5MkIIModelId)}));
        p.ask(SYSEX_XY, xy(118, 1));
        p.ask(SYSEX_PARAM_SET, paramSet(118, 255, 1));
    }
    p.ask(SYSEX_SET_SCENE, {2});
    EXPECT_EQ(p.unit.getCurrentScene(), 2);
    for (int s = 0; s < Unit::sceneCount; ++s)
    {
        EXPECT_FALSE(p.unit.isOnX(118, s)) << s;
        EXPECT_FALSE(p.unit.isEngaged(118, s)) << s;
    }
    // A scene query is answered without the resync.
    EXPECT_EQ(p.ask(SYSEX_SET_SCENE, {0x7F}), (std::vector<Bytes>{sysExFrame(SYSEX_SET_SCENE, {2}, kr5MkIIModelId)}));
}

// --- Presets -------------------------------------------------------------------

TEST(SimulatedUnitPresets, ManagingALocationRecallsPastesRenamesAndSavesIt)
{
    UnitProbe source;
    source.ask(SYSEX_PARAM_SET, paramSet(112, 17, 999));
    source.ask(SYSEX_MODIFIER_SET, modifierSet(110, 3, 0, 4, 1));
    // A leading 1 writes and a leading 0 reads. The next three bytes pick the entry, and 77, 0 is
    // its content, which the read at the end of the test expects back.
    source.ask(SYSEX_LAYOUT_SET, {1, 2, 5, 0, 77, 0});
    source.ask(SYSEX_SAVE_PATCH, {0, 9});
    auto frames = source.ask(SYSEX_PATCH_DUMP, {0, 9});
    ASSERT_EQ(frames.size(), 34u);
    // The dump's start names location 9. Replaced by 0x7F, 0x7F, it sends the paste to the edit
    // buffer, so nothing is stored until the save.
    frames[0] = sysExFrame(SYSEX_PATCH_START, Bytes{0x7F, 0x7F} + id14(2048), kr5MkIIModelId);

    UnitProbe unit;
    // The location is recalled before the paste so that it becomes the current one; its old
    // content is then overwritten in the edit buffer.
    EXPECT_EQ(
        unit.ask(SYSEX_RECALL_PATCH, {0, 70}),
        (std::vector<Bytes>{statusFrame(SYSEX_RECALL_PATCH, 0), sysExFrame(SYSEX_PATCHNUM, {0, 70}, kr5MkIIModelId)}));
    // Only the first answer is compared, because the end frame brings a second one, the preset
    // number, which is checked after the loop.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(unit.send(frames[i]).at(0), statusFrame(frames[i][5], 0)) << i;
    // The paste changes the content of the edit buffer but not the location it belongs to, which
    // is still 70.
    EXPECT_EQ(unit.out.back(), sysExFrame(SYSEX_PATCHNUM, {0, 70}, kr5MkIIModelId));
    EXPECT_EQ(unit.ask(SYSEX_SET_NAME, nameField("Stored Tone")), (std::vector<Bytes>{statusFrame(SYSEX_SET_NAME, 0)}));
    EXPECT_EQ(unit.ask(SYSEX_SAVE_PATCH, {0, 70}), (std::vector<Bytes>{statusFrame(SYSEX_SAVE_PATCH, 0)}));

    // The location holds the pasted image under its new name.
    auto expected = source.unit.getPresetImage(9);
    // The name takes 32 characters, one per 16-bit word, so they lie in every second byte from
    // offset 4 on. The rest of the image must match the source byte for byte.
    for (int i = 0; i < 32; ++i)
        static_cast<uint8_t*>(expected.getData())[4 + 2 * i] = (uint8_t) nameField("Stored Tone")[(size_t) i];
    EXPECT_EQ(bytesOf(unit.unit.getPresetImage(70)), bytesOf(expected));
    EXPECT_EQ(unit.unit.getPresetName(70), "Stored Tone");
    EXPECT_FALSE(unit.unit.isEdited());

    // Recalled later, it plays what was pasted.
    unit.ask(SYSEX_RECALL_PATCH, {0, 1});
    unit.ask(SYSEX_RECALL_PATCH, {0, 70});
    EXPECT_EQ(unit.unit.getParamValue(112, 17), 999);
    EXPECT_GE(unit.unit.findModifier(110, 3), 0);
    const auto layout = unit.ask(SYSEX_LAYOUT_SET, {0, 2, 5, 0, 0, 0});
    EXPECT_EQ(layout, (std::vector<Bytes>{sysExFrame(SYSEX_LAYOUT_SET, {2, 5, 0, 77, 0}, kr5MkIIModelId)}));
}

// Fills all cells with large blocks to show that a stored image has room for them, and sends the
// result through a store and recall as well as through a dump.
TEST(SimulatedUnitPresets, AStoredPresetKeepsEveryValueOfAFullGrid)
{
    // The blocks with the most parameters, and the fixed ones, each with a
    // value of its own on both channels.
    const std::vector<int> big = {114, 130, 112, 113, 110, 111, 144, 104};
    UnitProbe p;
    for (int cell = 0; cell < 8; ++cell)
    {
        // Emptying the cell first clears out the factory block, so a block that already stands
        // there, such as Delay 1 in cell 2, is really placed anew.
        p.ask(SYSEX_PLACE_EFFECT, place(0, cell));
        ASSERT_EQ(p.ask(SYSEX_PLACE_EFFECT, place(big[(size_t) cell], cell)),
                  (std::vector<Bytes>{statusFrame(SYSEX_PLACE_EFFECT, 0)}))
            << big[(size_t) cell];
    }
    std::vector<int> blocks = big;
    // These blocks hold parameters but no cell, so they are listed separately from those placed
    // above.
    for (int fixed : {1, 139, 140, 173, 141})
        blocks.push_back(fixed);
    for (int channel = 0; channel < 2; ++channel)
        for (int b : blocks)
        {
            // Grid blocks switch channel here and get two sets of values; fixed blocks have no
            // channels and refuse the request, so their second pass overwrites the first.
            p.ask(SYSEX_XY, xy(b, channel));
            for (int j = 0; j < getBlockParamCount((uint16_t) b); ++j)
                p.ask(SYSEX_PARAM_SET, paramSet(b, j, 1 + j + 100 * channel + b));
        }
    auto snapshot = [&blocks](const SimulatedUnit& unit)
    {
        std::vector<uint16_t> v;
        for (int b : blocks)
            for (int j = 0; j < getBlockParamCount((uint16_t) b); ++j)
                for (int channel = 0; channel < 2; ++channel)
                    v.push_back(unit.getParamValue(b, j, channel));
        return v;
    };
    const auto before = snapshot(p.unit);
    // Guards the comparisons below: with a short or empty snapshot they would hold without proving
    // anything.
    ASSERT_GT(before.size(), 1300u);

    p.ask(SYSEX_SAVE_PATCH, {0, 5});
    // Loading another preset replaces the edit buffer, so the second recall has to restore
    // everything from the store.
    p.ask(SYSEX_RECALL_PATCH, {0, 0});
    p.ask(SYSEX_RECALL_PATCH, {0, 5});
    EXPECT_EQ(p.unit.getGrid(), std::vector<uint16_t>(big.begin(), big.end()));
    EXPECT_EQ(snapshot(p.unit), before);

    // And through a dump into another unit's edit buffer.
    auto frames = p.ask(SYSEX_PATCH_DUMP, {0, 5});
    frames[0] = sysExFrame(SYSEX_PATCH_START, Bytes{0x7F, 0x7F} + id14(2048), kr5MkIIModelId);
    UnitProbe other;
    for (auto& f : frames)
        EXPECT_EQ(other.send(f).at(0), statusFrame(f[5], 0));
    EXPECT_EQ(other.unit.getGrid(), p.unit.getGrid());
    EXPECT_EQ(snapshot(other.unit), before);
}

// --- Whatever the editor sends ---------------------------------------------------

TEST(SimulatedUnitInput, AnyPayloadOfAnyFunctionIsReadWithinItsBytes)
{
    // Every function with payloads of many lengths, random 7-bit bytes and a
    // right checksum, so each reaches its handler; the sanitizers watch the
    // reads. Afterwards the unit still answers and its grid is a grid.
    juce::Random random(42);
    // One unit takes all rounds, so later payloads also meet the states that earlier ones left
    // behind, such as an unfinished paste.
    UnitProbe p;
    for (int round = 0; round < 3; ++round)
        for (int function = 0; function < 128; ++function)
            for (int length : {0, 1, 2, 3, 4, 5, 6, 8, 9, 11, 13, 17, 25, 40, 194, 195, 400})
            {
                Bytes payload((size_t) length);
                for (auto& b : payload)
                    b = (uint8_t) random.nextInt(128);
                p.ask(function, payload);
            }
    EXPECT_EQ(p.ask(SYSEX_CPU_LOAD).size(), 1u);
    for (auto id : p.unit.getGrid())
        EXPECT_TRUE(id == 0 || getBlockParamCount(id) >= 0);

    // Frames cut short, without checksum or F7, are dropped without a read past them.
    UnitProbe q;
    for (int function : {SYSEX_PARAM_SET, SYSEX_PLACE_EFFECT, SYSEX_MODIFIER, SYSEX_EFFECT_START, SYSEX_SET_NAME})
    {
        const auto whole = sysExFrame(function, Bytes(12, 5), kr5MkIIModelId);
        // Starts at one byte and stops one short of the whole frame. With 12 payload bytes the
        // frame has 20, so lengths 1 to 19 are tried.
        for (size_t n = 1; n < whole.size(); ++n)
            EXPECT_TRUE(q.send(Bytes(whole.begin(), whole.begin() + (long) n)).empty()) << function << " " << n;
    }
}

TEST(SimulatedUnitInput, APresetPasteLongerThanAnImageIsRefused)
{
    UnitProbe p;
    const auto data = sysExFrame(SYSEX_PATCH_DATA, id14(64) + Bytes(192, 1), kr5MkIIModelId);
    // The size is 2048 words, low septet first: 16 * 128 + 0. That is exactly 32 data frames of 64
    // words.
    EXPECT_EQ(p.ask(SYSEX_PATCH_START, {0x7F, 0x7F, 0, 16}), (std::vector<Bytes>{statusFrame(SYSEX_PATCH_START, 0)}));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(p.send(data), (std::vector<Bytes>{statusFrame(SYSEX_PATCH_DATA, 0)})) << i;
    EXPECT_EQ(p.send(data), (std::vector<Bytes>{statusFrame(SYSEX_PATCH_DATA, Unit::resultBadDump)}))
        << "a 34th frame cannot belong to a preset";
    // The refused frame has ended the paste, so even an end that follows 32 good frames finds
    // nothing to finish.
    EXPECT_EQ(p.send(sysExFrame(SYSEX_PATCH_END, {0, 0, 0}, kr5MkIIModelId)),
              (std::vector<Bytes>{statusFrame(SYSEX_PATCH_END, Unit::resultBadDump)}));

    // A new start begins a new paste, whatever became of the last one.
    EXPECT_EQ(p.ask(SYSEX_PATCH_START, {0x7F, 0x7F, 0, 16}), (std::vector<Bytes>{statusFrame(SYSEX_PATCH_START, 0)}));
    // The count of 64 words is fine, but they need 192 bytes and 400 follow, so the length has to
    // be checked as well as the count.
    EXPECT_EQ(p.ask(SYSEX_PATCH_DATA, id14(64) + Bytes(400, 1)),
              (std::vector<Bytes>{statusFrame(SYSEX_PATCH_DATA, Unit::resultBadDump)}))
        << "nor can a frame longer than a data frame";
    // The factory preset's name is still there, so neither failed paste reached the edit buffer.
    EXPECT_EQ(p.unit.getEditBufferName(), "Clean 1");
}
