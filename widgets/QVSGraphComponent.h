#pragma once

#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// One plotted curve of the graph display.
struct GraphCurve
{
    std::unique_ptr<float[]> points;
    int32_t pointCount = 0;
    int32_t pointsDrawn = -1; // -1: all
    juce::uint32 colour = 0;
    bool markerShown = false;
    int32_t markerIndex = -1;
    juce::Point<float> markerPosition;
};

// The curve of a graph: 128 values across the width, value 0 at mid-height
// (values -1..1) or at the bottom (0..1), with an optional position marker.
class QVSGraphDisplay : public juce::Component
{
public:
    static constexpr int pointCount = 128;

    QVSGraphDisplay(juce::uint32 lineColour, float lineThickness, bool centreZero);

    // Copies pointCount values from source; values that are not finite
    // become 0. A null source only recolours the curve.
    void setCurveData(const float* source);
    void setMarkerVisible(bool visible);
    void setMarkerIndex(int32_t index);
    void setMarkerColour(juce::uint32 colour) { markerColour = colour; }

    // Where value v of the curve is drawn, limited to the display.
    float yOf(float v) const;

    void paint(juce::Graphics&) override;

    const juce::OwnedArray<GraphCurve>& getCurves() const { return curves; }
    juce::uint32 getLineColour() const { return lineColour; }
    // Takes effect when the curve data is next set.
    void setLineColour(juce::uint32 colour) { lineColour = colour; }

private:
    juce::OwnedArray<GraphCurve> curves;
    juce::uint32 lineColour;
    float lineThickness;
    juce::uint32 markerColour = 0;
    bool centreZero;

    JUCE_DECLARE_NON_COPYABLE(QVSGraphDisplay)
};

// A graph: its grid image with the curve display over the plot rectangle.
class QVSGraphComponent : public juce::Component, public QVSResizableComponent
{
public:
    QVSGraphComponent(const juce::Image& grid, juce::Rectangle<int> plot, juce::uint32 lineColour, bool centreZero,
                      float lineThickness);

    QVSGraphDisplay& getDisplay() { return display; }

    void paint(juce::Graphics&) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    int getGridWidth() const { return gridWidth; }

private:
    juce::Image gridImage;
    int gridWidth = 0, gridHeight = 0;
    juce::Rectangle<int> plotRect;
    QVSGraphDisplay display;

    JUCE_DECLARE_NON_COPYABLE(QVSGraphComponent)
};
