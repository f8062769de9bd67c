/*
 * Appends the pictures of the dialogs and their small controls to the caller's table. A row holds
 * a file name, a size in pixels and a function that paints into a rectangle, so adding rows paints
 * nothing yet. Factory functions build most rows and copy the variant, such as a control state or
 * a frame height, into the paint function, since their own arguments are gone by the time it runs.
 * Frames and crosses come from two shared helpers, colours from the theme.
 */
#include "DialogImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;

constexpr int overlayWidth = 1024;
constexpr int overlayHeight = 646;

// The editor stays readable behind a chooser: dimmed, not hidden.
const juce::Colour dim = C::ground.withAlpha(0.78f);

// A dialog frame over the dimmed editor: the pane colour, a raised title
// band and, when asked, a raised bar along the bottom for its buttons.
void drawFrame(juce::Graphics& g, juce::Rectangle<float> frame, float titleHeight, float bottomBar)
{
    g.fillAll(dim);
    Theme::drawSurface(g, frame, C::pane, Theme::Shape::panelRadius);
    // Keeps the bands one pixel inside the frame's edge. The removeFrom calls shrink this
    // rectangle, so the bottom bar is cut from what the title band left over.
    auto inner = frame.reduced(1.0f);
    g.setColour(C::raised);
    g.fillRect(inner.removeFromTop(titleHeight));
    g.setColour(C::line);
    // First row under the title band: a frame at y 45 with a 42 high title has its band on 46 to
    // 88 and this line on 88 to 89.
    g.fillRect(frame.getX() + 1.0f, frame.getY() + 1.0f + titleHeight, frame.getWidth() - 2.0f, 1.0f);
    if (bottomBar > 0.0f)
    {
        g.setColour(C::raised);
        const auto bar = inner.removeFromBottom(bottomBar);
        g.fillRect(bar);
        g.setColour(C::line);
        g.fillRect(bar.getX(), bar.getY(), bar.getWidth(), 1.0f);
    }
}

ImageRow presetChooser(const juce::String& name, float frameHeight, float bottomBar)
{
    return {name, overlayWidth, overlayHeight, [frameHeight, bottomBar](juce::Graphics& g, juce::Rectangle<float>) {
                drawFrame(g, {26.0f, 45.0f, 973.0f, frameHeight}, 42.0f, bottomBar);
            }};
}

void closeGlyph(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Taking 32% of the width off each side leaves a cross 36% as wide as its area, about 5 pixels
    // in the 14 pixel search button.
    const auto c = area.reduced(area.getWidth() * 0.32f);
    juce::Path cross;
    cross.startNewSubPath(c.getTopLeft());
    cross.lineTo(c.getBottomRight());
    cross.startNewSubPath(c.getTopRight());
    cross.lineTo(c.getBottomLeft());
    Theme::strokeGlyph(g, cross, colour, Theme::Shape::iconStroke);
}

ImageRow closeButton(const juce::String& name, ControlState state)
{
    return {name, 22, 22,
            [state](juce::Graphics& g, juce::Rectangle<float> area)
            {
                // Half a pixel in, a one pixel outline along the edge covers whole pixels and is
                // not cut off by the picture's border.
                Theme::drawControl(g, area.reduced(0.5f), state, Theme::Shape::fieldRadius,
                                   [state](juce::Graphics& g, juce::Rectangle<float> content)
                                   { closeGlyph(g, content, state == ControlState::rest ? C::caption : C::text); });
            }};
}

ImageRow textButton(const juce::String& name, const juce::String& caption, bool primary, ControlState state)
{
    return {name, 80, 26,
            [caption, primary, state](juce::Graphics& g, juce::Rectangle<float> area)
            {
                Theme::drawControl(
                    g, area.reduced(0.5f), state, Theme::Shape::fieldRadius,
                    [&](juce::Graphics& g, juce::Rectangle<float> content)
                    {
                        // A primary button keeps the accent in all states; the other one brightens
                        // only under the mouse and has the caption colour again when pressed.
                        const auto colour = primary ? C::accent : state == ControlState::over ? C::text : C::caption;
                        Theme::drawText(g, caption, content, Theme::Face::bold, Theme::Type::value, colour,
                                        juce::Justification::centred);
                    });
            }};
}

