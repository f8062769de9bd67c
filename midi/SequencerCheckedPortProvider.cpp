/*
 * Puts a presence test in front of another port provider. While the test fails, device lists come
 * back empty, opening a port gives null and the platform is not called. All four calls go through
 * sequencerPresent, which also logs the change from present to missing.
 */
#include "midi/SequencerCheckedPortProvider.h"

SequencerCheckedPortProvider::SequencerCheckedPortProvider(std::shared_ptr<MidiPortProvider> platformPorts,
                                                           std::function<bool()> sequencerCheck, Log logLine)
    : platform(std::move(platformPorts)), isPresent(std::move(sequencerCheck)), log(std::move(logLine))
{
}

bool SequencerCheckedPortProvider::systemSequencerExists()
{
#if JUCE_LINUX || JUCE_BSD
    return juce::File("/dev/snd/seq").exists();
#else
    return true;
#endif
}

bool SequencerCheckedPortProvider::sequencerPresent()
{
    // Without a check function the sequencer counts as present. Otherwise it is asked anew on each
    // call, so nothing has to be reset when the device appears.
    const bool present = isPresent == nullptr || isPresent();
    bool logNow = false;
    {
        // Guards only the flag; the check and the log callback run outside the lock, so neither
        // can hold up another caller.
        const juce::ScopedLock sl(lock);
        logNow = ! present && ! missingLogged;
        missingLogged = ! present;
    }
    if (logNow && log != nullptr)
        log("No MIDI sequencer device (/dev/snd/seq): MIDI ports are looked for again once it appears.");
    return present;
}

juce::Array<juce::MidiDeviceInfo> SequencerCheckedPortProvider::getInputDevices()
{
    return sequencerPresent() ? platform->getInputDevices() : juce::Array<juce::MidiDeviceInfo>();
}

juce::Array<juce::MidiDeviceInfo> SequencerCheckedPortProvider::getOutputDevices()
{
    return sequencerPresent() ? platform->getOutputDevices() : juce::Array<juce::MidiDeviceInfo>();
}

std::unique_ptr<MidiInputPort> SequencerCheckedPortProvider::openInput(const juce::String& identifier,
                                                                       juce::MidiInputCallback* callback)
{
    return sequencerPresent() ? platform->openInput(identifier, callback) : nullptr;
}

std::unique_ptr<MidiOutputPort> SequencerCheckedPortProvider::openOutput(const juce::String& identifier)
{
    return sequencerPresent() ? platform->openOutput(identifier) : nullptr;
}
