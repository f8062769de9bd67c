/*
 * Turns what the user does on one grid cell, be it a drop of another cell, a dropped file or a
 * context menu choice, into a call on the owning grid or an application command. attachTo has to
 * come first: without a grid drops send nothing, and without a target from the cell or its grid
 * performCommand does nothing. A menu choice comes back later as one packed integer, which
 * handleMenuResult sorts with commandForMenuResult before performCommand runs it.
 */
#include "editor/Kr5BlockComponent.h"

#include "ui/MenuLayer.h"
#include "editor/GridUnitContent.h"
#include "model/ImageDepot.h"
#include "ui/EditorCommands.h"
#include "ui/MenuTables.h"

Kr5BlockComponent::~Kr5BlockComponent() = default;

void Kr5BlockComponent::attachTo(GridUnitContent* owner, juce::ApplicationCommandTarget* target,
                                 Kr5BlockLibraryManager* library)
{
    grid = owner;
    commandTarget = target;
    blockLibrary = library;
}

void Kr5BlockComponent::itemDropped(const SourceDetails& details)
{
    auto* source = sourceCellOf(details);
    if (source == nullptr || grid == nullptr)
    {
        setDragHover(false);
        return;
    }
    if (source == this)
        return;
    grid->blockDropped(*source, *this, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    setDragHover(false);
    repaint();
}

// Splits the result into a command and the block id packed with it, and packs both again when the
// id matters. Insert takes ids from 100 to 205: commandInsert with 100 comes back as an
// insertBlock command, with 99 as 0. Library inserts pass without a range test.
int Kr5BlockComponent::commandForMenuResult(int result)
{
    const int command = CommandId::commandOf(result);
    const int blockId = CommandId::argumentOf(result);
    if (command == commandLibraryInsert)
        return CommandId::withArgument(CommandId::insertLibraryBlock, (uint32_t) blockId);
    if (command == commandInsert && blockId >= 100 && blockId <= 205)
        return CommandId::withArgument(CommandId::insertBlock, (uint32_t) blockId);
    return 0;
}

void Kr5BlockComponent::showContextMenu()
{
    if (! isEnabled())
        return;
    auto* commandManager = grid != nullptr ? grid->getCommandManager() : nullptr;
    juce::PopupMenu menu;
    buildPopupMenu(&menu, BlockContextMenuTable, commandManager);
    if (grid != nullptr && grid->getLibraryMenuMaker())
    {
        juce::PopupMenu library;
        if (grid->getLibraryMenuMaker()(library))
        {
            menu.addSeparator();
            menu.addSubMenu("Library", library);
        }
    }
    menu.addSeparator();
    if (grid != nullptr && grid->getInsertMenuMaker())
        grid->getInsertMenuMaker()(menu);

    // The choice arrives after this method has returned, when the cell may already be deleted, so
    // the callback holds a safe pointer instead of a bare this.
    juce::Component::SafePointer<Kr5BlockComponent> safe(this);
    const bool itemsAreCommands = commandManager != nullptr;
    menuLayer().show(menu, juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                     [safe, itemsAreCommands](int result)
                     {
                         if (safe != nullptr)
                             safe->handleMenuResult(result, itemsAreCommands);
                     });
}

void Kr5BlockComponent::handleMenuResult(int result, bool itemsAreCommands)
{
    if (result == 0)
        return;
    // An insert with an id outside the range gives 0 here and is kept out of the second branch
    // too, so it performs nothing.
    if (const int command = commandForMenuResult(result))
        performCommand(command);
    else if (! itemsAreCommands && CommandId::commandOf(result) != commandInsert)
        // Without a command manager the rows are plain items: nobody has
        // carried out the choice yet.
        performCommand(result);
}

void Kr5BlockComponent::performCommand(int commandId)
{
    // The cell's own target wins over the grid's; perform is called on it directly, not through
    // the command manager.
    auto* target = commandTarget != nullptr ? commandTarget : grid != nullptr ? grid->getCommandTarget() : nullptr;
    if (target == nullptr)
        return;
    juce::ApplicationCommandTarget::InvocationInfo info(commandId);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    target->perform(info);
}

uint16_t* Kr5BlockComponent::dragOverId()
{
    // The slot belongs to the grid, so its cells share one note of the block under a drag.
    return grid != nullptr ? grid->dragOverSlot() : nullptr;
}

bool Kr5BlockComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return files.size() == 1;
}

void Kr5BlockComponent::fileDragEnter(const juce::StringArray&, int, int)
{
    setDragHover(true);
}

void Kr5BlockComponent::fileDragMove(const juce::StringArray&, int, int)
{
    setDragHover(true);
}

void Kr5BlockComponent::fileDragExit(const juce::StringArray&)
{
    setDragHover(false);
}

void Kr5BlockComponent::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.size() == 1 && grid != nullptr)
        grid->blockFileDropped(*this, files[0]);
    setDragHover(false);
    repaint();
}
