/*
 * Builds the table rows for a block grid: block icons, the pane and its tabs, badges, drag cursors
 * and two small unit panels. Glyph functions turn a rectangle into a path without painting, so one
 * shape can serve icon tiles, menu icons and, for the arrow, cursors. A list of families ties a
 * name, a caption, a colour and a glyph together, and addBlockIcons makes six rows from each
 * entry. The panels take their positions from a layout made for each variant. Rows hold paint
 * functions that run later, so they carry copies of what they need.
 */
#include "GridImages.h"
#include "Theme.h"

#include <cmath>

namespace
{
namespace C = Theme::Colours;
namespace K = Theme::BlockKind;
namespace S = Theme::Shape;
using Draw = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;
using Glyph = juce::Path (*)(juce::Rectangle<float>);

// --- block icons -----------------------------------------------------------

juce::Path kneeGlyph(juce::Rectangle<float> a)
{
    juce::Path p;
    p.startNewSubPath(a.getX(), a.getBottom());
    p.lineTo(a.getCentreX(), a.getY() + a.getHeight() * 0.35f);
    p.lineTo(a.getRight(), a.getY());
    return p;
}

juce::Path clippedGlyph(juce::Rectangle<float> a)
{
    // The flat parts and the slope between them are one q wide, the slopes at the ends half of
    // that: a width of 8 puts the corners at x 0, 1, 3, 5, 7 and 8.
    const float q = a.getWidth() / 4.0f;
    juce::Path p;
    p.startNewSubPath(a.getX(), a.getCentreY());
    p.lineTo(a.getX() + q * 0.5f, a.getY());
    p.lineTo(a.getX() + q * 1.5f, a.getY());
    p.lineTo(a.getX() + q * 2.5f, a.getBottom());
    p.lineTo(a.getX() + q * 3.5f, a.getBottom());
    p.lineTo(a.getRight(), a.getCentreY());
    return p;
}

juce::Path filterGlyph(juce::Rectangle<float> a)
{
    juce::Path p;
    p.startNewSubPath(a.getX(), a.getY() + a.getHeight() * 0.3f);
    p.lineTo(a.getX() + a.getWidth() * 0.45f, a.getY() + a.getHeight() * 0.3f);
    // The control point on the top edge pulls the curve up before it drops: from 30% below the top
    // it rises to about 23%, then falls to the bottom at 75% of the width.
    p.quadraticTo(a.getX() + a.getWidth() * 0.65f, a.getY(), a.getX() + a.getWidth() * 0.75f, a.getBottom());
    p.lineTo(a.getRight(), a.getBottom());
    return p;
}

juce::Path sineGlyph(juce::Rectangle<float> a)
{
    juce::Path p;
    constexpr int steps = 24;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float) i / steps;
        // Y grows downwards, so the sine is subtracted to make the first half wave point up; step
        // 6 of 24 reaches the top edge.
        const float y = a.getCentreY() - std::sin(t * juce::MathConstants<float>::twoPi) * a.getHeight() * 0.5f;
        if (i == 0)
            p.startNewSubPath(a.getX(), y);
        else
            p.lineTo(a.getX() + t * a.getWidth(), y);
    }
    return p;
}

juce::Path pitchGlyph(juce::Rectangle<float> a)
{
    const float x1 = a.getX() + a.getWidth() * 0.3f, x2 = a.getX() + a.getWidth() * 0.7f, h = a.getHeight() * 0.35f;
    juce::Path p;
    p.startNewSubPath(x1, a.getBottom());
    p.lineTo(x1, a.getY());
    p.startNewSubPath(x1 - h, a.getY() + h);
    p.lineTo(x1, a.getY());
    p.lineTo(x1 + h, a.getY() + h);
    p.startNewSubPath(x2, a.getY());
    p.lineTo(x2, a.getBottom());
    p.startNewSubPath(x2 - h, a.getBottom() - h);
    p.lineTo(x2, a.getBottom());
    p.lineTo(x2 + h, a.getBottom() - h);
    return p;
}

// Taps that fade: few and spaced for delays, many and close for reverb.
juce::Path tapsGlyph(juce::Rectangle<float> a, int taps)
{
    juce::Path p;
    for (int i = 0; i < taps; ++i)
    {
        // Each tap stands in the middle of its own equal slot: 3 taps lie at 1/6, 1/2 and 5/6 of
        // the width.
        const float x = a.getX() + a.getWidth() * ((float) i + 0.5f) / (float) taps;
        // Heights fall in even steps without reaching zero: 3 taps give 100%, 73% and 47%, and the
        // last of 7 still has 31%.
        const float h = a.getHeight() * (1.0f - 0.8f * (float) i / (float) taps);
        p.startNewSubPath(x, a.getBottom());
        p.lineTo(x, a.getBottom() - h);
    }
    return p;
}

