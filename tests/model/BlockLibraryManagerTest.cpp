/*
 * These tests drive a block library through import, write, removal and whole-folder reads, and
 * compare its entries, files, log and warnings with what each step should leave. Most input files
 * are laid out byte by byte: a fixed part, then name, extra text, parameter data and modifiers,
 * closed by a checksum. The fixture gives each test its own library folder and a manager set up
 * for model 5, firmware 6.0. Files written by the manager are usually read back through a second
 * manager, so nothing left in the first one's memory can hide a missing field.
 */
#include "TestSupport.h"

#include "midi/ModifierRecord.h"
#include "midi/SysExFrame.h"
#include "model/Kr5BlockLibraryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
// Type numbers as they stand in a block file. Files of type 8 go to the folder "Delay" when an
// entry names no folder of its own.
constexpr int32_t kDelay = 8;
constexpr int32_t kReverb = 7;

// Block file bytes laid out by hand, independent of the writer under test.
struct Bytes
{
    std::vector<uint8_t> b;

    Bytes& u8(uint32_t v)
    {
        // The cast keeps the low 8 bits, which lets le16 and le32 pass whole values on without
        // masking. For example le16(0x0102) appends 02, then 01.
        b.push_back((uint8_t) v);
        return *this;
    }
    Bytes& le16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return le16(v).le16(v >> 16); }
    Bytes& raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The length prefix counts bytes, not characters, and no terminator follows; text("") is four
    // zero bytes.
    Bytes& text(const std::string& s) { return le32((uint32_t) s.size()).raw(s); }
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    std::vector<uint8_t> sealed() const
    {
        // Works on a copy, so the builder itself stays without a checksum. The checksum covers
        // every byte before it, and so has to be added last.
        auto out = b;
        out.push_back(sysExChecksum(out.data(), out.size()));
        return out;
    }
};

// Version, model, firmware, id, type and X/Y state: the fixed part.
Bytes header(int version, int model, int major, int minor, int32_t type, int32_t xy = 0)
{
    Bytes h;
    h.le16((uint32_t) version).le16((uint32_t) model).u8((uint32_t) major).u8((uint32_t) minor);
    for (int i = 0; i < 16; ++i)
        h.u8((uint32_t) (0xA0 + i));
    return h.le32((uint32_t) type).le32((uint32_t) xy);
}

// A complete small file: name, no extra text, a little data, no modifiers.
Bytes wholeFile(int version, int model, int major, int minor, int32_t type, const std::string& name = "Crunch")
{
    // The last le32(0) is the modifier count. With no modifiers behind it, the same tail suits
    // version 1 and version 2.
    return header(version, model, major, minor, type).text(name).text("").text("DATA").le32(0);
}

// ASSERT_TRUE can only stand in a void function. When it fails it leaves this helper alone, and
// the calling test goes on.
void writeFile(const juce::File& f, const std::vector<uint8_t>& bytes)
{
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE(f.replaceWithData(bytes.data(), bytes.size())) << f.getFullPathName();
}

// Returns the record as its raw memory, which is the 68-byte form a version 1 file stores. The
// values count up from first: recordBytes(110, 50) holds 50 to 64.
juce::MemoryBlock recordBytes(int32_t blockId, int32_t first)
{
    ModifierRecord r;
    r.blockId = blockId;
    r.valueCount = 15;
    for (int i = 0; i < 15; ++i)
        r.values[i] = first + i;
    return juce::MemoryBlock(&r, sizeof r);
}

// Shared setup for the library tests. The manager asks for the library folder through a callback
// that reads lib, so the fixture's lib decides where files go.
class BlockLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lib.createDirectory();
        // Both tables are loaded, so files from the connected unit's family and from other models
        // can both find a row.
        m.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
        m.addCompatibleDevices(Kr5BlockLibraryManager::otherDevices);
        m.connectedDevice = {5, 6, 0};
        // Title and message are joined with a bar so that a test can check both in one string.
        notifier.onWarn = [this](const RecordedWarning& w) { warnings.add(w.title + "|" + w.message); };
    }

    // Imports one file and returns its result code, 0 meaning accepted.
    int32_t import(const juce::File& f, juce::String* text = nullptr)
    {
        // Starts at -1, which is no result code used here, so a call that left it unset could not
        // pass for success.
        int32_t code = -1;
        juce::String t;
        const auto serial = m.importFile(f.getFullPathName(), code, t);
        // Checked on every import: the serial is 0 exactly when the code reports a refusal.
        EXPECT_EQ(serial == 0, code != 0);
        if (text != nullptr)
            *text = t;
        return code;
    }

    // Puts the bytes in the library's "in" folder first. The file then already lies inside the
    // library, and its entry refers to it there. Reusing a name overwrites the earlier file, so
    // tests that need several entries use different names.
    int32_t importBytes(const juce::String& name, const std::vector<uint8_t>& bytes, juce::String* text = nullptr)
    {
        const auto f = lib.getChildFile("in").getChildFile(name + ".blk");
        writeFile(f, bytes);
        return import(f, text);
    }

    // The order of these members matters: lib is initialised from tmp, and the manager's callback
    // reads lib.
    TempFolder tmp;
    juce::File lib = tmp.child("blocks");
    Kr5BlockLibraryManager m{[this] { return lib.getFullPathName(); }};
    RecordingNotifier notifier;
    juce::StringArray warnings;
};
} // namespace

