#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// Held by the engine for the framework's device bookkeeping; no audio device
// is ever opened through it.
class QVSAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    QVSAudioDeviceManager() = default;
    ~QVSAudioDeviceManager() override = default;

    const juce::AudioDeviceManager::AudioDeviceSetup& getSetup() const { return setup; }

private:
    juce::AudioDeviceManager::AudioDeviceSetup setup;
};
