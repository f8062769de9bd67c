#pragma once

#include "app/CommandPanes.h"
#include "ui/CommandTable.h"
#include "ui/EditorServices.h"

// The window's own commands: its size, the pause of the link and the focus.
class ShellCommandTarget : public TableCommandTarget
{
public:
    ShellCommandTarget();

    void setServices(const EditorServices& services) { midiProcessing = services.midi; }
    // Takes the panes it acts on.
    void attach(const CommandPanes& panes);

    // "Editor Disconnect" ended: the window signs off.
    void finishSignOff();

private:
    void fitWindow(bool fullScreen);

    MidiProcessing* midiProcessing = nullptr;
    MainAppWindow* mainWindow = nullptr;
    OverlayHost* overlays = nullptr;
    GridUnitContent* grid = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ShellCommandTarget)
};
