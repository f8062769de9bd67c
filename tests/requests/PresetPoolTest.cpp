/*
 * Checks that a folder of dumps, one .syx file per dump beside a line-based index, keeps what it
 * was given across reopening, damage and failed writes. The tests build repeatable dumps, add them
 * through a pool whose clock they set by hand, then mostly close it and open a second pool on the
 * same folder, so that the values compared have come back from disk. A dump has two keys: keyOf
 * takes its bytes as they are, while the body key blanks the name field first, so renamed copies
 * share a body. Removals are noted against a body together with a name. Failed writes are provoked
 * through the process's file size limit and through folder permissions, both put back when their
 * scope ends.
 */
#include "TestSupport.h"
#include "model/UserFolders.h"
#include "requests/PresetPool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Origin = PresetPool::Origin;
using Act = PresetPool::RemovalAct;

// Bytes 8 to 23 stand for the preset's name field.
constexpr int nameStart = 8, nameEnd = 24;

// The same arguments give the same bytes each time, so a test can call this again to get a dump's
// key or expected content instead of keeping the dump. The size must be at least 24, since the
// name field is written without a check. Names are cut after 16 characters and padded with spaces.
juce::MemoryBlock makeDump(int preset, const juce::String& name = {}, int size = 4096)
{
    juce::MemoryBlock d((size_t) size, true);
    auto* b = static_cast<uint8_t*>(d.getData());
    juce::Random random(preset + 1);
    // Fills the name field and the two end bytes as well, though they are overwritten below. The
    // random sequence thus doesn't depend on the name, and two names for one preset differ in
    // bytes 8 to 23 alone.
    for (int i = 0; i < size; ++i)
        b[i] = (uint8_t) (random.nextInt(128));
    // A MIDI system exclusive message starts with F0 and ends with F7, and the bytes between stay
    // below 128, which nextInt(128) and the 0x7F mask see to.
    b[0] = 0xF0;
    b[size - 1] = 0xF7;
    for (int i = nameStart; i < nameEnd; ++i)
        b[i] = (uint8_t) (i - nameStart < name.length() ? name[i - nameStart] & 0x7F : ' ');
    return d;
}

// What the owner sets: the same preset whatever it is named.
juce::String bodyOf(const juce::MemoryBlock& dump)
{
    // Blanks a copy, so the caller's dump keeps its name. The size check keeps the loop inside
    // dumps shorter than 24 bytes.
    juce::MemoryBlock copy(dump);
    for (int i = nameStart; i < nameEnd && i < (int) copy.getSize(); ++i)
        copy[i] = 0;
    return PresetPool::keyOf(copy);
}

// A pool wired up as the tests need it, with a clock that stands still until a test changes time.
// The clock's lambda holds this object's address, so a Pool must stay where it was built and not
// be copied or moved.
struct Pool
{
    explicit Pool(const juce::File& folder, bool openIt = true) : pool(folder)
    {
        // Both hooks are set before open, so that whatever opening reads back is handled with the
        // same body keys and clock as later calls.
        pool.setBodyKeyer(bodyOf);
        pool.setClock([this] { return time; });
        if (openIt)
            opened = pool.open(error);
    }
    PresetPool pool;
    // Read anew at each clock call: set it before the add or removal it is meant for. Tests that
    // leave it alone get 1000 as their first sighting.
    int64_t time = 1000;
    // Stays false when open was not called or failed; error then says why in the second case.
    bool opened = false;
    juce::String error;
};

