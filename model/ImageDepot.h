#pragma once

#include "model/BlockImageSet.h"

// A mouse cursor as the skin describes it; the window makes the cursor.
// An invalid image: the platform's default cursor.
struct CursorImage
{
    juce::Image image;
    juce::Point<int> hotspot;
};

// Shared store of block pictures, drag cursors and grid overlays. The block
// grid's skin loader fills it; the device subclass then tags each image set
// with the block ids of its family. Message thread only.
class ImageDepot
{
public:
    ImageDepot() = default;
    virtual ~ImageDepot();

    // Appends to every image set the block ids of its family.
    virtual void assignBlockIds() = 0;

    // The first image set that holds the block id, or null.
    BlockImageSet* findImageSet(uint16_t blockId) const;

    CursorImage moveCursor;
    CursorImage swapCursor;
    CursorImage copyCursor;
    CursorImage notAllowedCursor;
    juce::Image xStateOverlay;
    juce::Image yStateOverlay;
    juce::Image warningOverlay;
    juce::OwnedArray<BlockImageSet> imageSets;

    JUCE_DECLARE_NON_COPYABLE(ImageDepot)
};
