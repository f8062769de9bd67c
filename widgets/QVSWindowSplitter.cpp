/*
 * Runs a bar that slides along one axis of windowBounds, placed either by a proportion of its
 * travel or by the mouse. A press starts a drag, each drag step is clamped and reported as
 * eventMoving, and the release reports eventMoved. The vertical flag picks the axis for placement,
 * clamping, cursor and drawing alike, so windowBounds and that flag must be set before the bar is
 * positioned.
 */
#include "widgets/QVSWindowSplitter.h"

#include <cmath>

namespace
{
int roundHalfEven(double v)
{
    return (int) std::nearbyint(v);
}
} // namespace

void QVSWindowSplitter::moved(Event event)
{
    events.post(event);
}

void QVSWindowSplitter::setPosition(bool notify, double proportion)
{
    if (proportion > 1.0 || proportion < 0.0)
        proportion = defaultPosition;
    // Travel is the area's length less the bar's own, so 1.0 still leaves the bar inside: from x
    // 100, with width 405 and a bar of 5, 0.5 gives 100 + 200 = 300.
    if (vertical)
        setTopLeftPosition(windowBounds.getX() + roundHalfEven(proportion * (windowBounds.getWidth() - getWidth())),
                           getY());
    else
        setTopLeftPosition(getX(),
                           windowBounds.getY() + roundHalfEven(proportion * (windowBounds.getHeight() - getHeight())));
    if (notify)
        moved(eventMoved);
}

void QVSWindowSplitter::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    updateMouseCursor();
}

void QVSWindowSplitter::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    updateMouseCursor();
}

void QVSWindowSplitter::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.getNumberOfClicks() >= 2)
    {
        // The dragging flag stays false here, so the release that follows does not post a second
        // eventMoved.
        setPosition(true, defaultPosition);
        return;
    }
    if (! dragging)
    {
        dragger.startDraggingComponent(this, e);
        dragging = true;
    }
}

void QVSWindowSplitter::mouseDrag(const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    dragger.dragComponent(this, e, nullptr);
    // The dragger moves the bar on both axes, so the cross axis is pinned back to the area's
    // origin on each step.
    const auto& w = windowBounds;
    if (vertical)
        setTopLeftPosition(getX() < w.getX() ? w.getX() : juce::jmin(getX(), w.getRight() - getWidth()), w.getY());
    else
        setTopLeftPosition(w.getX(), getY() < w.getY() ? w.getY() : juce::jmin(getY(), w.getBottom() - getHeight()));
    moved(eventMoving);
}

void QVSWindowSplitter::mouseUp(const juce::MouseEvent&)
{
    updateMouseCursor();
    if (! dragging)
        return;
    // Cleared before posting, so isDragging() already answers false for eventMoved.
    dragging = false;
    moved(eventMoved);
}

juce::MouseCursor QVSWindowSplitter::getMouseCursor()
{
    if (hover && isEnabled())
        return vertical ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor;
    return getParentComponent() != nullptr ? getParentComponent()->getMouseCursor() : juce::MouseCursor();
}

void QVSWindowSplitter::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), s = (float) splitterLook.stripeWidth;
    g.fillAll(juce::Colour(splitterLook.backgroundColour));
    g.setColour(juce::Colour(splitterLook.stripeColour));
    // A stripe as wide as the bar or wider is left out.
    if (vertical && splitterLook.stripeWidth < getWidth())
        g.fillRect(w * 0.5f - s * 0.5f, 0.0f, s, h);
    else if (! vertical && splitterLook.stripeWidth < getHeight())
        g.fillRect(0.0f, h * 0.5f - s * 0.5f, w, s);
    g.setColour(juce::Colour(splitterLook.dotColour));
    g.fillEllipse(juce::jmax(0.0f, w * 0.5f - (float) splitterLook.dotWidth * 0.5f),
                  juce::jmax(0.0f, h * 0.5f - (float) splitterLook.dotHeight * 0.5f), (float) splitterLook.dotWidth,
                  (float) splitterLook.dotHeight);
}
