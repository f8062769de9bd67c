/*
 * Loads skins from archives built in memory or on disk and checks what the manager then hands out:
 * images, typefaces, drawings, or an error message. A test fills a TestArchive, the fixture builds
 * and opens it and passes it to loadSkin, and lookups follow by name or by the hash of a name.
 * Images are found through a static call and a cache shared by the whole process, so the fixture
 * clears that cache around each test. A damaged entry is expected to be left out, or to draw as
 * nothing, while the load itself still succeeds.
 */
#include "skin/DeferredPngPixelData.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/TestArchive.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>

namespace
{
// Opaque magenta, a colour no other test picture here uses, so seeing it proves that the
// substitute was returned.
const juce::Colour substituteColour(0xFFFF00FF);

// Gives each test its own manager and archive bytes. Image lookup takes no manager, so without the
// clearing a test could find a picture of the same name that an earlier one had loaded.
class SkinManagerTest : public ::testing::Test
{
protected:
    // The image cache is the framework's, shared by every test here.
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
    // This releases only images nobody else refers to. The members are still alive at this point,
    // so whatever they hold can go only at the next SetUp.
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }

    // The built bytes are stored in a member, not a local, so they outlive the opened archive. A
    // second call replaces them.
    juce::Result load(const juce::String& skinText, const TestArchive& archive)
    {
        bytes = archive.build();
        auto zip = openArchive(bytes);
        return skin.loadSkin(juce::MemoryBlock(skinText.toRawUTF8(), skinText.getNumBytesAsUTF8()), *zip);
    }

    juce::Result loadArchive(const TestArchive& archive) { return load(TestArchive::goodSkin, archive); }

    // One pixel is enough for pictures of a single colour. A null image gives transparent black
    // here rather than failing.
    static juce::Colour pixelOf(const juce::Image& image) { return image.getPixelAt(0, 0); }

    SkinManager skin;
    juce::MemoryBlock bytes;
};

