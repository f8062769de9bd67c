/*
 * Holds the default keys and answers the framework's questions about commands from rows of data. A
 * row is built by fromMenu or named, given its rules and action through the chained setters, and
 * handed to a TableCommandTarget. The framework then asks that target for its ids, for each
 * command's texts, keys and state, and finally to perform one. The chain functions at the end walk
 * linked targets to collect or register what they list, so the targets must be linked before those
 * are called.
 */
#include "ui/CommandTable.h"

namespace
{
using MK = juce::ModifierKeys;
// Short names for the table below. The framework's command modifier is the Cmd key on macOS and
// the same flag as ctrl elsewhere.
constexpr int32_t shift = MK::shiftModifier;
constexpr int32_t command = MK::commandModifier;
// Where command and ctrl are one key, a row naming both would land on the
// command+shift row of the same letter; its ctrl becomes alt there.
constexpr int32_t commandShiftCtrl =
    command | shift | (MK::commandModifier == MK::ctrlModifier ? MK::altModifier : MK::ctrlModifier);
} // namespace

// The default keys, in the order the framework tries them.
const KeyMappingRecord defaultKeyMappings[] = {
    {CommandId::saveSnapshot, 'S', commandShiftCtrl},
    {CommandId::importPreset, 'I', commandShiftCtrl},
    {CommandId::exportPreset, 'X', commandShiftCtrl},
    {CommandId::clearPreset, juce::KeyPress::backspaceKey, command | shift},
    {CommandId::initializePreset, 'I', command | shift},
    {CommandId::refreshPreset, juce::KeyPress::F5Key, 0},
    {CommandId::revertPreset, juce::KeyPress::F12Key, command | shift},
    {CommandId::renamePreset, juce::KeyPress::F2Key, 0},
    {CommandId::savePreset, 'S', command},
    {CommandId::saveToNewPresetNumber, 'S', command | shift},
    {CommandId::selectSceneCommand(0), '1', command},
    {CommandId::selectSceneCommand(1), '2', command},
    {CommandId::selectSceneCommand(2), '3', command},
    {CommandId::selectSceneCommand(3), '4', command},
    {CommandId::selectSceneCommand(4), '5', command},
    {CommandId::selectSceneCommand(5), '6', command},
    {CommandId::selectSceneCommand(6), '7', command},
    {CommandId::selectSceneCommand(7), '8', command},
    {CommandId::showPresetList, 'P', 0},
    {CommandId::goToPreset, 'G', command},
    {CommandId::nextPreset, juce::KeyPress::pageUpKey, command},
    {CommandId::previousPreset, juce::KeyPress::pageDownKey, command},
    {CommandId::nextPage, juce::KeyPress::pageDownKey, 0},
    {CommandId::previousPage, juce::KeyPress::pageUpKey, 0},
    {CommandId::cutBlock, 'X', command},
    {CommandId::copyBlock, 'C', command},
    {CommandId::pasteBlock, 'V', command},
    {CommandId::deleteBlock, juce::KeyPress::backspaceKey, 0},
    {CommandId::resetEffectType, 'I', command},
    {CommandId::disconnectAll, 'D', command},
    {CommandId::bypassEngageBlock, ' ', 0},
    {CommandId::engageInAllScenes, ' ', shift},
    {CommandId::bypassInAllScenes, ' ', command | shift},
    {CommandId::toggleXY, 'X', 0},
    {CommandId::saveLibraryBlock, 'B', command},
    {CommandId::showTuner, 'T', command},
    {CommandId::presetManager, 'M', command},
    {CommandId::preferences, 'P', command},
    {CommandId::normalSize, 'W', shift},
    {CommandId::fullScreen, 'W', command | shift},
    {CommandId::pauseCommunications, juce::KeyPress::F8Key, 0},
    {CommandId::focusGrid, 'G', command | shift},
    {CommandId::browserToggleFavorites, ' ', 0},
    {CommandId::browserMarkFavorites, 'F', 0},
    {CommandId::browserUnmarkFavorites, 'U', 0},
    {CommandId::toggleBrowser, 'B', command},
    {0, 0, 0},
};

// Kept apart from the default table because it gives the same keys other meanings: command+X is
// manageCut here and cutBlock there. fromMenu doesn't read this table. The array is declared
// without a size in the header, so a reader needs the zero row to know where to stop.
const KeyMappingRecord bankManagerKeyMappings[] = {
    {CommandId::manageCut, 'X', command},
    {CommandId::manageCopy, 'C', command},
    {CommandId::managePaste, 'V', command},
    {CommandId::manageRename, juce::KeyPress::F2Key, 0},
    {CommandId::manageImport, 'I', command},
    {CommandId::manageExport, 'E', command},
    {CommandId::manageSelectAll, 'A', command},
    {CommandId::manageLoad, juce::KeyPress::returnKey, 0},
    {CommandId::manageRevert, 'Z', command},
    {CommandId::manageClear, juce::KeyPress::backspaceKey, 0},
    {0, 0, 0},
};

