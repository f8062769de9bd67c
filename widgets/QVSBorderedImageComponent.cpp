#include "widgets/QVSBorderedImageComponent.h"

void QVSBorderedImageComponent::paint(juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll(juce::Colour(backgroundColour));
    const auto b = borderWidth;
    const auto& image = getImage();
    if (image.isValid())
        g.drawImage(image, juce::Rectangle<int>(b, b, getWidth() - 2 * b, getHeight() - 2 * b).toFloat());
    if (b > 0)
    {
        g.setColour(juce::Colour(borderColour));
        g.drawRect(getLocalBounds(), b);
    }
}
