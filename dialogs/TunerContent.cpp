/*
 * Switches the unit's tuner with control change messages and draws the pitch it reports. Showing
 * and hiding each queue one message, and a timer tick moves a new reading from the engine into the
 * members that painting uses. The same tick retires finished messages, so it has to go on after
 * the overlay is hidden. The engine must be set before the overlay is shown, or no message goes
 * out.
 */
#include "dialogs/TunerContent.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

namespace
{
const char* const noteNames[] = {"A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab"};
const char* const stringNames[] = {"1", "2", "3", "4", "5", "6"};
constexpr int tunerController = 15;
constexpr int tunerOn = 0x7F;
constexpr int tunerOff = 0x01;
// Readings are offset by this value: 60 is three cents flat and 65 is two cents sharp.
constexpr int inTune = 63;
constexpr int markerReach = 2; // cents either side where both markers show
// A reading further off than this is drawn on the outermost bar of its side.
constexpr int barsPerSide = 50;

juce::Point<int> pointOf(const WidgetAttributes& a, const char* name)
{
    // The skin gives points in the form of rectangles; only the position is used and the size is
    // ignored.
    const auto r = a.rectangle(name);
    return {r.getX(), r.getY()};
}

void drawBoxText(juce::Graphics& g, const juce::String& text, const TunerContent::TextBox& box,
                 juce::Justification justification)
{
    if (text.isEmpty())
        return;
    const float h = juce::jlimit(0.1f, 10000.0f, box.size);
    g.setFont(box.hasFont ? box.font.withHeight(h) : juce::Font(h));
    g.setColour(juce::Colour(box.colour));
    g.drawText(text, box.bounds, justification, false);
}

void fillShape(juce::Graphics& g, const juce::Point<int> (&corners)[4], juce::uint32 colour)
{
    juce::Path p;
    // The corners are joined in array order, so they must run round the shape; two swapped ones
    // would give a crossed figure.
    p.startNewSubPath(corners[0].toFloat());
    for (int i = 1; i < 4; ++i)
        p.lineTo(corners[i].toFloat());
    p.closeSubPath();
    g.setColour(juce::Colour(colour));
    g.fillPath(p);
}
} // namespace

TunerContent::TunerContent(const SkinManager* skinManager) : SkinnedOverlay(skinManager)
{
    titleString = "Tuner";
    readSkin();
}

// Whatever is still queued is taken back from the engine and deleted by the
// queue; the one on the wire is deleted once the engine lets go.
TunerContent::~TunerContent() = default;

void TunerContent::readSkin()
{
    const auto* section = readFrame("TunerDialog", {"titleFont", "titleFontSize", "titleFontColor"});
    // The geometry then stays zero, so marksFor gives empty rectangles and no bar is seen.
    if (section == nullptr)
        return;
    const WidgetAttributes a(*section);
    // The attribute names are put together from the prefix: "noteBox" reads noteBoxBounds,
    // noteBoxFontSize, noteBoxFontColor and noteBoxFont.
    auto readBox = [&](TextBox& box, const char* prefix)
    {
        const juce::String p(prefix);
        box.bounds = a.rectangle(p + "Bounds");
        box.size = (float) a.decimal(p + "FontSize");
        box.colour = a.hexColour(p + "FontColor");
        box.hasFont = a.has(p + "Font");
        if (box.hasFont)
            box.font = SkinValues::toFont(*skin, a.text(p + "Font"), box.size);
    };
    readBox(noteBox, "noteBox");
    readBox(stringBox, "stringBox");
    geometry.centreBox = a.rectangle("centerBoxBounds");
    geometry.spacing = a.integer("xSpacingBetweenCents");
    geometry.centY = a.integer("centY");
    geometry.centWidth = a.integer("centWidth");
    geometry.centHeight = a.integer("centHeight");
    centreBoxColour = a.hexColour("centerBoxColor");
    centColour = a.hexColour("centColor");
    // This order goes round the shape, as fillShape needs it.
    const char* corners[] = {"TopLeft", "TopRight", "BtmRight", "BtmLeft"};
    for (int i = 0; i < 4; ++i)
    {
        // The temporary string lives until the end of the statement, so its raw pointer is good
        // for the call and must not be kept.
        flatCorners[i] = pointOf(a, (juce::String("flatMarker") + corners[i]).toRawUTF8());
        sharpCorners[i] = pointOf(a, (juce::String("sharpMarker") + corners[i]).toRawUTF8());
    }
    flatColour = a.hexColour("flatColor");
    sharpColour = a.hexColour("sharpColor");
}

