#pragma once

// UTF-8 as its definition gives it, apart from every decoder of the program
// and of the framework, and a check of the framework's conversion against it.
//
// The reference lists the encoding of every Unicode scalar value and reads a
// text by taking, at each place, the longest run of bytes that begins some
// encoding: a whole encoding is its character; a shorter run, or a byte that
// begins none, reads as one U+FFFD.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace utf8reference
{
inline std::string encode(char32_t c)
{
    std::string out;
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
        out += {(char) (0xC0 | (c >> 6)), (char) (0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {(char) (0xE0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3F)), (char) (0x80 | (c & 0x3F))};
    else
        out += {(char) (0xF0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3F)), (char) (0x80 | ((c >> 6) & 0x3F)),
                (char) (0x80 | (c & 0x3F))};
    return out;
}

inline std::string encode(const std::u32string& text)
{
    std::string out;
    for (auto c : text)
        out += encode(c);
    return out;
}

class Decoder
{
public:
    Decoder()
        : runs{std::vector<int32_t>(1u << 8, none), std::vector<int32_t>(1u << 16, none),
               std::vector<int32_t>(1u << 24, none)}
    {
        for (char32_t c = 0; c <= 0x10FFFF; ++c)
        {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const auto e = encode(c);
            const auto* bytes = reinterpret_cast<const uint8_t*>(e.data());
            for (size_t k = 1; k <= e.size(); ++k)
                set(bytes, k, k == e.size() ? (int32_t) c : prefix);
        }
    }

    // The characters of the first n bytes, up to a NUL; valid is false when
    // any of them reads as U+FFFD without being its encoding.
    std::u32string decode(const uint8_t* p, size_t n, bool* valid = nullptr) const
    {
        std::u32string out;
        decodeEach(p, n, valid, [&](char32_t c) { out += c; });
        return out;
    }

    // The same into out, which has room for n characters; returns how many.
    size_t decodeInto(const uint8_t* p, size_t n, char32_t* out, bool* valid = nullptr) const
    {
        size_t count = 0;
        decodeEach(p, n, valid, [&](char32_t c) { out[count++] = c; });
        return count;
    }

private:
    template <typename Take> void decodeEach(const uint8_t* p, size_t n, bool* valid, Take&& take) const
    {
        if (valid != nullptr)
            *valid = true;
        for (size_t i = 0; i < n && p[i] != 0;)
        {
            size_t longest = 0;
            int32_t found = none;
            for (size_t k = 1; k <= 4 && i + k <= n; ++k)
            {
                const auto run = get(p + i, k);
                if (run == none)
                    break;
                longest = k;
                found = run;
            }
            if (found < 0 && valid != nullptr)
                *valid = false;
            take(found < 0 ? U'\uFFFD' : (char32_t) found);
            i += longest == 0 ? 1 : longest;
        }
    }

    static constexpr int32_t none = -2, prefix = -1;

    static uint32_t index(const uint8_t* p, size_t k)
    {
        uint32_t v = 0;
        for (size_t i = 0; i < k; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    void set(const uint8_t* p, size_t k, int32_t value)
    {
        if (k < 4)
            runs[k - 1][index(p, k)] = value;
        else
            fourByteRuns[index(p, k)] = value;
    }

    int32_t get(const uint8_t* p, size_t k) const
    {
        if (k < 4)
            return runs[k - 1][index(p, k)];
        const auto run = fourByteRuns.find(index(p, k));
        return run == fourByteRuns.end() ? none : run->second;
    }

    // Runs of one to three bytes by their value, of four in a map.
    std::vector<int32_t> runs[3];
    std::unordered_map<uint32_t, int32_t> fourByteRuns;
};

inline std::u32string charactersOf(const juce::String& s)
{
    std::u32string out;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        out += (char32_t) p.getAndAdvance();
    return out;
}

// What the framework's pointer to UTF-8 makes of the first n bytes at p:
// read, checked, counted and written, against the reference; the first
// difference, or empty.
inline std::string rangeDifference(const Decoder& reference, const uint8_t* p, size_t n)
{
    bool valid = false;
    const auto expected = encode(reference.decode(p, n, &valid));
    const auto* text = reinterpret_cast<const char*>(p);
    if (juce::CharPointer_UTF8::isValidString(text, (int) n) != valid)
        return "isValidString differs";
    const auto computed = juce::CharPointer_UTF8::getBytesRequiredForRange(text, text + n);
    if (computed != expected.size())
        return "the bytes computed for the range differ";
    // Short texts (a sweep of millions) are written on the stack, which holds
    // all they can take; longer ones into exactly the bytes computed, so the
    // sanitizer sees any more.
    char small[64];
    juce::HeapBlock<char> large(n < 16 ? 0 : computed + 1);
    char* out = n < 16 ? small : large.get();
    juce::CharPointer_UTF8 writer(out);
    writer.writeRange(text, text + n);
    if ((size_t) (writer.getAddress() - out) != computed || std::memcmp(out, expected.data(), computed) != 0)
        return "the range is written differently from how it was computed";
    return {};
}

// The same for a sequence of up to four bytes ended by a NUL at p[size], and
// its ranges that end at ends[0..numEnds), without allocating: a sweep takes
// billions. The first difference, or null.
inline const char* sequenceDifference(const Decoder& reference, const uint8_t* p, size_t size, const size_t* ends,
                                      size_t numEnds)
{
    char32_t expected[4];
    const auto count = reference.decodeInto(p, size, expected);
    const auto* text = reinterpret_cast<const char*>(p);
    juce::CharPointer_UTF8 advancing(text), stepping(text);
    size_t read = 0;
    while (! advancing.isEmpty())
    {
        const auto c = (char32_t) *stepping;
        if (c != (char32_t) advancing.getAndAdvance())
            return "operator* and getAndAdvance read different characters";
        ++stepping;
        if (stepping != advancing)
            return "operator++ and getAndAdvance step differently";
        if (read >= count || expected[read++] != c)
            return "the characters read differ";
    }
    if (read != count || juce::CharPointer_UTF8(text).length() != count)
        return "the characters read or counted differ";
    for (size_t e = 0; e < numEnds; ++e)
    {
        const auto n = ends[e];
        bool valid = false;
        char32_t chars[4];
        const auto k = reference.decodeInto(p, n, chars, &valid);
        char bytes[17], written[17];
        size_t numBytes = 0;
        for (size_t i = 0; i < k; ++i)
            for (auto b : encode(chars[i]))
                bytes[numBytes++] = b;
        if (juce::CharPointer_UTF8::isValidString(text, (int) n) != valid)
            return "isValidString differs";
        if (juce::CharPointer_UTF8::getBytesRequiredForRange(text, text + n) != numBytes)
            return "the bytes computed for a range differ";
        juce::CharPointer_UTF8 writer(written);
        writer.writeRange(text, text + n);
        if ((size_t) (writer.getAddress() - written) != numBytes || std::memcmp(written, bytes, numBytes) != 0)
            return "a range is written differently from how it was computed";
    }
    return nullptr;
}

// The same for the whole text at p, which ends with a NUL at p[size], and for
// ranges of it that end at each of the ends given (every end when empty).
inline std::string firstDifference(const Decoder& reference, const uint8_t* p, size_t size,
                                   std::initializer_list<size_t> ends = {})
{
    const auto expected = reference.decode(p, size);
    const auto* text = reinterpret_cast<const char*>(p);
    juce::CharPointer_UTF8 advancing(text), stepping(text);
    std::u32string read;
    while (! advancing.isEmpty())
    {
        const auto c = (char32_t) *stepping;
        if (c != (char32_t) advancing.getAndAdvance())
            return "operator* and getAndAdvance read different characters";
        ++stepping;
        if (stepping != advancing)
            return "operator++ and getAndAdvance step differently";
        read += c;
    }
    if (read != expected)
        return "the characters read differ";
    if (juce::CharPointer_UTF8(text).length() != expected.size())
        return "length() differs";
    if (juce::CharPointer_UTF8::getBytesRequiredFor(juce::CharPointer_UTF8(text)) != encode(expected).size())
        return "the bytes computed for the text differ";
    if (ends.size() == 0)
    {
        for (size_t n = 0; n <= size; ++n)
            if (auto d = rangeDifference(reference, p, n); ! d.empty())
                return d + " (the first " + std::to_string(n) + " bytes)";
    }
    for (auto n : ends)
        if (auto d = rangeDifference(reference, p, std::min(n, size)); ! d.empty())
            return d + " (the first " + std::to_string(n) + " bytes)";
    return {};
}

// The same for the strings made from such bytes: each holds the reference's
// characters as well-formed UTF-8, and counts as many bytes as it holds.
inline std::string firstStringDifference(const Decoder& reference, const uint8_t* p, size_t n)
{
    const auto* text = reinterpret_cast<const char*>(p);
    const auto expected = reference.decode(p, n);
    const auto untilNul = reference.decode(p, std::strlen(text));
    const auto holds = [&](const juce::String& s, const std::u32string& chars)
    {
        return charactersOf(s) == chars && std::strcmp(s.toRawUTF8(), encode(chars).c_str()) == 0 &&
               s.getNumBytesAsUTF8() == std::strlen(s.toRawUTF8()) && (size_t) s.length() == chars.size();
    };
    if (! holds(juce::String::fromUTF8(text, (int) n), expected))
        return "String::fromUTF8 with a size";
    if (! holds(juce::String::fromUTF8(text), untilNul))
        return "String::fromUTF8 without a size";
    if (! holds(juce::String(juce::CharPointer_UTF8(text), juce::CharPointer_UTF8(text + n)), expected))
        return "String from a range";
    if (! holds(juce::String(std::string(text, n)), expected))
        return "String from a std::string";
    if (! holds(juce::String(juce::CharPointer_UTF8(text), n / 2 + 1), untilNul.substr(0, n / 2 + 1)))
        return "String with a character limit";
    juce::String appended("x");
    appended += text;
    if (! holds(appended, U"x" + untilNul))
        return "String::operator+= (const char*)";
    juce::String appendedRange("y");
    appendedRange.appendCharPointer(juce::CharPointer_UTF8(text), juce::CharPointer_UTF8(text + n));
    if (! holds(appendedRange, U"y" + expected))
        return "String::appendCharPointer with a range";
    if (! holds(juce::String(juce::StringRef(text)), untilNul))
        return "String from a StringRef";
    return {};
}
} // namespace utf8reference
