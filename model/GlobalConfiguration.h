#pragma once

#include "model/ColorAssignments.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>
#include <memory>

// The "mouse scrolling" preference.
enum MouseScrolling : int32_t
{
    mouseWheelNormal = 1,
    mouseWheelReversed = 2,
    mouseWheelOff = 3
};

// The user's preferences for the whole process, kept in one per-user XML
// settings file, plus the colour tags in their own side file beside it.
// Members are public: the views read and write them in memory; load and save
// move them from and to the files.
class GlobalConfiguration : public juce::ApplicationProperties
{
public:
    // userFolder empty: the settings live where the framework keeps them for
    // these options and the default folders lie in the user's documents and
    // application-data folders. Otherwise userFolder stands in for all three
    // (the settings file is then userFolder/<vendor>/<product>/...).
    explicit GlobalConfiguration(const juce::File& userFolder = {});
    virtual ~GlobalConfiguration();

    virtual void load();

    // Writes every key and the settings file at once, then the colour file,
    // each through the atomic writer; a failed write keeps the old file and
    // is returned as the error.
    virtual juce::Result save();

    // The settings file object (opened on first use). Hides the base's own so
    // that every file this object reads is checked first; use it through this
    // class.
    juce::PropertiesFile* getUserSettings();
    // Writes the settings file when a key changed since it was last written.
    bool saveIfNeeded();

    juce::File getSettingsFile() const;
    juce::File getColorFile() const;

    // An empty path or one naming nothing that exists becomes the user's
    // documents folder.
    static void ensureFolder(juce::String& path);

    uint8_t midiChannel = 1;    // from the unit, never stored
    uint16_t displayOffset = 0; // from the unit, never stored
    juce::String mainWindowState;
    juce::String morvikChangeWindowState;
    juce::String mruDirImport;
    juce::String mruDirectory;
    juce::String mruSysExInfo;
    juce::String snapshotsDir;
    juce::String effectDefsDir;
    juce::String blocksDefsDir;
    juce::String templatesDir;
    juce::String midiIn;
    juce::String midiOut;
    // The wheel over a control: one of MouseScrolling.
    int32_t mouseScrolling = 1;
    int32_t knobTracking = 1;
    int32_t language = 1;
    bool promptManagerLoad = true;
    bool promptManagerWaitTime = true;
    bool promptManagerResync = true;
    bool showTooltips = true;
    bool allowMoreThanOne = false;
    bool searchNumberAndName = true;
    bool checkForUpdate = true;
    bool checkAutoPauseOnResync = true;
    bool browserRecurseDirectories = true;
    bool browserPresetClearList = true;
    bool browserCabClearList = true;
    int32_t browserScratchpad = 0;
    double browserSplitterPreset = 0.0;
    double browserSplitterCab = 0.0;
    ColorAssignments colorAssignments;
    int32_t irProcessingMode = 3;
    int32_t irOutputFormat = 2;
    int32_t editorVersion = 0;
    juce::String defaultMidiIn{"KR5 MIDI"};
    juce::String defaultMidiOut{"KR5 MIDI"};
    juce::String colorFileName{"color-assignments.dat"};

    // The program version 1.07.02 as major, minor and build bytes; save
    // always stores it as EDITOR_VERSION.
    static constexpr int32_t currentEditorVersion = 0x010702;

protected:
    // Stored numbers are parsed here rather than by the framework, whose
    // parser overflows on the most negative value.
    static int32_t storedInt(const juce::PropertiesFile& file, const char* key, int32_t missing);
    // A number key of the table in GlobalConfiguration.cpp: missing gives its
    // default; no number, more than 32 bits or a value outside its range gives
    // its out-of-range value.
    static int32_t storedNumber(const juce::PropertiesFile& file, const char* key);
    static bool storedBool(const juce::PropertiesFile& file, const char* key, bool missing);

private:
    void loadTemplatesFolder();
    void loadColorFile();
    juce::String writeSettingsFile();

    juce::File settingsFile;
    juce::String oldEffectDefsDir; // the cache folder's default before it moved
    std::unique_ptr<juce::PropertiesFile> settings;

    JUCE_DECLARE_NON_COPYABLE(GlobalConfiguration)
};
