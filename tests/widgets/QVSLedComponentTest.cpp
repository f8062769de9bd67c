/*
 * Renders an indicator lamp off screen and reads single pixels to tell whether it is lit, in both
 * its painted and its image form. Lit means enabled, counting the parents too, so the tests switch
 * it through setEnabled and not through a value. Two helpers supply the centre pixel and plain
 * coloured pictures.
 */
#include "widgets/QVSLedComponent.h"

#include <gtest/gtest.h>

namespace
{
juce::Colour centreOf(juce::Component& c)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds());
    return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
}

juce::Image filled(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.clear(image.getBounds(), colour);
    return image;
}
} // namespace

TEST(QVSLedComponent, APaintedLampIsLitWhileItAndItsParentsAreEnabled)
{
    juce::Component parent;
    QVSLedComponent led;
    led.look().fillColourOn = juce::Colours::green;
    led.look().fillColourOff = juce::Colours::darkgreen;
    led.look().strokeColour = juce::Colours::white;
    led.setBounds(0, 0, 20, 20);
    parent.addAndMakeVisible(led);
    EXPECT_EQ(centreOf(led), juce::Colours::green);
    EXPECT_EQ(led.createComponentSnapshot(led.getLocalBounds()).getPixelAt(0, 0).getAlpha(), 0) << "a circle";
    parent.setEnabled(false);
    EXPECT_EQ(centreOf(led), juce::Colours::darkgreen) << "a disabled parent darkens it";
    parent.setEnabled(true);

    // With a stroke of 0 only the filled circle; with one, its outline too.
    const auto edge = [&led] { return led.createComponentSnapshot(led.getLocalBounds()).getPixelAt(10, 0); };
    // Pixel (10, 0) touches the top of the circle in a 20 pixel square, so an outline changes it.
    const auto fillOnly = edge();
    led.look().strokeWidth = 2.0f;
    EXPECT_NE(edge(), fillOnly);
}

TEST(QVSLedComponent, AnImageLampStretchesItsImageAndDrawsNothingWithoutOne)
{
    QVSLedComponent led;
    led.look().imageMode = true;
    led.look().onImage = filled(juce::Colours::red);
    led.setBounds(0, 0, 16, 16);
    EXPECT_EQ(centreOf(led), juce::Colours::red);
    // An off state without a picture draws nothing rather than falling back to the lit one.
    led.setEnabled(false);
    EXPECT_EQ(centreOf(led).getAlpha(), 0) << "no dark image";
    led.look().offImage = filled(juce::Colours::blue);
    EXPECT_EQ(centreOf(led), juce::Colours::blue);
}
