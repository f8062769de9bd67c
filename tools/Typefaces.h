#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The typefaces of the built-in archive, each copied from a DejaVu font file
// into the framework's custom-typeface stream.
enum class GlyphRange
{
    latin1,
    ascii,
    // Latin-1 with a downward triangle in place of U+00D6: the Manage view's
    // menu bar writes its drop-down mark as that character.
    latin1WithDropMark
};

struct TypefaceRow
{
    const char* entry;
    const char* sourceFile;
    GlyphRange range;
};

const std::vector<TypefaceRow>& typefaceTable();

constexpr juce::juce_wchar dropMarkCharacter = 0xD6;

// Reads each source font once, however many rows use it.
class TypefaceMaker
{
public:
    explicit TypefaceMaker(juce::File fontsFolder);
    ~TypefaceMaker();

    // Null with reason set when the source font cannot be read.
    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> make(const TypefaceRow& row, juce::String& reason);

private:
    struct GlyphSet;
    const GlyphSet* glyphsOf(const juce::String& sourceFile, juce::String& reason);

    juce::File fontsFolder;
    std::map<juce::String, std::unique_ptr<GlyphSet>> sources;
};

// The compressed stream a ".stf" entry holds.
juce::MemoryBlock serialise(juce::CustomTypeface& typeface);
