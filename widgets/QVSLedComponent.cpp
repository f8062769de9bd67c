#include "widgets/QVSLedComponent.h"

void QVSLedComponent::paint(juce::Graphics& g)
{
    const bool lit = isEnabled();
    const auto area = getLocalBounds().toFloat();
    if (imageMode)
    {
        const auto& image = lit ? onImage : offImage;
        if (image.isValid())
            g.drawImage(image, area);
        return;
    }
    g.setColour(lit ? fillColourOn : fillColourOff);
    g.fillEllipse(area);
    if (strokeWidth > 0.0f)
    {
        g.setColour(strokeColour);
        g.drawEllipse(area, strokeWidth);
    }
}
