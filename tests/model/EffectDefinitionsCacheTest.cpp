/*
 * Tests the cache file of effect definitions, from its byte layout to the decision whether to use
 * it. Images come from buildFileImage or from a small byte writer that lays them out by hand, so
 * writer and reader are both held against a separate copy of the layout. parseFileImage gets
 * whole, cut, altered and miscounted images and must either fill a catalogue or leave it alone.
 * The fixture at the end uses a real file and an effect manager, whose catalogue may be replaced
 * only if the file is sound and its model and firmware match.
 */
#include "TestSupport.h"

#include "model/EffectDefinitionsCache.h"
#include "model/Kr5EffectManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Outcome = EffectDefinitionsCache::Outcome;

// Comparing bits is stricter than ==: it tells 0.0 from -0.0 and lets a NaN equal itself. It also
// turns a float into the integer that le32 takes.
uint32_t bitsOf(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Cache bytes laid out by hand, field by field, independent of the writer
// under test.
struct Bytes
{
    juce::MemoryOutputStream out;

    // The stream writes little-endian on any host. The cast keeps the low 16 bits, so a model of
    // 0x105 still goes out whole, as 05 01.
    Bytes& le16(uint32_t v)
    {
        out.writeShort((short) v);
        return *this;
    }
    Bytes& le32(uint32_t v)
    {
        out.writeInt((int) v);
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        out.write(s.data(), s.size());
        return *this;
    }
    // Has to be the last call on an image. It changes the stream, so sealing twice would add a
    // second checksum that covers the first.
    std::vector<uint8_t> sealed()
    {
        // The argument is worked out before le32 writes, so the checksum does not cover itself.
        le32(EffectDefinitionsCache::checksum(out.getData(), out.getDataSize()));
        return plain();
    }
    std::vector<uint8_t> plain() const
    {
        const auto* first = static_cast<const uint8_t*>(out.getData());
        return std::vector<uint8_t>(first, first + out.getDataSize());
    }
};

juce::MemoryBlock blockOf(const std::vector<uint8_t>& bytes)
{
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// The fields of a one-type, one-definition file that the rows below bend.
struct Layout
{
    // The defaults agree with the bytes appendRecords writes. Changing a count or a length makes
    // that number disagree with the bytes behind it, which stay the same.
    int32_t typeCount = 1;
    int32_t definitionTotal = 1;
    int32_t definitionCount = 1;
    int32_t labelCount = 1;
    int32_t labelLength = 3;
    int32_t auxiliaryCount = 2;
    uint32_t model = 5;
    uint32_t version = 1;
};

// The records as they stand inside the envelope: Delay (8), parameter 2,
// flags 0x30, 0 to 10 in steps of 0.5, further property 1.0f, label "Dig",
// auxiliary value 7 and entries {1, -2}.
void appendRecords(Bytes& r, const Layout& l)
{
    // The type takes 8 bytes for block type and definition count. Its definition adds 22 bytes of
    // fixed fields, 11 for the label count, length and text, and 14 for the auxiliary part, 55 in
    // all.
    r.le32(8).le32((uint32_t) l.definitionCount);
    r.le16(2).le32(0x30).le32(bitsOf(0.0f)).le32(bitsOf(10.0f)).le32(bitsOf(0.5f)).le32(bitsOf(1.0f));
    // Three bytes of text follow whatever labelLength says. With a length of 2, the g would slip
    // into the auxiliary value and the next four bytes, 00 02 00 00, would pass for a count of
    // 512.
    r.le32((uint32_t) l.labelCount).le32((uint32_t) l.labelLength).raw("Dig");
    r.le16(7).le32((uint32_t) l.auxiliaryCount).le32(1).le32((uint32_t) -2);
}

std::vector<uint8_t> fileOf(const Layout& l = {})
{
    Bytes f;
    // The envelope takes 28 bytes: an eight-byte mark, format version, model, firmware major and
    // minor, number of types, and the total of definitions over all types. With 55 bytes of
    // records and a four-byte checksum the default file has 87.
    f.raw("KR5EDEFS").le16(l.version).le16(l.model).le32(1).le32(2);
    f.le32((uint32_t) l.typeCount).le32((uint32_t) l.definitionTotal);
    appendRecords(f, l);
    return f.sealed();
}

ParameterDefinition* addDefinition(EffectTypeDefinition& type, int16_t id, int32_t flags, float lo, float hi,
                                   float scale, int32_t fifth)
{
    auto* d = type.addParameter(id);
    d->flags = flags;
    d->minimum = lo;
    d->maximum = hi;
    d->displayScale = scale;
    // Held as an integer, so callers that mean a float pass its bits.
    d->fifthWord = fifth;
    return d;
}

// Three types: one with labels (one of them not ASCII) and auxiliary data,
// one with no definitions, and the Looper's position.
void fillSample(juce::OwnedArray<EffectTypeDefinition>& types)
{
    auto* delay = types.add(new EffectTypeDefinition());
    delay->blockType = 8;
    auto* model = addDefinition(*delay, 0, 0x30, 0.0f, 3.0f, 1.0f, (int32_t) bitsOf(1.0f));
    // The accented label has more bytes than characters, and the empty one must come back as a
    // label of length 0 instead of vanishing.
    model->valueLabels = {"Digital", "Analog", juce::String::fromUTF8("Cr\xc3\xa8me"), ""};
    model->cacheShort = -3;
    model->cacheList = {1, -2, INT_MAX};
    // As a float, 0xFFFF0000 would be a NaN, so the word has to travel as plain bits to come back
    // unchanged.
    addDefinition(*delay, 26, 0x10, -12.5f, 12.5f, 0.1f, (int32_t) 0xFFFF0000u);
    auto* reverb = types.add(new EffectTypeDefinition());
    reverb->blockType = 7;
    auto* looper = types.add(new EffectTypeDefinition());
    looper->blockType = BLOCKTYPE_LOOPER;
    // 0xF000 becomes -4096 in a signed 16-bit id, so an id with the top bit set goes through the
    // file as well.
    addDefinition(*looper, (int16_t) 0xF000, 3, 0.0f, 127.0f, 1.0f, (int32_t) bitsOf(1.0f));
}

// A failed ASSERT returns from this helper only, and the calling test goes on. The sizes are
// asserted first because the loops index both catalogues alike.
void expectSameCatalogue(const juce::OwnedArray<EffectTypeDefinition>& read,
                         const juce::OwnedArray<EffectTypeDefinition>& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < read.size(); ++i)
    {
        const auto& r = *read[i];
        const auto& w = *written[i];
        EXPECT_EQ(r.blockType, w.blockType);
        ASSERT_EQ(r.parameters.size(), w.parameters.size()) << "type " << w.blockType;
        for (int k = 0; k < r.parameters.size(); ++k)
        {
            const auto& a = *r.parameters[k];
            const auto& b = *w.parameters[k];
            EXPECT_EQ(a.paramId, b.paramId);
            EXPECT_EQ(a.flags, b.flags);
            EXPECT_EQ(bitsOf(a.minimum), bitsOf(b.minimum));
            EXPECT_EQ(bitsOf(a.maximum), bitsOf(b.maximum));
            EXPECT_EQ(bitsOf(a.displayScale), bitsOf(b.displayScale));
            EXPECT_EQ(a.fifthWord, b.fifthWord);
            EXPECT_EQ(a.valueLabels, b.valueLabels);
            EXPECT_EQ(a.cacheShort, b.cacheShort);
            EXPECT_EQ(a.cacheList, b.cacheList);
            EXPECT_EQ(a.fromUnit, 0) << "marked as read from the file";
        }
    }
}
} // namespace

