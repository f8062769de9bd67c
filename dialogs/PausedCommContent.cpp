/*
 * Covers the editor while communication is paused, drawing a box with a title and a reason over a
 * filled layer. Colours, bounds and text sizes come from one skin section, read once in the
 * constructor. A click on the layer or the space bar runs the pause command; the overlay does not
 * hide itself then, but waits for closeOverlay.
 */
#include "dialogs/PausedCommContent.h"

#include "model/UiTextTable.h"
#include "skin/SkinManager.h"

namespace
{
constexpr int32_t textPausedTitle = 77;
constexpr int32_t textPausedReason = 78;

} // namespace

PausedCommContent::PausedCommContent(const SkinManager* skin)
{
    if (skin != nullptr)
        applySkin(*skin);
    // Must follow applySkin, which fills layerBounds; empty bounds leave the size to the owner.
    if (! layerBounds.isEmpty())
        setBounds(layerBounds);
}

void PausedCommContent::applySkin(const SkinManager& skin)
{
    const auto* section = skin.getDocument().section("PauseCommunicationMode");
    if (section == nullptr)
        return;
    const auto a = section->attributes();
    layerBounds = a.rectangle("backgroudBounds");
    boxBounds = a.rectangle("dlgBounds");
    backgroundColour = a.hexColour("backgroundColor");
    boxColour = a.hexColour("dlgColor");
    textFont = SkinValues::toFont(skin, a.text("textFont"), 14.0);
    textColour = a.hexColour("textFontColor");
    // Falls back on the box height, so dlgBounds has to be read first: a box 200 high gives 40 for
    // the title and about 13.3 for the reason.
    largeTextHeight =
        a.has("fontSizeLarge") ? (float) a.decimal("fontSizeLarge") : (float) boxBounds.getHeight() / 5.0f;
    smallTextHeight = a.has("fontSizeSmall") ? (float) a.decimal("fontSizeSmall") : largeTextHeight / 3.0f;
}

juce::Rectangle<int> PausedCommContent::boxInLayer() const
{
    auto box = boxBounds;
    // A position of 0, 0 means centred: a 300 by 200 box in a 600 by 400 layer goes to 150, 100.
    if (box.getX() == 0 && box.getY() == 0)
        box.setPosition(juce::roundToInt((double) getWidth() * 0.5 - (double) box.getWidth() * 0.5),
                        juce::roundToInt((double) getHeight() * 0.5 - (double) box.getHeight() * 0.5));
    return box;
}

void PausedCommContent::applyScale(bool applyTransform)
{
    applyScaleTo(*this, applyTransform);
}

PausedCommContent::~PausedCommContent() = default;

void PausedCommContent::openOverlay(const OverlayOpening&)
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    // JUCE expects a component to be on screen before it takes the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void PausedCommContent::closeOverlay()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
}

void PausedCommContent::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        invokePause();
}

bool PausedCommContent::keyPressed(const juce::KeyPress& key)
{
    // Other keys are returned as unhandled, so they can pass on to the parent.
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    invokePause();
    return true;
}

void PausedCommContent::paint(juce::Graphics& g)
{
    if (! isVisible())
        return;
    // Fetched at every paint: a language file loaded later shows at once.
    juce::String title, reason;
    // Does not create the table; if there is none, or an entry is empty, the built-in English text
    // is used.
    if (auto* texts = UiTextTable::getInstanceWithoutCreating())
    {
        texts->getText(textPausedTitle, title);
        texts->getText(textPausedReason, reason);
    }
    if (title.isEmpty())
        title = "Communications paused.\nClick to resume...";
    if (reason.isEmpty())
        reason = "Pausing allows you to operate the KR5 front panel or test a\nconnected Brint-440 without audio gaps, "
                 "stutters or page flips.\nKR5-Edit will be refreshed when you resume.";

    g.fillAll(juce::Colour(backgroundColour));
    const auto box = boxInLayer();
    g.setColour(juce::Colour(boxColour));
    g.fillRoundedRectangle(box.toFloat(), cornerSize);

    // Title and reason get equal halves, so an odd height leaves one row over: 201 gives 100 and
    // 100.
    const int half = box.getHeight() / 2;
    const juce::Rectangle<int> top(box.getX(), box.getY(), box.getWidth(), half);
    const juce::Rectangle<int> bottom(box.getX(), box.getY() + half, box.getWidth(), half);
    // Keeps the height within the range JUCE fonts accept, even if the skin gives 0.
    g.setFont(textFont.withHeight(juce::jlimit(0.1f, 10000.0f, largeTextHeight)));
    g.setColour(juce::Colours::black);
    // A black copy one pixel right and down, drawn first so the title lies over it as a shadowed
    // text.
    g.drawFittedText(title, top.translated(1, 1), juce::Justification::centredBottom, 2, 0.0f);
    g.setColour(juce::Colour(textColour));
    g.drawFittedText(title, top, juce::Justification::centredBottom, 2, 0.0f);
    g.setFont(textFont.withHeight(juce::jlimit(0.1f, 10000.0f, smallTextHeight)));
    g.drawFittedText(reason, bottom, juce::Justification::centred, 3, 0.0f);
}

void PausedCommContent::invokePause()
{
    // Asynchronous: the command's own enabling decides, and the click's
    // handler has returned before the pause state changes under it.
    if (commands != nullptr)
        commands->invokeDirectly(pauseCommand, true);
}
