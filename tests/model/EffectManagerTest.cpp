/*
 * Drives the store of everything the unit reports about its effects: parameter values, parameter
 * definitions, modifiers, scene states and layout values. Replies built by small helpers go in
 * through the manager's setters and are read back through its lookups or directly from its lists.
 * Values are kept per block and in four sets, whereas definitions are kept per effect type, so
 * blocks of one type share them. Apart from the singleton test at the end, each test works on its
 * own local manager or store, so the tests need no particular order.
 */
#include "model/Kr5EffectManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The position is the value shifted down to its top seven bits, so 0 to 65535 maps to 0 to 127.
// The two extra bytes get distinct fixed numbers so that a test notices when they are lost or
// swapped.
ParamReply reply(uint16_t block, uint16_t param, uint16_t value, const char* text = "")
{
    ParamReply r;
    r.blockId = block;
    r.paramId = param;
    r.value = value;
    r.position = (uint8_t) (value >> 9);
    r.extraA = 7;
    r.extraB = 9;
    r.text = text;
    return r;
}

// Copies the bytes because reading a float through an integer pointer is undefined in C++. The
// result is the bit pattern and not a converted number: -1.5f gives 0xBFC00000.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The first value serves as a mark by which a test recognises the record again after it has been
// stored and collected.
ModifierRecord record(int32_t blockId, int32_t firstValue)
{
    ModifierRecord r;
    r.blockId = blockId;
    r.valueCount = 15;
    r.values[0] = firstValue;
    return r;
}
} // namespace

TEST(EffectValues, FirstValueOfABlockCreatesItsStoreAndBlockZeroNone)
{
    Kr5EffectManager m;
    m.setParameterValue(0, reply(0, 3, 100));
    EXPECT_EQ(m.valueStores.size(), 0);

    m.setParameterValue(0, reply(112, 3, 100));
    ASSERT_EQ(m.valueStores.size(), 1);
    auto* s = m.findValueStore(112);
    ASSERT_NE(s, nullptr);
    // A new store starts with slot 255 and mask 0xDEAD0000, the same state that invalidating
    // restores. The cast below keeps the comparison with the literal unsigned.
    EXPECT_EQ(s->globalBlockSlot, 255);
    EXPECT_EQ((uint32_t) s->globalBlockMask, 0xDEAD0000u);
    for (auto flag : s->staleSets)
        EXPECT_EQ(flag, 0);
    EXPECT_TRUE(s->rawBlock.isEmpty());
}

TEST(EffectValues, SetsAreSeparateAndASecondValueReplacesTheFirst)
{
    Kr5EffectManager m;
    m.setParameterValue(0, reply(112, 3, 100, "1.0 s"));
    m.setParameterValue(0, reply(112, 3, 200, "2.0 s"));
    m.setParameterValue(1, reply(112, 3, 300, "3.0 s"));

    auto* s = m.findValueStore(112);
    ASSERT_NE(s, nullptr);
    // The second reply for parameter 3 replaced the first instead of being added beside it; the
    // third went to set 1 and does not count here.
    EXPECT_EQ(s->valueSets[0].size(), 1u);

    ParamReply out;
    ASSERT_TRUE(m.getParameterValue(112, 3, 0, out));
    EXPECT_EQ(out.value, 200);
    EXPECT_EQ(out.text, "2.0 s");
    EXPECT_EQ(out.blockId, 112);
    EXPECT_EQ(out.extraA, 7);
    EXPECT_EQ(out.extraB, 9);
    ASSERT_TRUE(m.getParameterValue(112, 3, 1, out));
    EXPECT_EQ(out.value, 300);

    // Fills the output with a recognisable value first. The lookups then fail for a different
    // reason each: an empty set, an unknown parameter and a block without a store.
    out = reply(1, 1, 42);
    EXPECT_FALSE(m.getParameterValue(112, 3, 2, out));
    EXPECT_FALSE(m.getParameterValue(112, 4, 0, out));
    EXPECT_FALSE(m.getParameterValue(113, 3, 0, out));
    EXPECT_EQ(out.value, 42) << "a failed lookup leaves the output alone";
}

