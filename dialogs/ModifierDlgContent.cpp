#include "dialogs/ModifierDlgContent.h"

ModifierDlgContent::ModifierDlgContent() : UnfinishedOverlay("Modifier") {}

ModifierDlgContent::~ModifierDlgContent() = default;

void ModifierDlgContent::show(int16_t block, int16_t param)
{
    blockId = block;
    paramId = param;
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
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
