#include "model/SafeFileName.h"

namespace
{
bool isReservedName(const juce::String& name)
{
    // Windows keeps these for devices whatever the extension; a file made
    // here may be copied there.
    const auto stem = name.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
        if (stem == reserved)
            return true;
    if (stem.length() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")))
        return stem[3] >= '1' && stem[3] <= '9';
    return false;
}
} // namespace

juce::String safeFileName(const juce::String& name, const juce::String& fallback)
{
    juce::String kept;
    for (auto c : name)
        // Controls, separators of every system and the characters they refuse.
        if (c >= 0x20 && c != 0x7F && ! (c >= 0x80 && c < 0xA0) && ! juce::String("/\\:*?\"<>|").containsChar(c))
            kept += c;
    // Leading dots hide the file or climb out of the folder, a leading tilde
    // names a home folder, and some systems drop trailing dots and blanks.
    auto trimmed = kept.trimCharactersAtStart("~. ").trimCharactersAtEnd(". ");
    if (trimmed.length() > 120)
        trimmed = trimmed.substring(0, 120).trimEnd();
    if (trimmed.isEmpty())
        return fallback;
    return isReservedName(trimmed) ? "_" + trimmed : trimmed;
}
