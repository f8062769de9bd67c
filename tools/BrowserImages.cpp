/*
 * Describes the file browser pane's images as rows, each holding a name, a size in pixels and a
 * function that paints it. addBrowserImages only appends to the caller's vector; painting happens
 * when a row's function is called with a graphics context and an area.
 */
#include "BrowserImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;
namespace S = Theme::Shape;
using Theme::ControlState;

// A five-pointed star in the accent colour: the pane's favourite mark.
void drawStar(juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path star;
    const auto c = area.getCentre();
    // The half pixel keeps the points off the image edge: a 16 px tile gives an outer radius of
    // 7.5 and an inner one of 3.15.
    const float outer = juce::jmin(area.getWidth(), area.getHeight()) * 0.5f - 0.5f;
    star.addStar(c, 5, outer * 0.42f, outer);
    g.setColour(C::accent);
    g.fillPath(star);
}

// The search field's well; the pane stretches its middle to the width it has.
void drawSearchField(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawWell(g, area.reduced(0.5f), S::fieldRadius);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(0.5f), S::fieldRadius, S::line);
}

ImageRow clearButton(const juce::String& name, ControlState state)
{
    // Both lambdas copy the state, because the row outlives this call.
    return {name, 26, 22,
            [state](juce::Graphics& g, juce::Rectangle<float> area)
            {
                Theme::drawControl(g, area.reduced(0.5f), state, S::fieldRadius,
                                   [state](juce::Graphics& g, juce::Rectangle<float> content)
                                   {
                                       // Over and down share the accent glyph, so only what
                                       // drawControl does with the state can tell them apart.
                                       const auto colour = state == ControlState::rest ? C::caption : C::accent;
                                       Theme::strokeGlyph(
                                           g, Theme::crossGlyph(content.withSizeKeepingCentre(8.0f, 8.0f)), colour);
                                   });
            }};
}
} // namespace

void addBrowserImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"star16b.png", 16, 16, drawStar});
    rows.push_back({"search-field-203_darkgrey.png", 203, 26, drawSearchField});
    rows.push_back(clearButton("btn-browser-search-clear.png", ControlState::rest));
    rows.push_back(clearButton("btn-browser-search-clear-over.png", ControlState::over));
    rows.push_back(clearButton("btn-browser-search-clear-down.png", ControlState::down));
}
