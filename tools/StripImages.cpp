/*
 * Builds table rows for the strip's and the effect page's images, each row pairing a PNG name and
 * a pixel size with a function that draws the picture. Helpers such as led, well, textButton and
 * glyphButton return lambdas holding copies of their settings, so nothing is drawn while the rows
 * are added. addButton turns one button into three rows, one per state. When a row is drawn, the
 * lambda passes its area to Theme, which supplies the surfaces, text and strokes. Theme's faces
 * must be set before a row with text is drawn.
 */
#include "StripImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
using Theme::Face;
namespace C = Theme::Colours;
namespace S = Theme::Shape;
using Draw = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;

// Captions printed on the panel itself, over the controls they name.
struct PanelCaption
{
    // A bare pointer: the text must outlive the table, as the string literals below do.
    const char* text;
    float x, y, width;
};

// Positions are pixels in the background image. Theme::drawText trims 3 px from both sides, so the
// box at x 10, 24 wide, starts its text at 13 and has 18 px for it.
const PanelCaption stripCaptions[] = {
    {"IN", 10, 98, 24},      {"OUT", 34, 98, 30},     {"TEMPO", 196, 26, 64}, {"CPU", 290, 26, 56},
    {"PRESET", 360, 26, 96}, {"SCENES", 690, 26, 64}, {"STORE", 844, 26, 64},
};

// The panel groups, divided by thin lines.
const float stripDividers[] = {134.0f, 190.0f, 282.0f, 352.0f, 682.0f, 834.0f};

void stripBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(C::pane);
    // The menu bar's band along the top edge.
    g.setColour(C::ground);
    g.fillRect(area.withHeight(25.0f));
    g.setColour(C::line);
    // Starts right where the 25 px band ends, so the line does not eat into the band.
    g.fillRect(area.getX(), 25.0f, area.getWidth(), S::line);
    g.fillRect(area.getX(), area.getBottom() - S::line, area.getWidth(), S::line);
    // In the 116 px high image a divider is 116 - 40 = 76 px long, from y 32 to 108, which leaves
    // 8 px free above the bottom edge.
    for (float x : stripDividers)
        g.fillRect(x, 32.0f, S::line, area.getBottom() - 40.0f);
    for (const auto& c : stripCaptions)
        Theme::drawText(g, c.text, {c.x, c.y, c.width, 12.0f}, Face::bold, 9.0f, C::muted,
                        juce::Justification::centredLeft);
}

void pageBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(C::pane);
    g.setColour(C::line);
    g.fillRect(area.withHeight(S::line));
    // The header band: name, icon, X/Y, type and library.
    g.setColour(C::raised.withAlpha(0.35f));
    // Begins under the 1 px top line and ends at 1 + 84 = 85, exactly where the closing line is
    // drawn. At 35 % alpha the colour tints the pane instead of covering it.
    g.fillRect(area.getX(), S::line, area.getWidth(), 84.0f);
    g.setColour(C::line);
    g.fillRect(area.getX(), 85.0f, area.getWidth(), S::line);
}

Draw led(juce::Colour colour, bool lit)
{
    // Captured by value because the lambda runs after this function has returned; references to
    // the parameters would dangle.
    return [colour, lit](juce::Graphics& g, juce::Rectangle<float> area) { Theme::drawLed(g, area, colour, lit); };
}

Draw well()
{
    return [](juce::Graphics& g, juce::Rectangle<float> area)
    {
        Theme::drawWell(g, area, S::fieldRadius);
        g.setColour(C::line);
        // A line is centred on its path, so the rectangle is pulled in by half the thickness. On
        // the bare edge, half of the outline would fall outside the image.
        g.drawRoundedRectangle(area.reduced(S::line * 0.5f), S::fieldRadius, S::line);
    };
}

// The CPU meter: the fill runs from calm to warning colours left to right.
void meterFill(juce::Graphics& g, juce::Rectangle<float> area)
{
    // Both points lie on the top edge and the last argument is false (linear), so the colour
    // changes along x only.
    g.setGradientFill(juce::ColourGradient(C::ok, area.getTopLeft(), C::stop, area.getTopRight(), false));
    // The 1 px inset keeps the fill off the rim that st_cpu_off.png, of the same size, draws
    // around its well.
    g.fillRoundedRectangle(area.reduced(1.0f), 2.0f);
}

using Glyph = std::function<juce::Path(juce::Rectangle<float>)>;

// rest and disabled share the caption colour: drawControl fades a disabled control as a whole, so
// it needs no colour of its own here.
juce::Colour contentColour(ControlState state)
{
    return state == ControlState::down ? C::accent : state == ControlState::over ? C::text : C::caption;
}

Draw textButton(const juce::String& text, ControlState state, float size = Theme::Type::caption)
{
    return [text, state, size](juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The inner lambda may capture by reference, unlike the outer one, because drawControl
        // calls it before returning and does not store it.
        Theme::drawControl(g, area, state, S::fieldRadius,
                           [&](juce::Graphics& g, juce::Rectangle<float> content) {
                               // Uses the content rectangle it is handed, not the outer area, so
                               // the caption follows the 1 px shift of the down state.
                               Theme::drawText(g, text, content, Face::bold, size, contentColour(state),
                                               juce::Justification::centred);
                           });
    };
}

