/*
 * Draws a curve of 128 values over a grid image. The outer component takes its size from the grid
 * and holds the display as a child at the plot rectangle. The display keeps its own copy of the
 * values, and paint maps each to a height through yOf. The first setCurveData call creates the
 * curve, so a marker index or visibility set before it is dropped.
 */
#include "widgets/QVSGraphComponent.h"

#include <cmath>
#include <cstring>

QVSGraphDisplay::QVSGraphDisplay(juce::uint32 colour, float thickness, bool zeroInMiddle)
    : lineColour(colour), lineThickness(thickness), centreZero(zeroInMiddle)
{
}

void QVSGraphDisplay::setCurveData(const float* source)
{
    if (curves.isEmpty())
        curves.add(new GraphCurve());
    auto* curve = curves[0];
    if (curve == nullptr)
        return;
    curve->colour = lineColour;
    curve->pointsDrawn = -1;
    if (source == nullptr)
        return;
    // The buffer is allocated on the first call with data and reused afterwards, as the length is
    // fixed.
    if (curve->pointCount != pointCount || curve->points == nullptr)
    {
        curve->points = std::make_unique<float[]>(pointCount);
        curve->pointCount = pointCount;
    }
    std::memcpy(curve->points.get(), source, sizeof(float) * pointCount);
    // A NaN would pass through the limit in yOf, because every comparison with it is false.
    for (int i = 0; i < pointCount; ++i)
        if (! std::isfinite(curve->points[i]))
            curve->points[i] = 0.0f;
    repaint();
}

// Showing or hiding also puts the marker back on the first point, so an index has to be set after
// this call.
void QVSGraphDisplay::setMarkerVisible(bool visible)
{
    auto* curve = curves[0];
    if (curve == nullptr)
        return;
    curve->markerShown = visible;
    if (curve->markerIndex != 0)
    {
        curve->markerIndex = 0;
        repaint();
    }
}

void QVSGraphDisplay::setMarkerIndex(int32_t index)
{
    auto* curve = curves[0];
    if (curve == nullptr || curve->markerIndex == index)
        return;
    curve->markerIndex = index;
    repaint();
}

float QVSGraphDisplay::yOf(float v) const
{
    const auto h = (float) getHeight();
    // At height 100 the value 0.5 lies at y 25 with zero in the middle and at y 50 with zero at
    // the bottom.
    const auto y = centreZero ? h / 2.0f - v * h / 2.0f : h - v * h;
    return juce::jlimit(0.0f, h, y);
}

void QVSGraphDisplay::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    for (auto* curve : curves)
    {
        // 128 points have 127 gaps between them, so dividing by one less puts the last point on
        // the right edge: a width of 254 gives a step of 2.
        const auto step = curve->pointCount != 0 ? w / (float) (curve->pointCount - 1) : 1.0f;
        const int drawn =
            curve->pointsDrawn < 0 ? curve->pointCount : juce::jmin(curve->pointsDrawn, curve->pointCount);
        g.setColour(juce::Colour(curve->colour));
        juce::Point<float> previous;
        float x = 0.0f;
        for (int j = 0; j < drawn && curve->points != nullptr; ++j, x += step)
        {
            const juce::Point<float> p(x, yOf(curve->points[j]));
            if (j > 0)
                g.drawLine({previous, p}, lineThickness);
            // Only noted here and drawn after the loop, so that later segments do not cover the
            // marker.
            if (curve->markerShown && j == curve->markerIndex)
                curve->markerPosition = p;
            previous = p;
        }
        if (curve->markerShown)
        {
            g.setColour(juce::Colour(markerColour));
            g.drawEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre(curve->markerPosition), 2.0f);
        }
    }
}

QVSGraphComponent::QVSGraphComponent(const juce::Image& grid, juce::Rectangle<int> plot, juce::uint32 lineColour,
                                     bool centreZero, float lineThickness)
    : gridImage(grid), plotRect(plot), display(lineColour, lineThickness, centreZero)
{
    // Without a grid the component is as large as the plot rectangle.
    if (grid.isValid())
    {
        gridWidth = grid.getWidth();
        gridHeight = grid.getHeight();
        setSize(gridWidth, gridHeight);
    }
    else
        setSize(plot.getWidth(), plot.getHeight());
    display.setBounds(plot);
    addAndMakeVisible(display);
}

void QVSGraphComponent::paint(juce::Graphics& g)
{
    // Drawn pixel for pixel from the top left. The curve appears above it because a child paints
    // after its parent.
    if (gridImage.isValid())
        g.drawImage(gridImage, 0, 0, gridWidth, gridHeight, 0, 0, gridWidth, gridHeight);
}