// A pin seen from the side: head, collar and point; pressed in, it stands
// upright in the accent.
ImageRow pushpin(const juce::String& name, bool in)
{
    return {name, 24, 24,
            [in](juce::Graphics& g, juce::Rectangle<float> area)
            {
                const auto colour = in ? C::accent : C::caption;
                juce::Path pin;
                const auto c = area.getCentre();
                // Drawn upright around the centre at (12, 12): head on rows 3 to 11, collar at 12,
                // point down to 21.
                pin.addRoundedRectangle(c.x - 4.0f, 3.0f, 8.0f, 8.0f, 2.0f);
                pin.startNewSubPath(c.x - 7.0f, 12.0f);
                pin.lineTo(c.x + 7.0f, 12.0f);
                pin.startNewSubPath(c.x, 12.0f);
                pin.lineTo(c.x, 21.0f);
                // 0.7 radians is about 40 degrees clockwise, which swings the point from (12, 21)
                // to about (6, 19), still inside the 24 pixel picture.
                if (! in)
                    pin.applyTransform(juce::AffineTransform::rotation(0.7f, c.x, c.y));
                Theme::strokeGlyph(g, pin, colour, Theme::Shape::iconStroke);
            }};
}

ImageRow searchClear(const juce::String& name, bool down)
{
    return {name, 14, 14,
            [down](juce::Graphics& g, juce::Rectangle<float> area)
            {
                g.setColour(down ? C::raisedOver : C::raised);
                g.fillEllipse(area.reduced(0.5f));
                closeGlyph(g, area, down ? C::text : C::caption);
            }};
}
} // namespace

void addDialogImages(std::vector<ImageRow>& rows)
{
    // The frame with the bar is 36 higher but gives 40 to the bar, so its middle part is 4 lower:
    // 511 against 515. It ends at y 640, six above the picture's edge.
    rows.push_back(presetChooser("bg-preset-selector-no-search.png", 559.0f, 0.0f));
    rows.push_back(presetChooser("bg-preset-selector-bottom-bar-no-search.png", 595.0f, 40.0f));
    rows.push_back(
        {"bg-blocklib-dialog.png", overlayWidth, overlayHeight, [](juce::Graphics& g, juce::Rectangle<float>) {
             drawFrame(g, {272.0f, 116.0f, 477.0f, 238.0f}, 28.0f, 44.0f);
         }});

    rows.push_back(closeButton("btn-preset-selector-close.png", ControlState::rest));
    rows.push_back(closeButton("btn-preset-selector-close-down.png", ControlState::down));
    rows.push_back(pushpin("btn-pushpin-off.png", false));
    rows.push_back(pushpin("btn-pushpin-on.png", true));
    rows.push_back(searchClear("btn-search-clear.png", false));
    rows.push_back(searchClear("btn-search-clear-down.png", true));
    rows.push_back({"search-field.png", 175, 22, [](juce::Graphics& g, juce::Rectangle<float> area) {
                        Theme::drawWell(g, area.reduced(0.5f), Theme::Shape::fieldRadius);
                    }});

    const std::pair<const char*, ControlState> states[] = {
        {"", ControlState::rest}, {"-over", ControlState::over}, {"-down", ControlState::down}};
    // The suffix goes between stem and extension: btn-save.png, btn-save-over.png and
    // btn-save-down.png.
    for (const auto& [suffix, state] : states)
    {
        rows.push_back(textButton(juce::String("btn-save") + suffix + ".png", "Save", true, state));
        rows.push_back(textButton(juce::String("btn-cancel") + suffix + ".png", "Cancel", false, state));
    }
}
