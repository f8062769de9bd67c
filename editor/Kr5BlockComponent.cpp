#include "editor/Kr5BlockComponent.h"

#include "ui/MenuLayer.h"
#include "editor/GridUnitContent.h"
#include "model/ImageDepot.h"
#include "ui/EditorCommands.h"
#include "ui/MenuTables.h"

Kr5BlockComponent::~Kr5BlockComponent() = default;

void Kr5BlockComponent::mouseUp(const juce::MouseEvent& e)
{
    BlockComponent::mouseUp(e);
    cursorMode = cursorNone;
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
    dragHover = false;
    repaint();
}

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
    auto* commandManager = grid != nullptr ? grid->commandManager : nullptr;
    juce::PopupMenu menu;
    buildPopupMenu(&menu, BlockContextMenuTable, commandManager);
    if (grid != nullptr && grid->createLibraryMenu)
    {
        juce::PopupMenu library;
        if (grid->createLibraryMenu(library))
        {
            menu.addSeparator();
            menu.addSubMenu("Library", library);
        }
    }
    menu.addSeparator();
    if (grid != nullptr && grid->createInsertMenu)
        grid->createInsertMenu(menu);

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
    if (const int command = commandForMenuResult(result))
        performCommand(command);
    else if (! itemsAreCommands && CommandId::commandOf(result) != commandInsert)
        // Without a command manager the rows are plain items: nobody has
        // carried out the choice yet.
        performCommand(result);
}

void Kr5BlockComponent::performCommand(int commandId)
{
    auto* target = commandTarget != nullptr ? commandTarget : grid != nullptr ? grid->commandTarget : nullptr;
    if (target == nullptr)
        return;
    juce::ApplicationCommandTarget::InvocationInfo info(commandId);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    target->perform(info);
}

void Kr5BlockComponent::dragMoved()
{
    if (grid == nullptr)
        return;
    const bool commandHeld = juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    const int mode = commandHeld ? cursorMove : grid->dragOverBlockId != 0 ? cursorSwap : cursorMove;
    if (mode == cursorMode)
        return;
    showDragCursor(mode == cursorSwap);
    cursorMode = mode;
}

void Kr5BlockComponent::dragHighlightOn()
{
    if (grid != nullptr)
        grid->dragOverBlockId = getBlockId();
}

void Kr5BlockComponent::dragHighlightOff()
{
    if (grid != nullptr)
        grid->dragOverBlockId = 0;
}

void Kr5BlockComponent::dragStarted()
{
    if (grid != nullptr)
        grid->dragOverBlockId = 0;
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
    dragHover = false;
    repaint();
}
