#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// Pixels of the area within a small distance of the colour (the sum of the
// channels' differences).
inline int pixelsNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int distance = 40)
{
    int n = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            if (std::abs(p.getRed() - colour.getRed()) + std::abs(p.getGreen() - colour.getGreen()) +
                    std::abs(p.getBlue() - colour.getBlue()) <=
                distance)
                ++n;
        }
    return n;
}