void TunerContent::show(int channel)
{
    // The channel is stored first because sendTunerEnable reads it; hide later sends its message
    // to the same channel.
    midiChannel = channel;
    sendTunerEnable(true);
    // Zero cents is not in tune: until the first reading comes, the leftmost bar and the flat
    // marker show.
    cents = noteIndex = stringIndex = 0;
    noteText.clear();
    stringText.clear();
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    reportShown();
}

void TunerContent::hide()
{
    sendTunerEnable(false);
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportClosed();
}

void TunerContent::pollTunerData()
{
    // While hidden or paused, readings are left in the engine and the last one stays in the
    // members.
    if (midiProcessing != nullptr && ! midiProcessing->isPaused() && isVisible())
    {
        int32_t values[3] = {};
        if (midiProcessing->takeTunerData(values))
        {
            noteIndex = values[0];
            stringIndex = values[1];
            cents = values[2];
            noteText = noteTextOf(noteIndex);
            stringText = stringTextOf(stringIndex);
            repaint();
        }
    }
    // This stands outside the test, so that the off message sent by hide is retired although the
    // overlay is no longer visible.
    outgoing.retireOldest();
}

juce::String TunerContent::noteTextOf(int index)
{
    return index >= 0 && index < (int) std::size(noteNames) ? noteNames[index] : "";
}

juce::String TunerContent::stringTextOf(int index)
{
    return index >= 0 && index < (int) std::size(stringNames) ? stringNames[index] : "";
}

TunerContent::Marks TunerContent::marksFor(int centsValue, const Geometry& g)
{
    Marks m;
    const int d = centsValue - inTune;
    if (d == 0)
    {
        m.inTune = true;
        m.bar = g.centreBox;
    }
    else if (d < 0)
    {
        // n is negative and counts bars to the left. With the centre box at x 200, a width of 4
        // and a spacing of 2, a reading of 60 gives n = -3 and x = 200 - 18 = 182.
        const int n = juce::jmax(d, -barsPerSide);
        m.bar = {g.centreBox.getX() + n * (g.centWidth + g.spacing), g.centY, g.centWidth, g.centHeight};
    }
    else
    {
        const int n = juce::jmin(d, barsPerSide);
        // To the right there are n gaps but only n - 1 bars before this one. With the same width
        // and spacing, n = 1 starts 2 pixels after the box and n = 3 starts 14 after it.
        m.bar = {g.centreBox.getRight() + n * g.spacing + (n - 1) * g.centWidth, g.centY, g.centWidth, g.centHeight};
    }
    // Both markers show from 61 to 65; at 60 only the flat one is left, at 66 only the sharp one.
    m.flatMarker = d <= markerReach;
    m.sharpMarker = d >= -markerReach;
    return m;
}

void TunerContent::paintContent(juce::Graphics& g)
{
    drawBoxText(g, noteText, noteBox, juce::Justification::centredLeft);
    drawBoxText(g, stringText, stringBox, juce::Justification::centred);
    const auto marks = marksFor(cents, geometry);
    g.setColour(juce::Colour(marks.inTune ? centreBoxColour : centColour));
    g.fillRect(marks.bar);
    if (marks.flatMarker)
        fillShape(g, flatCorners, flatColour);
    if (marks.sharpMarker)
        fillShape(g, sharpCorners, sharpColour);
}

void TunerContent::sendTunerEnable(bool on)
{
    // Without an engine the message is dropped, while the overlay still shows and hides.
    if (midiProcessing == nullptr)
        return;
    auto t = std::make_unique<SysExTransaction>();
    t->setTimeOut(3000);
    t->setControlChange(midiChannel, tunerController, on ? tunerOn : tunerOff);
    // The queue takes over the pointer here, so the message has to be complete before this line
    // and must not be touched after it.
    outgoing.submit(*midiProcessing, t.release());
}
