#pragma once

#include "model/GlobalConfiguration.h"

// The settings of this unit: the process-wide instance is made on first
// getInstance and cannot be made again once deleted.
class Kr5GlobalConfiguration : public GlobalConfiguration
{
public:
    explicit Kr5GlobalConfiguration(const juce::File& userFolder = {});
    ~Kr5GlobalConfiguration() override;

    void load() override;
    juce::Result save() override;

    int32_t resyncTimeoutWindow = 1000; // ms; 0 means no window
    bool checkPauseGoesHome = false;
    uint8_t mostRecentDevice = 5; // model id of the last unit that answered

    JUCE_DECLARE_SINGLETON(Kr5GlobalConfiguration, true)
};
