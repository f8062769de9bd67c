/*
 * Shows a text, with a unit if there is one, and lets the user edit it in place. showEditor()
 * fills a normally hidden label and opens its editor; when that closes, editorHidden() and
 * labelTextChanged() decide between cancelling and committing. A commit stores committedText,
 * updates the display and then notifies. The flags cancelling and escapePressed tell the ways of
 * closing apart.
 */
#include "widgets/MorvikFxReadout.h"

#include "midi/TextUtils.h"

MorvikFxReadout::MorvikFxReadout(int x, int y, int width, int height, const juce::String& componentName,
                                 float textHeight, const juce::Image* background, const juce::Font* givenFont,
                                 juce::Colour colour, int justificationFlags, juce::Rectangle<int> textRect)
    : juce::Component(componentName)
{
    readoutLook.textColour = colour;
    readoutLook.hoverTextColour = colour;
    readoutLook.justification = justificationFlags;
    if (givenFont != nullptr)
        readoutLook.font = *givenFont;
    // Keeps the font height positive and bounded whatever the caller passes.
    readoutLook.font.setHeight(juce::jlimit(0.1f, 10000.0f, textHeight));
    if (background != nullptr)
        readoutLook.backgroundImage = *background;
    // A zero size is taken from the background picture, so that must be set by now. The text area
    // in turn falls back on the size worked out here.
    if (width == 0)
        width = readoutLook.backgroundImage.getWidth();
    if (height == 0)
        height = readoutLook.backgroundImage.getHeight();
    if (textRect.getWidth() == 0)
        textRect.setWidth(width);
    if (textRect.getHeight() == 0)
        textRect.setHeight(height);
    readoutLook.textArea = textRect;
    // Kept unscaled, as the base from which applyScale() computes the label's bounds.
    editorArea = {0, 0, width, height};

    editorLabel.setBounds(editorArea);
    editorLabel.addListener(this);
    editorLabel.setFont(readoutLook.font);
    // Added without being shown; showEditor() makes it visible.
    addChildComponent(editorLabel);
    setBounds(x, y, width, height);
}

MorvikFxReadout::~MorvikFxReadout()
{
    // Closes an open editor while this is still the label's listener, so editorHidden() can detach
    // from the editor, and does so without committing.
    cancelEditing();
    editorLabel.removeListener(this);
}

void MorvikFxReadout::setText(const juce::String& newText)
{
    // A value arriving during an edit is dropped, so it cannot disturb what is being typed.
    if (isEditing())
        return;
    auto shown = newText;
    // "12" with the unit "dB" becomes "12 dB", while a text already containing the unit stays as
    // it is. The comparison below uses the finished text, so an unchanged value causes no refresh.
    if (getUnitText().isNotEmpty() && ! shown.contains(getUnitText()))
        shown << " " << getUnitText();
    if (shown == getDisplayName())
        return;
    setDisplayName(shown);
    refresh();
}

void MorvikFxReadout::setValue(std::uint16_t, unsigned, const juce::String& text)
{
    setText(text);
}

void MorvikFxReadout::showEditor()
{
    if (editorLabel.isVisible())
        return;
    auto text = getDisplayName().trimEnd();
    // Reduces the text to its numeric characters, so the unit does not end up in the editor. A
    // text without any is kept whole rather than opening an empty editor.
    if (numericMode)
    {
        const auto number = text.retainCharacters(numericCharacters);
        if (number.isNotEmpty())
            text = number;
    }
    editorLabel.setText(text, juce::dontSendNotification);
    // Must come before showEditor(), since a hidden component cannot take the keyboard focus.
    editorLabel.setVisible(true);
    editorLabel.showEditor();
}

void MorvikFxReadout::cancelEditing()
{
    {
        // hideEditor() calls editorHidden() before it returns, and the flag makes that skip every
        // notification. The inner scope restores the flag straight afterwards.
        const juce::ScopedValueSetter<bool> quiet(cancelling, true);
        editorLabel.hideEditor(true);
    }
    // Repeats what editorHidden() does, because that is not called when no editor was open.
    editorLabel.setVisible(false);
    if (readoutOptions.visibleOnlyWhileEditing)
        setVisible(false);
    repaint();
}