TEST(EffectValues, ASetOutsideZeroToThreeIsRefusedEverywhere)
{
    Kr5EffectManager m;
    m.setParameterValue(0, reply(112, 3, 100));
    for (int set : {-1, 4, 255})
    {
        SCOPED_TRACE(set);
        m.setParameterValue(set, reply(112, 5, 1));
        ParamReply out;
        EXPECT_FALSE(m.getParameterValue(112, 5, set, out));
        // Clearing an invalid set has to do nothing. The lookup after it would fail if the number
        // were clamped or wrapped to set 0.
        m.findValueStore(112)->clearValues(set);
        EXPECT_TRUE(m.getParameterValue(112, 3, 0, out));
    }
    // Parameter 5 was only ever sent with invalid sets, so finding it in any set would mean that a
    // bad number had been redirected instead of refused.
    for (auto& set : m.findValueStore(112)->valueSets)
        for (auto& v : set)
            EXPECT_NE(v.paramId, 5);
}

TEST(EffectValues, StoreRefusesAValueOfAnotherBlockOrWithoutBlock)
{
    // A store accepts only values whose block matches its own, and block 0 accepts none. The block
    // therefore has to be assigned before the first value, as the steps below show by changing one
    // side at a time.
    EffectValueStore clipboard; // stand-alone, block 0
    ParameterValue v;
    v.blockId = 112;
    v.paramId = 1;
    clipboard.setValue(0, v);
    EXPECT_TRUE(clipboard.valueSets[0].empty());

    clipboard.blockId = 113;
    clipboard.setValue(0, v);
    EXPECT_TRUE(clipboard.valueSets[0].empty());
    v.blockId = 113;
    clipboard.setValue(0, v);
    EXPECT_EQ(clipboard.valueSets[0].size(), 1u);
}

TEST(EffectValues, InvalidatingMarksEverySetStaleAndKeepsTheValues)
{
    Kr5EffectManager m;
    m.setParameterValue(0, reply(112, 3, 100));
    m.setParameterValue(1, reply(110, 2, 50));
    auto* s = m.findValueStore(112);
    // Moves slot and mask away from their initial state, so that the checks after invalidating
    // prove a reset and not just an untouched default.
    s->globalBlockSlot = 3;
    s->globalBlockMask = 0x5;
    s->rawBlock.append("raw", 3);

    m.invalidateValueStores();

    for (auto* store : m.valueStores)
    {
        // All four flags are raised, including those of sets that never held a value. The values
        // stay readable, so a caller has to look at the flag to know that they are out of date.
        for (auto flag : store->staleSets)
            EXPECT_EQ(flag, 1);
        EXPECT_EQ(store->globalBlockSlot, 255);
        EXPECT_EQ((uint32_t) store->globalBlockMask, 0xDEAD0000u);
    }
    ParamReply out;
    EXPECT_TRUE(m.getParameterValue(112, 3, 0, out));
    EXPECT_EQ(out.value, 100);
    EXPECT_TRUE(m.getParameterValue(110, 2, 1, out));
    EXPECT_EQ(s->rawBlock.getSize(), 3u);
}

TEST(EffectValues, ACopiedStoreKeepsAllFourSetsAndClearValuesEmptiesOneSet)
{
    EffectValueStore s;
    s.blockId = 112;
    for (int set = 0; set < 4; ++set)
    {
        ParameterValue v;
        v.blockId = 112;
        v.paramId = (int16_t) set;
        v.value = (uint16_t) (set + 10);
        s.setValue(set, v);
    }
    s.rawBlock.append("xy", 2);

    // The copy is taken before set 2 is cleared, so finding the value 12 in it afterwards shows
    // that the two stores do not share their sets.
    EffectValueStore copy = s;
    s.clearValues(2);
    EXPECT_TRUE(s.valueSets[2].empty());
    EXPECT_EQ(s.valueSets[3].size(), 1u);
    for (int set = 0; set < 4; ++set)
    {
        ParamReply out;
        ASSERT_TRUE(copy.getValue(set, set, out));
        EXPECT_EQ(out.value, set + 10);
    }
    EXPECT_EQ(copy.rawBlock, s.rawBlock);

    // A clipboard store is overwritten again and again, also by a store that
    // has no raw block yet.
    EffectValueStore clipboard;
    clipboard = copy;
    EXPECT_EQ(clipboard.rawBlock.getSize(), 2u);
    EffectValueStore fresh;
    fresh.blockId = 110;
    fresh.staleSets[1] = 1;
    // Assignment replaces the whole store: the values and the raw block left from the previous
    // copy have to disappear, even though the new source has neither.
    clipboard = fresh;
    EXPECT_EQ(clipboard.blockId, 110);
    EXPECT_EQ(clipboard.staleSets[1], 1);
    EXPECT_TRUE(clipboard.rawBlock.isEmpty());
    EXPECT_TRUE(clipboard.valueSets[0].empty());
}

