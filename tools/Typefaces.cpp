/*
 * Copies glyphs and kerning from font files into the framework's custom typefaces, as a table of
 * entries asks. make gets the source's glyph set from glyphsOf, which reads a file on first use
 * and then serves it from the sources map, and filters it for the row's range. serialise turns the
 * finished typeface into bytes. A failure comes back as null with reason filled in; on success
 * reason is left as it was.
 */
#include "Typefaces.h"

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<TypefaceRow>& typefaceTable()
{
    // clang-format off
    static const std::vector<TypefaceRow> rows{
        {"_default.stf",       "DejaVuSans.ttf",                 GlyphRange::latin1},
        {"_default_ascii.stf", "DejaVuSans.ttf",                 GlyphRange::ascii},
        {"_Lu.stf",            "DejaVuSans.ttf",                 GlyphRange::latin1},
        {"_lug.stf",           "DejaVuSans.ttf",                 GlyphRange::latin1},
        {"_lugb.stf",          "DejaVuSans-Bold.ttf",            GlyphRange::latin1},
        {"_luSym.stf",         "DejaVuSans.ttf",                 GlyphRange::latin1WithDropMark},
        {"_new_medium.stf",    "DejaVuSansCondensed-Bold.ttf",   GlyphRange::latin1},
        {"_qts.stf",           "DejaVuSansCondensed.ttf",        GlyphRange::latin1},
        {"_s.stf",             "DejaVuSans.ttf",                 GlyphRange::latin1},
        {"_sb.stf",            "DejaVuSans-Bold.ttf",            GlyphRange::latin1},
        {"_si.stf",            "DejaVuSans-Oblique.ttf",         GlyphRange::latin1},
        {"_ssb.stf",           "DejaVuSans-Bold.ttf",            GlyphRange::latin1},
        {"_ssbi.stf",          "DejaVuSans-BoldOblique.ttf",     GlyphRange::latin1},
    };
    // clang-format on
    return rows;
}

namespace
{
bool isAscii(juce::juce_wchar c)
{
    return c < 0x80;
}

// In typeface units: height 1, baseline at 0, y grows downwards.
juce::Path dropMark()
{
    juce::Path p;
    // Negative y lies above the baseline. The triangle spans 0.08 to 0.58, and the advance of 0.66
    // leaves the same 0.08 free on its right.
    p.addTriangle(0.08f, -0.46f, 0.58f, -0.46f, 0.33f, -0.14f);
    return p;
}
constexpr float dropMarkAdvance = 0.66f;
} // namespace

// What one source font yields, shared by the rows that name it; make must therefore filter while
// copying and never change the set.
struct TypefaceMaker::GlyphSet
{
    struct Glyph
    {
        juce::juce_wchar character;
        // The advance to the next character, not the width of the outline.
        float width;
        juce::Path outline;
    };
    struct Kerning
    {
        juce::juce_wchar first, second;
        // Added to the first character's width when the second follows; negative draws the two
        // together.
        float amount;
    };
    juce::String style;
    float ascent = 0;
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kerning;
};

TypefaceMaker::TypefaceMaker(juce::File folder) : fontsFolder(std::move(folder)) {}
// Defined here because GlyphSet is complete here; the unique_ptrs in the map cannot delete an
// incomplete type.
TypefaceMaker::~TypefaceMaker() = default;

