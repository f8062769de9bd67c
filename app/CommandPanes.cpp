/*
 * Collects plain pointers to the content component's panes in one record, which owns none of them.
 * Without content only the window is filled in and the other pointers stay null.
 */
#include "app/CommandPanes.h"

#include "dialogs/PresetListContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"

CommandPanes CommandPanes::of(MainAppWindow* window, Kr5ContentComponent* content)
{
    CommandPanes p;
    p.window = window;
    if (content == nullptr)
        return p;
    p.overlays = &content->getOverlays();
    p.controlUnit = content->getControlUnit();
    p.grid = content->getGridUnit();
    p.effectEditor = content->getEffectEditor();
    p.presetList = p.overlays->get<PresetListContent>(OverlayId::presetList);
    p.bankManager = p.overlays->get<BankManagerListContent>(OverlayId::bankManager);
    return p;
}
