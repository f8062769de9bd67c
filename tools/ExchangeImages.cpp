/*
 * Adds the pictures of one window to the caller's table, each as a name, a pixel size and a
 * function that paints it later. Most lengths inside the painters are multiplied by k on their way
 * to the canvas, while the sizes in the rows are already final pixels. Backdrop, logo, strip,
 * tabs, fields and icons have plain paint functions; the two small buttons share a factory that
 * takes a glyph function and a control state and returns one row.
 */
#include "ExchangeImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;
namespace S = Theme::Shape;

// Everything here is drawn at twice its shown size, so lengths double too.
constexpr float k = 2.0f;

void backdrop(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(C::ground);
    // The band that holds the search row.
    g.setColour(C::pane);
    g.fillRect(area.withHeight(48.0f * k));
    g.setColour(C::line);
    // withY sets an absolute position, so this expects a rectangle that begins at 0. With k at 2
    // the band ends at row 96 and the line starts there.
    g.fillRect(area.withY(48.0f * k).withHeight(S::line * k));
}

void logo(juce::Graphics& g, juce::Rectangle<float> area)
{
    // A rounded exchange mark (two opposed arrows) and the window's name.
    auto mark = area.removeFromLeft(area.getHeight()).reduced(10.0f * k / 2);
    juce::Path arrows;
    const auto c = mark.getCentre();
    // In the 482 by 100 logo the mark is 80 pixels square, so r is 28 and the upper shaft runs
    // from x 22 to 78.
    const float r = mark.getWidth() * 0.35f;
    arrows.startNewSubPath(c.x - r, c.y - r * 0.4f);
    arrows.lineTo(c.x + r, c.y - r * 0.4f);
    // Each arrow has a single barb, drawn back from its tip; the second arrow is the first turned
    // by half a circle about the centre.
    arrows.lineTo(c.x + r * 0.55f, c.y - r * 0.85f);
    arrows.startNewSubPath(c.x + r, c.y + r * 0.4f);
    arrows.lineTo(c.x - r, c.y + r * 0.4f);
    arrows.lineTo(c.x - r * 0.55f, c.y + r * 0.85f);
    g.setColour(C::raised);
    g.fillRoundedRectangle(mark, S::panelRadius * k);
    g.setColour(C::accent);
    g.strokePath(arrows,
                 juce::PathStrokeType(S::iconStroke * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The mark's square is already cut off area, so the name starts 16 pixels to the right of it,
    // at x 116.
    Theme::drawText(g, "Morvik-Change", area.withTrimmedLeft(8.0f * k), Theme::Face::bold, Theme::Type::title * k,
                    C::text, juce::Justification::centredLeft);
}

void tabStrip(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::pane);
    g.fillRoundedRectangle(area, S::panelRadius * k);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(k / 2), S::panelRadius * k, S::line * k);
}

void tab(juce::Graphics& g, juce::Rectangle<float> area, bool front)
{
    juce::Path p;
    // The shape runs one corner radius past the bottom and is clipped to the picture below, so its
    // lower edge falls outside and the tab stays open there. The clip also cuts off the outer half
    // of the outline on the other sides.
    p.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight() + S::panelRadius * k,
                          S::panelRadius * k, S::panelRadius * k, true, true, false, false);
    g.saveState();
    g.reduceClipRegion(area.toNearestInt());
    g.setColour(front ? C::pane : C::raised.darker(0.2f));
    g.fillPath(p);
    g.setColour(C::line);
    g.strokePath(p, juce::PathStrokeType(S::line * k));
    if (front)
    {
        g.setColour(C::accent);
        // Inset by the corner radius, so the bar sits on the straight part of the top edge.
        g.fillRect(area.reduced(S::panelRadius * k, 0.0f).withHeight(2.0f * k));
    }
    g.restoreState();
}

void field(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawWell(g, area.reduced(k / 2), S::fieldRadius * k);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(k / 2), S::fieldRadius * k, S::line * k);
}

void dropdown(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawSurface(g, area.reduced(k / 2), C::raised, S::fieldRadius * k);
    // Cuts a square off the right end of area, so it has to follow the surface, which needs the
    // full width. In the 238 by 58 picture the chevron is 16 by 8, centred at x 209.
    const auto b = area.removeFromRight(area.getHeight()).withSizeKeepingCentre(8.0f * k, 4.0f * k);
    juce::Path chevron;
    chevron.startNewSubPath(b.getTopLeft());
    chevron.lineTo(b.getCentreX(), b.getBottom());
    chevron.lineTo(b.getTopRight());
    Theme::strokeGlyph(g, chevron, C::caption, S::glyphStroke * k);
}

