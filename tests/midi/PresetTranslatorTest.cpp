/*
 * Checks PresetTranslator from end to end: images are built byte by byte, written as SysEx frames,
 * read back, moved between models and compared. Of the helpers, patternImage makes an image,
 * dumpOf writes it, framesOf splits the dump so that single frames can be edited, and fileOf joins
 * them again. A translator holds a source image, filled by readSysEx or initDefault, and a
 * destination image, filled by translate or setDestination and written by writeSysEx, so the calls
 * must come in that order. Failures are compared as a pair of reason and stage.
 */
#include "TestSupport.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Bytes = std::vector<uint8_t>;
using Frames = std::vector<Bytes>;

uint16_t wordAt(const juce::MemoryBlock& image, size_t offset)
{
    return ByteReader(image).le16((int64_t) offset);
}

// Stores the low byte first, matching le16 in wordAt. There is no bounds check, so offset + 1 must
// lie inside the image.
void putWord(Bytes& image, size_t offset, uint16_t value)
{
    image[offset] = (uint8_t) (value & 0xFF);
    image[offset + 1] = (uint8_t) (value >> 8);
}

// The name takes 32 words at bytes 4 to 67, so the image needs at least 68 bytes. Short names are
// padded with blanks and words after the 32nd are dropped.
void putName(Bytes& image, const std::vector<uint16_t>& nameWords)
{
    for (size_t i = 0; i < 32; ++i)
        putWord(image, 4 + 2 * i, i < nameWords.size() ? nameWords[i] : 0x0020);
}

std::vector<uint16_t> nameWordsOf(const char* text)
{
    std::vector<uint16_t> words;
    // The cast to uint8_t keeps a character above 0x7F from being sign-extended where char is
    // signed: 0xE9 must become 0x00E9, not 0xFFE9.
    for (const char* c = text; *c != 0; ++c)
        words.push_back((uint8_t) *c);
    return words;
}

// A preset image with a name and a different value in every data word.
Bytes patternImage(size_t size, const char* name)
{
    // Word 1 at byte 2 stays zero, which for model 3 means that the image isn't compressed.
    Bytes image(size, 0);
    putWord(image, 0, 0x0100);
    putName(image, nameWordsOf(name));
    // The multiplier is odd, so offsets below 65536 give distinct words and a word that lands in
    // the wrong place can't go unnoticed.
    for (size_t o = 68; o + 1 < size; o += 2)
        putWord(image, o, (uint16_t) (o * 40503u + 17));
    return image;
}

juce::MemoryBlock blockOfBytes(const Bytes& b)
{
    return juce::MemoryBlock(b.data(), b.size());
}

// Hands the image over as the destination directly, without translate, so the dump carries exactly
// these bytes even if their size is unusual for the model.
juce::MemoryBlock dumpOf(const Bytes& image, uint8_t model, uint16_t high = 0, uint16_t low = 0)
{
    PresetTranslator t;
    t.setDestination(blockOfBytes(image), model);
    t.setLocation(high, low);
    juce::MemoryBlock out;
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(t.writeSysEx(out));
    return out;
}

// Payload bytes are 7-bit, so every F7 of our own dumps ends a frame.
Frames framesOf(const juce::MemoryBlock& file)
{
    Frames frames;
    Bytes current;
    for (auto b : bytesOf(file))
    {
        current.push_back(b);
        if (b == 0xF7)
        {
            frames.push_back(current);
            current.clear();
        }
    }
    // Bytes left over here would mean that the dump doesn't end with F7.
    EXPECT_TRUE(current.empty());
    return frames;
}

juce::MemoryBlock fileOf(const Frames& frames)
{
    juce::MemoryBlock file;
    for (const auto& f : frames)
        file.append(f.data(), f.size());
    return file;
}

// A data message that announces one count and carries any number of words.
Bytes patchDataFrame(uint8_t model, uint32_t announced, const std::vector<uint16_t>& words)
{
    // The count takes two 7-bit bytes and each word three. Because the count is passed separately,
    // a test can make it disagree with the words that follow.
    Bytes payload;
    appendSeptet14(payload, announced);
    for (auto w : words)
        appendSeptet21(payload, w);
    return sysExFrame(SYSEX_PATCH_DATA, payload, model);
}

} // namespace

