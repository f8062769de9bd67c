#include "ui/CommandTable.h"

CommandRow CommandRow::fromMenu(CommandId::Id id, const MenuItemRecord* table)
{
    CommandRow row;
    row.id = id;
    lookupCommandInfo(table, id, row.name, row.description, row.category);
    // The first key a command has in the table is its default.
    for (auto* key = defaultKeyMappings; key->commandId != 0; ++key)
        if (key->commandId == id)
        {
            row.keys.add(juce::KeyPress(key->keyCode, juce::ModifierKeys(key->modifiers), 0));
            break;
        }
    return row;
}

CommandRow CommandRow::named(CommandId::Id id, const char* name, const char* description, const char* category)
{
    auto row = fromMenu(id, nullptr);
    row.name = name;
    row.description = description;
    row.category = category;
    return row;
}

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

TableCommandTarget::TableCommandTarget(juce::String name, std::vector<CommandRow> table)
    : areaName(std::move(name)), rows(std::move(table))
{
}

const CommandRow* TableCommandTarget::findRow(int32_t id) const
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

void TableCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : rows)
        if (row.listed)
            commands.add(row.id);
}

void TableCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* row = findRow((int32_t) commandID);
    if (row == nullptr)
        return;
    const bool active = gate ? gate(*row) : (! row->enabled || row->enabled());
    result.setInfo(row->name, row->description, row->category, 0);
    for (const auto& key : row->keys)
        result.addDefaultKeypress(key.getKeyCode(), key.getModifiers());
    result.setActive(active);
    result.setTicked(row->ticked && row->ticked());
}

bool TableCommandTarget::perform(const InvocationInfo& info)
{
    const auto* row = findRow(CommandId::commandOf(info.commandID));
    if (row == nullptr || ! row->perform)
        return false;
    row->perform(info.commandID);
    return true;
}

juce::Array<juce::ApplicationCommandTarget*> targetsOfChain(juce::ApplicationCommandTarget& first)
{
    juce::Array<juce::ApplicationCommandTarget*> chain;
    for (auto* target = &first; target != nullptr && ! chain.contains(target); target = target->getNextCommandTarget())
        chain.add(target);
    return chain;
}

juce::Array<juce::CommandID> commandsOfChain(juce::ApplicationCommandTarget& first)
{
    juce::Array<juce::CommandID> commands;
    for (auto* target : targetsOfChain(first))
        target->getAllCommands(commands);
    return commands;
}

void registerCommandChain(juce::ApplicationCommandManager& manager, juce::ApplicationCommandTarget& first)
{
    for (auto* target : targetsOfChain(first))
        manager.registerAllCommandsForTarget(target);
}
