#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class DeviceManager;
class MidiProcessing;

// What the application shell does with the core's objects at the moments the
// core relies on: registration at start-up, the reset when the link comes up,
// sizing after identification and the moment of a pause. Plain functions so
// they are usable, and tested, without a window.

// Start-up: the models the version probe tries, in the order it tries them.
void registerSupportedDevices(DeviceManager& mirror);

// The link state went from wasConnected to isConnected. On the way up, unless
// the version query already runs, starts it and sends the probe back to the
// first supported model. Nothing else of the mirror is reset.
void onLinkStateChanged(DeviceManager& mirror, bool wasConnected, bool isConnected, bool versionQueryActive,
                        const std::function<void()>& startVersionQuery);

enum class UnitCompatibility
{
    compatible,
    versionUnknown, // the version reply never came
    unsupportedModel,
    firmwareTooOld
};

// Judged from the mirror's firmware record once the version query ended.
UnitCompatibility checkUnitCompatibility(const DeviceManager& mirror);

// The warning box for a unit that failed the check; false when compatible.
bool describeIncompatibleUnit(const DeviceManager& mirror, UnitCompatibility verdict, juce::String& title,
                              juce::String& message);

// One placeholder name per preset location, so names can arrive for them.
void resetPresetNames(DeviceManager& mirror);

// Pausing cancels what waits in the engine's send queue, so it happens only
// while no request has begun. True when the engine was paused.
bool pauseCommunication(MidiProcessing& engine, bool requestHasBegun);
