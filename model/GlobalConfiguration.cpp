#include "model/GlobalConfiguration.h"

#include "midi/TextUtils.h"
#include "midi/UserFileReading.h"
#include "midi/UserNotifier.h"
#include "model/PropertiesFileSafety.h"
#include "model/UserFolders.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Preset names are short and a view keeps few lists; anything larger is not
// a file this program wrote.
constexpr juce::pointer_sized_int maxColorFileBytes = 1024 * 1024;

// Whether the settings file may be handed to the checks and the reader:
// false (and the user told) for one that is not a regular file or too large.
bool settingsFileReadable(const juce::File& settingsFile)
{
    if (settingsFile == juce::File() || settingsFile.isDirectory())
        return true; // the checks and the reader treat it as empty
    juce::MemoryBlock unused;
    const auto read = UserFileReading::readWhole(settingsFile, maxPropertiesFileBytes, unused);
    if (read.ok() || read.outcome == UserFileReading::Outcome::missing)
        return true;
    userNotifier().warn("Settings", read.reason + "\nThe settings start from their defaults.");
    return false;
}

juce::String folderText(const juce::File& folder)
{
    return folder == juce::File() ? juce::String() : juce::File::addTrailingSeparator(folder.getFullPathName());
}

double storedDouble(const juce::PropertiesFile& file, const char* key, double missing)
{
    if (! file.containsKey(key))
        return missing;
    return parseDecimal(file.getValue(key), missing);
}

// A proportion of the splitter's length.
double storedProportion(const juce::PropertiesFile& file, const char* key, double missing)
{
    const auto value = storedDouble(file, key, missing);
    return value >= 0.0 && value <= 1.0 ? value : missing;
}

// Every number key of the settings file and the values it may take. The file
// is outside input: a value the program would misread (a window of -1 ms is
// 49 days to the engine) loads as the key's default instead.
struct NumberKey
{
    const char* key;
    int32_t missing, lowest, highest, outside;
};
constexpr int32_t anyInt32Low = std::numeric_limits<int32_t>::min();
constexpr int32_t anyInt32High = std::numeric_limits<int32_t>::max();
constexpr NumberKey numberKeys[] = {
    {"MOUSE_SCROLLING", 3, 1, 3, 1},
    {"KNOB_TRACKING", 1, 1, 2, 1},
    {"LANGUAGE", 1, 1, 1, 1},
    // Nothing reads it; it is kept for the file's sake.
    {"BROWSER_SCRATCHPAD", 0, anyInt32Low, anyInt32High, 0},
    {"IR_PROCESSING_MODE", 3, 1, 3, 1},
    {"IR_OUTPUT_FORMAT", 2, 1, 2, 2},
    // Major, minor and build bytes.
    {"EDITOR_VERSION", 0, 0, 0xFFFFFF, 0},
    // Milliseconds; 0 is no window. A minute is already far longer than any
    // wait for the unit's resync to settle.
    {"RESYNC_TIMEOUT_WINDOW", 1000, 0, 60000, 1000},
    // Its low byte is then checked against the known models.
    {"MOST_RECENT_DEVICE", 5, anyInt32Low, anyInt32High, 5},
};

// Blanks, an optional minus, then digits up to the first other character.
bool parseStoredInt(const juce::String& text, int32_t& out)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
    {
        value = value * 10 + (int64_t) (*p - '0');
        if (value > (int64_t) anyInt32High + 1)
            return false;
    }
    if (digits == 0)
        return false;
    value = negative ? -value : value;
    if (value < anyInt32Low || value > anyInt32High)
        return false;
    out = (int32_t) value;
    return true;
}

#if JUCE_LINUX || JUCE_BSD
// Settings written by earlier versions into the home folder move to the
// config folder once. Copies first, so a failure part way loses nothing and
// leaves the old place in use; a file already at the new place is newer and
// is never replaced.
juce::File moveOldSettings(const juce::File& oldFile, const juce::File& newFile, const juce::String& colorFileName)
{
    if (! oldFile.existsAsFile() || newFile.exists())
        return newFile;
    const auto oldColors = oldFile.getSiblingFile(colorFileName);
    const auto newColors = newFile.getSiblingFile(colorFileName);
    const bool moveColors = oldColors.existsAsFile() && ! newColors.exists();
    const bool copied = newFile.getParentDirectory().createDirectory().wasOk() && oldFile.copyFileTo(newFile) &&
                        (! moveColors || oldColors.copyFileTo(newColors));
    if (! copied)
    {
        newFile.deleteFile();
        if (moveColors)
            newColors.deleteFile();
        return oldFile;
    }
    oldFile.deleteFile();
    if (moveColors)
        oldColors.deleteFile();
    // Only folders left empty go.
    const auto product = oldFile.getParentDirectory();
    if (product.deleteFile())
        product.getParentDirectory().deleteFile();
    return newFile;
}
#endif
} // namespace

