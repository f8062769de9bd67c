#pragma once

#include "ui/CommandTable.h"
#include "ui/EditorServices.h"

#include <cstdint>
#include <functional>

class EffectEditorContent;
class GridUnitContent;

// The block, scene and X/Y commands: the block menu, the scene menu, the X/Y
// menu and the page keys. They act on the grid's selected block and on the
// effect editor's pages.
class BlockCommandTarget : public TableCommandTarget
{
public:
    BlockCommandTarget();

    void setServices(const EditorServices& services);
    // The panes the commands act on; null detaches.
    void attach(GridUnitContent* grid, EffectEditorContent* editor);

    // mode 0 bypasses, 1 engages, anything else toggles the grid's selected
    // block, in the current scene or in all of them.
    void setBlockBypass(int32_t mode, bool allScenes);
    // A cut deletes its block only once the copy has it on the clipboard:
    // looked at after every request event.
    void finishCut();

private:
    static std::vector<CommandRow> makeRows(BlockCommandTarget& self);
    int32_t currentScene() const;
    bool isPasteBlockEnabled() const;

    void cutBlock();
    void copyBlock();
    void pasteBlock();
    void toggleXY(uint32_t word);
    void setXYInAllScenes(uint32_t word, bool toY);
    void moveBlock(uint32_t word);
    void swapXY(uint16_t block);
    // The grid's selected block, for the commands that act on it.
    void onSelectedBlock(const std::function<void(PresetManager&, uint16_t)>& action);

    PresetManager* presetManager = nullptr;
    Kr5EffectManager* effectManager = nullptr;
    UiTextTable* uiTexts = nullptr;
    GridUnitContent* grid = nullptr;
    EffectEditorContent* effectEditor = nullptr;

    uint16_t cutBlockId = 0;
    int cutCell = -1;

    JUCE_DECLARE_NON_COPYABLE(BlockCommandTarget)
};