// One string per record. The final line end would otherwise count as an empty line, and a missing
// index gives an empty list.
juce::StringArray indexLines(const juce::File& folder)
{
    juce::StringArray lines;
    lines.addLines(folder.getChildFile("pool.index").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// Looks in the folder itself, not below it. Hidden files count too, which matters for a leftover
// such as .pool-index.tmp.
int filesLike(const juce::File& folder, const juce::String& pattern)
{
    return folder.findChildFiles(juce::File::findFiles, false, pattern).size();
}

// The index's line checksum (64-bit FNV-1a of the text before the last tab),
// to make lines that are well-formed but wrong.
juce::String checkedLine(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    // The cast matters where char is signed: a byte from 0x80 up would be sign-extended and change
    // the upper bits of the hash. The multiplication is meant to wrap at 64 bits.
    for (const char c : text)
        h = (h ^ (uint8_t) c) * 1099511628211ull;
    // toHexString drops leading zeros, so the padding brings each checksum to 16 digits: 0x1234
    // becomes 0000000000001234.
    return juce::String(text) + "\t" + juce::String::toHexString((juce::int64) h).paddedLeft('0', 16) + "\n";
}

// Writes fail beyond this size for its lifetime, as on a full disk; it binds
// root too.
struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Once ignored, the write that crosses the limit
        // fails with EFBIG instead, so this has to come before the limit is lowered.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit lowered = before;
        // Only the soft limit changes. The hard limit stays as read, so the destructor can raise
        // the soft one again without privileges. The limit holds for every file the process
        // writes, so keep the object's scope tight.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Comes after the limit is lifted, so no write can meet the low limit with the default
        // handler back in place.
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit before{};
    void (*previousHandler)(int) = nullptr;
};
} // namespace

// The names hold what a tab-separated, line-based index could trip over: a tab, a line end, a
// percent sign, a non-ASCII letter and nothing at all.
TEST(PresetPool, WhatWasTakenIsThereAfterARestart)
{
    TempFolder temp;
    const auto folder = temp.child("pool");
    const juce::String names[] = {"Clean", "Tab\there", "Line\nend 100%", juce::String::fromUTF8("Gr\xc3\xbcn"), ""};
    {
        Pool p(folder);
        ASSERT_TRUE(p.opened) << p.error;
        for (int i = 0; i < 5; ++i)
        {
            p.time = 1000 + i;
            // The dump's own name field says "N" throughout, so the names compared later can only
            // come from this argument. Origins run from 1 to 5 and locations are -1, 9, 19, 29 and
            // 39, which covers a negative one.
            ASSERT_TRUE(p.pool.add(makeDump(i, "N"), names[i], (Origin) (i + 1), i * 10 - 1));
        }
        p.time = 2000;
        // Names dump 1 by body and by the name it was added under. Its sighting at 1001 lies
        // before this removal at 2000, so it is the one dump that need not stay.
        ASSERT_TRUE(p.pool.noteRemoval(bodyOf(makeDump(1, "N")), Act::overwritten, 9, names[1]));
        juce::String error;
        EXPECT_TRUE(p.pool.sync(error)) << error;
    }

    Pool again(folder);
    ASSERT_TRUE(again.opened) << again.error;
    ASSERT_EQ(again.pool.entryCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto dump = makeDump(i, "N");
        const auto* e = again.pool.find(PresetPool::keyOf(dump));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->body, bodyOf(dump));
        EXPECT_EQ(e->name, names[i]);
        EXPECT_EQ(e->firstSeen, 1000 + i);
        EXPECT_EQ(e->lastSeen, 1000 + i);
        EXPECT_EQ(e->origin, (Origin) (i + 1));
        EXPECT_EQ(e->location, i * 10 - 1);
        juce::MemoryBlock read;
        ASSERT_TRUE(again.pool.readDump(e->key, read));
        EXPECT_EQ(read, dump);
        EXPECT_EQ(again.pool.mustStay(e->body), i != 1) << i;
    }
    ASSERT_EQ(again.pool.getJournal().size(), 1u);
    const auto& r = again.pool.getJournal()[0];
    EXPECT_EQ(r.act, Act::overwritten);
    EXPECT_EQ(r.location, 9);
    EXPECT_EQ(r.name, names[1]);
    EXPECT_EQ(r.time, 2000);
    EXPECT_EQ(filesLike(folder, "*.syx"), 5);
}