// Writes an entry for model 16, checks fixed offsets in the file by hand, then imports it into a
// fresh manager. The offsets catch a layout change that writer and reader would make together.
TEST_F(BlockLibrary, AVersion2EntryIsWrittenInTheFileLayoutAndReadsBackWhole)
{
    // The row with model -1 ends the table.
    const CompatibleDevice delta[] = {{16, 1, 0, 0}, {-1, 0, 0, 0}};
    m.addCompatibleDevices(delta);
    m.connectedDevice = {16, 2, 3};
    auto* e = m.newEntry(kDelay);
    ASSERT_NE(e, nullptr);
    e->name = juce::String::fromUTF8("Gr\xc3\xbcn \xe2\x80\x93 Crunch"); // 13 characters, 16 bytes
    e->extraText = "extra";
    e->xyState = 1;
    e->addTimeStamp = 0;
    // Appends the first byte of i, on a little-endian host its low byte, so the data runs 0 to 255
    // and then 0 to 43. At 300 bytes the length no longer fits in one byte.
    for (int i = 0; i < 300; ++i)
        e->parameterData.append(&i, 1);
    // Three sizes of modifier data: 68 bytes, 5 bytes and none. Version 2 stores an id and a
    // length with each, so all three must come back unchanged, the id -1 included.
    const std::pair<int16_t, juce::MemoryBlock> mods[] = {
        {7, recordBytes(112, 1)}, {9, juce::MemoryBlock("abcde", 5)}, {-1, juce::MemoryBlock()}};
    for (auto& [id, data] : mods)
    {
        auto* mod = e->modifiers.add(new LibraryModifier());
        mod->id = id;
        mod->data.replaceAll(data.getData(), data.getSize());
    }
    const auto id = e->uniqueId;
    ASSERT_TRUE(m.writeEntry());
    EXPECT_EQ(e->modified, 0);

    const juce::File file(e->filePath);
    EXPECT_EQ(file.getParentDirectory(), lib.getChildFile("Delay"));
    juce::MemoryBlock image;
    ASSERT_TRUE(file.loadFileAsData(image));
    const auto* b = static_cast<const uint8_t*>(image.getData());
    EXPECT_EQ(b[0] | (b[1] << 8), 2);
    EXPECT_EQ(b[2] | (b[3] << 8), 16);
    EXPECT_EQ(0, std::memcmp(b + 6, id.getRawData(), 16));
    EXPECT_EQ(b[22], kDelay);
    EXPECT_EQ(b[30], 16) << "the name's length counts its UTF-8 bytes";
    // The checksum is the last byte and is computed over all bytes before it.
    EXPECT_EQ(b[image.getSize() - 1], sysExChecksum(b, image.getSize() - 1));

    Kr5BlockLibraryManager reader{[this] { return lib.getFullPathName(); }};
    reader.addCompatibleDevices(delta);
    int32_t code = -1;
    juce::String text;
    ASSERT_EQ(reader.importFile(file.getFullPathName(), code, text), 1) << text;
    auto* r = reader.entries[0];
    EXPECT_EQ(r->model, 16);
    EXPECT_EQ(r->firmwareMajor, 2);
    EXPECT_EQ(r->firmwareMinor, 3);
    EXPECT_EQ(r->uniqueId, id);
    EXPECT_EQ(r->effectType, kDelay);
    EXPECT_EQ(r->xyState, 1);
    EXPECT_EQ(r->name, e->name);
    EXPECT_EQ(r->extraText, "extra");
    EXPECT_EQ(bytesOf(r->parameterData), bytesOf(e->parameterData));
    EXPECT_EQ(r->modified, 0);
    EXPECT_EQ(r->filePath, file.getFullPathName());
    ASSERT_EQ(r->modifiers.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r->modifiers[i]->id, mods[i].first);
        EXPECT_EQ(bytesOf(r->modifiers[i]->data), bytesOf(mods[i].second));
    }
}

