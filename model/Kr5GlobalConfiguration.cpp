#include "model/Kr5GlobalConfiguration.h"

#include "midi/BlockTypeTable.h"

JUCE_IMPLEMENT_SINGLETON(Kr5GlobalConfiguration)

Kr5GlobalConfiguration::Kr5GlobalConfiguration(const juce::File& userFolder) : GlobalConfiguration(userFolder) {}

Kr5GlobalConfiguration::~Kr5GlobalConfiguration()
{
    saveIfNeeded();
    clearSingletonInstance();
}

void Kr5GlobalConfiguration::load()
{
    if (auto* f = getUserSettings())
    {
        resyncTimeoutWindow = storedInt(*f, "RESYNC_TIMEOUT_WINDOW", 1000);
        checkPauseGoesHome = storedBool(*f, "CHECK_PAUSE_GOES_HOME", false);
        const auto device = (uint8_t) (storedInt(*f, "MOST_RECENT_DEVICE", 5) & 0xFF);
        mostRecentDevice = isKr5Model(device) ? device : (uint8_t) kr5ModelId;
    }
    GlobalConfiguration::load();
}

juce::Result Kr5GlobalConfiguration::save()
{
    auto* f = getUserSettings();
    f->setValue("RESYNC_TIMEOUT_WINDOW", resyncTimeoutWindow);
    f->setValue("CHECK_PAUSE_GOES_HOME", checkPauseGoesHome);
    f->setValue("MOST_RECENT_DEVICE", (int) mostRecentDevice);
    return GlobalConfiguration::save();
}
