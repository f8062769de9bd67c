#pragma once

#include "midi/Utf8Check.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <string>

// Bounds-checked view of outside bytes (replies from the unit, files). A field
// that lies beyond the end reads as 0 and a text as empty, so a short or
// hostile frame can never make a decoder read past what is there.
class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const void* bytes, size_t numBytes)
        : data(static_cast<const uint8_t*>(bytes)), length(bytes != nullptr ? numBytes : 0)
    {
    }
    explicit ByteReader(const juce::MemoryBlock& block) : ByteReader(block.getData(), block.getSize()) {}

    size_t size() const { return length; }
    const uint8_t* bytes() const { return data; }

    // True when count bytes starting at pos are all present.
    bool has(int64_t pos, int64_t count) const
    {
        return pos >= 0 && count >= 0 && (uint64_t) pos + (uint64_t) count <= (uint64_t) length;
    }

    uint8_t u8(int64_t pos) const { return has(pos, 1) ? data[pos] : 0; }

    // Little-endian groups of 7 bits, low group first; each group is masked.
    uint32_t septets(int64_t pos, int count) const
    {
        if (! has(pos, count))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= (uint32_t) (data[pos + i] & 0x7F) << (7 * i);
        return v;
    }
    uint32_t septet14(int64_t pos) const { return septets(pos, 2); }
    uint32_t septet21(int64_t pos) const { return septets(pos, 3); }
    uint32_t septet32(int64_t pos) const { return septets(pos, 5); }

    // Preset numbers travel high septet first.
    int presetNumber(int64_t pos) const
    {
        return has(pos, 2) ? (int) ((data[pos] & 0x7F) * 128 + (data[pos + 1] & 0x7F)) : 0;
    }

    // Little-endian fixed-width integers of binary files.
    uint32_t le32(int64_t pos) const
    {
        if (! has(pos, 4))
            return 0;
        return (uint32_t) data[pos] | ((uint32_t) data[pos + 1] << 8) | ((uint32_t) data[pos + 2] << 16) |
               ((uint32_t) data[pos + 3] << 24);
    }
    uint16_t le16(int64_t pos) const
    {
        return has(pos, 2) ? (uint16_t) (data[pos] | (data[pos + 1] << 8)) : (uint16_t) 0;
    }

    // Latin-1 text from pos up to the first NUL, the end of the bytes or
    // maxLength bytes, whichever comes first.
    juce::String latin1Text(int64_t pos, int64_t maxLength = -1) const
    {
        if (pos < 0 || (uint64_t) pos >= (uint64_t) length)
            return {};
        int64_t end = (int64_t) length;
        if (maxLength >= 0 && pos + maxLength < end)
            end = pos + maxLength;
        // Made as UTF-8 in one piece: the framework's strings grow by exactly
        // what is appended, so a character at a time is quadratic on a long
        // reply.
        std::string utf8;
        utf8.reserve((size_t) (end - pos) * 2);
        for (int64_t i = pos; i < end && data[i] != 0; ++i)
        {
            const uint8_t c = data[i];
            if (c < 0x80)
                utf8 += (char) c;
            else
            {
                utf8 += (char) (0xC0 | (c >> 6));
                utf8 += (char) (0x80 | (c & 0x3F));
            }
        }
        return juce::String::fromUTF8(utf8.data(),
                                      (int) juce::jmin<size_t>(utf8.size(), (size_t) std::numeric_limits<int>::max()));
    }

    // Text of the program's own files: UTF-8 from pos up to the first NUL, the
    // end of the bytes or maxLength bytes; bytes that are not valid UTF-8
    // (older files, names cut inside a character) read as Latin-1. The
    // framework's UTF-8 string constructor must never see invalid bytes: it
    // writes past its buffer on some of them.
    juce::String utf8Text(int64_t pos, int64_t maxLength = -1) const
    {
        if (pos < 0 || (uint64_t) pos >= (uint64_t) length)
            return {};
        int64_t end = (int64_t) length;
        if (maxLength >= 0 && pos + maxLength < end)
            end = pos + maxLength;
        int64_t n = 0;
        while (pos + n < end && data[pos + n] != 0)
            ++n;
        const auto* chars = reinterpret_cast<const char*>(data + pos);
        // Only shortest-form UTF-8 becomes a string as UTF-8: the framework's
        // strings overrun on the overlong forms its own test lets through.
        if (n <= std::numeric_limits<int>::max() && firstInvalidUtf8(chars, (size_t) n) == (size_t) n)
            return juce::String::fromUTF8(chars, (int) n);
        return latin1Text(pos, n);
    }

    // Number of bytes from pos up to (not including) the first NUL or the end.
    int64_t textLength(int64_t pos) const
    {
        int64_t i = pos;
        while (has(i, 1) && data[i] != 0)
            ++i;
        return pos >= 0 ? i - pos : 0;
    }

private:
    const uint8_t* data = nullptr;
    size_t length = 0;
};