GlobalConfiguration::GlobalConfiguration(const juce::File& userFolder)
{
    const auto options = programPropertiesOptions(".settings");
    setStorageParameters(options);

    const bool ownFolders = userFolder == juce::File();
    const auto fileName = options.applicationName + options.filenameSuffix;
    // The folders are worked out here rather than by the framework, whose
    // lookups make strings of the environment unchecked. None of them is
    // known when the home folder is not; then nothing is read or written.
    const auto in = [](const juce::File& folder, const juce::String& path)
    { return folder == juce::File() ? folder : folder.getChildFile(path); };
    const auto home = ownFolders ? UserFolders::home() : userFolder;
    settingsFile = in(home, options.folderName + "/" + fileName);

    const auto documents = ownFolders ? UserFolders::documents() : userFolder;
    const auto appData = ownFolders ? in(home, ".config") : userFolder;
    const auto productDocuments = in(documents, "Quorvin Audio/KR5-Edit");
    auto definitionsCache = in(appData, "Application Support/Quorvin Audio/KR5-Edit");
#if JUCE_LINUX || JUCE_BSD
    if (ownFolders)
    {
        const auto config = UserFolders::xdgFolder("XDG_CONFIG_HOME", ".config");
        settingsFile =
            config == juce::File()
                ? config
                : moveOldSettings(settingsFile, in(config, options.folderName + "/" + fileName), colorFileName);
        // A stored cache folder that is the old default follows the default,
        // and so do the definitions read into it, sparing a long first read.
        oldEffectDefsDir = folderText(definitionsCache);
        const auto oldCache = definitionsCache;
        const auto cache = UserFolders::xdgFolder("XDG_CACHE_HOME", ".cache");
        definitionsCache = in(cache, options.folderName);
        if (definitionsCache != juce::File() && oldCache.isDirectory() && ! definitionsCache.exists() &&
            definitionsCache.getParentDirectory().createDirectory().wasOk() && oldCache.moveFileTo(definitionsCache))
            for (auto parent = oldCache.getParentDirectory(); parent != appData && parent.deleteFile();)
                parent = parent.getParentDirectory();
    }
#endif

    mruDirImport = folderText(documents);
    mruDirectory = folderText(documents);
    mruSysExInfo = folderText(documents);
    snapshotsDir = folderText(in(productDocuments, "presets/snapshots"));
    effectDefsDir = folderText(definitionsCache);
    blocksDefsDir = folderText(in(productDocuments, "blocks"));
    templatesDir = folderText(in(productDocuments, "presets/templates"));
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
    return settingsFile == juce::File() ? settingsFile : settingsFile.getSiblingFile(colorFileName);
}

juce::PropertiesFile* GlobalConfiguration::getUserSettings()
{
    if (settings == nullptr)
    {
        // A file that fails the check is read as empty; the next save
        // replaces it. What is not a regular file is never opened by the
        // checks or the framework's reader: opening a pipe waits for good.
        const auto source = settingsFileReadable(settingsFile) && isPropertiesFileSafeToRead(settingsFile)
                                ? settingsFile
                                : juce::File();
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

int32_t GlobalConfiguration::storedNumber(const juce::PropertiesFile& file, const char* key)
{
    for (const auto& row : numberKeys)
    {
        if (std::strcmp(row.key, key) != 0)
            continue;
        if (! file.containsKey(key))
            return row.missing;
        int32_t value = 0;
        if (! parseStoredInt(file.getValue(key), value) || value < row.lowest || value > row.highest)
            return row.outside;
        return value;
    }
    jassertfalse; // every number key has its row
    return storedInt(file, key, 0);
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
    const auto storedDefsDir = f.getValue("EFFECT_DEFS_DIR", effectDefsDir);
    if (oldEffectDefsDir.isEmpty() || storedDefsDir != oldEffectDefsDir)
        effectDefsDir = storedDefsDir;
    blocksDefsDir = f.getValue("BLOCKS_DEFS_DIR", blocksDefsDir);
    templatesDir = f.getValue("TEMPLATES_DIR", templatesDir);

    loadTemplatesFolder();

    midiIn = f.getValue("MIDI_IN", defaultMidiIn).trim();
    if (midiIn.isEmpty())
        midiIn = defaultMidiIn;
    midiOut = f.getValue("MIDI_OUT", defaultMidiOut).trim();
    if (midiOut.isEmpty())
        midiOut = defaultMidiOut;

    mouseScrolling = storedNumber(f, "MOUSE_SCROLLING");
    knobTracking = storedNumber(f, "KNOB_TRACKING");
    language = storedNumber(f, "LANGUAGE"); // the text table knows one language only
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
    browserScratchpad = storedNumber(f, "BROWSER_SCRATCHPAD");
    browserSplitterPreset = storedProportion(f, "BROWSER_SPLITTER_PRESET", (double) 0.3f);
    browserSplitterCab = storedProportion(f, "BROWSER_SPLITTER_CAB", (double) 0.3f);
    checkAutoPauseOnResync = storedBool(f, "CHECK_AUTO_PAUSE_ON_RESYNC", true);
    irProcessingMode = storedNumber(f, "IR_PROCESSING_MODE");
    irOutputFormat = storedNumber(f, "IR_OUTPUT_FORMAT");
    editorVersion = storedNumber(f, "EDITOR_VERSION");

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
    if (file == juce::File() || file.isDirectory())
        return;
    juce::MemoryBlock image;
    const auto read = UserFileReading::readWhole(file, maxColorFileBytes, image);
    if (read.outcome == UserFileReading::Outcome::missing)
        return;
    colorAssignments.clear();
    if (! read.ok())
    {
        userNotifier().warn("Preset Colors", read.reason);
        return;
    }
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
        path = UserFolders::documents().getFullPathName();
}
