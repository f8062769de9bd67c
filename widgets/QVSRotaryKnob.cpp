#include "widgets/QVSRotaryKnob.h"

#include "skin/ControlStyles.h"
#include "widgets/StyleParts.h"

#include <cmath>

QVSRotaryKnob::QVSRotaryKnob(const KnobStyle& style, const SkinManager* skin)
{
    setSize(style.controlBounds.getWidth(), style.controlBounds.getHeight());
    knobBase = drawableOf(style.knobBase);
    knobBaseRect = style.knobBaseRect;
    knobTop = drawableOf(style.knobTop);
    knobTopRect = style.knobTopRect;
    backgroundModifierOn = style.backgroundModifierOn;
    backgroundModifier = style.backgroundModifier;
    knobTopModifier = style.knobTopModifier;
    modifierRect = style.modifierRect;
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);

    auto labelRect = style.labelTextRect;
    if (labelRect.getWidth() == 0)
        labelRect.setWidth(getWidth());
    if (labelRect.getHeight() == 0)
        labelRect.setHeight(getHeight());
    captionLabel = std::make_unique<QVSLabelComponent>(
        labelRect.getX(), labelRect.getY(), labelRect.getWidth(), labelRect.getHeight(), "Label", style.labelFontSize,
        juce::String(), styleFont(skin, style.labelFont), style.labelFontColor,
        juce::Justification(style.labelTextJustify));
    // Its presses reach mouseDown with the label as event component.
    captionLabel->addMouseListener(this, false);
    captionLabel->setMinimumHorizontalScale(1.0f);
    captionLabel->setBorderSize({});
    captionLabel->maxLineCount = 2;
    addAndMakeVisible(*captionLabel);

    background = style.background;
    backgroundRect = style.backgroundRect;
    disableByPrefix = true;
}

QVSRotaryKnob::~QVSRotaryKnob()
{
    captionLabel->removeMouseListener(this);
}

void QVSRotaryKnob::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        notify(popupOpensModifierEditor && modifierAssignable ? eventOpenModifierEditor : eventPopupClick, false, 0);
        return;
    }
    if (e.eventComponent == captionLabel.get())
    {
        notify(e.getNumberOfClicks() > 1 ? eventCaptionAction : eventSelected, false, 0);
        return;
    }
    if (e.getNumberOfClicks() >= 2)
    {
        if (chordHeld(captionChord, e.mods))
            notify(eventCaptionAction, false, 0);
        return;
    }
    const auto position = e.getEventRelativeTo(this).getPosition();
    if (knobTopRect.contains(position))
    {
        dragging = true;
        pressPosition = position;
        dragStartAngle = angle;
    }
}

float QVSRotaryKnob::dragCandidate(juce::Point<int> position, juce::ModifierKeys keys) const
{
    auto mode = trackingMode;
    if (chordHeld(dragModeChord, keys))
        mode = mode == 0 ? 1 : (mode == 1 ? 0 : mode);
    if (mode != 1)
    {
        const auto sensitivity = chordHeld(fineCoarseChord, keys) ? 0.1f : 1.5f;
        const auto travel = (position.x - pressPosition.x) + (pressPosition.y - position.y);
        return dragStartAngle + sensitivity * (float) travel / 180.0f;
    }
    const auto dx = position.x - getWidth() / 2;
    const auto dy = position.y - getHeight() / 2;
    // Too near the centre to tell a direction.
    if (dx * dx + dy * dy < 26)
        return 0.0f;
    const auto pi = juce::MathConstants<float>::pi;
    auto candidate = std::atan2((float) dx, (float) -dy);
    while (candidate < 0.0f)
        candidate += 2.0f * pi;
    // Unwrapped against the last angle, so crossing the bottom runs into an
    // end stop instead of jumping to the other end.
    if (std::abs(candidate - dragStartAngle) > pi)
        candidate += candidate >= dragStartAngle ? -2.0f * pi : 2.0f * pi;
    return candidate;
}

void QVSRotaryKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragging)
        return;
    const auto position = e.getEventRelativeTo(this).getPosition();
    const auto result = juce::jlimit(minAngle, maxAngle, dragCandidate(position, e.mods));
    // Travel beyond an end stop keeps the reference point, so it must be
    // undone before the knob moves back.
    if (result == angle)
        return;
    angle = dragStartAngle = result;
    pressPosition = position;
    notify(eventValueChanged, false, 0);
    repaint();
}

void QVSRotaryKnob::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
}

void QVSRotaryKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The caption's wheel events arrive twice: as its listener and through
    // the parent chain.
    const auto time = e.eventTime.toMilliseconds();
    if (time == lastWheelEventTime)
        return;
    lastWheelEventTime = time;
    if (isEnabled() && wheelEnabled)
        notify(wheelStepEvent(wheel, e.mods), false, 0);
    juce::Component::mouseWheelMove(e, wheel);
}

bool QVSRotaryKnob::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    return handleStepAndModifierKeys(key);
}

void QVSRotaryKnob::focusGained(FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        notify(eventSelected, false, 0);
}

void QVSRotaryKnob::enablementChanged()
{
    setAlpha(isEnabled() ? enabledAlpha : disabledAlpha);
}

void QVSRotaryKnob::setPosition(float fraction, const juce::String& text)
{
    if (modifierAttached || (! dragging && ! textOnlyUpdate))
    {
        const auto newAngle = minAngle + (maxAngle - minAngle) * juce::jlimit(0.0f, 1.0f, fraction);
        if (newAngle != angle)
        {
            angle = newAngle;
            repaint();
        }
    }
    if (disableByPrefix)
        setEnabled(! text.startsWithChar((juce::juce_wchar) prefixCharacter));
}

void QVSRotaryKnob::setValue(std::uint16_t, unsigned position, const juce::String& text)
{
    setPosition(positionToFraction(position), text);
}

std::uint16_t QVSRotaryKnob::getValue()
{
    const auto fraction = maxAngle == minAngle ? 0.0f : (angle - minAngle) / (maxAngle - minAngle);
    return fractionToDeviceValue(fraction);
}

void QVSRotaryKnob::refresh()
{
    captionLabel->setText(displayName, juce::dontSendNotification);
}

void QVSRotaryKnob::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    captionLabel->scaleFactor = scaleFactor;
    captionLabel->applyScale(apply);
}

juce::AffineTransform QVSRotaryKnob::pointerTransform(juce::Rectangle<float> picture) const
{
    return juce::AffineTransform::rotation(angle, picture.getWidth() / 2.0f, picture.getHeight() / 2.0f)
        .scaled((float) knobTopRect.getWidth() / picture.getWidth(),
                (float) knobTopRect.getHeight() / picture.getHeight())
        .translated((float) knobTopRect.getX(), (float) knobTopRect.getY());
}

void QVSRotaryKnob::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, backgroundRect.toFloat());
    if (modifierAssignable)
    {
        const auto& modifierBackground = modifierAttached ? backgroundModifierOn : backgroundModifier;
        if (modifierBackground.isValid())
            g.drawImage(modifierBackground, modifierRect.toFloat());
        if (knobTopModifier.isValid())
            g.drawImageTransformed(knobTopModifier, pointerTransform(knobTopModifier.getBounds().toFloat()));
        return;
    }
    const auto opacity = getAlpha();
    if (knobBase != nullptr)
        knobBase->drawWithin(g, knobBaseRect.toFloat(), juce::RectanglePlacement::stretchToFit, opacity);
    if (knobTop != nullptr)
    {
        const auto picture = knobTop->getDrawableBounds();
        if (! picture.isEmpty())
            knobTop->draw(g, opacity, pointerTransform(picture));
    }
}