TEST(EffectDefinitions, ParameterInfoIsStoredBitForBitPerBlockType)
{
    Kr5EffectManager m;
    ParamInfo info;
    info.blockId = 112; // Delay 1
    info.paramId = 2;
    info.flags = 0x10;
    // The limits and the scale travel as raw 32-bit words, so the test passes bit patterns and
    // expects exactly the same floats back, without rounding.
    info.minimum = bitsOf(-1.5f);
    info.maximum = bitsOf(8000.0f);
    info.displayScale = bitsOf(0.001f);
    info.fifthWord = 0xCAFE;
    m.addParameterInfo(info);

    auto* d = m.getParameterDefinition(113, 2); // Delay 2 shares the type
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, 0x10);
    EXPECT_EQ(d->minimum, -1.5f);
    EXPECT_EQ(d->maximum, 8000.0f);
    EXPECT_EQ(d->displayScale, 0.001f);
    EXPECT_EQ(d->fifthWord, 0xCAFE);
    EXPECT_EQ(d->fromUnit, 1);

    m.setValueLabels(112, 2, {"Off", "On"});
    // Disturbs two fields so that the next info reply has something to restore: the cached value
    // has to go back to 0 and the origin flag to 1. The pointer stays usable because the
    // definition is updated in place.
    d->cacheShort = 5;
    d->fromUnit = 0;
    info.flags = 0x20;
    m.addParameterInfo(info);
    EXPECT_EQ(m.effectTypes.size(), 1);
    EXPECT_EQ(m.effectTypes[0]->parameters.size(), 1);
    EXPECT_EQ(d->flags, 0x20);
    EXPECT_EQ(d->cacheShort, 0);
    EXPECT_EQ(d->fromUnit, 1);
    EXPECT_EQ(d->valueLabels, juce::StringArray({"Off", "On"})) << "labels survive a new info reply";
}

TEST(EffectDefinitions, BlocksTheUnitLacksGetNoDefinition)
{
    Kr5EffectManager m;
    ParamInfo info;
    info.blockId = 106; // Amp: not on this unit, type 0
    info.paramId = 1;
    m.addParameterInfo(info);
    m.setValueLabels(106, 1, {"A"});
    EXPECT_EQ(m.effectTypes.size(), 0);

    // Even a type record someone made for "Empty" is not reachable.
    m.addEffectType(0)->addParameter(1);
    EXPECT_EQ(m.getParameterDefinition(106, 1), nullptr);
    EXPECT_EQ(m.getParameterDefinition(0, 1), nullptr);
    EXPECT_EQ(m.getParameterDefinition(112, 1), nullptr);
}

TEST(EffectModifiers, SixteenFreeSlotsAndClearKeepsTheAssignment)
{
    Kr5EffectManager m;
    ASSERT_EQ(m.modifierSlots.size(), 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(m.modifierSlots[i]->modifierId, 100 + i);
        EXPECT_EQ(m.modifierSlots[i]->blockId, 0);
    }

    auto* slot = m.modifierSlots[3];
    slot->blockId = 112;
    slot->paramId = 255;
    slot->stale = 1;
    slot->entries[0].value = 5;
    slot->entries[14].text = "50 %";
    // Clearing empties the fifteen entries but keeps block, parameter and stale flag. Freeing a
    // slot takes resetModifiers, which also drops the collected records while the slot objects
    // stay, so the pointer remains valid.
    slot->clear();
    EXPECT_EQ(slot->blockId, 112);
    EXPECT_EQ(slot->paramId, 255);
    EXPECT_EQ(slot->stale, 1);
    EXPECT_EQ(slot->entries[0].value, 0);
    EXPECT_TRUE(slot->entries[14].text.isEmpty());

    m.addModifierRecord(record(112, 1));
    m.resetModifiers();
    EXPECT_EQ(slot->blockId, 0);
    EXPECT_EQ(slot->paramId, 0);
    EXPECT_EQ(slot->stale, 0);
    EXPECT_EQ(m.presetModifiers.size(), 0);
}

TEST(EffectModifiers, RecordsOfABlockAreAppendedInOrderByTheLow16Bits)
{
    Kr5EffectManager m;
    m.addModifierRecord(record(112, 1));
    m.addModifierRecord(record(110, 2));
    // 0x10070 & 0xFFFF = 0x70 = 112, so the upper bits do not hide this record from block 112.
    m.addModifierRecord(record(0x10070, 3)); // low 16 bits: 112
    std::vector<ModifierRecord> out;
    m.getModifierRecords(112, out);
    // The second call appends to the same vector without clearing it, which doubles the two
    // matches. A caller that wants a fresh list has to empty it first.
    m.getModifierRecords(112, out);
    ASSERT_EQ(out.size(), 4u);
    const int expected[] = {1, 3, 1, 3};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].values[0], expected[i]);
}

