/*
 * Keeps an on/off state, shows it as one of two pictures with up to three labels, and reports
 * changes made by mouse or keys. User input ends in flip, which changes the state and then sends
 * eventClicked; setValue changes the state from outside and sends nothing. Both directions go
 * through the inverted option, so the shown state and the reported value can be opposites. The
 * clickable flag and the toggle options decide which input counts and which keys the tooltip
 * names.
 */
#include "widgets/QVSToggleButton.h"

QVSToggleButton::QVSToggleButton(juce::Rectangle<int> bounds, int buttonX, int buttonY, juce::Image off,
                                 juce::Image onPicture)
    : QVSButtonBase("QVSToggleButton"), offImage(std::move(off)), onImage(std::move(onPicture))
{
    // Bounds without a real size take the off picture's, at 0, 0. The parameter off has been moved
    // from, so offImage must be read here.
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        bounds = offImage.isValid() ? offImage.getBounds() : juce::Rectangle<int>();
    setBounds(bounds);
    // The off picture sets the drawn size, then the on picture, then the component itself; the
    // last case needs setBounds to have run. An on picture of another size is stretched to the
    // same rectangle.
    const auto& sizeFrom = offImage.isValid() ? offImage : onImage;
    toggleLook.buttonRect = sizeFrom.isValid()
                                ? juce::Rectangle<int>(buttonX, buttonY, sizeFrom.getWidth(), sizeFrom.getHeight())
                                : juce::Rectangle<int>(buttonX, buttonY, getWidth(), getHeight());
}

// Fills the first label, whose text refresh later replaces with the parameter's display name. A
// null font keeps the one already set. The area also counts in hitTest.
void QVSToggleButton::setLabel(juce::Rectangle<int> area, int justification, const juce::Font* font,
                               juce::uint32 colour, const juce::String& text, float fontHeight)
{
    auto& label = toggleLook.labels[0];
    label.area = area.withWidth(area.getWidth() == 0 ? getWidth() : area.getWidth())
                     .withHeight(area.getHeight() == 0 ? getHeight() : area.getHeight());
    label.text = text;
    if (font != nullptr)
        label.font = *font;
    label.colour = colour;
    label.fontHeight = fontHeight;
    label.justification = justification;
}

void QVSToggleButton::setStateColours(juce::uint32 off, juce::uint32 over, juce::uint32 down, juce::uint32 onColour)
{
    for (auto* label : {&toggleLook.labels[0], &toggleLook.labels[1]})
    {
        label->offColour = off;
        label->overColour = over;
        label->downColour = down;
        label->onColour = onColour;
        label->stateColours = true;
    }
    repaint();
}

void QVSToggleButton::useStyledKeys()
{
    toggleOptions.arrowKeysToggle = true;
    toggleOptions.returnToggles = true;
    toggleOptions.spaceToggles = false;
    setWantsKeyboardFocus(true);
}

// With leftClickActs the left button passes, and rightClickActs lets the others through too.
// Without it, only the right button can pass, and only if rightClickActs is set.
bool QVSToggleButton::passesButtonFilter(const juce::MouseEvent& e) const
{
    if (toggleOptions.leftClickActs)
        return e.mods.isLeftButtonDown() || toggleOptions.rightClickActs;
    return e.mods.isRightButtonDown() && toggleOptions.rightClickActs;
}

void QVSToggleButton::repaintIfStateColoured()
{
    // Hover and press affect nothing but state-coloured labels in the drawing, so other buttons
    // skip the repaint.
    if (toggleLook.labels[0].stateColours || toggleLook.labels[1].stateColours || toggleLook.labels[2].stateColours)
        repaint();
}

void QVSToggleButton::flip()
{
    // The state changes before the event goes out, so a listener calling getValue reads the new
    // one. If it answers with setValue for the same state, that call returns early.
    on = ! on;
    updateTooltip();
    repaint();
    notify(eventClicked, false, 0);
}

void QVSToggleButton::updateTooltip()
{
    juce::StringArray keys;
    // A button that can't be clicked shows its state but names no keys. After useStyledKeys a
    // clickable one shows "Return, Up/Down: switch".
    if (clickable)
    {
        juce::StringArray switches;
        if (toggleOptions.spaceToggles)
            switches.add("Space");
        if (toggleOptions.returnToggles)
            switches.add("Return");
        if (toggleOptions.arrowKeysToggle)
            switches.add("Up/Down");
        if (! switches.isEmpty())
            keys.add(switches.joinIntoString(", ") + ": switch");
        if (isModifierAssignable())
            keys.add("M: modifier");
    }
    setTooltip(parameterTooltip(on ? "On" : "Off", keys));
}

void QVSToggleButton::mouseEnter(const juce::MouseEvent&)
{
    setHovered(true);
    repaintIfStateColoured();
}

void QVSToggleButton::mouseExit(const juce::MouseEvent&)
{
    setHovered(false);
    repaintIfStateColoured();
}

