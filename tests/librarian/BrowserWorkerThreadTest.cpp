/*
 * Runs the browser's scan worker over files written into temporary folders and checks which
 * entries it lists, their names and kinds, and which paths it refuses. The tests go mainly through
 * scan(), which sets paths, options, mode and model, starts the thread, waits for its end and only
 * then takes the entries; a few call the worker's methods directly on the test's own thread. Mode
 * 0 lists presets and mode 1 cabinets. Refusals are held apart from the entries and fetched with
 * takeRefusals(). The later tests use damaged files, false sizes, pipes and looping links, several
 * with a time limit.
 */
#include "BrowserScanFiles.h"
#include "FifoFile.h"
#include "RawNames.h"
#include "TestSupport.h"
#include "librarian/BrowserWorkerThread.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/SysExSplitter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace scanfiles;

namespace
{
// names, kinds and indexes are copies that run parallel to entries. Some tests sort names, and
// after that a position in names no longer matches the other three.
struct Scan
{
    juce::StringArray names;
    juce::Array<int> kinds;
    juce::Array<int> indexes;
    juce::OwnedArray<BrowserEntry> entries;
};

// Sets the model alone; the other fields keep their defaults.
FirmwareInfo unit(uint8_t model)
{
    FirmwareInfo f;
    f.model = model;
    return f;
}

// Everything is set before startThread(), so the thread never sees half-changed options. The
// function is void because ASSERT_TRUE returns without a value, which is why it is split from
// scan(); if the wait fails, scan() still carries on.
void run(BrowserWorkerThread& worker, const juce::StringArray& paths, int mode, uint8_t connected,
         bool bankFiles = true, bool recursive = true)
{
    worker.setOptions(paths, recursive, bankFiles);
    worker.setMode(mode);
    worker.setIdentity(unit(connected));
    worker.startThread();
    ASSERT_TRUE(worker.waitForThreadToExit(20000));
}

Scan scan(BrowserWorkerThread& worker, const juce::StringArray& paths, int mode, uint8_t connected,
          bool bankFiles = true, bool recursive = true)
{
    run(worker, paths, mode, connected, bankFiles, recursive);
    Scan s;
    // The thread has ended, so the list is complete. Taking also empties the worker: a second scan
    // with the same worker yields its own entries only.
    worker.takeEntries(s.entries);
    for (auto* e : s.entries)
    {
        s.names.add(e->name);
        s.kinds.add(e->kind);
        s.indexes.add(e->runningIndex);
    }
    return s;
}

juce::String joined(const Scan& s)
{
    return s.names.joinIntoString("|");
}
} // namespace

// One table row is one scan of one file. The same worker serves the whole table, so an entry left
// over from one row would show up in the next.
TEST(BrowserWorkerThread, FilesAreAcceptedByKindModeAndConnectedModel)
{
    TempFolder tmp;
    const auto p5 = presetDump(5, "Five");
    const auto bank = concat({presetDump(5, "B1"), presetDump(5, "B2"), presetDump(5, "B3")});
    // A bank is simply several dumps one after another in a file, with no header of its own.
    write(tmp.child("p5.syx"), p5);
    write(tmp.child("p10.SYX"), presetDump(10, "Ten"));
    write(tmp.child("bank.syx"), bank);
    // The spaces at both ends are there to be trimmed: the table expects "Green 412".
    write(tmp.child("cab.syx"), cabDump(5, "  Green 412 "));
    write(tmp.child("cabs.syx"), concat({cabDump(5, "One"), cabDump(5, "Two")}));
    write(tmp.child("combo.syx"), presetWithCabs(5, "Combo", 2));
    // Two presets with cabinets in one file are more than the scan takes: the table expects
    // nothing in either mode, while a single one lists its preset in mode 0 and its cabinets in
    // mode 1.
    write(tmp.child("combos.syx"), concat({presetWithCabs(5, "A", 1), presetWithCabs(5, "B", 1)}));
    write(tmp.child("junk.syx"), juce::MemoryBlock("not a dump at all", 17));
    write(tmp.child("p5.txt"), p5);

    struct Case
    {
        const char* file;
        int mode;
        uint8_t connected;
        bool bankFiles;
        const char* names;
    };
    // Model 5 and model 10 take each other's presets, whereas 6 does not take those of 5.
    // Switching bankFiles off drops bank.syx and cabs.syx, which hold several dumps of one kind.
    const Case cases[] = {
        {"p5.syx", 0, 5, true, "Five"},
        {"p5.syx", 0, 10, true, "Five"},
        {"p10.SYX", 0, 5, true, "Ten"},
        {"p10.SYX", 0, 10, true, "Ten"},
        {"p5.syx", 0, 6, true, ""},
        {"p5.syx", 1, 5, true, ""},
        {"p5.txt", 0, 5, true, ""}, // given directly, but not a dump's extension
        {"bank.syx", 0, 5, true, "B1|B2|B3"},
        {"bank.syx", 0, 5, false, ""},
        {"cab.syx", 1, 5, true, "Green 412"},
        {"cab.syx", 0, 5, true, ""},
        {"cab.syx", 1, 10, true, ""}, // 5 and 10 share presets, not the cabinet group
        {"cabs.syx", 1, 5, true, "One|Two"},
        {"cabs.syx", 1, 5, false, ""},
        {"combo.syx", 0, 5, true, "Combo"},
        {"combo.syx", 0, 10, true, "Combo"},
        {"combo.syx", 1, 5, true, "Cab 1|Cab 2"},
        {"combos.syx", 0, 5, true, ""},
        {"combos.syx", 1, 5, true, ""},
        {"junk.syx", 0, 5, true, ""},
        {"missing.syx", 0, 5, true, ""},
    };
    BrowserWorkerThread worker;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.file) + " mode " + juce::String(c.mode) + " unit " + juce::String(c.connected) +
                     (c.bankFiles ? " banks" : ""));
        const auto s = scan(worker, {tmp.child(c.file).getFullPathName()}, c.mode, c.connected, c.bankFiles);
        EXPECT_EQ(joined(s), c.names);
    }
}