// Reads the last committed text, not the displayed one, so a later setText() does not change the
// result.
float MorvikFxReadout::getNumericValue()
{
    auto text = committedText.trimEnd();
    if (numericMode)
    {
        const auto number = text.retainCharacters(numericCharacters);
        if (number.isNotEmpty())
            text = number;
    }
    return (float) parseDecimal(text, 0.0);
}

// The limits themselves are allowed values; only what lies beyond them is moved.
float MorvikFxReadout::clampForCommit(float value) const
{
    if (value < readoutOptions.commitMinimum)
        return readoutOptions.commitMinimum;
    if (value > readoutOptions.commitMaximum)
        return readoutOptions.commitMaximum;
    return value;
}

void MorvikFxReadout::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    if (! apply)
        return;
    // Always computed from the unscaled area, so rounding does not build up over repeated
    // scalings: a width of 50 at 1.5 gives 75 each time. Without scaling the label keeps the
    // bounds it has.
    const auto s = scaleFactor;
    editorLabel.setBounds(juce::roundToInt(editorArea.getX() * s), juce::roundToInt(editorArea.getY() * s),
                          juce::roundToInt(editorArea.getWidth() * s), juce::roundToInt(editorArea.getHeight() * s));
}

//==============================================================================
void MorvikFxReadout::editorShown(juce::Label*, juce::TextEditor& editor)
{
    // The label creates a new editor for each edit, so colours, restrictions and listener have to
    // be set every time.
    editor.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setBorder(juce::BorderSize<int>(0));
    editor.setInputRestrictions(readoutOptions.editorMaxLength, readoutOptions.editorAllowedCharacters);
    editor.addListener(this);
    // editorHidden() compares against this to spot an edit that changed nothing.
    textAtEditorOpen = editor.getText();
    // Reset here, or an earlier Escape would turn the next commit into a cancellation.
    escapePressed = false;
}

void MorvikFxReadout::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    escapePressed = true;
}

// Runs for every way an editor closes, so detaching and hiding come before the cases are told
// apart. A programmatic cancel is silent and Escape reports a cancellation. If the text changed,
// the label calls labelTextChanged() itself afterwards.
void MorvikFxReadout::editorHidden(juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener(this);
    editorLabel.setVisible(false);
    if (readoutOptions.visibleOnlyWhileEditing)
        setVisible(false);
    if (cancelling)
        return;
    if (escapePressed)
        notify(eventEditingCancelled, false, 0);
    else if (readoutOptions.commitOnClose && editor.getText() == textAtEditorOpen)
        // The label commits by itself only when the text changed.
        labelTextChanged(&editorLabel);
}

void MorvikFxReadout::labelTextChanged(juce::Label*)
{
    auto text = editorLabel.getText();
    if (readoutOptions.validateNumber)
    {
        // Rejected input leaves committedText and the display alone and sends no event. The label
        // may still hold it, but showEditor() refills the label from the display text.
        if (! isNumericText(text, readoutOptions.allowSign, readoutOptions.allowDecimal))
            return;
        // With a maximum of 100, an entered 250 is committed as 100.
        if (readoutOptions.clampOnCommit)
            text = juce::String(clampForCommit((float) parseDecimal(text, 0.0)));
    }
    // Stored before the notification, so a listener that calls getNumericValue() gets the new
    // value. It stays without the unit that setText() may add for display.
    committedText = text;
    setText(text);
    notify(eventTextCommitted, false, 0);
}

//==============================================================================
void MorvikFxReadout::mouseEnter(const juce::MouseEvent&)
{
    if (! mouseOver)
    {
        mouseOver = true;
        repaint();
    }
}

