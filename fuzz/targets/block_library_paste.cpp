// A block-library entry read from a file and pasted into a block of its type,
// as the library's insert does, up to the frames the simulated unit receives.
// Byte 0 picks the connected unit (10 or 5); the rest is the file.
#include "../UnitRig.h"

#include "midi/BlockTypeTable.h"
#include "model/BlockLibraryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int connected = (data[0] & 1) != 0 ? 10 : 5;
    LibraryBlock entry;
    if (BlockLibraryManager::parseFileImage(entry, juce::MemoryBlock(data + 1, size - 1)) != 0)
        return 0;

    // The first block of the entry's type; a block of another type when the
    // unit has none, as a paste by a stale selection would reach.
    uint16_t target = 106;
    for (uint16_t id = 2; id < 400; ++id)
        if (isBlockIdValid(id) && lookupBlockType(id) == entry.effectType)
        {
            target = id;
            break;
        }

    BlockClipboard clipboard;
    if (! entry.parameterData.isEmpty())
        clipboard.block = entry.parameterData;
    clipboard.modifiers = BlockLibraryManager::modifierRecordsOf(entry);

    UnitRig rig(connected);
    rig.manager->start(BlockPasteArgs{target, clipboard});
    rig.run(requestBlockPaste);
    rig.checkSentFrames();
    return 0;
}
