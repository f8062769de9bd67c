#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the content at the design aspect ratio, whatever edge is dragged: the
// width follows the height. Bounds set with no edge dragged keep their size.
// The top edge stays on screen, the others may leave it.
class QvsBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    QvsBoundsConstrainer();

    void setFrame(juce::BorderSize<int> windowBorder, int titleBarHeightToUse);

    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;

    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 647;

private:
    juce::BorderSize<int> border;
    int titleBarHeight = 0;
};