// Adding the same bytes again makes neither a second entry nor a second file. Last sighting,
// location and origin take the new values, while the first sighting stays at 1000.
TEST(PresetPool, AKnownDumpOnlyRenewsItsSighting)
{
    TempFolder temp;
    Pool p(temp.get());
    const auto dump = makeDump(7, "Lead");
    ASSERT_TRUE(p.pool.add(dump, "Lead", Origin::readFromUnit, 3));
    p.time = 5000;
    ASSERT_TRUE(p.pool.add(dump, "", Origin::readBack, 12));

    EXPECT_EQ(p.pool.entryCount(), 1);
    EXPECT_EQ(filesLike(temp.get(), "*.syx"), 1);
    const auto* e = p.pool.find(PresetPool::keyOf(dump));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->firstSeen, 1000);
    EXPECT_EQ(e->lastSeen, 5000);
    EXPECT_EQ(e->location, 12);
    EXPECT_EQ(e->origin, Origin::readBack);
    EXPECT_EQ(e->name, "Lead"); // an empty name does not wipe a known one

    // Two adds of one dump must also come back from the index as one entry, with the first time of
    // the one and the last time of the other.
    Pool again(temp.get());
    const auto* r = again.pool.find(PresetPool::keyOf(dump));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->firstSeen, 1000);
    EXPECT_EQ(r->lastSeen, 5000);
    EXPECT_EQ(r->location, 12);
}

// The order of calls decides, not the clock: with an add at 100, a removal at 500 and an add at
// 200 the dump must stay, because the last add was called after the removal. A removal or forget
// counts only against the name it gives, here always "A".
TEST(PresetPool, MustStayWhenSeenAfterTheLastRemoval)
{
    // a: add the dump (name given: other bytes of the same body), r: a
    // removal, f: Forget; each at its time, in the order written.
    struct Step
    {
        // Anything other than 'a' or 'r' is run as a forget.
        char what;
        int64_t time;
        const char* name = "A";
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool mustStay;
    };
    const Case cases[] = {
        {"never removed", {{'a', 100}}, true},
        {"removed after it was seen", {{'a', 100}, {'r', 200}}, false},
        {"seen again after the removal", {{'a', 100}, {'r', 200}, {'a', 300}}, true},
        {"removed in the same ms, called later", {{'a', 100}, {'r', 100}}, false},
        {"seen in the same ms, called later", {{'a', 50}, {'r', 100}, {'a', 100}}, true},
        {"forgotten", {{'a', 100}, {'f', 200}}, false},
        {"another dump of the body seen after", {{'a', 100, "A"}, {'r', 200}, {'a', 300, "B"}}, true},
        {"the clock set back after the removal", {{'a', 100}, {'r', 500}, {'a', 200}}, true},
        {"removed, never seen", {{'r', 100}}, false},
        // One body under two names is two presets: a removal names one.
        {"seen under another name only, before the removal", {{'a', 100, "B"}, {'r', 200}}, true},
        {"seen under both names, before the removal", {{'a', 100, "A"}, {'a', 150, "B"}, {'r', 200}}, true},
        {"the other name forgotten", {{'a', 100, "B"}, {'f', 200}}, true},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        // An unnamed dump will do here, because the body key is the same under each name the steps
        // use.
        const auto body = bodyOf(makeDump(1));
        {
            Pool p(temp.get());
            for (const auto& s : c.steps)
            {
                p.time = s.time;
                if (s.what == 'a')
                    ASSERT_TRUE(p.pool.add(makeDump(1, s.name), s.name, Origin::readFromUnit, 4));
                else if (s.what == 'r')
                    ASSERT_TRUE(p.pool.noteRemoval(body, Act::cleared, 4, "A"));
                else
                    ASSERT_TRUE(p.pool.forget(body, "A"));
            }
            EXPECT_EQ(p.pool.mustStay(body), c.mustStay) << c.what;
            // Counts bodies, not names, so the expected size is 1 even for the case that adds both
            // "A" and "B".
            EXPECT_EQ(p.pool.mustStayEntries().size(), c.mustStay ? 1u : 0u) << c.what;
        }
        // Reopening must reach the same answer from the stored records, including the cases with
        // equal times or a clock set back.
        Pool again(temp.get());
        EXPECT_EQ(again.pool.mustStay(body), c.mustStay) << c.what << ", after a restart";
    }
}

