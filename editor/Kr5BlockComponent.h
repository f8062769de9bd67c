#pragma once

#include "ui/CommandIds.h"

#include "editor/BlockComponent.h"

class GridUnitContent;
class Kr5BlockLibraryManager;

// A cell of the block grid: the block context menu, the drag cursors and
// drops between cells (the grid decides what a drop sends), and one block
// library file dropped from the desktop.
class Kr5BlockComponent : public BlockComponent, public juce::FileDragAndDropTarget
{
public:
    using BlockComponent::BlockComponent;
    ~Kr5BlockComponent() override;

    void itemDropped(const SourceDetails& details) override;
    void showContextMenu() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Performs a command as a menu choice would.
    void performCommand(int commandId);

    // The grid the cell sits in and what its menu's commands go to; a null
    // target leaves them to the grid's.
    void attachTo(GridUnitContent* owner, juce::ApplicationCommandTarget* target, Kr5BlockLibraryManager* library);
    GridUnitContent* getGrid() const { return grid; }
    juce::ApplicationCommandTarget* getCommandTarget() const { return commandTarget; }
    Kr5BlockLibraryManager* getBlockLibrary() const { return blockLibrary; }

    // Commands of the block context menu.
    static constexpr int commandCut = CommandId::cutBlock;
    static constexpr int commandCopy = CommandId::copyBlock;
    static constexpr int commandPaste = CommandId::pasteBlock;
    static constexpr int commandDelete = CommandId::deleteBlock;
    static constexpr int commandReset = CommandId::resetBlock;
    static constexpr int commandDisconnectAll = CommandId::disconnectAll;
    static constexpr int commandBypass = CommandId::bypassEngageBlock;
    static constexpr int commandToggleXY = CommandId::toggleXY;
    static constexpr int commandResetType = CommandId::resetEffectType;
    static constexpr int commandInsert = CommandId::insertBlock;
    static constexpr int commandLibraryInsert = CommandId::insertLibraryBlock;

    // A menu result whose command needs the block id the upper half carries;
    // 0 for any other result.
    static int commandForMenuResult(int result);

protected:
    uint16_t* dragOverId() override;

private:
    void handleMenuResult(int result, bool itemsAreCommands);

    juce::ApplicationCommandTarget* commandTarget = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    GridUnitContent* grid = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5BlockComponent)
};