TEST_F(SkinManagerTest, RootChecksAcceptOrRefuseWithTheirMessages)
{
    const juce::String wrongVersion = "Wrong Skin Engine Version; ";
    struct Case
    {
        const char* text;
        juce::String expectedError; // empty: accepted
    };
    // The version is compared as a number, so 2, 2.0 and 2.00 all pass, and a missing one reads as
    // 0. The root tag is tested in any case and before the version, and the version before the
    // archive name: the row with 1.5 and an empty name gets the version message. The last row ends
    // its name in half of a two-byte UTF-8 character.
    const Case cases[] = {
        {"<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\"/>", ""},
        {"<skin skinEngineVersion=\"2\" skin=\"r.zip\"/>", ""},
        {"<SkIn skinEngineVersion=\"2.00\" skin=\"r.zip\"/>", ""},
        {"<SKIN skin=\"r.zip\"/>", wrongVersion + "0 != 2"},
        {"<SKIN skinEngineVersion=\"2.0\" skin=\"\"/>", "Not a valid Skin file"},
        {"<SKIN skinEngineVersion=\"2.0\"/>", "Not a valid Skin file"},
        {"<SKIN skinEngineVersion=\"1.5\" skin=\"\"/>", wrongVersion + "1.5 != 2"},
        {"<THEME skinEngineVersion=\"2.0\" skin=\"r.zip\"/>", "Not a valid Skin file"},
        {"not xml at all", "Not a valid Skin file"},
        {"", "Not a valid Skin file"},
        // The framework's parser loops on a misplaced declaration; the safety
        // check refuses it first.
        {"<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\"><?xml version=\"1.0\"?></SKIN>", "Not a valid Skin file"},
        {"<SKIN skinEngineVersion=\"2.0\" skin=\"r.\xC3\"/>", "Not a valid Skin file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new manager for each row, so that a root left by an accepted row cannot hide a refusal
        // that failed to clear it.
        SkinManager fresh;
        const auto archiveBytes = TestArchive().addPng("a.png", juce::Colours::red).build();
        auto zip = openArchive(archiveBytes);
        const auto result = fresh.loadSkin(juce::MemoryBlock(c.text, std::strlen(c.text)), *zip);
        EXPECT_EQ(result.getErrorMessage(), c.expectedError);
        EXPECT_EQ(fresh.getSkinRoot() != nullptr, c.expectedError.isEmpty());
    }
}

TEST_F(SkinManagerTest, AnArchiveWithoutEntriesIsNotASkin)
{
    // The skin text is the good one that other tests load, so the refusal comes from the empty
    // archive alone.
    EXPECT_EQ(loadArchive(TestArchive()).getErrorMessage(), "Not a valid Skin file");
}

TEST_F(SkinManagerTest, ImagesAreFoundByContentAndKeyedByTheirNameAsStored)
{
    // The extension decides nothing here: photo.dat holds a real PNG and is found, while
    // broken.png holds text and is not. The key is the hash of the stored name, so pin-in.png
    // misses pin-in.PNG. This archive has no substitute image, which is why the misses are null.
    const auto result = loadArchive(TestArchive()
                                        .addPng("pin-in.PNG", juce::Colours::red)
                                        .addText("broken.png", "these bytes are no image")
                                        .addPng("photo.dat", juce::Colours::blue)
                                        .addText("__components.xml", TestArchive::goodSkin));
    ASSERT_TRUE(result.wasOk());

    EXPECT_EQ(pixelOf(SkinManager::getImage(juce::String("pin-in.PNG").hashCode64())), juce::Colours::red);
    EXPECT_TRUE(SkinManager::getImage(juce::String("pin-in.png").hashCode64()).isNull());
    EXPECT_TRUE(SkinManager::getImage(juce::String("broken.png").hashCode64()).isNull());
    EXPECT_EQ(pixelOf(SkinManager::getImage(juce::String("photo.dat").hashCode64())), juce::Colours::blue);
}

TEST_F(SkinManagerTest, APngIsDecodedOnlyWhenFirstDrawnAndDrawsAsTheFileDoes)
{
    // A gradient with and without transparency, drawn as the eagerly
    // decoded file draws.
    const auto picture = [](juce::Image::PixelFormat format, int w, int h)
    {
        juce::Image image(format, w, h, true);
        juce::Graphics g(image);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0x80FF2000), 0.0f, 0.0f, juce::Colour(0xFF00C0FF),
                                               (float) w, (float) h, false));
        // With transparency the fill stays 3 pixels away from the edges, leaving a fully clear
        // border beside the half-transparent gradient. The opaque picture is filled to its edges.
        g.fillRect(image.getBounds().reduced(format == juce::Image::ARGB ? 3 : 0));
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    };
    struct Row
    {
        const char* name;
        juce::MemoryBlock png;
    };
    const Row rows[] = {{"clear.png", picture(juce::Image::ARGB, 40, 30)},
                        {"opaque.png", picture(juce::Image::RGB, 33, 21)}};
    TestArchive archive;
    for (const auto& row : rows)
        archive.add(row.name, row.png);
    ASSERT_TRUE(loadArchive(archive).wasOk());

    // Draws onto a cleared canvas, so the comparison also covers transparency. The drawing is what
    // makes the deferred picture decode.
    const auto drawn = [](const juce::Image& image)
    {
        juce::Image canvas(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g(canvas);
        g.drawImageAt(image, 0, 0);
        return canvas;
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto eager = juce::ImageFileFormat::loadFrom(row.png.getData(), row.png.getSize());
        const auto image = SkinManager::getImage(juce::String(row.name).hashCode64());
        // A plain pointer into the image's shared pixel data, valid while the image lives. Nothing
        // may touch pixels between here and the first isDecoded check, or the picture would
        // already be decoded.
        const auto* deferred = dynamic_cast<DeferredPngPixelData*>(image.getPixelData());
        ASSERT_NE(deferred, nullptr);
        EXPECT_EQ(image.getBounds(), eager.getBounds());
        EXPECT_EQ(image.getFormat(), eager.getFormat());
        EXPECT_FALSE(deferred->isDecoded()) << "the size and format come from the header";

        const auto shown = drawn(image);
        EXPECT_TRUE(deferred->isDecoded());
        const auto expected = drawn(eager);
        // Mismatches are counted and checked once, so a wrong picture gives one failure and not up
        // to 1200, the pixel count of the 40 by 30 one.
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += shown.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // A copy reaches the pixels by another route than drawing. The point 20, 10 lies inside
        // both pictures and inside the clear border of the first.
        EXPECT_EQ(image.createCopy().getPixelAt(20, 10), eager.getPixelAt(20, 10));
    }
}

