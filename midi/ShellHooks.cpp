/*
 * Connects the device mirror with the application around it: it names the supported models,
 * restarts identification when the link comes up, and judges the unit's firmware.
 * checkUnitCompatibility gives a verdict from the mirror alone, and describeIncompatibleUnit turns
 * that verdict into text for the user. The mirror's firmwareKnown flag ties them together, since a
 * new link clears it and the verdict stays unknown until it is set again.
 */
#include "midi/ShellHooks.h"

#include "midi/BlockTypeTable.h"
#include "midi/DeviceManager.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExFunctions.h"

namespace
{
constexpr int32_t kRequiredFirmwareMajor = 5;
constexpr int32_t kRequiredFirmwareMinor = 0;

} // namespace

void registerSupportedDevices(DeviceManager& mirror)
{
    for (const int32_t model : {kr5ModelId, kr5MkIIModelId})
        mirror.addSupportedDevice({model, kRequiredFirmwareMajor, kRequiredFirmwareMinor});
}

void onLinkStateChanged(DeviceManager& mirror, bool wasConnected, bool isConnected, bool versionQueryActive,
                        const std::function<void()>& startVersionQuery)
{
    // Only the change from unconnected to connected counts, and a version query already under way
    // is not disturbed.
    if (wasConnected || ! isConnected || versionQueryActive)
        return;
    // Called before the fields below are cleared, so anything the callback sets in them is
    // overwritten.
    if (startVersionQuery)
        startVersionQuery();
    // The probe runs from a later tick, so it starts from the first model.
    mirror.identified = 0;
    mirror.firmwareKnown = 0;
    mirror.probeIndex = 0;
}

UnitCompatibility checkUnitCompatibility(const DeviceManager& mirror)
{
    if (! mirror.firmwareKnown)
        return UnitCompatibility::versionUnknown;
    const auto& fw = mirror.firmware;
    if (! isKr5Model(fw.model))
        return UnitCompatibility::unsupportedModel;
    // The minor number matters only when the major ones are equal: with 5.0 required, 5.0 and 6.0
    // pass and 4.99 does not.
    if (fw.major > kRequiredFirmwareMajor || (fw.major == kRequiredFirmwareMajor && fw.minor >= kRequiredFirmwareMinor))
        return UnitCompatibility::compatible;
    return UnitCompatibility::firmwareTooOld;
}

bool describeIncompatibleUnit(const DeviceManager& mirror, UnitCompatibility verdict, juce::String& title,
                              juce::String& message)
{
    // Minor and patch are padded to two digits, giving "1.07.02".
    const juce::String application =
        juce::String("KR5-Edit") + juce::String::formatted(" version %d.%.2d.%.2d", 1, 7, 2);
    switch (verdict)
    {
    case UnitCompatibility::compatible:
        return false;
    case UnitCompatibility::versionUnknown:
        title = "Unknown device";
        message = "The version information could not be queried.";
        return true;
    case UnitCompatibility::unsupportedModel:
        title = "Incompatible Firmware Version";
        message = "The connected device is not compatible with " + application;
        return true;
    case UnitCompatibility::firmwareTooOld:
        title = "Incompatible Firmware Version";
        message = application + " requires " + lookupCodeText(DeviceModelNames, mirror.firmware.model) + " " +
                  juce::String::formatted("firmware version %d.%.2d", kRequiredFirmwareMajor, kRequiredFirmwareMinor) +
                  " or later.\nPlease update the connected device.";
        return true;
    }
    return false;
}

void resetPresetNames(DeviceManager& mirror)
{
    // Refilled at once with blank entries, so the array has one for each location again.
    mirror.presetNames.clearQuick();
    mirror.presetNames.insertMultiple(0, PresetNameEntry(), numPresetLocations);
}

bool pauseCommunication(MidiProcessing& engine, bool requestHasBegun)
{
    // True means that this call paused the engine; a request already begun is left to run.
    if (requestHasBegun)
        return false;
    engine.setPaused(true);
    return true;
}
