/*
 * Opens the resource archive held in memory as Kr5Resources::resources_zip and checks its entries,
 * typefaces and images. Each test makes its own BuiltInArchive, so no read position carries over
 * from one to the next. An entry goes from read into a CustomTypeface, or into charactersOf when
 * the stored list of characters is wanted. Text widths come from widthOf, with the fonts loaded by
 * dejaVu as the measure.
 */
#include "Kr5Resources.h"
#include "SkinCheck.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
struct BuiltInArchive
{
    // The stream reads the resource bytes in place and the zip keeps a reference to the stream.
    // Members are built in declaration order, so stream has to stay above zip.
    juce::MemoryInputStream stream{Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false};
    juce::ZipFile zip{stream};

    // An unknown name or an entry that cannot be opened gives an empty block, not an error.
    juce::MemoryBlock read(const juce::String& name)
    {
        juce::MemoryBlock data;
        if (auto* entry = zip.getEntry(name))
            if (std::unique_ptr<juce::InputStream> in{zip.createStreamForEntry(*entry)})
                in->readIntoMemoryBlock(data);
        return data;
    }

    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> typeface(const juce::String& name)
    {
        const auto data = read(name);
        // The stream points into data without copying it, which is enough because the constructor
        // reads the typeface before both locals go away.
        juce::MemoryInputStream in(data, false);
        return new juce::CustomTypeface(in);
    }
};

juce::Typeface::Ptr dejaVu(const char* file)
{
    juce::MemoryBlock data;
    juce::File(KR5_FONTS_DIR).getChildFile(file).loadFileAsData(data);
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

// The characters a ".stf" stream holds glyphs for, read past the header.
juce::Array<juce::juce_wchar> charactersOf(const juce::MemoryBlock& stf)
{
    juce::MemoryInputStream raw(stf, false);
    juce::GZIPDecompressorInputStream in(raw);
    // Nothing in the stream marks where the count starts, so the five header fields must be read
    // in this order and with these types to reach it.
    in.readString();
    in.readBool();
    in.readBool();
    in.readFloat();
    in.readShort();
    juce::Array<juce::juce_wchar> characters;
    for (int n = in.readInt(); n > 0 && ! in.isExhausted(); --n)
    {
        // readShort is signed: 0x8000 comes back as -32768, and the step through uint16 restores
        // 32768 before the value is widened.
        characters.add((juce::juce_wchar)(juce::uint16) in.readShort());
        in.readFloat();
        juce::Path().loadPathFromStream(in);
    }
    return characters;
}

// getGlyphPositions gives one offset more than there are glyphs; the last is the right edge of the
// text, for a font height of 1.
float widthOf(const juce::String& text, juce::Typeface& typeface)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions(text, glyphs, offsets);
    return offsets.getLast();
}
} // namespace

TEST(BuiltInArchive, PassesTheSkinCheckWithFixedEntryTimes)
{
    BuiltInArchive archive;
    const auto problems = checkSkinArchive(archive.zip);
    EXPECT_TRUE(problems.isEmpty()) << problems.joinIntoString("\n");

    ASSERT_GT(archive.zip.getNumEntries(), 0);
    // The first entry is the yardstick: the times have to equal each other, whatever the time is.
    const auto first = archive.zip.getEntry(0)->fileTime;
    for (int i = 0; i < archive.zip.getNumEntries(); ++i)
        EXPECT_EQ(archive.zip.getEntry(i)->fileTime, first) << archive.zip.getEntry(i)->filename;
}

TEST(BuiltInArchive, HoldsTheThirteenTypefacesEachReadable)
{
    BuiltInArchive archive;
    for (auto* name : {"_default.stf", "_default_ascii.stf", "_Lu.stf", "_lug.stf", "_lugb.stf", "_luSym.stf",
                       "_new_medium.stf", "_qts.stf", "_s.stf", "_sb.stf", "_si.stf", "_ssb.stf", "_ssbi.stf"})
    {
        auto typeface = archive.typeface(name);
        juce::Path outline;
        EXPECT_TRUE(typeface->getOutlineForGlyph('g', outline) && ! outline.isEmpty()) << name;
        EXPECT_EQ(typeface->getName(), juce::String(name).upToFirstOccurrenceOf(".", false, false));
    }
    // The loop above finds a missing typeface; counting the entries also finds an extra one.
    int typefaces = 0;
    for (int i = 0; i < archive.zip.getNumEntries(); ++i)
        typefaces += archive.zip.getEntry(i)->filename.endsWith(".stf") ? 1 : 0;
    EXPECT_EQ(typefaces, 13);

    juce::Array<juce::juce_wchar> ascii, latin1;
    // Takes 0x20 to 0x7E (95 characters) and 0xA0 to 0xFF (96), leaving out the control codes
    // between them. Arrays compare in order, so the ASCII part is put in front below to give 191
    // ascending characters.
    for (juce::juce_wchar c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0)
            (c < 0x7F ? ascii : latin1).add(c);
    latin1.insertArray(0, ascii.begin(), ascii.size());
    EXPECT_EQ(charactersOf(archive.read("_default_ascii.stf")), ascii);
    EXPECT_EQ(charactersOf(archive.read("_default.stf")), latin1);
    EXPECT_EQ(charactersOf(archive.read("_luSym.stf")), latin1);
}