// A model 5 entry is written as version 1, where modifiers are bare records with neither id nor
// length. That is why ids read back as -1 and every record has to fill exactly 68 bytes.
TEST_F(BlockLibrary, AVersion1EntryHoldsModifierRecordsOf68Bytes)
{
    auto* e = m.newEntry(kReverb);
    e->name = "Hall";
    e->parameterData.append("PARAMS", 6);
    for (auto data : {recordBytes(110, 1), recordBytes(110, 50), juce::MemoryBlock("short", 5)})
        e->modifiers.add(new LibraryModifier())->data = data;
    ASSERT_TRUE(m.writeEntry());

    juce::MemoryBlock image;
    ASSERT_TRUE(juce::File(e->filePath).loadFileAsData(image));
    EXPECT_EQ(image[0], 1);

    Kr5BlockLibraryManager reader{[this] { return lib.getFullPathName(); }};
    reader.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    int32_t code = -1;
    juce::String text;
    ASSERT_NE(reader.importFile(e->filePath, code, text), 0) << text;
    auto* r = reader.entries[0];
    EXPECT_EQ(r->name, "Hall");
    EXPECT_EQ(r->model, 5);
    EXPECT_EQ(r->firmwareMajor, 6);
    ASSERT_EQ(r->modifiers.size(), 3);
    EXPECT_EQ(r->modifiers[0]->id, -1);
    EXPECT_EQ(r->modifiers[0]->data, recordBytes(110, 1));
    EXPECT_EQ(r->modifiers[1]->data, recordBytes(110, 50));
    auto padded = juce::MemoryBlock("short", 5);
    // The true argument zeroes the added bytes, so the expected record is "short" followed by 63
    // zeros.
    padded.setSize(68, true);
    EXPECT_EQ(r->modifiers[2]->data, padded) << "a record of another size is written as 68 bytes";
}

// Runs small files through one manager and checks code, message and entry count for each. All but
// the bad checksum row differ in a single respect from an accepted file, or carry a matching
// checksum, so the code shows which check refused them.
TEST_F(BlockLibrary, EveryImportResultCodeOnSmallFiles)
{
    const auto full = wholeFile(2, 5, 5, 0, kDelay).sealed();
    auto badChecksum = full;
    badChecksum.back() ^= 0x01;
    Bytes cut;
    // The name length sits at 30 to 33 and the name starts at 34, so 37 bytes keep only "Cru" of
    // "Crunch". Sealing the cut bytes again gives a valid checksum; otherwise the result would be
    // 4 instead of 2.
    cut.b.assign(full.begin(), full.begin() + 37); // inside the name
    const auto truncated = cut.sealed();

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    // The connected unit is model 5 with firmware 6.0. Model 10 counts as the same family, so its
    // 6.1 file is too new (8) while its 6.0 file may even hold type 36, which is refused with 9
    // from model 3. Bytes left over after the modifiers are an error in version 2 but accepted in
    // version 1.
    const Case cases[] = {
        {"empty", {}, 2},
        {"truncated", truncated, 2},
        {"bad checksum", badChecksum, 4},
        {"two bytes", {0x01, 0x01}, 3},
        {"version 3", wholeFile(3, 5, 5, 0, kDelay).sealed(), 3},
        {"version 0", wholeFile(0, 5, 5, 0, kDelay).sealed(), 3},
        {"model without row", wholeFile(2, 16, 5, 0, kDelay).sealed(), 7},
        {"made without a unit", wholeFile(2, 0, 0, 0, kDelay).sealed(), 7},
        {"newer firmware of the family", wholeFile(1, 10, 6, 1, kDelay).sealed(), 8},
        {"older than its row", wholeFile(1, 3, 18, 3, kDelay).sealed(), 8},
        {"type the unit lacks", wholeFile(1, 5, 5, 0, 5).sealed(), 9},
        {"shunt", wholeFile(1, 5, 5, 0, 1).sealed(), 9},
        {"output mixer of another model", wholeFile(1, 3, 18, 4, 36).sealed(), 9},
        {"type out of range", wholeFile(1, 5, 5, 0, 43).sealed(), 2},
        {"negative type", wholeFile(1, 5, 5, 0, -1).sealed(), 2},
        {"xy state out of range", header(1, 5, 5, 0, kDelay, 4).sealed(), 2},
        {"negative name length", header(1, 5, 5, 0, kDelay).le32(0xFFFFFFFF).sealed(), 2},
        {"version 2 with stray bytes", wholeFile(2, 5, 5, 0, kDelay).raw("xx").sealed(), 2},
        {"version 1 with stray bytes", wholeFile(1, 5, 5, 0, kDelay).raw("xx").sealed(), 0},
        {"fixed part only", header(2, 5, 5, 0, kDelay).sealed(), 0},
        {"output mixer of the family", wholeFile(1, 10, 6, 0, 36).sealed(), 0},
    };
    // 30 bytes of fixed part and one of checksum. Such a file is complete, as the "fixed part
    // only" row shows.
    ASSERT_EQ(header(2, 5, 5, 0, kDelay).sealed().size(), 31u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The entries pile up over the rows, so each row compares with the count just before it.
        const auto before = m.entries.size();
        const auto f = lib.getChildFile("in").getChildFile(juce::String(c.name) + ".blk");
        writeFile(f, c.bytes);
        juce::String text;
        EXPECT_EQ(import(f, &text), c.code);
        if (c.code == 0)
        {
            EXPECT_EQ(m.entries.size(), before + 1);
            EXPECT_TRUE(text.isEmpty());
        }
        else
        {
            EXPECT_EQ(m.entries.size(), before);
            // The text for code 8 names the model and firmware that made the file, so only its
            // start is compared here; the whole sentence is checked after the loop.
            if (c.code == 8)
                EXPECT_TRUE(text.startsWith(f.getFullPathName() + ": The block was saved using ")) << text;
            else
                EXPECT_EQ(text, f.getFullPathName() + ": " + BlockLibraryManager::importErrorMessage(c.code, nullptr));
        }
    }

    juce::String text;
    EXPECT_EQ(import(lib.getChildFile("missing.blk"), &text), 2);
    EXPECT_EQ(importBytes("newer", wholeFile(1, 10, 6, 1, kDelay).sealed(), &text), 8);
    // The minor number is shown with two digits: major 6 and minor 1 read as "6.01".
    EXPECT_TRUE(text.endsWith(": The block was saved using KR5 MK II firmware version 6.01 and is not compatible "
                              "with the connected device's firmware."))
        << text;
    EXPECT_EQ(BlockLibraryManager::importErrorMessage(0x42, nullptr), "Unknown error (0x42)");
}

