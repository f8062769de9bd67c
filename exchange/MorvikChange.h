#pragma once

#include "midi/DeviceManager.h"
#include "midi/SysExCodecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The online preset exchange view. Its search, results and web protocol come
// with the exchange issue; here it holds the identity of the unit it serves
// and is activated for it.
class MorvikChange : public juce::Component
{
public:
    MorvikChange();
    ~MorvikChange() override;

    // Stores the unit's identity and activates the view.
    virtual void setDeviceInfo(const FirmwareInfo& firmware, const SystemInfo& system, int16_t displayOffset);
    virtual void close();
    // With true the whole search state is put back; with false nothing.
    virtual void resetSearch(bool full);
    virtual void setActive(bool active);

    const FirmwareInfo& getFirmwareInfo() const { return firmwareInfo; }
    const SystemInfo& getSystemInfo() const { return systemInfo; }
    int16_t getDisplayOffset() const { return displayOffset; }

    void paint(juce::Graphics& g) override;

protected:
    FirmwareInfo firmwareInfo;
    SystemInfo systemInfo;
    int16_t displayOffset = 0;
    juce::Array<int32_t> productList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChange)
};