// Fixes the tap count, because a Glyph pointer takes only a rectangle; reverbGlyph exists for the
// same reason.
juce::Path delayGlyph(juce::Rectangle<float> a)
{
    return tapsGlyph(a, 3);
}

juce::Path reverbGlyph(juce::Rectangle<float> a)
{
    return tapsGlyph(a, 7);
}

juce::Path loopGlyph(juce::Rectangle<float> a)
{
    const auto c = a.getCentre();
    const float r = a.getHeight() * 0.5f;
    juce::Path p;
    // Angles run clockwise from the top. Starting at 0.6 and stopping 0.3 short of the full turn
    // leaves a gap around the top for the arrowhead, which carries the arc on to the right.
    p.addCentredArc(c.x, c.y, r, r, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.3f, true);
    // The head reaches 0.4 r above the given rectangle, 2 pixels for one 10 high, so callers need
    // that much room above it.
    p.startNewSubPath(c.x - r * 0.45f, c.y - r - r * 0.4f);
    p.lineTo(c.x + r * 0.1f, c.y - r);
    p.lineTo(c.x - r * 0.45f, c.y - r + r * 0.4f);
    return p;
}

juce::Path arrowGlyph(juce::Rectangle<float> a)
{
    const float y = a.getCentreY(), h = a.getHeight() * 0.45f;
    juce::Path p;
    p.startNewSubPath(a.getX(), y);
    p.lineTo(a.getRight(), y);
    p.startNewSubPath(a.getRight() - h, y - h);
    p.lineTo(a.getRight(), y);
    p.lineTo(a.getRight() - h, y + h);
    return p;
}

juce::Path switchGlyph(juce::Rectangle<float> a)
{
    juce::Path p;
    const float d = a.getHeight();
    p.addEllipse(a.withSizeKeepingCentre(d, d));
    p.addEllipse(a.withSizeKeepingCentre(d * 0.4f, d * 0.4f));
    return p;
}

// One kind of block or switch. The name ends up in file names, the caption on the tile. Both are
// bare pointers and get copied as such into the rows, so they must point to text that lives on,
// like the literals used here.
struct Family
{
    const char* name;
    const char* caption;
    juce::Colour colour;
    Glyph glyph;
};