TEST_F(SkinManagerTest, AnImageTheArchiveLacksIsTheSubstitute)
{
    ASSERT_TRUE(loadArchive(TestArchive()
                                .addPng("knob.png", juce::Colours::green)
                                .addPng(SkinManager::missingImageName, substituteColour))
                    .wasOk());
    EXPECT_EQ(pixelOf(SkinManager::getImage(juce::String("not-there.png").hashCode64())), substituteColour);
    // The conversion from a skin value reaches the same images without being given a manager.
    EXPECT_EQ(pixelOf(SkinValues::toImage("not-there.png")), substituteColour);
    // An empty name means no image at all, so the substitute is not used even though the archive
    // has one.
    EXPECT_TRUE(SkinValues::toImage("").isNull());
}

TEST_F(SkinManagerTest, TypefacesAreLookedUpByExactNameWithTheMissingFontAsFallback)
{
    // No fallback font is in this archive, so a wrong case or a missing extension gives null. A
    // typeface takes its name from its entry, extension included.
    ASSERT_TRUE(loadArchive(TestArchive().addTypeface("Face.STF").addTypeface("_s.stf")).wasOk());
    ASSERT_NE(skin.getFont("Face.STF"), nullptr);
    EXPECT_EQ(skin.getFont("Face.STF")->getName(), "Face.STF");
    EXPECT_EQ(skin.getFont("face.stf"), nullptr);
    EXPECT_EQ(skin.getFont("Face"), nullptr);

    SkinManager withFallback;
    const auto archiveBytes = TestArchive().addTypeface("_s.stf").addTypeface(SkinManager::missingFontName).build();
    auto zip = openArchive(archiveBytes);
    // Resources can be loaded without any skin document. Every name not found then gives the
    // fallback typeface, recognised by its own name.
    ASSERT_TRUE(withFallback.loadResources(*zip).wasOk());
    ASSERT_NE(withFallback.getFont("_lug.stf"), nullptr);
    EXPECT_EQ(withFallback.getFont("_lug.stf")->getName(), SkinManager::missingFontName);
}

