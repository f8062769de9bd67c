/*
 * Vets a stored window state token by token before the framework does arithmetic with its numbers.
 */
#include "ui/WindowState.h"

namespace
{
bool isPlainNumber(const juce::String& token, int lowest)
{
    const auto digits = token.startsWithChar('-') ? token.substring(1) : token;
    // Seven digits at most fit an int, so the range check below sees the true value.
    if (digits.isEmpty() || digits.length() > 7 || ! digits.containsOnly("0123456789"))
        return false;
    const int value = token.getIntValue();
    return value >= lowest && value <= maxWindowStateCoordinate;
}
} // namespace

bool isRestorableWindowState(const juce::String& state)
{
    // Split as the framework splits it.
    juce::StringArray tokens;
    tokens.addTokens(state, false);
    tokens.removeEmptyStrings();
    tokens.trim();
    const int first = tokens[0].startsWithIgnoreCase("fs") ? 1 : 0;
    if (tokens.size() < first + 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (! isPlainNumber(tokens[first + i], i < 2 ? -maxWindowStateCoordinate : 1))
            return false;
    // Reading past the end of a StringArray gives an empty string, so a state of just four numbers
    // skips this check.
    if (tokens[first + 4] == "frame" && tokens.size() == first + 9)
        for (int i = 5; i < 9; ++i)
            if (! isPlainNumber(tokens[first + i], -maxWindowStateCoordinate))
                return false;
    return true;
}
