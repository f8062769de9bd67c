/*
 * Paints the parts of controls such as buttons, tabs, sliders, knobs, meters and switches, and
 * lists them as rows of name, pixel size and drawing function. Glyph functions return paths that
 * glyphButton sets into a control face; the other painters draw straight into the area they get.
 * The helpers with, addButtonStates and addOnOff bind a state to a painter, so one drawing yields
 * several images. addControlImages appends the rows to the caller's vector, and a painter runs
 * only when its row is drawn, so the stored functions hold copies of what they need.
 */
#include "ControlImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;
namespace S = Theme::Shape;
using Draw = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;
using Glyph = std::function<juce::Path(juce::Rectangle<float>)>;

juce::Colour glyphColour(ControlState state)
{
    return state == ControlState::down ? C::accent : state == ControlState::over ? C::text : C::caption;
}

juce::Path chevron(juce::Rectangle<float> area, bool up)
{
    const auto c = area.getCentre();
    // The sign of tip flips the shape. In a 12 px wide area w is 3 and h 1.5: for up, the ends lie
    // 1.5 px below the centre and the apex 1.5 px above it.
    const float w = area.getWidth() * 0.25f, h = w * 0.5f, tip = up ? -h : h;
    juce::Path p;
    p.startNewSubPath(c.x - w, c.y - tip);
    p.lineTo(c.x, c.y + tip);
    p.lineTo(c.x + w, c.y - tip);
    return p;
}

juce::Path plus(juce::Rectangle<float> area)
{
    const auto c = area.getCentre();
    // Both arms take their length from the width, 3 px each way in a 12 px area, so the cross
    // stays even when the area is not square.
    const float r = area.getWidth() * 0.25f;
    juce::Path p;
    p.startNewSubPath(c.x - r, c.y);
    p.lineTo(c.x + r, c.y);
    p.startNewSubPath(c.x, c.y - r);
    p.lineTo(c.x, c.y + r);
    return p;
}

// One period of a wave: something moves this value.
juce::Path wave(juce::Rectangle<float> area)
{
    const auto c = area.getCentre();
    const float w = area.getWidth() * 0.3f, h = area.getHeight() * 0.3f;
    juce::Path p;
    p.startNewSubPath(c.x - w, c.y);
    // A quadratic curve rises only half as far as its control point, so the control points sit at
    // twice h to make the wave peak at h. In a 12 px square that is 3.6 px above the centre, then
    // 3.6 px below.
    p.quadraticTo(c.x - w * 0.5f, c.y - h * 2.0f, c.x, c.y);
    p.quadraticTo(c.x + w * 0.5f, c.y + h * 2.0f, c.x + w, c.y);
    return p;
}

juce::Path ring(juce::Rectangle<float> area)
{
    juce::Path p;
    // The height sets both axes, which keeps the ring a circle in the 16 x 12 px images.
    p.addEllipse(area.withSizeKeepingCentre(area.getHeight() * 0.5f, area.getHeight() * 0.5f));
    return p;
}

Draw glyphButton(Glyph glyph, ControlState state)
{
    return [glyph, state](juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The glyph is laid out in the content rectangle that drawControl hands back, not in the
        // whole area. The inner lambda borrows glyph and state by reference, so it must run before
        // drawControl returns.
        Theme::drawControl(g, area, state, S::fieldRadius,
                           [&](juce::Graphics& g, juce::Rectangle<float> content)
                           { Theme::strokeGlyph(g, glyph(content), glyphColour(state)); });
    };
}

// A drop-down field: raised, with a small corner mark where no text goes.
void dropDownField(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawSurface(g, area, C::raised, S::fieldRadius);
    // The mark is a right-angled triangle with its square corner 3 px in from the bottom right and
    // legs of 4 px.
    const auto corner = area.getBottomRight() - juce::Point<float>(3.0f, 3.0f);
    juce::Path mark;
    mark.addTriangle(corner, corner.translated(-4.0f, 0.0f), corner.translated(0.0f, -4.0f));
    g.setColour(C::caption);
    g.fillPath(mark);
}

// Values sit in wells, so they read apart from the captions around them.
void readoutField(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawWell(g, area, S::fieldRadius);
    g.setColour(C::line);
    // A stroke is centred on its path, so the outline moves in by half its width to stay inside
    // the image.
    g.drawRoundedRectangle(area.reduced(S::line * 0.5f), S::fieldRadius, S::line);
}

void pushButton(juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    if (on)
        Theme::drawSurface(g, area, C::accent, S::fieldRadius);
    else
        Theme::drawControl(g, area, ControlState::rest, S::fieldRadius, nullptr);
}