void presetIcon(juce::Graphics& g, juce::Rectangle<float> area)
{
    // A page with a folded corner.
    const auto b = area.reduced(3.0f * k / 2);
    juce::Path p;
    p.startNewSubPath(b.getX(), b.getY());
    // Cuts 4 pixels off the top right corner: in the 28 pixel icon the outline goes from (21, 3)
    // to (25, 7).
    p.lineTo(b.getRight() - 4.0f * k / 2, b.getY());
    p.lineTo(b.getRight(), b.getY() + 4.0f * k / 2);
    p.lineTo(b.getRight(), b.getBottom());
    p.lineTo(b.getX(), b.getBottom());
    p.closeSubPath();
    Theme::strokeGlyph(g, p, C::accent, S::glyphStroke * k);
}

void cabIcon(juce::Graphics& g, juce::Rectangle<float> area)
{
    // A box with one speaker cone.
    const auto b = area.reduced(2.0f * k / 2);
    juce::Path p;
    p.addRoundedRectangle(b, 1.5f * k);
    p.addEllipse(b.withSizeKeepingCentre(b.getWidth() * 0.55f, b.getWidth() * 0.55f));
    Theme::strokeGlyph(g, p, C::accent, S::glyphStroke * k);
}

using Glyph = std::function<juce::Path(juce::Rectangle<float>)>;

ImageRow smallButton(const juce::String& name, Glyph glyph, ControlState state)
{
    return {name, 36, 36,
            [glyph, state](juce::Graphics& g, juce::Rectangle<float> area)
            {
                Theme::drawControl(g, area.reduced(k / 2), state, S::fieldRadius * k,
                                   [&](juce::Graphics& g, juce::Rectangle<float> content)
                                   {
                                       // Only hovering tints the glyph; pressed, it keeps the text
                                       // colour.
                                       const auto colour = state == ControlState::over ? C::accent : C::text;
                                       // The glyph box is 14 canvas pixels and does not follow k,
                                       // whereas the stroke does.
                                       Theme::strokeGlyph(g, glyph(content.withSizeKeepingCentre(14.0f, 14.0f)), colour,
                                                          S::glyphStroke * k);
                                   });
            }};
}

juce::Path questionGlyph(juce::Rectangle<float> b)
{
    juce::Path p;
    const auto c = b.getCentre();
    // JUCE measures these angles clockwise from the top: the hook starts at the left, goes over
    // the top and ends at the lower right, from where lineTo carries on to the stem.
    p.addCentredArc(c.x, b.getY() + b.getHeight() * 0.3f, b.getWidth() * 0.3f, b.getHeight() * 0.28f, 0.0f,
                    -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi * 0.75f, true);
    p.lineTo(c.x, b.getY() + b.getHeight() * 0.72f);
    // A new subpath keeps the gap between stem and dot.
    p.startNewSubPath(c.x, b.getBottom() - 1.0f);
    p.lineTo(c.x, b.getBottom());
    return p;
}
} // namespace

void addExchangeImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"bg-blank.png", 2048, 1292, backdrop});
    rows.push_back({"logo-morvikchange.png", 482, 100, logo});
    rows.push_back({"tabs-top-bar.png", 2016, 114, tabStrip});
    rows.push_back({"tab-front.png", 414, 64, [](auto& g, auto a) { tab(g, a, true); }});
    rows.push_back({"tab-back.png", 414, 62, [](auto& g, auto a) { tab(g, a, false); }});
    rows.push_back({"field-search.png", 788, 58, field});
    rows.push_back({"field-filter.png", 410, 41, field});
    rows.push_back({"dropdown-search.png", 238, 58, dropdown});
    rows.push_back({"icon-preset.png", 28, 28, presetIcon});
    rows.push_back({"icon-cab.png", 28, 28, cabIcon});
    const std::pair<const char*, ControlState> states[] = {
        {"", ControlState::rest}, {"-down", ControlState::down}, {"-over", ControlState::over}};
    for (const auto& [suffix, state] : states)
    {
        rows.push_back(
            smallButton(juce::String("btn-morvikchange-window-close") + suffix + ".png", Theme::crossGlyph, state));
        rows.push_back(
            smallButton(juce::String("btn-morvikchange-window-help") + suffix + ".png", questionGlyph, state));
    }
}
