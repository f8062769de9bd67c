/*
 * Checks the text helpers for title case, numbers and file names, and then the saving of data to
 * disk. The text tests are mostly tables that pair an input with its exact result, including
 * inputs that must be refused. The file tests work in a temporary folder and compare contents and
 * listings, so that a save which fails must leave the old file and no extra entry. One of them
 * lowers the file size limit of the whole process for as long as a guard object lives.
 */
#include "TestSupport.h"
#include "midi/TextUtils.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

TEST(TextUtils, TitleCaseKeepsAbbreviationsAndUnitSpellings)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Some rows expect a misspelling to be put right: STERE0, written with a zero, and EIGTH.
    // After an apostrophe the S of MAN'S goes to lower case, while the N and ROLL of ROCK'N'ROLL
    // start with capitals. Runs of blanks are kept as they are.
    const Case cases[] = {
        {"", ""},
        {"DUAL DELAY", "Dual Delay"},
        {"FET BOOST", "FET Boost"}, // exception word
        {"LFO rate", "LFO Rate"},   // exceptions are case-sensitive ...
        {"lfo RATE", "Lfo Rate"},   // ... so a lower-case one is not kept
        {"STERE0 CHORUS", "Stereo Chorus"},
        {"4X12", "4x12"},
        {"4X", "4X"}, // "x" only between two numbers
        {"2ND STAGE", "2nd Stage"},
        {"1 ST", "1 St"}, // ordinal only right after the digits
        {"10US", "10US"}, // exception word before the ordinal rule
        {"10us", "10us"},
        {"10Us", "10us"},
        {"W/ SPRING", "w/ Spring"},
        {"W/O", "w/O"},
        {"MAN'S", "Man's"},
        {"DB", "dB"},
        {"db", "Db"}, // only the exact upper-case spelling
        {"HALF-EIGTH", "Half-Eighth"},
        {"QUILLET JMPRE", "Quillet JMPre"},
        {"  TWO  BLANKS ", "  Two  Blanks "},
        {"ROCK'N'ROLL", "Rock'N'Roll"},
    };
    for (const auto& c : cases)
    {
        juce::String s(c.in);
        toTitleCase(s);
        EXPECT_EQ(s, juce::String(c.out)) << "input: " << c.in;
    }
}

TEST(TextUtils, TitleCaseTreatsLatin1LettersAsLettersWhateverTheLocale)
{
    // Upper-case E acute starts the word; in the "C" locale it would be a separator.
    juce::String s(juce::CharPointer_UTF8("\xc3\x89"
                                          "CHO \xc3\x9c"
                                          "BER"));
    toTitleCase(s);
    // The literals are broken after the escapes because a hex escape takes in all hex digits that
    // follow it, and the c and b of the next letters are hex digits.
    EXPECT_EQ(s, juce::String(juce::CharPointer_UTF8("\xc3\x89"
                                                     "cho \xc3\x9c"
                                                     "ber")));
}

TEST(TextUtils, NumericTextFollowsSignAndDecimalPermissions)
{
    struct Case
    {
        const char* text;
        bool allowSign;
        bool allowDecimal;
        bool expected;
    };
    // A sign may stand only at the front and needs its permission even when it is a plus. One
    // decimal point is allowed, and the digits on one side of it may be missing, so .5 and 1.
    // pass. Blanks and letters are refused anywhere, as is empty text.
    const Case cases[] = {
        {"", true, true, false},     {"123", false, false, true},  {"-1.5", true, true, true},
        {"1-5", true, true, false},  {"1.2.3", true, true, false}, {"1.5", true, false, false},
        {"+1", false, false, false}, {"+1", true, false, true},    {"+1.5", false, true, false},
        {".5", false, true, true},   {"1.", false, true, true},    {"1.5", false, false, false},
        {"12a", true, true, false},  {" 1", true, true, false},    {"--1", true, true, false},
        {"-", true, false, true}, // a lone sign passes: callers check ranges themselves
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNumericText(c.text, c.allowSign, c.allowDecimal), c.expected)
            << "text '" << c.text << "' sign " << c.allowSign << " decimal " << c.allowDecimal;
}

