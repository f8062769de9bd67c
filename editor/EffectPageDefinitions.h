#pragma once

#include "midi/SysExCodecs.h"

class EffectManager;
class GlobalConfiguration;

// The effect page's copy of the connected unit's identity and the file of
// effect definitions kept for it: read at connection, written once the unit
// has sent them all. Without a model or settings of its own it works on the
// ones each call is given.
class EffectPageDefinitions
{
public:
    void setIdentity(const FirmwareInfo& firmware) { identity = firmware; }
    const FirmwareInfo& getIdentity() const { return identity; }

    void setModel(EffectManager* model) { ownModel = model; }
    void setSettings(GlobalConfiguration* settings) { ownSettings = settings; }
    EffectManager* modelOr(EffectManager* fallback) const { return ownModel != nullptr ? ownModel : fallback; }
    GlobalConfiguration* settingsOr(GlobalConfiguration* fallback) const
    {
        return ownSettings != nullptr ? ownSettings : fallback;
    }

    // The model whose catalogue was last read; -1 before the first read.
    int getModelIdRead() const { return modelIdRead; }
    void setModelIdRead(int model) { modelIdRead = model; }

    // Fills the model from the unit's file, or empties it where the file is
    // not sound, not this model's or of other firmware.
    void read(EffectManager* model, const GlobalConfiguration* settings);
    // Replaces the unit's file; a folder that cannot be made or a file that
    // cannot be written is reported in a box.
    void write(const EffectManager* model, const GlobalConfiguration* settings) const;

private:
    FirmwareInfo identity;
    EffectManager* ownModel = nullptr;
    GlobalConfiguration* ownSettings = nullptr;
    int modelIdRead = -1;
};
