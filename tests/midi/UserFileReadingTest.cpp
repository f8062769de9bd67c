/*
 * Reads whole files under a size cap, either by path or by name within an open folder, and checks
 * the outcome, the bytes and the reason given. Two tables run through the kinds of entry a folder
 * may hold, such as pipes, links, folders, and files that are too large or missing. The other
 * tests use the callback that is asked between slices, once to stop a read and once to make the
 * file grow in the middle of it. A read that does not succeed must leave the output block empty.
 */
#include "FifoFile.h"
#include "TestSupport.h"
#include "midi/UserFileReading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Outcome = UserFileReading::Outcome;

TEST(UserFileReading, OnlyARegularFileWithinTheCapIsReadAndEveryRefusalNamesTheFileAndWhy)
{
    TempFolder tmp;
    tmp.child("small.syx").replaceWithText("12345");
    tmp.child("empty.syx").create();
    tmp.child("folder.syx").createDirectory();
    // One byte above the cap of 100 used below.
    tmp.child("big.syx").replaceWithText(juce::String::repeatedString("x", 101));
    ASSERT_TRUE(tmp.child("small.syx").createSymbolicLink(tmp.child("link.syx"), true));
    // Opening a pipe for reading normally waits until a writer opens it too, so the refusal has to
    // come without such a wait.
    FifoFile fifo(tmp.child("Lead 1.syx"));
    ASSERT_TRUE(fifo.wasMade());

    // Read by path, a link is followed and gives the five bytes of its target. An empty file is a
    // successful read of size 0, so size alone does not tell it from a refusal.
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
        // The block starts out filled, so a refusal has to empty it and a read has to replace its
        // content: small.syx must give 5 bytes and not 10.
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
        // Moving to the last position and writing one byte there makes a file of 8 MiB without
        // writing all of it; the gap reads as zeros. The stream closes at the end of this block,
        // before the file is read.
        s.setPosition(8 * 1024 * 1024 - 1);
        s.writeByte(0);
    }
    int asked = 0;
    juce::MemoryBlock out;
    // Returning true asks the read to stop, here at the third question, so the file must be large
    // enough to take several slices.
    const auto result = UserFileReading::readWhole(f, 16 * 1024 * 1024, out, [&] { return ++asked == 3; });
    EXPECT_EQ(result.outcome, Outcome::stopped);
    EXPECT_EQ(asked, 3) << "asked once per slice";
    // The slices read before the stop are thrown away, so a caller cannot mistake part of a file
    // for the whole.
    EXPECT_TRUE(out.isEmpty());
    ASSERT_TRUE(UserFileReading::readWhole(f, 16 * 1024 * 1024, out).ok());
    EXPECT_EQ(out.getSize(), (size_t) 8 * 1024 * 1024);
}

TEST(UserFileReading, AListedFileIsReadInItsFolderWithTheSameRefusalsAndNeverThroughALink)
{
    TempFolder tmp;
    tmp.child("small.blk").replaceWithText("12345");
    tmp.child("empty.blk").create();
    tmp.child("folder.blk").createDirectory();
    tmp.child("big.blk").replaceWithText(juce::String::repeatedString("x", 101));
    ASSERT_TRUE(tmp.child("small.blk").createSymbolicLink(tmp.child("link.blk"), true));
    FifoFile fifo(tmp.child("Lead 1.blk"));
    ASSERT_TRUE(fifo.wasMade());
    // O_DIRECTORY makes the call fail on anything but a folder, and O_CLOEXEC keeps the descriptor
    // from programs this process may start.
    const int folder = ::open(tmp.get().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    // Unlike the read by path, the link is refused here although its target is readable.
    const struct
    {
        const char* name;
        Outcome outcome;
        int64_t size;
        const char* why;
    } rows[] = {
        {"small.blk", Outcome::read, 5, ""},
        {"empty.blk", Outcome::read, 0, ""},
        {"link.blk", Outcome::notRegular, 0, "it is a link"},
        {"Lead 1.blk", Outcome::notRegular, 0, "it is a pipe"},
        {"folder.blk", Outcome::notRegular, 0, "it is a folder"},
        {"big.blk", Outcome::tooLarge, 0, "it is 101 bytes, and files larger than 100 bytes are not read"},
        {"gone.blk", Outcome::missing, 0, "could not be found"},
    };
    for (const auto& r : rows)
    {
        // As a listing names the kind, and as one that does not.
        struct stat st
        {
        };
        // lstat() describes the link itself where stat() would describe its target. A file that is
        // missing gives 0.
        const unsigned listed = ::lstat(tmp.child(r.name).getFullPathName().toRawUTF8(), &st) == 0 ? st.st_mode : 0;
        // The mask leaves just the kind of entry and drops the permission bits. With type 0 the
        // reader must find out the kind by itself and reach the same outcome.
        for (const unsigned type : {listed & S_IFMT, 0u})
        {
            juce::MemoryBlock out("stale", 5);
            const auto started = juce::Time::getMillisecondCounter();
            const auto result = UserFileReading::readWholeIn(folder, r.name, type, tmp.child(r.name), 100, out);
            EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u) << r.name;
            EXPECT_EQ(result.outcome, r.outcome) << r.name << " " << type;
            EXPECT_EQ((int64_t) out.getSize(), r.size) << r.name;
            if (r.outcome == Outcome::read)
            {
                EXPECT_TRUE(result.reason.isEmpty()) << r.name;
                // A successful read also reports when the file was modified; the files were just
                // created, so the time cannot be 0.
                EXPECT_NE(result.modifiedNs, 0) << r.name;
                continue;
            }
            EXPECT_TRUE(result.reason.contains("\"" + tmp.child(r.name).getFullPathName() + "\"")) << result.reason;
            EXPECT_TRUE(result.reason.contains(r.why)) << result.reason;
        }
    }
    ::close(folder);
    EXPECT_FALSE(fifo.heldAReader());
}

