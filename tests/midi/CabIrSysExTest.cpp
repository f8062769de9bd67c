/*
 * Checks the cabinet dump format in both directions: reading a file of SysEx frames into 32-bit
 * samples, and writing samples back as the frame sequence of a given model. Synthetic samples go
 * through makeDump, which assembles the payloads itself, so the reader is not judged only by what
 * the writer produces. The unpack helper runs the reader on a guarded buffer, and the rebuild
 * tests pass the writer's output through it again. Damaged dumps must be refused, and a failed
 * rebuild must leave a zeroed block of full size.
 */
#include "TestSupport.h"
#include "midi/CabIrSysEx.h"
#include "midi/DeviceManager.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Samples that use all 32 bits, so the fifth septet matters.
std::vector<uint32_t> testSamples(int count, uint32_t seed = 0x9E3779B9u)
{
    std::vector<uint32_t> v;
    uint32_t x = seed;
    for (int i = 0; i < count; ++i)
    {
        // A xorshift step: the same seed gives the same samples on each run, and a nonzero seed
        // never leads to 0, so a real sample cannot be mistaken for zero padding.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v.push_back(x);
    }
    return v;
}

// Frames are laid end to end with nothing between them. Framing adds 8 bytes to a payload: six in
// front, with the model at index 4 and the function at index 5, then the checksum and 0xF7. The
// sizes and offsets in the tests rest on this.
void append(juce::MemoryBlock& out, int function, const Bytes& payload, int model)
{
    const auto m = buildSysExMessage(function, payload, model);
    out.append(m.getRawData(), (size_t) m.getRawDataSize());
}

// The claimed count is separate from the number of samples written, so a test can build a message
// that announces more than it carries.
Bytes dataPayload(const std::vector<uint32_t>& values, size_t first, size_t count, size_t claimed)
{
    Bytes p;
    appendSeptet14(p, (uint32_t) claimed);
    for (size_t j = first; j < first + count && j < values.size(); ++j)
        appendSeptet32(p, values[j]);
    // A full message is 2 count bytes plus 32 samples of 5 septets, 162 bytes. Shorter ones are
    // padded to that size; with more than 32 samples this line would cut the surplus off.
    p.resize(162, 0);
    return p;
}

// The defaults describe a complete dump. Tests fill the fields by position, so their order
// matters: {true, true, 0, 1} means both ends present, no extra start and an XOR wrong in bit 0.
// Extra starts are written only when start is true.
struct DumpParts
{
    bool start = true;
    bool end = true;
    int extraStarts = 0;
    uint32_t xorAdjust = 0;
};

// A model-5 dump of the values, 32 per data message, written here byte by byte.
juce::MemoryBlock makeDump(const std::vector<uint32_t>& values, DumpParts parts = {}, int model = 5)
{
    juce::MemoryBlock out;
    Bytes start{3};
    appendSeptet14(start, (uint32_t) values.size());
    for (int i = 0; i < (parts.start ? 1 + parts.extraStarts : 0); ++i)
        append(out, SYSEX_CABIR_START, start, model);
    uint32_t x = 0;
    for (size_t first = 0; first < values.size(); first += 32)
    {
        // The last message takes what is left: 40 samples give one message of 32 and one of 8, and
        // the second still has the full frame length.
        const size_t n = std::min<size_t>(32, values.size() - first);
        append(out, SYSEX_CABIR_DATA, dataPayload(values, first, n, n), model);
    }
    for (auto v : values)
        x ^= v;
    if (parts.end)
    {
        Bytes end;
        // The end message carries the XOR of the samples as five septets. A nonzero adjustment
        // spoils only this value while the frame's own checksum stays right.
        appendSeptet32(end, x ^ parts.xorAdjust);
        append(out, SYSEX_CABIR_END, end, model);
    }
    return out;
}

std::vector<uint32_t> unpack(const juce::MemoryBlock& file, bool& ok, size_t capacity = 8192)
{
    // The 16 words past the capacity act as a guard. They hold a fixed pattern, and a change in
    // them shows that the reader wrote further than it was allowed to.
    std::vector<uint32_t> buffer(capacity + 16, 0xAAAAAAAAu);
    ok = unpackCabIrSysEx(file, buffer.data(), capacity);
    for (size_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xAAAAAAAAu) << "written past the capacity at " << i;
    return buffer;
}

FirmwareInfo device(uint8_t model, int32_t major = 5)
{
    FirmwareInfo f;
    f.model = model;
    f.major = major;
    return f;
}
} // namespace

TEST(CabIrSysEx, ADumpUnpacksToItsSamples)
{
    const auto samples = testSamples(2048);
    bool ok = false;
    const auto out = unpack(makeDump(samples), ok);
    ASSERT_TRUE(ok);
    // The returned buffer is longer than the dump, so only the first 2048 words are compared.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
}

