#include "exchange/MorvikChangeDlg.h"

MorvikChangeDlg::MorvikChangeDlg()
{
    setDeviceSide(&deviceSide);
    resetSearch(true);
    setActive(false);
}

MorvikChangeDlg::~MorvikChangeDlg()
{
    // The view outlives its member: nothing it does while going may reach it.
    setDeviceSide(nullptr);
}

void MorvikChangeDlg::setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays)
{
    deviceSide.setDevice(presets, std::move(overlays));
}
