/*
 * Checks that safeFileName turns arbitrary preset-like text into a single usable file name. The
 * first test compares a table of inputs with exact results and resolves them against a folder
 * path; the second works on long names of different UTF-8 widths and saves real files under them.
 */
#include "model/SafeFileName.h"

#include "midi/TextUtils.h"

#include <gtest/gtest.h>

TEST(SafeFileName, EveryNameBecomesOneFileDirectlyInsideTheFolder)
{
    // Used for path arithmetic only; the folder is not created.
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
        // getChildFile resolves ".." and absolute paths, so an unfiltered "../x" would land in
        // /tmp and its parent would differ from folder.
        EXPECT_EQ(folder.getChildFile(name).getParentDirectory(), folder) << r.name;
    }
    const auto longName = safeFileName(juce::String::repeatedString("x", 500), "Fallback");
    EXPECT_LE(longName.length(), 120);
    EXPECT_EQ(folder.getChildFile(longName).getParentDirectory(), folder);
}

TEST(SafeFileName, ALongNameIsCutInBytesBetweenCharactersAndCanBeCreated)
{
    // Picks an unused name, so leftovers from an earlier run do not interfere.
    const juce::File folder(
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5-long-names", {}, false));
    ASSERT_TRUE(folder.createDirectory());
    const struct
    {
        const char* what;
        juce::juce_wchar sign;
        // UTF-8 length of one sign, the divisor in the checks below.
        int bytes;
    } rows[] = {
        {"1-byte", 'x', 1},
        {"2-byte", 0x00E9, 2},  // e acute
        {"3-byte", 0x6F14, 3},  // a CJK sign
        {"4-byte", 0x1F3B8, 4}, // a guitar
    };
    for (const auto& r : rows)
        for (int count : {60, 120, 500})
        {
            const auto name =
                safeFileName(juce::String::repeatedString(juce::String::charToString(r.sign), count), "F");
            // Bytes and characters are limited separately: 120 guitars are 120 characters but 480
            // bytes.
            const auto bytes = (size_t) name.getNumBytesAsUTF8();
            EXPECT_LE(bytes, safeFileNameMaxBytes) << r.what << " x" << count;
            EXPECT_LE(name.length(), safeFileNameMaxCharacters) << r.what << " x" << count;
            // The signs in a name share one width, so a remainder means a split sign: 10 bytes of
            // a 3-byte sign would leave 1.
            EXPECT_EQ(bytes % (size_t) r.bytes, 0u) << r.what << ": no character is cut in half";
            // The smallest of three bounds wins; the integer division drops a sign that would fit
            // only in part.
            EXPECT_EQ(name.length(), juce::jmin(count, safeFileNameMaxCharacters, (int) safeFileNameMaxBytes / r.bytes))
                << r.what << " x" << count << ": as many whole characters as fit";
            for (auto c : name)
                EXPECT_EQ(c, r.sign) << r.what;
            // The extension comes after the cut, so the limit has to leave room for 4 more bytes.
            const auto file = folder.getChildFile(name + ".syx");
            juce::String error;
            saveDataToFile(error, file.getFullPathName(), juce::MemoryBlock("x", 1));
            EXPECT_TRUE(error.isEmpty()) << r.what << " x" << count << ": " << bytes + 4 << " bytes: " << error;
            EXPECT_TRUE(file.deleteFile());
        }
    // A cut that lands before a dot or a blank leaves none at the end.
    EXPECT_EQ(safeFileName(juce::String::repeatedString("a", 119) + ". tail", "F"),
              juce::String::repeatedString("a", 119));
    folder.deleteRecursively();
}
