/*
 * Checks how skin text becomes colours, justification flags, integers, rectangles, booleans and
 * fonts, and how sections and widgets are found in the XML. The value tests run tables of text and
 * expected result through the parsers, malformed and empty text included. The font test first
 * loads a typeface from an archive built in memory.
 */
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

namespace
{
// The digits-only reader skips other letters and keeps the last eight digits: "qvsYellowDim"
// leaves e and D, so 0xED, and "1ff909090" loses its 1. Names match by exact case, so "Black" is
// read as the digits BAC. "909090" gets no alpha added.
TEST(SkinValues, Colours)
{
    const struct
    {
        const char* text;
        juce::uint32 named;   // parseColour
        juce::uint32 hexOnly; // readers that take only the digits
    } cases[] = {
        {"qvsYellow", 0xFFFFBC00, 0x0000000E}, {"qvsYellowDim", 0xFFA47C16, 0x000000ED},
        {"black", 0xFF000000, 0x00000BAC},     {"white", 0xFFFFFFFF, 0x0000000E},
        {"Black", 0x00000BAC, 0x00000BAC},     {"White", 0x0000000E, 0x0000000E},
        {"ff909090", 0xFF909090, 0xFF909090},  {"0xff909090", 0xFF909090, 0xFF909090},
        {"909090", 0x00909090, 0x00909090},    {"1ff909090", 0xFF909090, 0xFF909090},
        {"", 0x00000000, 0x00000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkinManager::parseColour(c.text).getARGB(), c.named);
        EXPECT_EQ(SkinValues::toHexColour(c.text).getARGB(), c.hexOnly);
    }
}

TEST(SkinValues, JustificationsAndIntegers)
{
    // Results are juce::Justification bits: "centredLeft" is left 1 plus vertically centred 32, so
    // 33. Text that is no known name is read as an integer, hence 0 for "Centred".
    const struct
    {
        const char* text;
        int justification;
    } justifications[] = {
        {"centred", 36},     {"36", 36},  {"Centred", 0},      {"topRight", 10},
        {"centredLeft", 33}, {"left", 1}, {"bottomRight", 18}, {"horizontallyJustified", 64},
        {" 12x", 12},        {"", 0},
    };
    for (const auto& c : justifications)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkinManager::parseJustification(c.text), c.justification);
    }

    // Reading stops at the first character that cannot continue the number, so "1.9" gives 1 and
    // "- 4" gives 0. Values beyond int clamp to its limits.
    const struct
    {
        const char* text;
        int value;
    } integers[] = {
        {"42", 42},
        {"  -7", -7},
        {"+3", 3},
        {"12px", 12},
        {"x12", 0},
        {"", 0},
        {"1.9", 1},
        {"- 4", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : integers)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkinValues::toInt(c.text), c.value);
    }
}

TEST(SkinValues, Rectangles)
{
    // After leading spaces, each comma, semicolon or space ends a field, and an empty or missing
    // field is 0. "10, 1, 155, 20" therefore reads as 10, empty, 1, empty.
    const struct
    {
        const char* text;
        juce::Rectangle<int> rect;
    } cases[] = {
        {"10,1,155,20", {10, 1, 155, 20}},
        {"10, 1, 155, 20", {10, 0, 1, 0}},
        {"  10;1 155,20", {10, 1, 155, 20}},
        {"10,20", {10, 20, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"-5,-6,7,8", {-5, -6, 7, 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SkinValues::toRectangle(c.text), c.rect);
    }
}

TEST(SkinValues, SectionsWidgetsAndBooleans)
{
    const auto root = juce::parseXML("<SKIN><menubarskin a=\"1\"/><MenuBarSkin a=\"2\"/>"
                                     "<PresetList><widget name=\"list\" visible=\" yes\"/><Other name=\"list\"/>"
                                     "<Widget name=\"List\" visible=\"0\"/></PresetList></SKIN>");
    ASSERT_NE(root, nullptr);
    // Tags match in any case and the first match wins, so this is the element with a="1";
    // attribute names must match exactly.
    const auto* menu = SkinValues::findSection(root.get(), "MenuBarSkin");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(SkinValues::text(*menu, "a"), "1");
    EXPECT_EQ(SkinValues::text(*menu, "A"), "");
    EXPECT_EQ(SkinValues::findSection(root.get(), "TunerDialog"), nullptr);
    EXPECT_EQ(SkinValues::findSection(nullptr, "TunerDialog"), nullptr);

    const auto* list = SkinValues::findSection(root.get(), "PresetList");
    EXPECT_EQ(SkinValues::widgetsOf(list).size(), 2);
    // Widget names are compared by case, which tells "list" from "List".
    const auto* widget = SkinValues::findWidget(list, "list");
    ASSERT_NE(widget, nullptr);
    // Here and on the next line the fallback is the opposite of the expected value, so the result
    // must come from the attribute.
    EXPECT_TRUE(SkinValues::toBool(*widget, "visible", false));
    EXPECT_FALSE(SkinValues::toBool(*SkinValues::findWidget(list, "List"), "visible", true));
    EXPECT_TRUE(SkinValues::toBool(*widget, "missing", true));
}

TEST(SkinValues, FontsTakeTheSkinTypefaceAndAHeightWithinTheFrameworkLimits)
{
    const auto bytes = TestArchive().addTypeface("_s.stf").build();
    // The zip reads bytes in place without a copy, so bytes must outlive it.
    auto zip = openArchive(bytes);
    SkinManager skin;
    ASSERT_TRUE(skin.loadResources(*zip).wasOk());

    const auto font = SkinValues::toFont(skin, "_s.stf", 14.0);
    EXPECT_EQ(font.getTypefacePtr().get(), skin.getFont("_s.stf"));
    EXPECT_FLOAT_EQ(font.getHeight(), 14.0f);
    // Heights are clamped to the range 0.1 to 10000.
    EXPECT_FLOAT_EQ(SkinValues::toFont(skin, "_s.stf", 0.0).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ(SkinValues::toFont(skin, "_s.stf", 1.0e6).getHeight(), 10000.0f);
    EXPECT_EQ(SkinValues::toFont(skin, "_nope.stf", 12.0).getTypefaceName(), juce::Font().getTypefaceName());
}
} // namespace
