#pragma once

class BankManagerListContent;
class ControlUnitContent;
class EffectEditorContent;
class GridUnitContent;
class Kr5ContentComponent;
class MainAppWindow;
class OverlayHost;
class PresetListContent;

// The window's panes the command areas act on, each handed only its own.
// All null while no window is attached.
struct CommandPanes
{
    MainAppWindow* window = nullptr;
    OverlayHost* overlays = nullptr;
    ControlUnitContent* controlUnit = nullptr;
    GridUnitContent* grid = nullptr;
    EffectEditorContent* effectEditor = nullptr;
    PresetListContent* presetList = nullptr;
    BankManagerListContent* bankManager = nullptr;

    static CommandPanes of(MainAppWindow* window, Kr5ContentComponent* content);
};