TEST(UserFileReading, AFileThatGrowsWhileItIsReadIsReadWholeOrRefusedAtTheCap)
{
    TempFolder tmp;
    const auto f = tmp.child("growing.syx");
    const int folder = ::open(tmp.get().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Against the cap of 65536 bytes, the three growths end at 5003, 15000 and 70536 bytes, so
    // just the last one must be refused.
    constexpr int64_t first = 5000, cap = 64 * 1024;
    using Read = std::function<UserFileReading::Result(juce::MemoryBlock&, const std::function<bool()>&)>;
    const std::pair<const char*, Read> readers[] = {
        {"by path", [&](juce::MemoryBlock& out, const std::function<bool()>& between)
         { return UserFileReading::readWhole(f, cap, out, between); }},
        {"in its folder", [&](juce::MemoryBlock& out, const std::function<bool()>& between)
         { return UserFileReading::readWholeIn(folder, "growing.syx", S_IFREG, f, cap, out, between); }},
    };
    // Each grows by that much once it is open and its size taken: a little
    // (a few bytes, then more than one further read takes), and beyond the cap.
    for (const auto& [how, read] : readers)
        for (const int64_t growth : {(int64_t) 3, (int64_t) 10000, cap})
        {
            juce::MemoryBlock start((size_t) first);
            // The pattern gives the old bytes known values: the last of them, at index 4999, is
            // 230, which differs from the plus signs appended later.
            for (int64_t i = 0; i < first; ++i)
                static_cast<char*>(start.getData())[i] = (char) (i % 251);
            // Puts the file back to 5000 bytes, since what the previous turn appended is still in
            // it.
            ASSERT_TRUE(f.replaceWithData(start.getData(), start.getSize()));
            juce::MemoryBlock more((size_t) growth);
            more.fillWith('+');
            int asked = 0;
            juce::MemoryBlock out;
            const auto result = read(out,
                                     [&]
                                     {
                                         // Grows the file at the first question and at no later
                                         // one, so the final size is known.
                                         if (++asked == 1)
                                             f.appendData(more.getData(), more.getSize());
                                         return false;
                                     });
            if (first + growth > cap)
            {
                EXPECT_EQ(result.outcome, Outcome::tooLarge) << how;
                EXPECT_TRUE(result.reason.contains("grew beyond 64.0 KB while it was read")) << result.reason;
                EXPECT_TRUE(out.isEmpty()) << how;
                continue;
            }
            ASSERT_TRUE(result.ok()) << how << " " << result.reason;
            // The size has to include the appended bytes; stopping at the size taken when the file
            // was opened would give 5000.
            ASSERT_EQ((int64_t) out.getSize(), first + growth) << how;
            // This byte and the next one checked lie at the end of the old part and the end of the
            // new part, so a gap or an overlap where the two meet would shift them.
            EXPECT_EQ(static_cast<const uint8_t*>(out.getData())[first - 1], (uint8_t) ((first - 1) % 251)) << how;
            EXPECT_EQ(static_cast<const char*>(out.getData())[first + growth - 1], '+') << how;
        }
    ::close(folder);
}
