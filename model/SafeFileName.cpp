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

// File systems count a name's length in bytes of UTF-8, not in characters;
// the cut falls between characters so none is left half.
juce::String cutToBytes(const juce::String& text, size_t maxBytes)
{
    size_t bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && characters < safeFileNameMaxCharacters; ++p, ++characters)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor(*p);
        if (bytes > maxBytes)
            break;
    }
    return text.substring(0, characters);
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
    trimmed = cutToBytes(trimmed, safeFileNameMaxBytes).trimCharactersAtEnd(". ");
    if (trimmed.isEmpty())
        return fallback;
    return isReservedName(trimmed) ? "_" + trimmed : trimmed;
}
