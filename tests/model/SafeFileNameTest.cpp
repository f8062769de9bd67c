#include "model/SafeFileName.h"

#include <gtest/gtest.h>

TEST(SafeFileName, EveryNameBecomesOneFileDirectlyInsideTheFolder)
{
    const juce::File folder("/tmp/kr5-safe-names");
    const struct
    {
        const char* name;
        const char* file;
    } rows[] = {
        {"  Lead  ", "Lead"},
        {"Warm Lead #1, v2", "Warm Lead #1, v2"},
        {"", "Fallback"},
        {"   ", "Fallback"},
        {".", "Fallback"},
        {"..", "Fallback"},
        {"...", "Fallback"},
        {"/", "Fallback"},
        {"~", "Fallback"},
        {"~root", "root"},
        {"~/x", "x"},
        {" ~..", "Fallback"},
        {"../x", "x"},
        {"../../etc/passwd", "etcpasswd"},
        {"a/b", "ab"},
        {"a\\b:c?*\"<>|d", "abcd"},
        {"tab\there\nnew\x7F"
         "line",
         "tabherenewline"},
        {".hidden", "hidden"},
        {"trailing. . ", "trailing"},
        {"CON", "_CON"},
        {"nul.syx", "_nul.syx"},
        {"com1", "_com1"},
        {"LPT9.txt", "_LPT9.txt"},
        {"COM0", "COM0"},
        {"Console", "Console"},
    };
    for (const auto& r : rows)
    {
        const auto name = safeFileName(juce::CharPointer_UTF8(r.name), "Fallback");
        EXPECT_EQ(name, r.file) << r.name;
        EXPECT_EQ(folder.getChildFile(name).getParentDirectory(), folder) << r.name;
    }
    const auto longName = safeFileName(juce::String::repeatedString("x", 500), "Fallback");
    EXPECT_LE(longName.length(), 120);
    EXPECT_EQ(folder.getChildFile(longName).getParentDirectory(), folder);
}
