#include "model/GlobalConfiguration.h"

#include "midi/TextUtils.h"
#include "midi/UserNotifier.h"
#include "model/PropertiesFileSafety.h"

#include <cmath>

namespace
{
// Preset names are short and a view keeps few lists; anything larger is not
// a file this program wrote.
constexpr juce::pointer_sized_int maxColorFileBytes = 1024 * 1024;

juce::String folderText(const juce::File& folder)
{
    return juce::File::addTrailingSeparator(folder.getFullPathName());
}

double storedDouble(const juce::PropertiesFile& file, const char* key, double missing)
{
    if (! file.containsKey(key))
        return missing;
    return parseDecimal(file.getValue(key), missing);
}
} // namespace

GlobalConfiguration::GlobalConfiguration(const juce::File& userFolder)
{
    const auto options = programPropertiesOptions(".settings");
    setStorageParameters(options);

    const bool ownFolders = userFolder == juce::File();
    settingsFile = ownFolders ? options.getDefaultFile()
                              : userFolder.getChildFile(options.folderName)
                                    .getChildFile(options.applicationName + options.filenameSuffix);

    const auto documents = ownFolders ? juce::File::getSpecialLocation(juce::File::userDocumentsDirectory) : userFolder;
    const auto appData =
        ownFolders ? juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory) : userFolder;
    const auto productDocuments = documents.getChildFile("Quorvin Audio").getChildFile("KR5-Edit");

    mruDirImport = folderText(documents);
    mruDirectory = folderText(documents);
    mruSysExInfo = folderText(documents);
    snapshotsDir = folderText(productDocuments.getChildFile("presets").getChildFile("snapshots"));
    effectDefsDir =
        folderText(appData.getChildFile("Application Support").getChildFile("Quorvin Audio").getChildFile("KR5-Edit"));
    blocksDefsDir = folderText(productDocuments.getChildFile("blocks"));
    templatesDir = folderText(productDocuments.getChildFile("presets").getChildFile("templates"));
    midiIn = defaultMidiIn;
    midiOut = defaultMidiOut;
}

GlobalConfiguration::~GlobalConfiguration()
{
    saveIfNeeded();
    settings.reset();
}

juce::File GlobalConfiguration::getSettingsFile() const
{
    return settingsFile;
}

juce::File GlobalConfiguration::getColorFile() const
{
    return settingsFile.getParentDirectory().getChildFile(colorFileName);
}

juce::PropertiesFile* GlobalConfiguration::getUserSettings()
{
    if (settings == nullptr)
    {
        // A file that fails the check is read as empty; the next save
        // replaces it.
        const auto source = isPropertiesFileSafeToRead(settingsFile) ? settingsFile : juce::File();
        settings = std::make_unique<juce::PropertiesFile>(source, getStorageParameters());
    }
    return settings.get();
}

bool GlobalConfiguration::saveIfNeeded()
{
    if (settings == nullptr || ! settings->needsToBeSaved())
        return true;
    return writeSettingsFile().isEmpty();
}

int32_t GlobalConfiguration::storedInt(const juce::PropertiesFile& file, const char* key, int32_t missing)
{
    if (! file.containsKey(key))
        return missing;
    const auto text = file.getValue(key);
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t value = 0;
    for (;;)
    {
        const auto c = p.getAndAdvance();
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (uint32_t) (c - '0');
    }
    return (int32_t) (negative ? 0u - value : value);
}

bool GlobalConfiguration::storedBool(const juce::PropertiesFile& file, const char* key, bool missing)
{
    return storedInt(file, key, missing ? 1 : 0) != 0;
}

