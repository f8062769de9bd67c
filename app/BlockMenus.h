#pragma once

#include "ui/CommandIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The block menus of the Block menu and of a grid cell. Each item's id
// carries its argument in the upper 16 bits: (block id << 16) | 2000 inserts
// a block, (entry serial << 16) | 2002 inserts a library entry.
namespace BlockMenus
{
constexpr int insertCommand = CommandId::insertBlock;
constexpr int libraryInsertCommand = CommandId::insertLibraryBlock;

constexpr int itemId(int argument, int command)
{
    return (int) (((uint32_t) (uint16_t) argument << 16) | (uint32_t) command);
}

// Whether the command is registered and its target has it enabled now.
bool isCommandEnabled(juce::ApplicationCommandManager* commands, int commandId);

// Fills menu, or a new one the caller owns when null: one item per effect
// block in natural name order, numbered blocks grouped in a submenu each,
// a block already placed in the unit's preset disabled.
juce::PopupMenu* createInsertMenu(juce::PopupMenu* menu, juce::ApplicationCommandManager* commands);

// A new menu the caller owns: the library commands and a "Recall" submenu of
// the entries by block type; null without a block library. An entry can be
// recalled while a block of its type is free, or onto the selected block.
juce::PopupMenu* createLibraryMenu(uint16_t selectedBlockId, juce::ApplicationCommandManager* commands);
} // namespace BlockMenus
