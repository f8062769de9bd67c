#include "widgets/QVSResizableComponent.h"

void QVSResizableComponent::applyScaleTo(juce::Component& self, bool apply)
{
    if (designBounds.getWidth() < 1 || designBounds.getHeight() < 1)
        designBounds = self.getBounds();
    if (apply)
        self.setTransform(juce::AffineTransform::scale((float) scaleFactor));
}
