/*
 * Renders rows of the image table and checks the pixels that come out. Each test finds its rows by
 * file name through rowNamed, passes them to render, then reads sizes, single pixels or pixel
 * counts from the result. pixelsNear counts solid pixels of one colour, while warmPixels catches
 * thin strokes that cover a pixel only in part.
 */
#include "ImageTable.h"
#include "Theme.h"

#include <gtest/gtest.h>

namespace
{
const ImageRow* rowNamed(const juce::String& name)
{
    for (auto& row : imageTable())
        if (row.name == name)
            return &row;
    // Null lets a test name the missing row; a caller that dereferences the result directly needs
    // the row to exist.
    return nullptr;
}

int pixelsNear(const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            // Pixels that are not fully opaque are left out. Each channel may be off by 2, so red
            // 100 matches 98 to 102.
            count += p.getAlpha() == 255 && std::abs(p.getRed() - colour.getRed()) <= 2 &&
                             std::abs(p.getGreen() - colour.getGreen()) <= 2 &&
                             std::abs(p.getBlue() - colour.getBlue()) <= 2
                         ? 1
                         : 0;
        }
    return count;
}
// Thin glyph strokes never cover a pixel whole: count the pixels that lean
// to the accent's warm yellow instead of the theme's greys.
int warmPixels(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getRed() - image.getPixelAt(x, y).getBlue() > 80 ? 1 : 0;
    return count;
}
} // namespace

TEST(ControlImages, DropDownFieldsAreAsWideAsTheirNamesSay)
{
    for (int width : {44, 62, 91, 227})
    {
        const auto* row = rowNamed("cc_field" + juce::String(width) + ".png");
        ASSERT_NE(row, nullptr) << width;
        EXPECT_EQ(row->width, width);
        EXPECT_EQ(render(*row).getWidth(), width);
    }
}

TEST(ControlImages, OnlyTheOnStateOfASwitchWearsTheAccent)
{
    for (auto* stem : {"cc_push", "cc_rocker", "cc_relay", "cc_config", "cc_slide"})
    {
        const auto* on = rowNamed(juce::String(stem) + "_on.png");
        const auto* off = rowNamed(juce::String(stem) + "_off.png");
        // Both rows are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(on != nullptr && off != nullptr) << stem;
        EXPECT_EQ(on->width, off->width) << stem;
        EXPECT_EQ(on->height, off->height) << stem;
        // More matches than the image is wide means more than one full row of accent, so a few
        // stray pixels do not pass.
        EXPECT_GT(pixelsNear(render(*on), Theme::Colours::accent), on->width) << stem;
        EXPECT_EQ(pixelsNear(render(*off), Theme::Colours::accent), 0) << stem;
    }
    // Both positions of the X/Y switch mean something: neither is "active".
    EXPECT_EQ(pixelsNear(render(*rowNamed("cc_xy_on.png")), Theme::Colours::accent), 0);
    EXPECT_GT(pixelsNear(render(*rowNamed("cc_xy_on.png")), Theme::Colours::warn), 0);
}

TEST(ControlImages, KnobTopPointsStraightUpFromTheImageCentre)
{
    const auto top = render(*rowNamed("cc_knob_top.png"));
    // withAlpha drops the pixel's own opacity, so only the colour is compared.
    EXPECT_EQ(top.getPixelAt(24, 14).withAlpha(1.0f), Theme::Colours::accent);
    // This point and the next lie 10 pixels below and left of (24, 24), as far out as the accent
    // pixel above it, so a mark turned either way would show.
    EXPECT_EQ(top.getPixelAt(24, 34).getAlpha(), 0);
    EXPECT_EQ(top.getPixelAt(14, 24).getAlpha(), 0);
    EXPECT_EQ(top.getPixelAt(0, 0).getAlpha(), 0);
}

TEST(ControlImages, DropDownButtonsShowEachStateAndOnlyPressedGlyphsInAccent)
{
    for (auto* stem : {"cc_btn_up", "cc_btn_down", "cc_btn_add", "cc_btn_mod"})
    {
        const auto rest = render(*rowNamed(juce::String(stem) + ".png"));
        const auto down = render(*rowNamed(juce::String(stem) + "_on.png"));
        const auto over = render(*rowNamed(juce::String(stem) + "_over.png"));
        EXPECT_EQ(warmPixels(rest), 0) << stem;
        EXPECT_EQ(warmPixels(over), 0) << stem;
        EXPECT_GT(warmPixels(down), 2) << stem;
        EXPECT_NE(rest.getPixelAt(2, 2), over.getPixelAt(2, 2)) << stem;
        EXPECT_NE(rest.getPixelAt(2, 2), down.getPixelAt(2, 2)) << stem;
    }
}