TEST_F(SkinManagerTest, ADamagedTypefaceIsLeftOutAtOnceInsteadOfBeingReadPastItsEnd)
{
    // The serialised form: name, bold, italic, ascent, default character,
    // glyphs (character, width, path), kerning pairs; written by hand so the
    // counts can lie.
    struct Form
    {
        int glyphs = 1;
        const char* path = "m\0\0\0\0\0\0\0\0e";
        size_t pathBytes = 10;
        int pairs = 0;
        bool whole = true;
    };
    // Writes the fields in the order the reader expects them. Only the number of kerning pairs is
    // written, never a pair, so any count above zero claims data that is not there.
    const auto packed = [](const Form& f)
    {
        juce::MemoryOutputStream form;
        form.writeString("Face");
        form.writeBool(false);
        form.writeBool(false);
        form.writeFloat(0.8f);
        form.writeShort('A');
        form.writeInt(f.glyphs);
        if (f.whole)
            for (int i = 0; i < f.glyphs; ++i)
            {
                form.writeShort((short) ('A' + i));
                form.writeFloat(0.5f);
                form.write(f.path, f.pathBytes);
            }
        form.writeInt(f.pairs);
        juce::MemoryOutputStream out;
        {
            juce::GZIPCompressorOutputStream zip(out);
            zip.write(form.getData(), form.getDataSize());
        }
        return out.getMemoryBlock();
    };
    // In the cut path the line step needs 8 bytes, but 3 zeros and the 4 bytes of the pair count
    // leave only 7. In the path without an end, the reader meets the zeros of the pair count where
    // the end mark belongs. The 8193 glyphs are all really written, so that row is refused for its
    // count alone.
    const struct
    {
        const char* what;
        Form form;
        bool kept;
    } cases[] = {
        {"whole", {}, true},
        {"two billion glyphs claimed, none there", {0x7FFFFFFF, "", 0, 0, false}, false},
        {"a path without its end", {1, "m\0\0\0\0\0\0\0\0", 9}, false},
        {"a path cut inside a point", {1, "l\0\0\0", 4}, false},
        {"an unknown path step", {1, "x e", 3}, false},
        {"a negative glyph count", {-1, "", 0, 0, false}, false},
        {"kerning pairs claimed, none there", {1, "e", 1, 1000000}, false},
        {"more glyphs than any skin's font", {8193, "e", 1}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinManager faces;
        const auto archiveBytes = TestArchive().add("face.stf", packed(c.form)).build();
        auto zip = openArchive(archiveBytes);
        const auto started = juce::Time::getMillisecondCounter();
        // A damaged typeface does not fail the load. It is just absent afterwards, and with no
        // fallback font in the archive that shows as null.
        ASSERT_TRUE(faces.loadResources(*zip).wasOk());
        // The difference is unsigned, so it stays right even if the millisecond counter wraps in
        // between. The limit catches a reader that works through the claimed two billion glyphs.
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u);
        EXPECT_EQ(faces.getFont("face.stf") != nullptr, c.kept);
    }
}

TEST_F(SkinManagerTest, AJpegTheLibraryCannotReadIsLeftOutWhereTheFrameworkWouldHaveCarriedOnPastTheError)
{
    juce::Image picture(juce::Image::RGB, 16, 16, true);
    picture.clear(picture.getBounds(), juce::Colours::blue);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(picture, out));
    const auto whole = out.getMemoryBlock();
    // A frame header whose length runs past the file: the library's fatal
    // error, after which the framework's loader used to go on reading.
    juce::MemoryBlock damaged(whole);
    const uint8_t badFrame[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x7F, 0xFF, 0x08};
    // Overwrites the first seven bytes in place. The cut to 64 bytes comes after, so the claimed
    // length of 0x7FFF, or 32767, cannot be met.
    damaged.copyFrom(badFrame, 0, sizeof(badFrame));
    damaged.setSize(64);

    ASSERT_TRUE(loadArchive(TestArchive().add("whole.jpg", whole).add("damaged.jpg", damaged)).wasOk());
    const auto kept = SkinManager::getImage(juce::String("whole.jpg").hashCode64());
    ASSERT_TRUE(kept.isValid());
    // The size is compared rather than the colour, as JPEG is lossy and the blue may come back
    // slightly changed.
    EXPECT_EQ(kept.getWidth(), 16);
    EXPECT_TRUE(SkinManager::getImage(juce::String("damaged.jpg").hashCode64()).isNull());
}

TEST_F(SkinManagerTest, TtfEntriesAreIgnoredAndNothingIsWrittenToTheWorkingFolder)
{
    TempFolder folder;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working folder belongs to the whole process. It is put back straight after the load and
    // before the first expectation, so a failing check cannot leave later tests in the temporary
    // folder.
    folder.get().setAsCurrentWorkingDirectory();
    const auto result =
        loadArchive(TestArchive().addText("Serif.ttf", "not looked at").addPng("a.png", juce::Colours::red));
    previous.setAsCurrentWorkingDirectory();

    EXPECT_TRUE(result.wasOk());
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // The ignored entry must not turn up under the typeface extension either.
    EXPECT_EQ(skin.getFont("Serif.stf"), nullptr);
    EXPECT_EQ(skin.getFont("Serif.ttf"), nullptr);
}

