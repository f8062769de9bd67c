/*
 * Loads and saves the effect definitions for the unit described by identity, with the object's own
 * model and settings taking precedence over those passed in. read first drops definitions held for
 * another model, then takes in the unit's file, and last compares firmware numbers. write makes
 * the folder if needed and replaces the file, reporting failures in an asynchronous alert.
 */
#include "editor/EffectPageDefinitions.h"

#include "ui/DialogLayer.h"
#include "midi/TextUtils.h"
#include "model/EffectDefinitionsCache.h"
#include "model/EffectManager.h"
#include "model/GlobalConfiguration.h"

namespace
{
const char* const boxTitle = "Effect Definitions";
} // namespace

void EffectPageDefinitions::read(EffectManager* model, const GlobalConfiguration* settings)
{
    auto* effects = modelOr(model);
    if (effects == nullptr)
        return;
    const auto* config = ownSettings != nullptr ? ownSettings : settings;

    // Definitions of one model give wrong ranges and labels on another, even
    // where the firmware numbers happen to agree.
    if (identity.model != modelIdRead)
    {
        effects->effectTypes.clear();
        modelIdRead = identity.model;
    }

    const auto file =
        EffectDefinitionsCache::getFile(config != nullptr ? config->effectDefsDir : juce::String(), identity.model);
    const auto outcome =
        EffectDefinitionsCache::readInto(file, identity.model, identity.major, identity.minor, *effects);
    // Nothing of a file that is not sound, or not this unit's, is trusted.
    if (outcome != EffectDefinitionsCache::Outcome::used && outcome != EffectDefinitionsCache::Outcome::missing)
        effects->effectTypes.clear();

    // A missing file does not clear the types above, so this is what drops definitions held for
    // other firmware. A file that was used keeps its types only if the model's numbers equal
    // identity's by now.
    if (effects->firmwareMajor != identity.major || effects->firmwareMinor != identity.minor)
    {
        effects->firmwareMajor = identity.major;
        effects->firmwareMinor = identity.minor;
        effects->effectTypes.clear();
    }
}

void EffectPageDefinitions::write(const EffectManager* model, const GlobalConfiguration* settings) const
{
    const auto* effects = ownModel != nullptr ? ownModel : model;
    const auto* config = ownSettings != nullptr ? ownSettings : settings;
    if (effects == nullptr || config == nullptr)
        return;

    const auto& folderText = config->effectDefsDir;
    // An empty or relative folder is turned down before anything is created, so no directory
    // appears relative to the working directory.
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

    // identity picks the file, while the firmware numbers stored in it come from the model object.
    const auto file = EffectDefinitionsCache::getFile(folderText, identity.model);
    juce::String error;
    // Replaced only once the new file is whole: the old one stays usable.
    saveDataToFile(error, file.getFullPathName(),
                   EffectDefinitionsCache::buildFileImage(identity.model, effects->firmwareMajor,
                                                          effects->firmwareMinor, effects->effectTypes));
    // An empty error is taken as success.
    if (error.isNotEmpty())
        dialogLayer().alert(boxTitle, "Unable to write " + file.getFullPathName() + "\n" + error,
                            DialogLayer::Shown::asynchronously);
}
