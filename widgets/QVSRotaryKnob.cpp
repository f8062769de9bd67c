/*
 * Turns drags, wheel steps, keys and clicks on a knob into events for its owner and paints the
 * pointer at the current angle. A drag changes the angle first and then notifies, so the owner can
 * read the new value back through getValue. Values from outside come in through setValue and
 * setPosition, which normally leave the pointer alone during a drag but still update the text. The
 * caption, the readout and the optional global mix button are children whose events are led back
 * into the knob.
 */
#include "widgets/QVSRotaryKnob.h"

#include "skin/ControlStyles.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/ReadoutLink.h"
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

    // A zero width or height means the knob's own size, so setSize must have run already. In a
    // knob 80 wide, a label rectangle of width 0 becomes 80 wide.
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
    captionLabel->look().maxLineCount = 2;
    addAndMakeVisible(*captionLabel);

    buildReadout(style.fieldBounds, style.fieldBackground, styleFont(skin, style.fieldFont), style.fieldFontSize,
                 juce::Colour(style.fieldFontColor), style.fieldTextJustify, style.fieldMinHorzScaling,
                 style.fieldTextRect);

    background = style.background;
    backgroundRect = style.backgroundRect;
    disableByPrefix = true;
}

QVSRotaryKnob::~QVSRotaryKnob()
{
    // The listeners are taken off while the children still exist. The caption is made by the
    // constructor, but the global mix button may never have been added.
    captionLabel->removeMouseListener(this);
    if (globalMixButton != nullptr)
        globalMixButton->removeListener(this);
}

void QVSRotaryKnob::buildReadout(juce::Rectangle<int> bounds, const juce::Image& backgroundImage,
                                 const juce::Font& font, float fontHeight, juce::Colour textColour, int justification,
                                 float minHorizontalScale, juce::Rectangle<int> textRect)
{
    ReadoutSettings settings;
    settings.bounds = bounds;
    settings.background = backgroundImage;
    settings.backgroundColour = juce::Colours::transparentBlack;
    settings.font = font;
    settings.fontHeight = fontHeight;
    settings.textColour = textColour;
    settings.justification = justification;
    settings.minHorizontalScale = minHorizontalScale;
    settings.textRect = textRect;
    createReadout(settings);
}

void QVSRotaryKnob::createReadout(const ReadoutSettings& settings)
{
    // The old readout has to leave the child list before the assignment below replaces it.
    if (readout != nullptr)
        removeChildComponent(readout.get());
    readout =
        ReadoutLink::make(settings.bounds, settings.background, settings.font, settings.fontHeight, settings.textColour,
                          settings.justification, settings.textRect, [this](Event event) { readoutEvent(event); });
    readout->look().minHorizontalScale = settings.minHorizontalScale;
    // A readout shown only while editing starts hidden, and openReadoutEditor reveals it.
    // addChildComponent keeps that choice, where addAndMakeVisible would override it.
    readout->setVisible(! settings.showOnlyWhileEditing);
    addChildComponent(*readout);
}

void QVSRotaryKnob::addGlobalMixButton(std::int16_t slot, const KnobStyle& style)
{
    setGlobalMixSlot(slot);
    // Calling this again replaces the button, so the old one is detached first.
    if (globalMixButton != nullptr)
    {
        globalMixButton->removeListener(this);
        removeChildComponent(globalMixButton.get());
    }
    globalMixButton = std::make_unique<QVSDrawableButton>("Global Mix", juce::DrawableButton::ImageStretched);
    const auto up = drawableOf(style.globalMixImageUp);
    const auto over = drawableOf(style.globalMixImageOver);
    // The first four pictures are for the off state (normal, over, down, disabled) and the last
    // four for the on state, which uses the over picture throughout. JUCE keeps its own copies, so
    // the local drawables may go out of scope.
    globalMixButton->setImages(up.get(), over.get(), over.get(), up.get(), over.get(), over.get(), over.get(),
                               over.get());
    globalMixButton->setBounds(style.globalMixRect);
    globalMixButton->setClickingTogglesState(true);
    globalMixButton->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    // Keeps the button above siblings added later, such as a rebuilt readout.
    globalMixButton->setAlwaysOnTop(true);
    globalMixButton->addListener(this);
    addAndMakeVisible(*globalMixButton);
}

void QVSRotaryKnob::applyTrackingSetting(int knobTracking)
{
    // Setting 2 selects mode 1, where the pointer follows the mouse around the centre, and setting
    // 1 selects mode 0, where straight travel turns it. Other settings keep the current mode.
    if (knobTracking == 2)
        trackingMode = 1;
    else if (knobTracking == 1)
        trackingMode = 0;
}

bool QVSRotaryKnob::openReadoutEditor()
{
    if (readout == nullptr || ! readoutInteractive)
        return false;
    // The readout may have been created hidden, so it is shown before its editor opens.
    readout->setVisible(true);
    readout->showEditor();
    return true;
}

