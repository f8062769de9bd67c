/*
 * Fills the background if asked, stretches the image into the space inside the border, then draws
 * the frame over its edge.
 */
#include "widgets/QVSBorderedImageComponent.h"

void QVSBorderedImageComponent::paint(juce::Graphics& g)
{
    if (appearance.fillBackground)
        g.fillAll(juce::Colour(appearance.backgroundColour));
    const auto b = appearance.borderWidth;
    const auto& image = getImage();
    if (image.isValid())
        g.drawImage(image, juce::Rectangle<int>(b, b, getWidth() - 2 * b, getHeight() - 2 * b).toFloat());
    if (b > 0)
    {
        g.setColour(juce::Colour(appearance.borderColour));
        g.drawRect(getLocalBounds(), b);
    }
}
