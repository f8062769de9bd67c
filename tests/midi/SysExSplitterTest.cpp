/*
 * Cuts byte images into SysEx messages in four ways and compares the pieces byte for byte: a raw
 * pattern search, a one-shot split, a splitter that keeps a read position, and an index built once
 * and queried for stretches. Images are joined from frames and noise bytes, so the expected pieces
 * can be written with the same parts. A splitter has to be loaded before next() hands anything
 * out, and its read offset must reach the image size once it runs dry. The last test feeds random
 * images to the index and holds it to the cuts of the splitter and of the one-shot split.
 */
#include "TestSupport.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/SysExSplitter.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Copies the chunks into plain vectors so that whole results compare by value. The OwnedArray
// deletes its blocks on return, so nothing may keep a pointer to them.
std::vector<Bytes> split(const Bytes& data, uint8_t function, uint8_t model)
{
    juce::OwnedArray<juce::MemoryBlock> chunks;
    splitAtSysExHeaders(data.data(), (int) data.size(), function, model, chunks);
    std::vector<Bytes> out;
    for (auto* c : chunks)
        out.push_back(bytesOf(*c));
    return out;
}

// Every message next() hands out, with a bound so a stall fails instead of hanging.
std::vector<Bytes> drain(SysExSplitter& s)
{
    std::vector<Bytes> out;
    juce::MemoryBlock m;
    for (int guard = 0; guard < 64 && s.next(m); ++guard)
    {
        out.push_back(bytesOf(m));
        // next() adds to what the block already holds; without this reset each entry would repeat
        // the messages before it.
        m.reset();
    }
    return out;
}

// The three frames differ in function code and payload length, so a swapped, lost or merged frame
// cannot compare equal by accident.
const Bytes f1 = sysExFrame(SYSEX_PATCH_START, {0x01, 0x02}, kr5ModelId);
const Bytes f2 = sysExFrame(SYSEX_PATCH_DATA, {0x10, 0x20, 0x30}, kr5ModelId);
const Bytes f3 = sysExFrame(SYSEX_PATCH_END, {}, kr5ModelId);
} // namespace

