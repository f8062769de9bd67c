#include "editor/EffectEditorContent.h"

#include "ui/DialogLayer.h"
#include "midi/TextUtils.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

#include <cstring>

namespace
{
const char* const boxTitle = "Effect Definitions";

// deviceIdentity holds the request engine's firmware record as it stands.
FirmwareInfo identityOf(const std::array<uint8_t, 32>& bytes)
{
    static_assert(sizeof(FirmwareInfo) <= sizeof(bytes), "the identity copy holds the firmware record");
    FirmwareInfo info;
    std::memcpy(&info, bytes.data(), sizeof info);
    return info;
}

// What the page was given, else what its request engine works with, else
// the program's own.
EffectManager* effectsOf(const EffectEditorContent& page)
{
    if (page.definitionsModel != nullptr)
        return page.definitionsModel;
    if (page.presetManager != nullptr)
        return page.presetManager->effects;
    return page.services.effects;
}

GlobalConfiguration* settingsOf(const EffectEditorContent& page)
{
    if (page.definitionsSettings != nullptr)
        return page.definitionsSettings;
    if (page.presetManager != nullptr)
        return page.presetManager->config;
    return page.services.config;
}
} // namespace

void EffectEditorContent::readDefinitionsCache()
{
    auto* effects = effectsOf(*this);
    if (effects == nullptr)
        return;
    const auto* settings = settingsOf(*this);
    const auto identity = identityOf(deviceIdentity);

    // Definitions of one model give wrong ranges and labels on another, even
    // where the firmware numbers happen to agree.
    if (identity.model != definitionsModelId)
    {
        effects->effectTypes.clear();
        definitionsModelId = identity.model;
    }

    const auto file =
        EffectDefinitionsCache::getFile(settings != nullptr ? settings->effectDefsDir : juce::String(), identity.model);
    const auto outcome =
        EffectDefinitionsCache::readInto(file, identity.model, identity.major, identity.minor, *effects);
    // Nothing of a file that is not sound, or not this unit's, is trusted.
    if (outcome != EffectDefinitionsCache::Outcome::used && outcome != EffectDefinitionsCache::Outcome::missing)
        effects->effectTypes.clear();

    if (effects->firmwareMajor != identity.major || effects->firmwareMinor != identity.minor)
    {
        effects->firmwareMajor = identity.major;
        effects->firmwareMinor = identity.minor;
        effects->effectTypes.clear();
    }
}

void EffectEditorContent::writeDefinitionsCache()
{
    const auto* effects = effectsOf(*this);
    const auto* settings = settingsOf(*this);
    if (effects == nullptr || settings == nullptr)
        return;

    const auto& folderText = settings->effectDefsDir;
    const bool absolute = juce::File::isAbsolutePath(folderText);
    if (! absolute || ! juce::File(folderText).isDirectory())
    {
        const auto made = absolute ? juce::File(folderText).createDirectory()
                                   : juce::Result::fail("No folder is set for the effect definitions.");
        if (made.failed())
        {
            dialogLayer().alert(boxTitle,
                                "Unable to create default directory: " + folderText + "\n" + made.getErrorMessage(),
                                DialogLayer::Shown::asynchronously);
            return;
        }
    }

    const auto identity = identityOf(deviceIdentity);
    const auto file = EffectDefinitionsCache::getFile(folderText, identity.model);
    juce::String error;
    // Replaced only once the new file is whole: the old one stays usable.
    saveDataToFile(error, file.getFullPathName(),
                   EffectDefinitionsCache::buildFileImage(identity.model, effects->firmwareMajor,
                                                          effects->firmwareMinor, effects->effectTypes));
    if (error.isNotEmpty())
        dialogLayer().alert(boxTitle, "Unable to write " + file.getFullPathName() + "\n" + error,
                            DialogLayer::Shown::asynchronously);
}
