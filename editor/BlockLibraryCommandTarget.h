#pragma once

#include "ui/CommandTable.h"
#include "ui/EditorServices.h"

#include <cstdint>

class EffectEditorContent;
class GridUnitContent;

// The block library's commands: the library menu and the grid's insert from
// the library. They act on the effect editor's library panel and on the grid.
class BlockLibraryCommandTarget : public TableCommandTarget
{
public:
    BlockLibraryCommandTarget();

    void setServices(const EditorServices& services);
    // The panes the commands act on; null detaches.
    void attach(GridUnitContent* grid, EffectEditorContent* editor);

private:
    static std::vector<CommandRow> makeRows(BlockLibraryCommandTarget& self);
    bool isLibraryEntryChosen() const;
    void insertFromLibrary(uint16_t serial);
    void saveToLibrary(int32_t mode);

    PresetManager* presetManager = nullptr;
    Kr5EffectManager* effectManager = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    GridUnitContent* grid = nullptr;
    EffectEditorContent* effectEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE(BlockLibraryCommandTarget)
};