TEST_F(SkinManagerTest, ADocumentOnDiskTakesItsArchiveOnlyFromItsOwnFolder)
{
    TempFolder folder;
    const auto skinFolder = folder.child("skin");
    ASSERT_TRUE(skinFolder.createDirectory().wasOk());
    const auto archiveBytes = TestArchive().addPng("a.png", juce::Colours::red).build();
    // The same archive lies in the skin's folder and, under another name, one level above it. The
    // refusal of ../outside.zip is therefore not due to a missing file: only its last part,
    // outside.zip, is looked for, and only beside the skin.
    ASSERT_TRUE(skinFolder.getChildFile("r.zip").replaceWithData(archiveBytes.getData(), archiveBytes.getSize()));
    ASSERT_TRUE(folder.child("outside.zip").replaceWithData(archiveBytes.getData(), archiveBytes.getSize()));

    struct Case
    {
        const char* archiveAttribute;
        bool loads;
    };
    const Case cases[] = {
        {"r.zip", true},        {"elsewhere/r.zip", true}, // the file-name part, in the skin's folder
        {"missing.zip", false}, {"../outside.zip", false}, {"..", false}, {"/", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.archiveAttribute);
        // The same file is rewritten for each row, while r.zip stays beside it throughout.
        const auto file = skinFolder.getChildFile("my.skin.xml");
        ASSERT_TRUE(file.replaceWithText(juce::String("<SKIN skinEngineVersion=\"2.0\" skin=\"") + c.archiveAttribute +
                                         "\"/>"));
        SkinManager fresh;
        const auto result = fresh.loadDocument(file);
        EXPECT_EQ(result.getErrorMessage(), c.loads ? "" : "Not a valid Skin file");
    }

    // Setting the file loads nothing here but gives the title, which loses just the last
    // extension: my.skin.xml becomes my.skin. Saving is refused with a message and must not leave
    // a file behind.
    SkinManager titled;
    EXPECT_EQ(titled.getDocumentTitle(), "Unnamed");
    titled.setFile(skinFolder.getChildFile("my.skin.xml"));
    EXPECT_EQ(titled.getDocumentTitle(), "my.skin");
    EXPECT_EQ(titled.saveDocument(folder.child("out.xml")).getErrorMessage(), "Couldn't create Skin file.");
    EXPECT_FALSE(folder.child("out.xml").exists());
}
} // namespace

// The framework's own reader of drawings parses SVG without the XML check; an
// overlong '<' made it loop for ever or nest past the stack.
TEST_F(SkinManagerTest, DrawingsPassTheXmlCheckSoAHostileOneCannotHangTheLoad)
{
    // The bytes C0 BC are the two-byte overlong form of 3C, the less-than sign. The literal is
    // split between the question marks because two of them followed by a greater-than sign form a
    // trigraph, which some compilers replace by a brace.
    juce::MemoryBlock hangBytes("<svg>\xC0\xBC?"
                                "?>?</svg>",
                                14);
    // Opens 20000 nested groups, each with the overlong sign, and closes none of them. A reader
    // that takes the sign for a real one goes one call deeper for each.
    std::string deepText = "<svg>";
    for (int i = 0; i < 20000; ++i)
        deepText += "\xC0\xBCg>";
    deepText += "</svg>";
    const juce::MemoryBlock deep(deepText.data(), deepText.size());
    const auto result = loadArchive(TestArchive()
                                        .add("hang.svg", hangBytes)
                                        .add("deep.svg", deep)
                                        .addText("good.svg", "<svg width=\"4\" height=\"4\"><rect width=\"4\" "
                                                             "height=\"4\" fill=\"#ff0000\"/></svg>")
                                        .addPng("a.png", juce::Colours::red));
    // Leaving out a drawing does not fail the load. A reader that hangs or overflows the stack
    // shows as a test that never gets here.
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
}

