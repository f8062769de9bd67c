#include "dialogs/PausedCommContent.h"

#include "model/UiTextTable.h"

namespace
{
constexpr int32_t textPausedTitle = 77;
constexpr int32_t textPausedReason = 78;

juce::String uiText(int32_t id, const char* fallback)
{
    juce::String text(fallback);
    if (auto* texts = UiTextTable::getInstanceWithoutCreating())
        texts->getText(id, text);
    return text;
}
} // namespace

PausedCommContent::PausedCommContent() = default;

PausedCommContent::~PausedCommContent() = default;

void PausedCommContent::openOverlay(const OverlayOpening&)
{
    setVisible(true);
    setWantsKeyboardFocus(true);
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
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    invokePause();
    return true;
}

void PausedCommContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
    auto box = boxBounds;
    if (box.getX() == 0 && box.getY() == 0)
        box.setCentre(getLocalBounds().getCentre());
    g.setColour(juce::Colour(boxColour));
    g.fillRoundedRectangle(box.toFloat(), 6.0f);

    const int half = box.getHeight() / 2;
    const auto top = box.withHeight(half);
    const auto bottom = box.withTrimmedTop(half);
    const auto large = juce::jlimit(0.1f, 10000.0f, (float) box.getHeight() / 5.0f);
    const auto title = uiText(textPausedTitle, "Communications paused.\nClick to resume...");
    g.setFont(juce::Font(large));
    g.setColour(juce::Colours::black);
    g.drawFittedText(title, top.translated(1, 1), juce::Justification::centredBottom, 2, 0.0f);
    g.setColour(juce::Colour(textColour));
    g.drawFittedText(title, top, juce::Justification::centredBottom, 2, 0.0f);
    g.setFont(juce::Font(large / 3.0f));
    g.drawFittedText(uiText(textPausedReason, "Pausing allows you to operate the KR5 front panel or test a\nconnected "
                                              "Brint-440 without audio gaps, stutters or page flips.\nKR5-Edit will "
                                              "be refreshed when you resume."),
                     bottom, juce::Justification::centred, 3, 0.0f);
}

void PausedCommContent::invokePause()
{
    // Asynchronous: the command's own enabling decides, and the click's
    // handler has returned before the pause state changes under it.
    if (commands != nullptr)
        commands->invokeDirectly(pauseCommand, true);
}
