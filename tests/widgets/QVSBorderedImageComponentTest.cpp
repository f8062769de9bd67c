/*
 * Draws a bordered image component off screen and probes single pixels to pin the painting order:
 * frame on top, picture inside it, background behind. The second test scales a progress bar and
 * checks that its design size survives. Neither needs a window.
 */
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSProgressBar.h"

#include <gtest/gtest.h>

TEST(QVSBorderedImageComponent, TheImageFillsTheInsetAndTheFrameCoversTheOuterPixels)
{
    QVSBorderedImageComponent framed;
    framed.setBounds(0, 0, 40, 40);
    juce::Image icon(juce::Image::ARGB, 8, 8, true);
    icon.clear(icon.getBounds(), juce::Colours::red);
    framed.setImage(icon);
    framed.look().borderWidth = 3;
    framed.look().borderColour = 0xFF00FF00;
    framed.look().fillBackground = true;
    framed.look().backgroundColour = 0xFF0000FF;
    const auto shot = framed.createComponentSnapshot(framed.getLocalBounds());
    // The frame covers coordinates 0 to 2 and 37 to 39 of the 40 pixel side, so (3, 3) and (36,
    // 36) are the outermost pixels of the stretched picture.
    const std::pair<juce::Point<int>, juce::Colour> probes[] = {
        {{0, 0}, juce::Colours::lime}, {{2, 20}, juce::Colours::lime}, {{39, 39}, juce::Colours::lime},
        {{3, 3}, juce::Colours::red},  {{36, 36}, juce::Colours::red}, {{20, 37}, juce::Colours::lime},
    };
    for (const auto& [at, colour] : probes)
        EXPECT_EQ(shot.getPixelAt(at.x, at.y), colour) << at.toString();

    framed.look().borderWidth = 0;
    framed.setImage({});
    const auto plain = framed.createComponentSnapshot(framed.getLocalBounds());
    EXPECT_EQ(plain.getPixelAt(0, 0), juce::Colours::blue) << "no frame at width 0";
}

TEST(QVSProgressBar, WatchesItsOwnValueAndScalesLikeEveryComponent)
{
    QVSProgressBar bar;
    EXPECT_EQ(bar.progressValue, 0.0);
    bar.setBounds(10, 10, 200, 20);
    bar.progressValue = 1.0;
    bar.setScaleFactor(2.0);
    // The zoom must end up in the transform alone; multiplying the bounds as well would enlarge
    // the bar twice.
    bar.applyScale(true);
    EXPECT_EQ(bar.getDesignBounds(), juce::Rectangle<int>(10, 10, 200, 20));
    EXPECT_EQ(bar.getTransform(), juce::AffineTransform::scale(2.0f));
}
