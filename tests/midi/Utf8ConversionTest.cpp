// The framework's UTF-8 conversion as our build patches it: bytes that are
// not shortest-form UTF-8 read as U+FFFD, never as another character, and a
// string holds as many bytes as it counted.
#include "fuzz/Utf8Reference.h"

#include <gtest/gtest.h>

namespace
{
const utf8reference::Decoder& reference()
{
    static const utf8reference::Decoder decoder;
    return decoder;
}

juce::String fromBytes(const std::string& bytes)
{
    return juce::String::fromUTF8(bytes.data(), (int) bytes.size());
}
} // namespace

TEST(Utf8Conversion, IllFormedBytesReadAsReplacementCharactersOneForEachMaximalPart)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::u32string expected;
    } rows[] = {
        {"well-formed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8", U"a\u00E9\u20AC\U0001F3B8"},
        {"overlong '.'", "\xC0\xAE", U"\uFFFD\uFFFD"},
        {"overlong '/'", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong '/' in four bytes", "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"five bytes", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut by the end", "x\xE2\x82", U"x\uFFFD"},
        {"cut by a letter",
         "\xF0\x9F\x8E"
         "A",
         U"\uFFFDA"},
        {"a stray continuation byte",
         "\x80"
         "b",
         U"\uFFFDb"},
        {"a Latin-1 name", "Cr\xE8me", U"Cr\uFFFDme"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(reference().decode(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()), r.expected);
        const auto s = fromBytes(r.bytes);
        EXPECT_EQ(utf8reference::charactersOf(s), r.expected);
        EXPECT_EQ(s.getNumBytesAsUTF8(), std::strlen(s.toRawUTF8()));
        EXPECT_EQ(utf8reference::charactersOf(juce::String(juce::CharPointer_UTF8(r.bytes.c_str()))), r.expected);
        EXPECT_EQ(utf8reference::firstStringDifference(reference(), reinterpret_cast<const uint8_t*>(r.bytes.c_str()),
                                                       r.bytes.size()),
                  "");
    }
}

TEST(Utf8Conversion, OverlongDotsInAPathNameNoFolderAbove)
{
    const auto path = fromBytes("/tmp/sub/\xC0\xAE\xC0\xAE\xC0\xAFpreset.syx");
    const juce::File file(path);
    EXPECT_EQ(file.getParentDirectory().getFullPathName(), "/tmp/sub");
    EXPECT_EQ(file.getFileName(), juce::String::repeatedString(juce::String::charToString(0xFFFD), 6) + "preset.syx");
    EXPECT_EQ(juce::URL::removeEscapeChars("/tmp/sub/%C0%AE%C0%AE%C0%AFpreset.syx"), path);
}

TEST(Utf8Conversion, CharactersUtf8CannotHoldAreWrittenAsReplacementCharacters)
{
    for (const auto c : {0xD800, 0xDFFF, 0x110000, 0x7FFFFFFF, -1})
    {
        SCOPED_TRACE(c);
        const auto s = juce::String::charToString((juce::juce_wchar) c);
        EXPECT_EQ(utf8reference::charactersOf(s), U"\uFFFD");
        EXPECT_EQ(juce::CharPointer_UTF8::getBytesRequiredFor((juce::juce_wchar) c), 3u);
    }
    EXPECT_EQ(utf8reference::charactersOf(juce::String::charToString(0x10FFFF)), U"\U0010FFFF");
}

// The fuzz target sweeps every sequence of up to four bytes as it starts;
// here every one of up to two, and every one of three that a byte beginning
// a three- or four-byte form starts, each ended by a NUL and cut by every end.
TEST(Utf8Conversion, ShortSequencesAgreeWithTheReference)
{
    static const size_t ends[] = {0, 1, 2, 3};
    int differences = 0;
    std::string first;
    const auto check = [&](const uint8_t* bytes, size_t size)
    {
        if (auto d = utf8reference::sequenceDifference(reference(), bytes, size, ends, size + 1);
            d != nullptr && differences++ == 0)
            first = d;
    };
    for (uint32_t v = 0; v < (1u << 16); ++v)
    {
        const uint8_t bytes[3] = {(uint8_t) (v >> 8), (uint8_t) v, 0};
        check(bytes, 2);
    }
    for (uint32_t lead = 0xE0; lead <= 0xF4; ++lead)
        for (uint32_t v = 0; v < (1u << 16); ++v)
        {
            const uint8_t bytes[4] = {(uint8_t) lead, (uint8_t) (v >> 8), (uint8_t) v, 0};
            check(bytes, 3);
        }
    EXPECT_EQ(differences, 0) << first;
}
