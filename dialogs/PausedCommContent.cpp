#include "dialogs/PausedCommContent.h"

PausedCommContent::PausedCommContent()
{
    setOpaque(true);
}

PausedCommContent::~PausedCommContent() = default;

void PausedCommContent::openOverlay(const OverlayOpening&)
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void PausedCommContent::closeOverlay()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
}

void PausedCommContent::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        invokePause();
}

bool PausedCommContent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    invokePause();
    return true;
}

void PausedCommContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void PausedCommContent::invokePause()
{
    // Asynchronous: the command's own enabling decides, and the click's
    // handler has returned before the pause state changes under it.
    if (commands != nullptr)
        commands->invokeDirectly(pauseCommand, true);
}
