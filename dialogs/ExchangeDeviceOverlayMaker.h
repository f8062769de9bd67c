#pragma once

#include "ui/ExchangeDeviceOverlays.h"

class GlobalConfiguration;
class SkinManager;

// The exchange device side's slot chooser and cab easy set-up, built from the
// same skin and settings as the main preset list.
ExchangeDeviceOverlays makeExchangeDeviceOverlays(const SkinManager* skin, GlobalConfiguration* settings);
