/*
 * Pins down the lookup tables for block ids and block types, and the functions that read them. The
 * tables are walked row by row until a row whose id, code or type is -1, so each loop here relies
 * on that end row. Most tests compare the lookups with literal cases, and several also sweep the
 * whole 16-bit id range against a rule written out independently. The central path is id to
 * resolved type to role parameter or count: an id the unit lacks mostly resolves to Empty, and its
 * parameters vanish with it. The expectations overlap, so a changed table row usually has to be
 * matched in more than one test.
 */
#include "midi/BlockTypeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// Copies into a standard vector so that results can be compared with the expected lists, order
// included.
std::vector<uint16_t> toVector(const juce::Array<uint16_t>& a)
{
    return std::vector<uint16_t>(a.begin(), a.end());
}

// Both ends are included: 184 to 191 gives eight ids.
std::vector<uint16_t> idRange(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> v;
    // The counter is an int because a 16-bit one would wrap to 0 after 65535 and never pass a last
    // of 0xFFFF.
    for (int id = first; id <= last; ++id)
        v.push_back((uint16_t) id);
    return v;
}

// The ids this unit lacks although they lie in 100..205.
bool isMissingOnUnit(int id)
{
    // Built once, since the sweep over the 16-bit range asks again and again. These 12 ids and the
    // 31 in the four ranges below make 43 missing ones.
    static const std::set<int> singles = {115, 121, 129, 142, 143, 145, 146, 148, 149, 151, 170, 203};
    return (id >= 106 && id <= 109) || (id >= 136 && id <= 138) || (id >= 153 && id <= 168) ||
           (id >= 176 && id <= 183) || singles.count(id) > 0;
}
} // namespace

// Duplicates are caught while inserting, because the set comparison at the end would hide them.
// The expected set has 106 ids from 100 to 205 plus 1 and 207, so the table must hold 108 rows
// before its end row.
TEST(BlockTypeTable, CatalogueHoldsEachIdOnceAndExactlyOneAndHundredToTwoHundredFiveAndTwoHundredSeven)
{
    std::set<int> ids;
    int rows = 0;
    for (auto* row = BlockTypeTable; row->blockId != -1; ++row, ++rows)
        EXPECT_TRUE(ids.insert(row->blockId).second) << "duplicate id " << row->blockId;
    EXPECT_EQ(rows, numBlockTypeTableRows);
    // The end row carries -1 as its type as well as its id, so a walk that tests either field
    // stops there.
    EXPECT_EQ(BlockTypeTable[rows].blockType, -1);

    std::set<int> expected = {1, 207};
    for (int id = 100; id <= 205; ++id)
        expected.insert(id);
    EXPECT_EQ(ids, expected);
}

// The total follows from the rule: 106 ids from 100 to 205, less the 43 missing ones, leaves 63,
// and id 1 makes 64. Id 207 stands in the catalogue but is not valid.
TEST(BlockTypeTable, ExactlySixtyFourIdsAreValidOverTheWholeSixteenBitRange)
{
    int valid = 0;
    for (int id = 0; id <= 0xFFFF; ++id)
    {
        // The range is tested before the missing ids, as that helper speaks only for 100 to 205.
        const bool expected = id == 1 || (id >= 100 && id <= 205 && ! isMissingOnUnit(id));
        EXPECT_EQ(isBlockIdValid((uint16_t) id), expected) << "id " << id;
        valid += isBlockIdValid((uint16_t) id) ? 1 : 0;
    }
    EXPECT_EQ(valid, 64);
}

