#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// The application's commands as the panes reach them: the root of the command
// chain, known to the panes only through this face. Command ids are the names
// of ui/CommandIds.h.
class EditorCommands : public juce::ApplicationCommandTarget
{
public:
    enum class LoadResult
    {
        loaded,  // sent to the edit buffer, or the bank's presets offered
        refused, // nothing to load (the user was told why)
        busy     // a preset is still being sent; try again later
    };

    // Carries out the command word as a menu item would.
    void performFromMenu(juce::CommandID word);
    // Whether the user can reach the command now.
    bool isCommandActive(juce::CommandID commandId);

    // The command's description (or name) and its keys, for a button's tooltip.
    virtual void getCommandTooltip(int32_t commandId, juce::String& tooltip) = 0;
    // Reads a .syx file: one preset goes to the unit's edit buffer, a bank is
    // offered in the preset list.
    virtual LoadResult loadSysExFile(const juce::File& file, bool rememberFolder) = 0;

    // The menus show command states of the moment they were built; the menu
    // bar hooks in here to be rebuilt when commands become reachable again.
    std::function<void()> onMenusNeedRebuild;
};

// The running application's command root and command manager, for a pane that
// was handed none; null until the application's root installs them (tests
// without an application leave them so, and menus then take their tables'
// own states).
EditorCommands* applicationCommands();
void setApplicationCommands(EditorCommands* commands);
juce::ApplicationCommandManager* applicationCommandManager();
void setApplicationCommandManager(juce::ApplicationCommandManager* manager);
