/*
 * Pins down how a value becomes a CSV field and how fields join into a line.
 */
#include "model/CsvText.h"

#include <gtest/gtest.h>

TEST(CsvText, FieldsAreQuotedAndFormulaPrefixesDefused)
{
    // The apostrophe goes in before the quoting, so =1,2 becomes '=1,2 inside the quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Delay 1", "Delay 1"},
        {"12.5 ms", "12.5 ms"},
        {"1,5", "\"1,5\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"-3.0 dB", "'-3.0 dB"},
        {"@cmd", "'@cmd"},
        {"=1,2", "\"'=1,2\""},
        {"a=b", "a=b"},
    };
    for (auto& [in, out] : cases)
        EXPECT_EQ(csvField(juce::CharPointer_UTF8(in)), juce::String(out)) << in;
}

TEST(CsvText, LineJoinsWithCommasAndEndsWithALineFeed)
{
    // The empty field keeps its place between two commas.
    EXPECT_EQ(csvLine({"a", "", "b,c", "=x"}), "a,,\"b,c\",'=x\n");
    EXPECT_EQ(csvLine({}), "\n");
}