void QVSRotaryKnob::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        notify(popupOpensModifierEditor() && isModifierAssignable() ? eventOpenModifierEditor : eventPopupClick, false,
               0);
        return;
    }
    // A caption press never starts a drag: one click selects, and further clicks ask for the
    // caption action.
    if (e.eventComponent == captionLabel.get())
    {
        notify(e.getNumberOfClicks() > 1 ? eventCaptionAction : eventSelected, false, 0);
        return;
    }
    if (e.getNumberOfClicks() >= 2)
    {
        // A double click with the caption chord held acts like a double click on the caption;
        // without it, the readout's editor opens.
        if (chordHeld(getCaptionChord(), e.mods))
            notify(eventCaptionAction, false, 0);
        else
            openReadoutEditor();
        return;
    }
    const auto position = e.getEventRelativeTo(this).getPosition();
    // Only a press on the knob top starts a drag. The position and angle saved here are what
    // dragCandidate measures from.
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
    // The chord swaps modes 0 and 1 while it is held, without changing the stored mode.
    if (chordHeld(getDragModeChord(), keys))
        mode = mode == 0 ? 1 : (mode == 1 ? 0 : mode);
    if (mode != 1)
    {
        // Right and up both turn the knob clockwise. Moving 30 pixels right and 30 up is a travel
        // of 60, which adds 1.5 * 60 / 180 = 0.5 radians, or about 0.033 with the fine chord.
        const auto sensitivity = chordHeld(getFineCoarseChord(), keys) ? 0.1f : 1.5f;
        const auto travel = (position.x - pressPosition.x) + (pressPosition.y - position.y);
        return dragStartAngle + sensitivity * (float) travel / 180.0f;
    }
    const auto dx = position.x - getWidth() / 2;
    const auto dy = position.y - getHeight() / 2;
    // Too near the centre to tell a direction.
    if (dx * dx + dy * dy < 26)
        return 0.0f;
    const auto pi = juce::MathConstants<float>::pi;
    // With these arguments 0 points straight up and angles grow clockwise: a mouse to the right
    // gives pi / 2, and one to the left gives -pi / 2, which the loop turns into 3 pi / 2.
    auto candidate = std::atan2((float) dx, (float) -dy);
    while (candidate < 0.0f)
        candidate += 2.0f * pi;
    // Unwrapped against the last angle, so crossing the bottom runs into an
    // end stop instead of jumping to the other end.
    if (std::abs(candidate - dragStartAngle) > pi)
        candidate += candidate >= dragStartAngle ? -2.0f * pi : 2.0f * pi;
    // The result may lie outside the knob's range; mouseDrag clamps it. From a last angle of 5.5,
    // a raw 0.5 becomes about 6.78 and so runs towards the upper stop.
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
    // Angle and reference point move together, so each step is measured from the last accepted
    // one. Pressing or releasing the fine chord in mid drag therefore causes no jump.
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
    if (isEnabled() && isWheelEnabled())
        notify(wheelStepEvent(wheel, e.mods), false, 0);
    // Passed on even when the knob is disabled or its wheel is off, so a parent can still react to
    // the wheel.
    juce::Component::mouseWheelMove(e, wheel);
}

bool QVSRotaryKnob::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    // Without a readout that takes typing this returns false, and the key stays available to the
    // parents.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return openReadoutEditor();
    const auto c = key.getTextCharacter();
    // Ctrl+G and its kin are the editor's commands, not the button's.
    if ((c == 'G' || c == 'g') && ! key.getModifiers().isCommandDown())
    {
        if (globalMixButton == nullptr)
            return false;
        // This goes through the button as a click, so its toggle state flips and buttonClicked
        // sends the event.
        globalMixButton->triggerClick();
        return true;
    }
    return handleStepAndModifierKeys(key);
}

void QVSRotaryKnob::focusGained(FocusChangeType cause)
{
    // Focus that code grabs directly sends no selection event.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        notify(eventSelected, false, 0);
}

void QVSRotaryKnob::enablementChanged()
{
    // A readout that takes no typing keeps the enabled state it has.
    if (readout != nullptr && readoutInteractive)
        readout->setEnabled(isEnabled());
    setAlpha(isEnabled() ? getEnabledAlpha() : getDisabledAlpha());
}

void QVSRotaryKnob::setPosition(float fraction, const juce::String& text)
{
    // A value arriving in mid drag must not pull the pointer away from the mouse, and a text-only
    // update has no position to show. An attached modifier moves the pointer regardless. Text,
    // enablement and tooltip are handled below in every case.
    if (isModifierAttached() || (! dragging && ! isTextOnlyUpdate()))
    {
        // If the range ran from 0.5 to 5.5, a fraction of 0.25 would give 1.75. Fractions outside
        // 0 to 1 stop at the ends.
        const auto newAngle = minAngle + (maxAngle - minAngle) * juce::jlimit(0.0f, 1.0f, fraction);
        if (newAngle != angle)
        {
            angle = newAngle;
            repaint();
        }
    }
    // The text decides in both directions: a leading prefix character disables the knob, and text
    // without it enables the knob again, overriding an earlier setEnabled.
    if (disableByPrefix)
        setEnabled(! text.startsWithChar((juce::juce_wchar) prefixCharacter));
    if (readout != nullptr)
        readout->setText(text);
    // Comes after the readout has its new text, because the tip quotes it.
    updateTooltip();
}

