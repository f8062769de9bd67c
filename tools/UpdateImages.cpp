/*
 * Adds the rows for two text buttons in four states, eight images in all. addButton walks through
 * the states, and button packs a file name, the fixed size and a drawing function into a row. That
 * function holds copies of its settings and runs later, when the row is drawn; Theme::drawControl
 * then paints the surface and calls back for the underline and the caption.
 */
#include "UpdateImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;

constexpr int buttonWidth = 100;
constexpr int buttonHeight = 28;

// A text button; the one that goes ahead carries the accent.
ImageRow button(const juce::String& name, const juce::String& caption, bool primary, ControlState state)
{
    return {name, buttonWidth, buttonHeight,
            [caption, primary, state](juce::Graphics& g, juce::Rectangle<float> area)
            {
                Theme::drawControl(
                    g, area.reduced(0.5f), state, Theme::Shape::fieldRadius,
                    [&](juce::Graphics& g, juce::Rectangle<float> content)
                    {
                        // primary is tested first, so its caption keeps the accent in every state,
                        // while the other button brightens under the mouse.
                        const auto colour = primary ? C::accent : state == ControlState::over ? C::text : C::caption;
                        if (primary)
                        {
                            g.setColour(C::accent);
                            // Measured from the content, so the bar sinks with the caption when
                            // pressed. At rest the content ends at y 27.5: the 2 px bar is cut
                            // from 25.5 to 27.5, then lifted to 21.5 to 23.5.
                            g.fillRect(content.reduced(6.0f, 0.0f).removeFromBottom(2.0f).translated(0.0f, -4.0f));
                        }
                        Theme::drawText(g, caption, content, Theme::Face::bold, Theme::Type::value, colour,
                                        juce::Justification::centred);
                    });
            }};
}

void addButton(std::vector<ImageRow>& rows, const juce::String& stem, const juce::String& caption, bool primary)
{
    // The first word becomes the file suffix: "update_ok" gives update_ok_up.png through
    // update_ok_disabled.png. drawControl makes the disabled one by fading the rest look.
    const std::pair<const char*, ControlState> states[] = {{"up", ControlState::rest},
                                                           {"over", ControlState::over},
                                                           {"down", ControlState::down},
                                                           {"disabled", ControlState::disabled}};
    for (const auto& [suffix, state] : states)
        rows.push_back(button(stem + "_" + suffix + ".png", caption, primary, state));
}
} // namespace

void addUpdateImages(std::vector<ImageRow>& rows)
{
    addButton(rows, "update_ok", "OK", true);
    addButton(rows, "update_cancel", "Cancel", false);
}