// The framework's PNG reader crashed on any libpng error (here a wrong
// checksum of the image data): such an image is left out, as one that is no
// image at all.
TEST_F(SkinManagerTest, ADamagedPngIsLeftOutAndTheSubstituteShows)
{
    auto damaged = TestArchive::pngOf(juce::Colours::green, 16);
    // This local hides the fixture's member of the same name. The load below stores the built
    // archive in the member and leaves this picture alone.
    auto* bytes = static_cast<char*>(damaged.getData());
    const char tag[] = "IDAT";
    // The end of the tag is given as four characters, which keeps the literal's closing zero out
    // of the search. Without a match the result is the end of the data, so the next check must be
    // fatal before anything is written.
    const auto* at = std::search(bytes, bytes + damaged.getSize(), tag, tag + 4);
    ASSERT_NE(at, bytes + damaged.getSize());
    // The type takes 4 bytes, so offset 6 is the third data byte, just after the two-byte zlib
    // header. One flipped bit is enough to break the checksum.
    bytes[at - bytes + 6] ^= 0x01; // inside the compressed data, so its checksum no longer matches
    ASSERT_TRUE(loadArchive(TestArchive()
                                .add("damaged.png", damaged)
                                .addPng("knob.png", juce::Colours::red)
                                .addPng(SkinManager::missingImageName, substituteColour))
                    .wasOk());
    EXPECT_EQ(pixelOf(SkinManager::getImage(juce::String("damaged.png").hashCode64())), substituteColour);
    EXPECT_EQ(pixelOf(SkinManager::getImage(juce::String("knob.png").hashCode64())), juce::Colours::red);
}

// Each image is checked in full only when first drawn: decoding every one at
// start to check it took most of the start-up. One damaged behind whole
// checksums keeps its place and size and draws as nothing.
TEST_F(SkinManagerTest, APngDamagedBehindItsChecksumsDrawsAsNothingWhenFirstDrawn)
{
    auto damaged = TestArchive::pngOf(juce::Colours::green, 16);
    auto* bytes = static_cast<uint8_t*>(damaged.getData());
    const uint8_t tag[] = {'I', 'D', 'A', 'T'};
    auto* type = std::search(bytes, bytes + damaged.getSize(), tag, tag + 4);
    ASSERT_NE(type, bytes + damaged.getSize());
    // A PNG chunk has its data length in the four bytes before the type, highest byte first: 00 00
    // 01 02 would be 256 + 2 = 258.
    const auto length =
        ((uint32_t) type[-4] << 24) | ((uint32_t) type[-3] << 16) | ((uint32_t) type[-2] << 8) | type[-1];
    for (uint32_t i = 2; i < length; ++i)
        type[4 + i] = 0xFF; // past the stream's header: no zlib stream of pixels
    // The checksum covers the type and the data but not the length, hence 4 bytes more than the
    // length. It goes right behind the data, highest byte first, by shifts of 24, 16, 8 and 0.
    const auto crc = (uint32_t) crc32(0, type, (uInt) length + 4);
    for (int i = 0; i < 4; ++i)
        type[4 + length + (uint32_t) i] = (uint8_t) (crc >> (24 - 8 * i));
    // These two establish the kind of damage the test is about: the chunk check passes and the
    // decoding fails. If either changed, the expectations below would prove something else.
    ASSERT_TRUE(DeferredPngPixelData::chunksAreWhole(damaged));
    ASSERT_FALSE(DeferredPngPixelData::decodesCleanly(damaged));
    ASSERT_TRUE(
        loadArchive(TestArchive().add("damaged.png", damaged).addPng(SkinManager::missingImageName, substituteColour))
            .wasOk());
    const auto image = SkinManager::getImage(juce::String("damaged.png").hashCode64());
    // Needed before the pixel is read, since a null image would also give transparent black. The
    // archive does have a substitute, so a clear pixel also shows that it was not used.
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(16, 16));
    EXPECT_EQ(pixelOf(image), juce::Colours::transparentBlack);
}