// A file may stop after the fixed part. Everything after it then reads as empty, while the X/Y
// state, here 3, is still taken over.
TEST_F(BlockLibrary, AFileWithoutOptionalPartsHasEmptyNameAndNoData)
{
    ASSERT_EQ(importBytes("fixed", header(2, 5, 5, 0, kDelay, 3).sealed()), 0);
    auto* e = m.entries[0];
    EXPECT_TRUE(e->name.isEmpty());
    EXPECT_TRUE(e->extraText.isEmpty());
    EXPECT_TRUE(e->parameterData.isEmpty());
    EXPECT_EQ(e->modifiers.size(), 0);
    EXPECT_EQ(e->xyState, 3);
}

TEST_F(BlockLibrary, NamesWrittenByOlderVersionsReadAsLatin1)
{
    // "Grün" stored as Latin-1, and a name cut inside a UTF-8 character.
    EXPECT_EQ(importBytes("latin1", header(1, 5, 5, 0, kDelay).text("Gr\xfcn").sealed()), 0);
    // FC cannot occur in UTF-8, so the name is taken as Latin-1, where FC is U+00FC, or C3 BC in
    // UTF-8.
    EXPECT_EQ(m.entries.getLast()->name, juce::String(juce::CharPointer_UTF8("Gr\xc3\xbcn")));
    EXPECT_EQ(importBytes("cut", header(1, 5, 5, 0, kReverb).text("Gr\xc3").sealed()), 0);
    // A C3 with no byte after it is not valid UTF-8 either. Read as Latin-1 it becomes U+00C3,
    // which is C3 83 in UTF-8.
    EXPECT_EQ(m.entries.getLast()->name, juce::String(juce::CharPointer_UTF8("Gr\xc3\x83")));
}

TEST_F(BlockLibrary, HostileFilesAreRefusedWithoutReadingPastTheEnd)
{
    // Each call builds a new header, because the chained calls change the object they run on.
    const auto fixed = [] { return header(1, 5, 5, 0, kDelay); };
    const auto fixed2 = [] { return header(2, 5, 5, 0, kDelay); };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The checksums match, so only the length and count checks can refuse these files. A name at
    // offset 34 with length 0x7FFFFFF0 would end at 0x80000012, past the largest signed 32-bit
    // value. A count of 0x40000000 times 68 is 17 times 2^32, which is 0 in 32 bits. Where the
    // data is one byte short, as with 67 zeros for a record, the checksum byte must not be used to
    // make it up.
    const Case cases[] = {
        {"huge name length", fixed().le32(0x7FFFFFFF).raw("abc").sealed()},
        {"name length wrapping 32 bits", fixed().le32(0x7FFFFFF0).raw("abc").sealed()},
        {"name one byte too long", fixed().le32(4).raw("abc").sealed()},
        {"data length past the end", fixed().text("a").text("").le32(1000).raw("xyz").sealed()},
        {"negative data length", fixed().text("a").text("").le32(0x80000000).sealed()},
        {"huge version 1 count", fixed().text("a").text("").text("").le32(0x7FFFFFFF).zeros(68).sealed()},
        {"version 1 count times 68 wrapping", fixed().text("a").text("").text("").le32(0x40000000).sealed()},
        {"version 1 record over the checksum", fixed().text("a").text("").text("").le32(1).zeros(67).sealed()},
        {"huge version 2 count", fixed2().text("a").text("").text("").le32(0x7FFFFFFF).le16(1).le32(0).sealed()},
        {"version 2 modifier length past the end",
         fixed2().text("a").text("").text("").le32(1).le16(1).le32(0x7FFFFFFE).raw("x").sealed()},
        {"negative version 2 modifier length",
         fixed2().text("a").text("").text("").le32(1).le16(1).le32(0xFFFFFFFB).sealed()},
        {"version 2 modifier id cut", fixed2().text("a").text("").text("").le32(1).u8(1).sealed()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importBytes(c.name, c.bytes), 2);
    }
    EXPECT_EQ(m.entries.size(), 0);
}