TEST(CabIrSysEx, ConsistencyChecksRefuseBrokenDumps)
{
    const auto samples = testSamples(64);
    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        bool ok;
    };
    auto changedChecksum = makeDump(samples);
    // The start message fills bytes 0 to 10, so the data message begins at 11, its payload at 17
    // and its samples at 19. Byte 20 is the second septet of the first sample, and the frame's
    // checksum no longer matches it.
    static_cast<uint8_t*>(changedChecksum.getData())[20] ^= 0x01; // a sample byte of the first data message
    auto changedSample = makeDump(samples);
    {
        // Same frame rebuilt with one sample changed: its checksum is right,
        // only the end message's XOR can tell.
        auto other = samples;
        other[5] ^= 0x10000;
        changedSample = makeDump(other);
        auto original = makeDump(samples);
        // An end message is 8 bytes of framing plus 5 septets. Swapping in the original's end
        // leaves frames that are each well formed but disagree with one another.
        const auto endSize = (size_t) 13;
        changedSample.removeSection(changedSample.getSize() - endSize, endSize);
        changedSample.append(static_cast<const uint8_t*>(original.getData()) + original.getSize() - endSize, endSize);
    }
    auto otherFunction = makeDump(samples);
    append(otherFunction, SYSEX_PATCH_END, {0}, 5);
    auto twoEnds = makeDump(samples);
    {
        Bytes end;
        appendSeptet32(end, 0);
        append(twoEnds, SYSEX_CABIR_END, end, 5);
    }
    auto shortEnd = makeDump(samples, {true, false});
    append(shortEnd, SYSEX_CABIR_END, {}, 5); // no value: reads as 0

    // Start and end may both be missing, and the end alone may be missing, but an end needs a
    // start before it. At most one of each is accepted, and an end that is present must match the
    // XOR.
    const Case cases[] = {
        {"complete", makeDump(samples), true},
        {"data only", makeDump(samples, {false, false}), true},
        {"no end", makeDump(samples, {true, false}), true},
        {"two starts", makeDump(samples, {true, true, 1}), false},
        {"XOR off by one bit", makeDump(samples, {true, true, 0, 1}), false},
        {"changed sample", changedSample, false},
        {"broken checksum", changedChecksum, false},
        {"foreign function", otherFunction, false},
        {"two ends", twoEnds, false},
        {"end without value", shortEnd, false},
        {"no start but an end", makeDump(samples, {false, true}), false},
    };
    for (auto& c : cases)
    {
        bool ok = ! c.ok;
        unpack(c.file, ok);
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

TEST(CabIrSysEx, TruncatedOrEmptyFilesAreRefused)
{
    const auto full = makeDump(testSamples(2048));
    bool ok = true;
    unpack(juce::MemoryBlock(), ok);
    EXPECT_FALSE(ok);
    // Cut inside the start, inside a data message and inside the end message.
    for (size_t size :
         {(size_t) 1, (size_t) 5, (size_t) 9, (size_t) 11 + 100, full.getSize() / 2 + 7, full.getSize() - 1})
    {
        // With an 11-byte start, sizes 1, 5 and 9 fall inside it and 111 falls in the first data
        // message. Half of 10904 plus 7 is 5459, which is 8 bytes into the 33rd data message.
        juce::MemoryBlock cut(full.getData(), size);
        ok = true;
        unpack(cut, ok);
        EXPECT_FALSE(ok) << size;
    }
}

TEST(CabIrSysEx, MoreValuesThanTheBufferHoldsAreRefused)
{
    bool ok = true;
    const auto samples = testSamples(96);
    // The limit is inclusive: 96 samples fail with room for 95 and pass with room for 96.
    unpack(makeDump(samples, {false, false}), ok, 95);
    EXPECT_FALSE(ok);
    unpack(makeDump(samples, {false, false}), ok, 96);
    EXPECT_TRUE(ok);

    // A short data message may claim the 14-bit maximum; each claim counts.
    juce::MemoryBlock greedy;
    // Each message carries one sample but claims 16383, against the default capacity of 8192.
    for (int i = 0; i < 3; ++i)
        append(greedy, SYSEX_CABIR_DATA, dataPayload(samples, 0, 1, 0x3FFF), 5);
    unpack(greedy, ok);
    EXPECT_FALSE(ok);

    juce::MemoryBlock rebuilt;
    // 8224 samples are 257 data messages, 32 samples more than 8192. The refused rebuild still
    // sizes its output as a whole model 5 dump.
    EXPECT_FALSE(rebuildCabIrSysEx(makeDump(testSamples(8224), {false, false}), 1, 0, device(5), 0, 0, rebuilt));
    EXPECT_EQ(rebuilt.getSize(), 10904u);
}

TEST(CabIrSysEx, RebuildWritesTheSequenceOfEachModel)
{
    struct Case
    {
        uint8_t model;
        int32_t major;
        int32_t mode, index;
        uint16_t word0, word1;
        size_t size;
        Bytes startPayload;
        size_t dataMessages, dataFrameSize;
    };
    // The sizes add up from the frames: 11 + 64 * 170 + 13 = 10904, and for model 16 12 + 8 * 1290
    // + 13 = 10345, with 256 samples per message. The bytes before the closing 0x00, 0x10 (2048
    // samples) vary by model: model 16 in mode 1 sums 100 + 10 + 3 = 113, low septet first, while
    // model 6 puts the high septet first.
    const Case cases[] = {
        {5, 5, 1, 7, 3, 100, 10904, {0x00, 0x00, 0x10}, 64, 170},
        {5, 5, 2, 7, 3, 100, 10904, {0x00, 0x00, 0x10}, 64, 170},
        {10, 5, 0, 0, 0, 0, 10904, {0x00, 0x00, 0x10}, 64, 170},
        {16, 5, 2, 3, 0, 0, 10345, {0x03, 0x10, 0x00, 0x10}, 8, 1290},
        {16, 5, 1, 3, 10, 100, 10345, {113, 0x00, 0x00, 0x10}, 8, 1290},
        {6, 21, 1, 2, 0, 100, 10905, {0x00, 0x66, 0x00, 0x10}, 64, 170},
        {6, 19, 1, 2, 0, 100, 10905, {0x04, 0x02, 0x00, 0x10}, 64, 170}, // 512 + 2
        {3, 19, 1, 2, 0, 0, 10904, {102, 0x00, 0x10}, 64, 170},
        {3, 19, 9, 2, 0, 0, 10904, {127, 0x00, 0x10}, 64, 170},
    };
    const auto samples = testSamples(2048);
    const auto source = makeDump(samples);
    for (auto& c : cases)
    {
        SCOPED_TRACE((int) c.model);
        juce::MemoryBlock out;
        ASSERT_TRUE(rebuildCabIrSysEx(source, c.mode, c.index, device(c.model, c.major), c.word0, c.word1, out));
        ASSERT_EQ(out.getSize(), c.size);
        EXPECT_EQ((size_t) getCabIrDumpSize(c.model), c.size);
        const auto bytes = bytesOf(out);
        const size_t startSize = 8 + c.startPayload.size();
        EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + (long) startSize - 2), c.startPayload);
        EXPECT_EQ(bytes[4], c.model);
        EXPECT_EQ(bytes[5], SYSEX_CABIR_START);
        for (size_t i = 0; i < c.dataMessages; ++i)
        {
            const size_t at = startSize + i * c.dataFrameSize;
            EXPECT_EQ(bytes[at + 5], SYSEX_CABIR_DATA);
            EXPECT_EQ(bytes[at + c.dataFrameSize - 1], 0xF7);
        }
        EXPECT_EQ(bytes[c.size - 13 + 5], SYSEX_CABIR_END);

        // What was written reads back as the same samples.
        bool ok = false;
        const auto back = unpack(out, ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), back.begin()));
    }
}

