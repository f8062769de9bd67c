// Skin pictures drawn from copies at the size they show: the pixels are those
// of the picture scaled to that size, and what is kept is that size or less.
#include "skin/DeferredPngPixelData.h"
#include "skin/DrawnSkinImage.h"

#include <gtest/gtest.h>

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
