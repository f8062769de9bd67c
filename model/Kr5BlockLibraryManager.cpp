/*
 * Decides whether a stored block may be loaded into the connected unit. Blocks of the unit's own
 * family are settled by firmware alone; the rest go to checkAgainstRows, except for one effect
 * type that is refused before it.
 */
#include "model/Kr5BlockLibraryManager.h"

#include "midi/BlockTypeTable.h"
#include "model/Kr5GlobalConfiguration.h"

JUCE_IMPLEMENT_SINGLETON(Kr5BlockLibraryManager)

const CompatibleDevice Kr5BlockLibraryManager::kr5Devices[] = {
    {5, 5, 0, 0},
    {10, 5, 0, 0},
    {-1, 0, 0, 0},
};

const CompatibleDevice Kr5BlockLibraryManager::otherDevices[] = {
    {3, 18, 4, 0}, {6, 18, 4, 0}, {7, 18, 4, 0}, {8, 1, 0, 0}, {-1, 0, 0, 0},
};

namespace
{
constexpr int32_t kOutputMixerType = 36;

// Without a known unit (model 0) no block counts as the same family.
bool sameFamily(int32_t origin, int32_t connected)
{
    // Without this test an origin of 0 would equal the unknown unit and reach the firmware
    // comparison.
    if (connected == 0)
        return false;
    return origin == connected || (isKr5Model(origin) && isKr5Model(connected));
}

BlockLibraryManager::FolderSource settingsFolder()
{
    auto* config = Kr5GlobalConfiguration::getInstance();
    // Reads the setting at each call, so a changed folder is picked up without rebuilding the
    // manager.
    return [config] { return config != nullptr ? config->blocksDefsDir : juce::String(); };
}
} // namespace

Kr5BlockLibraryManager::Kr5BlockLibraryManager() : BlockLibraryManager(settingsFolder()) {}

Kr5BlockLibraryManager::Kr5BlockLibraryManager(FolderSource libraryFolder)
    : BlockLibraryManager(std::move(libraryFolder))
{
}

Kr5BlockLibraryManager::~Kr5BlockLibraryManager()
{
    // Otherwise getInstance would go on handing out the deleted object.
    clearSingletonInstance();
}

int32_t Kr5BlockLibraryManager::checkCompatibility(const BlockOrigin* origin, int32_t effectType, uint8_t& convert)
{
    if (origin == nullptr)
        return BLOCK_IMPORT_WRONG_DEVICE;
    if (sameFamily(origin->model, connectedDevice.model))
    {
        // The minor number counts only between equal majors: on a 5.0 unit a block from 4.9 passes
        // and one from 5.1 does not.
        const bool newer = origin->firmwareMajor > connectedDevice.firmwareMajor ||
                           (origin->firmwareMajor == connectedDevice.firmwareMajor &&
                            origin->firmwareMinor > connectedDevice.firmwareMinor);
        return newer ? BLOCK_IMPORT_FIRMWARE : BLOCK_IMPORT_OK;
    }
    if (effectType == kOutputMixerType)
        return BLOCK_IMPORT_TYPE_INCOMPATIBLE;
    return checkAgainstRows(*origin, convert);
}
