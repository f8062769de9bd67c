/*
 * Turns a 16-bit value and the parameter's range into a fraction from 0 to 1, and paints that
 * share of the fill picture over the background. A new value or a new range recomputes the
 * fraction before the repaint, so painting only reads the stored result.
 */
#include "widgets/QVSMeterComponent.h"

void QVSMeterComponent::setFillDirection(int direction)
{
    const auto stored = direction >= rightToLeft && direction <= bottomToTop ? direction : leftToRight;
    if (stored == fillDirection)
        return;
    fillDirection = stored;
    repaint();
}

void QVSMeterComponent::mouseDown(const juce::MouseEvent&)
{
    notify(eventSelected, false, 0);
}

void QVSMeterComponent::updateFillFraction()
{
    const auto span = (double) getMaximum() - (double) getMinimum();
    // An empty range gives 0 instead of a division by zero, and values outside the range are
    // clamped. In a range of 0 to 200, a value of 50 gives 0.25.
    fillFraction = span == 0.0 ? 0.0 : juce::jlimit(0.0, 1.0, (double) ((float) value - getMinimum()) / span);
}

void QVSMeterComponent::setValue(std::uint16_t newValue, unsigned, const juce::String&)
{
    value = newValue;
    updateFillFraction();
    repaint();
}

void QVSMeterComponent::rangeChanged()
{
    updateFillFraction();
    repaint();
}

void QVSMeterComponent::paint(juce::Graphics& g)
{
    if (appearance.backgroundImage.isValid())
        g.drawImageAt(appearance.backgroundImage, appearance.imageX, appearance.imageY);
    if (appearance.fillImage.isValid())
    {
        const auto w = appearance.fillImage.getWidth(), h = appearance.fillImage.getHeight();
        const bool across = fillDirection == leftToRight || fillDirection == rightToLeft;
        // The cast drops part pixels: a picture 101 wide at 0.5 shows 50 columns.
        const auto e = (int) ((across ? w : h) * fillFraction);
        juce::Rectangle<int> source;
        switch (fillDirection)
        {
        case leftToRight:
            source = {0, 0, e, h};
            break;
        case rightToLeft:
            // The strip is cut from the far edge and drawn at that same offset, so the picture
            // stands still while it is uncovered: with w 100 and e 30, columns 70 to 99 show.
            source = {w - e, 0, e, h};
            break;
        case topToBottom:
            source = {0, 0, w, e};
            break;
        default:
            source = {0, h - e, w, e};
            break;
        }
        if (! source.isEmpty())
            g.drawImage(appearance.fillImage, appearance.imageX + source.getX(), appearance.imageY + source.getY(),
                        source.getWidth(), source.getHeight(), source.getX(), source.getY(), source.getWidth(),
                        source.getHeight());
    }
    if (appearance.showCaption)
    {
        g.setFont(appearance.captionFont);
        g.setColour(juce::Colour(appearance.captionColour));
        g.drawFittedText(appearance.captionText, appearance.captionRect,
                         juce::Justification(appearance.captionJustification), 2, 1.0f);
    }
}
