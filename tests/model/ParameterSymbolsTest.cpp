#include "model/Kr5EffectLayoutManager.h"
#include "model/ParameterSymbols.h"

#include <gtest/gtest.h>

#include <set>

TEST(ParameterSymbols, ThirtyOneTablesHoldEightHundredSixtyFiveSymbolsWithoutDuplicates)
{
    std::set<const ParameterSymbolRow*> tables;
    std::set<std::string> symbols;
    int rows = 0;
    for (auto* t = parameterSymbolTables; t->rows != nullptr; ++t)
    {
        if (! tables.insert(t->rows).second)
            continue; // the two relay types share a table
        for (auto* r = t->rows; r->id != -1; ++r)
        {
            ++rows;
            EXPECT_TRUE(symbols.insert(r->symbol).second) << r->symbol;
        }
    }
    EXPECT_EQ(tables.size(), 31u);
    EXPECT_EQ(rows, 865);
}

TEST(ParameterSymbols, GetParameterIndexResolvesTheTableCases)
{
    Kr5EffectLayoutManager m;
    struct Case
    {
        int32_t type;
        const char* symbol;
        int32_t id;
    };
    const Case cases[] = {
        {8, "DELAY_MODEL", 0},
        {8, "DELAY_TIME", 2},
        {8, "DELAY_OFFSET", 69},
        {8, "delay_time", -1},       // case-sensitive
        {8, " DELAY_TIME", -1},      // not trimmed here
        {8, "CHORUS_TYPE", -1},      // another type's symbol
        {17, "PITCH_HPFREQ", 84},    // position
        {17, "PITCH_TONIC", 61440},  // id apart from position
        {38, "LOOPER_LOCATION", 14}, // last one at its position
        {38, "LOOPER_RECORD", 16},   // skips 15
        {38, "LOOPER_HALFSPEED", 22},
        {38, "LOOPER_POSITION", 61440},
        {35, "NOISEGATE_Z", 4},
        {35, "NOISEGATE_TYPE", 7},
        {9, "MULTITAP_END", 118},
        {37, "CONTROLLERS_METONOFF", 110},
        {41, "RELAYBLK_RELAY", 0}, // both relay types share one table
        {42, "RELAYBLK_RELAY", 0},
        {42, "RELAYBLK_END", 4},
        {0xFFFD, "LAYOUT_MIDICC_VAL", 18},
        {0xFFFF, "MOD_CTRLID", 0},
        {0xFFFF, "MOD_OFFSET", 14},
        {0xFFFE, "GLOBAL_BYPCTRL", 255},
        {0xFFFE, "GLOBAL_F3_HOLD", 50},
        // A symbol missing from a type's table falls back to the global ones.
        {2, "GLOBAL_F2_HOLD", 48},
        {10, "GLOBAL_BYPCTRL", 255},
        {0xFFFF, "GLOBAL_F1_TAP", 45},
        {2, "MOD_CTRLID", -1}, // only the global table is a fallback
        {2, "", -1},
        {0xFFFE, "", -1},
        // Types without a table give 666 for any text.
        {5, "DELAY_TIME", 666},
        {5, "GLOBAL_BYPCTRL", 666},
        {0, "", 666},
        {43, "X", 666},
        {-1, "DELAY_TIME", 666},
        {0x10008, "DELAY_TIME", 666},
    };
    for (auto& c : cases)
        EXPECT_EQ(m.getParameterIndex(c.type, c.symbol), c.id) << c.type << " " << c.symbol;
}

TEST(ParameterSymbols, GetBlockTypeFollowsTheCatalogue)
{
    Kr5EffectLayoutManager m;
    const std::pair<int32_t, int32_t> cases[] = {
        {112, 8},  {113, 8},           {1, 0xFFFE}, {207, 0xFFFD},
        {174, 41}, {175, 42},          {106, 0}, // a type-5 id this unit lacks
        {180, 43},                               // footswitch types count even though the id is not valid
        {203, 46}, {206, 0},           {999, 0},    {0, 0},
        {-1, 0},   {0x10000 + 112, 0}, // beyond 16 bits: not an id of the table
    };
    for (auto& [id, type] : cases)
        EXPECT_EQ(m.getBlockType(id), type) << id;
}
