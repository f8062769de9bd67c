#include "exchange/MorvikChange.h"

MorvikChange::MorvikChange() = default;

MorvikChange::~MorvikChange() = default;

void MorvikChange::setDeviceInfo(const FirmwareInfo& firmware, const SystemInfo& system, int16_t offset)
{
    firmwareInfo = firmware;
    systemInfo = system;
    displayOffset = offset;
    setActive(true);
}

void MorvikChange::close()
{
    setActive(false);
    resetSearch(false);
    productList.clearQuick();
}

void MorvikChange::resetSearch(bool full)
{
    juce::ignoreUnused(full);
}

void MorvikChange::setActive(bool active)
{
    setEnabled(active);
    setVisible(active);
    setWantsKeyboardFocus(active);
}

void MorvikChange::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