TEST(EffectDefinitionsCache, EachModelHasItsOwnFileInTheFolder)
{
    // The model id is written as two lowercase hexadecimal digits, so 10 gives 0a. A slash at the
    // end of the folder makes no difference.
    EXPECT_EQ(EffectDefinitionsCache::getFile("/defs", 5).getFullPathName(), "/defs/effectDefinitions_05.cache");
    EXPECT_EQ(EffectDefinitionsCache::getFile("/defs/", 10).getFullPathName(), "/defs/effectDefinitions_0a.cache");
    EXPECT_EQ(EffectDefinitionsCache::getFile("defs/", 5), juce::File()) << "a relative folder names no file";
    EXPECT_EQ(EffectDefinitionsCache::getFile("", 5), juce::File());
}

TEST(EffectDefinitionsCache, ACatalogueComesBackAsItWasWritten)
{
    juce::OwnedArray<EffectTypeDefinition> types;
    fillSample(types);
    // Set to 1 before writing, while expectSameCatalogue wants 0 in what was read: the mark must
    // not come back from the file.
    types[0]->parameters[1]->fromUnit = 1;

    DefinitionsCatalogue read;
    ASSERT_EQ(EffectDefinitionsCache::parseFileImage(EffectDefinitionsCache::buildFileImage(10, 16, 4, types), read),
              Outcome::used);
    EXPECT_EQ(read.modelId, 10);
    EXPECT_EQ(read.firmwareMajor, 16);
    EXPECT_EQ(read.firmwareMinor, 4);
    expectSameCatalogue(read.types, types);

    // A catalogue without types is valid, not damaged.
    DefinitionsCatalogue empty;
    ASSERT_EQ(EffectDefinitionsCache::parseFileImage(
                  EffectDefinitionsCache::buildFileImage(5, 1, 2, juce::OwnedArray<EffectTypeDefinition>()), empty),
              Outcome::used);
    EXPECT_TRUE(empty.types.isEmpty());
}