TEST(PresetTranslator, EmptyPresetOfModel5IsWrittenAsThirtyFourFramesAndReadsBackEqual)
{
    PresetTranslator maker;
    ASSERT_TRUE(maker.initDefault(5));
    // writeSysEx works on the destination image, so even a dump for the same model needs this step
    // first.
    ASSERT_TRUE(maker.translate(5));

    juce::MemoryBlock dump;
    {
        // The dump is written while the global id is kr5MkIIModelId. The writer must still stamp
        // its own model, 5, into byte 4 of each frame and leave the global as it found it.
        const ScopedModelId model(kr5MkIIModelId);
        ASSERT_TRUE(maker.writeSysEx(dump));
        EXPECT_EQ(currentModelId.load(), kr5MkIIModelId) << "the writer restores the model byte";
    }

    const auto frames = framesOf(dump);
    // One START, 4096 / 2 / 64 = 32 data frames and one END.
    ASSERT_EQ(frames.size(), 34u);
    EXPECT_EQ(frames.front()[5], SYSEX_PATCH_START);
    EXPECT_EQ(frames.back()[5], SYSEX_PATCH_END);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i][4], 5) << "frame " << i;
    for (size_t i = 1; i < 33; ++i)
    {
        EXPECT_EQ(frames[i][5], SYSEX_PATCH_DATA);
        // Six bytes stand before the payload and two after it, the checksum and F7, which makes 8.
        // The payload is 2 bytes of count plus 64 words of 3 bytes, or 194.
        EXPECT_EQ(frames[i].size(), 8u + 194u);
        EXPECT_EQ(ByteReader(frames[i].data(), frames[i].size()).septet14(6), 64u);
    }

    PresetTranslator reader;
    ASSERT_TRUE(reader.readSysEx(dump, 5));
    EXPECT_EQ(reader.getSourceImage(), maker.getSourceImage());
    EXPECT_EQ(reader.getWordCount(), 2048u);
    EXPECT_EQ(reader.getDataMessageCount(), 32);
    EXPECT_EQ(reader.getSourceModel(), 5);

    juce::String name;
    PresetTranslator::getPresetName(static_cast<const uint8_t*>(reader.getSourceImage().getData()),
                                    reader.getSourceImage().getSize(), 5, name);
    EXPECT_EQ(name, "") << "a blank name is trimmed to nothing, not called EMPTY";
}

TEST(PresetTranslator, EmptyImagesByModel)
{
    struct Case
    {
        uint8_t model;
        bool ok;
        // Can differ from the requested model: an empty preset for 6 or 7 comes as a model-3 image
        // of 4096 bytes.
        uint8_t sourceModel;
        size_t size;
        std::vector<std::pair<size_t, uint16_t>> words; // byte offset, value
    };
    const std::vector<Case> cases = {
        {5,
         true,
         5,
         4096,
         {{0, 0x0100},
          {4, 0x0020},
          {66, 0x0020},
          {68, 0},
          {136, 0x0004},
          {440, 0x7FFF},
          {442, 0},
          {468, 0x7FFF},
          {608, 0x6CBB},
          {612, 0x6CBB},
          {696, 0x0008},
          {698, 0},
          {4094, 0}}},
        {10, true, 10, 4096, {{0, 0x0100}, {380, 0xCCCB}, {688, 0x7923}}},
        {3,
         true,
         3,
         4096,
         {{0, 0x020B},
          {2, 0},
          {66, 0x0020},
          {282, 0x7FFF},
          {300, 0x7FFF},
          {312, 0x7FFF},
          {354, 0x6CBB},
          {356, 0x6CBB},
          {430, 0xB332},
          {432, 0}}},
        {6, true, 3, 4096, {{0, 0x020B}, {268, 0xAAA9}}},
        {7, true, 3, 4096, {{0, 0x020B}, {404, 0x4CCC}}},
        {8, true, 8, 8192, {{0, 0xFFFF}, {4096, 0xFFFF}, {8190, 0xFFFF}}},
        {9, false, 0, 0, {}},
        {16, false, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "model " << (int) c.model);
        PresetTranslator t;
        EXPECT_EQ(t.initDefault(c.model), c.ok);
        if (! c.ok)
        {
            // For models without an empty image, reason 4 at stage 0 is expected and the other
            // columns of the row are unused.
            EXPECT_EQ(std::make_pair(t.getErrorReason(), t.getErrorStage()), std::make_pair(4, 0));
            continue;
        }
        EXPECT_EQ(t.getSourceModel(), c.sourceModel);
        // ASSERT, because the word offsets below are only meaningful in an image of the expected
        // size.
        ASSERT_EQ(t.getSourceImage().getSize(), c.size);
        for (const auto& [offset, value] : c.words)
            EXPECT_EQ(wordAt(t.getSourceImage(), offset), value) << "offset " << offset;
    }
}

TEST(PresetTranslator, Model5ImageGoesToModel10AndBackWithEveryWordAndItsLocation)
{
    const Bytes original = patternImage(4096, "Crunch Lead");

    PresetTranslator five;
    // The location 1, 5 is carried in the START frame and must survive both the read and the
    // translation to show up in bytes 6 and 7 of the new dump.
    ASSERT_TRUE(five.readSysEx(dumpOf(original, 5, 1, 5), 5));
    ASSERT_TRUE(five.translate(10));
    EXPECT_EQ(five.getDestinationModel(), 10);
    juce::MemoryBlock dump10;
    ASSERT_TRUE(five.writeSysEx(dump10));
    const auto frames = framesOf(dump10);
    ASSERT_EQ(frames.size(), 34u);
    EXPECT_EQ(frames[0][4], 10);
    EXPECT_EQ(frames[0][6], 1) << "the location read is written back";
    EXPECT_EQ(frames[0][7], 5);

    PresetTranslator misread;
    EXPECT_FALSE(misread.readSysEx(dump10, 5)) << "frames of model 10 are not seen when reading model 5";
    EXPECT_EQ(std::make_pair(misread.getErrorReason(), misread.getErrorStage()), std::make_pair(4, 0));

    PresetTranslator ten;
    ASSERT_TRUE(ten.readSysEx(dump10, 10));
    ASSERT_TRUE(ten.translate(5));
    // Comparing the full image shows that going from 5 to 10 and back loses nothing, whatever
    // reordering happens in between.
    EXPECT_EQ(bytesOf(ten.getDestinationImage()), original);

    for (auto* t : {&five, &ten})
    {
        juce::String name;
        PresetTranslator::getPresetName(static_cast<const uint8_t*>(t->getSourceImage().getData()),
                                        t->getSourceImage().getSize(), t->getSourceModel(), name);
        EXPECT_EQ(name, "Crunch Lead");
    }
}