// Checks the compatibility rule without files. An origin of the unit's family is measured against
// the unit's own firmware, so 5.2.0 passes on a 5.6.0 unit. With no unit, or another family, the
// table rows set the oldest firmware: 4.99 of model 5 is refused, and so is 18.3 of model 3, while
// 18.4 passes.
TEST_F(BlockLibrary, CompatibilityByFamilyFirmwareAndRows)
{
    struct Case
    {
        ConnectedDevice unit;
        BlockOrigin origin;
        int32_t type;
        int32_t code;
    };
    const Case cases[] = {
        {{0, 0, 0}, {5, 4, 99}, kDelay, 8}, // no unit: the rows decide
        {{0, 0, 0}, {5, 5, 0}, kDelay, 0},  {{0, 0, 0}, {0, 0, 0}, kDelay, 7}, {{0, 0, 0}, {16, 9, 0}, kDelay, 7},
        {{5, 6, 0}, {10, 6, 0}, 36, 0},                                        // same family: output mixer is fine
        {{5, 6, 0}, {10, 6, 1}, kDelay, 8}, {{5, 6, 0}, {5, 2, 0}, kDelay, 0}, // older firmware of the family is fine
        {{10, 5, 0}, {5, 5, 0}, kDelay, 0}, {{5, 6, 0}, {3, 18, 4}, 36, 9},    {{5, 6, 0}, {3, 18, 4}, kDelay, 0},
        {{5, 6, 0}, {3, 18, 3}, kDelay, 8}, {{5, 6, 0}, {8, 1, 0}, kDelay, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.unit.model) + " " + juce::String(c.origin.model) + " " +
                     juce::String(c.origin.firmwareMajor) + "." + juce::String(c.origin.firmwareMinor));
        m.connectedDevice = c.unit;
        uint8_t convert = 0;
        EXPECT_EQ(m.checkCompatibility(&c.origin, c.type, convert), c.code);
    }
    uint8_t convert = 0;
    EXPECT_EQ(m.checkCompatibility(nullptr, kDelay, convert), 7);

    BlockLibraryManager base{[] { return juce::String(); }};
    // The fourth value of the row, 1, is what checkCompatibility hands back through convert, even
    // though the older firmware makes it return 8.
    const CompatibleDevice rows[] = {{3, 18, 4, 1}, {-1, 0, 0, 0}};
    base.addCompatibleDevices(rows);
    const BlockOrigin older{3, 18, 3};
    EXPECT_EQ(base.checkCompatibility(&older, 36, convert), 8);
    EXPECT_EQ(convert, 1);
}

TEST_F(BlockLibrary, DuplicateNamesOfATypeAreNumbered)
{
    // Three files with the same name, type and id. The first keeps its name and the later ones get
    // (1) and (2); only the entries in memory change, so modified stays 0 and the next write
    // leaves the files alone.
    for (const char* file : {"a", "b", "c"})
        ASSERT_EQ(importBytes(file, wholeFile(1, 5, 5, 0, kDelay).sealed()), 0);
    ASSERT_EQ(importBytes("d", wholeFile(1, 5, 5, 0, kReverb).sealed()), 0);
    ASSERT_EQ(m.entries.size(), 4);
    EXPECT_EQ(m.entries[0]->name, "Crunch");
    EXPECT_EQ(m.entries[1]->name, "Crunch(1)");
    EXPECT_EQ(m.entries[2]->name, "Crunch(2)");
    EXPECT_EQ(m.entries[3]->name, "Crunch") << "another type keeps the name";
    EXPECT_EQ(m.entries[1]->modified, 0) << "the file keeps its old name";
    EXPECT_NE(m.entries[0]->uniqueId, m.entries[1]->uniqueId) << "copies get their own id in memory";
    EXPECT_EQ(m.entries[3]->serial, 4);
}

TEST_F(BlockLibrary, ReimportingAFileReplacesItsEntryOnlyWhenAccepted)
{
    const auto f = lib.getChildFile("in").getChildFile("a.blk");
    writeFile(f, wholeFile(1, 5, 5, 0, kDelay).sealed());
    ASSERT_EQ(import(f), 0);
    ASSERT_EQ(import(f), 0);
    ASSERT_EQ(m.entries.size(), 1);
    // The replacement takes a new serial, so a serial kept from before the second import no longer
    // finds this entry.
    EXPECT_EQ(m.entries[0]->serial, 2);
    EXPECT_EQ(m.entries[0]->name, "Crunch") << "the entry it replaces does not count as a duplicate";

    auto broken = wholeFile(1, 5, 5, 0, kDelay).sealed();
    // Flipping one bit of the checksum leaves the contents intact and makes the import fail with
    // 4.
    broken.back() ^= 1;
    writeFile(f, broken);
    EXPECT_EQ(import(f), 4);
    ASSERT_EQ(m.entries.size(), 1) << "a refused re-read keeps the entry";
    EXPECT_EQ(m.entries[0]->serial, 2);
}

