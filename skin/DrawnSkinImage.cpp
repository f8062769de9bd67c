#include "skin/DrawnSkinImage.h"

#include "skin/DeferredPngPixelData.h"

#include <cmath>

void DrawnSkinImage::draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement)
{
    if (source.isNull())
        return;
    const auto target = placement.appliedTo(source.getBounds().toFloat(), area);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::jmax(1, juce::roundToInt(target.getWidth() * scale));
    const int h = juce::jmax(1, juce::roundToInt(target.getHeight() * scale));
    if (drawn.getWidth() != w || drawn.getHeight() != h)
        drawn = DeferredPngPixelData::scaledCopy(source, w, h);
    g.drawImage(drawn, target, juce::RectanglePlacement::stretchToFit);
}
