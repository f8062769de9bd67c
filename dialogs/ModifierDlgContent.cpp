#include "dialogs/ModifierDlgContent.h"

ModifierDlgContent::ModifierDlgContent() = default;

ModifierDlgContent::~ModifierDlgContent() = default;

void ModifierDlgContent::show(int16_t block, int16_t param)
{
    blockId = block;
    paramId = param;
    setVisible(true);
    setWantsKeyboardFocus(true);
    announceState(shown);
}

void ModifierDlgContent::close()
{
    broadcastOn = false;
    setVisible(false);
    setWantsKeyboardFocus(false);
    announceState(closed);
}

bool ModifierDlgContent::setLivePosition(int32_t position)
{
    if (! broadcastOn || markerPosition == position)
        return false;
    markerPosition = position;
    repaint();
    return true;
}

void ModifierDlgContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
