#include "midi/PresetLocationNames.h"

void formatPresetLocation(int32_t n, const juce::String& prefix, const juce::String& suffix, juce::String& name,
                          juce::String& bankLetter, juce::String& number)
{
    // Taken as a full int so a caller's out-of-range number can never wrap
    // around onto a real location.
    if (n < 0 || n >= numPresetLocations)
        return;
    const juce::String letter = juce::String::charToString((juce::juce_wchar)('A' + n / 8));
    const juce::String digit(n % 8 + 1);
    name = prefix + letter + digit + suffix;
    bankLetter = prefix + letter + suffix;
    number = prefix + digit + suffix;
}

void buildPresetLocationNames(const juce::String& prefix, const juce::String& suffix, juce::StringArray& out)
{
    juce::String name, letter, number;
    for (int32_t n = 0; n < numPresetLocations; ++n)
    {
        formatPresetLocation(n, prefix, suffix, name, letter, number);
        out.add(name);
    }
}
