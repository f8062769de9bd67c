#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The current preset's grid as cell words, plus the blocks of the signal chain
// that have no grid cell. Filled by the device-state mirror; read by the grid
// and the footswitch function lists.
class BlockCellList
{
public:
    // (routing word << 16) | block id, one per cell in the unit's grid order;
    // an empty cell has block id 0 but keeps its routing word.
    juce::Array<uint32_t> cells;
    // Blocks that are not grid cells, each at most once.
    juce::Array<int16_t> fixedBlockIds;

    static uint16_t blockIdOf(uint32_t cellWord) { return (uint16_t) (cellWord & 0xFFFF); }
    static uint16_t routingOf(uint32_t cellWord) { return (uint16_t) (cellWord >> 16); }

    // Appends id unless it is already there: the index it went to, or the
    // size of the list when it was present.
    int addBlockId(int16_t id);

    void clear()
    {
        cells.clear();
        fixedBlockIds.clear();
    }
};