// Three dumps but two bodies: a and b differ only in their names. Each keeps its own entry, while
// findBody and mustStayEntries answer once per body with the latest sighting, here b at 3000 ahead
// of other at 2000.
TEST(PresetPool, DumpsOfOneBodyAnswerAsItsLatestSighting)
{
    TempFolder temp;
    Pool p(temp.get());
    const auto a = makeDump(3, "Old"), b = makeDump(3, "New"), other = makeDump(4, "Other");
    ASSERT_TRUE(p.pool.add(a, "Old", Origin::readFromUnit, 1));
    p.time = 2000;
    ASSERT_TRUE(p.pool.add(other, "Other", Origin::placedFromBrowser, -1));
    p.time = 3000;
    ASSERT_TRUE(p.pool.add(b, "New", Origin::placedFromFile, 2));

    EXPECT_EQ(p.pool.entryCount(), 3);
    ASSERT_NE(p.pool.findBody(bodyOf(a)), nullptr);
    EXPECT_EQ(p.pool.findBody(bodyOf(a))->key, PresetPool::keyOf(b));
    const auto stay = p.pool.mustStayEntries();
    ASSERT_EQ(stay.size(), 2u);
    EXPECT_EQ(stay[0].name, "New"); // most recent first
    EXPECT_EQ(stay[1].name, "Other");

    Pool again(temp.get());
    ASSERT_NE(again.pool.findBody(bodyOf(a)), nullptr);
    EXPECT_EQ(again.pool.findBody(bodyOf(a))->name, "New");
}

