#include "EffectPaneImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;
namespace S = Theme::Shape;

// The tabs are 24 high at the top; the band behind them ends in a line.
constexpr float tabBandHeight = 27.0f;

void effectPaneBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(C::pane);
    g.setColour(C::line);
    g.fillRect(area.withHeight(S::line));
    g.setColour(C::raised.withAlpha(0.35f));
    g.fillRect(area.getX(), S::line, area.getWidth(), tabBandHeight - S::line);
    g.setColour(C::line);
    g.fillRect(area.getX(), tabBandHeight, area.getWidth(), S::line);
}
} // namespace

void addEffectPaneImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"ep_pane_background.png", 1024, 280, effectPaneBackground});
}
