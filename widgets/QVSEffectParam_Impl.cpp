/*
 * Tells whether a mouse event began on the widget's caption, or on the widget itself when it has
 * no caption.
 */
#include "widgets/QVSEffectParam_Impl.h"

bool QVSEffectParam_Impl::hitTest(const juce::MouseEvent& event)
{
    if (auto* caption = getCaptionLabel())
        return event.originalComponent == caption;
    // The binding is not a component itself, so the cast crosses to the widget's other base class.
    return event.originalComponent == dynamic_cast<juce::Component*>(this);
}
