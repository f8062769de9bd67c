/*
 * Runs a fader whose value lives in the place of its thumb: getValue computes a device value from
 * the thumb's coordinate, and setPosition turns a fraction back into a coordinate. A press or drag
 * is converted to the slider's coordinates, passes through moveThumbTo and leaves as an event if
 * the thumb moved. The wheel moves nothing here; it sends a step event, and the thumb moves when
 * setValue brings a new position. During a drag setValue still updates the text but leaves the
 * thumb under the pointer.
 */
#include "widgets/QVSSliderComponent.h"

#include "midi/TextUtils.h"
#include "skin/ControlStyles.h"
#include "widgets/ReadoutLink.h"
#include "widgets/StyleParts.h"

QVSSliderButton::QVSSliderButton(QVSSliderComponent& sliderOwner)
    : juce::DrawableButton("GridSlider", juce::DrawableButton::ImageStretched), owner(&sliderOwner),
      vertical(sliderOwner.isVertical())
{
}

// JUCE delivers the press to the thumb and not to the slider under it, so it is passed on in the
// slider's coordinates. The slider then handles popup clicks, double clicks and the first move in
// one place.
void QVSSliderButton::mouseDown(const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseDown(e);
    if (owner != nullptr && isEnabled() && owner->isEnabled())
        owner->mouseDown(e.getEventRelativeTo(owner));
}

// Both callers have checked that owner is not null. The event goes out only when the thumb's pixel
// place changed, so a pointer moving past the end of the travel sends nothing more.
void QVSSliderButton::follow(const juce::MouseEvent& e)
{
    const auto at = e.getEventRelativeTo(owner).getPosition();
    if (owner->moveThumbTo(vertical ? at.y : at.x))
        owner->notify(QVSEffectParam::eventValueChanged, false, 0);
}

void QVSSliderButton::mouseDrag(const juce::MouseEvent& e)
{
    if (! isEnabled() || owner == nullptr)
        return;
    // Set before the value goes out, because setValue reads this flag and would otherwise put the
    // thumb back at the reported position in the middle of the drag. A plain press never sets it.
    dragging = true;
    juce::DrawableButton::mouseDrag(e);
    if (owner->isEnabled())
        follow(e);
}

void QVSSliderButton::mouseUp(const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseUp(e);
    if (! dragging || owner == nullptr)
        return;
    if (owner->isEnabled())
        follow(e);
    // Cleared after the last follow, so a setValue that arrives during that notification still
    // leaves the thumb where it was released.
    dragging = false;
}

QVSSliderComponent::QVSSliderComponent(juce::Rectangle<int> withUnits, juce::Rectangle<int> withoutUnits,
                                       juce::Point<int> backgroundAt, juce::Point<int> thumbAt, int travelFrom,
                                       int travelTo, const juce::String& tooltip, bool isVertical,
                                       const juce::Image& backgroundImage, const juce::Image& thumbImage,
                                       const juce::Image& pressedThumbImage)
    : juce::Component("Slider"), vertical(isVertical), sizeWithUnits(withUnits), sizeWithoutUnits(withoutUnits),
      travelMin(travelFrom), travelMax(travelTo), thumbTooltip(tooltip)
{
    background = drawableOf(backgroundImage);
    backgroundRect = {backgroundAt.x, backgroundAt.y, backgroundImage.getWidth(), backgroundImage.getHeight()};
    // This already runs resized when the size changes, which fills in an empty sizeWithUnits. Both
    // sizes must therefore be set by now, as the initialiser list does.
    setBounds(sizeWithoutUnits);
    // Without a valid picture there is no thumb: setPosition and moveThumbTo then do nothing, and
    // getValue reports the fraction 0.
    if (thumbImage.isValid())
    {
        thumb = std::make_unique<QVSSliderButton>(*this);
        const auto normal = drawableOf(thumbImage);
        const auto down = pressedThumbImage.isValid() ? drawableOf(pressedThumbImage) : drawableOf(thumbImage);
        // DrawableButton keeps copies of its own, so the local drawables may go. The normal
        // picture is also given as the disabled one, since JUCE would otherwise fade it on top of
        // the alpha set in enablementChanged.
        thumb->setImages(normal.get(), nullptr, down.get(), normal.get());
        thumb->imageWidth = thumbImage.getWidth();
        thumb->imageHeight = thumbImage.getHeight();
        thumb->setBounds(thumbAt.x, thumbAt.y, thumbImage.getWidth(), thumbImage.getHeight());
        thumb->setTooltip(thumbTooltip);
        addAndMakeVisible(*thumb);
    }
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
}

