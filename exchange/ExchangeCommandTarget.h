#pragma once

#include "ui/CommandTable.h"
#include "ui/EditorServices.h"

class OverlayHost;

// The command that opens the online exchange with the unit's details.
class ExchangeCommandTarget : public TableCommandTarget
{
public:
    ExchangeCommandTarget();

    void setServices(const EditorServices& services);
    // The overlays the exchange window is one of; null detaches.
    void attach(OverlayHost* host) { overlays = host; }

private:
    void openExchange();

    PresetManager* presetManager = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    SkinManager* skinManager = nullptr;
    OverlayHost* overlays = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ExchangeCommandTarget)
};
