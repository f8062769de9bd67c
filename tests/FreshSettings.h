#pragma once

#include "TestSupport.h"
#include "model/Kr5GlobalConfiguration.h"

#include <memory>

// The settings a fresh settings file gives, as the program has them on its
// first start: loaded from a folder of their own that holds no file yet. A
// rig starts from these; a test about a setting sets it by name and says why
// (tests/layers/check-settings.sh holds every rig to that).
struct FreshSettings
{
    FreshSettings() : owned(std::make_unique<Kr5GlobalConfiguration>(home.get())) { owned->load(); }

    Kr5GlobalConfiguration* get() const { return owned.get(); }

    TempFolder home;
    std::unique_ptr<Kr5GlobalConfiguration> owned;
};