// Makes the list afresh on each call: 29 entries written out one by one and 21 for switches, 50 in
// all. The switch entries share one glyph and colour, so on a tile only the caption tells them
// apart.
std::vector<Family> families()
{
    std::vector<Family> f = {
        {"Chorus", "CHO", K::modulation, sineGlyph},     {"Compressor", "CMP", K::dynamics, kneeGlyph},
        {"Delay", "DLY", K::delay, delayGlyph},          {"Drive", "DRV", K::drive, clippedGlyph},
        {"Enhancer", "ENH", K::drive, clippedGlyph},     {"Filter", "FLT", K::filter, filterGlyph},
        {"Flanger", "FLG", K::modulation, sineGlyph},    {"Formant", "FRM", K::filter, filterGlyph},
        {"GateExpander", "GTX", K::dynamics, kneeGlyph}, {"GraphicEQ", "GEQ", K::filter, filterGlyph},
        {"MegaTap", "MTAP", K::delay, delayGlyph},       {"MultiDelay", "MDL", K::delay, delayGlyph},
        {"ParametricEQ", "PEQ", K::filter, filterGlyph}, {"Phaser", "PHA", K::modulation, sineGlyph},
        {"Pitch", "PIT", K::pitch, pitchGlyph},          {"Reverb", "REV", K::reverb, reverbGlyph},
        {"RingMod", "RING", K::drive, clippedGlyph},     {"Rotary", "ROT", K::modulation, sineGlyph},
        {"Synth", "SYN", K::drive, clippedGlyph},        {"VolPan", "VOL", K::modulation, sineGlyph},
        {"PanTrem", "TRM", K::modulation, sineGlyph},    {"Wah", "WAH", K::filter, filterGlyph},
        {"Looper", "LOOP", K::looper, loopGlyph},        {"Noisegate", "GATE", K::dynamics, kneeGlyph},
        {"Output", "OUT", K::routing, arrowGlyph},       {"Midi", "MIDI", K::routing, arrowGlyph},
        {"Relay1", "RLY1", K::routing, arrowGlyph},      {"Relay2", "RLY2", K::routing, arrowGlyph},
        {"Controllers", "CTRL", K::routing, arrowGlyph},
    };
    static const char* const sceneCaptions[] = {"SC1", "SC2", "SC3", "SC4", "SC5", "SC6", "SC7", "SC8"};
    static const char* const sceneNames[] = {"Scene 1", "Scene 2", "Scene 3", "Scene 4",
                                             "Scene 5", "Scene 6", "Scene 7", "Scene 8"};
    static const char* const presetCaptions[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    static const char* const presetNames[] = {"Preset 1", "Preset 2", "Preset 3", "Preset 4",
                                              "Preset 5", "Preset 6", "Preset 7", "Preset 8"};
    // Names and captions are paired by index, so both arrays need the same order and at least 8
    // entries.
    for (int i = 0; i < 8; ++i)
        f.push_back({sceneNames[i], sceneCaptions[i], K::switching, switchGlyph});
    f.push_back({"Scene 1/2 Toggle", "1/2", K::switching, switchGlyph});
    for (int i = 0; i < 8; ++i)
        f.push_back({presetNames[i], presetCaptions[i], K::switching, switchGlyph});
    f.push_back({"Bank Up", "BK+", K::switching, switchGlyph});
    f.push_back({"Bank Down", "BK-", K::switching, switchGlyph});
    f.push_back({"Ctrl Switch 1", "CS1", K::switching, switchGlyph});
    f.push_back({"Ctrl Switch 2", "CS2", K::switching, switchGlyph});
    return f;
}

enum class IconState
{
    rest,
    over,
    down,
    bypassed
};

// Glyph in the top band, caption in the bottom one; the tile's centre stays
// clear so the family colour shows there.
void blockIcon(juce::Graphics& g, juce::Rectangle<float> area, const Family& family, IconState state)
{
    const bool bypassed = state == IconState::bypassed;
    // Down and bypassed share the sunken base; the family tint added next, missing when bypassed,
    // keeps the two tiles apart.
    const auto base = state == IconState::over ? C::raisedOver : state == IconState::rest ? C::raised : C::sunken;
    const auto tile = bypassed ? base : base.overlaidWith(family.colour.withAlpha(0.3f));
    Theme::drawSurface(g, area, tile, 4.0f);
    // A 45 by 37 tile leaves 33 by 31 here. The glyph strip takes 11 rows and the caption 13, so 7
    // stay free between them. Pressed, glyph and caption move down one pixel together.
    auto inner = area.reduced(6.0f, 3.0f).translated(0.0f, state == IconState::down ? 1.0f : 0.0f);
    // Clear of the X/Y badge the grid draws in the top left corner.
    const auto glyphArea = inner.removeFromTop(11.0f).withTrimmedTop(1.0f).withTrimmedLeft(8.0f);
    const auto colour = bypassed ? C::muted : family.colour;
    Theme::strokeGlyph(g, family.glyph(glyphArea), colour, S::iconStroke * 0.75f);
    Theme::drawText(g, family.caption, inner.removeFromBottom(13.0f), Theme::Face::bold, 11.0f,
                    bypassed ? C::muted : C::text, juce::Justification::centred);
}

void menuIcon(juce::Graphics& g, juce::Rectangle<float> area, const Family& family)
{
    g.setColour(family.colour.withAlpha(0.25f));
    g.fillRoundedRectangle(area, 3.0f);
    // The margin follows the width, so one painter fits both menu sizes: 16 pixels give a glyph
    // box of 9.6, 24 give 14.4.
    Theme::strokeGlyph(g, family.glyph(area.reduced(area.getWidth() * 0.2f)), family.colour);
}

// Turns a name into part of a file name: "Scene 1/2 Toggle" becomes scene-12-toggle. The slash has
// to go because it would separate directories. Names must stay distinct after this, or two rows
// would get the same file name.
juce::String slugOf(const juce::String& name)
{
    return name.toLowerCase().removeCharacters("/").replaceCharacter(' ', '-');
}

void addBlockIcons(std::vector<ImageRow>& rows)
{
    struct StateRow
    {
        const char* suffix;
        IconState state;
    };
    static const StateRow states[] = {{"", IconState::rest},
                                      {"-over", IconState::over},
                                      {"-down", IconState::down},
                                      {"-bypassed", IconState::bypassed}};
    // The list is a temporary that lives only as long as this loop, hence the copies of family in
    // the lambdas below; a reference would dangle by the time the rows are painted.
    for (const auto& family : families())
    {
        const auto stem = "blk-" + slugOf(family.name);
        for (const auto& s : states)
            rows.push_back({stem + s.suffix + ".png", 45, 37, [family, state = s.state](juce::Graphics& g, auto area) {
                                blockIcon(g, area, family, state);
                            }});
        const Draw menu = [family](juce::Graphics& g, juce::Rectangle<float> area) { menuIcon(g, area, family); };
        rows.push_back({stem + "-menu.png", 16, 16, menu});
        rows.push_back({stem + "-submenu.png", 24, 24, menu});
    }
}

// --- pane, tabs, slot, badges, cursors ---------------------------------------

void gridBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(C::pane);
    g.setColour(C::line);
    g.fillRect(area.removeFromTop(S::line));
}