void GlobalConfiguration::load()
{
    auto* file = getUserSettings();
    if (file == nullptr)
        return;
    const auto& f = *file;

    mruDirectory = f.getValue("MRU_DIRECTORY", mruDirectory);
    mruDirImport = f.getValue("MRU_DIR_IMPORT", mruDirImport);
    mruSysExInfo = f.getValue("MRU_SYSEX_INFO", mruSysExInfo);
    mainWindowState = f.getValue("MAIN_WINDOW_STATE", mainWindowState);
    morvikChangeWindowState = f.getValue("MORVIKCHANGE_WINDOW_STATE", morvikChangeWindowState);
    snapshotsDir = f.getValue("SNAPSHOTS_DIR", snapshotsDir);
    effectDefsDir = f.getValue("EFFECT_DEFS_DIR", effectDefsDir);
    blocksDefsDir = f.getValue("BLOCKS_DEFS_DIR", blocksDefsDir);
    templatesDir = f.getValue("TEMPLATES_DIR", templatesDir);

    loadTemplatesFolder();

    midiIn = f.getValue("MIDI_IN", defaultMidiIn).trim();
    if (midiIn.isEmpty())
        midiIn = defaultMidiIn;
    midiOut = f.getValue("MIDI_OUT", defaultMidiOut).trim();
    if (midiOut.isEmpty())
        midiOut = defaultMidiOut;

    mouseScrolling = storedInt(f, "MOUSE_SCROLLING", 3);
    if (mouseScrolling < 1 || mouseScrolling > 3)
        mouseScrolling = 1;
    knobTracking = storedInt(f, "KNOB_TRACKING", 1);
    if (knobTracking < 1 || knobTracking > 2)
        knobTracking = 1;
    language = storedInt(f, "LANGUAGE", 1);
    language = 1; // the text table knows one language only
    promptManagerLoad = storedBool(f, "PROMPT_MANAGER_LOAD", true);
    promptManagerWaitTime = storedBool(f, "PROMPT_MANAGER_WAIT_TIME", true);
    promptManagerResync = storedBool(f, "PROMPT_MANAGER_RESYNC", true);
    showTooltips = storedBool(f, "SHOW_TOOLTIPS", true);
    checkForUpdate = storedBool(f, "CHECK_FOR_UPDATE", true);
    allowMoreThanOne = storedBool(f, "ALLOW_MORE_THAN_ONE", false);
    searchNumberAndName = storedBool(f, "SEARCH_NUMBER_AND_NAME", true);
    browserRecurseDirectories = storedBool(f, "BROWSER_RECURSE_DIRECTORIES", true);
    browserPresetClearList = storedBool(f, "BROWSER_PRESET_CLEAR_LIST", true);
    browserCabClearList = storedBool(f, "BROWSER_CAB_CLEAR_LIST", true);
    browserScratchpad = storedInt(f, "BROWSER_SCRATCHPAD", 0);
    browserSplitterPreset = storedDouble(f, "BROWSER_SPLITTER_PRESET", (double) 0.3f);
    browserSplitterCab = storedDouble(f, "BROWSER_SPLITTER_CAB", (double) 0.3f);
    checkAutoPauseOnResync = storedBool(f, "CHECK_AUTO_PAUSE_ON_RESYNC", true);
    irProcessingMode = storedInt(f, "IR_PROCESSING_MODE", 3);
    if (irProcessingMode < 1 || irProcessingMode > 3)
        irProcessingMode = 1;
    irOutputFormat = storedInt(f, "IR_OUTPUT_FORMAT", 2);
    if (irOutputFormat < 1 || irOutputFormat > 2)
        irOutputFormat = 2;
    editorVersion = storedInt(f, "EDITOR_VERSION", 0);

    loadColorFile();
}

void GlobalConfiguration::loadTemplatesFolder()
{
    if (juce::File::isAbsolutePath(templatesDir) && juce::File(templatesDir).isDirectory())
        return;
    // A relative path would land wherever the program happens to run.
    const auto result = juce::File::isAbsolutePath(templatesDir)
                            ? juce::File(templatesDir).createDirectory()
                            : juce::Result::fail("Not an absolute path: " + templatesDir);
    if (result.failed())
        userNotifier().warn("Preset Templates",
                            "Unable to create Templates directory: " + result.getErrorMessage() + "\n" +
                                "Please correct the Preset Templates path in the Preferences::Workpsace.");
}