std::unique_ptr<QVSSliderComponent> QVSSliderComponent::fromStyle(const SliderStyle& style, const SkinManager* skin)
{
    auto slider = std::make_unique<QVSSliderComponent>(
        style.controlBounds.withPosition(0, 0), style.controlBoundsNoUnits.withPosition(0, 0),
        juce::Point<int>(style.positionBackgroundX, style.positionBackgroundY),
        juce::Point<int>(style.knobX, style.knobY), style.knobMinPosition, style.knobMaxPosition, juce::String(),
        style.vertical, style.background, style.knob, style.knob);
    slider->setModifierBackgrounds(style.backgroundModifierOn, style.backgroundModifier,
                                   {style.positionBackgroundX, style.positionBackgroundY});
    // A font size of 0 means no label; labelRect then stays empty, so no name is drawn and hitTest
    // never matches.
    if (style.labelFontSize != 0.0f)
    {
        const auto font = styleFont(skin, style.labelFont);
        slider->setLabel(style.labelTextRect, style.labelTextJustify, &font, style.labelFontColor, style.labelFontSize);
    }
    if (style.fieldFontSize != 0.0f)
    {
        // The callback holds a plain pointer, which stays right when the unique_ptr is returned
        // because the slider object itself does not move.
        slider->readout =
            ReadoutLink::make(style.fieldBounds, style.fieldBackground, styleFont(skin, style.fieldFont),
                              style.fieldFontSize, juce::Colour(style.fieldFontColor), style.fieldTextJustify,
                              style.fieldTextRect, [s = slider.get()](Event event) { s->readoutEvent(event); });
        slider->addAndMakeVisible(*slider->readout);
    }
    return slider;
}

// Sequencer sliders are always vertical and use one size with or without a unit. They get no
// readout, so Return is not handled and getNumericValue stays 0.
std::unique_ptr<QVSSliderComponent> QVSSliderComponent::fromStyle(const SequencerSliderStyle& style,
                                                                  const SkinManager* skin)
{
    const auto size = style.controlBounds.withPosition(0, 0);
    auto slider = std::make_unique<QVSSliderComponent>(
        size, size, juce::Point<int>(style.positionBackgroundX, style.positionBackgroundY),
        juce::Point<int>(style.knobX, style.knobY), style.knobMinPosition, style.knobMaxPosition, juce::String(), true,
        style.background, style.sliderBtn, style.sliderBtn);
    const auto font = styleFont(skin, style.labelFont);
    slider->setLabel(style.labelTextRect, style.labelTextJustify, &font, style.labelFontColor, style.labelFontSize);
    return slider;
}

// A missing picture gives an empty rectangle, which paint replaces with the background's area.
void QVSSliderComponent::setModifierBackgrounds(const juce::Image& on, const juce::Image& off, juce::Point<int> at)
{
    backgroundModifierOn = drawableOf(on);
    backgroundModifierOnRect = {at.x, at.y, on.getWidth(), on.getHeight()};
    backgroundModifier = drawableOf(off);
    backgroundModifierRect = {at.x, at.y, off.getWidth(), off.getHeight()};
}

void QVSSliderComponent::setLabel(juce::Rectangle<int> area, int justification, const juce::Font* font,
                                  juce::uint32 colour, float fontHeight)
{
    // The slider's size is read once, here, so a later change of size does not alter the label. In
    // a slider of 60 by 200, an area of width 0 and height 16 becomes 60 by 16.
    labelRect = area.withWidth(area.getWidth() == 0 ? getWidth() : area.getWidth())
                    .withHeight(area.getHeight() == 0 ? getHeight() : area.getHeight());
    labelFont = font != nullptr ? *font : juce::Font();
    labelColour = colour;
    labelFontHeight = fontHeight;
    labelJustification = justification;
}

