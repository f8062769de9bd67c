/*
 * Shows a framed panel with a heading, an explanation and an optional button, and starts out
 * hidden. Visibility is its only shown state: show() fills the texts and makes it visible, clear()
 * only hides it and leaves the texts in place. A click on the button goes out through onRetry.
 */
#include "exchange/MorvikChangeNotice.h"

namespace
{
// The dark theme's roles.
const juce::Colour pane(0xFF202226), raised(0xFF2A2D32), raisedOver(0xFF33373D), line(0xFF3B3F46),
    textColour(0xFFE8E9EB), caption(0xFFA3A8B0), stop(0xFFFF5A4F);
} // namespace

MorvikChangeNotice::MorvikChangeNotice()
{
    setName("exchangeNotice");
    heading.setFont(juce::Font(15.0f, juce::Font::bold));
    heading.setColour(juce::Label::textColourId, textColour);
    heading.setJustificationType(juce::Justification::centredLeft);
    text.setFont(juce::Font(13.0f));
    text.setColour(juce::Label::textColourId, caption);
    text.setJustificationType(juce::Justification::topLeft);
    // At scale 1.0 a long explanation wraps or is cut, never squeezed narrower.
    text.setMinimumHorizontalScale(1.0f);
    retry.setColour(juce::TextButton::buttonColourId, raised);
    retry.setColour(juce::TextButton::buttonOnColourId, raisedOver);
    retry.setColour(juce::TextButton::textColourOffId, textColour);
    retry.setColour(juce::TextButton::textColourOnId, textColour);
    retry.setColour(juce::ComboBox::outlineColourId, line);
    retry.setWantsKeyboardFocus(true);
    retry.onClick = [this]
    {
        // Tested at the click, so the callback may be set after construction or left empty.
        if (onRetry)
            onRetry();
    };
    for (auto* c : std::initializer_list<juce::Component*>{&heading, &text, &retry})
        addAndMakeVisible(c);
    setVisible(false);
}

void MorvikChangeNotice::show(const juce::String& h, const juce::String& t, const juce::String& retryCaption)
{
    heading.setText(h, juce::dontSendNotification);
    text.setText(t, juce::dontSendNotification);
    retry.setButtonText(retryCaption);
    retry.setVisible(retryCaption.isNotEmpty());
    setVisible(true);
    // Laid out by hand because the button may have come or gone while the panel's size stayed the
    // same, which alone would trigger no layout.
    resized();
    repaint();
}

void MorvikChangeNotice::clear()
{
    setVisible(false);
}

void MorvikChangeNotice::paint(juce::Graphics& g)
{
    g.fillAll(pane);
    g.setColour(line);
    g.drawRect(getLocalBounds(), 1);
    // A red bar beside the heading marks a failure apart from an empty list.
    g.setColour(stop);
    g.fillRect(juce::Rectangle<int>(16, 20, 4, 24));
}

void MorvikChangeNotice::resized()
{
    auto area = getLocalBounds().reduced(28, 16);
    heading.setBounds(area.removeFromTop(32));
    area.removeFromTop(4);
    // A hidden button takes no height, so the text gets its 28 pixels.
    auto buttonRow = area.removeFromBottom(retry.isVisible() ? 28 : 0);
    text.setBounds(area.withTrimmedBottom(8));
    retry.setBounds(buttonRow.removeFromLeft(120));
}
