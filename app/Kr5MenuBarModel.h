#pragma once

#include "ui/MainMenuBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class Kr5CommandTarget;

// The main menu bar: Preset, Block, Tools, Settings and Help. Menus are built
// ahead, on the owner's triggers, so opening one only copies it; a built
// menu keeps the command states of the moment it was built.
class Kr5MenuBarModel : public MainMenuBar
{
public:
    // Without a command manager the items take their tables' own states.
    explicit Kr5MenuBarModel(juce::ApplicationCommandManager* commands);
    ~Kr5MenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    // Carries out the Block menu's Insert and library items; the tables'
    // items reach the command manager by themselves.
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    void rebuildMenus() override;
    void setCommandManager(juce::ApplicationCommandManager* commands) override { commandManager = commands; }
    void rebuildMenu(int index) override;

    // Who carries out the Block menu's own items; the application's target
    // unless set.
    void setCommandTarget(juce::ApplicationCommandTarget* target) { commandTarget = target; }

    static constexpr int menuCount = 5;

private:
    juce::ApplicationCommandTarget* commandTarget = nullptr;
    std::unique_ptr<juce::PopupMenu> menus[menuCount];
    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::PopupMenu emptyMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5MenuBarModel)
};
