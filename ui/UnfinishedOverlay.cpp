/*
 * Paints a titled panel over a dimmed background and calls leave() on Escape or a click of its
 * own.
 */
#include "ui/UnfinishedOverlay.h"

const char* const UnfinishedOverlay::wayBackText = "Not available in this version yet. Press Esc or click to go back.";

void UnfinishedOverlay::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll(juce::Colour(0xcc0b0c0e));
    // At 400 wide the panel gets 360, a margin of 20 each side; from 500 up it stays at 460.
    auto panel = bounds.withSizeKeepingCentre(juce::jmin(460, bounds.getWidth() - 40), 150).toFloat();
    g.setColour(juce::Colour(0xff1c1e22));
    g.fillRoundedRectangle(panel, 8.0f);
    g.setColour(juce::Colour(0xff3a3e45));
    g.drawRoundedRectangle(panel.reduced(0.5f), 8.0f, 1.0f);

    // Of the 150 height 110 is left for text: 34 for the title, 26 for a detail line if present,
    // the rest for wayBackText.
    auto text = panel.reduced(24.0f, 20.0f);
    g.setColour(juce::Colour(0xffe8e8e8));
    g.setFont(juce::Font(22.0f, juce::Font::bold));
    g.drawText(title, text.removeFromTop(34.0f), juce::Justification::centred, false);
    g.setColour(juce::Colour(0xffa8adb5));
    g.setFont(juce::Font(15.0f));
    if (const auto line = detail(); line.isNotEmpty())
        g.drawText(line, text.removeFromTop(26.0f), juce::Justification::centred, false);
    g.drawFittedText(wayBackText, text.toNearestInt(), juce::Justification::centred, 2);
}

bool UnfinishedOverlay::keyPressed(const juce::KeyPress& key)
{
    // Returning false passes other keys on to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    leave();
    return true;
}

void UnfinishedOverlay::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        leave();
}