// The pointer belongs to the cache and stays valid as long as the maker, since entries are not
// removed. A failure is not cached, so the next row with that file tries again.
const TypefaceMaker::GlyphSet* TypefaceMaker::glyphsOf(const juce::String& sourceFile, juce::String& reason)
{
    if (auto found = sources.find(sourceFile); found != sources.end())
        return found->second.get();

    const auto file = fontsFolder.getChildFile(sourceFile);
    juce::MemoryBlock data;
    // An empty file loads without error, so it has to be caught separately.
    if (! file.loadFileAsData(data) || data.isEmpty())
    {
        reason = "cannot read " + file.getFullPathName();
        return nullptr;
    }
    auto source = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (source == nullptr || source->getName().isEmpty())
    {
        reason = "not a font: " + file.getFullPathName();
        return nullptr;
    }

    auto set = std::make_unique<GlyphSet>();
    set->style = source->getStyle();
    set->ascent = source->getAscent();
    for (juce::juce_wchar c = 0x20; c <= 0xFF; ++c)
    {
        // Skips the control codes 0x7F to 0x9F, which leaves 95 ASCII and 96 upper characters.
        if (c >= 0x7F && c < 0xA0)
            continue;
        juce::Path outline;
        if (! source->getOutlineForGlyph((int) c, outline))
            continue;
        juce::Array<int> indexes;
        juce::Array<float> offsets;
        source->getGlyphPositions(juce::String::charToString(c), indexes, offsets);
        // The offsets hold one entry more than there are glyphs, so for a single character
        // offsets[1] is its advance.
        set->glyphs.push_back({c, offsets[1], outline});
    }

    // Every ordered pair, both ways round: copying glyph by glyph with the
    // framework's own helper keeps only the pairs whose first character came
    // later, and text then runs wider than with the source font.
    juce::Array<int> indexes;
    juce::Array<float> offsets;
    // Grows with the square of the glyph count: 191 glyphs make 36,481 pairs. The cache keeps this
    // to one pass per source font.
    for (auto& first : set->glyphs)
        for (auto& second : set->glyphs)
        {
            // getGlyphPositions appends, so without clearing, offsets[1] would stay that of the
            // first pair. clearQuick keeps the storage for the next round.
            indexes.clearQuick();
            offsets.clearQuick();
            source->getGlyphPositions(juce::String::charToString(first.character) +
                                          juce::String::charToString(second.character),
                                      indexes, offsets);
            // offsets[1] is where the second character starts. If the first is 0.60 wide and the
            // second starts at 0.55, the kerning is -0.05.
            const auto amount = offsets[1] - first.width;
            if (amount != 0.0f)
                set->kerning.push_back({first.character, second.character, amount});
        }

    return sources.emplace(sourceFile, std::move(set)).first->second.get();
}

juce::ReferenceCountedObjectPtr<juce::CustomTypeface> TypefaceMaker::make(const TypefaceRow& row, juce::String& reason)
{
    const auto* set = glyphsOf(row.sourceFile, reason);
    if (set == nullptr)
        return nullptr;

    const auto keep = [&row](juce::juce_wchar c)
    {
        if (row.range == GlyphRange::ascii)
            return isAscii(c);
        return true;
    };
    const auto replaced = [&row](juce::juce_wchar c)
    { return row.range == GlyphRange::latin1WithDropMark && c == dropMarkCharacter; };

    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> typeface(new juce::CustomTypeface());
    // The entry's own name, so typefaces copied from one source stay apart.
    typeface->setCharacteristics(juce::String(row.entry).upToLastOccurrenceOf(".", false, false), set->style,
                                 set->ascent, ' ');
    for (auto& glyph : set->glyphs)
    {
        if (! keep(glyph.character))
            continue;
        // The source's outline and width are replaced together, because the triangle has its own
        // advance.
        if (replaced(glyph.character))
            typeface->addGlyph(glyph.character, dropMark(), dropMarkAdvance);
        else
            typeface->addGlyph(glyph.character, glyph.outline, glyph.width);
    }
    // Runs after the glyphs are added, because a pair is stored with its first character's glyph.
    // Pairs with a replaced character are dropped: their amounts were measured for the letter, not
    // the triangle.
    for (auto& pair : set->kerning)
        if (keep(pair.first) && keep(pair.second) && ! replaced(pair.first) && ! replaced(pair.second))
            typeface->addKerningPair(pair.first, pair.second, pair.amount);
    return typeface;
}

juce::MemoryBlock serialise(juce::CustomTypeface& typeface)
{
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    // Returns a copy of the written bytes, so the result does not depend on the local stream.
    return out.getMemoryBlock();
}