TEST(EffectDefinitionsCache, TheRecordsStandFieldByFieldInsideTheEnvelope)
{
    juce::OwnedArray<EffectTypeDefinition> types;
    auto* delay = types.add(new EffectTypeDefinition());
    delay->blockType = 8;
    auto* d = addDefinition(*delay, 2, 0x30, 0.0f, 10.0f, 0.5f, (int32_t) bitsOf(1.0f));
    d->valueLabels = {"Dig"};
    d->cacheShort = 7;
    d->cacheList = {1, -2};

    const auto image = EffectDefinitionsCache::buildFileImage(5, 1, 2, types);
    // The bytes made by hand serve as the writer's expected output and then as the reader's input,
    // so the two cannot agree on a wrong layout between themselves.
    const auto expected = fileOf();
    EXPECT_EQ(
        std::vector<uint8_t>((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()),
        expected);

    DefinitionsCatalogue read;
    ASSERT_EQ(EffectDefinitionsCache::parseFileImage(blockOf(expected), read), Outcome::used);
    ASSERT_EQ(read.types.size(), 1);
    ASSERT_EQ(read.types[0]->parameters.size(), 1);
    EXPECT_EQ(read.types[0]->parameters[0]->maximum, 10.0f);
    EXPECT_EQ(read.types[0]->parameters[0]->valueLabels, juce::StringArray({"Dig"}));
}

TEST(EffectDefinitionsCache, EveryCutAndEveryFlippedBitIsRefusedAndLeavesTheCatalogueAlone)
{
    juce::OwnedArray<EffectTypeDefinition> types;
    fillSample(types);
    const auto image = EffectDefinitionsCache::buildFileImage(5, 1, 2, types);
    const auto* bytes = static_cast<const uint8_t*>(image.getData());

    // These values stand for a catalogue already filled; a refusal must leave them in place.
    const auto untouched = [](const DefinitionsCatalogue& c)
    { return c.modelId == 99 && c.firmwareMajor == -1 && c.types.size() == 1; };
    const auto refused = [&](const juce::MemoryBlock& damaged)
    {
        DefinitionsCatalogue out;
        out.modelId = 99;
        out.firmwareMajor = -1;
        out.types.add(new EffectTypeDefinition());
        // Any outcome other than used passes here; which one it is stays open.
        return EffectDefinitionsCache::parseFileImage(damaged, out) != Outcome::used && untouched(out);
    };

    // Runs from the empty block to one byte short of the whole.
    for (size_t cut = 0; cut < image.getSize(); ++cut)
        EXPECT_TRUE(refused(juce::MemoryBlock(bytes, cut))) << "cut at " << cut;
    // Flips one bit at a time, bit 13 being bit 5 of byte 1. The range takes in the stored
    // checksum itself.
    for (size_t bit = 0; bit < image.getSize() * 8; ++bit)
    {
        juce::MemoryBlock flipped(image);
        static_cast<uint8_t*>(flipped.getData())[bit / 8] ^= (uint8_t) (1u << (bit % 8));
        EXPECT_TRUE(refused(flipped)) << "bit " << bit;
    }
    auto longer = image;
    longer.append("\0", 1);
    EXPECT_TRUE(refused(longer)) << "a byte more";
}

TEST(EffectDefinitionsCache, CountsAndLengthsThatDoNotFitAreRefusedEvenUnderAValidChecksum)
{
    // Reads the unaltered layout first. Once that is accepted, a refusal below comes from the
    // field its row changes.
    DefinitionsCatalogue sound;
    ASSERT_EQ(EffectDefinitionsCache::parseFileImage(blockOf(fileOf()), sound), Outcome::used);

    struct Row
    {
        const char* what;
        Layout layout;
        Outcome expected;
    };
    // Gives each row a fresh default Layout, so that changes do not add up.
    const auto with = [](auto change)
    {
        Layout l;
        change(l);
        return l;
    };
    // fileOf seals after the change, so the checksum matches and the number itself must be caught.
    // Two labels announced, for example, would turn the bytes 07 00 02 00 into a label length of
    // 131079. Model 0x105 has 5 as its low byte and must not be cut down to it.
    const Row rows[] = {
        {"huge type count", with([](Layout& l) { l.typeCount = INT_MAX; }), Outcome::damaged},
        {"negative type count", with([](Layout& l) { l.typeCount = -1; }), Outcome::damaged},
        {"one type more than there is", with([](Layout& l) { l.typeCount = 2; }), Outcome::damaged},
        {"bytes after the last type", with([](Layout& l) { l.typeCount = 0; }), Outcome::damaged},
        {"huge definition total", with([](Layout& l) { l.definitionTotal = INT_MAX; }), Outcome::damaged},
        {"negative definition total", with([](Layout& l) { l.definitionTotal = INT_MIN; }), Outcome::damaged},
        {"definition total too small", with([](Layout& l) { l.definitionTotal = 0; }), Outcome::damaged},
        {"definition total too large", with([](Layout& l) { l.definitionTotal = 2; }), Outcome::damaged},
        {"huge definition count", with([](Layout& l) { l.definitionCount = INT_MAX; }), Outcome::damaged},
        {"negative definition count", with([](Layout& l) { l.definitionCount = -1; }), Outcome::damaged},
        {"huge label count", with([](Layout& l) { l.labelCount = INT_MAX; }), Outcome::damaged},
        {"negative label count", with([](Layout& l) { l.labelCount = -1; }), Outcome::damaged},
        {"one label more than there is", with([](Layout& l) { l.labelCount = 2; }), Outcome::damaged},
        {"huge label length", with([](Layout& l) { l.labelLength = INT_MAX; }), Outcome::damaged},
        {"negative label length", with([](Layout& l) { l.labelLength = -3; }), Outcome::damaged},
        {"label longer than its bytes", with([](Layout& l) { l.labelLength = 40; }), Outcome::damaged},
        {"label shorter than its bytes", with([](Layout& l) { l.labelLength = 2; }), Outcome::damaged},
        {"huge auxiliary count", with([](Layout& l) { l.auxiliaryCount = INT_MAX; }), Outcome::damaged},
        {"negative auxiliary count", with([](Layout& l) { l.auxiliaryCount = -1; }), Outcome::damaged},
        {"auxiliary count too small", with([](Layout& l) { l.auxiliaryCount = 1; }), Outcome::damaged},
        {"model id beyond a byte", with([](Layout& l) { l.model = 0x105; }), Outcome::damaged},
        {"a format this program does not write", with([](Layout& l) { l.version = 3; }), Outcome::notOurs},
    };
    for (const auto& row : rows)
    {
        DefinitionsCatalogue out;
        EXPECT_EQ(EffectDefinitionsCache::parseFileImage(blockOf(fileOf(row.layout)), out), row.expected) << row.what;
        EXPECT_TRUE(out.types.isEmpty()) << row.what;
    }
}

namespace
{
// A file with no envelope: firmware, record version 3 and the records
// straight away.
std::vector<uint8_t> bareFile()
{
    // Version 3 stands at byte 8, where the envelope keeps its own version, but the eight bytes
    // before it are firmware numbers instead of the mark. No checksum follows the records.
    Bytes f;
    f.le32(1).le32(2).le16(3).le32(1);
    appendRecords(f, Layout());
    return f.plain();
}

class EffectDefinitionsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Block type 99 is not in the files written here, so finding it afterwards shows that the
        // catalogue was not replaced.
        auto* kept = effects.addEffectType(99);
        kept->addParameter(1);
        effects.firmwareMajor = 1;
        effects.firmwareMinor = 2;
    }

    // The path is tied to model 5, so read(10) opens the same file and only the expected model
    // differs.
    juce::File file() const { return EffectDefinitionsCache::getFile(tmp.get().getFullPathName(), 5); }
    void write(const std::vector<uint8_t>& bytes) const
    {
        // ASSERT_TRUE returns without a value on failure, so this method has to be void.
        ASSERT_TRUE(file().replaceWithData(bytes.data(), bytes.size()));
    }
    bool keptAsItWas() const
    {
        return effects.effectTypes.size() == 1 && effects.effectTypes[0]->blockType == 99 &&
               effects.firmwareMajor == 1 && effects.firmwareMinor == 2;
    }
    // The defaults match what fileOf writes, so a call names only what should differ.
    Outcome read(uint8_t model = 5, int32_t major = 1, int32_t minor = 2)
    {
        return EffectDefinitionsCache::readInto(file(), model, major, minor, effects);
    }

    TempFolder tmp;
    Kr5EffectManager effects;
};
} // namespace

