#include "midi/ShellHooks.h"

#include "midi/DeviceManager.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetLocationNames.h"

namespace
{
constexpr int32_t kRequiredFirmwareMajor = 5;
constexpr int32_t kRequiredFirmwareMinor = 0;

bool isSupportedModel(int model)
{
    return model == 5 || model == 10;
}
} // namespace

void registerSupportedDevices(DeviceManager& mirror)
{
    for (const int32_t model : {5, 10})
        mirror.addSupportedDevice({model, kRequiredFirmwareMajor, kRequiredFirmwareMinor});
}

void onLinkStateChanged(DeviceManager& mirror, bool wasConnected, bool isConnected, bool versionQueryActive,
                        const std::function<void()>& startVersionQuery)
{
    if (wasConnected || ! isConnected || versionQueryActive)
        return;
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
    if (! isSupportedModel(fw.model))
        return UnitCompatibility::unsupportedModel;
    if (fw.major > kRequiredFirmwareMajor || (fw.major == kRequiredFirmwareMajor && fw.minor >= kRequiredFirmwareMinor))
        return UnitCompatibility::compatible;
    return UnitCompatibility::firmwareTooOld;
}

void resetPresetNames(DeviceManager& mirror)
{
    mirror.presetNames.clearQuick();
    mirror.presetNames.insertMultiple(0, PresetNameEntry(), numPresetLocations);
}

bool pauseCommunication(MidiProcessing& engine, bool requestHasBegun)
{
    if (requestHasBegun)
        return false;
    engine.setPaused(true);
    return true;
}
