#pragma once

#include "ui/CommandIds.h"
#include "ui/MenuTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One row of a default key table; a row with command 0 ends it.
struct KeyMappingRecord
{
    int32_t commandId;
    int32_t keyCode;
    int32_t modifiers;
};

extern const KeyMappingRecord defaultKeyMappings[];
extern const KeyMappingRecord bankManagerKeyMappings[];

// One command as its target knows it: what menus and the key editor show, when
// the user can reach it, whether it shows ticked, and what it does with the
// whole command word (argument bits included).
struct CommandRow
{
    int32_t id = CommandId::none;
    juce::String name, description, category;
    juce::Array<juce::KeyPress> keys;
    std::function<bool()> enabled; // null: always, as far as the row goes
    std::function<bool()> ticked;  // null: never
    std::function<void(juce::CommandID word)> perform;
    // An unlisted row is carried out when asked for by id but is registered
    // with no command manager.
    bool listed = true;

    // The texts of the command's row in the menu table, its keys from the
    // default key table.
    static CommandRow fromMenu(CommandId::Id id, const MenuItemRecord* table);
    // A command no menu shows, with its own texts.
    static CommandRow named(CommandId::Id id, const char* name, const char* description = "",
                            const char* category = "");

    CommandRow when(std::function<bool()> rule) &&;
    CommandRow tickedWhen(std::function<bool()> rule) &&;
    CommandRow does(std::function<void(juce::CommandID)> action) &&;
    CommandRow unlisted() &&;
};

// A command target made of rows: what the framework asks of a target comes from
// the table. Targets chain in a fixed order through getNextCommandTarget.
class TableCommandTarget : public juce::ApplicationCommandTarget
{
public:
    TableCommandTarget(juce::String areaName, std::vector<CommandRow> rows);

    const juce::String& getAreaName() const { return areaName; }
    const std::vector<CommandRow>& getRows() const { return rows; }
    const CommandRow* findRow(int32_t id) const;

    // The owner's rule around each row's own: asked first for every state query.
    std::function<bool(const CommandRow&)> gate;

    void setNextCommandTarget(juce::ApplicationCommandTarget* target) { next = target; }
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

private:
    juce::String areaName;
    std::vector<CommandRow> rows;
    juce::ApplicationCommandTarget* next = nullptr;

    JUCE_DECLARE_NON_COPYABLE(TableCommandTarget)
};

// The chain's targets from first on, in order.
juce::Array<juce::ApplicationCommandTarget*> targetsOfChain(juce::ApplicationCommandTarget& first);
// Every command the chain's targets list, in chain order.
juce::Array<juce::CommandID> commandsOfChain(juce::ApplicationCommandTarget& first);
void registerCommandChain(juce::ApplicationCommandManager& manager, juce::ApplicationCommandTarget& first);
