// The screenshot programs run as scripts/shots runs them, one per test: every
// picture the dialog table gives a program is written and shows no
// placeholder image.

#include "ShotPictures.h"
#include "TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace
{
// One line of the dialog table, columns in file order. needs is a path below the source folder, or
// "-" for a dialog that waits for nothing.
struct Row
{
    juce::String picture, program, needs, dialog;
};

juce::File sourceFile(const juce::String& path)
{
    return juce::File(KR5_SOURCE_DIR).getChildFile(path);
}

// Reads the table afresh on each call. Blank lines, lines starting with # and lines of fewer than
// four words give no row, and a table that cannot be read gives none at all.
std::vector<Row> dialogTable()
{
    std::vector<Row> rows;
    juce::StringArray lines;
    lines.addLines(sourceFile("tools/shots/dialog-shots.txt").loadFileAsString());
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trimStart().startsWithChar('#'))
            continue;
        juce::StringArray f;
        f.addTokens(line, " \t", "");
        f.removeEmptyStrings();
        if (f.size() < 4)
            continue;
        // The first three words are taken as they are and the rest is the dialog's name: "a b -
        // The Box" gives a, b, - and "The Box".
        rows.push_back({f[0], f[1], f[2], f.joinIntoString(" ", 3)});
    }
    return rows;
}

// Each program once, in the order of its first row, since every name here becomes the name of one
// test and those must differ.
std::vector<std::string> programsOfTable()
{
    std::vector<std::string> names;
    for (const auto& r : dialogTable())
        if (std::find(names.begin(), names.end(), r.program.toStdString()) == names.end())
            names.push_back(r.program.toStdString());
    return names;
}

struct DialogShots : testing::TestWithParam<std::string>
{
};
} // namespace

TEST(DialogShotsTable, NamesEveryDialogOnceWithAProgramScriptsShotsRuns)
{
    const auto rows = dialogTable();
    ASSERT_GE(rows.size(), 15u);
    const auto script = sourceFile("scripts/shots").loadFileAsString();
    juce::StringArray pictures;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.picture.toStdString());
        EXPECT_FALSE(pictures.contains(r.picture)) << "listed twice";
        pictures.add(r.picture);
        // The opening quote and the space after the name keep a longer program name that merely
        // contains this one from matching.
        EXPECT_TRUE(script.contains("\"" + r.program + " ")) << "scripts/shots does not run " << r.program;
        EXPECT_TRUE(r.needs == "-" || r.needs.contains("/")) << "needs a source path or -";
    }
}

TEST_P(DialogShots, EveryPictureIsWrittenAndShowsNoPlaceholder)
{
    const juce::String name(GetParam());
    const auto program = ShotPictures::toolsProgram(name);
    ASSERT_TRUE(program.existsAsFile()) << "built with the tests, at " << program.getFullPathName();
    TempFolder folder;
    const auto run = ShotPictures::run(program, folder.get(), 180000);
    ASSERT_TRUE(run.started && run.finished);
    const auto& output = run.output;
    EXPECT_EQ(run.exitCode, 0u) << output;

    int checked = 0;
    for (const auto& r : dialogTable())
    {
        if (r.program != name)
            continue;
        SCOPED_TRACE((r.picture + " (" + r.dialog + ")").toStdString());
        // A row of a dialog still being built counts once its source is there.
        if (r.needs != "-" && ! sourceFile(r.needs).existsAsFile())
        {
            std::cout << "not yet built, not checked: " << r.dialog << std::endl;
            continue;
        }
        const auto file = folder.child(r.picture + ".png");
        ASSERT_TRUE(file.existsAsFile()) << output;
        const auto image = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(image.isValid());
        EXPECT_GE(image.getWidth(), 100);
        EXPECT_GE(image.getHeight(), 100);
        EXPECT_EQ(ShotPictures::placeholderPixels(image), 0) << "a missing image shows its placeholder";
        ++checked;
    }
    // A run whose rows were all passed over as not yet built would otherwise succeed without
    // looking at a single picture.
    EXPECT_GT(checked, 0);
}

// The program's name ends the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, DialogShots, testing::ValuesIn(programsOfTable()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
