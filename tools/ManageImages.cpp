#include "ManageImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;

// The view's frame: its panel, the shared area of browser and grid sunk into
// it, and the status line's well; the menu bar, buttons and texts are drawn
// by their components on top.
void drawBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::ground);
    g.fillRect(area);
    const juce::Rectangle<float> frame{20.0f, 40.0f, area.getWidth() - 40.0f, area.getHeight() - 40.0f};
    g.setColour(C::pane);
    g.fillRoundedRectangle(frame, Theme::Shape::panelRadius);
    g.setColour(C::line);
    g.drawRoundedRectangle(frame.reduced(0.5f), Theme::Shape::panelRadius, 1.0f);
    const juce::Rectangle<float> viewport{27.0f, 84.0f, 972.0f, 522.0f};
    g.setColour(C::sunken);
    g.fillRect(viewport.expanded(1.0f));
    const juce::Rectangle<float> status{33.0f, 607.0f, 560.0f, 31.0f};
    g.setColour(C::sunken);
    g.fillRoundedRectangle(status.reduced(0.0f, 3.0f), Theme::Shape::fieldRadius);
    g.setColour(C::line);
    g.drawLine(frame.getX(), 80.5f, frame.getRight(), 80.5f, 1.0f);
}

// The search field's well: sunken, with the line colour's edge.
void drawSearchField(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::sunken);
    g.fillRoundedRectangle(area.reduced(0.5f), Theme::Shape::fieldRadius);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(0.5f), Theme::Shape::fieldRadius, 1.0f);
}

void drawRedDot(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::stop);
    g.fillEllipse(area.reduced(0.5f));
}
} // namespace

void addManageImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"bg-manage-presets.png", 1024, 646, drawBackground});
    rows.push_back({"dot-red.png", 8, 8, drawRedDot});
    rows.push_back({"field-manage-search.png", 160, 24, drawSearchField});
}
