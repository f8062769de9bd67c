/*
 * Paints the lamp from its enabled state alone: image mode stretches the matching picture over the
 * bounds, otherwise an ellipse is filled and optionally outlined.
 */
#include "widgets/QVSLedComponent.h"

void QVSLedComponent::paint(juce::Graphics& g)
{
    const bool lit = isEnabled();
    const auto area = getLocalBounds().toFloat();
    if (appearance.imageMode)
    {
        const auto& image = lit ? appearance.onImage : appearance.offImage;
        // An invalid picture leaves the lamp blank, with no fallback to the circle.
        if (image.isValid())
            g.drawImage(image, area);
        return;
    }
    g.setColour(lit ? appearance.fillColourOn : appearance.fillColourOff);
    g.fillEllipse(area);
    if (appearance.strokeWidth > 0.0f)
    {
        g.setColour(appearance.strokeColour);
        g.drawEllipse(area, appearance.strokeWidth);
    }
}
