/*
 * Adds seven small pictures to the caller's table as rows of name, pixel size and paint function.
 * Three painters do the drawing, and the lambdas in the rows fix what varies: the control state,
 * the side of the thumb or the digit. Painting waits until a row's function is called.
 */
#include "FootswitchImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;
namespace S = Theme::Shape;
using Theme::ControlState;

// A text button: raised at rest, lit in the accent while on.
void globalButton(juce::Graphics& g, juce::Rectangle<float> area, ControlState state)
{
    // The down picture doubles as the lit one: the accent moves to the fill, so the text changes
    // to the ground colour to stand out from it.
    const bool on = state == ControlState::down;
    const auto box = area.reduced(S::line * 0.5f);
    g.setColour(on ? C::accent : state == ControlState::over ? C::raisedOver : C::raised);
    g.fillRoundedRectangle(box, S::fieldRadius);
    g.setColour(on ? C::accentDim : C::line);
    g.drawRoundedRectangle(box, S::fieldRadius, S::line);
    const auto colour = on ? C::ground : state == ControlState::over ? C::text : C::caption;
    Theme::drawText(g, "GLOBAL", area, Theme::Face::bold, Theme::Type::caption - 1.0f, colour,
                    juce::Justification::centred);
}

// Two positions: the thumb left for momentary, right and in the accent for
// latching.
void modeSwitch(juce::Graphics& g, juce::Rectangle<float> area, bool right)
{
    const float radius = area.getHeight() * 0.5f;
    Theme::drawWell(g, area, radius);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(S::line * 0.5f), radius, S::line);
    auto track = area.reduced(2.0f);
    // The height serves as the width too, so the thumb is a circle: 12 pixels in the 36 by 16
    // picture, at x 2 to 14 on the left or 22 to 34 on the right.
    const auto thumb = right ? track.removeFromRight(track.getHeight()) : track.removeFromLeft(track.getHeight());
    g.setColour(right ? C::accent : C::raisedOver);
    g.fillEllipse(thumb);
    g.setColour(right ? C::accentDim : C::line);
    g.drawEllipse(thumb.reduced(S::line * 0.5f), S::line);
}

// The instance number of a block that exists twice, on a dark tab.
void instanceBadge(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& digit)
{
    g.setColour(C::sunken);
    g.fillRoundedRectangle(area, 2.0f);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(S::line * 0.5f), 2.0f, S::line);
    Theme::drawText(g, digit, area, Theme::Face::bold, 10.0f, C::text, juce::Justification::centred);
}
} // namespace

void addFootswitchImages(std::vector<ImageRow>& rows)
{
    const std::pair<const char*, ControlState> buttons[] = {{"fs-global.png", ControlState::rest},
                                                            {"fs-global-over.png", ControlState::over},
                                                            {"fs-global-down.png", ControlState::down}};
    // Writing state = state makes a copy under a new name, because C++17 does not let a lambda
    // capture a structured binding directly, and a reference into this local array would dangle
    // after the return.
    for (const auto& [name, state] : buttons)
        rows.push_back({name, 53, 18, [state = state](juce::Graphics& g, auto a) { globalButton(g, a, state); }});
    rows.push_back({"fs-switch-left.png", 36, 16, [](juce::Graphics& g, auto a) { modeSwitch(g, a, false); }});
    rows.push_back({"fs-switch-right.png", 36, 16, [](juce::Graphics& g, auto a) { modeSwitch(g, a, true); }});
    rows.push_back({"fs-badge-1.png", 13, 11, [](juce::Graphics& g, auto a) { instanceBadge(g, a, "1"); }});
    rows.push_back({"fs-badge-2.png", 13, 11, [](juce::Graphics& g, auto a) { instanceBadge(g, a, "2"); }});
}