// The folder is scanned, not the file itself, and the dumps are of model 10 with model 5
// connected, so the pieces also have to pass the model rule.
TEST(BrowserWorkerThread, BankPiecesAreTheirOwnDataAndNameTheFileAsProgress)
{
    TempFolder tmp;
    juce::MemoryBlock bank;
    juce::Array<juce::MemoryBlock> dumps;
    for (int i = 0; i < 128; ++i)
    {
        dumps.add(presetDump(10, "P" + juce::String(i)));
        bank.append(dumps.getReference(i).getData(), dumps.getReference(i).getSize());
    }
    write(tmp.child("Gig Bank.syx"), bank);
    BrowserWorkerThread worker;
    const auto s = scan(worker, {tmp.get().getFullPathName()}, 0, 5);
    ASSERT_EQ(s.entries.size(), 128);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(s.entries[i]->name, "P" + juce::String(i));
        EXPECT_EQ(s.entries[i]->kind, browserEntryPreset);
        // dumpOf() reads the entry back from the bank file. Equal bytes show that each entry
        // points to its own stretch of the file, not to a neighbour's or to the whole bank.
        EXPECT_TRUE(dumpOf(*s.entries[i]) == dumps.getReference(i)) << i;
        EXPECT_EQ(s.entries[i]->path, tmp.child("Gig Bank.syx").getFullPathName());
    }
    // The text is the file's name without its folder, names no piece, and is still there after the
    // scan has ended.
    EXPECT_EQ(worker.getCurrentFileText(), "Gig Bank.syx");
}