TEST(PresetTranslator, TranslationByModelPair)
{
    struct Case
    {
        uint8_t sourceModel;
        size_t sourceSize;
        uint8_t destination;
        bool ok;
        // Reason, then stage. Here 7 goes with a source image of the wrong size and 4 with a pair
        // that can't be translated. Destinations 16 and 17 are refused with both values zero, so
        // only the return value tells of the failure.
        std::pair<int, int> error;
        // Models 6, 7 and 8 have images of 8192 bytes and 3, 5 and 10 of 4096, so 6 to 3 halves
        // the image and 3 to 7 doubles it.
        size_t destinationSize;
    };
    const std::vector<Case> cases = {
        {5, 4096, 10, true, {0, 0}, 4096}, {10, 4096, 5, true, {0, 0}, 4096}, {5, 4096, 5, true, {0, 0}, 4096},
        {8, 8192, 8, true, {0, 0}, 8192},  {3, 4096, 3, true, {0, 0}, 4096},  {6, 8192, 7, true, {0, 0}, 8192},
        {6, 8192, 3, true, {0, 0}, 4096},  {3, 4096, 7, true, {0, 0}, 8192},  {6, 4096, 3, false, {7, 4}, 0},
        {3, 4094, 6, false, {7, 4}, 0},    {5, 4096, 8, false, {4, 4}, 0},    {5, 4096, 3, false, {4, 4}, 0},
        {5, 4096, 6, false, {4, 4}, 0},    {8, 8192, 10, false, {4, 4}, 0},   {5, 4096, 16, false, {0, 0}, 0},
        {10, 4096, 17, false, {0, 0}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (int) c.sourceModel << " (" << c.sourceSize << " bytes) to "
                                        << (int) c.destination);
        Bytes image(c.sourceSize, 0x11); // a model-3 word 1 of 0x1111 would claim a compressed stream
        if (c.sourceModel == 3)
            putWord(image, 2, 0);
        PresetTranslator t;
        ASSERT_TRUE(t.readSysEx(dumpOf(image, c.sourceModel), c.sourceModel));
        EXPECT_EQ(t.translate(c.destination), c.ok);
        EXPECT_EQ(std::make_pair(t.getErrorReason(), t.getErrorStage()), c.error);
        if (c.ok)
        {
            EXPECT_EQ(t.getDestinationModel(), c.destination);
            EXPECT_EQ(t.getDestinationImage().getSize(), c.destinationSize);
        }
    }
}

TEST(PresetTranslator, Model6ImageToModel3KeepsTheFirstQuarterAndTheThird)
{
    const Bytes image = patternImage(8192, "Big");
    PresetTranslator t;
    ASSERT_TRUE(t.readSysEx(dumpOf(image, 6), 6));
    ASSERT_TRUE(t.translate(3));
    // Bytes 0 to 2047 and 4096 to 6143 are kept, in that order. Bytes 2048 to 4095 and 6144 to
    // 8191 have no place in the smaller image and are lost.
    Bytes expected(image.begin(), image.begin() + 2048);
    expected.insert(expected.end(), image.begin() + 4096, image.begin() + 6144);
    EXPECT_EQ(bytesOf(t.getDestinationImage()), expected);
}

namespace
{
// Writes a code tree and codes most significant bit first.
struct BitWriter
{
    Bytes bytes;
    size_t bits = 0;
    // Appends the lowest count bits of value, highest of them first: put(2, 2) writes 1, then 0. A
    // count of 0 writes nothing and 32 is the most that value can supply.
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            // A new zero byte is opened only when the previous one is full, so unused bits at the
            // end of the stream read as 0.
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (uint8_t) (0x80 >> (bits % 8));
            ++bits;
        }
    }
};

// A model-3 image whose bytes 68.. hold the stream, whose word 1 announces
// streamLength, and whose second half carries a pattern of its own.
Bytes compressedImage(const Bytes& stream, size_t streamLength)
{
    Bytes image(4096, 0);
    putWord(image, 0, 0x020B);
    putName(image, nameWordsOf("Packed"));
    // Stored separately from the stream's real size, so damaged images can announce more or less
    // than they hold. The field is 16 bits wide, so 65535 is the largest length.
    putWord(image, 2, (uint16_t) streamLength);
    // At most 4096 - 68 = 4028 bytes are copied, so a longer stream is cut instead of running over
    // the image.
    std::copy(stream.begin(), stream.begin() + (ptrdiff_t) std::min(stream.size(), image.size() - 68),
              image.begin() + 68);
    // Written after the stream, so stream bytes that reach offset 2048 are overwritten. A stream
    // meant to be decoded must therefore stay within 2048 - 68 = 1980 bytes.
    for (size_t o = 2048; o < 4096; ++o)
        image[o] = (uint8_t) (o * 7);
    return image;
}

// Symbols 0x41, 0x42, 0x43 with codes 0, 10, 11.
uint8_t symbolAt(int i)
{
    // From 0 the symbols run 0x43, 0x42, 0x41, 0x42, 0x41, 0x43, so codes of one and two bits mix
    // and often cross byte borders.
    return i % 5 == 0 ? 0x43 : (i % 2 == 0 ? 0x41 : 0x42);
}