TEST_F(BlockLibrary, RefusedFilesAreLoggedWithPathAndMessage)
{
    auto broken = wholeFile(1, 5, 5, 0, kDelay).sealed();
    broken.back() ^= 1;
    juce::String text;
    ASSERT_EQ(importBytes("broken", broken, &text), 4);
    ASSERT_EQ(importBytes("alien", wholeFile(1, 16, 1, 0, kDelay).sealed()), 7);
    EXPECT_TRUE(m.errorsLogged);

    const auto log = lib.getChildFile("block_library.log").loadFileAsString();
    const auto brokenPath = lib.getChildFile("in/broken.blk").getFullPathName();
    EXPECT_EQ(text, brokenPath + ": Not a valid block file (bad checksum)");
    EXPECT_TRUE(log.contains(text + "\r\n")) << log;
    EXPECT_TRUE(log.contains(lib.getChildFile("in/alien.blk").getFullPathName() +
                             ": The block's device Id did not match the connected device's Id.\r\n"));
    EXPECT_NE(log.indexOf("Log started: "), -1);
    // Two files were refused, so finding the first and last banner at the same place shows that
    // the second refusal did not write another.
    EXPECT_EQ(log.indexOf("Log started: "), log.lastIndexOf("Log started: ")) << "one banner per run";
}

// One writeEntry call saves all three new entries. A blank name becomes "unnamed" with an
// 8-character and a 6-character time part, and the colon is dropped from "a:b", which makes it
// collide with "ab" and pushes the second file to "ab(2).blk".
TEST_F(BlockLibrary, NewFilesAreNamedAfterTypeNameAndTimeAndNeverOverwriteAnother)
{
    auto* blank = m.newEntry(kDelay);
    blank->name = "   ";
    auto* custom = m.newEntry(kReverb);
    custom->name = "a:b";
    custom->folder = "My Stuff";
    // Without the time part the two names come out equal, which the collision check below needs.
    custom->addTimeStamp = 0;
    auto* twin = m.newEntry(kReverb);
    twin->name = "ab";
    twin->folder = "My Stuff";
    twin->addTimeStamp = 0;
    ASSERT_TRUE(m.writeEntry());

    const juce::File blankFile(blank->filePath);
    EXPECT_EQ(blankFile.getParentDirectory(), lib.getChildFile("Delay"));
    EXPECT_TRUE(blankFile.getFileName().matchesWildcard("unnamed_????????_??????.blk", false))
        << blankFile.getFileName();
    EXPECT_EQ(custom->filePath, lib.getChildFile("My Stuff/ab.blk").getFullPathName());
    EXPECT_EQ(twin->filePath, lib.getChildFile("My Stuff/ab(2).blk").getFullPathName());
    for (auto* e : m.entries)
        EXPECT_EQ(e->modified, 0);
}

TEST_F(BlockLibrary, AnExistingFileIsRewrittenInPlaceBesideANewOne)
{
    auto* old = m.newEntry(kDelay);
    old->name = "Old";
    ASSERT_TRUE(m.writeEntry());
    const auto oldPath = old->filePath;

    auto* fresh = m.newEntry(kDelay);
    fresh->name = "Fresh";
    m.entries.swap(0, 1); // the new entry first
    old->name = "Renamed";
    // Assigning name does not mark the entry, so modified has to be set by hand for writeEntry to
    // pick it up. The file keeps its path even though the name changed.
    old->modified = 1;
    ASSERT_TRUE(m.writeEntry());
    EXPECT_EQ(old->filePath, oldPath);

    Kr5BlockLibraryManager reader{[this] { return lib.getFullPathName(); }};
    reader.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    int32_t code = -1;
    juce::String text;
    ASSERT_NE(reader.importFile(oldPath, code, text), 0) << text;
    EXPECT_EQ(reader.entries[0]->name, "Renamed");
    EXPECT_TRUE(juce::File(fresh->filePath).existsAsFile());
}