void GlobalConfiguration::loadColorFile()
{
    const auto file = getColorFile();
    if (! file.existsAsFile())
        return;
    juce::MemoryBlock image;
    {
        juce::FileInputStream in(file);
        if (in.openedOk())
            in.readIntoMemoryBlock(image, maxColorFileBytes + 1);
    }
    colorAssignments.clear();
    if ((juce::pointer_sized_int) image.getSize() > maxColorFileBytes)
        return;
    colorAssignments.readFileImage(image.getData(), image.getSize());
}

juce::Result GlobalConfiguration::save()
{
    auto* f = getUserSettings();
    f->setValue("MRU_DIRECTORY", mruDirectory);
    f->setValue("MRU_DIR_IMPORT", mruDirImport);
    f->setValue("MRU_SYSEX_INFO", mruSysExInfo);
    f->setValue("MAIN_WINDOW_STATE", mainWindowState);
    f->setValue("MORVIKCHANGE_WINDOW_STATE", morvikChangeWindowState);
    f->setValue("SNAPSHOTS_DIR", snapshotsDir);
    f->setValue("EFFECT_DEFS_DIR", effectDefsDir);
    f->setValue("BLOCKS_DEFS_DIR", blocksDefsDir);
    f->setValue("TEMPLATES_DIR", templatesDir);
    f->setValue("MIDI_IN", midiIn);
    f->setValue("MIDI_OUT", midiOut);
    f->setValue("MOUSE_SCROLLING", mouseScrolling);
    f->setValue("KNOB_TRACKING", knobTracking);
    f->setValue("LANGUAGE", language);
    f->setValue("PROMPT_MANAGER_LOAD", promptManagerLoad);
    f->setValue("PROMPT_MANAGER_WAIT_TIME", promptManagerWaitTime);
    f->setValue("PROMPT_MANAGER_RESYNC", promptManagerResync);
    f->setValue("SHOW_TOOLTIPS", showTooltips);
    f->setValue("CHECK_FOR_UPDATE", checkForUpdate);
    f->setValue("ALLOW_MORE_THAN_ONE", allowMoreThanOne);
    f->setValue("SEARCH_NUMBER_AND_NAME", searchNumberAndName);
    f->setValue("BROWSER_RECURSE_DIRECTORIES", browserRecurseDirectories);
    f->setValue("BROWSER_PRESET_CLEAR_LIST", browserPresetClearList);
    f->setValue("BROWSER_CAB_CLEAR_LIST", browserCabClearList);
    f->setValue("BROWSER_SCRATCHPAD", browserScratchpad);
    f->setValue("BROWSER_SPLITTER_PRESET", browserSplitterPreset);
    f->setValue("BROWSER_SPLITTER_CAB", browserSplitterCab);
    f->setValue("CHECK_AUTO_PAUSE_ON_RESYNC", checkAutoPauseOnResync);
    f->setValue("IR_PROCESSING_MODE", irProcessingMode);
    f->setValue("IR_OUTPUT_FORMAT", irOutputFormat);
    f->setValue("EDITOR_VERSION", currentEditorVersion);

    juce::StringArray errors;
    const auto settingsError = writeSettingsFile();
    if (settingsError.isNotEmpty())
        errors.add(settingsFile.getFullPathName() + ": " + settingsError);

    const auto colorFile = getColorFile();
    juce::String colorError;
    saveDataToFile(colorError, colorFile.getFullPathName(), colorAssignments.toFileImage());
    if (colorError.isNotEmpty())
        errors.add(colorFile.getFullPathName() + ": " + colorError);

    return errors.isEmpty() ? juce::Result::ok() : juce::Result::fail(errors.joinIntoString("\n"));
}

juce::String GlobalConfiguration::writeSettingsFile()
{
    // The framework's reader takes this form back, values that look like XML
    // included.
    const auto text = getUserSettings()->createXml("PROPERTIES")->toString();
    juce::String error;
    saveDataToFile(error, settingsFile.getFullPathName(),
                   juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    if (error.isEmpty())
        settings->setNeedsToBeSaved(false);
    return error;
}

void GlobalConfiguration::ensureFolder(juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path) || ! juce::File(path).exists())
        path = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName();
}