Bytes threeSymbolStream()
{
    BitWriter w;
    // In the tree, bit 0 stands for an inner node and bit 1 for a leaf followed by its eight-bit
    // symbol. The 0-branch is written before the 1-branch, so this reads as a root with leaf 0x41
    // on the 0 side and, on the 1 side, a node holding 0x42 and 0x43.
    w.put(0, 1);
    w.put(1, 1);
    w.put(0x41, 8);
    w.put(0, 1);
    w.put(1, 1);
    w.put(0x42, 8);
    w.put(1, 1);
    w.put(0x43, 8);
    for (int i = 0; i < kCompressedSymbolCount; ++i)
    {
        // The codes are the paths from the root: 0 for 0x41, then 2 and 3 written in two bits, 10
        // for 0x42 and 11 for 0x43.
        const auto s = symbolAt(i);
        if (s == 0x41)
            w.put(0, 1);
        else
            w.put(s == 0x42 ? 2 : 3, 2);
    }
    return w.bytes;
}

// A chain of inner nodes whose 0-subtrees are leaves: 2 * innerNodes + 1
// nodes; every symbol is coded by the first leaf, 0x61.
Bytes chainTreeStream(int innerNodes)
{
    BitWriter w;
    // Each round writes an inner node and the leaf on its 0 side; the next round continues on the
    // 1 side. Symbols wrap after 0xFF, which is harmless because no code goes beyond the first
    // leaf.
    for (int i = 0; i < innerNodes; ++i)
    {
        w.put(0, 1);
        w.put(1, 1);
        w.put((uint32_t) (0x61 + i) & 0xFF, 8);
    }
    // The last inner node still needs its 1-branch, and this leaf closes the tree.
    w.put(1, 1);
    w.put(0x7E, 8);
    // One zero bit picks the first leaf, so the stream needs kCompressedSymbolCount of them. The
    // remainder goes first, as put takes no more than 32 bits at a time.
    w.put(0, kCompressedSymbolCount % 32);
    for (int i = 0; i < kCompressedSymbolCount / 32; ++i)
        w.put(0, 32);
    return w.bytes;
}
} // namespace

TEST(PresetTranslator, CompressedModel3ImageExpandsToModel7)
{
    const Bytes stream = threeSymbolStream();
    // compressedImage lays its pattern over everything from byte 2048 on, so a longer stream would
    // be damaged before the translator saw it.
    ASSERT_LT(68 + stream.size(), 2048u);
    const Bytes image = compressedImage(stream, stream.size());

    PresetTranslator t;
    ASSERT_TRUE(t.readSysEx(dumpOf(image, 3), 3));
    ASSERT_TRUE(t.translate(7));
    EXPECT_EQ(t.getDestinationModel(), 7);
    const Bytes out = bytesOf(t.getDestinationImage());
    ASSERT_EQ(out.size(), 8192u);
    // The first 68 bytes, which include the name and the announced stream length, are copied as
    // they are and not taken from the stream.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 68), Bytes(image.begin(), image.begin() + 68));
    for (int i = 0; i < kCompressedSymbolCount; ++i)
    {
        const size_t at = 68 + (size_t) i;
        // Symbols for bytes 4096 to 6143 are still in the stream and must be consumed, but the
        // second half of the source image takes their place. The check after the loop covers that
        // stretch.
        if (at >= 4096 && at < 6144)
            continue;
        ASSERT_EQ(out[at], symbolAt(i)) << "symbol " << i;
    }
    EXPECT_EQ(Bytes(out.begin() + 4096, out.begin() + 6144), Bytes(image.begin() + 2048, image.end()));

    juce::String name;
    PresetTranslator::getPresetName(out.data(), out.size(), 7, name);
    EXPECT_EQ(name, "Packed");
}

TEST(PresetTranslator, UncompressedAndSingleLeafModel3Images)
{
    // n = 0: the image itself, zero-extended, with its second half repeated at 4096.
    Bytes plain = patternImage(4096, "Plain");
    putWord(plain, 2, 0);
    PresetTranslator t;
    ASSERT_TRUE(t.readSysEx(dumpOf(plain, 3), 3));
    ASSERT_TRUE(t.translate(6));
    Bytes expected = plain;
    // The parts are 4096 bytes of the image, 2048 repeated bytes and 2048 zeros, 8192 in all.
    expected.insert(expected.end(), plain.begin() + 2048, plain.end());
    expected.resize(8192, 0);
    EXPECT_EQ(bytesOf(t.getDestinationImage()), expected);
    EXPECT_EQ(t.getDestinationModel(), 6);

    // A tree that is one leaf yields its symbol without taking bits.
    BitWriter w;
    // Nine bits, so the stream is two bytes long and holds no codes at all, yet it has to fill the
    // whole image.
    w.put(1, 1);
    w.put(0x5A, 8);
    PresetTranslator single;
    ASSERT_TRUE(single.readSysEx(dumpOf(compressedImage(w.bytes, w.bytes.size()), 3), 3));
    ASSERT_TRUE(single.translate(6));
    const Bytes out = bytesOf(single.getDestinationImage());
    // The three samples lie outside bytes 4096 to 6143, which come from the image's second half
    // and not from the stream.
    EXPECT_EQ(out[68], 0x5A);
    EXPECT_EQ(out[4095], 0x5A);
    EXPECT_EQ(out[8191], 0x5A);

    // 511 nodes is the most a tree may have.
    const Bytes widest = chainTreeStream(255);
    PresetTranslator chain;
    ASSERT_TRUE(chain.readSysEx(dumpOf(compressedImage(widest, widest.size()), 3), 3));
    ASSERT_TRUE(chain.translate(6));
    EXPECT_EQ(bytesOf(chain.getDestinationImage())[8191], 0x61);
}