// One row per block type: its name, the first table id, and the ids the unit
// really has, in table order.
TEST(BlockTypeTable, EveryTypeHasItsNameFirstIdAndValidIds)
{
    struct Case
    {
        int32_t type;
        const char* name;
        // The first id comes from the table whether or not the unit has it: Amp gives 106 although
        // its list of valid ids is empty. A type without any row gives -1.
        int32_t firstId;
        std::vector<uint16_t> validIds;
    };
    // Scene ids are not contiguous: 202 follows the run 184 to 191, which makes nine ids in table
    // order.
    auto scenes = idRange(184, 191);
    scenes.push_back(202);
    const Case cases[] = {
        {0, "Empty", -1, {}},
        {1, "Shunt", -1, {}},
        {2, "Compressor", 100, {100, 101}},
        {3, "Graphic EQ", 102, {102, 103}},
        {4, "Parametric EQ", 104, {104, 105}},
        {5, "Amp", 106, {}},
        {6, "Cab", 108, {}},
        {7, "Reverb", 110, {110, 111}},
        {8, "Delay", 112, {112, 113}},
        {9, "Multi-Delay", 114, {114}},
        {10, "Chorus", 116, {116, 117}},
        {11, "Flanger", 118, {118, 119}},
        {12, "Rotary", 120, {120}},
        {13, "Phaser", 122, {122, 123}},
        {14, "Wah", 124, {124, 125}},
        {15, "Formant", 126, {126}},
        {16, "Tremolo/Panner", 128, {128}},
        {17, "Pitch", 130, {130}},
        {18, "Filter", 131, {131, 132}},
        {19, "Drive", 133, {133, 134}},
        {20, "Enhancer", 135, {135}},
        {21, "FX Loop", 136, {}},
        {22, "Mixer", 137, {}},
        {23, "Feedback Send", 142, {}},
        {24, "Feedback Return", 143, {}},
        {25, "Synth", 144, {144}},
        {26, "Vocoder", 146, {}},
        {27, "Megatap Delay", 147, {147}},
        {28, "Crossover", 148, {}},
        {29, "Gate/Expander", 150, {150}},
        {30, "Ring Modulator", 152, {152}},
        {31, "Multiband Compressor", 154, {}},
        {32, "Quad Chorus", 156, {}},
        {33, "Resonator", 158, {}},
        {34, "Volume/Pan", 127, {127}},
        {35, "Input Noisegate", 139, {139}},
        {36, "Output Mixer", 140, {140, 173}},
        {37, "Controllers", 141, {141}},
        {38, "Looper", 169, {169}},
        {39, "Tone Match", 170, {}},
        {40, "MIDI", 171, {171, 172}},
        {41, "Relay 1", 174, {174}},
        {42, "Relay 2", 175, {175}},
        {43, "Looper Control", 176, {}},
        {44, "Preset/Bank", 192, idRange(192, 201)},
        {45, "Scene", 184, scenes},
        {46, "Block X/Y", 203, {}},
        {47, "Control Switch", 204, {204, 205}},
        {BLOCKTYPE_LAYOUT, "", 207, {}},
        {BLOCKTYPE_GLOBAL_FOOTSWITCH, "", 1, {1}},
    };

    size_t validTotal = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The two pseudo-types at the end of the list have no name row, so the lookup must give an
        // empty string for them.
        EXPECT_EQ(lookupCodeText(BlockTypeNames, c.type), juce::String(c.name));
        EXPECT_EQ(getFirstBlockIdOfType(c.type), c.firstId);

        // Appends after what the caller already holds.
        juce::Array<uint16_t> ids;
        // 999 is no catalogue id, so it can only survive in front if the call appends without
        // clearing the array.
        ids.add(999);
        collectBlockIdsOfType(c.type, ids);
        auto expected = c.validIds;
        expected.insert(expected.begin(), 999);
        EXPECT_EQ(toVector(ids), expected);

        // The way back from id to type must agree. It also means that no id can be counted under
        // two types in the total below.
        for (auto id : c.validIds)
            EXPECT_EQ(lookupBlockType(id), c.type) << "id " << id;
        validTotal += c.validIds.size();
    }
    // Equal to the number of valid ids in the sweep above, so a valid id left out of these lists
    // shows up as a smaller sum.
    EXPECT_EQ(validTotal, 64u);
}