void MorvikFxReadout::mouseExit(const juce::MouseEvent&)
{
    if (mouseOver)
    {
        mouseOver = false;
        repaint();
    }
}

void MorvikFxReadout::mouseDown(const juce::MouseEvent& e)
{
    // Clicks that began on another component, such as the label, are not taken as a request to
    // edit.
    if (e.eventComponent != this || ! readoutOptions.clickToEdit || ! isEnabled())
        return;
    showEditor();
    notify(eventSelected, false, 0);
}

void MorvikFxReadout::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* editor = editorLabel.getCurrentTextEditor();
    // The wheel changes only the text of an open editor; nothing is committed until the editor
    // closes.
    if (readoutOptions.wheelEditsText && isWheelEnabled() && e.eventComponent == this && readoutOptions.clickToEdit &&
        editor != nullptr)
    {
        const auto text = editor->getText();
        // A sign is refused only when validation is on and disallows it.
        if (isNumericText(text, ! readoutOptions.validateNumber || readoutOptions.allowSign,
                          readoutOptions.allowDecimal))
        {
            // Reversal flips the direction, and each event counts as one step whatever its size.
            // With clamping on and a maximum of 100, a step up from 99.5 gives 100.5 and is set
            // back to 100.
            const bool up = (wheel.deltaY > 0.0f) != isWheelReversed();
            auto value = (float) parseDecimal(text, 0.0) + (up ? 1.0f : -1.0f);
            if (readoutOptions.validateNumber && readoutOptions.clampOnCommit)
                value = clampForCommit(value);
            editor->setText(juce::String(value), true);
        }
    }
    // Reached in every case, so the base class also sees events that changed the number.
    juce::Component::mouseWheelMove(e, wheel);
}

void MorvikFxReadout::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    auto text = getDisplayName();
    float alpha = 1.0f;
    if (! enabled)
    {
        // The disabled text replaces the value only if there is one; otherwise the value stays
        // visible, dimmed if the look asks for it.
        if (getDisabledText().isNotEmpty())
            text = getDisabledText();
        alpha = readoutLook.dimWhenDisabled ? readoutLook.disabledTextAlpha : 1.0f;
    }
    if (! readoutLook.backgroundColour.isTransparent())
        g.fillAll(readoutLook.backgroundColour);
    if (readoutLook.backgroundImage.isValid())
        g.drawImage(readoutLook.backgroundImage, getLocalBounds().toFloat());
    if (readoutLook.borderThickness != 0.0f)
    {
        g.setColour(readoutLook.borderColour);
        g.drawRect(getLocalBounds().toFloat(), readoutLook.borderThickness);
    }
    g.setFont(readoutLook.font);
    // withAlpha() replaces the colour's own alpha, so enabled text is drawn fully opaque.
    const auto colour = (enabled && mouseOver ? readoutLook.hoverTextColour : readoutLook.textColour).withAlpha(alpha);
    g.setColour(colour);
    if (! readoutLook.splitText)
    {
        g.drawFittedText(text, readoutLook.textArea, juce::Justification(readoutLook.justification), 1,
                         readoutLook.minHorizontalScale);
    }
    else
    {
        // With a split length of 4, "12.5 dB" is drawn as "12.5" and " dB". The second part starts
        // where the measured width of the first ends and has its own alpha. A text no longer than
        // the split leaves it empty.
        const auto first = text.substring(0, readoutLook.splitLength);
        g.drawText(first, readoutLook.textArea, juce::Justification(readoutLook.justification), false);
        const int offset = juce::roundToInt(readoutLook.font.getStringWidthFloat(first));
        g.setColour(colour.withAlpha(readoutLook.secondPartAlpha));
        g.drawText(text.substring(readoutLook.splitLength), readoutLook.textArea.withTrimmedLeft(offset),
                   juce::Justification(readoutLook.justification), false);
    }
    // Drawn last, so it lies over the text.
    if (readoutLook.overlayImage.isValid())
        g.drawImage(readoutLook.overlayImage, readoutLook.overlayBounds.toFloat());
}