TEST(CabIrSysEx, RebuildPadsShortFilesAndZeroesOnFailure)
{
    const auto samples = testSamples(40);
    juce::MemoryBlock out;
    ASSERT_TRUE(rebuildCabIrSysEx(makeDump(samples), 1, 0, device(10), 0, 0, out));
    bool ok = false;
    const auto back = unpack(out, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), back.begin()));
    // These words are written zeros and not leftovers, because the unpack buffer starts out filled
    // with 0xAAAAAAAA.
    EXPECT_TRUE(std::all_of(back.begin() + 40, back.begin() + 2048, [](uint32_t v) { return v == 0; }));

    // The output still holds the successful dump from above, so the zeros prove that a failure
    // wipes earlier content.
    EXPECT_FALSE(rebuildCabIrSysEx(blockOf({0xF0, 0x00, 0x3E, 0x11}), 1, 0, device(5), 0, 0, out));
    const auto zeros = bytesOf(out);
    EXPECT_EQ(zeros.size(), 10904u);
    EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](uint8_t b) { return b == 0; }));
}

TEST(CabIrSysEx, RebuildTakesTheFactoryCabinetsFromTheSystemInformation)
{
    SystemInfo system;
    system.known = 1;
    system.words[0] = 4;
    system.words[1] = 100;
    juce::MemoryBlock out;
    ASSERT_TRUE(rebuildCabIrSysEx(makeDump(testSamples(32)), 1, 2, device(16), system, out));
    const auto bytes = bytesOf(out);
    EXPECT_EQ(bytes[6], 106); // 100 factory + word 0 + index 2
    EXPECT_EQ(bytes[7], 0);
}