namespace
{
// Puts the picture into the link itself as a data URI, so a drawing can hold it without naming a
// file.
juce::String embeddedPng(const juce::MemoryBlock& png)
{
    return "data:image/png;base64," + juce::Base64::toBase64(png.getData(), png.getSize());
}

// A PNG whose chunks are whole but whose pixels libpng cannot read.
juce::MemoryBlock pngDamagedBehindItsChecksums()
{
    // Overwrites the data from its third byte on and then recomputes the checksum, as in the test
    // above. It relies on pngOf writing an IDAT chunk, because gtest's fatal assertions cannot be
    // used in a function that returns a value.
    auto damaged = TestArchive::pngOf(juce::Colours::green, 16);
    auto* bytes = static_cast<uint8_t*>(damaged.getData());
    const uint8_t tag[] = {'I', 'D', 'A', 'T'};
    auto* type = std::search(bytes, bytes + damaged.getSize(), tag, tag + 4);
    const auto length =
        ((uint32_t) type[-4] << 24) | ((uint32_t) type[-3] << 16) | ((uint32_t) type[-2] << 8) | type[-1];
    for (uint32_t i = 2; i < length; ++i)
        type[4 + i] = 0xFF;
    const auto crc = (uint32_t) crc32(0, type, (uInt) length + 4);
    for (int i = 0; i < 4; ++i)
        type[4 + length + (uint32_t) i] = (uint8_t) (crc >> (24 - 8 * i));
    return damaged;
}

// Declares the xlink prefix on the root, as the bodies use it for their references and would
// otherwise have an undeclared prefix.
juce::String svgOf(const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\">" +
           body + "</svg>";
}
} // namespace

