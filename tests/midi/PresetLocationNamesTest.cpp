/*
 * Checks how preset numbers 0 to 127 become location names: the letter is 'A' plus n / 8 and the
 * digit is n % 8 + 1, so 63 gives 'A' + 7 and 8, or H8. Both the single-number formatter and the
 * builder of the whole list are held to this rule.
 */
#include "midi/PresetLocationNames.h"

#include <gtest/gtest.h>

TEST(PresetLocationNames, LocationsRunFromA1ToP8WithPrefixAndSuffixOnEachPart)
{
    const struct
    {
        int32_t n;
        const char *name, *letter, *number;
    } cases[] = {
        {0, "A1", "A", "1"},  {7, "A8", "A", "8"},  {8, "B1", "B", "1"},
        {63, "H8", "H", "8"}, {64, "I1", "I", "1"}, {127, "P8", "P", "8"},
    };
    for (const auto& c : cases)
    {
        juce::String name, letter, number;
        formatPresetLocation(c.n, {}, {}, name, letter, number);
        EXPECT_EQ(name, c.name) << c.n;
        EXPECT_EQ(letter, c.letter) << c.n;
        EXPECT_EQ(number, c.number) << c.n;

        // Prefix and suffix go around the name, the letter and the number separately, so 0 gives
        // "<A1  ", "<A  " and "<1  ".
        formatPresetLocation(c.n, "<", "  ", name, letter, number);
        EXPECT_EQ(name, juce::String("<") + c.name + "  ") << c.n;
        EXPECT_EQ(letter, juce::String("<") + c.letter + "  ") << c.n;
        EXPECT_EQ(number, juce::String("<") + c.number + "  ") << c.n;
    }
}

TEST(PresetLocationNames, OutOfRangeNumbersLeaveTheOutputsAsTheyWere)
{
    // 65536 and 65664 would land on A1 if the number were cut to 16 bits.
    for (int32_t n : {128, 255, 65535, 65536, 65664, -1, -128})
    {
        // The outputs start non-empty so that clearing them on a refused number would show up as
        // well as writing a wrong name.
        juce::String name("keep"), letter("L"), number("N");
        formatPresetLocation(n, "x", "y", name, letter, number);
        EXPECT_EQ(name, "keep") << n;
        EXPECT_EQ(letter, "L") << n;
        EXPECT_EQ(number, "N") << n;
    }
}

TEST(PresetLocationNames, BuildAppendsAllHundredTwentyEightNamesInOrder)
{
    juce::StringArray names;
    names.add("existing");
    buildPresetLocationNames({}, "  ", names);
    // One entry was there before, so 1 + 128 = 129, and preset n sits at index n + 1.
    ASSERT_EQ(names.size(), 129);
    EXPECT_EQ(names[0], "existing");
    for (int n = 0; n < 128; ++n)
    {
        const juce::String expected =
            juce::String::charToString((juce::juce_wchar)('A' + n / 8)) + juce::String(n % 8 + 1) + "  ";
        EXPECT_EQ(names[n + 1], expected) << n;
    }
}
