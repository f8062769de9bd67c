#include "TestSupport.h"
#include "midi/ByteReader.h"

#include <gtest/gtest.h>

TEST(ByteReader, FieldsBeyondTheEndReadAsZeroOrEmpty)
{
    const uint8_t bytes[] = {0x7F, 0x01, 0x81, 'A', 'B'};
    const ByteReader r(bytes, sizeof(bytes));
    EXPECT_EQ(r.u8(4), 'B');
    EXPECT_EQ(r.u8(5), 0);
    EXPECT_EQ(r.u8(-1), 0);
    EXPECT_EQ(r.septet14(0), 0xFFu); // 0x7F + (0x01 << 7)
    EXPECT_EQ(r.septet14(1), 0x81u); // each group masked: 0x01 + (0x01 << 7)
    EXPECT_EQ(r.septet21(3), 0u);    // needs 3 bytes, 2 left
    EXPECT_EQ(r.presetNumber(0), 0x7F * 128 + 1);
    EXPECT_EQ(r.le32(2), 0u);
    EXPECT_EQ(r.latin1Text(3), "AB"); // no NUL: bounded by the bytes
    EXPECT_EQ(r.latin1Text(5), "");
    EXPECT_FALSE(r.has(4, 2));
    EXPECT_FALSE(r.has(INT64_MAX, 1));
    EXPECT_EQ(ByteReader(nullptr, 10).size(), 0u);
}

TEST(ByteReader, Utf8TextFallsBackToLatin1OnInvalidBytes)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        juce::String expected;
    };
    const Case cases[] = {
        {{'C', 'r', 0xC3, 0xA8, 'm', 'e'}, juce::String::fromUTF8("Cr\xc3\xa8me")},
        {{'C', 'r', 0xE8, 'm', 'e'}, juce::String::fromUTF8("Cr\xc3\xa8me")},           // an 8-bit name
        {{'a', 0xF0, 0x90, 0x80}, juce::String::fromUTF8("a\xc3\xb0\xc2\x90\xc2\x80")}, // cut inside a character
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, juce::String::fromUTF8("\xc3\xb8\xc2\x88\xc2\x80\xc2\x80\xc2\x80")},
        {{'o', 'k', 0, 'x'}, "ok"},
        // Overlong forms, a surrogate and a code point above U+10FFFF: the
        // framework's strings overran on the first, so none is read as UTF-8.
        {{'a', 0xC0, 0xAE, 'b'},
         juce::String::fromUTF8("a\xc3\x80\xc2\xae"
                                "b")},
        {{0xE0, 0x80, 0xAE}, juce::String::fromUTF8("\xc3\xa0\xc2\x80\xc2\xae")},
        {{0xED, 0xA0, 0x80}, juce::String::fromUTF8("\xc3\xad\xc2\xa0\xc2\x80")},
        {{0xF4, 0x90, 0x80, 0x80}, juce::String::fromUTF8("\xc3\xb4\xc2\x90\xc2\x80\xc2\x80")},
    };
    for (auto& c : cases)
        EXPECT_EQ(ByteReader(c.bytes.data(), c.bytes.size()).utf8Text(0), c.expected);
    // A host setting of overlong dots: once a read past its end.
    const std::string overlong = std::string(";[") + std::string(40, 'd') + "\xc0\xae\xc0\xae:1";
    const auto text = ByteReader(overlong.data(), overlong.size()).utf8Text(0);
    EXPECT_EQ(text.substring(text.lastIndexOfChar(':') + 1), "1");
    const uint8_t bytes[] = {'a', 'b', 'c'};
    EXPECT_EQ(ByteReader(bytes, 3).utf8Text(1, 1), "b");
}

// An outside reply of megabytes that is not UTF-8 reads at once, not one
// reallocation per character.
TEST(ByteReader, ALongLatin1TextReadsInLinearTime)
{
    std::vector<uint8_t> bytes(4 * 1024 * 1024, 0xE9);
    bytes[1] = 'x';
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto text = ByteReader(bytes.data(), bytes.size()).utf8Text(0);
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_EQ(text.length(), (int) bytes.size());
    EXPECT_EQ(text.substring(0, 3), juce::String::fromUTF8("\xc3\xa9x\xc3\xa9"));
}