TEST(TextUtils, DecimalsFromOutsideTextAreBoundedBeforeConversion)
{
    // No row has -42 as its parsed value, so a result of -42 shows that the text was refused.
    const double fallback = -42.0;
    // Leading blanks and trailing text are tolerated, and an e without digits after it is left
    // out, so 7e gives 7. A value beyond the range of a double, such as 1e999, gives the fallback
    // and not infinity. The last row is refused although its value is barely above 1, so the
    // length of the text is limited as well as its size.
    const std::pair<const char*, double> cases[] = {
        {"0.75", 0.75},
        {"  -3.5 dB", -3.5},
        {"+12", 12.0},
        {".5", 0.5},
        {"2.5e3", 2500.0},
        {"1E-2x", 0.01},
        {"7e", 7.0},
        {"", fallback},
        {"dB", fallback},
        {"-.", fallback},
        {"nan", fallback},
        {"inf", fallback},
        {"1e999", fallback},
        {"1e10000", fallback},
        {"4.88888888e8888888888888888", fallback},
        {"1.0000000000000000000000000000000000000000000000000000000000000000001", fallback},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseDecimal(text, fallback), expected) << "[" << text << "]";
}

TEST(TextUtils, NumberedNamesArePaddedToTheDigitsOfTheCount)
{
    struct Case
    {
        int first;
        int count;
        const char* prefix;
        const char* suffix;
        const char* front;
        const char* back;
    };
    // The width comes from the count and not from the last number: 0 to 9 are ten names, so they
    // get two digits and run from 00 to 09. For 128 names the width is three, which turns 1 into
    // 001.
    const Case cases[] = {
        {1, 128, "Bank ", "", "Bank 001", "Bank 128"},
        {1, 8, "", "  ", "1  ", "8  "},
        {0, 10, "", "", "00", "09"},
        {1, 1000, "U", "", "U0001", "U1000"}, // a power of ten is not one digit short
        {1, 1, "", "", "1", "1"},
    };
    for (const auto& c : cases)
    {
        // The entry already present shows that names are appended. It also shifts the indexes by
        // one, so the last new name is at out[count].
        juce::StringArray out{"kept"};
        appendNumberedNames(c.first, c.count, c.prefix, c.suffix, out);
        ASSERT_EQ(out.size(), c.count + 1) << "count " << c.count;
        EXPECT_EQ(out[0], "kept");
        EXPECT_EQ(out[1], juce::String(c.front)) << "count " << c.count;
        EXPECT_EQ(out[c.count], juce::String(c.back)) << "count " << c.count;
    }

    juce::StringArray none;
    // A count of zero or below must add nothing.
    appendNumberedNames(1, 0, "Bank ", "", none);
    appendNumberedNames(1, -5, "Bank ", "", none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(TextUtils, NaturalNameComparisonOrdersNumbersByValue)
{
    const juce::String a("Drive 9"), b("Drive 10"), c("drive 9");
    // Compared as plain text, Drive 10 would come first because 1 sorts before 9; as numbers, 9
    // comes before 10.
    EXPECT_LT(compareNamesNatural(&a, &b), 0);
    EXPECT_GT(compareNamesNatural(&b, &a), 0);
    EXPECT_EQ(compareNamesNatural(&a, &c), 0);
    // A null on either side compares as equal.
    EXPECT_EQ(compareNamesNatural(nullptr, &a), 0);
    EXPECT_EQ(compareNamesNatural(&a, nullptr), 0);
}

TEST(TextUtils, TimeStampedFileIsLegalStampedAndNumberedWhenTaken)
{
    TempFolder tmp;
    const juce::Time stamp(2016, 2, 4, 5, 6, 7, 0, true); // months count from 0

    juce::File out;
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "My:Block", ".blk", true, out, stamp));
    // The colon is dropped from the name, and month 2 is March, hence the 03 in the stamp.
    EXPECT_EQ(out, tmp.child("MyBlock_20160304_050607.blk"));

    // The call only picks a free name and creates no file. Without this step the next call would
    // find the name still free and return it again.
    ASSERT_TRUE(out.create().wasOk());
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "My:Block", ".blk", true, out, stamp));
    // Numbering starts at 2, since the name without a number counts as the first.
    EXPECT_EQ(out, tmp.child("MyBlock_20160304_050607(2).blk"));

    ASSERT_TRUE(out.create().wasOk());
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "My:Block", ".blk", true, out, stamp));
    EXPECT_EQ(out, tmp.child("MyBlock_20160304_050607(3).blk"));

    // A name that already carries a bracketed number continues from it.
    ASSERT_TRUE(tmp.child("Cell(5).syx").create().wasOk());
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "Cell(5)", ".syx", false, out));
    EXPECT_EQ(out, tmp.child("Cell(6).syx"));
}