TEST(SysExSplitter, FindBytesLocatesTheFirstMatch)
{
    struct Case
    {
        const char* what;
        Bytes data;
        Bytes pattern;
        int expected;
    };
    // In the overlapping row the try at 0 fails at index 4, where the data has F0 and the pattern
    // 3E. The search must then retry from inside the bytes it had matched: the match is at 2, and
    // going on from 4 would miss it. The repeated-byte row asks the same with a step of one.
    const Case cases[] = {
        {"at the start", {0xF0, 0x00, 0x3E, 0x11}, {0xF0, 0x00}, 0},
        {"overlapping a failed partial match",
         {0xF0, 0x00, 0xF0, 0x00, 0xF0, 0x00, 0x3E},
         {0xF0, 0x00, 0xF0, 0x00, 0x3E},
         2},
        {"repeated byte", {0x41, 0x41, 0x41, 0x41, 0x42}, {0x41, 0x41, 0x41, 0x42}, 1},
        {"at the very end", {0x01, 0x02, 0x03}, {0x02, 0x03}, 1},
        {"first of two", {0x07, 0x09, 0x07, 0x09}, {0x07, 0x09}, 0},
        {"absent", {0x01, 0x02, 0x03}, {0x02, 0x04}, -1},
        {"pattern longer than data", {0xF0, 0x00}, {0xF0, 0x00, 0x3E}, -1},
        {"only a prefix at the end", {0x01, 0xF0, 0x00}, {0xF0, 0x00, 0x3E}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findBytes(c.data.data(), (int) c.data.size(), c.pattern.data(), (int) c.pattern.size()), c.expected)
            << c.what;

    const uint8_t p[] = {0xF0};
    EXPECT_EQ(findBytes(p, 0, p, 1), -1);
    // The length says 5 although the pointer is null, so the pointer has to be tested on its own.
    EXPECT_EQ(findBytes(nullptr, 5, p, 1), -1);
    EXPECT_EQ(findBytes(p, 1, nullptr, 1), -1);
}

TEST(SysExSplitter, SplitAtHeadersCutsBeforeEveryHeader)
{
    const Bytes junk{0x01, 0x02};
    // Function 0xFF accepts any function code, which makes all three frames cut points.
    EXPECT_EQ(split(join({f1, f2, f3}), 0xFF, 5), (std::vector<Bytes>{f1, f2, f3}));
    // Bytes before the first header become a chunk of their own here, whereas SysExSplitter skips
    // them.
    EXPECT_EQ(split(join({junk, f1, f2, f3}), 0xFF, 5), (std::vector<Bytes>{junk, f1, f2, f3}));
    EXPECT_EQ(split(junk, 0xFF, 5), (std::vector<Bytes>{junk}));

    // A bank: one chunk per preset, cut only at the start message.
    const auto preset = join({f1, f2, f3});
    EXPECT_EQ(split(join({preset, preset}), SYSEX_PATCH_START, 5), (std::vector<Bytes>{preset, preset}));

    // A frame of another model is not a cut point.
    const auto other = sysExFrame(SYSEX_PATCH_DATA, {0x55}, kr5MkIIModelId);
    // The other model's frame stays attached to f1, so no byte is dropped even though its header
    // is not a cut.
    EXPECT_EQ(split(join({f1, other, f2}), 0xFF, 5), (std::vector<Bytes>{join({f1, other}), f2}));

    juce::OwnedArray<juce::MemoryBlock> chunks;
    // A null pointer with a length and a valid pointer without one must both add no chunk.
    splitAtSysExHeaders(nullptr, 10, 0xFF, 5, chunks);
    splitAtSysExHeaders(f1.data(), 0, 0xFF, 5, chunks);
    EXPECT_EQ(chunks.size(), 0);
}

TEST(SysExSplitter, NextHandsOutEachFrameThenStopsAtTheImageEnd)
{
    const auto image = join({f1, f2, f3});
    SysExSplitter s;
    ASSERT_TRUE(s.load(image.data(), (int) image.size(), 5));
    EXPECT_EQ(s.getMessageCount(), 3);

    // next() appends, so gathering into one block rebuilds the image.
    juce::MemoryBlock all;
    int count = 0;
    // The limit of 10 ends the loop if next() keeps succeeding, and the count check then fails.
    while (count < 10 && s.next(all))
        ++count;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bytesOf(all), image);
    EXPECT_EQ(s.getReadOffset(), s.getImageSize());

    juce::MemoryBlock none;
    EXPECT_FALSE(s.next(none));
    // A next() that returns false must leave the caller's block as it was.
    EXPECT_EQ(none.getSize(), 0u);
}

TEST(SysExSplitter, JunkBeforeIsSkippedJunkBetweenAndAfterRidesAlong)
{
    const Bytes before{0x01, 0x02}, between{0x03, 0x04, 0x05}, after{0x06};
    const auto image = join({before, f1, between, f2, f3, after});
    SysExSplitter s;
    ASSERT_TRUE(s.load(image.data(), (int) image.size(), 5));
    // f2 comes after the noise byte 05 and not after an F7, so its header does not end the message
    // that f1 began. f3 directly follows the end of f2 and starts the second message, which takes
    // the trailing 06 with it.
    EXPECT_EQ(drain(s), (std::vector<Bytes>{join({f1, between, f2}), join({f3, after})}));
    EXPECT_EQ(s.getReadOffset(), s.getImageSize());
}

