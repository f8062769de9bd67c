/*
 * Filters mouse events by button and recolours the caption, passing accepted events to
 * juce::DrawableButton, which turns them into clicks. Each click starts a poll of at most
 * modalPollLimit ticks. The poll compares whether a modal window blocks this button with a flag
 * shared by the instances, and re-evaluates the button's state when the two differ.
 */
#include "widgets/QVSDrawableButton.h"

// Starting at true makes a first poll that finds no block count as a change.
bool QVSDrawableButton::modalBlockSeen = true;

QVSDrawableButton::QVSDrawableButton(const juce::String& componentName, juce::DrawableButton::ButtonStyle style)
    : juce::DrawableButton(componentName, style)
{
}

QVSDrawableButton::~QVSDrawableButton()
{
    stopTimer();
}

bool QVSDrawableButton::acceptsButtons(const juce::ModifierKeys& mods) const
{
    // With both flags on, any press passes; with left alone, the left button must be held.
    if (acceptsLeftClick)
        return mods.isLeftButtonDown() || acceptsRightClick;
    return mods.isRightButtonDown() && acceptsRightClick;
}

void QVSDrawableButton::showCaptionColour(juce::Colour colour)
{
    if (captionLabel != nullptr)
        captionLabel->setColour(juce::Label::textColourId, colour);
}

void QVSDrawableButton::mouseEnter(const juce::MouseEvent& e)
{
    showCaptionColour(buttonLook.captionColourOver);
    juce::DrawableButton::mouseEnter(e);
}

void QVSDrawableButton::mouseExit(const juce::MouseEvent& e)
{
    showCaptionColour(buttonLook.captionColourNormal);
    juce::DrawableButton::mouseExit(e);
}

void QVSDrawableButton::mouseDown(const juce::MouseEvent& e)
{
    // Every press shows it was seen, even one that does not act.
    showCaptionColour(buttonLook.captionColourDown);
    if (acceptsButtons(e.mods))
        juce::DrawableButton::mouseDown(e);
}

void QVSDrawableButton::mouseDrag(const juce::MouseEvent& e)
{
    if (acceptsButtons(e.mods))
        juce::DrawableButton::mouseDrag(e);
}

void QVSDrawableButton::mouseUp(const juce::MouseEvent& e)
{
    if (acceptsButtons(e.mods))
        juce::DrawableButton::mouseUp(e);
}

void QVSDrawableButton::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick && ! acceptsButtons(juce::ModifierKeys::getCurrentModifiersRealtime()))
    {
        // Skips the base handling, so a refused button's click leaves the hover look and no more.
        setState(buttonOver);
        repaint();
        return;
    }
    juce::DrawableButton::focusGained(cause);
}

void QVSDrawableButton::clicked(const juce::ModifierKeys& modifiers)
{
    // 20 polls of 100 ms give about two seconds. JUCE calls clicked before the button's listeners,
    // so polling is already on when one opens a window.
    pollsLeft = modalPollLimit;
    startTimer(modalPollMs);
    juce::DrawableButton::clicked(modifiers);
}

void QVSDrawableButton::timerCallback()
{
    // A click whose listener opened a modal window leaves the button looking
    // pressed; re-evaluating its state once the window blocks it clears that.
    const bool blocked = isCurrentlyBlockedByAnotherModalComponent();
    if (blocked == modalBlockSeen)
    {
        if (--pollsLeft <= 0)
            stopTimer();
        return;
    }
    modalBlockSeen = blocked;
    stopTimer();
    enablementChanged();
}

std::uint16_t QVSDrawableButton::getValue()
{
    const auto state = getState();
    // Hovering counts as 1 too, not just a press.
    return state == buttonOver || state == buttonDown ? 1 : 0;
}

void QVSDrawableButton::setValue(std::uint16_t value, unsigned, const juce::String&)
{
    setState(value != 0 ? buttonDown : buttonNormal);
}

void QVSDrawableButton::refresh()
{
    if (captionLabel != nullptr)
        captionLabel->setText(getDisplayName(), juce::dontSendNotification);
}
