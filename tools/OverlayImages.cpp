/*
 * Adds the overlays' backgrounds, the curve monitor and the two states of the Close button to the
 * image table. The three backgrounds ignore the area they are given and work in the design's own
 * coordinates, taken from DialogFrames. Each calls drawFrame() first and then paints its panels,
 * wells or marks on top, so that call has to stay at the start.
 */
#include "OverlayImages.h"
#include "Theme.h"

namespace
{
namespace C = Theme::Colours;
namespace S = Theme::Shape;

// The frames in DialogFrames are placed on a canvas of this size, so the two change together.
constexpr int designWidth = 1024;
constexpr int designHeight = 647;

// The editor shows dimmed around the frame; the frame is a panel with a
// title bar and a line under it.
void drawFrame(juce::Graphics& g, juce::Rectangle<float> frame)
{
    // This covers the whole canvas, so it has to come before the frame. At 78 percent opacity the
    // editor behind still shows through.
    g.setColour(C::ground.withAlpha(0.78f));
    g.fillAll();
    Theme::drawSurface(g, frame, C::pane, S::panelRadius);
    // The bar starts one pixel inside the frame and is 25 high, so it ends exactly titleHeight
    // below the frame's top: for the tuner from 116 to 141, with the frame at 115.
    auto bar = frame.reduced(1.0f).removeFromTop((float) DialogFrames::titleHeight - 1.0f);
    Theme::drawSurface(g, bar, C::raised, S::panelRadius);
    g.setColour(C::accent);
    // The accent line takes the bar's last pixel row and stops one corner radius short of either
    // end, clear of the rounded corners.
    g.fillRect(bar.getX() + S::panelRadius, bar.getBottom() - 1.0f, bar.getWidth() - 2.0f * S::panelRadius, 1.0f);
}

void modifierBackground(juce::Graphics& g, juce::Rectangle<float>)
{
    drawFrame(g, DialogFrames::modifier);
    // The knobs' area and the curve's area as two panels.
    const auto f = DialogFrames::modifier;
    // The knobs' panel runs from x 219 to 603 and the curve's from 607 to 805, which leaves 4
    // between them and 8 to the frame's right edge at 813. Both end 8 above the frame's bottom.
    Theme::drawSurface(g, {f.getX() + 8.0f, f.getY() + 34.0f, 384.0f, f.getHeight() - 42.0f}, C::pane.brighter(0.06f),
                       S::panelRadius);
    Theme::drawSurface(g, {f.getX() + 396.0f, f.getY() + 34.0f, 198.0f, f.getHeight() - 42.0f}, C::pane.brighter(0.06f),
                       S::panelRadius);
}

void sequencerBackground(juce::Graphics& g, juce::Rectangle<float>)
{
    drawFrame(g, DialogFrames::sequencer);
    const auto f = DialogFrames::sequencer;
    // The stages above, the sequencer's own controls below.
    Theme::drawSurface(g, {f.getX() + 8.0f, f.getY() + 32.0f, f.getWidth() - 16.0f, 168.0f}, C::pane.brighter(0.06f),
                       S::panelRadius);
    Theme::drawSurface(g, {f.getX() + 330.0f, f.getY() + 322.0f, 340.0f, f.getHeight() - 330.0f},
                       C::pane.brighter(0.06f), S::panelRadius);
}

void tunerBackground(juce::Graphics& g, juce::Rectangle<float>)
{
    drawFrame(g, DialogFrames::tuner);
    // The note box, and the trough the cent marks light in.
    Theme::drawWell(g, {160.0f, 218.0f, 64.0f, 56.0f}, S::fieldRadius);
    Theme::drawWell(g, {226.0f, 226.0f, 628.0f, 27.0f}, S::fieldRadius);
    g.setColour(C::line);
    for (int k = -5; k <= 5; ++k)
    {
        // The marks stand 60 apart under the trough: k = -5 gives 239, k = 0 gives 539 and k = 5
        // gives 839. The middle one is longer, 10 instead of 6.
        const float x = 539.0f + (float) k * 60.0f;
        g.fillRect(x, 256.0f, 1.0f, k == 0 ? 10.0f : 6.0f);
    }
}

// The curve's monitor: a caption strip and a well with a grid of eight by
// eight cells in the plot rectangle (4, 22, 178, 151).
void modifierMonitor(juce::Graphics& g, juce::Rectangle<float> area)
{
    Theme::drawText(g, "Curve", area.withHeight(20.0f), Theme::Face::regular, Theme::Type::caption, C::caption,
                    juce::Justification::centred);
    const juce::Rectangle<float> plot{4.0f, 22.0f, 178.0f, 151.0f};
    // The well reaches 2 beyond the plot on each side, to 184 by 175, which still fits the image
    // of 186 by 177.
    Theme::drawWell(g, plot.expanded(2.0f), S::fieldRadius);
    for (int i = 0; i <= 8; ++i)
    {
        // Nine lines bound eight cells, 22.25 wide, so the middle vertical line falls at 4 + 89 =
        // 93. The last one starts at the plot's right edge, 182, and is held by the well's margin.
        const float x = plot.getX() + plot.getWidth() * (float) i / 8.0f;
        const float y = plot.getY() + plot.getHeight() * (float) i / 8.0f;
        g.setColour(i == 4 ? C::muted : C::line);
        g.fillRect(juce::Rectangle<float>(x, plot.getY(), 1.0f, plot.getHeight()));
        g.fillRect(juce::Rectangle<float>(plot.getX(), y, plot.getWidth(), 1.0f));
    }
}

Theme::Content cross()
{
    return [](juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The inset is 30 percent of the width on all four sides; an 18 pixel button gets a cross
        // of 7.2.
        const auto b = area.reduced(area.getWidth() * 0.3f);
        juce::Path p;
        p.startNewSubPath(b.getTopLeft());
        p.lineTo(b.getBottomRight());
        p.startNewSubPath(b.getTopRight());
        p.lineTo(b.getBottomLeft());
        Theme::strokeGlyph(g, p, C::caption);
    };
}
} // namespace

void addOverlayImages(std::vector<ImageRow>& rows)
{
    rows.push_back({"bg-modifier-fullscreen.png", designWidth, designHeight, modifierBackground});
    rows.push_back({"bg-sequencer.png", designWidth, designHeight, sequencerBackground});
    rows.push_back({"bg-tuner-fullscreen.png", designWidth, designHeight, tunerBackground});
    rows.push_back({"base_monitor_mod.png", 186, 177, modifierMonitor});
    rows.push_back({"btn-dialog-close.png", 18, 18, [](auto& g, auto area) {
                        Theme::drawControl(g, area, Theme::ControlState::rest, S::fieldRadius, cross());
                    }});
    rows.push_back({"btn-dialog-close-down.png", 18, 18, [](auto& g, auto area) {
                        Theme::drawControl(g, area, Theme::ControlState::down, S::fieldRadius, cross());
                    }});
}
