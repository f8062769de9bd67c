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

    // The update server: reached only over https; the reserved .invalid name
    // until the project runs a server of its own.
    juce::String updateHost{"updates.kr5-edit.invalid"};
    // The feed's fixed path segment on that server.
    juce::String updateFeedSegment{"tpkwzlbaxqvsoe"};
    // "exponent,modulus" in hex for installers marked encrypted; empty: none
    // can be deciphered.
    juce::String updateDecipherKey;
    // The exchange server, host[:port]: https, or plain http to a loopback
    // host (the stand-in). The .invalid default sends nothing anywhere.
    juce::String exchangeHost{"exchange.kr5-edit.invalid"};

    JUCE_DECLARE_SINGLETON(Kr5GlobalConfiguration, true)
};
