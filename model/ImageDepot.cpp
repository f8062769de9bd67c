/*
 * Scans the image sets in order, so a set without ids never matches.
 */
#include "model/ImageDepot.h"

ImageDepot::~ImageDepot() = default;

BlockImageSet* ImageDepot::findImageSet(uint16_t blockId) const
{
    for (auto* set : imageSets)
        if (set->blockIds.contains(blockId))
            return set;
    return nullptr;
}
