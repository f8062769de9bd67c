#include "FifoFile.h"
#include "TestSupport.h"
#include "midi/UserFileReading.h"

#include <gtest/gtest.h>

using Outcome = UserFileReading::Outcome;

TEST(UserFileReading, OnlyARegularFileWithinTheCapIsReadAndEveryRefusalNamesTheFileAndWhy)
{
    TempFolder tmp;
    tmp.child("small.syx").replaceWithText("12345");
    tmp.child("empty.syx").create();
    tmp.child("folder.syx").createDirectory();
    tmp.child("big.syx").replaceWithText(juce::String::repeatedString("x", 101));
    ASSERT_TRUE(tmp.child("small.syx").createSymbolicLink(tmp.child("link.syx"), true));
    FifoFile fifo(tmp.child("Lead 1.syx"));
    ASSERT_TRUE(fifo.wasMade());

    const struct
    {
        const char* name;
        Outcome outcome;
        int64_t size;
        const char* why;
    } rows[] = {
        {"small.syx", Outcome::read, 5, ""},
        {"link.syx", Outcome::read, 5, ""},
        {"empty.syx", Outcome::read, 0, ""},
        {"Lead 1.syx", Outcome::notRegular, 0, "it is a pipe"},
        {"folder.syx", Outcome::notRegular, 0, "it is a folder"},
        {"big.syx", Outcome::tooLarge, 0, "it is 101 bytes, and files larger than 100 bytes are not read"},
        {"gone.syx", Outcome::missing, 0, "could not be found"},
    };
    for (const auto& r : rows)
    {
        juce::MemoryBlock out("stale", 5);
        const auto started = juce::Time::getMillisecondCounter();
        const auto result = UserFileReading::readWhole(tmp.child(r.name), 100, out);
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u) << r.name;
        EXPECT_EQ(result.outcome, r.outcome) << r.name;
        EXPECT_EQ((int64_t) out.getSize(), r.size) << r.name;
        if (r.outcome == Outcome::read)
        {
            EXPECT_TRUE(result.reason.isEmpty()) << r.name;
            continue;
        }
        EXPECT_TRUE(result.reason.contains("\"" + tmp.child(r.name).getFullPathName() + "\"")) << result.reason;
        EXPECT_TRUE(result.reason.contains(r.why)) << result.reason;
    }
    EXPECT_FALSE(fifo.heldAReader());
}

TEST(UserFileReading, AStopIsHeardWhileALargeFileComesIn)
{
    TempFolder tmp;
    const auto f = tmp.child("large.syx");
    {
        juce::FileOutputStream s(f);
        s.setPosition(8 * 1024 * 1024 - 1);
        s.writeByte(0);
    }
    int asked = 0;
    juce::MemoryBlock out;
    const auto result = UserFileReading::readWhole(f, 16 * 1024 * 1024, out, [&] { return ++asked == 3; });
    EXPECT_EQ(result.outcome, Outcome::stopped);
    EXPECT_EQ(asked, 3) << "asked once per slice";
    EXPECT_TRUE(out.isEmpty());
    ASSERT_TRUE(UserFileReading::readWhole(f, 16 * 1024 * 1024, out).ok());
    EXPECT_EQ(out.getSize(), (size_t) 8 * 1024 * 1024);
}
