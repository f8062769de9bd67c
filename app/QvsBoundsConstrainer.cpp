#include "app/QvsBoundsConstrainer.h"

#include <cmath>

QvsBoundsConstrainer::QvsBoundsConstrainer()
{
    setMinimumOnscreenAmounts(0xFFFFFF, 0, 0, 0);
}

void QvsBoundsConstrainer::setFrame(juce::BorderSize<int> windowBorder, int titleBarHeightToUse)
{
    border = windowBorder;
    titleBarHeight = titleBarHeightToUse;
}

void QvsBoundsConstrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                       const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                       bool isStretchingBottom, bool isStretchingRight)
{
    const double ratio = (double) designWidth / (double) designHeight;
    juce::ComponentBoundsConstrainer::checkBounds(bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                  isStretchingBottom, isStretchingRight);
    // Only a drag of ours is held to the ratio: a restored window state or a
    // size the window manager gave comes back as it was.
    if (! (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight))
        return;
    const int contentWidth = juce::jmax(0, bounds.getWidth() - border.getLeftAndRight());
    const int contentHeight = juce::jmax(0, bounds.getHeight() - border.getTopAndBottom() - titleBarHeight);
    if (contentHeight > 0 && (double) contentWidth / (double) contentHeight == ratio)
        return;
    const int width = border.getLeftAndRight() + (int) std::nearbyint(ratio * contentHeight);
    const int height = border.getTopAndBottom() + titleBarHeight + contentHeight;
    // The edge opposite the dragged one stays put, so the window does not
    // slide while its left or top edge is dragged.
    if (isStretchingLeft)
        bounds.setLeft(bounds.getRight() - width);
    else
        bounds.setWidth(width);
    if (isStretchingTop)
        bounds.setTop(bounds.getBottom() - height);
    else
        bounds.setHeight(height);
}