// The box behind the tabs and the cells: a well under the tab row.
void tabBox(juce::Graphics& g, juce::Rectangle<float> area)
{
    // The 27 rows above the box stay unpainted, which leaves room for the 24 high tabs.
    auto box = area.withTrimmedTop(27.0f);
    Theme::drawWell(g, box, S::panelRadius);
    g.setColour(C::line);
    g.drawRoundedRectangle(box.reduced(S::line * 0.5f), S::panelRadius, S::line);
}

void tabFace(juce::Graphics& g, juce::Rectangle<float> area, bool selected)
{
    // An unselected tab paints nothing at all; only the selected one has a face and an accent bar.
    if (! selected)
        return;
    Theme::drawSurface(g, area, C::raised, S::fieldRadius);
    g.setColour(C::accent);
    g.fillRect(area.removeFromBottom(2.0f).reduced(4.0f, 0.0f));
}

void emptySlot(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto box = area.reduced(1.0f);
    g.setColour(C::raised.withAlpha(0.5f));
    g.fillRoundedRectangle(box, 4.0f);
    juce::Path outline;
    outline.addRoundedRectangle(box, 4.0f);
    juce::Path dashed;
    const float dashes[] = {3.0f, 3.0f};
    // Writes the finished dash outlines into dashed, line width included, which is why that path
    // is filled and not stroked. The array holds pairs of dash and gap lengths, so the count
    // passed must be even.
    juce::PathStrokeType(S::line).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(C::line);
    g.fillPath(dashed);
}

void badge(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& letter)
{
    g.setColour(C::warn);
    g.fillRoundedRectangle(area, 2.0f);
    g.setColour(C::ground);
    g.setFont(Theme::font(Theme::Face::bold, 10.0f));
    g.drawText(letter, area, juce::Justification::centred, false);
}

void warningSign(juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path triangle;
    triangle.addTriangle(area.getCentreX(), area.getY() + 1.0f, area.getRight() - 1.0f, area.getBottom() - 1.0f,
                         area.getX() + 1.0f, area.getBottom() - 1.0f);
    g.setColour(C::stop);
    g.fillPath(triangle);
    g.setColour(C::ground);
    g.fillRect(area.getCentreX() - 1.0f, area.getY() + 5.0f, 2.0f, 6.0f);
    g.fillRect(area.getCentreX() - 1.0f, area.getBottom() - 4.0f, 2.0f, 2.0f);
}

void controllersSymbol(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto c = area.getCentre();
    const float r = area.getWidth() * 0.3f;
    g.setColour(C::raised);
    g.fillEllipse(area.withSizeKeepingCentre(r * 2.0f, r * 2.0f));
    juce::Path arc;
    // 2.4 radians to either side of the top make about 275 degrees, with the gap at the bottom. In
    // the 40 pixel picture r is 12, so the arc runs at radius 16, 4 outside the disc.
    arc.addCentredArc(c.x, c.y, r + 4.0f, r + 4.0f, 0.0f, -2.4f, 2.4f, true);
    Theme::strokeGlyph(g, arc, K::routing, S::iconStroke);
    juce::Path pointer;
    pointer.startNewSubPath(c);
    pointer.lineTo(c.x + r * 0.6f, c.y - r * 0.6f);
    Theme::strokeGlyph(g, pointer, C::accent, S::iconStroke);
}