// The caption and the readout cover most of the knob, so they carry the
// same tip.
void QVSRotaryKnob::updateTooltip()
{
    juce::StringArray keys{stepKeysHint()};
    if (readout != nullptr && readoutInteractive)
        keys.add("Return: type a value");
    if (isModifierAssignable())
        keys.add("M: modifier");
    if (globalMixButton != nullptr)
        keys.add("G: Global Mix");
    const auto tip = parameterTooltip(readout != nullptr ? readout->getText() : juce::String(), keys);
    // setPosition comes through here on every update, so an unchanged tip ends the work early.
    if (tip == getTooltip())
        return;
    setTooltip(tip);
    captionLabel->setTooltip(tip);
    // A readout that takes no typing keeps the reason its owner gave.
    if (readout != nullptr && readoutInteractive)
        readout->setTooltip(tip);
}

void QVSRotaryKnob::setValue(std::uint16_t, unsigned position, const juce::String& text)
{
    setPosition(positionToFraction(position), text);
}

std::uint16_t QVSRotaryKnob::getValue()
{
    // Equal end angles would divide by zero, so they count as fraction 0.
    const auto fraction = maxAngle == minAngle ? 0.0f : (angle - minAngle) / (maxAngle - minAngle);
    return fractionToDeviceValue(fraction);
}

float QVSRotaryKnob::getNumericValue()
{
    // The number comes from the readout's binding, not from the angle, and is 0 if there is no
    // binding.
    auto* binding = ReadoutLink::bindingOf(readout.get());
    return binding != nullptr ? binding->getNumericValue() : 0.0f;
}

std::uint16_t QVSRotaryKnob::getSecondaryValue()
{
    return globalMixButton != nullptr && globalMixButton->getToggleState() ? 1 : 0;
}

void QVSRotaryKnob::setSecondaryButtonState(bool state)
{
    // Sent without notification, so a state set from outside does not come back as
    // eventSecondaryAction.
    if (globalMixButton != nullptr)
        globalMixButton->setToggleState(state, juce::dontSendNotification);
}

QVSEffectParam* QVSRotaryKnob::getSecondaryButton()
{
    return dynamic_cast<QVSEffectParam*>(globalMixButton.get());
}

void QVSRotaryKnob::cancelEditing()
{
    ReadoutLink::cancelEditing(readout.get());
}

bool QVSRotaryKnob::isEditing()
{
    return ReadoutLink::isEditing(readout.get());
}

void QVSRotaryKnob::unitChanged()
{
    ReadoutLink::passUnit(readout.get(), getUnitText());
    repaint();
}

void QVSRotaryKnob::readoutEvent(Event event)
{
    // Other readout events stop here and do not reach the knob's owner.
    if (event == eventSelected || event == eventTextCommitted)
        notify(event, false, 0);
}

void QVSRotaryKnob::buttonClicked(juce::Button* button)
{
    if (button == globalMixButton.get())
        notify(eventSecondaryAction, false, 0);
}

void QVSRotaryKnob::refresh()
{
    captionLabel->setText(getDisplayName(), juce::dontSendNotification);
    updateTooltip();
}

void QVSRotaryKnob::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    captionLabel->setScaleFactor(scaleFactor);
    captionLabel->applyScale(apply);
    // Either pointer may be null; the cast then gives null too, and that child is skipped.
    for (auto* child : {(juce::Component*) readout.get(), (juce::Component*) globalMixButton.get()})
        if (auto* scaled = dynamic_cast<QVSResizableComponent*>(child))
        {
            scaled->setScaleFactor(scaleFactor);
            scaled->applyScale(apply);
        }
}

juce::AffineTransform QVSRotaryKnob::pointerTransform(juce::Rectangle<float> picture) const
{
    // The order matters: the picture turns about its own centre in its own pixels, then is
    // stretched to knobTopRect and moved there. For a 200 by 200 picture and a 50 by 50 rectangle
    // at (10, 5), the centre goes from (100, 100) to (25, 25) to (35, 30) at any angle.
    return juce::AffineTransform::rotation(angle, picture.getWidth() / 2.0f, picture.getHeight() / 2.0f)
        .scaled((float) knobTopRect.getWidth() / picture.getWidth(),
                (float) knobTopRect.getHeight() / picture.getHeight())
        .translated((float) knobTopRect.getX(), (float) knobTopRect.getY());
}

void QVSRotaryKnob::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, backgroundRect.toFloat());
    // A knob that can take a modifier shows the modifier pictures instead of its usual base and
    // top, hence the early return.
    if (isModifierAssignable())
    {
        const auto& modifierBackground = isModifierAttached() ? backgroundModifierOn : backgroundModifier;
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
        // pointerTransform divides by the picture's width and height, so an empty drawing must not
        // reach it.
        if (! picture.isEmpty())
            knobTop->draw(g, opacity, pointerTransform(picture));
    }
}
