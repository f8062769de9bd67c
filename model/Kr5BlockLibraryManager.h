#pragma once

#include "model/BlockLibraryManager.h"

// The block library for models 5 and 10: blocks of the same family are
// judged by the connected unit's firmware, others by the registered rows.
class Kr5BlockLibraryManager : public BlockLibraryManager
{
public:
    // The library folder of the settings (BLOCKS_DEFS_DIR).
    Kr5BlockLibraryManager();
    explicit Kr5BlockLibraryManager(FolderSource libraryFolder);
    ~Kr5BlockLibraryManager() override;

    int32_t checkCompatibility(const BlockOrigin* origin, int32_t effectType, uint8_t& convert) override;

    // The rows the application registers at start-up, each table ended by
    // model -1.
    static const CompatibleDevice kr5Devices[];
    static const CompatibleDevice otherDevices[];

    JUCE_DECLARE_SINGLETON(Kr5BlockLibraryManager, true)
};
