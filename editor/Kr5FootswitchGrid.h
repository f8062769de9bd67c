#pragma once

#include "editor/FootswitchGrid.h"

// The footswitch grid of the effect page's "Preset" and "Global" pages: the
// functions a switch may be given and the menu that offers them.
class Kr5FootswitchGrid : public FootswitchGrid
{
public:
    Kr5FootswitchGrid(const SkinManager* skin, Kr5ImageDepot* images, Kr5ControlManager* controls, bool global,
                      PresetManager* presetManager, UiTextTable* texts);
    ~Kr5FootswitchGrid() override;

    // Item ids are the function ids; noneItemId assigns 0.
    std::unique_ptr<juce::PopupMenu> createFunctionMenu(int row, int column) override;
    void fillAssignableFunctions() override;
    void addFunctionGroupItems(const FootswitchFunctionGroup& group, juce::PopupMenu& menu) const;

    static constexpr int noneItemId = 0xFFFF;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Kr5FootswitchGrid)
};
