/*
 * Gives the generated images one look and holds the typefaces they are written in. setFace fills a
 * shared array that font reads, so the faces have to be set before drawText runs. drawControl
 * paints its surface through drawSurface and leaves what lies on top to a callback. The drawing
 * functions change the context's colour, fill or font and do not restore them.
 */
#include "Theme.h"

namespace Theme
{
namespace
{
// Indexed by the value of Face; a new enumerator needs a larger array.
juce::Typeface::Ptr faces[3];
}

void setFace(Face face, juce::Typeface::Ptr typeface)
{
    faces[(int) face] = std::move(typeface);
}

juce::Font font(Face face, float size)
{
    auto& typeface = faces[(int) face];
    jassert(typeface != nullptr); // the generator sets the faces before it draws
    // Release builds drop the assertion, so a missing face falls back to the framework's default
    // font at the asked size.
    if (typeface == nullptr)
        return juce::Font(size);
    return juce::Font(typeface).withHeight(size);
}

void drawSurface(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float radius)
{
    g.setColour(fill);
    g.fillRoundedRectangle(area, radius);
    g.setColour(Colours::line);
    g.drawRoundedRectangle(area.reduced(Shape::line * 0.5f), radius, Shape::line);
}

void drawWell(juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    g.setColour(Colours::sunken);
    g.fillRoundedRectangle(area, radius);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // Shortened by the radius at both ends to stay on the straight part of the top edge: a 56 px
    // well with radius 3 gets a 50 px line.
    g.fillRect(area.withHeight(Shape::line).reduced(radius, 0.0f));
}

void drawControl(juce::Graphics& g, juce::Rectangle<float> area, ControlState state, float radius,
                 const Content& content)
{
    if (state == ControlState::disabled)
    {
        // The layer fades the finished control as one picture; fading surface and content
        // separately would let the surface show through the content. The inner call asks for rest,
        // so the recursion stops after one level.
        g.beginTransparencyLayer(Shape::disabledAlpha);
        drawControl(g, area, ControlState::rest, radius, content);
        g.endTransparencyLayer();
        return;
    }
    const auto fill = state == ControlState::over   ? Colours::raisedOver
                      : state == ControlState::down ? Colours::sunken
                                                    : Colours::raised;
    drawSurface(g, area, fill, radius);
    // Calling an empty std::function throws, so a control without content is just its surface.
    if (content)
        content(g, state == ControlState::down ? area.translated(0.0f, 1.0f) : area);
}

void drawLed(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
{
    const auto disc = area.withSizeKeepingCentre(juce::jmin(area.getWidth(), area.getHeight()),
                                                 juce::jmin(area.getWidth(), area.getHeight()));
    if (lit)
    {
        // Radial, fading to nothing at the rim. A 12 px disc has a 7.2 px body, which leaves a 2.4
        // px ring of glow around it.
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.45f), disc.getCentre(), colour.withAlpha(0.0f),
                                               disc.getCentre().translated(disc.getWidth() * 0.5f, 0.0f), true));
        g.fillEllipse(disc);
    }
    const auto body = disc.reduced(disc.getWidth() * 0.2f);
    g.setColour(lit ? colour : colour.interpolatedWith(Colours::sunken, 0.75f));
    g.fillEllipse(body);
    g.setColour(Colours::sunken);
    g.drawEllipse(body, Shape::line);
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Face face, float size,
              juce::Colour colour, juce::Justification justification)
{
    g.setColour(colour);
    g.setFont(font(face, size));
    // The last argument turns off the ellipsis, so text that is too wide gets no dots.
    g.drawText(text, area.reduced(Type::inset, 0.0f), justification, false);
}

void strokeGlyph(juce::Graphics& g, const juce::Path& glyph, juce::Colour colour, float stroke)
{
    g.setColour(colour);
    g.strokePath(glyph, juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
juce::Path crossGlyph(juce::Rectangle<float> b)
{
    juce::Path p;
    p.startNewSubPath(b.getTopLeft());
    p.lineTo(b.getBottomRight());
    p.startNewSubPath(b.getTopRight());
    p.lineTo(b.getBottomLeft());
    return p;
}
} // namespace Theme