TEST(PresetPool, OpenMendsWhatACrashLeft)
{
    // Each case damages a pool of three dumps (0, 1, 2) the way a kill or an
    // outside hand could, then opens it twice.
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> damage;
        std::vector<int> present;    // dumps that must be there and readable
        std::vector<int> unreadable; // indexed, but their file no longer holds their bytes
        juce::String nameOf2;        // dump 2's name after the open
    };
    const auto fileOf = [](const juce::File& f, int i)
    { return f.getChildFile(PresetPool::keyOf(makeDump(i)) + ".syx"); };
    // The assertion inside leaves only this lambda when it fails; the test itself goes on.
    const auto rewriteIndex = [](const juce::File& f, const std::function<juce::String(juce::String)>& change)
    {
        const auto index = f.getChildFile("pool.index");
        // Line ends as the pool writes them: only the change damages.
        ASSERT_TRUE(index.replaceWithText(change(index.loadFileAsString()), false, false, "\n"));
    };
    // An empty nameOf2 means that dump 2's index line was lost and its name has to come from the
    // dump. Dropping 20 characters, for instance, takes the line end, the 16 checksum digits, the
    // tab and two characters of the last record, which is dump 2's. Changing "One" breaks the
    // checksum of dump 1's line only, so "Two" must survive behind it.
    const Case cases[] = {
        {"the last line torn",
         [&](const juce::File& f) { rewriteIndex(f, [](juce::String t) { return t.dropLastCharacters(20); }); },
         {0, 1, 2},
         {},
         ""},
        {"a line changed in the middle",
         [&](const juce::File& f)
         { rewriteIndex(f, [](juce::String t) { return t.replaceFirstOccurrenceOf("\tOne\t", "\tOnX\t"); }); },
         {0, 1, 2},
         {},
         "Two"},
        {"the index gone", [](const juce::File& f) { f.getChildFile("pool.index").deleteFile(); }, {0, 1, 2}, {}, ""},
        {"a temporary file left",
         [](const juce::File& f) { f.getChildFile(".pool-index.tmp").replaceWithText("E\t9\thalf"); },
         {0, 1, 2},
         {},
         "Two"},
        {"a dump's file gone", [&](const juce::File& f) { fileOf(f, 1).deleteFile(); }, {0, 2}, {}, "Two"},
        {"a dump's file changed",
         [&](const juce::File& f) { fileOf(f, 1).replaceWithData("\xF0\xF7", 2); },
         {0, 2},
         {1},
         "Two"},
        {"a file with another key's name",
         [&](const juce::File& f)
         { f.getChildFile(juce::String::repeatedString("ab", 16) + ".syx").replaceWithData("\xF0\x01\xF7", 3); },
         {0, 1, 2},
         {},
         "Two"},
        {"a line naming a file outside the folder",
         [&](const juce::File& f)
         {
             rewriteIndex(f,
                          [](juce::String t)
                          {
                              // Its checksum holds; its key is still refused.
                              return t + checkedLine("E\t99\t../../../../../../etc/passwd/aaaaaa\tb\t1\t1\t-1\t0\tx");
                          });
         },
         {0, 1, 2},
         {},
         "Two"},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        {
            Pool p(temp.get());
            ASSERT_TRUE(p.pool.add(makeDump(0), "Zero", Origin::readFromUnit, 0));
            ASSERT_TRUE(p.pool.add(makeDump(1), "One", Origin::readFromUnit, 1));
            ASSERT_TRUE(p.pool.add(makeDump(2), "Two", Origin::readFromUnit, 2));
        }
        c.damage(temp.get());
        // The first pass mends the damage and adds dump 9; the second shows that the mended state
        // was itself stored. With dump 1's file gone the entry count is 2, then 3; with that file
        // merely changed it is 3, then 4, since its entry remains.
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(juce::String(c.what) + (pass == 0 ? "" : ", opened again"));
            // Built without the Pool helper, whose constructor opens by default, because the name
            // reader must be set before open.
            PresetPool pool(temp.get());
            pool.setBodyKeyer(bodyOf);
            // Gives a name no add used, "read 4096" for a full-size dump, so a name taken from the
            // dump can be told from one kept in the index.
            pool.setNameReader([](const juce::MemoryBlock& d) { return "read " + juce::String((int) d.getSize()); });
            juce::String error;
            ASSERT_TRUE(pool.open(error)) << error;
            // The second pass also finds the dump the first one added.
            EXPECT_EQ(pool.entryCount(), (int) (c.present.size() + c.unreadable.size()) + pass);
            for (const int i : c.present)
            {
                juce::MemoryBlock read;
                EXPECT_TRUE(pool.readDump(PresetPool::keyOf(makeDump(i)), read)) << i;
                EXPECT_EQ(read, makeDump(i)) << i;
            }
            // The entry is still found, but readDump must refuse bytes that no longer match the
            // key.
            for (const int i : c.unreadable)
            {
                juce::MemoryBlock read;
                EXPECT_NE(pool.find(PresetPool::keyOf(makeDump(i))), nullptr);
                EXPECT_FALSE(pool.readDump(PresetPool::keyOf(makeDump(i)), read));
            }
            if (const auto* e = pool.find(PresetPool::keyOf(makeDump(2))))
            {
                EXPECT_EQ(e->name, c.nameOf2.isEmpty() ? juce::String("read 4096") : c.nameOf2);
            }
            EXPECT_EQ(filesLike(temp.get(), "*.tmp"), 0);
            // What opening mended is whole again: a later add is kept.
            if (pass == 0)
                ASSERT_TRUE(pool.add(makeDump(9), "Nine", Origin::readBack, 5));
            else
                EXPECT_NE(pool.find(PresetPool::keyOf(makeDump(9))), nullptr);
        }
    }
}

