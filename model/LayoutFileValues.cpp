/*
 * Turns attribute text into numbers and tokens without failing on malformed input.
 */
#include "model/LayoutFileValues.h"

#include <limits>

int32_t readLayoutInteger(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t v = 0;
    const int64_t limit =
        negative ? -(int64_t) std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        v = v * 10 + (int64_t) (*p - '0');
        // Clamping after every digit keeps v at or below 2147483648, so the next multiplication by
        // ten stays well inside 64 bits.
        if (v > limit)
            v = limit;
    }
    return (int32_t) (negative ? -v : v);
}

void readLayoutVersion(const juce::String& text, int32_t& major, int32_t& minor)
{
    juce::StringArray tokens;
    tokens.addTokens(text.trimStart(), ",; \t\r\n", "");
    major = readLayoutInteger(tokens[0]);
    // JUCE gives an empty string for an index past the end, so a missing number reads as 0.
    minor = readLayoutInteger(tokens[1]);
}

juce::StringArray splitLayoutList(const juce::String& text, const char* separators)
{
    juce::StringArray tokens;
    tokens.addTokens(text, separators, "");
    return tokens;
}