// The corner mark of a control that can take a modifier: a ring while none is
// attached, a dim accent disc once one is.
void modifierMark(juce::Graphics& g, juce::Rectangle<float> area, bool attached)
{
    const auto disc = area.reduced(1.0f);
    g.setColour(attached ? C::accentDim : C::line);
    if (attached)
        g.fillEllipse(disc);
    else
        g.drawEllipse(disc.reduced(S::line * 0.5f), S::line * 1.5f);
}

void tab(juce::Graphics& g, juce::Rectangle<float> area, bool selected)
{
    if (selected)
    {
        // removeFromBottom cuts the strip off the local copy of the area, so the background fill
        // has to come first, here and in the unselected case.
        g.setColour(C::raised);
        g.fillRoundedRectangle(area, S::fieldRadius);
        g.setColour(C::accent);
        g.fillRect(area.removeFromBottom(2.0f));
        return;
    }
    g.setColour(C::pane);
    g.fillRect(area);
    g.setColour(C::line);
    g.fillRect(area.removeFromBottom(S::line));
}

void slot(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ringColour)
{
    // The well is 4 px wide whatever the image width. In a 12 px image it covers x 4 to 8, and the
    // optional ring runs from 2 to 10.
    const auto well = area.withSizeKeepingCentre(4.0f, area.getHeight());
    Theme::drawWell(g, well, 2.0f);
    // A default-constructed colour is transparent, so passing {} means no ring.
    if (! ringColour.isTransparent())
    {
        g.setColour(ringColour);
        g.drawRoundedRectangle(well.expanded(2.0f, 0.0f).reduced(0.0f, 0.5f), 3.0f, S::line);
    }
}

void thumb(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawSurface(g, area, C::raised, S::fieldRadius);
    g.setColour(C::accent);
    // The accent line crosses the middle and stops 3 px short of each side: 18 px long on the 24
    // px thumb, 10 px on the 16 px one.
    g.fillRect(area.reduced(3.0f, 0.0f).withSizeKeepingCentre(area.getWidth() - 6.0f, S::line));
}

// Radians clockwise from the top: -135 to +135 degrees, a sweep of 270 that leaves the gap at the
// bottom.
constexpr float knobStart = -0.75f * juce::MathConstants<float>::pi;
constexpr float knobEnd = 0.75f * juce::MathConstants<float>::pi;

void knobBase(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto c = area.getCentre();
    // For the 48 px image r is 20: the 3 px track covers radii 18.5 to 21.5, inside the sunken
    // disc of radius 23, and the raised body has radius 15.
    const float r = area.getWidth() * 0.5f - 4.0f;
    g.setColour(C::sunken);
    g.fillEllipse(area.reduced(1.0f));
    juce::Path track;
    track.addCentredArc(c.x, c.y, r, r, 0.0f, knobStart, knobEnd, true);
    g.setColour(C::line);
    g.strokePath(track, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // A corner radius of half the side turns the rounded surface into a circle, so size and radius
    // must change together.
    Theme::drawSurface(g, area.withSizeKeepingCentre(2.0f * (r - 5.0f), 2.0f * (r - 5.0f)), C::raised, r - 5.0f);
}

// Drawn pointing up about the image centre; the knob rotates it.
void knobTop(juce::Graphics& g, juce::Rectangle<float> area, bool modifier)
{
    const auto c = area.getCentre();
    juce::Path pointer;
    pointer.startNewSubPath(c.x, c.y - 6.0f);
    // The pointer runs from 6 to 13 px above the centre at 48 px. The body's radius in knobBase is
    // half the width less 9, so the pointer's end stays 2 px within it; change the two offsets
    // together.
    pointer.lineTo(c.x, c.y - (area.getWidth() * 0.5f - 11.0f));
    Theme::strokeGlyph(g, pointer, C::accent, 2.5f);
    if (modifier)
    {
        g.setColour(C::accentDim);
        // With a radius of 3 px the dot stays clear of the pointer, which starts 6 px out.
        g.fillEllipse(juce::Rectangle<float>(6.0f, 6.0f).withCentre(c));
    }
}

// The widget draws this instead of the plain base while modifiers may be
// attached, so it carries the same knob inside the ring.
void knobRing(juce::Graphics& g, juce::Rectangle<float> area, bool attached)
{
    // The base keeps its 48 px size in the centre of the 56 px image, so the knob does not change
    // size when this image replaces the plain base.
    knobBase(g, area.withSizeKeepingCentre(48.0f, 48.0f));
    const float stroke = attached ? 2.0f : S::line;
    g.setColour(attached ? C::accentDim : C::line);
    // Taking in half the stroke plus one pixel puts the ring's outer edge 1 px from the image edge
    // for either stroke width.
    g.drawEllipse(area.reduced(stroke * 0.5f + 1.0f), stroke);
}

// Segments from the bottom: accent, then amber, red at the top.
void meter(juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    g.setColour(C::sunken);
    g.fillRoundedRectangle(area, 2.0f);
    constexpr int segments = 16;
    const auto inner = area.reduced(2.0f);
    // Each step holds a segment and a 2 px gap, and the topmost gap is not needed, hence the added
    // 2. At 98 px high the inner height is 94, so a step is 96 / 16 = 6 px: 4 px of colour and 2
    // of gap.
    const float step = (inner.getHeight() + 2.0f) / segments;
    for (int i = 0; i < segments; ++i)
    {
        const float fromBottom = (float) i / segments;
        // With 16 segments the limits give 12 accent (11 / 16 is 0.6875), 3 amber (up to 14 / 16,
        // 0.875) and 1 red. The unlit image uses one colour throughout, with the same geometry.
        const auto colour = ! lit ? C::raised : fromBottom < 0.69f ? C::accent : fromBottom < 0.88f ? C::warn : C::stop;
        g.setColour(colour);
        g.fillRect(inner.getX(), inner.getBottom() - (float) (i + 1) * step + 2.0f, inner.getWidth(), step - 2.0f);
    }
}

void rockerMark(juce::Graphics& g, juce::Rectangle<float> half, bool bar, juce::Colour colour)
{
    const auto c = half.getCentre();
    juce::Path mark;
    if (bar)
    {
        mark.startNewSubPath(c.x, c.y - 4.0f);
        mark.lineTo(c.x, c.y + 4.0f);
    }
    else
        mark.addEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre(c));
    Theme::strokeGlyph(g, mark, colour);
}