TEST_F(EffectDefinitionsFile, OnlyASoundFileOfThisModelAndFirmwareReplacesTheCatalogue)
{
    EXPECT_EQ(read(), Outcome::missing);
    EXPECT_TRUE(keptAsItWas());

    write(fileOf());
    // The mismatches come before the successful read, because that one replaces the catalogue
    // keptAsItWas looks for.
    EXPECT_EQ(read(10), Outcome::otherModel);
    EXPECT_EQ(read(5, 1, 3), Outcome::otherFirmware);
    EXPECT_EQ(read(5, 2, 2), Outcome::otherFirmware);
    EXPECT_TRUE(keptAsItWas());

    EXPECT_EQ(read(), Outcome::used);
    ASSERT_EQ(effects.effectTypes.size(), 1);
    EXPECT_EQ(effects.effectTypes[0]->blockType, 8);
    EXPECT_EQ(effects.firmwareMajor, 1);
    EXPECT_EQ(effects.firmwareMinor, 2);
}

TEST_F(EffectDefinitionsFile, AFileWithoutTheEnvelopeIsNotRead)
{
    write(bareFile());
    EXPECT_EQ(read(), Outcome::notOurs);
    EXPECT_TRUE(keptAsItWas());
}

TEST_F(EffectDefinitionsFile, AFolderInPlaceOfTheFileIsNoFileAndAnOversizedFileIsNotLoaded)
{
    ASSERT_TRUE(file().createDirectory().wasOk());
    EXPECT_EQ(read(), Outcome::missing);
    // The folder has to go before write can put a file at the same path.
    ASSERT_TRUE(file().deleteRecursively());

    // Starts as a sound file and is then grown to one byte over the limit.
    write(fileOf());
    // Sparse: the size is checked before anything is loaded.
    std::filesystem::resize_file(file().getFullPathName().toStdString(), EffectDefinitionsCache::maxFileBytes + 1);
    EXPECT_EQ(read(), Outcome::damaged);
    EXPECT_TRUE(keptAsItWas());
}
