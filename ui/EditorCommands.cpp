/*
 * Runs commands by id and keeps process-wide pointers to the command root and its manager.
 */
#include "ui/EditorCommands.h"

namespace
{
// Neither pointer owns its object: whoever installs one must set it back to null before the object
// goes.
EditorCommands* installedCommands = nullptr;
juce::ApplicationCommandManager* installedManager = nullptr;
} // namespace

void EditorCommands::performFromMenu(juce::CommandID word)
{
    InvocationInfo info(word);
    info.invocationMethod = InvocationInfo::fromMenu;
    perform(info);
}

bool EditorCommands::isCommandActive(juce::CommandID commandId)
{
    juce::ApplicationCommandInfo info(commandId);
    getCommandInfo(commandId, info);
    // The state is asked of the target afresh at each call.
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

EditorCommands* applicationCommands()
{
    return installedCommands;
}

void setApplicationCommands(EditorCommands* commands)
{
    installedCommands = commands;
}

juce::ApplicationCommandManager* applicationCommandManager()
{
    return installedManager;
}

void setApplicationCommandManager(juce::ApplicationCommandManager* manager)
{
    installedManager = manager;
}
