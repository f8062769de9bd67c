/*
 * Moves the settings between member fields and the user settings store, one string key per field,
 * then hands over to GlobalConfiguration for the rest. A key must be spelled the same in load and
 * save.
 */
#include "model/Kr5GlobalConfiguration.h"

#include "midi/BlockTypeTable.h"

JUCE_IMPLEMENT_SINGLETON(Kr5GlobalConfiguration)

Kr5GlobalConfiguration::Kr5GlobalConfiguration(const juce::File& userFolder) : GlobalConfiguration(userFolder) {}

Kr5GlobalConfiguration::~Kr5GlobalConfiguration()
{
    // Must run here: from the base destructor a virtual call would no longer reach this class's
    // save.
    saveIfNeeded();
    clearSingletonInstance();
}

void Kr5GlobalConfiguration::load()
{
    if (auto* f = getUserSettings())
    {
        resyncTimeoutWindow = storedNumber(*f, "RESYNC_TIMEOUT_WINDOW");
        checkPauseGoesHome = storedBool(*f, "CHECK_PAUSE_GOES_HOME", false);
        // Only the low byte counts, so a stored 261 becomes 5; an id that isKr5Model rejects
        // becomes kr5ModelId.
        const auto device = (uint8_t) (storedNumber(*f, "MOST_RECENT_DEVICE") & 0xFF);
        mostRecentDevice = isKr5Model(device) ? device : (uint8_t) kr5ModelId;
        updateHost = f->getValue("UPDATE_HOST", updateHost).trim();
        updateFeedSegment = f->getValue("UPDATE_FEED_SEGMENT", updateFeedSegment).trim();
        updateDecipherKey = f->getValue("UPDATE_DECIPHER_KEY", updateDecipherKey).trim();
        exchangeHost = f->getValue("EXCHANGE_HOST", exchangeHost).trim();
    }
    GlobalConfiguration::load();
}

juce::Result Kr5GlobalConfiguration::save()
{
    auto* f = getUserSettings();
    f->setValue("RESYNC_TIMEOUT_WINDOW", resyncTimeoutWindow);
    f->setValue("CHECK_PAUSE_GOES_HOME", checkPauseGoesHome);
    f->setValue("MOST_RECENT_DEVICE", (int) mostRecentDevice);
    f->setValue("UPDATE_HOST", updateHost);
    f->setValue("UPDATE_FEED_SEGMENT", updateFeedSegment);
    f->setValue("UPDATE_DECIPHER_KEY", updateDecipherKey);
    f->setValue("EXCHANGE_HOST", exchangeHost);
    return GlobalConfiguration::save();
}