TEST(PresetTranslator, DamagedCompressedStreamsAreRefused)
{
    const Bytes good = threeSymbolStream();

    BitWriter zeros; // inner nodes only: the tree never closes
    zeros.put(0, 32);
    const Bytes tooWide = chainTreeStream(256);

    // Seven bits in one byte: an inner node, a leaf mark and five bits of the symbol. Even with
    // the padding bit the symbol has only six of its eight bits.
    BitWriter cutTree;
    cutTree.put(0, 1);
    cutTree.put(1, 1);
    cutTree.put(0x41, 5);

    struct Case
    {
        const char* what;
        Bytes stream;
        // Goes into word 1 and need not equal the stream's size. The row with 1 limits the reader
        // to eight zero bits, eight inner nodes without a leaf, although more bytes follow.
        size_t announced;
    };
    const std::vector<Case> cases = {
        {"stream reaching past the image", good, 4028},
        {"codes run out before the last symbol", good, good.size() - 10},
        {"tree of 513 nodes", tooWide, tooWide.size()},
        {"tree cut in a symbol", cutTree.bytes, cutTree.bytes.size()},
        {"one-byte stream of inner nodes", zeros.bytes, 1},
        {"stream of 65535 bytes", good, 65535},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetTranslator t;
        // The frames themselves are intact, so reading must succeed. The stream isn't judged until
        // translate expands it, which is why the stage below is 4.
        ASSERT_TRUE(t.readSysEx(dumpOf(compressedImage(c.stream, c.announced), 3), 3));
        EXPECT_FALSE(t.translate(7));
        EXPECT_EQ(std::make_pair(t.getErrorReason(), t.getErrorStage()), std::make_pair(8, 4));
        EXPECT_FALSE(t.getErrorText().isEmpty());
    }
}

