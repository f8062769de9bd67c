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
    reportShown();
}

void ModifierDlgContent::close()
{
    broadcastOn = false;
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportParameterClosed(blockId, paramId);
}

void ModifierDlgContent::openOverlay(const OverlayOpening& opening)
{
    setName(opening.title);
    show(opening.blockId, opening.parameterId);
}

bool ModifierDlgContent::setLivePosition(int32_t position)
{
    if (! broadcastOn || markerPosition == position)
        return false;
    markerPosition = position;
    repaint();
    return true;
}
