/*
 * Checks how UiTextTable finds the text for a numeric id: a key table names the id, a language
 * file in the given folder may replace the text under that key, and the English table fills in
 * otherwise. makeTable builds a table with both tables set, and textOf reads one text from it. The
 * singleton is tested apart, in a child process.
 */
#include "PropertiesXml.h"
#include "TestSupport.h"
#include "model/UiTextTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
std::unique_ptr<UiTextTable> makeTable(const juce::File& folder)
{
    // Both tables are set before a lookup; a key table alone yields no text.
    auto t = std::make_unique<UiTextTable>(folder);
    t->setKeyTable(uiTextKeys);
    t->setDefaultTextTable(uiTextEnglish);
    return t;
}

juce::String textOf(const UiTextTable& t, int32_t id, const juce::String& before = "<caller>")
{
    // getText writes into the caller's string, so the marker survives exactly when no text was
    // found.
    auto s = before;
    t.getText(id, s);
    return s;
}

TEST(UiTexts, EnglishByIdWithoutALanguageFile)
{
    TempFolder temp;
    auto t = makeTable(temp.get());
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Bypass/Engage"},
        {4, "Confirm Save To"},
        {5, "Are you sure you want to replace preset (<number>) \"<name>\" with \"<name2>\"?"},
        {6, "Yes"},
        {9, "Communication lost."},
        {72, "KR5 Preset Manager"},
        {115, "You must disable Global mode before assigning a Per-Preset effect to this footswitch."},
    };
    for (auto& [id, text] : cases)
        EXPECT_EQ(textOf(*t, id), text) << id;
    EXPECT_TRUE(textOf(*t, 82).contains("\n\nThe Preset page"));

    juce::StringArray keys;
    for (int32_t id = 0; id < 116; ++id)
    {
        EXPECT_TRUE(lookupCodeText(uiTextEnglish, id).isNotEmpty()) << id;
        keys.addIfNotAlreadyThere(lookupCodeText(uiTextKeys, id));
    }
    // One empty key would still count as a distinct entry, hence the separate check for "" below.
    EXPECT_EQ(keys.size(), 116) << "every id has its own key";
    EXPECT_FALSE(keys.contains(""));
}

TEST(UiTexts, ALanguageFileReplacesTextsByKey)
{
    TempFolder temp;
    writeFile(temp.child("english.laxml"),
              propertiesXml({{"PROMPT_YES", "Ja"}, {"TITLEBAR_PRESETS", "Programme"}, {"UNKNOWN_KEY", "x"}}));
    auto t = makeTable(temp.get());
    EXPECT_EQ(textOf(*t, 6), "Ja");
    EXPECT_EQ(textOf(*t, 75), "Programme");
    // Id 7 is not in the file and stays English; the unknown key does no harm to the others.
    EXPECT_EQ(textOf(*t, 7), "No");
    EXPECT_EQ(textOf(*t, 72), "KR5 Preset Manager");
}

TEST(UiTexts, TheCallersTextStaysWhereThereIsNoText)
{
    TempFolder temp;
    auto t = makeTable(temp.get());
    // Ids run from 0 to 115, so 116 is the first one past the end.
    EXPECT_EQ(textOf(*t, 116), "<caller>");
    EXPECT_EQ(textOf(*t, -5), "<caller>");

    UiTextTable withoutTables(temp.get());
    EXPECT_EQ(textOf(withoutTables, 6), "<caller>");
    withoutTables.setKeyTable(uiTextKeys);
    EXPECT_EQ(textOf(withoutTables, 6), "<caller>");
}

TEST(UiTexts, AMissingOrDamagedLanguageFileGivesEnglish)
{
    TempFolder temp;
    const auto file = temp.child("english.laxml");
    for (auto& [name, bytes] : damagedPropertiesFiles(propertiesXml({{"PROMPT_YES", "Ja"}, {"PROMPT_NO", "Nein"}})))
    {
        SCOPED_TRACE(name);
        writeFile(file, bytes);
        auto t = makeTable(temp.get());
        // The oversized variant still holds "Nein" in well-formed XML, so "No" shows that the file
        // is refused as a whole.
        EXPECT_EQ(textOf(*t, 7), "No");
        EXPECT_EQ(textOf(*t, 72), "KR5 Preset Manager");
    }
    // The file has to go before a folder can take its name.
    file.deleteFile();
    file.createDirectory();
    EXPECT_EQ(textOf(*makeTable(temp.get()), 6), "Yes") << "a folder of that name";
    EXPECT_EQ(textOf(*makeTable(temp.child("no such folder")), 6), "Yes");
}

TEST(UiTexts, NothingIsWrittenBesideTheProgram)
{
    TempFolder temp;
    const auto missing = temp.child("missing");
    {
        // The inner scope destroys the table before the folder is checked, so a write on
        // destruction would be noticed as well.
        auto t = makeTable(missing);
        t->setLanguage(2);
        t->load();
        EXPECT_EQ(textOf(*t, 6), "Yes") << "a language without a file";
    }
    EXPECT_FALSE(missing.exists());

    const auto text = propertiesXml({{"PROMPT_YES", "Ja"}});
    writeFile(temp.child("english.laxml"), text);
    {
        auto t = makeTable(temp.get());
        t->setLanguage(2);
        // Going back to language 1 must read english.laxml again, after language 2 had no file.
        t->setLanguage(1);
        EXPECT_EQ(textOf(*t, 6), "Ja");
    }
    // The count catches an added file, the comparison after it a rewritten one.
    EXPECT_EQ(temp.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ(temp.child("english.laxml").loadFileAsString(), text);
}

TEST(UiTextsSingleton, IsMadeOnceAndNeverAgainAfterDeletion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child process, so deleting the instance for good does not affect other tests.
    // _Exit skips static destructors and reports the result as the exit code.
    EXPECT_EXIT(
        {
            auto* first = UiTextTable::getInstance();
            const bool same = first != nullptr && UiTextTable::getInstance() == first;
            UiTextTable::deleteInstance();
            const bool gone = UiTextTable::getInstance() == nullptr;
            std::_Exit(same && gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