TEST(TextUtils, TimeStampedFileStaysInsideTheFolder)
{
    TempFolder tmp;
    juce::File out;
    // Names can come from the unit; separators must not lead anywhere else.
    for (const char* name : {"../escape", "a/b\\c", "..", "/abs", "~", "~/escape", "~root", "~~x"})
    {
        // On POSIX systems juce::File takes a child path that starts with / or ~ as absolute,
        // which would leave the folder altogether.
        ASSERT_TRUE(makeTimeStampedFile(tmp.get(), name, ".syx", false, out)) << name;
        EXPECT_EQ(out.getParentDirectory(), tmp.get()) << name;
    }
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "..", "", false, out));
    EXPECT_EQ(out.getParentDirectory(), tmp.get());
    // Taken literally, two dots would name a folder that exists, so the result has to be a new
    // name.
    EXPECT_FALSE(out.exists());
    // The same name passed in the loop above, where the extension still left something to use.
    EXPECT_FALSE(makeTimeStampedFile(tmp.get(), "~", "", false, out)) << "nothing left of the name";
}

TEST(TextUtils, TimeStampedFileRefusesEmptyNameAndExtensionOrNoFolder)
{
    TempFolder tmp;
    // A marker value that makes any write to the output by a refused call visible.
    const juce::File before = tmp.child("unchanged");
    juce::File out = before;
    EXPECT_FALSE(makeTimeStampedFile(tmp.get(), "", "", true, out));
    EXPECT_EQ(out, before);
    EXPECT_FALSE(makeTimeStampedFile(juce::File(), "Name", ".syx", false, out));
    EXPECT_EQ(out, before);

    // An empty name is accepted as long as there is an extension to form the file name.
    ASSERT_TRUE(makeTimeStampedFile(tmp.get(), "", ".syx", false, out));
    EXPECT_EQ(out, tmp.child(".syx"));
}

namespace
{
// Lists folders as well as files at all depths, so a leftover temporary file shows up wherever it
// lies. Sorting is needed because the search promises no order.
juce::StringArray entriesUnder(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
        names.add(f.getRelativePathFrom(folder));
    names.sort(false);
    return names;
}

// A file that cannot be read gives an empty block, just like an empty file, so a test that expects
// no content must also check that the file exists.
juce::MemoryBlock contentOf(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m;
}

juce::MemoryBlock filled(size_t size, uint8_t value)
{
    juce::MemoryBlock m(size);
    m.fillWith(value);
    return m;
}
} // namespace

TEST(FileSaving, ANameAsLongAsTheFileSystemAllowsCanBeSaved)
{
    TempFolder tmp;
    // Many file systems stop at 255 bytes per name. A temporary file named by adding to the
    // target's own name would go over that here, although the target itself fits.
    for (const int length : {251, 255})
    {
        const auto target = tmp.child(juce::String::repeatedString("n", length - 4) + ".syx");
        juce::String error;
        saveDataToFile(error, target.getFullPathName(), blockOf({0xF0, 1, 0xF7}));
        EXPECT_TRUE(error.isEmpty()) << length << ": " << error;
        EXPECT_EQ(bytesOf(contentOf(target)), (std::vector<uint8_t>{0xF0, 1, 0xF7}));
    }
    EXPECT_EQ(tmp.get().getNumberOfChildFiles(juce::File::findFiles, "*"), 2) << "no temporary file left";
}