TEST(EffectModifiers, TheTwentySixSourcesInTheUnitsOrder)
{
    Kr5EffectManager m;
    m.loadModifierSourceNames();
    // Loading again must not add the names a second time; the list would otherwise hold 52
    // entries, and ids would no longer equal their positions.
    m.loadModifierSourceNames();
    ASSERT_EQ(m.modifierSources.size(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(m.modifierSources[i]->id, i);
    EXPECT_EQ(m.modifierSources[0]->name, "none");
    EXPECT_EQ(m.modifierSources[9]->name, "Pitch");
    EXPECT_EQ(m.modifierSources[21]->name, "Extern 12");
    EXPECT_EQ(m.modifierSources[25]->name, "Control Switch 2");
    // The text is compared exactly as the table spells it. A code that the table does not hold
    // gives an empty string.
    EXPECT_EQ(lookupCodeText(ModifierAttributeNames, 10), "Auto Enage");
    EXPECT_EQ(lookupCodeText(ModifierAttributeNames, 15), "");
}

TEST(EffectScenes, ASceneRecordIsReplacedAndANewSceneAppended)
{
    Kr5EffectManager m;
    m.setSceneStates(2, {0x01000070u});
    m.setSceneStates(3, {1u, 2u});
    // Replaces the whole word list of scene 2 and keeps its place in front of scene 3, so the
    // order is that of first arrival.
    m.setSceneStates(2, {0x0300006Eu});
    ASSERT_EQ(m.sceneStates.size(), 2);
    EXPECT_EQ(m.sceneStates[0]->scene, 2);
    EXPECT_EQ(m.sceneStates[0]->statusWords, juce::Array<uint32_t>({0x0300006Eu}));
    EXPECT_EQ(m.sceneStates[1]->statusWords.size(), 2);
}

TEST(EffectLayout, PerLayoutParametersAreKeyedBySubIndexOthersExistOnce)
{
    struct Case
    {
        uint16_t param;
        size_t entries;
        uint8_t subIndexOfLast;
    };
    // Parameters 9 to 12 and 16 to 18 keep one entry per sub-index, so two writes leave two
    // entries. For the others the sub-index is stored as 0, and the second write overwrites the
    // first.
    const Case cases[] = {
        {9, 2, 2},  {10, 2, 2}, {11, 2, 2}, {12, 2, 2}, {16, 2, 2}, {17, 2, 2},
        {18, 2, 2}, {13, 1, 0}, {0, 1, 0},  {15, 1, 0}, {19, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.param);
        // A new manager for each case, since entries left from the previous one would spoil the
        // count.
        Kr5EffectManager m;
        m.setLayoutValue({0, 1, c.param, 11});
        m.setLayoutValue({1, 2, c.param, 22});
        ASSERT_EQ((size_t) m.layoutValues.size(), c.entries);
        auto* last = m.layoutValues.getLast();
        EXPECT_EQ(last->subIndex, c.subIndexOfLast);
        EXPECT_EQ(last->value, 22);
        EXPECT_EQ(last->origin, 1);
        auto* found = m.findLayoutValue(c.subIndexOfLast, c.param);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->value, 22);
    }
}

TEST(EffectModel, CacheFileNameCarriesTheModelInTwoHexDigits)
{
    // The number is padded to two digits and written in lower case, so 10 becomes "0a". Files
    // already on disk are found by this exact name.
    const std::pair<uint8_t, const char*> cases[] = {
        {5, "effectDefinitions_05.cache"},
        {10, "effectDefinitions_0a.cache"},
        {255, "effectDefinitions_ff.cache"},
    };
    for (const auto& [model, name] : cases)
    {
        juce::String out = "old";
        EffectManager::cacheFileName(model, out);
        EXPECT_EQ(out, name);
    }
}

TEST(EffectModel, TheSingletonIsMadeOnceAndNotAgainAfterDeletion)
{
    auto* a = Kr5EffectManager::getInstance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Kr5EffectManager::getInstance(), a);
    EXPECT_EQ(a->modifierSlots.size(), 16);
    EXPECT_EQ(a->reservedOperation(), 0);
    Kr5EffectManager::deleteInstance();
    // Deletion is final: a later call gives null instead of a new manager. Code that may run after
    // shutdown has to test the pointer, and another test using the singleton could not run after
    // this one.
    EXPECT_EQ(Kr5EffectManager::getInstance(), nullptr);
}