void QVSToggleButton::mouseDown(const juce::MouseEvent& e)
{
    if (! passesButtonFilter(e))
        return;
    // The press is recorded before the enabled check, so the label colours follow it on a disabled
    // button too. mouseUp clears it under the same filter.
    setPressed(true);
    repaintIfStateColoured();
    if (! isEnabled() || ! clickable)
        return;
    // Needs the caption chord as well as the second click; without the chord, each press of a
    // quick series flips the button.
    if (e.getNumberOfClicks() >= 2 && chordHeld(getCaptionChord(), e.mods))
    {
        notify(eventCaptionAction, false, 0);
        return;
    }
    // A popup click never flips the button. On macOS this includes Ctrl with the left button,
    // which passes the filter as a left click.
    if (e.mods.isPopupMenu())
    {
        if (isModifierAssignable())
            notify(eventOpenModifierEditor, false, 0);
        return;
    }
    // The button acts on the press, not the release, and a press on the modifier mark flips it as
    // well.
    if (toggleLook.buttonRect.contains(e.getPosition()) || toggleLook.modifierRect.contains(e.getPosition()))
        flip();
}

void QVSToggleButton::mouseUp(const juce::MouseEvent& e)
{
    if (! passesButtonFilter(e))
        return;
    setPressed(false);
    repaintIfStateColoured();
}

void QVSToggleButton::enablementChanged()
{
    followEnablement(toggleOptions.alphaFollowsEnabled, getEnabledAlpha(), getDisabledAlpha());
}

bool QVSToggleButton::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    // Checked first, so a modifier key never reaches the switching keys below.
    if (isModifierKey(key))
        return askedForModifierEditor(key, isModifierAssignable() && clickable);
    if (key.getKeyCode() == juce::KeyPress::downKey || key.getKeyCode() == juce::KeyPress::upKey)
    {
        const bool up = key.getKeyCode() == juce::KeyPress::upKey;
        // Up can only switch on and Down only switch off. With the button already on, Up finds on
        // == up and returns false, which leaves the key to the parent.
        if (! toggleOptions.arrowKeysToggle || on == up || ! clickable)
            return false;
        flip();
        return true;
    }
    const bool space = key.getKeyCode() == juce::KeyPress::spaceKey;
    const bool enter = key.getKeyCode() == juce::KeyPress::returnKey;
    if (((space && toggleOptions.spaceToggles) || (enter && toggleOptions.returnToggles)) && clickable)
    {
        flip();
        return true;
    }
    return false;
}

std::uint16_t QVSToggleButton::getValue()
{
    // With inverted set, a button shown as on reports 0 and one shown as off reports 1.
    return on != toggleOptions.inverted ? 1 : 0;
}

float QVSToggleButton::getNumericValue()
{
    return (float) getValue();
}

void QVSToggleButton::setValue(std::uint16_t value, unsigned, const juce::String&)
{
    // The inverse of getValue: any nonzero value counts as 1, so with inverted set, 5 shows the
    // button as off and 0 as on.
    const bool shown = (value != 0) != toggleOptions.inverted;
    if (shown == on)
        return;
    on = shown;
    updateTooltip();
    repaint();
}

// Covers the areas of the first two labels; the button picture and the third label do not count.
bool QVSToggleButton::hitTest(const juce::MouseEvent& event)
{
    const auto p = event.getEventRelativeTo(this).getPosition();
    return toggleLook.labels[0].area.contains(p) || toggleLook.labels[1].area.contains(p);
}

void QVSToggleButton::refresh()
{
    toggleLook.labels[0].text = getDisplayName();
    updateTooltip();
    repaint();
}

void QVSToggleButton::paint(juce::Graphics& g)
{
    if (toggleLook.fillBackground)
    {
        g.setColour(juce::Colour(toggleLook.fillColour));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
    }
    // The modifier mark is drawn first, so the state picture covers it where they overlap, and the
    // labels come last. A button that can't be clicked shows just its fill and labels.
    if (clickable)
    {
        if (isModifierAssignable())
        {
            const auto& mark =
                isModifierAttached() ? toggleLook.modifierAttachedImage : toggleLook.modifierDetachedImage;
            if (mark.isValid())
                g.drawImage(mark, toggleLook.modifierRect.toFloat());
        }
        const auto& state = on ? onImage : offImage;
        if (state.isValid())
            g.drawImage(state, toggleLook.buttonRect.toFloat());
    }
    for (const auto& label : toggleLook.labels)
        drawLabel(g, label);
}

void QVSToggleButton::drawLabel(juce::Graphics& g, const ToggleLabel& label) const
{
    if (label.text.isEmpty())
        return;
    auto colour = label.colour;
    // Press wins over hover, and hover over the on state, so a button that is on shows overColour
    // while the pointer rests on it.
    if (label.stateColours)
        colour = isPressed()   ? label.downColour
                 : isHovered() ? label.overColour
                 : on          ? label.onColour
                               : label.offColour;
    g.setColour(juce::Colour(colour));
    g.setFont(label.font.withHeight(juce::jlimit(0.1f, 10000.0f, label.fontHeight)));
    g.drawFittedText(label.text, label.area, juce::Justification(label.justification), 2, 1.0f);
}
