/*
 * Adds the preferences dialog's images to the table: a background in fixed design coordinates, a
 * tick, and a set of state images for each kind of control. The content functions return a drawing
 * function for a glyph placed relative to the area it receives. addStates() binds that glyph to
 * one control state per row, so the states of a control differ only in what Theme::drawControl()
 * makes of the state.
 */
#include "PreferencesImages.h"
#include "Theme.h"

namespace
{
using Theme::ControlState;
namespace C = Theme::Colours;
namespace S = Theme::Shape;

// Where the dialog's skin section puts its frame, tab column and page area;
// the background is drawn for these.
const juce::Rectangle<float> frame(84.0f, 38.0f, 858.0f, 492.0f);
// The column ends at x 256, 4 before the page area at 260. Both run from y 115 to 508, below the
// title bar, which ends at 82, and above the frame's bottom at 530.
const juce::Rectangle<float> tabColumn(104.0f, 115.0f, 152.0f, 393.0f);
const juce::Rectangle<float> pageArea(260.0f, 115.0f, 676.0f, 393.0f);
constexpr float titleBarHeight = 44.0f;

void drawBackground(juce::Graphics& g, juce::Rectangle<float>)
{
    // The editor stays in view behind, dimmed, so the dialog reads as on top.
    g.fillAll(C::ground.withAlpha(0.8f));
    Theme::drawSurface(g, frame, C::pane, S::panelRadius);
    // The bar is pulled in by one line width on every side. Its bottom therefore lies that much
    // above 38 + 44 = 82, and the line filled beneath it ends at 82.
    auto bar = frame.withHeight(titleBarHeight).reduced(S::line);
    g.setColour(C::raised);
    g.fillRoundedRectangle(bar, S::panelRadius - 1.0f);
    g.setColour(C::line);
    g.fillRect(bar.getX(), bar.getBottom(), bar.getWidth(), S::line);
    Theme::drawWell(g, tabColumn, S::panelRadius);
    Theme::drawSurface(g, pageArea, C::pane.brighter(0.06f), S::panelRadius);
}

juce::Path chevron(juce::Rectangle<float> area)
{
    // The path is left open, so stroking it gives a V pointing down, 8 wide and 4 high, without a
    // top edge.
    const auto b = area.withSizeKeepingCentre(8.0f, 4.0f);
    juce::Path p;
    p.startNewSubPath(b.getTopLeft());
    p.lineTo(b.getCentreX(), b.getBottom());
    p.lineTo(b.getTopRight());
    return p;
}

// A field with the chevron right; the caption is drawn by the button.
Theme::Content dropDownContent()
{
    // The area arrives by value, so cutting the strip off its right end changes only this copy. In
    // an area of 400 by 24 the strip is a square starting at 376, and the chevron spans 384 to
    // 392.
    return [](juce::Graphics& g, juce::Rectangle<float> area)
    { Theme::strokeGlyph(g, chevron(area.removeFromRight(24.0f)), C::caption); };
}

void drawCheck(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour(C::ok);
    g.fillEllipse(area.reduced(1.0f));
    // In the 20 by 20 image the tick goes from (5, 10) down to (8.5, 14) and up to (15, 6), inside
    // the disc that spans 1 to 19.
    const auto b = area.withSizeKeepingCentre(10.0f, 8.0f);
    juce::Path tick;
    tick.startNewSubPath(b.getX(), b.getCentreY());
    tick.lineTo(b.getX() + 3.5f, b.getBottom());
    tick.lineTo(b.getRight(), b.getY());
    Theme::strokeGlyph(g, tick, C::ground, S::iconStroke);
}

// A folder outline: the browse buttons open the folder chooser.
Theme::Content folderContent()
{
    return [](juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The first 6 of the top edge form the folder's tab, then the outline slopes down by 2 to
        // the lid. Closing the path draws the bottom edge.
        const auto b = area.withSizeKeepingCentre(16.0f, 12.0f);
        juce::Path p;
        p.startNewSubPath(b.getX(), b.getBottom());
        p.lineTo(b.getX(), b.getY());
        p.lineTo(b.getX() + 6.0f, b.getY());
        p.lineTo(b.getX() + 8.0f, b.getY() + 2.0f);
        p.lineTo(b.getRight(), b.getY() + 2.0f);
        p.lineTo(b.getRight(), b.getBottom());
        p.closeSubPath();
        Theme::strokeGlyph(g, p, C::caption);
    };
}

Theme::Content crossContent()
{
    return [](juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto b = area.withSizeKeepingCentre(10.0f, 10.0f);
        juce::Path p;
        p.startNewSubPath(b.getTopLeft());
        p.lineTo(b.getBottomRight());
        p.startNewSubPath(b.getTopRight());
        p.lineTo(b.getBottomLeft());
        Theme::strokeGlyph(g, p, C::text);
    };
}

// Adds one row per state, named stem, suffix and ".png": "prefs_close" gives prefs_close.png,
// prefs_close_over.png and prefs_close_down.png. The resting state has no suffix. Without
// withDisabled the fourth row is left out.
void addStates(std::vector<ImageRow>& rows, const juce::String& stem, int width, int height,
               const Theme::Content& content, bool withDisabled)
{
    const std::pair<const char*, ControlState> states[] = {{"", ControlState::rest},
                                                           {"_over", ControlState::over},
                                                           {"_down", ControlState::down},
                                                           {"_disabled", ControlState::disabled}};
    for (const auto& [suffix, state] : states)
    {
        if (state == ControlState::disabled && ! withDisabled)
            continue;
        // The row outlives this call, so its function holds its own copies of state and content;
        // content may refer to a temporary of the caller.
        rows.push_back({stem + suffix + ".png", width, height,
                        [state = state, content](juce::Graphics& g, juce::Rectangle<float> area)
                        { Theme::drawControl(g, area, state, S::fieldRadius, content); }});
    }
}
} // namespace

void addPreferencesImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"prefs_bg.png", 1024, 647, drawBackground});
    addStates(rows, "prefs_dropdown", 400, 24, dropDownContent(), true);
    rows.push_back({"prefs_check.png", 20, 20, drawCheck});
    // The content is empty, as this button has no glyph.
    addStates(rows, "prefs_button", 96, 26, {}, true);
    addStates(rows, "prefs_browse", 32, 24, folderContent(), true);
    addStates(rows, "prefs_close", 24, 24, crossContent(), false);
}
