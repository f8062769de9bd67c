#pragma once

#include "exchange/MorvikChange.h"
#include "exchange/MorvikChangeDevice.h"
#include "ui/ExchangeDeviceOverlays.h"

class PresetManager;

// The exchange view wired to the connected unit through its device side.
class MorvikChangeDlg : public MorvikChange
{
public:
    MorvikChangeDlg();
    ~MorvikChangeDlg() override;

    // The engine the transfers run on (null: nothing is sent) and the device
    // side's two overlays, which become hidden children of the view.
    void setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays);
    MorvikChangeDevice& device() { return deviceSide; }
    const MorvikChangeDevice& device() const { return deviceSide; }

    bool isTransferPending() const { return deviceSide.isTransferPending(); }
    // A lost link ends every transfer that waits.
    void clearTransferFlags() { deviceSide.linkLost(); }

private:
    MorvikChangeDevice deviceSide{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeDlg)
};
