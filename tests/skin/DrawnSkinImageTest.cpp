// Skin pictures drawn from copies at the size they show: the pixels are those
// of the picture scaled to that size, and what is kept is that size or less.
#include "skin/DeferredPngPixelData.h"
#include "skin/DrawnSkinImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace
{
// A picture made at twice its size, as the skin's are: a plain top bar, a
// band whose rows all differ, a plain body, and a column of another colour.
juce::Image twiceSizePicture(int w, int h, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image picture(format, 2 * w, 2 * h, true);
    juce::Graphics g(picture);
    g.fillAll(juce::Colour(0xFF17181B));
    g.setColour(juce::Colour(0xFF24262B));
    g.fillRect(0, 0, 2 * w, 24);
    for (int y = 24; y < 64; ++y)
    {
        g.setColour(juce::Colour((juce::uint8)(3 * y), 40, 90));
        g.fillRect(0, y, 2 * w, 1);
    }
    g.setColour(juce::Colour(0x80FFBC00));
    g.fillRect(2 * w / 3, 0, 3, 2 * h);
    return picture;
}

// The picture as a deferred skin image, from PNG bytes made here.
juce::Image deferred(const juce::Image& picture)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(picture, png);
    return DeferredPngPixelData::createImage(png.getMemoryBlock());
}

juce::Image canvas(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), juce::Colours::white);
    return image;
}

// The first pixel that differs, or "" when none does.
juce::String firstDifference(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return juce::String(x) + "," + juce::String(y) + ": " + a.getPixelAt(x, y).toString() + " not " +
                       b.getPixelAt(x, y).toString();
    return {};
}
} // namespace

TEST(DrawnSkinImage, ABackdropDrawsThePictureAtItsShownSizeAndKeepsLittleWherePixelsMeetTheScreen)
{
    const int w = 150, h = 90;
    const auto picture = twiceSizePicture(w, h);
    const auto source = deferred(picture);
    const juce::Rectangle<float> area(3.0f, 5.0f, (float) w, (float) h);
    const struct
    {
        float zoom;
        bool pixelForPixel;
    } rows[] = {{1.0f, true}, {2.0f, true}, {1.5f, false}};
    for (const auto& r : rows)
    {
        const int cw = juce::roundToInt(160 * r.zoom), ch = juce::roundToInt(100 * r.zoom);
        const int sw = juce::roundToInt(w * r.zoom), sh = juce::roundToInt(h * r.zoom);
        auto drawn = canvas(cw, ch), expected = canvas(cw, ch);
        DrawnSkinImage backdrop(source, true);
        {
            juce::Graphics g(drawn);
            g.addTransform(juce::AffineTransform::scale(r.zoom));
            backdrop.draw(g, area, juce::RectanglePlacement::stretchToFit);
        }
        {
            juce::Graphics g(expected);
            g.addTransform(juce::AffineTransform::scale(r.zoom));
            g.drawImage(DeferredPngPixelData::scaledCopy(picture, sw, sh), area,
                        juce::RectanglePlacement::stretchToFit);
        }
        EXPECT_EQ(firstDifference(drawn, expected), "") << "zoom " << r.zoom;
        const auto whole = (size_t) sw * (size_t) sh * 4;
        if (r.pixelForPixel)
            EXPECT_LT(backdrop.keptBytes(), whole / 4) << "zoom " << r.zoom;
        else
            EXPECT_EQ(backdrop.keptBytes(), whole) << "zoom " << r.zoom;
        auto* pixels = dynamic_cast<DeferredPngPixelData*>(source.getPixelData());
        ASSERT_NE(pixels, nullptr);
        EXPECT_FALSE(pixels->isDecoded()) << "the full-size picture is not kept";
    }
}