// A pointer with its tip at the hot spot (0, 0) and a mark beside it.
void cursor(juce::Graphics& g, juce::Rectangle<float>, int mark)
{
    // The coordinates are absolute for a 32 by 32 picture, as the rectangle passed in is ignored.
    // The tip at (1, 1) leaves room for the outline around it.
    juce::Path arrow;
    arrow.startNewSubPath(1.0f, 1.0f);
    arrow.lineTo(1.0f, 17.0f);
    arrow.lineTo(5.0f, 13.0f);
    arrow.lineTo(9.0f, 20.0f);
    arrow.lineTo(11.0f, 19.0f);
    arrow.lineTo(7.5f, 12.0f);
    arrow.lineTo(13.0f, 12.0f);
    arrow.closeSubPath();
    g.setColour(C::text);
    g.fillPath(arrow);
    g.setColour(C::ground);
    g.strokePath(arrow, juce::PathStrokeType(1.0f));
    const juce::Rectangle<float> spot(16.0f, 16.0f, 14.0f, 14.0f);
    juce::Path glyph;
    const auto c = spot.getCentre();
    // mark is the index into the cursor names in addGridImages, so the order there has to match
    // these cases. Only 3 gets the stop colour below; a value outside 0 to 3 would draw the same
    // sign in the accent.
    switch (mark)
    {
    case 0: // move
        glyph = arrowGlyph(spot.reduced(2.0f, 4.0f));
        break;
    case 1: // copy
        glyph.startNewSubPath(c.x - 5.0f, c.y);
        glyph.lineTo(c.x + 5.0f, c.y);
        glyph.startNewSubPath(c.x, c.y - 5.0f);
        glyph.lineTo(c.x, c.y + 5.0f);
        break;
    case 2: // swap
        glyph = arrowGlyph(spot.withTrimmedBottom(8.0f));
        glyph.startNewSubPath(spot.getRight(), spot.getBottom() - 3.0f);
        glyph.lineTo(spot.getX(), spot.getBottom() - 3.0f);
        glyph.startNewSubPath(spot.getX() + 3.0f, spot.getBottom() - 6.0f);
        glyph.lineTo(spot.getX(), spot.getBottom() - 3.0f);
        glyph.lineTo(spot.getX() + 3.0f, spot.getBottom());
        break;
    default: // not allowed
        glyph.addEllipse(spot.reduced(1.0f));
        // Runs from (19, 19) to (27, 27), so both ends lie just inside the circle of radius 6
        // around (23, 23).
        glyph.startNewSubPath(spot.getX() + 3.0f, spot.getY() + 3.0f);
        glyph.lineTo(spot.getRight() - 3.0f, spot.getBottom() - 3.0f);
        break;
    }
    g.setColour(C::ground);
    g.fillEllipse(spot.expanded(1.0f));
    Theme::strokeGlyph(g, glyph, mark == 3 ? C::stop : C::accent, S::iconStroke);
}

// --- the miniature unit panels -----------------------------------------------

// Footswitch centres in the panel's own coordinates: under each button's LEDs.
struct MiniLayout
{
    // Top left corners of the 14 pixel LEDs; miniUnit works out the switch centres from them.
    juce::Point<float> enableLeds[8];
    juce::Rectangle<float> screen;
};

void miniUnit(juce::Graphics& g, juce::Rectangle<float> area, const MiniLayout& layout, bool markTwo)
{
    Theme::drawSurface(g, area.reduced(1.0f), C::raised, S::panelRadius);
    auto top = area.reduced(8.0f).removeFromTop(markTwo ? 82.0f : 86.0f);
    g.setColour(C::sunken);
    // The surround reaches 4 pixels past the screen on each side. The lit screen, 70 by 36 like
    // this rectangle, is a picture of its own.
    g.fillRoundedRectangle(layout.screen.expanded(4.0f), 3.0f);
    Theme::drawText(g, markTwo ? "KR5 MK II" : "KR5", top.removeFromLeft(110.0f).removeFromTop(22.0f),
                    Theme::Face::bold, Theme::Type::name, C::caption, juce::Justification::centredLeft);
    for (auto led : layout.enableLeds)
    {
        // 7 each way gives the LED's centre, and the switch lies 23 below that. An LED at (44,
        // 127) ends at y 141 and puts its switch at (51, 157), whose outer ring starts at 142,
        // just clear of it.
        const auto centre = led.translated(7.0f, 7.0f + 23.0f);
        const auto body = juce::Rectangle<float>(26.0f, 26.0f).withCentre(centre);
        g.setColour(C::sunken);
        g.fillEllipse(body.expanded(2.0f));
        g.setColour(C::raisedOver);
        g.fillEllipse(body);
        g.setColour(C::line);
        g.drawEllipse(body, S::line);
    }
}

