/*
 * Paints the window chrome from vector shapes and lists each picture as a row of name, pixel size
 * and drawing function. The small glyph functions return bare paths centred in the area they get;
 * titleButton adds the tile and colour for a state, and addButtonStates turns that into three
 * rows. The signs, link icons, logo and OK button paint directly. addChromeImages only appends to
 * the caller's vector, and the stored functions keep their own copies of glyph and flags, so they
 * can run after it returns.
 */
#include "ChromeImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;
namespace S = Theme::Shape;
using Draw = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;
using Glyph = std::function<juce::Path(juce::Rectangle<float>)>;

// Title-bar buttons carry a 12 px glyph centred on a 28 x 24 tile.
constexpr int buttonWidth = 28;
constexpr int buttonHeight = 24;

// Centres a square of fixed pixel size, so a glyph does not grow with its tile: in 28 x 24 the
// default box covers x 9 to 19 and y 7 to 17.
juce::Rectangle<float> glyphBox(juce::Rectangle<float> area, float size = 10.0f)
{
    return area.withSizeKeepingCentre(size, size);
}

juce::Path cross(juce::Rectangle<float> area)
{
    return Theme::crossGlyph(glyphBox(area));
}

juce::Path square(juce::Rectangle<float> area)
{
    juce::Path p;
    p.addRectangle(glyphBox(area));
    return p;
}

// Two overlapping frames: the window goes back to its own size.
juce::Path restore(juce::Rectangle<float> area)
{
    const auto b = glyphBox(area);
    juce::Path p;
    // The front frame takes the lower left 7 x 7 px of the 10 px box. The rear one is an open line
    // that starts and stops on the front frame's edges, so none of it shows through: from (3, 3)
    // up, right, down to (10, 7) and back to (7, 7).
    p.addRectangle(b.withTrimmedTop(3.0f).withTrimmedRight(3.0f));
    p.startNewSubPath(b.getX() + 3.0f, b.getY() + 3.0f);
    p.lineTo(b.getX() + 3.0f, b.getY());
    p.lineTo(b.getRight(), b.getY());
    p.lineTo(b.getRight(), b.getBottom() - 3.0f);
    p.lineTo(b.getRight() - 3.0f, b.getBottom() - 3.0f);
    return p;
}

juce::Path underline(juce::Rectangle<float> area)
{
    const auto b = glyphBox(area);
    juce::Path p;
    p.startNewSubPath(b.getX(), b.getBottom() - 1.0f);
    p.lineTo(b.getRight(), b.getBottom() - 1.0f);
    return p;
}

juce::Path pauseBars(juce::Rectangle<float> area)
{
    const auto b = glyphBox(area);
    juce::Path p;
    // Two separate strokes, 5 px apart in the 10 px box; the caller's stroke width gives the bars
    // their thickness.
    p.startNewSubPath(b.getX() + 2.5f, b.getY());
    p.lineTo(b.getX() + 2.5f, b.getBottom());
    p.startNewSubPath(b.getRight() - 2.5f, b.getY());
    p.lineTo(b.getRight() - 2.5f, b.getBottom());
    return p;
}

// A round five-pin socket: the MIDI port settings.
juce::Path socket(juce::Rectangle<float> area)
{
    const auto b = glyphBox(area, 12.0f);
    const auto c = b.getCentre();
    juce::Path p;
    p.addEllipse(b);
    for (int i = 0; i < 5; ++i)
    {
        // Angles run clockwise from the top: 135, 202.5, 270, 337.5 and 405 degrees, which is 45
        // again, so the pins span three quarters of the circle.
        const float angle = juce::MathConstants<float>::pi * (0.75f + 0.375f * (float) i);
        const auto pin = c.getPointOnCircumference(3.5f, angle);
        p.addEllipse(pin.x - 0.5f, pin.y - 0.5f, 1.0f, 1.0f);
    }
    return p;
}