TEST(DrawnSkinImage, AButtonDrawsItsPictureAtTheButtonsSizeAlsoWhenStretchedUnevenly)
{
    const auto picture = twiceSizePicture(60, 40);
    const auto source = deferred(picture);
    // The button's own shape, and one that stretches the picture more across.
    for (const auto size : {juce::Point<int>(60, 40), juce::Point<int>(100, 40)})
    {
        for (const float zoom : {1.0f, 2.0f})
        {
            DrawnSkinDrawable up(source);
            juce::DrawableButton button("b", juce::DrawableButton::ImageStretched);
            button.setImages(&up);
            button.setBounds(0, 0, size.x, size.y);
            const auto shown = button.createComponentSnapshot(button.getLocalBounds(), true, zoom);
            const auto expected = DeferredPngPixelData::scaledCopy(picture, juce::roundToInt(size.x * zoom),
                                                                   juce::roundToInt(size.y * zoom));
            EXPECT_EQ(firstDifference(shown, expected), "") << size.toString() << " at " << zoom;
            auto* drawable = dynamic_cast<const DrawnSkinDrawable*>(button.getCurrentImage());
            ASSERT_NE(drawable, nullptr);
            EXPECT_EQ(drawable->getDrawn().keptBytes(),
                      (size_t) expected.getWidth() * (size_t) expected.getHeight() * 4)
                << size.toString() << " at " << zoom;
        }
        auto* pixels = dynamic_cast<DeferredPngPixelData*>(source.getPixelData());
        ASSERT_NE(pixels, nullptr);
        EXPECT_FALSE(pixels->isDecoded()) << "the full-size picture is not kept";
    }
}

namespace
{
// Each pixel of a picture made w x h from source: the average of the source
// pixels it covers, weighted by the area they share with it, premultiplied.
juce::PixelARGB boxAverage(const juce::Image& source, int w, int h, int x, int y)
{
    const double sx = (double) source.getWidth() / w, sy = (double) source.getHeight() / h;
    double sum[4] = {}, area = 0.0;
    for (int j = (int) (y * sy); j < source.getHeight() && j < (y + 1) * sy; ++j)
        for (int i = (int) (x * sx); i < source.getWidth() && i < (x + 1) * sx; ++i)
        {
            const double cover = (juce::jmin(i + 1.0, (x + 1) * sx) - juce::jmax((double) i, x * sx)) *
                                 (juce::jmin(j + 1.0, (y + 1) * sy) - juce::jmax((double) j, y * sy));
            auto p = source.getPixelAt(i, j).getPixelARGB();
            sum[0] += cover * p.getAlpha();
            sum[1] += cover * p.getRed();
            sum[2] += cover * p.getGreen();
            sum[3] += cover * p.getBlue();
            area += cover;
        }
    const auto at = [&](int c) { return (juce::uint8) juce::roundToInt(sum[c] / area); };
    return juce::PixelARGB(at(0), at(1), at(2), at(3));
}

// A PNG whose chunks are whole but whose pixels do not inflate.
juce::MemoryBlock damagedPixels(const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(picture, out);
    auto bytes = out.getMemoryBlock();
    auto* p = static_cast<uint8_t*>(bytes.getData());
    for (size_t at = 8; at + 12 <= bytes.getSize();)
    {
        const uint32_t length = ((uint32_t) p[at] << 24) | ((uint32_t) p[at + 1] << 16) | ((uint32_t) p[at + 2] << 8) |
                                (uint32_t) p[at + 3];
        if (std::memcmp(p + at + 4, "IDAT", 4) == 0 && length > 8)
        {
            std::memset(p + at + 8 + 2, 0xFF, juce::jmin<size_t>(length - 2, 16));
            const auto crc = (uint32_t) crc32(0, p + at + 4, (uInt) length + 4);
            for (int b = 0; b < 4; ++b)
                p[at + 8 + length + (size_t) b] = (uint8_t) (crc >> (24 - 8 * b));
            break;
        }
        at += 12 + length;
    }
    return bytes;
}
} // namespace

// A picture drawn smaller than it is made is read down to the drawn size a row
// at a time: each pixel the average of those it covers, the whole picture
// never decoded; a picture whose pixels do not inflate comes out blank.
TEST(DrawnSkinImage, APictureReadDownToItsDrawnSizeAveragesThePixelsItCoversWithoutDecodingItWhole)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int w, h;
    };
    const Case cases[] = {
        {juce::Image::ARGB, 60, 40}, // half
        {juce::Image::ARGB, 37, 23}, // no whole ratio
        {juce::Image::RGB, 45, 40},  // one side only
        {juce::Image::RGB, 119, 79},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + "x" + juce::String(c.h) + (c.format == juce::Image::ARGB ? " ARGB" : " RGB"));
        const auto picture = twiceSizePicture(60, 40, c.format);
        const auto source = deferred(picture);
        const auto made = DeferredPngPixelData::scaledCopy(source, c.w, c.h);
        ASSERT_EQ(made.getWidth(), c.w);
        ASSERT_EQ(made.getHeight(), c.h);
        int off = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const auto want = boxAverage(picture, c.w, c.h, x, y);
                const auto got = made.getPixelAt(x, y).getPixelARGB();
                const int worst =
                    juce::jmax(std::abs(want.getRed() - got.getRed()), std::abs(want.getGreen() - got.getGreen()),
                               std::abs(want.getBlue() - got.getBlue()), std::abs(want.getAlpha() - got.getAlpha()));
                off += worst > 1 ? 1 : 0;
            }
        EXPECT_EQ(off, 0) << "pixels more than one step from the average";
        EXPECT_EQ(firstDifference(made, DeferredPngPixelData::scaledCopy(picture, c.w, c.h)), "")
            << "the same whether the picture was decoded or not";
        auto* pixels = dynamic_cast<DeferredPngPixelData*>(source.getPixelData());
        ASSERT_NE(pixels, nullptr);
        EXPECT_FALSE(pixels->isDecoded());

        const auto damaged = DeferredPngPixelData::createImage(damagedPixels(picture));
        ASSERT_TRUE(damaged.isValid());
        const auto blank = DeferredPngPixelData::scaledCopy(damaged, c.w, c.h);
        ASSERT_EQ(blank.getBounds(), made.getBounds());
        const juce::Image cleared(c.format, c.w, c.h, true);
        EXPECT_EQ(firstDifference(blank, cleared), "") << "nothing of the damaged pixels";
    }
}

