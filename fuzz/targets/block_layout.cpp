// Reads arbitrary bytes as a block-layout file: the acceptance check, then the
// whole model build with the application's name tables.
#include "model/Kr5EffectLayoutManager.h"
#include "model/LayoutNameTables.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto root = EffectLayoutManager::parseLayoutFile(data, size);
    juce::String reason;
    EffectLayoutManager::checkLayoutFile(root.get(), reason);

    Kr5EffectLayoutManager manager;
    appendLayoutNameTables(manager);
    manager.load(root.get());
    for (auto* layout : manager.layouts)
        if (manager.findLayout(layout->blockType) == nullptr)
            __builtin_trap(); // every loaded layout must be found by its type
    return 0;
}