// Takes a function from rectangle to path, not a finished path, so the shape is sized for the
// content rectangle at drawing time and moves with it when pressed.
Draw glyphButton(Glyph glyph, ControlState state)
{
    return [glyph, state](juce::Graphics& g, juce::Rectangle<float> area)
    {
        Theme::drawControl(g, area, state, S::fieldRadius,
                           [&](juce::Graphics& g, juce::Rectangle<float> content)
                           { Theme::strokeGlyph(g, glyph(content), contentColour(state), S::iconStroke); });
    };
}

// A scene switch: its number; lit in the accent colour while it is the scene.
Draw sceneButton(int number, ControlState state, bool on)
{
    return [number, state, on](juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto text = juce::String(number);
        // A lit scene skips drawControl, so state has no effect on it. The number switches to the
        // dark ground colour to stand out on the accent fill.
        if (on)
        {
            Theme::drawSurface(g, area, C::accent, S::fieldRadius);
            Theme::drawText(g, text, area, Face::bold, Theme::Type::value, C::ground, juce::Justification::centred);
            return;
        }
        Theme::drawControl(g, area, state, S::fieldRadius,
                           [&](juce::Graphics& g, juce::Rectangle<float> content)
                           {
                               Theme::drawText(g, text, content, Face::bold, Theme::Type::value, contentColour(state),
                                               juce::Justification::centred);
                           });
    };
}

juce::Path arrow(juce::Rectangle<float> a, bool right)
{
    const auto c = a.getCentre();
    // dir mirrors the x offsets only, so both directions share one shape. In a 24 by 32 button w
    // is 4.32 and h is 7.04: the tip lies 4.32 px to one side of the centre, the ends as far to
    // the other.
    const float w = a.getWidth() * 0.18f, h = a.getHeight() * 0.22f, dir = right ? 1.0f : -1.0f;
    juce::Path p;
    p.startNewSubPath(c.x - w * dir, c.y - h);
    p.lineTo(c.x + w * dir, c.y);
    p.lineTo(c.x - w * dir, c.y + h);
    return p;
}

juce::Path chevronDown(juce::Rectangle<float> a)
{
    const auto c = a.getCentre();
    // Both offsets come from the width, which keeps the legs at 45 degrees in any box. A width of
    // 16 gives w = 4: the ends lie 2 px above the centre, the tip 2 px below.
    const float w = a.getWidth() * 0.25f;
    juce::Path p;
    p.startNewSubPath(c.x - w, c.y - w * 0.5f);
    p.lineTo(c.x, c.y + w * 0.5f);
    p.lineTo(c.x + w, c.y - w * 0.5f);
    return p;
}

// An arrow into a tray: bring a file in.
juce::Path tray(juce::Rectangle<float> a)
{
    // A 32 px box leaves a 16 px square from 8 to 24. The tray's sides then start at y 18 and the
    // arrow's tip reaches 19. The 1 to 4 px offsets are fixed and do not scale with the box.
    const auto r = a.reduced(a.getWidth() * 0.25f);
    juce::Path p;
    p.startNewSubPath(r.getX(), r.getCentreY() + 2.0f);
    p.lineTo(r.getX(), r.getBottom());
    p.lineTo(r.getRight(), r.getBottom());
    p.lineTo(r.getRight(), r.getCentreY() + 2.0f);
    // A new sub-path lifts the pen; a lineTo here would join the tray to the shaft with a stray
    // line.
    p.startNewSubPath(r.getCentreX(), r.getY());
    p.lineTo(r.getCentreX(), r.getCentreY() + 3.0f);
    p.startNewSubPath(r.getCentreX() - 4.0f, r.getCentreY() - 1.0f);
    p.lineTo(r.getCentreX(), r.getCentreY() + 3.0f);
    p.lineTo(r.getCentreX() + 4.0f, r.getCentreY() - 1.0f);
    return p;
}

// Three lines: the list of presets.
juce::Path presetLines(juce::Rectangle<float> a)
{
    const auto r = a.reduced(a.getWidth() * 0.28f);
    juce::Path p;
    for (int i = 0; i < 3; ++i)
    {
        // Puts the lines at the top, middle and bottom of the inset box: for 32 px, at y 8.96, 16
        // and 23.04.
        const float y = r.getY() + r.getHeight() * (float) i / 2.0f;
        p.startNewSubPath(r.getX(), y);
        p.lineTo(r.getRight(), y);
    }
    return p;
}