TEST(BrowserWorkerThread, EachFileIsNamedAsProgressWhileItIsRead)
{
    TempFolder tmp;
    write(tmp.child("Single.syx"), presetDump(5, "Single"));
    write(tmp.child("Cab.syx"), cabDump(5, "Cab"));
    write(tmp.child("Room.ir"), juce::MemoryBlock(100, true));
    writeWav(tmp.child("Mono.wav"), 1);
    write(tmp.child("notes.txt"), juce::MemoryBlock(10, true));
    const struct
    {
        const char* file;
        int mode;
        const char* shown;
    } rows[] = {{"Single.syx", 0, "Single.syx"}, {"Cab.syx", 1, "Cab.syx"},     {"Room.ir", 1, "Room.ir"},
                {"Mono.wav", 1, "Mono.wav"},     {"Mono.wav", 0, "Single.syx"}, {"notes.txt", 1, "Single.syx"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(juce::String(r.file) + " mode " + juce::String(r.mode));
        BrowserWorkerThread worker;
        worker.setIdentity(unit(5));
        worker.setMode(r.mode);
        // Single.syx goes first in each row to leave a known text behind. A file the mode skips
        // must leave that text alone, as with Mono.wav in mode 0 and notes.txt in mode 1. A .syx
        // file is opened in either mode.
        worker.processFile(tmp.child("Single.syx").getFullPathName());
        worker.processFile(tmp.child(r.file).getFullPathName());
        EXPECT_EQ(worker.getCurrentFileText(), r.shown) << "a file the mode skips is not shown";
    }
}

TEST(BrowserWorkerThread, EveryNameListedIsTheWholeReadsAndWhatTheWholeReadRefusesIsNotListed)
{
    // Our own singles, banks and presets with cabinets of two models, each
    // also damaged in many ways; the reference reads each file whole, the
    // way the scan once did.
    TempFolder tmp;
    // A fixed seed gives the same damage on each run, so a failing file can be produced again.
    juce::Random random(9);
    juce::Array<juce::MemoryBlock> files;
    files.add(presetDump(5, "Five"));
    files.add(presetDump(10, "  Ten  "));
    files.add(concat({presetDump(5, "B1"), presetDump(10, "B2"), presetDump(5, "B3")}));
    files.add(presetWithCabs(5, "Combo", 1));
    // sources is set to 4 once, before the loop starts to append. Without that the index would
    // reach the damaged copies too, and damage would pile up.
    for (int i = 0, sources = files.size(); i < 120; ++i)
    {
        auto bad = files[i % sources];
        auto* bytes = static_cast<uint8_t*>(bad.getData());
        if (i % 4 == 3)
            bad.setSize((size_t) random.nextInt((int) bad.getSize()));
        else
            bytes[random.nextInt((int) bad.getSize())] ^= (uint8_t) (1 << random.nextInt(8));
        files.add(bad);
    }
    juce::StringArray expected, combos;
    for (int i = 0; i < files.size(); ++i)
    {
        const auto& f = files.getReference(i);
        const auto file = tmp.child("f" + juce::String(i) + ".syx");
        write(file, f);
        const auto* data = static_cast<const uint8_t*>(f.getData());
        const auto kind = classifySysExFile(data, f.getSize());
        // With model 5 connected only presets of 5 and 10 are accepted, and a flipped bit may have
        // turned byte 4 into another model. The size is tested before data[4] is read, because a
        // shortened file may have fewer bytes than that, or none.
        if (f.getSize() < 6 || (data[4] != 5 && data[4] != 10))
            continue;
        juce::OwnedArray<juce::MemoryBlock> dumps;
        if (kind == SysExFileKind::Preset)
            dumps.add(new juce::MemoryBlock(f));
        else if (kind == SysExFileKind::Presets)
            splitAtSysExHeaders(data, (int) f.getSize(), SYSEX_PATCH_START, data[4], dumps);
        else if (kind == SysExFileKind::PresetWithCabs)
            combos.add(file.getFullPathName());
        // A dump that the whole read refuses adds no name, so the scan must not list it either. In
        // a bank the other dumps still count.
        for (auto* d : dumps)
        {
            PresetTranslator whole;
            juce::String name;
            if (! whole.readSysEx(*d, data[4]))
                continue;
            PresetTranslator::getPresetName(static_cast<const uint8_t*>(whole.getSourceImage().getData()),
                                            whole.getSourceImage().getSize(), data[4], name);
            expected.add(name);
        }
    }

    BrowserWorkerThread worker;
    const auto s = scan(worker, {tmp.get().getFullPathName()}, 0, 5);
    juce::StringArray listed;
    for (auto* e : s.entries)
    {
        // A preset with cabinets lists the preset gathered from its pieces:
        // its entry's dump is read whole here.
        const auto dump = dumpOf(*e);
        // Byte 4 is read just below, so a shorter dump has to stop the test here.
        ASSERT_GT(dump.getSize(), 4u) << e->path;
        const auto model = static_cast<const uint8_t*>(dump.getData())[4];
        PresetTranslator whole;
        ASSERT_TRUE(whole.readSysEx(dump, model)) << e->path;
        juce::String name;
        PresetTranslator::getPresetName(static_cast<const uint8_t*>(whole.getSourceImage().getData()),
                                        whole.getSourceImage().getSize(), model, name);
        EXPECT_EQ(e->name, name) << e->path;
        // Files with cabinets are absent from expected, so their entries are left out here too.
        // They are still held to the check above, that the listed name is the one their own dump
        // gives.
        if (! combos.contains(e->path))
            listed.add(e->name);
    }
    // The reference goes by file number and the scan by its walk of the folder. Sorting both
    // removes that difference, and repeated names still have to occur equally often.
    listed.sort(false);
    expected.sort(false);
    EXPECT_EQ(listed.joinIntoString("|"), expected.joinIntoString("|"));
    // Two empty lists would agree as well; this makes sure that enough readable presets were
    // compared.
    EXPECT_GT(expected.size(), 10);
    EXPECT_LT(expected.size(), 6 + 120 * 3 / 2) << "damage made some unreadable";
}

// The folder holds one dump directly, one in a sub-folder, and two cabinet files that preset mode
// must pass over. The first scan's names are sorted because the order of the walk is not part of
// what is tested.
TEST(BrowserWorkerThread, FoldersAreWalkedWithEitherCaseAndOnlyDumpsInPresetMode)
{
    TempFolder tmp;
    write(tmp.child("a/UPPER.SYX"), presetDump(5, "Upper"));
    write(tmp.child("a/sub/lower.syx"), presetDump(5, "Lower"));
    write(tmp.child("a/cab.ir"), juce::MemoryBlock(100, true));
    writeWav(tmp.child("a/mono.wav"), 1);
    BrowserWorkerThread worker;

    auto s = scan(worker, {tmp.child("a").getFullPathName()}, 0, 5);
    s.names.sort(false);
    EXPECT_EQ(s.names.joinIntoString("|"), "Lower|Upper");

    s = scan(worker, {tmp.child("a").getFullPathName()}, 0, 5, true, false);
    EXPECT_EQ(joined(s), "Upper") << "without sub-folders";
}

TEST(BrowserWorkerThread, CabinetModeNamesWavAndIrFiles)
{
    TempFolder tmp;
    writeWav(tmp.child("Room.WAV"), 2);
    writeWav(tmp.child("Mono.wav"), 1);
    writeWav(tmp.child("Quad.wav"), 4);
    // Four bytes are only the start of a wave header, so no format can be read and nothing is
    // listed.
    write(tmp.child("broken.wav"), juce::MemoryBlock("RIFF", 4));

    const auto ir = [&](const char* file, juce::MemoryBlock bytes) { write(tmp.child(file), bytes); };
    // Sixteen bytes list nothing, while twenty in short.ir are enough for an entry.
    ir("sixteen.ir", juce::MemoryBlock(16, true));
    // Eighty spaces trim down to nothing, and a name with nothing left is listed as "EMPTY".
    juce::MemoryBlock blanks(80);
    blanks.fillWith(' ');
    ir("blanks.ir", blanks);
    juce::MemoryBlock shortName(20);
    shortName.fillWith('x'); // no zero byte: the name ends with the file
    ir("short.ir", shortName);
    // Two hundred letters with no zero byte among them: the expected name is shorter than the
    // file, so the name is cut at a maximum length.
    juce::MemoryBlock longName(200);
    longName.fillWith('y');
    ir("long.ir", longName);

    BrowserWorkerThread worker;
    struct Case
    {
        const char* file;
        const char* names;
        juce::Array<int> kinds;
    };
    // A wave yields one entry for each channel of a mono or stereo file, with the side added to
    // the file's name. Four channels fit neither and yield none.
    const Case cases[] = {
        {"Room.WAV", "Room (L)|Room (R)", {browserEntryWavLeft, browserEntryWavRight}},
        {"Mono.wav", "Mono", {browserEntryWavMono}},
        {"Quad.wav", "", {}},
        {"broken.wav", "", {}},
        {"sixteen.ir", "", {}},
        {"blanks.ir", "EMPTY", {browserEntryIrFile}},
        {"short.ir", "xxxxxxxxxxxxxxxxxxxx", {browserEntryIrFile}},
        {"long.ir", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", {browserEntryIrFile}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto s = scan(worker, {tmp.child(c.file).getFullPathName()}, 1, 5);
        EXPECT_EQ(joined(s), c.names);
        EXPECT_EQ(s.kinds, c.kinds);
        // The comparison relies on the order of the enum, in which the wave kinds stand at
        // browserEntryWavMono and above. They have no dump to read as bytes, while an .ir file's
        // dump is as long as the file.
        for (auto* e : s.entries)
            if (e->kind >= browserEntryWavMono)
                EXPECT_TRUE(dumpOf(*e).isEmpty());
            else
                EXPECT_EQ(dumpOf(*e).getSize(), tmp.child(c.file).getSize());
    }
}

TEST(BrowserWorkerThread, CabDumpNamesFollowTheirFirstWords)
{
    TempFolder tmp;
    // The last argument replaces the first value, and with it the name's first four letters,
    // "Igno". The entry must then read "EMPTY" and not show the rest of the old name.
    write(tmp.child("empty.syx"), cabDump(5, "Ignored", 2048, 0x0000FFFFu));
    // The literal is split because a hex escape takes in as many hex digits as follow, and the B
    // and e of "Bell" are such digits. A name that begins with this control character is still
    // listed, but with an empty name.
    write(tmp.child("control.syx"), cabDump(5, "\x01"
                                               "Bell"));
    // Announces and carries 4096 values, twice the usual 2048. The nullptr in the table stands for
    // no entry at all, unlike "", which is an entry without a name.
    write(tmp.child("oversized.syx"), cabDump(5, "Huge", 4096));
    // Thirty-two characters fill the name's eight values and leave no zero byte. The expected name
    // has 31, so the last character, the 5, is dropped.
    write(tmp.child("full.syx"), cabDump(5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    BrowserWorkerThread worker;
    const char* expected[][2] = {{"empty.syx", "EMPTY"},
                                 {"control.syx", ""},
                                 {"full.syx", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
                                 {"oversized.syx", nullptr}};
    for (const auto& c : expected)
    {
        SCOPED_TRACE(c[0]);
        const auto s = scan(worker, {tmp.child(c[0]).getFullPathName()}, 1, 5);
        if (c[1] == nullptr)
        {
            EXPECT_EQ(s.entries.size(), 0) << "more values than the buffer holds: skipped";
            continue;
        }
        ASSERT_EQ(s.entries.size(), 1);
        EXPECT_EQ(s.entries[0]->name, c[1]);
    }
}

// The same file scanned twice gets new numbers: 0 and 1, then 2 and 3. The worker's count goes on
// from scan to scan, so entries gathered from several scans never share an index.
TEST(BrowserWorkerThread, RunningIndexesContinueAcrossScans)
{
    TempFolder tmp;
    write(tmp.child("bank.syx"), concat({presetDump(5, "A"), presetDump(5, "B")}));
    BrowserWorkerThread worker;
    const auto first = scan(worker, {tmp.child("bank.syx").getFullPathName()}, 0, 5);
    const auto second = scan(worker, {tmp.child("bank.syx").getFullPathName()}, 0, 5);
    EXPECT_EQ(first.indexes, (juce::Array<int>{0, 1}));
    EXPECT_EQ(second.indexes, (juce::Array<int>{2, 3}));
}

TEST(BrowserWorkerThread, PresetAndCabinetModelRules)
{
    struct Case
    {
        int connected, file;
        bool preset, cab;
    };
    // Each row reads connected unit, then file. The preset rule is not symmetric: 6 takes the
    // presets of 3, but 3 does not take those of 6, although cabinets pass both ways. Sharing
    // presets does not imply sharing cabinets, as 5 and 10 show. Equal numbers are accepted even
    // for 99, while a connected 0 takes nothing from 5.
    const Case cases[] = {{5, 5, true, true},   {5, 10, true, false}, {10, 5, true, false}, {6, 3, true, true},
                          {6, 7, true, true},   {3, 6, false, true},  {7, 6, true, true},   {16, 18, true, true},
                          {18, 17, true, true}, {8, 3, false, true},  {8, 16, false, true}, {5, 3, false, false},
                          {17, 8, false, true}, {10, 10, true, true}, {0, 5, false, false}, {99, 99, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.connected) + " <- " + juce::String(c.file));
        EXPECT_EQ(BrowserWorkerThread::presetModelAccepted(c.connected, c.file), c.preset);
        EXPECT_EQ(BrowserWorkerThread::cabModelAccepted(c.connected, c.file), c.cab);
    }
}

// Two files are given so that the stop must end the whole list of paths and not only the bank it
// falls into.
TEST(BrowserWorkerThread, AStopInsideAFileEndsWithinOnePieceAndTheNextScanRunsToItsEnd)
{
    TempFolder tmp;
    juce::MemoryBlock bank;
    for (int i = 0; i < 200; ++i)
    {
        const auto d = presetDump(5, "P" + juce::String(i));
        bank.append(d.getData(), d.getSize());
    }
    write(tmp.child("big.syx"), bank);
    write(tmp.child("later.syx"), presetDump(5, "Later"));
    const juce::StringArray paths{tmp.child("big.syx").getFullPathName(), tmp.child("later.syx").getFullPathName()};

    BrowserWorkerThread worker;
    // The hook runs on the worker's thread before each piece, counted from 0. Setting the exit
    // flag ahead of piece 10 leaves pieces 0 to 9, hence ten entries.
    worker.beforePiece = [&worker](int piece)
    {
        if (piece == 10)
            worker.signalThreadShouldExit();
    };
    auto s = scan(worker, paths, 0, 5);
    EXPECT_EQ(s.entries.size(), 10) << "the stop is seen before the next piece, and no later file is read";

    // Left in place, the hook would stop the second scan at the same piece. The exit flag needs no
    // reset, since startThread() clears it. The 200 presets and the later file then make 201
    // entries, with "Later" at index 200.
    worker.beforePiece = nullptr;
    s = scan(worker, paths, 0, 5);
    EXPECT_EQ(s.entries.size(), 201);
    EXPECT_EQ(s.names[200], "Later");
}

TEST(BrowserWorkerThread, HostileFilesAreSkippedWithoutHanging)
{
    TempFolder tmp;
    const auto root = tmp.child("tree");
    write(root.getChildFile("ok.syx"), presetDump(5, "Fine"));
    // A link back to the tree's own root.
    std::filesystem::create_directory_symlink(root.getFullPathName().toStdString(),
                                              root.getChildFile("loop").getFullPathName().toStdString());
    {
        const auto sparse = root.getChildFile("huge.syx");
        write(sparse, presetDump(5, "Huge"));
        // Extends a valid preset to 2 GiB, mostly as a hole that takes up hardly any disk space.
        // The size is 2147483648, one more than a signed 32-bit integer can hold. The name "Huge"
        // must not be listed although the file begins with a readable dump.
        std::filesystem::resize_file(sparse.getFullPathName().toStdString(), (uintmax_t) 2 << 30);
    }
    {
        // A million cabinet headers, starts and ends paired.
        const auto start = buildSysExMessage(SYSEX_CABIR_START, {}, 5);
        const auto end = buildSysExMessage(SYSEX_CABIR_END, {}, 5);
        std::vector<uint8_t> bytes;
        // Half a million pairs make the million messages. They carry no payload, so there is
        // nothing to list, and the file tests only how the time grows with the number of headers.
        for (int i = 0; i < 500000; ++i)
        {
            bytes.insert(bytes.end(), start.getRawData(), start.getRawData() + start.getRawDataSize());
            bytes.insert(bytes.end(), end.getRawData(), end.getRawData() + end.getRawDataSize());
        }
        const juce::MemoryBlock many(bytes.data(), bytes.size());
        write(root.getChildFile("million.syx"), many);
    }
    {
        // The first dump has the usual 2048 values and is listed. The second announces and carries
        // 9000, more than a cabinet can have, and is left out without costing the first its entry.
        auto crafted = cabDump(5, "Crafted", 2048);
        // Claims far more values than the start announces.
        write(root.getChildFile("crafted.syx"), concat({crafted, cabDump(5, "Long", 9000)}));
    }
    // Seventeen bytes, just one more than the sixteen that list nothing; the whole text becomes
    // the name.
    write(root.getChildFile("tiny.ir"), juce::MemoryBlock("seventeen bytes!!", 17));

    BrowserWorkerThread worker;
    // One limit of eight seconds covers both scans. The counter is an unsigned 32-bit number, so
    // the difference stays right even if it wraps in between.
    const auto start = juce::Time::getMillisecondCounter();
    auto s = scan(worker, {root.getFullPathName()}, 0, 5);
    EXPECT_EQ(joined(s), "Fine");
    s = scan(worker, {root.getFullPathName()}, 1, 5, true, true);
    s.names.sort(false);
    EXPECT_EQ(joined(s), "Crafted|seventeen bytes!!");
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 8000u);
}

namespace
{
juce::MemoryBlock bytesOf(std::initializer_list<int> values)
{
    juce::MemoryBlock out;
    for (auto v : values)
    {
        const auto b = (uint8_t) v;
        out.append(&b, 1);
    }
    return out;
}

// Writes the lowest byte first whatever the host's byte order, as RIFF sizes are stored.
void appendLe32(juce::MemoryBlock& out, uint32_t v)
{
    const uint8_t b[4] = {(uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16), (uint8_t) (v >> 24)};
    out.append(b, 4);
}

// claimed goes into the file as given and is not compared with the body, which lets a test write a
// chunk that lies about its size. No padding byte is added, so bodies should have an even length,
// as RIFF aligns chunks to two bytes.
void appendChunk(juce::MemoryBlock& out, const char* id, const juce::MemoryBlock& body, uint32_t claimed)
{
    out.append(id, 4);
    appendLe32(out, claimed);
    out.append(body.getData(), body.getSize());
}

// A mono 16-bit wave whose 'smpl' chunk claims loopCount loops and holds none.
juce::MemoryBlock waveWithSmpl(uint32_t loopCount)
{
    juce::MemoryBlock fmt = bytesOf({1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0});
    // The count goes into bytes 28 to 31, lowest first. The chunk ends at byte 36, where the first
    // loop would begin, so its size is true and only the count is false.
    juce::MemoryBlock smpl(36, true);
    for (int i = 0; i < 4; ++i)
        static_cast<uint8_t*>(smpl.getData())[28 + i] = (uint8_t) (loopCount >> (8 * i));
    juce::MemoryBlock body;
    body.append("WAVE", 4);
    appendChunk(body, "fmt ", fmt, 16);
    appendChunk(body, "smpl", smpl, 36);
    appendChunk(body, "data", juce::MemoryBlock(64, true), 64);
    juce::MemoryBlock out;
    appendChunk(out, "RIFF", body, (uint32_t) body.getSize());
    return out;
}
} // namespace

TEST(BrowserWorkerThread, WaveFilesThatClaimMoreThanTheyHoldCostNoMemoryAndReadAsTheirHeadersSay)
{
    TempFolder tmp;
    // 20 bytes: a 'smpl' chunk that claims about 4 GB.
    juce::MemoryBlock claims4Gb;
    claims4Gb.append("RIFF", 4);
    // The outer size is honest: "WAVE", "smpl" and the chunk's size field are 4 bytes each, 12 in
    // all, and with the 8 bytes before them the file has 20. Only the inner size, 4294967280, is
    // false.
    appendLe32(claims4Gb, 12);
    claims4Gb.append("WAVE", 4);
    claims4Gb.append("smpl", 4);
    appendLe32(claims4Gb, 0xFFFFFFF0u);
    ASSERT_EQ(claims4Gb.getSize(), 20u);
    write(tmp.child("claims.wav"), claims4Gb);
    // Claims 2147483632 loops. At the 24 bytes a loop takes in this format that would be over 51
    // GB, so the count must not be used to reserve memory.
    write(tmp.child("Loops.wav"), waveWithSmpl(0x7FFFFFF0u));
    // The same bytes as the fuzzer's regression inputs.
    const auto regressions = juce::File(KR5_SOURCE_DIR).getChildFile("fuzz/regressions/cab_wave_file");
    EXPECT_EQ(regressions.getChildFile("smpl-claims-4gb.wav").getSize(), 20);

    BrowserWorkerThread worker;
    const auto started = juce::Time::getMillisecondCounter();
    const auto s = scan(worker, {tmp.get().getFullPathName()}, 1, 5);
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    // Only one of the two is listed: claims.wav has no format chunk at all, while Loops.wav has a
    // complete one ahead of the false count.
    EXPECT_EQ(joined(s), "Loops") << "a wave is listed by its format, whatever its loops claim";
}

TEST(BrowserWorkerThread, PipesAmongTheFilesAreRefusedAndSaidWhileTheScanGoesOn)
{
    TempFolder tmp;
    write(tmp.child("good.syx"), presetDump(5, "Good"));
    writeWav(tmp.child("Mono.wav"), 1);
    // Opening a pipe for reading normally blocks until something writes to it, so one such file
    // could hold up the scan for good. There is one pipe for each extension that the scan looks
    // at.
    FifoFile syx(tmp.child("Lead 1.syx")), wav(tmp.child("Room.wav")), ir(tmp.child("Cab.ir"));
    ASSERT_TRUE(syx.wasMade() && wav.wasMade() && ir.wasMade());

    // Mode 0 looks at .syx files only and so refuses one pipe; mode 1 looks at all three
    // extensions. The refused paths are written in sorted order, Cab, Lead 1, Room, because they
    // are compared by position with the sorted refusals.
    const struct
    {
        int mode;
        const char* names;
        juce::StringArray refused;
    } rows[] = {
        {0, "Good", {syx.path()}},
        {1, "Mono", {ir.path(), syx.path(), wav.path()}},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.mode);
        BrowserWorkerThread worker;
        const auto started = juce::Time::getMillisecondCounter();
        const auto s = scan(worker, {tmp.get().getFullPathName()}, r.mode, 5);
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u);
        EXPECT_EQ(joined(s), r.names);
        auto refusals = worker.takeRefusals();
        refusals.sort(false);
        ASSERT_EQ(refusals.size(), r.refused.size()) << refusals.joinIntoString("\n");
        for (int i = 0; i < refusals.size(); ++i)
        {
            EXPECT_TRUE(refusals[i].startsWith("\"" + r.refused[i] + "\"")) << refusals[i];
            EXPECT_TRUE(refusals[i].contains("it is a pipe")) << refusals[i];
        }
    }
    EXPECT_FALSE(syx.heldAReader() || wav.heldAReader() || ir.heldAReader());
}

TEST(BrowserWorkerThread, ANameThatIsNotUtf8IsSkippedWithAWordAndTheRestIsListed)
{
    TempFolder tmp;
    write(tmp.child("good.syx"), presetDump(5, "Good"));
    // Both names are built like multi-byte characters but are forbidden in UTF-8: the first uses a
    // longer form than its character needs, the second encodes a surrogate. The presets inside are
    // valid, so only the names can keep them off the list.
    ASSERT_TRUE(writeRaw(tmp.get(), overlongName(".syx"), presetDump(5, "Hidden")));
    ASSERT_TRUE(writeRaw(tmp.get(), "bad\xED\xA0\x80.syx", presetDump(5, "Surrogate")));

    BrowserWorkerThread worker;
    const auto s = scan(worker, {tmp.get().getFullPathName()}, 0, 5);
    EXPECT_EQ(joined(s), "Good");
    auto refusals = worker.takeRefusals();
    // After sorting, the overlong name comes first: its text begins with a backslash, which ranks
    // before the b of "bad". The checks by index below depend on this.
    refusals.sort(false);
    ASSERT_EQ(refusals.size(), 2) << refusals.joinIntoString("\n");
    for (const auto& r : refusals)
        EXPECT_TRUE(r.contains("its name is not valid UTF-8")) << r;
    // The name is shown with its bytes spelt out, under the folder it is in.
    EXPECT_TRUE(refusals[0].startsWith("\"" + tmp.get().getFullPathName() + "/\\xC1\\x81\\xC1\\x81")) << refusals[0];
    EXPECT_TRUE(refusals[1].startsWith("\"" + tmp.get().getFullPathName() + "/bad\\xED\\xA0\\x80.syx\""))
        << refusals[1];
}

TEST(BrowserWorkerThread, LinksThatLeadBackEndTheWalkAndEachFileIsListedOnce)
{
    TempFolder tmp;
    const auto root = tmp.child("tree");
    write(root.getChildFile("one.syx"), presetDump(5, "One"));
    write(root.getChildFile("sub/two.syx"), presetDump(5, "Two"));
    // Each link's first step is a link, not the folder it ends on.
    const auto at = [&root](const char* name) { return root.getChildFile(name).getFullPathName().toStdString(); };
    // A link's target is relative to the folder it lies in, so c leads to the tree itself, a and b
    // reach it by way of c, and sub/up leads back from below. Each level offers a, b and c again,
    // so a walk that did not recognise the folder would at least triple its paths with every step.
    ASSERT_EQ(::symlink(".", at("c").c_str()), 0);
    ASSERT_EQ(::symlink("c", at("a").c_str()), 0);
    ASSERT_EQ(::symlink("c", at("b").c_str()), 0);
    ASSERT_EQ(::symlink("..", at("sub/up").c_str()), 0);
    // A link to a file elsewhere is read as that file.
    write(tmp.child("elsewhere/three.syx"), presetDump(5, "Three"));
    ASSERT_EQ(::symlink(tmp.child("elsewhere/three.syx").getFullPathName().toRawUTF8(), at("three.syx").c_str()), 0);

    BrowserWorkerThread worker;
    const auto started = juce::Time::getMillisecondCounter();
    auto s = scan(worker, {root.getFullPathName()}, 0, 5);
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    s.names.sort(false);
    EXPECT_EQ(s.names.joinIntoString("|"), "One|Three|Two");
    // Turning away from a folder already walked is normal and is not reported as a refusal.
    EXPECT_TRUE(worker.takeRefusals().isEmpty());
}