// A backdrop prepared ahead on a worker draws what one made at its first
// draw would, whichever of the two comes first.
TEST(DrawnSkinImage, ABackdropPreparedAheadDrawsAsOneMadeAtItsFirstDraw)
{
    const auto picture = twiceSizePicture(80, 50);
    const auto source = deferred(picture);
    DrawnSkinImage backdrop(source);
    backdrop.prepare(80, 50);
    auto drawn = canvas(80, 50), expected = canvas(80, 50);
    {
        juce::Graphics g(drawn);
        backdrop.draw(g, {0.0f, 0.0f, 80.0f, 50.0f}, juce::RectanglePlacement::stretchToFit);
    }
    {
        juce::Graphics g(expected);
        g.drawImageAt(DeferredPngPixelData::scaledCopy(picture, 80, 50), 0, 0);
    }
    EXPECT_EQ(firstDifference(drawn, expected), "");
    // The picture is opaque, so the copy is kept without its alpha channel.
    EXPECT_EQ(backdrop.keptBytes(), (size_t) 80 * 50 * 3);
}

// A backdrop prepared ahead finds out whether every pixel is opaque: an
// opaque one is kept without its alpha channel and draws the same pixels, at
// its made size and read down from twice it; a translucent one is kept as it
// was, and one never prepared is not taken for opaque.
TEST(DrawnSkinImage, APreparedOpaqueBackdropIsKeptWithoutAlphaAndDrawsTheSamePixels)
{
    const int w = 80, h = 50;
    // Drawn over a plain ground, every pixel of the picture is opaque.
    const auto opaque = twiceSizePicture(w / 2, h / 2), opaqueTwice = twiceSizePicture(w, h);
    auto rounded = opaque.createCopy();
    rounded.clear({0, 0, 2, 2}); // a corner left clear
    const struct
    {
        const char* name;
        juce::Image picture;
        bool prepared, opaque;
    } cases[] = {{"opaque at its size", opaque, true, true},
                 {"opaque at twice its size", opaqueTwice, true, true},
                 {"with a clear corner", rounded, true, false},
                 {"not prepared", opaque, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto source = deferred(c.picture);
        DrawnSkinImage backdrop(source);
        if (c.prepared)
            backdrop.prepare(w, h);
        auto drawn = canvas(w, h), expected = canvas(w, h);
        {
            juce::Graphics g(drawn);
            backdrop.draw(g, {0.0f, 0.0f, (float) w, (float) h}, juce::RectanglePlacement::stretchToFit);
        }
        {
            juce::Graphics g(expected);
            g.drawImageAt(DeferredPngPixelData::scaledCopy(c.picture, w, h), 0, 0);
        }
        EXPECT_EQ(firstDifference(drawn, expected), "");
        EXPECT_EQ(backdrop.isOpaque(), c.opaque);
        // Rows of the framework's RGB images start on four-byte boundaries.
        EXPECT_EQ(backdrop.keptBytes(), c.opaque ? (size_t) ((3 * w + 3) & ~3) * h : (size_t) w * h * 4);
        auto* pixels = dynamic_cast<DeferredPngPixelData*>(source.getPixelData());
        ASSERT_NE(pixels, nullptr);
        EXPECT_FALSE(pixels->isDecoded()) << "the full-size picture is not kept";
    }
}