void QVSSliderComponent::setPosition(float fraction)
{
    if (thumb == nullptr)
        return;
    fraction = juce::jlimit(0.0f, 1.0f, fraction);
    const auto span = (float) (travelMax - travelMin);
    // A vertical thumb has its full value at the top, so the fraction is subtracted from
    // travelMax. With a travel of 10 to 110, the fraction 0.25 gives y = 85 when vertical and x =
    // 35 when horizontal.
    if (vertical)
        thumb->setTopLeftPosition(thumb->getX(), (int) ((float) travelMax - fraction * span));
    else
        thumb->setTopLeftPosition((int) (fraction * span + (float) travelMin), thumb->getY());
}

bool QVSSliderComponent::moveThumbTo(int coordinate)
{
    if (thumb == nullptr)
        return false;
    const auto offset = vertical ? thumb->grabOffsetY : thumb->grabOffsetX;
    const auto half = offset != -1 ? offset : (vertical ? thumb->getHeight() : thumb->getWidth()) / 2;
    // The travel limits are for the thumb's top left corner, so they are shifted by the grab
    // offset to compare them with the pointer. With a travel of 10 to 110 and a thumb 20 high, the
    // range is 20 to 120; a pointer at 45 gives 0.75 and y = 35, which puts the thumb's middle at
    // 45.
    const auto low = travelMin + half, high = travelMax + half;
    auto fraction = 0.0f;
    // An empty or reversed travel would divide by zero or break the limits, so the fraction stays
    // 0.
    if (high > low)
    {
        const auto p = juce::jlimit(low, high, coordinate);
        fraction = vertical ? (float) (high - p) / (float) (high - low) : (float) (p - low) / (float) (high - low);
    }
    const auto before = thumb->getPosition();
    setPosition(fraction);
    return thumb->getPosition() != before;
}

void QVSSliderComponent::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (e.mods.isPopupMenu())
    {
        notify(popupOpensModifierEditor() && isModifierAssignable() ? eventOpenModifierEditor : eventPopupClick, false,
               0);
        return;
    }
    const auto at = e.getEventRelativeTo(this).getPosition();
    // The first press of a double click has already been handled as a single one and may have
    // moved the thumb; the second only asks for the caption action.
    if (e.getNumberOfClicks() >= 2)
    {
        notify(eventCaptionAction, false, 0);
        return;
    }
    const bool onThumb = thumb != nullptr && thumb->getBounds().contains(at);
    if ((backgroundRect.contains(at) || onThumb) && moveThumbTo(vertical ? at.y : at.x))
        notify(eventValueChanged, false, 0);
}

void QVSSliderComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isEnabled() && isWheelEnabled())
        notify(wheelStepEvent(wheel, e.mods), false, 0);
    // The base class hands the wheel event on to the parent, whether or not a step was sent.
    juce::Component::mouseWheelMove(e, wheel);
}

bool QVSSliderComponent::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    // Returning false lets JUCE offer the key to the parent component, so Return is used up only
    // when there is a readout to open.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (readout == nullptr)
            return false;
        readout->showEditor();
        return true;
    }
    return handleStepAndModifierKeys(key);
}

void QVSSliderComponent::focusGained(FocusChangeType cause)
{
    // Focus given by a call from code does not count as the user selecting the slider.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        notify(eventSelected, false, 0);
}

void QVSSliderComponent::enablementChanged()
{
    if (readout != nullptr)
        readout->setEnabled(isEnabled());
    setAlpha(isEnabled() ? getEnabledAlpha() : getDisabledAlpha());
}

void QVSSliderComponent::resized()
{
    // A size that the style left empty takes the first real size the slider gets, and later
    // changes leave it as it is.
    for (auto* size : {&sizeWithUnits, &sizeWithoutUnits})
        if (size->getWidth() < 1 || size->getHeight() < 1)
            *size = getBounds().withZeroOrigin();
}

void QVSSliderComponent::unitChanged()
{
    // Unit id 0 stands for no unit.
    const auto& size = getUnitId() != 0 ? sizeWithUnits : sizeWithoutUnits;
    setSize(size.getWidth(), size.getHeight());
    ReadoutLink::passUnit(readout.get(), getUnitText());
    repaint();
}

