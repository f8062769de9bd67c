#include "widgets/QVSCheckBox.h"

void QVSCheckBox::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto textFont = font.withHeight(fontSize <= 0 ? 0.1f : (float) juce::jmin(fontSize, 10000));
    if (hasKeyboardFocus(true))
    {
        g.setColour(findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(getLocalBounds());
    }
    const float tick = (float) fontSize * 1.1f;
    getLookAndFeel().drawTickBox(g, *this, 4.0f, ((float) getHeight() - tick) * 0.5f, tick, tick, getToggleState(),
                                 isEnabled(), highlighted, down);
    auto colour = findColour(juce::ToggleButton::textColourId);
    if (! isEnabled())
        colour = colour.withAlpha(disabledOpacity);
    g.setColour(colour);
    g.setFont(textFont);
    g.drawFittedText(getButtonText(), (int) tick + 5, 0, getWidth() - (int) tick - 7, getHeight(),
                     juce::Justification::centredLeft, 10, 1.0f);
}
