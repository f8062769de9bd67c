#pragma once

#include <cstdint>

class GridUnitContent;
class Kr5EffectManager;
class PresetManager;
struct BlockClipboard;

// The input, the outputs and the controllers stand where they are.
bool isFixedBlock(int32_t id);
// A cell that holds the input or an output takes no other block.
bool isUnplaceableBlock(int32_t id);

// What the grid has selected, as the block commands' rules read it.
struct GridSelection
{
    bool cellSelected = false;
    bool blockSelected = false;
    bool controllersTab = false;
    int32_t block = 0;

    static GridSelection of(const GridUnitContent* grid);
};

// The editor reads the block's values again before it shows them.
void markValuesStale(Kr5EffectManager* effects, uint16_t block);
void clearPresetModifiers(Kr5EffectManager* effects);

// Pastes onto a block of the same type where it stands.
void pasteInPlace(GridUnitContent& grid, PresetManager& pm, Kr5EffectManager* effects, uint16_t target,
                  const BlockClipboard* source);
// Places a free block of the type in the selected cell and pastes into it; 0
// when every block of the type is in use (the alert names the type).
uint16_t placeAndPaste(GridUnitContent& grid, PresetManager& pm, int row, int column, int32_t type,
                       const BlockClipboard* source, const char* title, const char* intro);