std::uint16_t QVSSliderComponent::getValue()
{
    auto fraction = 0.0f;
    const auto span = travelMax - travelMin;
    // The inverse of setPosition: with a travel of 10 to 110, a vertical thumb at y = 35 gives
    // 0.75. The check on span avoids a division by zero.
    if (thumb != nullptr && span >= 1)
        fraction = vertical ? (float) (travelMax - thumb->getY()) / (float) span
                            : (float) (thumb->getX() - travelMin) / (float) span;
    return fractionToDeviceValue(fraction);
}

void QVSSliderComponent::setValue(std::uint16_t, unsigned position, const juce::String& text)
{
    // The place comes from position; the raw value is ignored. A text-only update changes the
    // readout and the tooltip but not the thumb.
    if ((thumb == nullptr || ! thumb->dragging) && ! isTextOnlyUpdate())
        setPosition(positionToFraction(position));
    if (readout != nullptr)
    {
        numericValue = (float) parseDecimal(text, 0.0);
        readout->setText(text);
    }
    // Must follow setText, because the tooltip takes its value text from the readout.
    updateTooltip();
}

void QVSSliderComponent::updateTooltip()
{
    juce::StringArray keys{stepKeysHint()};
    if (readout != nullptr)
        keys.add("Return: type a value");
    if (isModifierAssignable())
        keys.add("M: modifier");
    const auto tip = parameterTooltip(readout != nullptr ? readout->getText() : juce::String(), keys);
    if (readout != nullptr)
        readout->setTooltip(tip);
    if (thumb != nullptr && thumbTooltip.isEmpty())
        thumb->setTooltip(tip);
}

bool QVSSliderComponent::isEditing()
{
    return ReadoutLink::isEditing(readout.get());
}

void QVSSliderComponent::cancelEditing()
{
    ReadoutLink::cancelEditing(readout.get());
}

void QVSSliderComponent::readoutEvent(Event event)
{
    // Stored before the event goes out, so a listener that asks getNumericValue gets the typed
    // number. Other readout events stop here.
    if (event == eventTextCommitted)
        numericValue = readout->getNumericValue();
    if (event == eventSelected || event == eventTextCommitted)
        notify(event, false, 0);
}

// Answers for the label rectangle alone, not for the track or the thumb. The event may come from
// another component, hence the conversion.
bool QVSSliderComponent::hitTest(const juce::MouseEvent& event)
{
    return labelRect.contains(event.getEventRelativeTo(this).getPosition());
}

void QVSSliderComponent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    if (thumb != nullptr)
    {
        // The thumb and the readout keep scale factors of their own, so the slider's factor must
        // be handed over before they apply it.
        thumb->setScaleFactor(scaleFactor);
        thumb->applyScale(apply);
    }
    if (auto* scaled = dynamic_cast<QVSResizableComponent*>(readout.get()))
    {
        scaled->setScaleFactor(scaleFactor);
        scaled->applyScale(apply);
    }
}

void QVSSliderComponent::paint(juce::Graphics& g)
{
    const auto opacity = getAlpha();
    if (isModifierAssignable())
    {
        auto* picture = isModifierAttached() ? backgroundModifierOn.get() : backgroundModifier.get();
        // An assignable slider without a picture for its modifier state falls back to the plain
        // background.
        if (picture == nullptr)
            picture = background.get();
        const auto area = backgroundModifierOnRect.isEmpty() ? backgroundRect : backgroundModifierOnRect;
        if (picture != nullptr)
            picture->drawWithin(g, area.toFloat(), juce::RectanglePlacement::stretchToFit, opacity);
    }
    else if (background != nullptr)
        background->drawWithin(g, backgroundRect.toFloat(), juce::RectanglePlacement::stretchToFit, opacity);

    // The limit keeps the font height above zero even when the style gives 0.
    g.setFont(labelFont.withHeight(juce::jlimit(0.1f, 10000.0f, labelFontHeight)));
    g.setColour(juce::Colour(labelColour));
    g.drawFittedText(getDisplayName(), labelRect, juce::Justification(labelJustification), 2, 1.0f);
}