// The texts come from the given menu table, the keys from defaultKeyMappings by id. A command
// without a key row, such as about, ends up with empty keys.
CommandRow CommandRow::fromMenu(CommandId::Id id, const MenuItemRecord* table)
{
    CommandRow row;
    row.id = id;
    lookupCommandInfo(table, id, row.name, row.description, row.category);
    // The first key a command has in the table is its default.
    for (auto* key = defaultKeyMappings; key->commandId != 0; ++key)
        if (key->commandId == id)
        {
            // Text character 0 leaves the typed character open, so the key code and modifiers
            // decide a match.
            row.keys.add(juce::KeyPress(key->keyCode, juce::ModifierKeys(key->modifiers), 0));
            break;
        }
    return row;
}

// Goes through fromMenu for the key alone, with no menu table, and then sets all three texts
// itself.
CommandRow CommandRow::named(CommandId::Id id, const char* name, const char* description, const char* category)
{
    auto row = fromMenu(id, nullptr);
    row.name = name;
    row.description = description;
    row.category = category;
    return row;
}

// The setters work on temporaries and pass the row on by move, so they can be chained straight
// after fromMenu or named. A row held in a variable needs std::move first.
CommandRow CommandRow::when(std::function<bool()> rule) &&
{
    enabled = std::move(rule);
    return std::move(*this);
}

CommandRow CommandRow::tickedWhen(std::function<bool()> rule) &&
{
    ticked = std::move(rule);
    return std::move(*this);
}

// The action receives the whole word; one that needs the argument takes it out with argumentOf.
CommandRow CommandRow::does(std::function<void(juce::CommandID)> action) &&
{
    perform = std::move(action);
    return std::move(*this);
}

CommandRow CommandRow::unlisted() &&
{
    listed = false;
    return std::move(*this);
}

// The rows don't change after construction, so the pointers findRow returns stay valid as long as
// the target lives.
TableCommandTarget::TableCommandTarget(juce::String name, std::vector<CommandRow> table)
    : areaName(std::move(name)), rows(std::move(table))
{
}

// Expects a bare id without argument bits. If two rows share an id, the first one wins.
const CommandRow* TableCommandTarget::findRow(int32_t id) const
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Adds to the array without clearing it, which commandsOfChain relies on to gather several targets
// in one list.
void TableCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : rows)
        if (row.listed)
            commands.add(row.id);
}

void TableCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* row = findRow((int32_t) commandID);
    // For an unknown id, result stays as the caller passed it.
    if (row == nullptr)
        return;
    // A gate takes the place of the row's own rule: enabled is then not asked here, so a gate that
    // wants it to count has to call it.
    const bool active = gate ? gate(*row) : (! row->enabled || row->enabled());
    // setInfo overwrites the flags, so the active and ticked states have to be set after it.
    result.setInfo(row->name, row->description, row->category, 0);
    for (const auto& key : row->keys)
        result.addDefaultKeypress(key.getKeyCode(), key.getModifiers());
    result.setActive(active);
    result.setTicked(row->ticked && row->ticked());
}

bool TableCommandTarget::perform(const InvocationInfo& info)
{
    // The argument is cut off for the lookup only: word 198608 finds row 2000, and the action
    // still gets 198608.
    const auto* row = findRow(CommandId::commandOf(info.commandID));
    // False tells the framework that this target didn't handle the command.
    if (row == nullptr || ! row->perform)
        return false;
    row->perform(info.commandID);
    return true;
}

juce::Array<juce::ApplicationCommandTarget*> targetsOfChain(juce::ApplicationCommandTarget& first)
{
    juce::Array<juce::ApplicationCommandTarget*> chain;
    // The contains test ends the walk if the links form a ring: A to B and back to A gives A, B.
    for (auto* target = &first; target != nullptr && ! chain.contains(target); target = target->getNextCommandTarget())
        chain.add(target);
    return chain;
}

// An id listed by two targets appears twice.
juce::Array<juce::CommandID> commandsOfChain(juce::ApplicationCommandTarget& first)
{
    juce::Array<juce::CommandID> commands;
    for (auto* target : targetsOfChain(first))
        target->getAllCommands(commands);
    return commands;
}

void registerCommandChain(juce::ApplicationCommandManager& manager, juce::ApplicationCommandTarget& first)
{
    // The manager calls getAllCommands and then getCommandInfo for each id, so the enabled and
    // ticked rules already run during registration and must be ready by then.
    for (auto* target : targetsOfChain(first))
        manager.registerAllCommandsForTarget(target);
}