TEST_F(BlockLibrary, AFailedWriteKeepsTheEntryModifiedAndSaysSo)
{
    const auto obstacle = lib.getChildFile("Delay");
    // A plain file where the folder "Delay" must go makes the write fail without changing any
    // permissions.
    ASSERT_TRUE(obstacle.replaceWithText("not a folder"));
    auto* e = m.newEntry(kDelay);
    e->name = "Lead";

    EXPECT_FALSE(m.writeEntry());
    EXPECT_EQ(e->modified, 1);
    // The path stays empty until a write succeeds, so the second try below still treats the entry
    // as new.
    EXPECT_TRUE(e->filePath.isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Block Library Write|")) << warnings[0];

    ASSERT_TRUE(obstacle.deleteFile());
    EXPECT_TRUE(m.writeEntry());
    EXPECT_EQ(e->modified, 0);
    EXPECT_TRUE(juce::File(e->filePath).existsAsFile());
}

TEST_F(BlockLibrary, NothingIsWrittenOrDeletedOutsideTheLibraryFolder)
{
    // A folder name that climbs out of the library is refused.
    auto* climber = m.newEntry(kDelay);
    climber->name = "Escape";
    climber->folder = "..";
    EXPECT_FALSE(m.writeEntry());
    EXPECT_EQ(climber->modified, 1);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(tmp.get().findChildFiles(juce::File::findFiles, false, "*.blk").size(), 0);
    // writeEntry tries every modified entry. Left in the list, this one would fail again and make
    // the later write return false.
    m.removeEntry(climber->uniqueId, false);

    // Entries pointing at a file elsewhere (the library folder setting
    // changed): removing one leaves that file alone, and writing one makes a
    // new file in the library.
    const auto elsewhere = tmp.child("old library/Delay/Keep.blk");
    const auto original = wholeFile(1, 5, 5, 0, kDelay, "Keep").sealed();
    writeFile(elsewhere, original);
    auto* gone = m.newEntry(kDelay);
    gone->filePath = elsewhere.getFullPathName();
    gone->modified = 0;
    // True means the entry was found and taken out, not that its file was deleted.
    ASSERT_TRUE(m.removeEntry(gone->uniqueId, true));
    EXPECT_TRUE(elsewhere.existsAsFile());

    auto* e = m.newEntry(kDelay);
    e->name = "Keep";
    e->filePath = elsewhere.getFullPathName();
    ASSERT_TRUE(m.writeEntry());
    EXPECT_TRUE(juce::File(e->filePath).isAChildOf(lib));
    juce::MemoryBlock still;
    ASSERT_TRUE(elsewhere.loadFileAsData(still));
    EXPECT_EQ(bytesOf(still), original);
}

TEST_F(BlockLibrary, ADroppedFileJoinsTheLibraryAsACopy)
{
    const auto dropped = tmp.child("Downloads/Lead.blk");
    const auto bytes = wholeFile(1, 5, 5, 0, kDelay, "Lead").sealed();
    writeFile(dropped, bytes);

    // The file lies outside the library, so importing it copies it to "Delay/Lead.blk", byte for
    // byte, and the entry points at the copy. The second import finds that copy and adds nothing.
    ASSERT_EQ(import(dropped), 0);
    ASSERT_EQ(import(dropped), 0);
    ASSERT_EQ(m.entries.size(), 1) << "the copy already in the library stands for the dropped file";
    const juce::File copy(m.entries[0]->filePath);
    EXPECT_EQ(copy, lib.getChildFile("Delay/Lead.blk"));
    juce::MemoryBlock copied;
    ASSERT_TRUE(copy.loadFileAsData(copied));
    EXPECT_EQ(bytesOf(copied), bytes);

    ASSERT_TRUE(m.removeEntry(m.entries[0]->uniqueId, true));
    EXPECT_FALSE(copy.exists());
    EXPECT_TRUE(dropped.existsAsFile());
    EXPECT_EQ(m.entries.size(), 0);
    // A new Uuid matches no entry, so there is nothing to remove.
    EXPECT_FALSE(m.removeEntry(juce::Uuid(), true));
}

// startLibraryRead only prepares the read; each readNextLibraryFile call then handles one file and
// returns false when none is left.
TEST_F(BlockLibrary, ALibraryReadImportsEveryBlockFileBelowTheFolder)
{
    writeFile(lib.getChildFile("Delay/a.blk"), wholeFile(1, 5, 5, 0, kDelay, "A").sealed());
    writeFile(lib.getChildFile("Reverb/deeper/b.blk"), wholeFile(1, 5, 5, 0, kReverb, "B").sealed());
    writeFile(lib.getChildFile(".hidden.blk"), wholeFile(1, 5, 5, 0, kReverb, "C").sealed());
    writeFile(lib.getChildFile("bad.blk"), {1, 2, 3});
    ASSERT_TRUE(lib.getChildFile("notes.txt").replaceWithText("x"));
    // This unsaved entry and the serial of 40 must both be gone after the start: serials begin at
    // 1 again, and three accepted files leave 4 as the next.
    m.newEntry(kDelay);
    m.nextSerial = 40;

    m.startLibraryRead();
    EXPECT_EQ(m.entries.size(), 0);
    int steps = 0;
    while (m.readNextLibraryFile())
        ++steps;
    // The refused file counts as a step too. The hidden file and the one two folders down are
    // found, while notes.txt is passed over.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(m.entries.size(), 3);
    EXPECT_EQ(m.nextSerial, 4);
    EXPECT_TRUE(m.errorsLogged);
    EXPECT_FALSE(m.readNextLibraryFile());

    lib.getChildFile("bad.blk").deleteFile();
    m.startLibraryRead();
    EXPECT_FALSE(m.errorsLogged);
}

TEST_F(BlockLibrary, SymbolicLinksBelowTheLibraryAreNeitherFollowedNorWrittenThrough)
{
    writeFile(lib.getChildFile("Delay/a.blk"), wholeFile(1, 5, 5, 0, kDelay, "A").sealed());
    const auto outside = tmp.child("outside");
    const auto outsideFile = outside.getChildFile("x.blk");
    writeFile(outsideFile, wholeFile(1, 5, 5, 0, kDelay, "X").sealed());
    // The object is the target and the argument is the link, so "Delay/loop" points back at the
    // library folder itself.
    ASSERT_TRUE(lib.createSymbolicLink(lib.getChildFile("Delay/loop"), true)) << "a cycle";
    ASSERT_TRUE(outside.createSymbolicLink(lib.getChildFile("Outside"), true));
    ASSERT_TRUE(outsideFile.createSymbolicLink(lib.getChildFile("Delay/linked.blk"), true));

    m.startLibraryRead();
    int steps = 0;
    // The limit of 100 makes a walk caught in the cycle fail the test instead of running forever.
    while (m.readNextLibraryFile() && steps < 100)
        ++steps;
    EXPECT_LT(steps, 100) << "the walk ends";
    ASSERT_EQ(m.entries.size(), 1);
    EXPECT_EQ(m.entries[0]->name, "A");

    // Neither a write into the linked folder nor a delete through it.
    auto* e = m.newEntry(kDelay);
    e->name = "Escape";
    e->folder = "Outside";
    EXPECT_FALSE(m.writeEntry());
    EXPECT_EQ(outside.getNumberOfChildFiles(juce::File::findFiles), 1);
    auto* linked = m.newEntry(kDelay);
    // The path reads as if it were inside the library, but it leads through the link to the file
    // outside. The entry goes, and the file has to stay.
    linked->filePath = lib.getChildFile("Outside/x.blk").getFullPathName();
    linked->modified = 0;
    ASSERT_TRUE(m.removeEntry(linked->uniqueId, true));
    EXPECT_TRUE(outsideFile.existsAsFile());
}

TEST_F(BlockLibrary, AFileWhoseNameIsNotUtf8IsLoggedAndSkipped)
{
    writeFile(lib.getChildFile("Delay/a.blk"), wholeFile(1, 5, 5, 0, kDelay, "A").sealed());
    // 60 overlong forms of 'A', named with the system's own call.
    std::string name = lib.getChildFile("Delay").getFullPathName().toStdString() + "/";
    // Each pair is an overlong form, so no valid UTF-8 string can spell this path. The real name
    // is 124 bytes long with its ending.
    for (int i = 0; i < 60; ++i)
        name += "\xC1\x81";
    name += ".blk";
    const auto bytes = wholeFile(1, 5, 5, 0, kDelay, "Hidden").sealed();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    ::close(fd);

    m.startLibraryRead();
    int steps = 0;
    while (m.readNextLibraryFile() && steps < 100)
        ++steps;
    ASSERT_EQ(m.entries.size(), 1);
    EXPECT_EQ(m.entries[0]->name, "A");
    EXPECT_TRUE(m.errorsLogged);
    const auto log = lib.getChildFile("block_library.log").loadFileAsString();
    // The log writes the bad bytes as escapes, so the exact file name can still be read from it.
    EXPECT_TRUE(log.contains("\"" + lib.getChildFile("Delay").getFullPathName() + "/\\xC1\\x81")) << log;
    EXPECT_TRUE(log.contains("its name is not valid UTF-8")) << log;
}

// Only links below the library folder are skipped; the folder itself may be one. Entry paths keep
// the link's spelling and are not resolved to the real folder.
TEST_F(BlockLibrary, ALibraryFolderThatIsItselfALinkIsReadThroughIt)
{
    writeFile(lib.getChildFile("Delay/a.blk"), wholeFile(1, 5, 5, 0, kDelay, "A").sealed());
    const auto linked = tmp.child("linked-library");
    ASSERT_TRUE(lib.createSymbolicLink(linked, true));
    Kr5BlockLibraryManager viaLink{[linked] { return linked.getFullPathName(); }};
    viaLink.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    viaLink.connectedDevice = {5, 6, 0};

    viaLink.startLibraryRead();
    while (viaLink.readNextLibraryFile())
    {
    }
    ASSERT_EQ(viaLink.entries.size(), 1);
    EXPECT_EQ(viaLink.entries[0]->filePath, linked.getChildFile("Delay/a.blk").getFullPathName());
    EXPECT_FALSE(viaLink.errorsLogged);
}

TEST_F(BlockLibrary, NewEntriesAndLoadedEntries)
{
    // Type 0 yields no entry, and it uses up no serial either, as the next entry still gets 1.
    EXPECT_EQ(m.newEntry(0), nullptr);
    EXPECT_EQ(m.entries.size(), 0);
    auto* e = m.newEntry(kDelay);
    EXPECT_EQ(e->serial, 1);
    EXPECT_EQ(e->model, 5);
    EXPECT_EQ(e->firmwareMajor, 6);
    EXPECT_EQ(e->modified, 1);
    EXPECT_EQ(m.newEntry(kDelay)->serial, 2);
    EXPECT_NE(m.entries[0]->uniqueId, m.entries[1]->uniqueId);

    m.setLoadedEntry(112, 1);
    m.setLoadedEntry(110, 2);
    // There is one record for each block, kept in order of block id. This second call for 112
    // replaces serial 1 with 2 instead of adding a third record, and 110 comes first although it
    // was set later.
    m.setLoadedEntry(112, 2);
    ASSERT_EQ(m.loadedEntries.size(), 2);
    EXPECT_EQ(m.loadedEntries[0]->blockId, 110);
    EXPECT_EQ(m.loadedEntries[1]->blockId, 112);
    EXPECT_EQ(m.loadedEntries[1]->serial, 2);
    EXPECT_EQ(m.loadedEntries[1]->flag, 1);
}