// Each add appends a line even for a known dump, so 400 adds of two dumps and one removal leave
// 401 lines. Opening reduces them to 3: one for each dump and one for the removal.
TEST(PresetPool, AGrownIndexIsRewrittenWholeAtOpen)
{
    TempFolder temp;
    {
        Pool p(temp.get());
        for (int i = 0; i < 400; ++i)
        {
            p.time = 1000 + i;
            ASSERT_TRUE(p.pool.add(makeDump(i % 2), "", Origin::readFromUnit, i % 2));
        }
        // The clock still stands at 1399, after dump 0's last sighting at 1398. The empty name
        // matches the one the adds gave.
        ASSERT_TRUE(p.pool.noteRemoval(bodyOf(makeDump(0)), Act::placedOver, 0, ""));
    }
    // Counted while no pool is open, because the next open rewrites the index.
    EXPECT_EQ(indexLines(temp.get()).size(), 401);

    Pool again(temp.get());
    EXPECT_EQ(indexLines(temp.get()).size(), 3);
    EXPECT_FALSE(again.pool.mustStay(bodyOf(makeDump(0))));
    EXPECT_TRUE(again.pool.mustStay(bodyOf(makeDump(1))));
    // Dump 1 is added on odd turns, last at i = 399, hence 1000 + 399.
    EXPECT_EQ(again.pool.find(PresetPool::keyOf(makeDump(1)))->lastSeen, 1399);
}

TEST(PresetPool, AFullDiskRefusesTheAddAndLeavesNothingHalfWritten)
{
    TempFolder temp;
    {
        Pool p(temp.get());
        // At 100 bytes this dump and its index line stay well under the 2000-byte limit set below,
        // while the 4096-byte dump crosses it.
        ASSERT_TRUE(p.pool.add(makeDump(0, "", 100), "Small", Origin::readFromUnit, 0));
        juce::String error;
        {
            FileSizeLimit limit(2000);
            EXPECT_FALSE(p.pool.add(makeDump(1), "Large", Origin::readFromUnit, 1, &error));
        }
        // These are the system's words for EFBIG, so the cause of the failed write reaches the
        // caller.
        EXPECT_TRUE(error.contains("File too large")) << error;
        // The refused dump must be missing from memory as well, not only from the folder.
        EXPECT_EQ(p.pool.find(PresetPool::keyOf(makeDump(1))), nullptr);
    }
    Pool again(temp.get());
    EXPECT_EQ(again.pool.entryCount(), 1);
    EXPECT_EQ(filesLike(temp.get(), "*"), 2); // the dump and the index
}

TEST(PresetPool, AnIndexLineCutShortByAFullDiskCostsNoOtherRecord)
{
    TempFolder temp;
    {
        Pool p(temp.get());
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(p.pool.add(makeDump(i), "Preset " + juce::String(i), Origin::readFromUnit, i));
        const auto indexSize = temp.child("pool.index").getSize();
        // The limit applies to each file by itself. With the index above 4146 bytes, the limit of
        // index size plus 50 is above 4196, so a 4096-byte dump file fits and only the index line
        // is cut.
        ASSERT_GT(indexSize, 4096 + 50);
        juce::String error;
        {
            // Room for the dump's file, not for its whole index line.
            FileSizeLimit limit((rlim_t) indexSize + 50);
            EXPECT_FALSE(p.pool.add(makeDump(40), "Cut", Origin::readFromUnit, 40, &error));
        }
        EXPECT_TRUE(error.contains("pool.index")) << error;
        // The cut line is still at the end of the index when this add comes, so the new record
        // must not run into it and be lost with it.
        ASSERT_TRUE(p.pool.add(makeDump(41), "After", Origin::readBack, 41));
    }
    Pool again(temp.get());
    // 40 dumps from the loop, the one added afterwards, and dump 40, which opening finds again by
    // its file.
    EXPECT_EQ(again.pool.entryCount(), 42);
    ASSERT_NE(again.pool.find(PresetPool::keyOf(makeDump(41))), nullptr);
    EXPECT_EQ(again.pool.find(PresetPool::keyOf(makeDump(41)))->name, "After");
    EXPECT_EQ(again.pool.find(PresetPool::keyOf(makeDump(41)))->origin, Origin::readBack);
    // Its line was lost; its file was not.
    ASSERT_NE(again.pool.find(PresetPool::keyOf(makeDump(40))), nullptr);
    // Dump 39 has the last whole line before the cut one, so it would be the first to suffer if
    // the cut reached backwards.
    EXPECT_EQ(again.pool.find(PresetPool::keyOf(makeDump(39)))->name, "Preset 39");
}

