#include "PageImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;
namespace S = Theme::Shape;

// Every page background covers the page area right of the tabs.
constexpr int pageWidth = 840;
constexpr int pageHeight = 240;
constexpr float gap = 4.0f;

// Panels side by side, split at the given x positions, one per area of the page.
std::function<void(juce::Graphics&, juce::Rectangle<float>)> panels(std::vector<float> splits)
{
    return [splits](juce::Graphics& g, juce::Rectangle<float> area)
    {
        float left = area.getX();
        auto rights = splits;
        rights.push_back(area.getRight() + gap);
        for (auto right : rights)
        {
            Theme::drawSurface(g, {left, area.getY(), right - gap - left, area.getHeight()}, C::pane.brighter(0.06f),
                               S::panelRadius);
            left = right;
        }
    };
}

// A sunken well with a grid of ten by eight cells and a brighter centre line,
// behind the curve a page's monitor draws.
void drawMonitorGrid(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawWell(g, area, S::fieldRadius);
    const auto grid = area.reduced(8.0f);
    g.setColour(C::line);
    for (int i = 0; i <= 10; ++i)
    {
        const float x = grid.getX() + grid.getWidth() * (float) i / 10.0f;
        g.drawLine(x, grid.getY(), x, grid.getBottom(), S::line);
    }
    for (int i = 0; i <= 8; ++i)
    {
        const float y = grid.getY() + grid.getHeight() * (float) i / 8.0f;
        g.setColour(i == 4 ? C::muted : C::line);
        g.drawLine(grid.getX(), y, grid.getRight(), y, S::line);
    }
}
} // namespace

void addPageImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"page_single.png", pageWidth, pageHeight, panels({})});
    // Parameters left; mixer, monitor or help text right.
    rows.push_back({"page_split.png", pageWidth, pageHeight, panels({492.0f})});
    // Seven parameter columns beside a mixer of three.
    rows.push_back({"page_split_wide.png", pageWidth, pageHeight, panels({572.0f})});
    // The mixer alone, as wide as four of its columns.
    rows.push_back({"page_mixer.png", 344, pageHeight, panels({})});
    // Parameters, monitor and mixer.
    rows.push_back({"page_three.png", pageWidth, pageHeight, panels({320.0f, 596.0f})});
    // A few parameters beside a wide monitor.
    rows.push_back({"page_wide_monitor.png", pageWidth, pageHeight, panels({320.0f})});
    for (int width : {260, 336, 504})
        rows.push_back({"monitor_" + juce::String(width) + ".png", width, 200, drawMonitorGrid});
}