// Four corners pointing inward: back to the normal window size.
juce::Path shrink(juce::Rectangle<float> area)
{
    const auto b = glyphBox(area, 12.0f);
    const float k = 3.5f;
    juce::Path p;
    const juce::Point<float> corners[] = {b.getTopLeft(), b.getTopRight(), b.getBottomRight(), b.getBottomLeft()};
    for (const auto corner : corners)
    {
        // In the 12 px box each tip lies 2.7 px in from its corner on both axes.
        const auto inward = (b.getCentre() - corner) * 0.45f;
        const auto tip = corner + inward;
        // The arms run back from the tip, against the inward direction, so the arrowhead points at
        // the centre. At the top left both signs are -1, and the 3.5 px arms end 0.8 px outside
        // the box, which the tile has to leave room for.
        const float sx = inward.x > 0 ? -1.0f : 1.0f, sy = inward.y > 0 ? -1.0f : 1.0f;
        p.startNewSubPath(corner);
        p.lineTo(tip);
        p.startNewSubPath(tip.x + sx * k, tip.y);
        p.lineTo(tip);
        p.lineTo(tip.x, tip.y + sy * k);
    }
    return p;
}

juce::Colour glyphColour(ControlState state, bool on)
{
    // An on tile is filled with the accent, where a pressed glyph in the accent would vanish, so
    // on is tested before the state.
    if (on)
        return C::ground;
    return state == ControlState::down ? C::accent : state == ControlState::over ? C::text : C::caption;
}

// A title-bar button: flat on the bar at rest, a raised tile under the mouse,
// sunken while pressed; "on" fills the tile with the accent. Close warns in
// red under the mouse.
Draw titleButton(Glyph glyph, ControlState state, bool on = false, bool danger = false)
{
    return [=](juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto tile = area.reduced(1.0f, 0.0f);
        // On wins over both state and danger. An on button that is pressed keeps the plain accent
        // tile and shows the press by its shifted glyph alone. Off and at rest, no branch runs and
        // nothing is drawn behind the glyph.
        if (on)
            Theme::drawSurface(g, tile, state == ControlState::over ? C::accent.brighter(0.15f) : C::accent,
                               S::fieldRadius);
        else if (state == ControlState::over)
            Theme::drawSurface(g, tile, danger ? C::stop : C::raisedOver, S::fieldRadius);
        else if (state == ControlState::down)
            Theme::drawSurface(g, tile, danger ? C::stop.darker(0.3f) : C::sunken, S::fieldRadius);
        const auto content = state == ControlState::down ? area.translated(0.0f, 1.0f) : area;
        // On the red tile the glyph keeps the text colour, even while pressed.
        const auto colour = danger && state != ControlState::rest ? C::text : glyphColour(state, on);
        Theme::strokeGlyph(g, glyph(content), colour, S::glyphStroke);
    };
}

void addButtonStates(std::vector<ImageRow>& rows, const juce::String& stem, Glyph glyph, bool on = false,
                     bool danger = false)
{
    // The suffix follows the whole stem: tb_pause_on gives tb_pause_on.png, tb_pause_on_over.png
    // and tb_pause_on_down.png, so on is a stem of its own, not a fourth state.
    rows.push_back({stem + ".png", buttonWidth, buttonHeight, titleButton(glyph, ControlState::rest, on, danger)});
    rows.push_back({stem + "_over.png", buttonWidth, buttonHeight, titleButton(glyph, ControlState::over, on, danger)});
    rows.push_back({stem + "_down.png", buttonWidth, buttonHeight, titleButton(glyph, ControlState::down, on, danger)});
}

void linkIcon(juce::Graphics& g, juce::Rectangle<float> area, bool connected)
{
    // Lit in both cases; the colour alone tells connected from not.
    Theme::drawLed(g, area, connected ? C::ok : C::stop, true);
}

// The message-box icons: a filled sign with a dark mark, so each reads by its
// shape and colour alike.
void stopSign(juce::Graphics& g, juce::Rectangle<float> area)
{
    // The signs size themselves by fractions of the area, so one function serves the 48 and the 32
    // px image: at 48 the margin is 2.88 px and the octagon's radius 21.12.
    const auto b = area.reduced(area.getWidth() * 0.06f);
    juce::Path octagon;
    // Turning by an eighth of pi puts a flat side on top instead of a point.
    octagon.addPolygon(b.getCentre(), 8, b.getWidth() * 0.5f, juce::MathConstants<float>::pi / 8.0f);
    g.setColour(C::stop);
    g.fillPath(octagon);
    const float w = b.getWidth() * 0.5f, h = b.getHeight() * 0.14f;
    g.setColour(C::text);
    g.fillRoundedRectangle(juce::Rectangle<float>(w, h).withCentre(b.getCentre()), h * 0.3f);
}

