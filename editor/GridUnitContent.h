#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class PresetManager;

// The block grid: the unit's 2 by 4 cells and the tabs of the fixed blocks.
// It owns the selection, and the commands that act on the selected cell.
class GridUnitContent : public juce::Component
{
public:
    enum Tab
    {
        noTab = 0,
        effectsTab = 1,
        configTab = 2,
        footswitchesTab = 3,
        gateOutTab = 4,
        controllersTab = 5,
        looperTab = 6
    };

    static constexpr int rows = 2;
    static constexpr int columns = 4;
    static constexpr int cellCount = rows * columns;

    GridUnitContent();
    ~GridUnitContent() override;

    // The first cell that is on, row 0 first; 0 when none (or it is empty).
    uint16_t getSelectedBlockId() const;
    // False, outputs untouched, when no cell is on.
    bool getSelectedCell(int& row, int& column) const;

    // Each acts on the selected cell and asks for it to be selected again
    // after the grid is refreshed; false when there is nothing to act on.
    bool clearSelectedCell();
    bool disconnectSelectedCell();
    bool placeBlockInSelectedCell(int blockId);
    bool resetSelectedBlock(bool keepType);

    void setConnected(bool connected);
    // The periodic block-state check, every timer tick.
    void tick();

    void setAllEnabled(bool enabled);
    // Every cell's toggle state off, without notifications.
    void clearSelection();

    juce::Button* getCell(int row, int column) const;
    uint16_t getCellBlockId(int index) const;
    void setCellBlockId(int index, uint16_t blockId);

    void paint(juce::Graphics& g) override;
    void resized() override;

    PresetManager* presetManager = nullptr;

    int32_t tab = noTab;
    bool reselectCell = false;
    int32_t reselectRow = 0;
    int32_t reselectColumn = 0;
    bool reselectById = false;
    uint16_t reselectBlockId = 0;
    // A request is running, as the last notification with a busy value said.
    bool busy = false;
    uint32_t lastCheck = 0;

    // A modifier drives a block's bypass: its block states are asked for at
    // most this often.
    static constexpr uint32_t blockStateCheckMs = 500;

private:
    // Index row * 4 + column of the first cell that is on; -1 when none.
    int findSelectedCell() const;
    void requestReselect(int cell);
    bool isModifierDrivingBypass() const;

    juce::OwnedArray<juce::ToggleButton> cells;
    uint16_t cellBlockIds[cellCount] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GridUnitContent)
};