// The order of the rows is part of the expectation, not just their content: 0 to 43, then 45, 44,
// 46, 47, which is 48 names in all.
TEST(BlockTypeTable, TypeNamesStandInCodeOrderWithSceneBeforePresetBank)
{
    std::vector<int32_t> codes;
    for (auto* row = BlockTypeNames; row->code != -1; ++row)
        codes.push_back(row->code);
    std::vector<int32_t> expected;
    for (int32_t c = 0; c <= 43; ++c)
        expected.push_back(c);
    for (int32_t c : {45, 44, 46, 47})
        expected.push_back(c);
    EXPECT_EQ(codes, expected);
}

// Validity and type are separate questions. Ids 176 to 183, 203 and 207 are not valid yet keep
// their type, while other invalid ids, in the catalogue or not, give Empty.
TEST(BlockTypeTable, MissingIdsResolveToEmptyButFootswitchAndPseudoTypesAlwaysCount)
{
    const struct
    {
        uint16_t id;
        int32_t type;
    } cases[] = {
        {106, BLOCKTYPE_EMPTY},          // Amp: in the table, not on this unit
        {160, BLOCKTYPE_EMPTY},          // third Graphic EQ
        {168, BLOCKTYPE_EMPTY},          // Volume/Pan, not valid
        {176, BLOCKTYPE_LOOPER_CONTROL}, // not valid, still a footswitch function
        {180, BLOCKTYPE_LOOPER_CONTROL}, {183, BLOCKTYPE_LOOPER_CONTROL},  {203, BLOCKTYPE_BLOCK_XY},
        {207, BLOCKTYPE_LAYOUT},         {1, BLOCKTYPE_GLOBAL_FOOTSWITCH}, {0, BLOCKTYPE_EMPTY},
        {99, BLOCKTYPE_EMPTY},           {206, BLOCKTYPE_EMPTY},           {208, BLOCKTYPE_EMPTY},
        {300, BLOCKTYPE_EMPTY},          {0xFFFD, BLOCKTYPE_EMPTY}, // an id that happens to equal a pseudo-type
        {0xFFFF, BLOCKTYPE_EMPTY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookupBlockType(c.id), c.type) << "id " << c.id;

    // The cases above are samples; this sweep covers the remaining invalid ids, so a new exception
    // to the Empty rule has to be added here too.
    for (int id = 0; id <= 0xFFFF; ++id)
    {
        const auto u = (uint16_t) id;
        const bool alwaysTyped = (id >= 176 && id <= 183) || id == 203 || id == 207;
        if (! isBlockIdValid(u) && ! alwaysTyped)
        {
            EXPECT_EQ(lookupBlockType(u), BLOCKTYPE_EMPTY) << "id " << id;
        }
    }
}

// The comparison works on resolved types, not on table rows. Ids 106 and 300 therefore count as
// the same type, whereas 131 and 164 differ because 164 resolves to Empty.
TEST(BlockTypeTable, SameBlockTypeComparesResolvedTypes)
{
    const struct
    {
        uint16_t a, b;
        bool same;
    } cases[] = {
        {106, 300, true},                                       // both resolve to Empty
        {140, 173, true},                                       // both Output Mixer
        {184, 202, true},                                       // Scene
        {176, 183, true},                                       // Looper Control, though neither is valid
        {100, 101, true}, {100, 102, false}, {184, 192, false}, // Scene vs Preset/Bank
        {1, 207, false},  {131, 164, false},                    // 164 is a Filter id the unit lacks
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSameBlockType(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

// The 72 names are those of the 63 valid ids from 100 to 205, plus 176 to 183 and 203, which are
// named without being valid. Id 1 is valid but has no name.
TEST(BlockTypeTable, BlockNamesCoverSeventyTwoIdsInAscendingOrderExceptOutputPost)
{
    std::vector<int32_t> codes;
    for (auto* row = BlockNames; row->code != -1; ++row)
        codes.push_back(row->code);
    // An assertion that ends the test, since the position checks below make no sense on a list of
    // another size.
    ASSERT_EQ(codes.size(), 72u);

    auto post = std::find(codes.begin(), codes.end(), 173);
    ASSERT_NE(post, codes.end());
    // Must hold before the element in front of it is read.
    ASSERT_NE(post, codes.begin());
    EXPECT_EQ(*(post - 1), 140);
    // The neighbour is compared first because erasing invalidates the iterator. With 173 gone from
    // its place behind 140, the rest must be ascending.
    codes.erase(post);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));

    // Of the catalogue's ids exactly these have no display name.
    std::set<int> unnamed = {1, 115, 121, 129, 136, 137, 138, 142, 143, 145, 146, 148, 149, 151, 170, 207};
    for (int id = 106; id <= 109; ++id)
        unnamed.insert(id);
    for (int id = 153; id <= 168; ++id)
        unnamed.insert(id);
    // Checks both directions at once: a listed id that has a name fails, and so does an unlisted
    // one without a name. The list holds 36 ids, and 108 less 36 gives the 72 above.
    for (auto* row = BlockTypeTable; row->blockId != -1; ++row)
        EXPECT_EQ(lookupCodeText(BlockNames, row->blockId).isEmpty(), unnamed.count(row->blockId) > 0)
            << "id " << row->blockId;
}

// Ids without a row, such as 206 and 0, must give an empty string. Names do not depend on
// validity: 176 and 203 have one although the unit lacks them.
TEST(BlockTypeTable, BlockNamesByIdIncludingTheIrregularOnes)
{
    const struct
    {
        uint16_t id;
        const char* name;
    } cases[] = {
        {100, "Compressor 1"},
        {105, "Parametric EQ 2"},
        {114, "Multi-Delay"},
        {124, "Wahwah 1"},
        {125, "Wahwah 2"},
        {127, "Volume/Pan"},
        {128, "Tremolo/Panner"},
        {139, "Input Noise Gate"},
        {140, "Output [Pre]"},
        {173, "Output [Post]"},
        {150, "Gate/Expander"},
        {171, "MIDI 1"},
        {175, "Relay 2"},
        {176, "Looper Record"},
        {182, "Looper Reverse"},
        {183, "Looper Control"},
        {184, "Scene 1"},
        {191, "Scene 8"},
        {192, "Preset 1"},
        {199, "Preset 8"},
        {200, "Bank Up"},
        {201, "Bank Down"},
        {202, "Scene 1/2 Toggle"},
        {203, "AMP X/Y Toggle"},
        {204, "Control Switch 1"},
        {205, "Control Switch 2"},
        {206, ""},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookupCodeText(BlockNames, c.id), juce::String(c.name)) << "id " << c.id;
}

// In the expected values -1 means that the block has no parameter for that role, and 0 is a real
// parameter: Delay has its type at 0 and Looper its mix at 0. Callers must therefore compare with
// -1 and not test for zero.
TEST(BlockTypeTable, RoleLookupsGoThroughTheResolvedType)
{
    const struct
    {
        uint16_t id;
        int32_t mix, globalMix, bypassMode, typeParam, bypass;
    } cases[] = {
        {0, -1, -1, -1, -1, -1},   {100, 11, -1, 14, 12, 9}, // Compressor: no global mix
        {101, 11, -1, 14, 12, 9},  {112, 17, 21, 20, 0, 22}, // Delay
        {114, 28, 32, 31, 35, 34},                           // Multi-Delay
        {135, -1, -1, -1, 6, 5},                             // Enhancer: type and bypass only
        {139, -1, -1, -1, 7, -1},                            // Input Noise Gate
        {173, -1, -1, 10, -1, 11},                           // Output [Post]
        {127, -1, -1, 7, -1, 3},                             // Volume/Pan
        {169, 0, -1, 3, -1, 4},                              // Looper mix is parameter 0
        {106, -1, -1, -1, -1, -1},                           // Amp resolves to Empty
        {141, -1, -1, -1, -1, -1},                           // Controllers
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The mix lookups take the block id and resolve it themselves, while the table search
        // takes a type, so the id is resolved here first.
        const auto type = lookupBlockType(c.id);
        EXPECT_EQ(getMixParamId(c.id), c.mix);
        EXPECT_EQ(getGlobalMixParamId(c.id), c.globalMix);
        EXPECT_EQ(findParamOfType(BypassModeParamTable, type), c.bypassMode);
        EXPECT_EQ(findParamOfType(TypeParamTable, type), c.typeParam);
        EXPECT_EQ(findParamOfType(BypassParamTable, type), c.bypass);
        // Without a bypass mode parameter there is nothing that could match, so such rows are
        // skipped.
        if (c.bypassMode != -1)
        {
            EXPECT_TRUE(getBypassModeParamId(c.id, (int16_t) c.bypassMode));
        }
    }
}

// Despite its name the function answers yes or no: whether the given parameter is the bypass mode
// of that block. Parameter 14 matches for id 100 but not for id 0, which is Empty. Blocks without
// such a parameter must not match 0, nor may -1 match a block that has one.
TEST(BlockTypeTable, BypassModeMatchOnlyForTheExactParameter)
{
    const struct
    {
        uint16_t id;
        int16_t param;
        bool match;
    } cases[] = {
        {100, 14, true}, {100, -1, false}, {100, 13, false}, {100, 255, false},
        {0, 14, false},  {102, 13, true},  {141, 0, false},  {106, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getBypassModeParamId(c.id, c.param), c.match) << c.id << "/" << c.param;
}

// Neither half of the pair is enough alone. Parameter 9 is a tempo for Delay and Looper but not
// for Reverb, and parameter 2 is a time for Delay and Chorus but not for Pitch. The last case uses
// type -1, which also marks the end of these tables, and must not be taken for a match.
TEST(BlockTypeTable, TempoAndTimeSetsTestTypeAndParameterTogether)
{
    const struct
    {
        int32_t type, param;
        bool tempo, time;
    } cases[] = {
        {BLOCKTYPE_DELAY, 9, true, false},
        {BLOCKTYPE_DELAY, 2, false, true},
        {BLOCKTYPE_DELAY, 26, false, true},
        {BLOCKTYPE_DELAY, 55, true, false},
        {BLOCKTYPE_MULTI_DELAY, 3, false, true},
        {BLOCKTYPE_MULTI_DELAY, 86, true, false},
        {BLOCKTYPE_CONTROLLERS, 91, true, false},
        {BLOCKTYPE_PITCH, 58, true, false},
        {BLOCKTYPE_LOOPER, 9, true, false},
        {BLOCKTYPE_ROTARY, 0, false, true},
        {BLOCKTYPE_CHORUS, 2, false, true},
        {BLOCKTYPE_CHORUS, 3, true, false},
        {BLOCKTYPE_REVERB, 9, false, false},
        {BLOCKTYPE_PITCH, 2, false, false},
        {-1, -1, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(isTempoParam(c.type, c.param), c.tempo) << c.type << "/" << c.param;
        EXPECT_EQ(isTimeParam(c.type, c.param), c.time) << c.type << "/" << c.param;
    }
}

// A role parameter beyond the block's parameter count could never be reached.
TEST(BlockTypeTable, EveryRoleParameterLiesWithinItsBlocksParameterCount)
{
    // A new role table has to be added here by hand to be covered.
    const BlockParamRow* tables[] = {TypeParamTable,      BypassModeParamTable, BypassParamTable, MixParamTable,
                                     GlobalMixParamTable, TempoParamTable,      TimeParamTable};
    for (auto* table : tables)
        for (auto* row = table; row->blockType != -1; ++row)
        {
            juce::Array<uint16_t> ids;
            collectBlockIdsOfType(row->blockType, ids);
            // A type whose ids are all missing on the unit would leave the loop below with nothing
            // to check, so an empty list stops the test instead of passing.
            ASSERT_FALSE(ids.isEmpty()) << "type " << row->blockType;
            // Parameter numbers start at 0, so the count itself is already out of range. For
            // Delay, the tempo parameter 55 lies below its count of 70.
            for (auto id : ids)
                EXPECT_LT(row->paramId, getBlockParamCount(id)) << "type " << row->blockType << " id " << id;
        }
}

// The answer needs both a fitting type and a fitting model: Reverb has X/Y on model 10 but not on
// 3, and Enhancer has none even on 10.
TEST(BlockTypeTable, XYStatesOnlyForTheXYTypesOnModelsFiveAndTen)
{
    const std::set<int32_t> xyTypes = {2, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 29, 40, 41, 42};
    // Runs one step past both ends of the codes 0 to 47, so that neither -1 nor 48 is accepted.
    for (int32_t t = -1; t <= 48; ++t)
        EXPECT_EQ(isXYBlockType(t), xyTypes.count(t) > 0) << "type " << t;
    EXPECT_FALSE(isXYBlockType(BLOCKTYPE_LAYOUT));
    EXPECT_FALSE(isXYBlockType(BLOCKTYPE_GLOBAL_FOOTSWITCH));

    const struct
    {
        uint16_t id;
        uint8_t model;
        bool xy;
        int32_t type;
    } cases[] = {
        {174, 5, true, BLOCKTYPE_RELAY_1},       {110, 3, false, BLOCKTYPE_REVERB},
        {110, 10, true, BLOCKTYPE_REVERB},       {135, 10, false, BLOCKTYPE_ENHANCER},
        {150, 5, true, BLOCKTYPE_GATE_EXPANDER}, {121, 5, false, BLOCKTYPE_EMPTY}, // a Rotary id the unit lacks
        {203, 5, false, BLOCKTYPE_BLOCK_XY},     {1, 10, false, BLOCKTYPE_GLOBAL_FOOTSWITCH},
        {112, 16, false, BLOCKTYPE_DELAY},       {112, 0x7F, false, BLOCKTYPE_DELAY},
    };
    for (const auto& c : cases)
    {
        // Starts at a value the call has to overwrite. The type must be delivered even when the
        // answer is false, as for 112 on model 16, which still reports Delay.
        int32_t type = -99;
        EXPECT_EQ(getBlockTypeInfo(c.id, c.model, type), c.xy) << c.id << " on " << (int) c.model;
        EXPECT_EQ(type, c.type) << c.id;
        // The overload without the type output must give the same answer.
        EXPECT_EQ(getBlockTypeInfo(c.id, c.model), c.xy) << c.id << " on " << (int) c.model;
    }
}

// A count of 0 stands for an id that is unknown, missing on the unit or a footswitch function, so
// it does not tell these apart: 0, 106 and 184 all give it.
TEST(BlockTypeTable, ParameterCountsByBlockId)
{
    const struct
    {
        uint16_t id;
        int32_t count;
    } cases[] = {
        {1, 59},    {100, 20}, {103, 19}, {120, 19}, {105, 24}, {117, 24},  {111, 45}, {113, 70},
        {114, 118}, {123, 23}, {169, 15}, {126, 12}, {140, 12}, {173, 12},  {127, 9},  {147, 17},
        {130, 86},  {132, 14}, {134, 21}, {172, 11}, {139, 8},  {141, 108}, {144, 40}, {150, 13},
        {152, 10},  {175, 4},  {184, 0},  {121, 0},  {106, 0},  {207, 0},   {0, 0},    {0xFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getBlockParamCount(c.id), c.count) << "id " << c.id;

    // Only blocks the unit has carry parameters, footswitch functions none,
    // and blocks of one type agree.
    for (int id = 0; id <= 0xFFFF; ++id)
    {
        const auto u = (uint16_t) id;
        const auto type = lookupBlockType(u);
        // Types 0 and 1 are Empty and Shunt, and those after Relay 2 are footswitch functions. Id
        // 1 is named separately because its type is a pseudo-type outside this range.
        const bool hasParams = id == 1 || (isBlockIdValid(u) && type >= 2 && type <= BLOCKTYPE_RELAY_2);
        EXPECT_EQ(getBlockParamCount(u) > 0, hasParams) << "id " << id;
        if (hasParams && id != 1)
        {
            // Comparing with the first id works because it is valid for the types that get here; a
            // missing one would count 0. Output Mixer, for example, compares 173 with 140, both
            // 12.
            EXPECT_EQ(getBlockParamCount(u), getBlockParamCount((uint16_t) getFirstBlockIdOfType(type))) << "id " << id;
        }
    }
}
