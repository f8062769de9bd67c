// Block library files (.blk) from arbitrary bytes.
#include "model/BlockLibraryManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LibraryBlock entry;
    if (BlockLibraryManager::parseFileImage(entry, juce::MemoryBlock(data, size)) == 0)
        BlockLibraryManager::buildFileImage(entry); // what was read writes back out
    return 0;
}