// The pressed half is the one that is in: accent for on (top), sunken for off.
void rocker(juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    Theme::drawSurface(g, area, C::raised, S::fieldRadius);
    auto inner = area.reduced(S::line);
    // removeFromTop leaves the lower half in inner, which is why inner stands for the off side
    // from here on.
    auto top = inner.removeFromTop(inner.getHeight() * 0.5f);
    g.setColour(on ? C::accent : C::sunken);
    g.fillRect(on ? top : inner);
    g.setColour(C::line);
    // The dividing line goes over the filled half and the marks come last, or the fill would cover
    // them.
    g.fillRect(area.withSizeKeepingCentre(area.getWidth(), S::line));
    rockerMark(g, top, true, on ? C::ground : C::caption);
    rockerMark(g, inner, false, on ? C::caption : C::muted);
}

// A slide switch: the thumb left while off, right and coloured while on.
void slide(juce::Graphics& g, juce::Rectangle<float> area, bool on, juce::Colour onColour, float radius)
{
    Theme::drawWell(g, area, radius);
    g.setColour(C::line);
    g.drawRoundedRectangle(area.reduced(S::line * 0.5f), radius, S::line);
    auto knob = area.reduced(2.0f);
    // The thumb is half of what remains inside a 2 px margin: in a 40 x 20 image it spans x 2 to
    // 20 when off and 20 to 38 when on.
    knob = on ? knob.removeFromRight(knob.getWidth() * 0.5f) : knob.removeFromLeft(knob.getWidth() * 0.5f);
    // Taking the same 2 px off the radius keeps the thumb's corners parallel to the well's: 10
    // gives 8, and 3 gives the lower limit of 1.
    Theme::drawSurface(g, knob, on ? onColour : C::raisedOver, juce::jmax(1.0f, radius - 2.0f));
    g.setColour(on ? C::ground : C::caption);
    // The two grip lines are the outer edges of a 4 px wide box at the thumb's centre.
    auto grip = knob.withSizeKeepingCentre(4.0f, knob.getHeight() * 0.5f);
    g.fillRect(grip.removeFromLeft(S::line));
    g.fillRect(grip.removeFromRight(S::line));
}

void doubleDivider(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::line);
    // In the 6 px image the lines start at x 1 and x 4.
    g.fillRect(area.getX() + 1.0f, area.getY(), S::line, area.getHeight());
    g.fillRect(area.getRight() - 2.0f, area.getY(), S::line, area.getHeight());
}

// Binds the flag of a three-argument painter to make the two-argument function a row needs. It
// takes a plain function pointer, so a painter with further arguments, such as slot or slide,
// needs a lambda instead.
Draw with(void (*draw)(juce::Graphics&, juce::Rectangle<float>, bool), bool state)
{
    return [draw, state](juce::Graphics& g, juce::Rectangle<float> area) { draw(g, area, state); };
}

// Here _on names the pressed picture, drawn with ControlState::down. The size is fixed at 12 x 12.
void addButtonStates(std::vector<ImageRow>& rows, const juce::String& stem, const Glyph& glyph)
{
    rows.push_back({stem + ".png", 12, 12, glyphButton(glyph, ControlState::rest)});
    rows.push_back({stem + "_on.png", 12, 12, glyphButton(glyph, ControlState::down)});
    rows.push_back({stem + "_over.png", 12, 12, glyphButton(glyph, ControlState::over)});
}