TEST(FileSaving, CreatesMissingFoldersAndReplacesContent)
{
    TempFolder tmp;
    const auto target = tmp.child("a/b/preset.syx");
    juce::String error;

    saveDataToFile(error, target.getFullPathName(), blockOf({0xF0, 1, 2, 3, 0xF7}));
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_EQ(bytesOf(contentOf(target)), (std::vector<uint8_t>{0xF0, 1, 2, 3, 0xF7}));

    // Shorter data leaves nothing of the longer old content behind.
    saveDataToFile(error, target.getFullPathName(), blockOf({9, 8}));
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_EQ(bytesOf(contentOf(target)), (std::vector<uint8_t>{9, 8}));

    // Larger than the stream buffer, so it is written straight through.
    const auto big = filled(40000, 0x5A);
    saveDataToFile(error, target.getFullPathName(), big);
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_EQ(contentOf(target), big);

    // Saving an empty block is a valid request and must leave an empty file, not the old one and
    // not none.
    saveDataToFile(error, target.getFullPathName(), juce::MemoryBlock());
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_TRUE(target.existsAsFile());
    EXPECT_EQ(target.getSize(), 0);

    EXPECT_EQ(entriesUnder(tmp.get()), juce::StringArray({"a", "a/b", "a/b/preset.syx"}));
}

TEST(FileSaving, ImpossibleTargetsReportAnErrorAndTouchNothing)
{
    TempFolder tmp;
    const auto blocker = tmp.child("blocker");
    ASSERT_TRUE(blocker.replaceWithText("old"));
    const auto folderTarget = tmp.child("folder.syx");
    // A folder stands where the file should go. It has content, so replacing or deleting it would
    // be noticed.
    ASSERT_TRUE(folderTarget.createDirectory().wasOk());
    ASSERT_TRUE(folderTarget.getChildFile("inside").replaceWithText("kept"));
    const auto before = entriesUnder(tmp.get());

    // The first two paths treat a plain file as a folder, the third is itself a folder, and the
    // fourth is relative and so has no fixed place to go.
    for (const auto& path :
         {blocker.getChildFile("x.syx").getFullPathName(), blocker.getChildFile("deeper/x.syx").getFullPathName(),
          folderTarget.getFullPathName(), juce::String("relative/x.syx")})
    {
        juce::String error;
        saveDataToFile(error, path, blockOf({1, 2, 3}));
        EXPECT_TRUE(error.isNotEmpty()) << path;
    }
    EXPECT_EQ(blocker.loadFileAsString(), "old");
    EXPECT_EQ(folderTarget.getChildFile("inside").loadFileAsString(), "kept");
    EXPECT_EQ(entriesUnder(tmp.get()), before);
}

namespace
{
// Caps the size of files this process may write, so a write fails part-way
// even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error the code can report. This comes before the
        // limit is set so that there is no moment when the signal could strike.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved;
        // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
        // limit, which the destructor relies on.
        capped.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the handler second, the reverse of the constructor.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool isApplied() const { return applied; }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
    bool applied = false;
};
} // namespace

TEST(FileSaving, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    TempFolder tmp;
    const auto target = tmp.child("bank.syx");
    // The old content is 64 bytes, below the cap of 100 set later, while both new sizes are above
    // it. A save that wrote straight into the target would leave part of the new data there.
    const auto old = filled(64, 0x11);
    ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));

    for (size_t size : {(size_t) 1000, (size_t) 40000}) // through the buffer and straight through
    {
        juce::String error;
        {
            // The limit holds for the whole process, so it lives in a block of its own and is
            // lifted before the results are checked.
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.isApplied());
            saveDataToFile(error, target.getFullPathName(), filled(size, 0x22));
        }
        EXPECT_TRUE(error.isNotEmpty()) << size;
        EXPECT_EQ(contentOf(target), old) << size;
        EXPECT_EQ(entriesUnder(tmp.get()), juce::StringArray({"bank.syx"})) << size;
    }
}
