/*
 * Adds off-grid block ids after a linear search for duplicates.
 */
#include "midi/BlockCellList.h"

int BlockCellList::addBlockId(int16_t id)
{
    if (fixedBlockIds.contains(id))
        return fixedBlockIds.size();
    fixedBlockIds.add(id);
    return fixedBlockIds.size() - 1;
}