TEST(SysExSplitter, ModelSelectsWhichHeadersCount)
{
    const auto m10 = sysExFrame(SYSEX_PATCH_DATA, {0x44}, kr5MkIIModelId);
    // Neither 5 nor 10 selects this third model, so its frame becomes a message of its own just in
    // the two rows that accept any model.
    const auto m3 = sysExFrame(SYSEX_PATCH_END, {}, 3);
    const auto image = join({f1, m10, m3});

    struct Case
    {
        uint8_t model;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {5, {image}},            // only the model-5 header starts a message
        {10, {join({m10, m3})}}, // bytes before the first model-10 header are skipped
        {0xFE, {f1, m10, m3}},   // any model
        {0xFF, {f1, m10, m3}},   // any SysEx message
    };
    for (const auto& c : cases)
    {
        SysExSplitter s;
        ASSERT_TRUE(s.load(image.data(), (int) image.size(), c.model));
        EXPECT_EQ(drain(s), c.expected) << "model " << (int) c.model;
        EXPECT_EQ(s.getReadOffset(), s.getImageSize()) << "model " << (int) c.model;
    }

    // Any SysEx stream at all splits at F7 F0 with 0xFF.
    const Bytes universal{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes otherMaker{0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    const auto stream = join({universal, otherMaker});
    SysExSplitter s;
    // These messages lack the manufacturer bytes of the frames above, so the cut can rest on
    // nothing but an F0 that follows an F7.
    ASSERT_TRUE(s.load(stream.data(), (int) stream.size(), 0xFF));
    EXPECT_EQ(s.getMessageCount(), 2);
    EXPECT_EQ(drain(s), (std::vector<Bytes>{universal, otherMaker}));
}

TEST(SysExSplitter, LoadingNullKeepsThePreviousImage)
{
    const auto image = join({f1, f2});
    SysExSplitter s;
    ASSERT_TRUE(s.load(image.data(), (int) image.size(), 5));
    juce::MemoryBlock first;
    // One message is consumed first, so the offset is no longer 0 and a refused load that rewound
    // the splitter would show below.
    ASSERT_TRUE(s.next(first));

    EXPECT_FALSE(s.load(nullptr, 100, 5));
    EXPECT_EQ(s.getImageSize(), (int) image.size());
    EXPECT_EQ(s.getReadOffset(), (int) f1.size());
    EXPECT_EQ(drain(s), (std::vector<Bytes>{f2}));
}

TEST(SysExSplitter, HeaderAtTheVeryEndDoesNotStall)
{
    struct Case
    {
        uint8_t model;
        Bytes tail;
    };
    // The first three tails are the full header each model setting looks for, with nothing behind
    // it: five bytes with the model, four for any model, a single F0 for any message. A search
    // that resumes after such a header has no bytes left to look at and must still reach the end.
    const Case cases[] = {
        {5, {0xF0, 0x00, 0x3E, 0x11, 0x05}},
        {0xFE, {0xF0, 0x00, 0x3E, 0x11}},
        {0xFF, {0xF0}},
        {5, {0xF0, 0x00, 0x3E}}, // a header cut short
    };
    for (const auto& c : cases)
    {
        const auto image = join({f1, c.tail});
        SysExSplitter s;
        ASSERT_TRUE(s.load(image.data(), (int) image.size(), c.model));
        const auto messages = drain(s);
        ASSERT_FALSE(messages.empty()) << "model " << (int) c.model;
        // Both answers are allowed: the tail may ride along with f1 or come out as a second
        // message.
        ASSERT_LE(messages.size(), 2u) << "model " << (int) c.model;
        // Whether the stray header comes back or not, every byte is accounted for once.
        Bytes rebuilt;
        for (const auto& m : messages)
            rebuilt.insert(rebuilt.end(), m.begin(), m.end());
        EXPECT_EQ(rebuilt, image) << "model " << (int) c.model;
        EXPECT_EQ(s.getReadOffset(), s.getImageSize()) << "model " << (int) c.model;
        juce::MemoryBlock none;
        EXPECT_FALSE(s.next(none));
    }
}

TEST(SysExSplitter, ImageWithoutHeaderYieldsNothing)
{
    const Bytes junk{0x01, 0xF7, 0x02};
    SysExSplitter s;
    ASSERT_TRUE(s.load(junk.data(), (int) junk.size(), 5));
    EXPECT_EQ(s.getMessageCount(), 0);
    EXPECT_TRUE(drain(s).empty());
    // With no header to stop at, the offset still has to move to the end, or a caller that waits
    // for it would loop.
    EXPECT_EQ(s.getReadOffset(), s.getImageSize());

    // A length of zero with a valid pointer is a successful load, unlike a null pointer, and
    // yields no messages.
    ASSERT_TRUE(s.load(junk.data(), 0, 5));
    EXPECT_TRUE(drain(s).empty());
}

TEST(SysExSplitter, TheHeaderIndexCutsAnyStretchAsASplitterLoadedWithItAndFindsTheSameCuts)
{
    // Images of headers of two models, stray F0 and F7 bytes and noise.
    juce::Random random(5);
    const uint8_t models[] = {5, 0xFE, 0xFF};
    // The generator starts from a fixed seed, so a round number printed on failure leads back to
    // the same image.
    for (int round = 0; round < 400; ++round)
    {
        Bytes image;
        // Makes 0 to 13 parts. With none the image is empty, which checks the index on no data at
        // all.
        for (int parts = random.nextInt(14); --parts >= 0;)
        {
            switch (random.nextInt(6))
            {
            case 0:
            case 1:
                // No F7 is added with the header, so some headers follow an F7 and others follow
                // noise. Model 6 appears as often as 5, to put headers in the image that model 5
                // must pass over.
                image.insert(image.end(), {0xF0, 0x00, 0x3E, 0x11, (uint8_t) (random.nextBool() ? 5 : 6),
                                           (uint8_t) (random.nextBool() ? SYSEX_PATCH_START : SYSEX_PATCH_DATA)});
                break;
            case 2:
                image.push_back(0xF7);
                break;
            case 3:
                image.push_back(0xF0);
                break;
            default:
                for (int n = random.nextInt(7); --n >= 0;)
                    image.push_back((uint8_t) random.nextInt(256));
            }
        }
        const uint8_t model = models[round % 3];
        // The index sees the whole image once, while each splitter below sees just its stretch.
        // They agree only if the index leaves out headers that an edge of the stretch cuts
        // through.
        const SysExHeaderIndex index(image.data(), image.size(), model);
        for (int k = 0; k < 6; ++k)
        {
            // The + 1 lets a stretch begin or end at the very end of the image, and keeps the
            // argument above zero when the image is empty.
            size_t from = (size_t) random.nextInt((int) image.size() + 1);
            size_t to = k == 0 ? image.size() : (size_t) random.nextInt((int) image.size() + 1);
            if (k == 0)
                from = 0;
            if (from > to)
                std::swap(from, to);
            SysExSplitter splitter;
            // For an empty image data() may be null, so this load need not succeed; the splitter
            // then has no messages and the index must give no spans.
            splitter.load(image.data() + from, (int) (to - from), model);
            std::vector<Bytes> expected;
            // Emptying the block between turns is needed because next() appends.
            for (juce::MemoryBlock m; expected.size() < 1000 && splitter.next(m); m.setSize(0))
                expected.push_back(bytesOf(m));
            std::vector<SysExHeaderIndex::Span> spans;
            index.messagesOf(from, to, spans);
            std::vector<Bytes> cut;
            // Span offsets count from the start of the image and not from the start of the
            // stretch.
            for (const auto& s : spans)
                cut.emplace_back(image.begin() + (std::ptrdiff_t) s.offset,
                                 image.begin() + (std::ptrdiff_t)(s.offset + s.size));
            ASSERT_EQ(cut, expected) << "round " << round << " stretch " << from << ".." << to;
        }
        // The check below writes the model into a literal header, which makes sense for a real
        // model number but not for 0xFE or 0xFF.
        if (model != 5)
            continue;
        for (const uint8_t function : {(uint8_t) SYSEX_PATCH_START, (uint8_t) 0xFF})
        {
            std::vector<size_t> expected;
            size_t at = 0;
            // Every chunk after the first starts at a cut; the first only
            // when the image starts with such a header.
            const Bytes header{0xF0, 0x00, 0x3E, 0x11, model, function};
            // With function 0xFF the sixth header byte may be anything, so only the first five are
            // compared.
            const size_t size = function == 0xFF ? 5 : 6;
            for (const auto& chunk : split(image, function, model))
            {
                if (at > 0 ||
                    (chunk.size() >= size && std::equal(header.begin(), header.begin() + (long) size, chunk.begin())))
                    expected.push_back(at);
                // The split keeps all bytes, so the running sum of chunk sizes is the offset of
                // the next chunk. With two noise bytes in front of the first header, the first
                // chunk adds no cut and the second adds a cut at 2.
                at += chunk.size();
            }
            std::vector<size_t> cuts;
            index.cutsBefore(function, cuts);
            ASSERT_EQ(cuts, expected) << "round " << round;
        }
    }
}
