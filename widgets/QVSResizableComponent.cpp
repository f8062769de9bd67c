/*
 * Records a component's unscaled bounds once and applies the shared zoom as a transform or only
 * passes on its factor; a helper for dashed outlines stands beside it.
 */
#include "widgets/QVSResizableComponent.h"

void QVSResizableComponent::applyScaleTo(juce::Component& self, bool apply)
{
    if (designBounds.getWidth() < 1 || designBounds.getHeight() < 1)
        designBounds = self.getBounds();
    if (apply)
        self.setTransform(juce::AffineTransform::scale((float) scaleFactor));
}

void QVSResizableComponent::applyScaleToDialog(juce::Component& self, bool apply)
{
    applyScaleTo(self, apply);
    // Only direct children are visited, and those that are not resizable components are skipped.
    for (auto* child : self.getChildren())
        if (auto* resizable = dynamic_cast<QVSResizableComponent*>(child))
        {
            // The factor is set first, because applyScale works from the stored value.
            resizable->setScaleFactor(scaleFactor);
            resizable->applyScale(false);
        }
}

void drawDashedRectangle(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float thickness)
{
    const auto r = area.toFloat();
    juce::Path outline;
    outline.startNewSubPath(r.getX(), r.getY());
    outline.lineTo(r.getRight(), r.getY());
    outline.lineTo(r.getRight(), r.getBottom());
    outline.lineTo(r.getX(), r.getBottom());
    outline.lineTo(r.getX(), r.getY());
    // Three units drawn, then three skipped, starting from the top left corner.
    const float dashes[] = {3.0f, 3.0f};
    juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke(outline, outline, dashes, 2, {}, 1.0f);
    g.setColour(colour);
    g.fillPath(outline);
}
