/*
 * Draws a tick box and caption whose measurements derive from one font size, shared by sizing and
 * painting.
 */
#include "widgets/QVSCheckBox.h"

#include <cmath>

juce::Font QVSCheckBox::textFont() const
{
    // A size of zero or less becomes 0.1, as a font needs a positive height.
    return boxLook.font.withHeight(boxLook.fontSize <= 0 ? 0.1f : (float) juce::jmin(boxLook.fontSize, 10000));
}

void QVSCheckBox::fitWidthToText()
{
    const auto tick = (int) ((float) boxLook.fontSize * 1.1f);
    const auto text = (int) std::ceil(textFont().getStringWidthFloat(getButtonText()));
    // Must agree with paintButton: its caption gets the width less tick and 7, so the 8 here
    // leaves the text one spare pixel.
    setSize(tick + text + 8, getHeight());
}

void QVSCheckBox::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (hasKeyboardFocus(true))
    {
        g.setColour(findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(getLocalBounds());
    }
    const float tick = (float) boxLook.fontSize * 1.1f;
    getLookAndFeel().drawTickBox(g, *this, 4.0f, ((float) getHeight() - tick) * 0.5f, tick, tick, getToggleState(),
                                 isEnabled(), highlighted, down);
    auto colour = findColour(juce::ToggleButton::textColourId);
    if (! isEnabled())
        colour = colour.withAlpha(boxLook.disabledOpacity);
    g.setColour(colour);
    g.setFont(textFont());
    g.drawFittedText(getButtonText(), (int) tick + 5, 0, getWidth() - (int) tick - 7, getHeight(),
                     juce::Justification::centredLeft, 10, 1.0f);
}