void addOnOff(std::vector<ImageRow>& rows, const juce::String& stem, int width, int height,
              const std::function<void(juce::Graphics&, juce::Rectangle<float>, bool)>& draw)
{
    // The lambdas copy draw: the reference may be to a temporary std::function made for the call,
    // which is gone by the time the row is painted.
    rows.push_back({stem + "_off.png", width, height, [draw](auto& g, auto area) { draw(g, area, false); }});
    rows.push_back({stem + "_on.png", width, height, [draw](auto& g, auto area) { draw(g, area, true); }});
}
} // namespace

void addControlImages(std::vector<ImageRow>& rows)
{
    // Drop-down: the four field widths and a 12 px button column.
    for (int width : {44, 62, 91, 227})
        rows.push_back({"cc_field" + juce::String(width) + ".png", width, 24, dropDownField});
    addButtonStates(rows, "cc_btn_up", [](auto area) { return chevron(area, true); });
    addButtonStates(rows, "cc_btn_down", [](auto area) { return chevron(area, false); });
    addButtonStates(rows, "cc_btn_add", plus);
    addButtonStates(rows, "cc_btn_mod", wave);

    addOnOff(rows, "cc_push", 40, 20, pushButton);
    rows.push_back({"cc_mod_on.png", 8, 8, with(modifierMark, true)});
    rows.push_back({"cc_mod_off.png", 8, 8, with(modifierMark, false)});
    rows.push_back({"cc_tab_up.png", 112, 24, with(tab, false)});
    // The down image is the selected tab.
    rows.push_back({"cc_tab_down.png", 112, 24, with(tab, true)});

    // Knob and slider readouts.
    for (int width : {64, 68})
        rows.push_back({"cc_readout" + juce::String(width) + ".png", width, 20, readoutField});
    rows.push_back({"cc_slider_slot.png", 12, 104, [](auto& g, auto area) { slot(g, area, {}); }});
    rows.push_back({"cc_slider_mod.png", 12, 104, [](auto& g, auto area) { slot(g, area, C::line); }});
    rows.push_back({"cc_slider_mod_on.png", 12, 104, [](auto& g, auto area) { slot(g, area, C::accentDim); }});
    rows.push_back({"cc_slider_knob.png", 24, 12, thumb});

    rows.push_back({"cc_knob_base.png", 48, 48, knobBase});
    rows.push_back({"cc_knob_top.png", 48, 48, with(knobTop, false)});
    rows.push_back({"cc_knob_top_mod.png", 48, 48, with(knobTop, true)});
    // The ring images are 8 px larger than the base, 4 px on each side.
    rows.push_back({"cc_knob_mod.png", 56, 56, with(knobRing, false)});
    rows.push_back({"cc_knob_mod_on.png", 56, 56, with(knobRing, true)});
    // Written out because addButtonStates would give other suffixes and a 12 x 12 size.
    rows.push_back({"cc_gmix_up.png", 16, 12, glyphButton(ring, ControlState::rest)});
    rows.push_back({"cc_gmix_down.png", 16, 12, glyphButton(ring, ControlState::down)});
    rows.push_back({"cc_gmix_over.png", 16, 12, glyphButton(ring, ControlState::over)});

    // The height of 98 makes the segment step a whole 6 px; most other heights would put segment
    // edges between pixels.
    addOnOff(rows, "cc_meter", 12, 98, meter);
    addOnOff(rows, "cc_led", 12, 12, [](auto& g, auto area, bool on) { Theme::drawLed(g, area, C::accent, on); });

    rows.push_back({"cc_seq_slot.png", 8, 96, [](auto& g, auto area) { slot(g, area, {}); }});
    rows.push_back({"cc_seq_btn.png", 16, 8, thumb});
    rows.push_back({"cc_seq_readout.png", 28, 16, readoutField});

    addOnOff(rows, "cc_rocker", 24, 40, rocker);
    // One painter serves all the slide switches. A radius of half the height, 10 for 20 px or 8
    // for 16 px, gives fully round ends; the relay's 3 keeps it nearly square.
    addOnOff(rows, "cc_relay", 40, 20, [](auto& g, auto area, bool on) { slide(g, area, on, C::accent, 3.0f); });
    addOnOff(rows, "cc_config", 40, 20, [](auto& g, auto area, bool on) { slide(g, area, on, C::accent, 10.0f); });
    addOnOff(rows, "cc_slide", 32, 16, [](auto& g, auto area, bool on) { slide(g, area, on, C::accent, 8.0f); });
    // Both positions of the X/Y switch are meaningful; Y wears the X/Y colour.
    addOnOff(rows, "cc_xy", 36, 16, [](auto& g, auto area, bool on) { slide(g, area, on, C::warn, 8.0f); });

    rows.push_back({"div-v-double-210.png", 6, 210, doubleDivider});
}