// The framework's reader of drawings crashed in libpng on a damaged embedded
// PNG, recursed until the stack ran out on a <use> that names itself, read
// images from any file named, allocated whatever size an image was scaled
// to and kept a shape's bounds in ints however far its numbers put it. Such a
// drawing is left out; a sound one loads.
TEST_F(SkinManagerTest, AHostileDrawingIsLeftOutAndASoundOneLoads)
{
    TempFolder folder;
    // The file exists and holds a sound PNG, so file.svg is refused for naming a file and not
    // because the file is missing or broken.
    const auto onDisk = folder.child("elsewhere.png");
    ASSERT_TRUE(onDisk.replaceWithData(TestArchive::pngOf(juce::Colours::blue, 4).getData(),
                                       TestArchive::pngOf(juce::Colours::blue, 4).getSize()));
    const auto good = embeddedPng(TestArchive::pngOf(juce::Colours::red, 4));
    juce::String deep, fanned = "<defs><g id=\"l0\">";
    // Wraps the text so far in one more group each time, which gives 40 nested levels with nothing
    // inside.
    for (int i = 0; i < 40; ++i)
        deep = "<g>" + deep + "</g>";
    // Group l0 holds 12 rectangles, and l1 to l3 each use the group below 12 times. The single use
    // of l3 thus stands for 12 x 12 x 12 x 12 = 20736 shapes, from about fifty elements and
    // without any loop. The last round also opens l4, which stays empty and is closed after the
    // loop.
    for (int level = 0; level < 4; ++level)
    {
        for (int i = 0; i < 12; ++i)
            fanned += level == 0 ? "<rect width=\"1\" height=\"1\"/>"
                                 : "<use xlink:href=\"#l" + juce::String(level - 1) + "\"/>";
        fanned += "</g><g id=\"l" + juce::String(level + 1) + "\">";
    }
    fanned += "</g></defs><use xlink:href=\"#l3\"/>";
    // Each step in bounds; together far past them.
    juce::String piled = "<rect width=\"4\" height=\"4\"/>";
    // Eight nested shifts of 16000 add up to 128000. The scale is put on last and so lies
    // outermost, where it multiplies the whole sum: 128000 x 9000 = 1152000000. With the scale
    // innermost the shift would stay at 128000.
    for (int i = 0; i < 8; ++i)
        piled = "<g transform=\"translate(16000,0)\">" + piled + "</g>";
    piled = "<g transform=\"scale(9000)\">" + piled + "</g>";

    struct Case
    {
        const char* name;
        juce::String svg;
        bool loads;
    };
    // Four rows load. They show that embedded pictures, references without a loop, gradients and
    // coordinates in the thousands are accepted. The loops run through one element, through two,
    // and through a clip path applied inside itself. The size of 1e12 is tried in a path, in a
    // style attribute and in a style sheet class, since a stroke width can come from either of the
    // last two.
    const Case cases[] = {
        {"rect.svg", svgOf("<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/>"), true},
        {"image.svg", svgOf("<image width=\"8\" height=\"8\" xlink:href=\"" + good + "\"/>"), true},
        {"used.svg",
         svgOf("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient>"
               "<image id=\"i\" xlink:href=\"" +
               good + "\"/></defs><use xlink:href=\"#i\" x=\"2\"/><rect width=\"4\" height=\"4\" fill=\"url(#g)\"/>"),
         true},
        {"damaged.svg",
         svgOf("<image width=\"8\" height=\"8\" xlink:href=\"" + embeddedPng(pngDamagedBehindItsChecksums()) + "\"/>"),
         false},
        {"self.svg", svgOf("<use id=\"u\" xlink:href=\"#u\"/>"), false},
        {"loop.svg", svgOf("<use id=\"a\" xlink:href=\"#b\"/><use id=\"b\" xlink:href=\"#a\"/>"), false},
        {"clip.svg",
         svgOf("<clipPath id=\"c\"><rect width=\"4\" height=\"4\" clip-path=\"url(#c)\"/></clipPath>"
               "<rect width=\"4\" height=\"4\" clip-path=\"url(#c)\"/>"),
         false},
        {"scaled.svg", svgOf("<image width=\"5000\" height=\"5000\" xlink:href=\"" + good + "\"/>"), false},
        {"negative.svg", svgOf("<image width=\"-8\" height=\"8\" xlink:href=\"" + good + "\"/>"), false},
        {"file.svg", svgOf("<image width=\"4\" height=\"4\" xlink:href=\"" + onDisk.getFullPathName() + "\"/>"), false},
        {"magnified.svg", svgOf("<g transform=\"scale(1000000)\"><rect width=\"4\" height=\"4\"/></g>"), false},
        {"wide.svg", svgOf("<path d=\"M0 0 L2000 1500.5\" style=\"fill:#999999;stroke-width:2\"/>"), true},
        {"far.svg", svgOf("<g><rect x=\"9999999999999999999999999999\" width=\"4\" height=\"4\"/></g>"), false},
        {"farpath.svg", svgOf("<path d=\"M0 0 L1e12 0\"/>"), false},
        {"farstroke.svg", svgOf("<rect width=\"4\" height=\"4\" style=\"stroke:red;stroke-width:1e12\"/>"), false},
        {"farclass.svg", svgOf("<style>.w{stroke-width:1e12}</style><rect class=\"w\" width=\"4\" height=\"4\"/>"),
         false},
        {"piled.svg", svgOf(piled), false},
        {"deep.svg", svgOf(deep), false},
        {"fanned.svg", svgOf(fanned), false},
    };
    TestArchive archive;
    for (const auto& c : cases)
        archive.addText(c.name, c.svg);
    // All drawings go into one archive, so this also shows that fifteen refused ones do not stop
    // the four sound ones or the load.
    ASSERT_TRUE(loadArchive(archive.addPng("a.png", juce::Colours::red)).wasOk());
    for (const auto& c : cases)
        EXPECT_EQ(skin.getDrawable(c.name) != nullptr, c.loads) << c.name;
}