TEST(BuiltInArchive, TextIsAsWideAsWithTheSourceFontKerningAndAll)
{
    BuiltInArchive archive;
    const juce::String text = "AVATAR WAVE To Ty \"Yo\" LT F. P, Vy Wa 'A' AV VA";
    for (auto [entry, source] : {std::pair{"_s.stf", "DejaVuSans.ttf"},
                                 {"_sb.stf", "DejaVuSans-Bold.ttf"},
                                 {"_qts.stf", "DejaVuSansCondensed.ttf"}})
    {
        auto original = dejaVu(source);
        ASSERT_NE(original, nullptr) << source;
        const auto expected = widthOf(text, *original);
        // Kerning shows: the letters set one by one run wider.
        float unkerned = 0;
        for (auto c : text)
            unkerned += widthOf(juce::String::charToString(c), *original);
        // Without a kerning effect of over 1% in the source font, the comparison below could pass
        // with the kerning lost.
        ASSERT_GT(unkerned, expected * 1.01f);
        // The tolerance of 0.05% is a twentieth of that 1%, so a typeface without its kerning
        // falls outside it.
        EXPECT_NEAR(widthOf(text, *archive.typeface(entry)), expected, expected * 0.0005f) << entry;
    }
}

TEST(BuiltInArchive, TheSymbolTypefaceDrawsADownwardTriangleForTheMenuMark)
{
    BuiltInArchive archive;
    auto symbols = archive.typeface("_luSym.stf");
    juce::Path mark;
    ASSERT_TRUE(symbols->getOutlineForGlyph(0xD6, mark));
    const auto box = mark.getBounds();
    ASSERT_GT(box.getWidth(), 0.2f);
    // Wide at the top, a point at the bottom, above the baseline.
    EXPECT_TRUE(mark.contains(box.getX() + 0.02f, box.getY() + 0.01f));
    EXPECT_TRUE(mark.contains(box.getRight() - 0.02f, box.getY() + 0.01f));
    EXPECT_FALSE(mark.contains(box.getX() + 0.02f, box.getBottom() - 0.02f));
    EXPECT_TRUE(mark.contains(box.getCentreX(), box.getBottom() - 0.02f));
    // Outline y grows downwards from the baseline at 0, so a negative bottom edge lies above it.
    EXPECT_LT(box.getBottom(), 0.0f);
    EXPECT_GT(widthOf("Browser", *symbols), 0.0f);
}

TEST(BuiltInArchive, OnlyTheMissingImageSubstituteUsesThePlaceholderColour)
{
    BuiltInArchive archive;
    const auto placeholder = juce::Colour(0xFFFF00FF);
    int images = 0;
    for (int i = 0; i < archive.zip.getNumEntries(); ++i)
    {
        const auto name = archive.zip.getEntry(i)->filename;
        const auto data = archive.read(name);
        auto image = juce::ImageFileFormat::loadFrom(data.getData(), data.getSize());
        // Typefaces and text do not decode as images and are passed over here.
        if (! image.isValid())
            continue;
        ++images;
        int placeholderPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                placeholderPixels += image.getPixelAt(x, y) == placeholder ? 1 : 0;
        if (name == ArchiveEntries::missingImage)
            EXPECT_EQ(placeholderPixels, image.getWidth() * image.getHeight());
        else
            EXPECT_EQ(placeholderPixels, 0) << name;
    }
    // Guards against passing with no image decoded at all, when the loop would have compared
    // nothing.
    EXPECT_GE(images, 1);
}