MiniLayout miniLayout(bool markTwo)
{
    // The enable LED of each button, as the skin places them.
    const float kr5[8][2] = {{44, 127}, {112, 127}, {180, 127}, {248, 127},
                             {44, 189}, {112, 189}, {180, 189}, {248, 189}};
    // The first four entries are the lower row here but the upper row in the other table. The
    // switches are painted alike, so for this picture only the positions count, not their order.
    const float mk2[8][2] = {{43, 189}, {111, 189}, {182, 189}, {250, 189},
                             {41, 127}, {111, 127}, {180, 127}, {250, 127}};
    MiniLayout layout;
    for (int i = 0; i < 8; ++i)
    {
        const auto& p = markTwo ? mk2[i] : kr5[i];
        layout.enableLeds[i] = {p[0], p[1]};
    }
    layout.screen = markTwo ? juce::Rectangle<float>(154.0f, 29.0f, 70.0f, 36.0f)
                            : juce::Rectangle<float>(152.0f, 34.0f, 70.0f, 36.0f);
    return layout;
}

void miniScreen(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::accent.withAlpha(0.18f).withMultipliedBrightness(0.5f));
    g.fillRoundedRectangle(area, 2.0f);
    g.setColour(C::accent);
    // The bars share a 54 by 12 field: the upper one fills its width on rows 12 to 15, the lower
    // is 30 wide on rows 21 to 24. reduced returns a copy, so both start from the same area.
    g.fillRect(area.reduced(8.0f, 12.0f).removeFromTop(3.0f));
    g.setColour(C::accent.withAlpha(0.6f));
    g.fillRect(area.reduced(8.0f, 12.0f).removeFromBottom(3.0f).removeFromLeft(30.0f));
}
} // namespace

void addGridImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"bg-grid-noline.png", 1024, 251, gridBackground});
    rows.push_back({"bg-tab-box-single-236-more.png", 617, 236, tabBox});
    rows.push_back({"btn_kr5_tab.png", 88, 24, [](juce::Graphics& g, auto a) { tabFace(g, a, false); }});
    rows.push_back({"btn_kr5_tab_down.png", 88, 24, [](juce::Graphics& g, auto a) { tabFace(g, a, true); }});
    rows.push_back({"block-slot.png", 49, 41, emptySlot});
    rows.push_back({"bo-x.png", 11, 11, [](juce::Graphics& g, auto a) { badge(g, a, "X"); }});
    rows.push_back({"bo-y.png", 11, 11, [](juce::Graphics& g, auto a) { badge(g, a, "Y"); }});
    rows.push_back({"overlay_warning.png", 16, 14, warningSign});
    rows.push_back({"modifier-symbol-13.png", 40, 40, controllersSymbol});
    const char* const cursors[] = {"cursor_move.png", "cursor_copy.png", "cursor_swap.png", "cursor_disallow.png"};
    for (int i = 0; i < 4; ++i)
        rows.push_back({cursors[i], 32, 32, [i](juce::Graphics& g, auto a) { cursor(g, a, i); }});
    addBlockIcons(rows);

    // The flag goes in twice, once for the positions and once for the caption, and the two have to
    // agree.
    rows.push_back(
        {"mini-kr5.png", 374, 236, [](juce::Graphics& g, auto a) { miniUnit(g, a, miniLayout(false), false); }});
    rows.push_back(
        {"mini-kr5mk2.png", 374, 236, [](juce::Graphics& g, auto a) { miniUnit(g, a, miniLayout(true), true); }});
    rows.push_back({"mini-kr5-display-on.png", 70, 36, miniScreen});
    rows.push_back(
        {"mini-led-red.png", 14, 14, [](juce::Graphics& g, auto a) { Theme::drawLed(g, a, C::stop, true); }});
    rows.push_back(
        {"mini-led-amber.png", 14, 14, [](juce::Graphics& g, auto a) { Theme::drawLed(g, a, C::warn, true); }});
    rows.push_back(
        {"mini-led-green.png", 14, 14, [](juce::Graphics& g, auto a) { Theme::drawLed(g, a, C::ok, true); }});
}
