#pragma once

#include <cstddef>
#include <cstdint>

// Where the first byte that is not part of a shortest-form UTF-8 sequence
// lies, or size when every byte is. The framework's own test lets overlong
// forms through, and its strings then disagree with themselves about their
// length (a substring reads past the end) and its XML parser reads C0 BC as
// '<'. Surrogates and code points above U+10FFFF are refused too.
inline size_t firstInvalidUtf8(const char* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto b = (uint8_t) text[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t low = 0x80, high = 0xBF; // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
        {
            length = 3;
            if (b == 0xE0)
                low = 0xA0; // overlong below U+0800
            if (b == 0xED)
                high = 0x9F; // surrogates
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            length = 4;
            if (b == 0xF0)
                low = 0x90; // overlong below U+10000
            if (b == 0xF4)
                high = 0x8F; // above U+10FFFF
        }
        if (length == 0 || size - i < length)
            return i;
        const auto second = (uint8_t) text[i + 1];
        if (second < low || second > high)
            return i;
        for (size_t k = 2; k < length; ++k)
            if (((uint8_t) text[i + k] & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return size;
}