TEST(PresetTranslator, PresetNames)
{
    // The name is written before the image is cut to size. With 40 bytes, (40 - 4) / 2 = 18 name
    // words remain, so the alphabet ends at R.
    auto image5 = [](std::vector<uint16_t> name, size_t size = 4096)
    {
        Bytes image(4096, 0);
        putName(image, name);
        image.resize(size);
        return image;
    };
    // In this layout the name starts at byte 8 with one byte per character and counts only if word
    // 1 is 0xAA55. An image of 12 bytes leaves four characters.
    auto image16 = [](bool marker, const char* name, size_t size = 4096)
    {
        Bytes image(4096, 0);
        if (marker)
            putWord(image, 2, 0xAA55);
        for (size_t i = 0; name[i] != 0; ++i)
            image[8 + i] = (uint8_t) name[i];
        image.resize(size);
        return image;
    };
    auto withBlanks = [](const char* text)
    {
        auto words = nameWordsOf(text);
        words.resize(32, 0x0020);
        return words;
    };

    struct Case
    {
        const char* what;
        uint8_t model;
        Bytes image;
        // EMPTY is expected when no usable character was found, as with 32 words of 0xFFFF whose
        // low bytes are all skipped. Blanks do count as characters and are trimmed afterwards, so
        // a name of blanks gives an empty string instead.
        juce::String expected;
    };
    // In the second row the low bytes are 41, FF, 42, 00 and 43. With FF and 00 skipped, "ABC" is
    // left, followed by the padding blanks, which are trimmed.
    const std::vector<Case> cases = {
        {"trimmed", 5, image5(nameWordsOf("  Clean Tone")), "Clean Tone"},
        {"0x00 and 0xFF skipped, high bytes ignored", 10, image5({0x0141, 0x00FF, 0x0042, 0x0000, 0x2043}), "ABC"},
        {"Latin-1", 5, image5({'C', 'a', 'f', 0xE9}), juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9"))},
        {"all 0xFFFF", 5, image5(std::vector<uint16_t>(32, 0xFFFF)), "EMPTY"},
        {"all blanks", 10, image5(withBlanks("")), ""},
        {"image ends inside the name", 5, image5(withBlanks("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 40), "ABCDEFGHIJKLMNOPQR"},
        {"image of 33 bytes", 5, image5(withBlanks("ABC"), 33), "EMPTY"},
        {"later model", 16, image16(true, "Lead 2"), "Lead 2"},
        {"later model without marker", 16, image16(false, "Lead 2"), "EMPTY"},
        {"later model name of 31 characters at most", 17, image16(true, "0123456789012345678901234567890123456789"),
         "0123456789012345678901234567890"},
        {"later model image ends inside the name", 16, image16(true, "ABCD", 12), "ABCD"},
        {"later model image of 3 bytes", 16, image16(true, "", 3), "EMPTY"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy, so reading past it is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.image.size()]);
        std::copy(c.image.begin(), c.image.end(), exact.get());
        // A leftover "stale" would show that the call returned without setting the name.
        juce::String name = "stale";
        PresetTranslator::getPresetName(exact.get(), c.image.size(), c.model, name);
        EXPECT_EQ(name, c.expected);
    }

    juce::String name = "stale";
    PresetTranslator::getPresetName(nullptr, 0, 5, name);
    EXPECT_EQ(name, "EMPTY");
}

TEST(PresetTranslator, EveryReadErrorOnASmallDump)
{
    // START, 64 words, 6 words, END.
    const Bytes image = patternImage(140, "Small");
    // 140 bytes are 70 words, sent as 64 and 6, so indexes 0 to 3 are START, the full data frame,
    // the short one and END. The edits below rely on these positions.
    const Frames base = framesOf(dumpOf(image, 5));
    ASSERT_EQ(base.size(), 4u);
    // The check value is 21 bits in three 7-bit bytes, lowest first. The frame's own checksum is
    // valid, so a wrong value here is noticed only when the preset as a whole is checked.
    const auto end = [](uint32_t check)
    {
        return sysExFrame(SYSEX_PATCH_END,
                          {(uint8_t) (check & 0x7F), (uint8_t) ((check >> 7) & 0x7F), (uint8_t) (check >> 14)},
                          kr5ModelId);
    };
    // Two zero bytes for the location, then the word count in 14 bits, low part first: 71 becomes
    // 71, 0.
    const auto start = [](uint32_t words) {
        return sysExFrame(SYSEX_PATCH_START, {0, 0, (uint8_t) (words & 0x7F), (uint8_t) (words >> 7)}, kr5ModelId);
    };
    const uint32_t goodCheck = ByteReader(base[3].data(), base[3].size()).septet21(6);

    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> file;
        // The same file can fail differently by mode: without its START it gives (5, 1) when
        // checked as complete and (6, 4) when lenient.
        PresetDumpCheck check;
        // Reason and stage. In this table stage 0 goes with the file and its frames, 1 with START,
        // 2 with data, 3 with END and 4 with the totals.
        std::pair<int, int> error;
    };
    const auto edited = [&](std::function<void(Frames&)> edit)
    {
        // Captures by value because the returned function runs after edited has returned, when its
        // edit parameter is gone.
        return [=]
        {
            // Works on a copy, so one row's edit can't reach the next.
            Frames f = base;
            edit(f);
            return fileOf(f);
        };
    };
    const auto complete = PresetDumpCheck::complete;
    const auto lenient = PresetDumpCheck::lenient;
    // The two rows on data counts test separate limits: 65 words are refused even though all are
    // carried, since a message holds 64, and 6 announced words are refused when only 5 follow.
    const std::vector<Case> cases = {
        {"empty file", [] { return juce::MemoryBlock(); }, lenient, {1, 0}},
        {"message of five bytes",
         [] {
             return blockOf({0xF0, 0x00, 0x3E, 0x11, 0x05});
         },
         lenient,
         {2, 0}},
        {"foreign function",
         edited(
             [](Frames& f) {
                 // Placed before END with a frame that is well formed, so only its function number
                 // is out of place.
                 f.insert(f.begin() + 3, sysExFrame(SYSEX_PARAM_SET, {1, 2}, kr5ModelId));
             }),
         lenient,
         {2, 0}},
        {"frame cut before its F7", edited([](Frames& f) { f[3].pop_back(); }), complete, {2, 0}},
        {"bad checksum", edited([](Frames& f) { f[1][20] ^= 0x01; }), lenient, {3, 0}},
        {"other model only", [&] { return dumpOf(image, 10); }, lenient, {4, 0}},
        {"no image data",
         [&] {
             return fileOf({start(0), end(0)});
         },
         lenient,
         {4, 0}},
        {"second start", edited([&](Frames& f) { f.insert(f.begin() + 2, f[0]); }), lenient, {2, 1}},
        {"start missing", edited([](Frames& f) { f.erase(f.begin()); }), complete, {5, 1}},
        {"data announcing more words than a message holds",
         edited([](Frames& f) { f[2] = patchDataFrame(5, 65, std::vector<uint16_t>(65, 7)); }),
         lenient,
         {5, 2}},
        {"data announcing more words than it carries",
         edited([](Frames& f) { f[2] = patchDataFrame(5, 6, std::vector<uint16_t>(5, 7)); }),
         lenient,
         {5, 2}},
        {"second end", edited([](Frames& f) { f.push_back(f[3]); }), lenient, {2, 3}},
        {"end missing", edited([](Frames& f) { f.pop_back(); }), complete, {5, 3}},
        {"wrong check value", edited([&](Frames& f) { f[3] = end(goodCheck ^ 0x10); }), lenient, {3, 4}},
        {"start announcing another count", edited([&](Frames& f) { f[0] = start(71); }), lenient, {6, 4}},
        {"extra data before the end", edited([](Frames& f) { f.insert(f.begin() + 3, f[2]); }), lenient, {6, 4}},
        {"extra data after the end", edited([](Frames& f) { f.push_back(f[2]); }), complete, {6, 4}},
        {"end without a start", edited([](Frames& f) { f.erase(f.begin()); }), lenient, {6, 4}},
        {"two presets in one file",
         [&] {
             // The second START is reported just as a doubled one inside a single preset is, so
             // the reader doesn't stop after the first END.
             return fileOf({base[0], base[1], base[2], base[3], base[0], base[1]});
         },
         complete,
         {2, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetTranslator t;
        EXPECT_FALSE(t.readSysEx(c.file(), 5, c.check));
        EXPECT_EQ(std::make_pair(t.getErrorReason(), t.getErrorStage()), c.error);
        EXPECT_FALSE(t.getErrorText().isEmpty());
    }

    // The control case: the unedited frames must pass, or the refusals above would prove nothing
    // about the edits.
    PresetTranslator whole;
    EXPECT_TRUE(whole.readSysEx(fileOf(base), 5));
    EXPECT_EQ(bytesOf(whole.getSourceImage()), image);
    EXPECT_TRUE(whole.getErrorText().isEmpty());
}

TEST(PresetTranslator, LenientReadingTakesDataWithoutStartOrEnd)
{
    const Bytes image = patternImage(140, "Loose");
    const Frames f = framesOf(dumpOf(image, 5));

    PresetTranslator dataOnly;
    EXPECT_TRUE(dataOnly.readSysEx(fileOf({f[1], f[2]}), 5, PresetDumpCheck::lenient));
    EXPECT_EQ(bytesOf(dataOnly.getSourceImage()), image);
    juce::String name;
    PresetTranslator::getPresetName(static_cast<const uint8_t*>(dataOnly.getSourceImage().getData()),
                                    dataOnly.getSourceImage().getSize(), 5, name);
    EXPECT_EQ(name, "Loose");

    PresetTranslator cut;
    EXPECT_TRUE(cut.readSysEx(fileOf({f[0], f[1]}), 5, PresetDumpCheck::lenient));
    // One data frame of 64 words gives 128 bytes although START announces 70 words. Without an
    // END, lenient reading doesn't hold the missing words against the file; with an END, a
    // differing count is refused.
    EXPECT_EQ(cut.getSourceImage().getSize(), 128u);
    EXPECT_FALSE(cut.readSysEx(fileOf({f[0], f[1]}), 5)) << "not for sending";
}

TEST(PresetTranslator, TruncatedFilesAreRefusedForSendingAndNeverOverrun)
{
    const Bytes image = patternImage(140, "Cut");
    const Bytes file = bytesOf(dumpOf(image, 5));
    // Stops one byte short of the full dump, which is the only length that may be accepted.
    for (size_t cut = 1; cut < file.size(); ++cut)
    {
        // An exact-size block, so a read past the end is caught.
        const juce::MemoryBlock part(file.data(), cut);
        PresetTranslator strict;
        ASSERT_FALSE(strict.readSysEx(part, 5)) << "cut at " << cut;
        ASSERT_NE(strict.getErrorReason(), 0);
        PresetTranslator loose;
        // The result is ignored on purpose, since lenient reading may accept a cut that falls
        // between frames. The call is there to exercise the reading of each cut.
        loose.readSysEx(part, 5, PresetDumpCheck::lenient);
    }
}

TEST(PresetTranslator, CorruptedFilesNeverYieldAnotherImage)
{
    const Bytes image = patternImage(140, "Flip");
    const Bytes file = bytesOf(dumpOf(image, 5));
    int accepted = 0;
    for (size_t at = 0; at < file.size(); ++at)
        for (uint8_t mask : {0x01, 0x22, 0x40, 0x80})
        {
            Bytes bad = file;
            bad[at] ^= mask;
            PresetTranslator t;
            if (t.readSysEx(blockOfBytes(bad), 5))
            {
                ++accepted;
                ASSERT_EQ(bytesOf(t.getSourceImage()), image) << "byte " << at << " mask " << (int) mask;
            }
        }
    // Bit 7 of a payload byte escapes the checksum, but septets ignore it too.
    EXPECT_GT(accepted, 0);
}

TEST(PresetTranslator, WriterFailsCleanlyAndAppends)
{
    PresetTranslator nothing;
    juce::MemoryBlock out = blockOf({1, 2, 3});
    EXPECT_FALSE(nothing.writeSysEx(out)) << "no destination image";
    // A writer without a destination image returns false but sets no reason, so callers can't rely
    // on the error code in this case.
    EXPECT_EQ(nothing.getErrorReason(), 0);
    EXPECT_EQ(out.getSize(), 3u);

    // Two septets cannot announce more than 16383 words.
    PresetTranslator huge;
    huge.setDestination(juce::MemoryBlock(2 * 16384, true), 5);
    EXPECT_FALSE(huge.writeSysEx(out));
    EXPECT_EQ(std::make_pair(huge.getErrorReason(), huge.getErrorStage()), std::make_pair(5, 1));
    EXPECT_EQ(out.getSize(), 3u);
    // Expects the global id to be 3 when the test starts, so a test that left it changed in the
    // same process would make this line fail.
    EXPECT_EQ(currentModelId.load(), 3);

    PresetTranslator small;
    small.setDestination(blockOfBytes(patternImage(140, "Small")), 5);
    EXPECT_TRUE(small.writeSysEx(out));
    EXPECT_EQ(bytesOf(out)[0], 1) << "appended, not replaced";
    EXPECT_EQ(bytesOf(out)[3], 0xF0);
}

TEST(PresetTranslator, LaterModelsUseTheirOwnMessageSizes)
{
    // 2058 words need two full messages of 1024 words and a third with 10, which with START and
    // END makes five frames.
    const Bytes image = patternImage(2 * (2048 + 10), "Later");
    const auto dump = dumpOf(image, 16, 0x7F, 0x7F);
    const auto frames = framesOf(dump);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].size(), 8u + 5u) << "three septets of word count";
    // Payload starts at byte 6 with two location bytes, so the count is at 8. In septets, 2058 is
    // 10 + 16 * 128.
    EXPECT_EQ(ByteReader(frames[0].data(), frames[0].size()).septet21(8), 2058u);
    // All three data frames have the full size, 2 + 1024 * 3 = 3074 bytes of payload. The last one
    // announces 10 words, so the rest is padding that the reader must not add to the image.
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(frames[i].size(), 8u + 3074u);
    EXPECT_EQ(ByteReader(frames[3].data(), frames[3].size()).septet14(6), 10u);

    PresetTranslator t;
    ASSERT_TRUE(t.readSysEx(dump, 16));
    EXPECT_EQ(bytesOf(t.getSourceImage()), image);
    EXPECT_EQ(t.getLocationHigh(), 0x7F);
    EXPECT_EQ(t.getLocationLow(), 0x7F);
}

TEST(PresetTranslator, TheNameReaderAgreesWithTheWholeReadOnOurDumpsAndOnDamagedOnes)
{
    // Our own dumps of each image layout, then each cut, bit-flipped, with a
    // frame dropped, doubled or moved: whatever the whole read accepts, the
    // name reader accepts with the same name, and nothing else.
    struct Source
    {
        uint8_t model;
        Bytes image;
    };
    Bytes later = patternImage(2 * (2048 + 10), "");
    putWord(later, 2, 0xAA55);
    for (size_t i = 0; i < 12; ++i)
        later[8 + i] = (uint8_t) "Later Lead 7"[i];
    // 40 bytes leave 18 of the 32 name words, so both readers have to stop at the end of the image
    // and not at the end of the name field.
    Bytes cutInName = patternImage(140, "Cut in the name");
    cutInName.resize(40);
    const std::vector<Source> sources = {
        {5, patternImage(4096, "  Clean Tone ")},
        {10, patternImage(140, "Short")},
        {3, patternImage(4096, "Crunch")},
        {16, later},
        {5, cutInName},
    };
    // The fixed seed makes each run produce the same damage, so a failure can be repeated.
    juce::Random random(3);
    int agreedAccepted = 0, agreedRefused = 0;
    // A failed ASSERT leaves only this lambda. The loops go on with the next variant, and the
    // failed one isn't counted.
    const auto compare = [&](const Bytes& file, uint8_t model, const juce::String& what)
    {
        PresetTranslator whole;
        const bool wholeOk = whole.readSysEx(blockOfBytes(file), model);
        juce::String expected;
        if (wholeOk)
            PresetTranslator::getPresetName(static_cast<const uint8_t*>(whole.getSourceImage().getData()),
                                            whole.getSourceImage().getSize(), model, expected);
        // The dump as a stretch in the middle of a larger file.
        Bytes inFile = {0x01, 0x02};
        inFile.insert(inFile.end(), file.begin(), file.end());
        inFile.push_back(0x03);
        const SysExHeaderIndex index(inFile.data(), inFile.size(), model);
        juce::String name = "stale";
        const bool ok = PresetTranslator::readPresetName(index, 2, 2 + file.size(), model, name);
        ASSERT_EQ(ok, wholeOk) << what;
        if (ok)
        {
            ASSERT_EQ(name, expected) << what;
        }
        ++(ok ? agreedAccepted : agreedRefused);
    };
    for (const auto& source : sources)
    {
        const Bytes file = bytesOf(dumpOf(source.image, source.model));
        const auto frames = framesOf(blockOfBytes(file));
        compare(file, source.model, "whole");
        // The dump holds no frames of the other model, so both readers have to refuse it.
        compare(file, source.model == 5 ? 10 : 5, "read as another model");
        for (int k = 0; k < 150; ++k)
        {
            Bytes bad = file;
            bad[(size_t) random.nextInt((int) bad.size())] ^= (uint8_t) (1 << random.nextInt(8));
            compare(bad, source.model, "flipped");
            // The length runs from 0 to one byte less than the file, so the empty file can come up
            // and the whole one can't.
            compare(Bytes(file.begin(), file.begin() + random.nextInt((int) file.size())), source.model, "cut");
        }
        for (size_t f = 0; f < frames.size(); ++f)
        {
            auto dropped = frames;
            dropped.erase(dropped.begin() + (std::ptrdiff_t) f);
            compare(bytesOf(fileOf(dropped)), source.model, "frame dropped");
            auto doubled = frames;
            doubled.insert(doubled.begin() + (std::ptrdiff_t) f, frames[f]);
            compare(bytesOf(fileOf(doubled)), source.model, "frame doubled");
            auto moved = frames;
            // Each frame trades places with its neighbour, and the last wraps around to the first,
            // which puts END in front and START at the back.
            std::swap(moved[f], moved[(f + 1) % moved.size()]);
            compare(bytesOf(fileOf(moved)), source.model, "frames swapped");
        }
    }
    // Agreement would mean little if one outcome hardly ever came up, so both accepted and refused
    // files must occur in number.
    EXPECT_GT(agreedAccepted, 10);
    EXPECT_GT(agreedRefused, 100);
}