void questionSign(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto b = area.reduced(area.getWidth() * 0.06f);
    g.setColour(C::accent);
    g.fillEllipse(b);
    Theme::drawText(g, "?", b.translated(0.0f, -b.getHeight() * 0.02f), Theme::Face::bold, b.getHeight() * 0.72f,
                    C::ground, juce::Justification::centred);
}

void warningSign(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto b = area.reduced(area.getWidth() * 0.06f);
    juce::Path triangle;
    triangle.addTriangle(b.getCentreX(), b.getY(), b.getRight(), b.getBottom(), b.getX(), b.getBottom());
    g.setColour(C::warn);
    g.fillPath(triangle, {});
    // Stroking the same triangle with curved joints rounds its corners. It adds 4% of the width
    // all round, about 1.7 px at 48 px, which the 6% margin must hold.
    g.strokePath(triangle, juce::PathStrokeType(b.getWidth() * 0.08f, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    Theme::drawText(g, "!", b.withTrimmedTop(b.getHeight() * 0.25f), Theme::Face::bold, b.getHeight() * 0.62f,
                    C::ground, juce::Justification::centred);
}

// Our own mark: the name in bold with an accent underline and three "LEDs".
void logo(juce::Graphics& g, juce::Rectangle<float> area)
{
    auto r = area.reduced(4.0f);
    // Each removeFromLeft shortens r, so the order sets the columns: 18 px of LEDs, a 6 px gap,
    // then the name.
    const auto leds = r.removeFromLeft(18.0f);
    const juce::Colour colours[] = {C::ok, C::accent, C::stop};
    for (int i = 0; i < 3; ++i)
        Theme::drawLed(g, juce::Rectangle<float>(leds.getX(), leds.getY() + 4.0f + 14.0f * (float) i, 14.0f, 14.0f),
                       colours[i], true);
    r.removeFromLeft(6.0f);
    Theme::drawText(g, "KR5-Edit", r.withTrimmedBottom(8.0f), Theme::Face::bold, 30.0f, C::text,
                    juce::Justification::centredLeft);
    g.setColour(C::accent);
    // The 132 px are fixed, not measured from the name: if the text or its 30 px size changes,
    // this width has to follow.
    g.fillRect(r.removeFromBottom(4.0f).withTrimmedLeft(Theme::Type::inset).withWidth(132.0f));
}

void okButton(juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    // No label is painted in either state; nullptr takes the place of a content painter.
    if (on)
        Theme::drawSurface(g, area, C::accent, S::fieldRadius);
    else
        Theme::drawControl(g, area, ControlState::rest, S::fieldRadius, nullptr);
}
} // namespace

void addChromeImages(std::vector<ImageRow>& rows)
{
    // Close alone passes danger, and has to spell out on to reach that argument.
    addButtonStates(rows, "tb_close", cross, false, true);
    addButtonStates(rows, "tb_max", square);
    addButtonStates(rows, "tb_restore", restore);
    addButtonStates(rows, "tb_min", underline);
    addButtonStates(rows, "tb_pause", pauseBars);
    addButtonStates(rows, "tb_pause_on", pauseBars, true);
    addButtonStates(rows, "tb_settings", socket);
    addButtonStates(rows, "tb_normal_size", shrink);
    rows.push_back({"tb_link_on.png", 16, 16, [](auto& g, auto area) { linkIcon(g, area, true); }});
    rows.push_back({"tb_link_off.png", 16, 16, [](auto& g, auto area) { linkIcon(g, area, false); }});

    rows.push_back({"dlg_stop.png", 48, 48, stopSign});
    rows.push_back({"dlg_stop_small.png", 32, 32, stopSign});
    rows.push_back({"dlg_question.png", 48, 48, questionSign});
    rows.push_back({"dlg_question_small.png", 32, 32, questionSign});
    rows.push_back({"dlg_warning.png", 48, 48, warningSign});
    rows.push_back({"dlg_warning_small.png", 32, 32, warningSign});
    rows.push_back({"dlg_logo.png", 200, 56, logo});
    rows.push_back({"dlg_ok.png", 96, 28, [](auto& g, auto area) { okButton(g, area, false); }});
    rows.push_back({"dlg_ok_on.png", 96, 28, [](auto& g, auto area) { okButton(g, area, true); }});
}
