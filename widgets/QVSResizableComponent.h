#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor is laid out once at 1024 px wide and zoomed as a whole: a
// component remembers its bounds in those design coordinates and the zoom it
// was last given.
class QVSResizableComponent
{
public:
    virtual ~QVSResizableComponent() = default;

    // apply: the component carries the zoom itself (its parent is unscaled);
    // otherwise it only learns the factor.
    virtual void applyScale(bool apply) = 0;

    double getScaleFactor() const { return scaleFactor; }
    void setScaleFactor(double factor) { scaleFactor = factor; }
    // Empty until recorded.
    juce::Rectangle<int> getDesignBounds() const { return designBounds; }
    void setDesignBounds(juce::Rectangle<int> bounds) { designBounds = bounds; }

protected:
    double scaleFactor = 1.0;
    juce::Rectangle<int> designBounds;

    // The steps every component shares: design bounds recorded once, then the
    // zoom as a transform when asked.
    void applyScaleTo(juce::Component& self, bool apply);
    // The same for a dialog that carries the zoom as one transform: its
    // children only learn the factor.
    void applyScaleToDialog(juce::Component& self, bool apply);
};

// The focus outline of the pages and dialogs: a dashed line of the given
// thickness around the rectangle.
void drawDashedRectangle(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float thickness);
