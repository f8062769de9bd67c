#include "CabEasySetupImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;

constexpr int boxSize = 14;

void drawBox(juce::Graphics& g, juce::Rectangle<float> area, bool ticked)
{
    const auto box = area.reduced(0.5f);
    if (! ticked)
    {
        Theme::drawWell(g, box, Theme::Shape::fieldRadius);
        g.setColour(C::line);
        g.drawRoundedRectangle(box, Theme::Shape::fieldRadius, Theme::Shape::line);
        return;
    }
    Theme::drawSurface(g, box, C::accent, Theme::Shape::fieldRadius);
    const auto w = box.getWidth(), h = box.getHeight();
    juce::Path tick;
    tick.startNewSubPath(box.getX() + w * 0.22f, box.getY() + h * 0.52f);
    tick.lineTo(box.getX() + w * 0.42f, box.getY() + h * 0.72f);
    tick.lineTo(box.getX() + w * 0.78f, box.getY() + h * 0.28f);
    Theme::strokeGlyph(g, tick, C::ground, Theme::Shape::iconStroke);
}
} // namespace

void addCabEasySetupImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"checkbox-empty.png", boxSize, boxSize,
                    [](juce::Graphics& g, juce::Rectangle<float> area) { drawBox(g, area, false); }});
    rows.push_back({"checkbox-checked.png", boxSize, boxSize,
                    [](juce::Graphics& g, juce::Rectangle<float> area) { drawBox(g, area, true); }});
}