// A tuning fork.
juce::Path tuningFork(juce::Rectangle<float> a)
{
    const auto c = a.getCentre();
    const float h = a.getHeight() * 0.3f, w = a.getWidth() * 0.1f;
    juce::Path p;
    p.startNewSubPath(c.x - w, c.y - h);
    p.lineTo(c.x - w, c.y);
    // The control points sit at the lower corners, so the curve leaves the prong vertically and
    // meets the handle horizontally, without a kink. In a 48 px box w is 4.8 and the bend ends 7.2
    // px below the centre.
    p.quadraticTo(c.x - w, c.y + w * 1.5f, c.x, c.y + w * 1.5f);
    p.quadraticTo(c.x + w, c.y + w * 1.5f, c.x + w, c.y);
    p.lineTo(c.x + w, c.y - h);
    p.startNewSubPath(c.x, c.y + w * 1.5f);
    p.lineTo(c.x, c.y + h);
    return p;
}

void logo(juce::Graphics& g, juce::Rectangle<float> area, ControlState state)
{
    Theme::drawText(g, "KR5", area.withWidth(52.0f), Face::bold, 22.0f,
                    state == ControlState::rest ? C::accent : C::text, juce::Justification::centredLeft);
    // The boxes overlap by 2 px, but the 3 px text inset keeps the words apart: the first must end
    // by 49 and this one starts at 53.
    Theme::drawText(g, "EDIT", area.withTrimmedLeft(50.0f), Face::condensed, 16.0f, C::caption,
                    juce::Justification::centredLeft);
}

// Paired by index with stateSuffix, so both arrays must keep the same order. disabled is absent,
// so these buttons get no image for it.
const ControlState buttonStates[] = {ControlState::rest, ControlState::over, ControlState::down};
const char* stateSuffix[] = {"_up", "_over", "_down"};

// Calls make at once for each state and stores only the functions it returns, so make itself need
// not outlive the call. "st_tap" gives st_tap_up.png, st_tap_over.png and st_tap_down.png.
void addButton(std::vector<ImageRow>& rows, const juce::String& name, int w, int h,
               const std::function<Draw(ControlState)>& make)
{
    for (int i = 0; i < 3; ++i)
        rows.push_back({name + stateSuffix[i] + ".png", w, h, make(buttonStates[i])});
}
} // namespace

void addStripImages(std::vector<ImageRow>& rows)
{
    // Both backgrounds draw at fixed pixel positions, so a new size here needs matching numbers in
    // the functions that draw them.
    rows.push_back({"st_background.png", 1024, 116, stripBackground});
    rows.push_back({"ep_background.png", 1024, 280, pageBackground});

    rows.push_back({"st_led_on.png", 12, 12, led(C::ok, true)});
    rows.push_back({"st_led_off.png", 12, 12, led(C::ok, false)});
    rows.push_back({"st_led_accent_on.png", 12, 12, led(C::accent, true)});
    rows.push_back({"st_led_accent_off.png", 12, 12, led(C::accent, false)});

    rows.push_back({"st_cpu_on.png", 56, 12, meterFill});
    rows.push_back({"st_cpu_off.png", 56, 12, well()});
    rows.push_back({"st_field56.png", 56, 24, well()});
    rows.push_back({"st_field48.png", 48, 32, well()});
    rows.push_back({"st_field260.png", 260, 32, well()});

    addButton(rows, "st_logo", 120, 40,
              [](ControlState s) -> Draw { return [s](auto& g, auto area) { logo(g, area, s); }; });
    addButton(rows, "st_tuner", 48, 48, [](ControlState s) { return glyphButton(tuningFork, s); });
    addButton(rows, "st_tap", 56, 24, [](ControlState s) { return textButton("TAP", s); });
    addButton(rows, "st_tempo_menu", 16, 24, [](ControlState s) { return glyphButton(chevronDown, s); });
    addButton(rows, "st_import", 32, 32, [](ControlState s) { return glyphButton(tray, s); });
    addButton(rows, "st_list", 32, 32, [](ControlState s) { return glyphButton(presetLines, s); });
    // Glyph takes a rectangle alone, so a small lambda fixes the direction that arrow also asks
    // for.
    addButton(rows, "st_prev", 24, 32,
              [](ControlState s) { return glyphButton([](auto a) { return arrow(a, false); }, s); });
    addButton(rows, "st_next", 24, 32,
              [](ControlState s) { return glyphButton([](auto a) { return arrow(a, true); }, s); });
    addButton(rows, "st_save", 56, 24, [](ControlState s) { return textButton("SAVE", s); });
    addButton(rows, "st_snapshot", 56, 24, [](ControlState s) { return textButton("SNAP", s); });
    addButton(rows, "st_export", 56, 24, [](ControlState s) { return textButton("EXPORT", s); });

    for (int n = 1; n <= 8; ++n)
    {
        const auto name = "st_scene" + juce::String(n);
        addButton(rows, name, 32, 24, [n](ControlState s) { return sceneButton(n, s, false); });
        // One lit image is enough, since sceneButton ignores the state when on. Each scene
        // therefore adds four rows, 32 for the eight scenes.
        rows.push_back({name + "_on.png", 32, 24, sceneButton(n, ControlState::rest, true)});
    }
}