TEST(PresetPool, AFolderThatRefusesWritesIsReportedInWords)
{
    TempFolder temp;
    {
        // Under a file no folder can be made, also for root.
        temp.child("file").replaceWithText("x");
        PresetPool pool(temp.child("file").getChildFile("pool"));
        juce::String error;
        EXPECT_FALSE(pool.open(error));
        EXPECT_TRUE(error.contains(temp.child("file").getFullPathName())) << error;
        // An add on a pool that failed to open must also fail with a message, not just return
        // false.
        EXPECT_FALSE(pool.add(makeDump(0), "", Origin::readFromUnit, 0, &error));
        EXPECT_TRUE(error.isNotEmpty());
    }

    const auto folder = temp.child("pool");
    Pool p(folder);
    ASSERT_TRUE(p.pool.add(makeDump(0), "Kept", Origin::readFromUnit, 0));
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
    // Gives the folder its write permission back however the test ends, including a failed
    // assertion or the skip below, which return early. Being declared after temp, it is destroyed
    // first, so the folder is writable again by the time temp goes.
    struct Restore
    {
        juce::File f;
        ~Restore() { ::chmod(f.getFullPathName().toRawUTF8(), 0755); }
    } restore{folder};
    // For root, access reports the folder as writable in spite of mode 0555, and the refusals
    // expected below would not happen.
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK) == 0)
        GTEST_SKIP() << "running as root: file modes do not stop writes";

    juce::String error;
    EXPECT_FALSE(p.pool.isWritable(error));
    EXPECT_TRUE(error.contains("Permission denied")) << error;
    // Cleared so that the next check can't pass on the text left by isWritable.
    error = {};
    EXPECT_FALSE(p.pool.add(makeDump(1), "Refused", Origin::readFromUnit, 1, &error));
    EXPECT_TRUE(error.contains("Permission denied")) << error;

    // Still opens and reads what it holds.
    Pool reader(folder);
    ASSERT_TRUE(reader.opened) << reader.error;
    EXPECT_EQ(reader.pool.entryCount(), 1);
    juce::MemoryBlock read;
    EXPECT_TRUE(reader.pool.readDump(PresetPool::keyOf(makeDump(0)), read));
    // The refused add must not leave a temporary file behind either.
    EXPECT_EQ(filesLike(folder, "*.tmp"), 0);
}

TEST(PresetPool, TheDefaultFolderFollowsTheDataHome)
{
    // Keeps a copy, because setenv may invalidate the pointer getenv returned. wasSet is held
    // apart so that a variable set to nothing is not mistaken for one that was unset.
    juce::String before;
    const bool wasSet = std::getenv("XDG_DATA_HOME") != nullptr;
    if (wasSet)
        before = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", "/tmp/data-home", 1);
    // The checks here are EXPECT and not ASSERT, so a failure still reaches the lines that restore
    // the variable, which the whole test process shares.
    EXPECT_EQ(PresetPool::defaultFolder().getFullPathName(), "/tmp/data-home/Quorvin Audio/KR5-Edit/pool");
    ::unsetenv("XDG_DATA_HOME");
    // Without the variable the folder falls back to .local/share under the home folder, with the
    // same path below it.
    EXPECT_EQ(PresetPool::defaultFolder(),
              UserFolders::home().getChildFile(".local/share/Quorvin Audio/KR5-Edit/pool"));
    // If the variable was unset at the start, the unsetenv above has already put that state back.
    if (wasSet)
        ::setenv("XDG_DATA_HOME", before.toRawUTF8(), 1);
}
