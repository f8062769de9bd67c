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
        // The muted edge, not the line colour: an empty box must stand out
        // from the panel as clearly as a ticked one does.
        Theme::drawWell(g, box, Theme::Shape::fieldRadius);
        g.setColour(C::muted);
        g.drawRoundedRectangle(box, Theme::Shape::fieldRadius, Theme::Shape::line);
        return;
    }
    // No line-coloured edge: at 14 px it would eat a third of the accent.
    g.setColour(C::accent);
    g.fillRoundedRectangle(box, Theme::Shape::fieldRadius);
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
