/*
 * Tests how the editor's settings are read from and written to disk, using temporary folders
 * throughout. Most tests write a settings file, build a configuration on that folder, call load
 * and compare members; others change members, save, and read the result back through a second
 * configuration, so that values must come from the disk and not from memory. Later tests give no
 * folder and steer the default places through environment variables, which belong to the whole
 * process and are therefore put back after each row. The singleton is tested in a child process,
 * because deleting it cannot be undone.
 */
#include "PropertiesXml.h"
#include "TestSupport.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace
{
// Gives each test a temporary folder of its own and records warnings as "title|message". The
// recorder is connected in make(), so a configuration built any other way before the first make()
// would leave warnings empty.
class Settings : public ::testing::Test
{
protected:
    std::unique_ptr<Kr5GlobalConfiguration> make(const juce::File& folder)
    {
        notifier.onWarn = [this](const RecordedWarning& w) { warnings.add(w.title + "|" + w.message); };
        return std::make_unique<Kr5GlobalConfiguration>(folder);
    }
    std::unique_ptr<Kr5GlobalConfiguration> make() { return make(temp.get()); }

    // Spelled out here instead of asked of the configuration, so a change of the folder names or
    // the file name makes these tests fail.
    juce::File settingsFile() const
    {
        return temp.child("Quorvin Audio").getChildFile("KR5-Edit").getChildFile("KR5-Edit.settings");
    }
    // Colour assignments lie in a second file beside the settings, so one save can succeed for one
    // file and fail for the other.
    juce::File colorFile() const { return settingsFile().getSiblingFile("color-assignments.dat"); }

    // One key stored as a text, and what its member reads after a load.
    struct StoredNumber
    {
        using Get = std::function<double(const Kr5GlobalConfiguration&)>;
        const char* key;
        const char* stored;
        // Flags, whole numbers and fractions all go through double, which holds every 32-bit
        // integer exactly, so one table type serves them all and the comparison can be exact.
        Get get;
        double expected;
    };
    // Each row gets a settings file holding just its one key and a new configuration to load it.
    // The trace names the key and its text, as a failure would otherwise point to the same line
    // for every row.
    template <size_t N> void expectLoads(const StoredNumber (&cases)[N])
    {
        for (auto& k : cases)
        {
            SCOPED_TRACE(juce::String(k.key) + "=" + k.stored);
            writeFile(settingsFile(), propertiesXml({{k.key, k.stored}}));
            auto c = make();
            c->load();
            EXPECT_EQ(k.get(*c), k.expected);
        }
    }
    // The directory members are compared as plain text, so the closing separator is part of the
    // expected value.
    juce::String productFolder(const juce::String& sub) const
    {
        return juce::File::addTrailingSeparator(
            temp.child("Quorvin Audio").getChildFile("KR5-Edit").getChildFile(sub).getFullPathName());
    }

    TempFolder temp;
    RecordingNotifier notifier;
    // Adds up over all configurations a test makes; nothing clears it between two calls of make().
    juce::StringArray warnings;
};

TEST_F(Settings, AMissingFileGivesEveryDefault)
{
    auto c = make();
    c->load();

    // The folder handed to the constructor stands in for the documents folder, and the three
    // recent directories start there.
    const auto documents = juce::File::addTrailingSeparator(temp.get().getFullPathName());
    EXPECT_EQ(c->mruDirectory, documents);
    EXPECT_EQ(c->mruDirImport, documents);
    EXPECT_EQ(c->mruSysExInfo, documents);
    EXPECT_EQ(c->snapshotsDir, productFolder("presets/snapshots"));
    EXPECT_EQ(c->blocksDefsDir, productFolder("blocks"));
    EXPECT_EQ(c->templatesDir, productFolder("presets/templates"));
    EXPECT_EQ(c->effectDefsDir, juce::File::addTrailingSeparator(
                                    temp.child("Application Support/Quorvin Audio/KR5-Edit").getFullPathName()));
    EXPECT_TRUE(juce::File(c->templatesDir).isDirectory()) << "created by load";
    EXPECT_EQ(c->mainWindowState, "");
    EXPECT_EQ(c->morvikChangeWindowState, "");
    EXPECT_EQ(c->midiIn, "KR5 MIDI");
    EXPECT_EQ(c->midiOut, "KR5 MIDI");

    // These are the values for a missing key. A stored value that is refused can load differently:
    // MOUSE_SCROLLING gives 3 when missing but 1 for "7", and IR_PROCESSING_MODE gives 3 when
    // missing but 1 for "4".
    EXPECT_EQ(c->mouseScrolling, 3);
    EXPECT_EQ(c->knobTracking, 1);
    EXPECT_EQ(c->language, 1);
    EXPECT_EQ(c->browserScratchpad, 0);
    // This is 0.3f widened to double, which differs from the double 0.3, so the exact comparison
    // fails if the default is written without the float step.
    EXPECT_EQ(c->browserSplitterPreset, 0.30000001192092896);
    EXPECT_EQ(c->browserSplitterCab, 0.30000001192092896);
    EXPECT_EQ(c->irProcessingMode, 3);
    EXPECT_EQ(c->irOutputFormat, 2);
    EXPECT_EQ(c->editorVersion, 0);
    EXPECT_EQ(c->resyncTimeoutWindow, 1000);
    EXPECT_EQ(c->mostRecentDevice, 5);
    EXPECT_EQ(c->midiChannel, 1);
    EXPECT_EQ(c->displayOffset, 0);

    // Each entry holds whether the member has its expected default, so the two flags that start as
    // false are negated and every entry must be true.
    const std::vector<std::pair<const char*, bool>> flags = {
        {"promptManagerLoad", c->promptManagerLoad},
        {"promptManagerWaitTime", c->promptManagerWaitTime},
        {"promptManagerResync", c->promptManagerResync},
        {"showTooltips", c->showTooltips},
        {"allowMoreThanOne", ! c->allowMoreThanOne},
        {"searchNumberAndName", c->searchNumberAndName},
        {"checkForUpdate", c->checkForUpdate},
        {"checkAutoPauseOnResync", c->checkAutoPauseOnResync},
        {"browserRecurseDirectories", c->browserRecurseDirectories},
        {"browserPresetClearList", c->browserPresetClearList},
        {"browserCabClearList", c->browserCabClearList},
        {"checkPauseGoesHome", ! c->checkPauseGoesHome},
    };
    for (auto& [name, asExpected] : flags)
        EXPECT_TRUE(asExpected) << name;

    EXPECT_EQ(c->colorAssignments.version, 1);
    EXPECT_EQ(c->colorAssignments.lists.size(), 0);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(settingsFile().exists()) << "load writes nothing";
}

TEST_F(Settings, StoredValuesFollowTheirRules)
{
    using Get = StoredNumber::Get;
    const Get mouse = [](auto& c) { return c.mouseScrolling; };
    const Get knob = [](auto& c) { return c.knobTracking; };
    const Get irMode = [](auto& c) { return c.irProcessingMode; };
    const Get irFormat = [](auto& c) { return c.irOutputFormat; };
    const Get device = [](auto& c) { return c.mostRecentDevice; };
    const Get splitter = [](auto& c) { return c.browserSplitterPreset; };
    // MOST_RECENT_DEVICE "266" loads as 10 because 266 is 256 + 10 and only the low 8 bits count,
    // while "6" is no accepted value and falls back to 5. For the splitter, "nan" and numbers too
    // large for a double, such as "1e999", give the default and never reach the member.
    const StoredNumber cases[] = {
        {"MOUSE_SCROLLING", "7", mouse, 1},
        {"MOUSE_SCROLLING", "2", mouse, 2},
        {"MOUSE_SCROLLING", "-2147483648", mouse, 1},
        {"MOUSE_SCROLLING", "often", mouse, 1},
        {"KNOB_TRACKING", "0", knob, 1},
        {"KNOB_TRACKING", "2", knob, 2},
        {"IR_PROCESSING_MODE", "4", irMode, 1},
        {"IR_PROCESSING_MODE", "2", irMode, 2},
        {"IR_OUTPUT_FORMAT", "0", irFormat, 2},
        {"IR_OUTPUT_FORMAT", "1", irFormat, 1},
        {"LANGUAGE", "2", [](auto& c) { return c.language; }, 1},
        {"MOST_RECENT_DEVICE", "10", device, 10},
        {"MOST_RECENT_DEVICE", "6", device, 5},
        {"MOST_RECENT_DEVICE", "266", device, 10},
        {"BROWSER_SCRATCHPAD", "-7", [](auto& c) { return c.browserScratchpad; }, -7},
        {"BROWSER_SPLITTER_PRESET", "0.75", splitter, 0.75},
        {"BROWSER_SPLITTER_PRESET", "nan", splitter, (double) 0.3f},
        {"BROWSER_SPLITTER_PRESET", "1e999", splitter, (double) 0.3f},
        {"BROWSER_SPLITTER_PRESET", "4.88888888e8888888888888888", splitter, (double) 0.3f},
        {"RESYNC_TIMEOUT_WINDOW", "0", [](auto& c) { return c.resyncTimeoutWindow; }, 0},
        {"EDITOR_VERSION", "12", [](auto& c) { return c.editorVersion; }, 12},
        {"SHOW_TOOLTIPS", "0", [](auto& c) { return c.showTooltips; }, 0},
        {"ALLOW_MORE_THAN_ONE", "1", [](auto& c) { return c.allowMoreThanOne; }, 1},
        {"CHECK_PAUSE_GOES_HOME", "1", [](auto& c) { return c.checkPauseGoesHome; }, 1},
    };
    expectLoads(cases);

    // Port names lose the white space at both ends, and a name with nothing left counts as
    // missing. Spaces inside the name stay.
    const std::pair<const char*, const char*> ports[] = {
        {"   ", "KR5 MIDI"}, {"", "KR5 MIDI"}, {"  USB Port 2 \t", "USB Port 2"}};
    for (auto& [stored, expected] : ports)
    {
        writeFile(settingsFile(), propertiesXml({{"MIDI_IN", stored}, {"MIDI_OUT", stored}}));
        auto c = make();
        c->load();
        EXPECT_EQ(c->midiIn, expected) << "[" << stored << "]";
        EXPECT_EQ(c->midiOut, expected) << "[" << stored << "]";
    }
}

// The large numbers are chosen so that cutting them to 32 bits would give an accepted value:
// 4294967298 is 2^32 + 2 and would become 2, and 4294967306 would become device 10. Getting the
// fallback instead shows that the range is checked on the full number.
TEST_F(Settings, EveryNumberOutsideItsRangeLoadsAsItsDefault)
{
    using Get = StoredNumber::Get;
    const Get resync = [](auto& c) { return c.resyncTimeoutWindow; };
    const Get mouse = [](auto& c) { return c.mouseScrolling; };
    const Get knob = [](auto& c) { return c.knobTracking; };
    const Get irMode = [](auto& c) { return c.irProcessingMode; };
    const Get irFormat = [](auto& c) { return c.irOutputFormat; };
    const Get version = [](auto& c) { return c.editorVersion; };
    const Get splitterPreset = [](auto& c) { return c.browserSplitterPreset; };
    const Get splitterCab = [](auto& c) { return c.browserSplitterCab; };
    const Get device = [](auto& c) { return c.mostRecentDevice; };
    // Cast from float to match the loaded default exactly; a plain 0.3 would not compare equal.
    const double splitterDefault = (double) 0.3f;
    // The limits themselves are accepted: 60000 loads and 60001 does not, and a splitter may be
    // exactly 0 or 1. A refused number is replaced by a fixed value, not moved to the nearest
    // limit, so "1.5" gives 0.3f and not 1.
    const StoredNumber cases[] = {
        // The engine compares the window as unsigned: -1 would be 49 days.
        {"RESYNC_TIMEOUT_WINDOW", "-1", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "-2147483648", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "4294967295", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "99999999999", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "60001", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "soon", resync, 1000},
        {"RESYNC_TIMEOUT_WINDOW", "60000", resync, 60000},
        {"RESYNC_TIMEOUT_WINDOW", "250", resync, 250},
        // Numbers beyond 32 bits do not wrap round into the range.
        {"MOUSE_SCROLLING", "4294967298", mouse, 1},
        {"KNOB_TRACKING", "4294967298", knob, 1},
        {"IR_PROCESSING_MODE", "4294967298", irMode, 1},
        {"IR_OUTPUT_FORMAT", "4294967297", irFormat, 2},
        {"MOST_RECENT_DEVICE", "4294967306", device, 5},
        {"EDITOR_VERSION", "-1", version, 0},
        {"EDITOR_VERSION", "16777216", version, 0},
        {"EDITOR_VERSION", "67330", version, 67330},
        {"BROWSER_SPLITTER_PRESET", "1.5", splitterPreset, splitterDefault},
        {"BROWSER_SPLITTER_PRESET", "-0.25", splitterPreset, splitterDefault},
        {"BROWSER_SPLITTER_PRESET", "1", splitterPreset, 1.0},
        {"BROWSER_SPLITTER_CAB", "2", splitterCab, splitterDefault},
        {"BROWSER_SPLITTER_CAB", "0", splitterCab, 0.0},
    };
    expectLoads(cases);
}

// The values set here differ from the defaults, so a key that save or load leaves out comes back
// as its default and fails the comparison.
TEST_F(Settings, EveryKeyAndTheColourTagsSurviveSaveAndLoad)
{
    // Placed under the temporary folder because load creates the templates folder. The other paths
    // below need not exist and must still come back unchanged.
    const auto templates = juce::File::addTrailingSeparator(temp.child("my templates").getFullPathName());
    {
        auto c = make();
        c->load();
        c->mainWindowState = "10 20 1280 720";
        // Quotes, angle brackets and an ampersand would break the XML settings file if they were
        // stored without escaping.
        c->morvikChangeWindowState = "<STATE w=\"3\"/> & more";
        c->mruDirImport = "/import/";
        c->mruDirectory = "/export/";
        c->mruSysExInfo = "/info/";
        c->snapshotsDir = "/snap/";
        c->effectDefsDir = "/defs/";
        c->blocksDefsDir = "/blocks/";
        c->templatesDir = templates;
        // A character outside ASCII, given as its UTF-8 bytes, has to survive both the writing and
        // the reading.
        c->midiIn = juce::String::fromUTF8("Port In \xc3\xa9");
        c->midiOut = "Port Out";
        c->mouseScrolling = 2;
        c->knobTracking = 2;
        c->promptManagerLoad = false;
        c->promptManagerWaitTime = false;
        c->promptManagerResync = false;
        c->showTooltips = false;
        c->allowMoreThanOne = true;
        c->searchNumberAndName = false;
        c->checkForUpdate = false;
        c->checkAutoPauseOnResync = false;
        c->browserRecurseDirectories = false;
        c->browserPresetClearList = false;
        c->browserCabClearList = false;
        c->browserScratchpad = 4;
        // Fifteen digits are more than a float can hold, so the value returns intact only if it
        // stays a double and is written with enough digits.
        c->browserSplitterPreset = 0.123456789012345;
        c->browserSplitterCab = 0.9;
        c->irProcessingMode = 2;
        c->irOutputFormat = 1;
        c->editorVersion = 5;
        c->resyncTimeoutWindow = 2500;
        c->checkPauseGoesHome = true;
        c->mostRecentDevice = 10;
        // This and displayOffset are changed only to show that they are not kept: the second
        // configuration must have 1 and 0 again.
        c->midiChannel = 9;
        c->displayOffset = 1;
        // The list is filled after it was added, through the pointer that add returns. Each new
        // colour id opens a group, so 3 and 4 become groups 0 and 1.
        auto* list = c->colorAssignments.lists.add(new ColorAssignmentList());
        list->listId = 7;
        list->assign(3, "Clean Lead");
        list->assign(4, "Crunch");
        // A key without a member in the configuration. It is written straight to the properties,
        // and save must keep it along with the keys it knows.
        c->getUserSettings()->setValue("AUTO_UPDATE_DIR", "/downloads");

        const auto result = c->save();
        EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
        EXPECT_TRUE(settingsFile().existsAsFile());
        EXPECT_TRUE(colorFile().existsAsFile());
    }
    // No temporary file may be left beside the settings once save has succeeded.
    EXPECT_EQ(settingsFile().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);

    // Built after the first configuration is gone, so what it holds can only come from the two
    // files.
    auto c = make();
    c->load();
    EXPECT_EQ(c->mainWindowState, "10 20 1280 720");
    EXPECT_EQ(c->morvikChangeWindowState, "<STATE w=\"3\"/> & more");
    EXPECT_EQ(c->mruDirImport, "/import/");
    EXPECT_EQ(c->mruDirectory, "/export/");
    EXPECT_EQ(c->mruSysExInfo, "/info/");
    EXPECT_EQ(c->snapshotsDir, "/snap/");
    EXPECT_EQ(c->effectDefsDir, "/defs/");
    EXPECT_EQ(c->blocksDefsDir, "/blocks/");
    EXPECT_EQ(c->templatesDir, templates);
    EXPECT_EQ(c->midiIn, juce::String::fromUTF8("Port In \xc3\xa9"));
    EXPECT_EQ(c->midiOut, "Port Out");
    EXPECT_EQ(c->mouseScrolling, 2);
    EXPECT_EQ(c->knobTracking, 2);
    EXPECT_FALSE(c->promptManagerLoad);
    EXPECT_FALSE(c->promptManagerWaitTime);
    EXPECT_FALSE(c->promptManagerResync);
    EXPECT_FALSE(c->showTooltips);
    EXPECT_TRUE(c->allowMoreThanOne);
    EXPECT_FALSE(c->searchNumberAndName);
    EXPECT_FALSE(c->checkForUpdate);
    EXPECT_FALSE(c->checkAutoPauseOnResync);
    EXPECT_FALSE(c->browserRecurseDirectories);
    EXPECT_FALSE(c->browserPresetClearList);
    EXPECT_FALSE(c->browserCabClearList);
    EXPECT_EQ(c->browserScratchpad, 4);
    EXPECT_EQ(c->browserSplitterPreset, 0.123456789012345);
    EXPECT_EQ(c->browserSplitterCab, 0.9);
    EXPECT_EQ(c->irProcessingMode, 2);
    EXPECT_EQ(c->irOutputFormat, 1);
    EXPECT_EQ(c->editorVersion, 67330) << "save stores the program's version, not the member";
    EXPECT_EQ(c->resyncTimeoutWindow, 2500);
    EXPECT_TRUE(c->checkPauseGoesHome);
    EXPECT_EQ(c->mostRecentDevice, 10);
    EXPECT_EQ(c->midiChannel, 1) << "comes from the unit, never stored";
    EXPECT_EQ(c->displayOffset, 0);
    EXPECT_EQ(c->getUserSettings()->getValue("AUTO_UPDATE_DIR"), "/downloads");
    ASSERT_EQ(c->colorAssignments.lists.size(), 1);
    auto* list = c->colorAssignments.lists[0];
    EXPECT_EQ(list->listId, 7);
    ASSERT_EQ(list->groups.size(), 2);
    EXPECT_EQ(list->groups[0]->colorId, 3);
    EXPECT_EQ(list->groups[0]->names, juce::StringArray("Clean Lead"));
    EXPECT_EQ(list->groups[1]->names, juce::StringArray("Crunch"));
}

TEST_F(Settings, AFailedWriteIsReportedAndLosesNothing)
{
    const auto oldText = propertiesXml({{"MOUSE_SCROLLING", "2"}});
    writeFile(settingsFile(), oldText);
    auto c = make();
    c->load();
    // 2000 characters, well over the 512 bytes allowed below, so the write is certain to stop part
    // way.
    c->mainWindowState = juce::String::repeatedString("0 ", 1000);

    // A write that stops part way, as on a full disk.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write returns an error that save can report. This has to come before the limit
    // is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = c->save();
    // The limit holds for every file the process writes, so it is lifted before the checks, which
    // may have output of their own to write.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("KR5-Edit.settings")) << result.getErrorMessage();
    // The old content must still be complete, which rules out writing the new text straight over
    // the existing file.
    EXPECT_EQ(settingsFile().loadFileAsString(), oldText);
    EXPECT_EQ(settingsFile().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST_F(Settings, AWriteThatCannotStartIsReported)
{
    // A folder where the colour file should be: the settings still get written.
    colorFile().createDirectory();
    {
        auto c = make();
        c->mouseScrolling = 2;
        const auto result = c->save();
        EXPECT_TRUE(result.failed());
        EXPECT_TRUE(result.getErrorMessage().contains("color-assignments.dat")) << result.getErrorMessage();
        // The message names just the file that failed, so the settings file, which was written,
        // must not appear in it.
        EXPECT_FALSE(result.getErrorMessage().contains("KR5-Edit.settings"));
        EXPECT_TRUE(colorFile().isDirectory());
    }
    // A failed result does not mean that nothing was stored: the settings were saved although the
    // colour file could not be.
    auto reloaded = make();
    reloaded->load();
    EXPECT_EQ(reloaded->mouseScrolling, 2);

    // A regular file where the settings folder's parent should be.
    const auto plain = temp.child("plain");
    // No folder can be made beneath a regular file, so both writes fail and the message has to
    // name both files. The file in the way must keep its content.
    plain.replaceWithText("keep me");
    auto c = make(plain);
    const auto result = c->save();
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("KR5-Edit.settings"));
    EXPECT_TRUE(result.getErrorMessage().contains("color-assignments.dat"));
    EXPECT_EQ(plain.loadFileAsString(), "keep me");
}

TEST_F(Settings, ADamagedSettingsFileGivesDefaultsAndIsReplacedOnSave)
{
    // The values differ from the defaults, so if a damaged copy were read even in part,
    // mouseScrolling could be 2 or midiIn "Other". The checks below want 3 and "KR5 MIDI", the
    // values for a missing file.
    const auto good = propertiesXml({{"MOUSE_SCROLLING", "2"}, {"MIDI_IN", "Other"}, {"KNOB_TRACKING", "2"}});
    for (auto& [name, bytes] : damagedPropertiesFiles(good))
    {
        SCOPED_TRACE(name);
        writeFile(settingsFile(), bytes);
        {
            auto c = make();
            c->load();
            EXPECT_EQ(c->mouseScrolling, 3);
            EXPECT_EQ(c->midiIn, "KR5 MIDI");
            c->knobTracking = 2;
            EXPECT_TRUE(c->save().wasOk());
        }
        // Reads back what was saved over the damaged file; a knobTracking of 2 instead of the
        // default 1 shows that the file is readable again.
        auto c = make();
        c->load();
        EXPECT_EQ(c->knobTracking, 2);
    }
}

TEST_F(Settings, ATemplatesFolderThatCannotBeMadeIsWarnedAbout)
{
    // A regular file takes the place of the parent folder, so creating the templates folder under
    // it must fail.
    temp.child("plain").replaceWithText("x");
    const auto blocked = temp.child("plain").getChildFile("templates").getFullPathName();
    writeFile(settingsFile(), propertiesXml({{"TEMPLATES_DIR", blocked}, {"MOUSE_SCROLLING", "2"}}));
    auto c = make();
    c->load();

    // The path stays as stored and is not replaced by the default, so a later save does not lose
    // the user's choice.
    EXPECT_EQ(c->templatesDir, blocked);
    EXPECT_EQ(c->mouseScrolling, 2) << "loading goes on";
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Preset Templates|Unable to create Templates directory: "));
    EXPECT_TRUE(warnings[0].endsWith("\nPlease correct the Preset Templates path in the Preferences::Workpsace."));
}

TEST_F(Settings, EnsureFolderKeepsOnlyPathsThatExist)
{
    // ensureFolder is called without a configuration, so its fallback is the system's documents
    // folder and not the temporary one.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName();
    const auto file = temp.child("a file");
    file.replaceWithText("x");
    // Existence is what counts, not being a folder: the path of a regular file is kept. An empty,
    // missing or relative path is replaced.
    const std::pair<juce::String, juce::String> cases[] = {
        {"", documents},
        {temp.child("missing").getFullPathName(), documents},
        {"relative/path", documents},
        {file.getFullPathName(), file.getFullPathName()},
        {temp.get().getFullPathName(), temp.get().getFullPathName()},
    };
    for (auto& [path, expected] : cases)
    {
        // ensureFolder changes its argument in place, so it works on a copy and the table row
        // stays whole for the comparison and the message.
        auto p = path;
        GlobalConfiguration::ensureFolder(p);
        EXPECT_EQ(p, expected) << path;
    }
}

namespace
{
// HOME and the XDG folders of a user of the test's own.
class ScopedUserFolders
{
public:
    // An empty config or cache leaves that variable unset, which is not the same as setting it to
    // an empty text. The environment belongs to the whole process, so the object must live as long
    // as the code that depends on it.
    ScopedUserFolders(const juce::File& home, const juce::String& config, const juce::String& cache)
    {
        set("HOME", home.getFullPathName());
        set("XDG_CONFIG_HOME", config);
        set("XDG_CACHE_HOME", cache);
    }
    // Goes back from the last change to the first, so a name set twice would end with its earliest
    // value. A variable that did not exist before is removed, not left empty.
    ~ScopedUserFolders()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->hadValue)
                setenv(it->name, it->value.toRawUTF8(), 1);
            else
                unsetenv(it->name);
    }

private:
    struct Saved
    {
        // Only the pointer is kept, so the name must outlive this object; the string literals
        // passed by the constructor do.
        const char* name;
        bool hadValue;
        juce::String value;
    };
    void set(const char* name, const juce::String& value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before the variable changes, because the text getenv points to
        // may no longer be valid after setenv or unsetenv.
        saved.push_back({name, old != nullptr, old != nullptr ? juce::String(old) : juce::String()});
        if (value.isEmpty())
            unsetenv(name);
        else
            setenv(name, value.toRawUTF8(), 1);
    }
    std::vector<Saved> saved;
};

// Settings, colours and the definitions cache use the same subfolders under their different base
// folders.
juce::File productFile(const juce::File& base, const juce::String& name)
{
    return base.getChildFile("Quorvin Audio").getChildFile("KR5-Edit").getChildFile(name);
}
} // namespace

TEST(SettingsFolders, SettingsLieUnderTheConfigHomeAndTheDefinitionsCacheUnderTheCacheHome)
{
    struct Row
    {
        const char* what;
        juce::String config, cache; // relative to the temp folder; empty: unset
        juce::String expectedConfig, expectedCache;
    };
    const Row rows[] = {
        {"both set", "cfg", "cache", "cfg", "cache"},
        {"unset", {}, {}, "home/.config", "home/.cache"},
        {"relative values are ignored", "~rel", "~rel", "home/.config", "home/.cache"},
    };
    for (const auto& row : rows)
    {
        TempFolder tmp;
        const auto home = tmp.child("home");
        ASSERT_TRUE(home.createDirectory());
        // A leading "~" marks a value to be passed on as a relative path: "~rel" becomes "rel",
        // while "cfg" becomes a full path in the temporary folder. An empty value stays empty and
        // unsets the variable.
        const auto absolute = [&](const juce::String& v) {
            return v.isEmpty() ? v : v.startsWith("~") ? v.substring(1) : tmp.child(v).getFullPathName();
        };
        // Must come before the configuration, which takes its folders from these variables, and
        // stays in force until the checks of the row are done.
        const ScopedUserFolders user(home, absolute(row.config), absolute(row.cache));
        {
            Kr5GlobalConfiguration c;
            c.load();
            EXPECT_EQ(c.getSettingsFile(), productFile(tmp.child(row.expectedConfig), "KR5-Edit.settings")) << row.what;
            // "x" is a throwaway name; only the folder that would contain it is compared.
            EXPECT_EQ(c.effectDefsDir,
                      juce::File::addTrailingSeparator(
                          productFile(tmp.child(row.expectedCache), "x").getParentDirectory().getFullPathName()))
                << row.what;
            EXPECT_TRUE(c.save().wasOk());
        }
        EXPECT_TRUE(productFile(tmp.child(row.expectedConfig), "KR5-Edit.settings").existsAsFile()) << row.what;
        EXPECT_FALSE(home.getChildFile("Quorvin Audio").exists()) << row.what << ": written to the home folder";
        EXPECT_FALSE(tmp.child(row.expectedConfig).getChildFile("Application Support").exists()) << row.what;
    }
}

TEST(SettingsFolders, AFolderVariableThatIsNotUtf8NamesNoFolderAndNothingIsWrittenThere)
{
    // With both XDG variables set, an unusable HOME costs nothing. An unusable XDG variable takes
    // away only its own folder, with no fallback to the one under HOME.
    const struct
    {
        const char* variable;
        bool settingsKept; // the settings still have a folder of their own
        bool cacheKept;
    } rows[] = {{"HOME", true, true}, {"XDG_CONFIG_HOME", false, true}, {"XDG_CACHE_HOME", true, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.variable);
        TempFolder tmp;
        const auto home = tmp.child("home");
        ASSERT_TRUE(home.createDirectory());
        // Records all three variables, so the direct setenv further down is undone as well when
        // this goes out of scope.
        const ScopedUserFolders user(home, tmp.child("cfg").getFullPathName(), tmp.child("cache").getFullPathName());
        // 60 overlong forms of 'A', a folder that exists.
        std::string bad = tmp.get().getFullPathName().toStdString() + "/";
        // C1 81 would decode to 41, the letter A, but UTF-8 forbids the longer form. The folder
        // really exists, so only the encoding of its name can be the reason for not using it.
        for (int i = 0; i < 60; ++i)
            bad += "\xC1\x81";
        ASSERT_EQ(::mkdir(bad.c_str(), 0700), 0);
        ::setenv(row.variable, bad.c_str(), 1);
        {
            Kr5GlobalConfiguration c;
            c.load();
            // A default juce::File stands for having no settings file at all.
            EXPECT_EQ(c.getSettingsFile() != juce::File(), row.settingsKept);
            EXPECT_EQ(c.effectDefsDir.isNotEmpty(), row.cacheKept) << c.effectDefsDir;
            // Without a place for the settings save has to report failure, whereas a missing cache
            // folder does not make it fail.
            EXPECT_EQ(c.save().wasOk(), row.settingsKept);
        }
        // Asked with the raw bytes and not through a juce::String, so it looks in the very folder
        // the variable named.
        EXPECT_TRUE(std::filesystem::is_empty(bad));
        EXPECT_EQ(productFile(tmp.child("cfg"), "KR5-Edit.settings").existsAsFile(), row.settingsKept);
    }
}

TEST(SettingsFolders, ASettingsFileAtTheOldPlaceIsMovedOnceAndNothingIsLost)
{
    struct Row
    {
        const char* what;
        bool newFileExists;
        bool newFolderBlocked;
        const char* expectedMidiIn;
        // Not the same as readsOld: with files at both places the old one stays on disk, but the
        // new one is read.
        bool oldStays;
        bool readsOld;
    };
    const Row rows[] = {
        {"only at the old place: moved", false, false, "Old Port", false, false},
        {"at both places: the new one wins, the old one stays", true, false, "New Port", true, false},
        {"the move fails: the old one is read", false, true, "Old Port", true, true},
    };
    for (const auto& row : rows)
    {
        TempFolder tmp;
        const auto home = tmp.child("home");
        const auto config = tmp.child("cfg");
        ASSERT_TRUE(home.createDirectory());
        const ScopedUserFolders user(home, config.getFullPathName(), tmp.child("cache").getFullPathName());
        const auto oldFile = productFile(home, "KR5-Edit.settings");
        const auto oldColors = productFile(home, "color-assignments.dat");
        const auto newFile = productFile(config, "KR5-Edit.settings");
        // The old default folder for the definitions. It is stored in the old settings as if the
        // user had chosen it, so load has to recognise the path to replace it with the new
        // default.
        const auto oldCacheDefault = juce::File::addTrailingSeparator(
            home.getChildFile(".config/Application Support/Quorvin Audio/KR5-Edit").getFullPathName());
        const auto oldText = propertiesXml({{"MIDI_IN", "Old Port"}, {"EFFECT_DEFS_DIR", oldCacheDefault}});
        writeFile(oldFile, oldText);
        ColorAssignments colours;
        auto* list = colours.lists.add(new ColorAssignmentList());
        list->assign(3, "Clean Lead");
        writeFile(oldColors, colours.toFileImage());
        const auto oldCacheFile = juce::File(oldCacheDefault).getChildFile("definitions.cache");
        writeFile(oldCacheFile, juce::String("read once"));
        if (row.newFileExists)
            writeFile(newFile, propertiesXml({{"MIDI_IN", "New Port"}}));
        // A regular file where the product's parent folder belongs keeps the new settings folder
        // from being made, so the move fails.
        if (row.newFolderBlocked)
            writeFile(config.getChildFile("Quorvin Audio"), juce::String("not a folder"));

        {
            Kr5GlobalConfiguration c;
            c.load();
            EXPECT_EQ(c.midiIn, row.expectedMidiIn) << row.what;
            // After a failed move the configuration goes on with the old file instead of naming a
            // new one that does not exist.
            EXPECT_EQ(c.getSettingsFile(), row.readsOld ? oldFile : newFile) << row.what;
            // The old default cache folder follows the move to the cache home.
            if (! row.newFileExists && ! row.readsOld)
            {
                EXPECT_EQ(c.effectDefsDir,
                          juce::File::addTrailingSeparator(
                              productFile(tmp.child("cache"), "x").getParentDirectory().getFullPathName()))
                    << row.what;
                // An assertion, because the next line reads element 0 and must not run on an empty
                // list.
                ASSERT_EQ(c.colorAssignments.lists.size(), 1) << row.what;
                EXPECT_EQ(c.colorAssignments.lists[0]->groups[0]->names, juce::StringArray("Clean Lead")) << row.what;
            }
        }
        EXPECT_EQ(oldFile.existsAsFile(), row.oldStays) << row.what;
        if (row.oldStays)
        {
            // Whether the new file won or the move failed, load must leave the old text unchanged.
            EXPECT_EQ(oldFile.loadFileAsString(), oldText) << row.what;
        }
        // The definitions cache moves with its folder in every case.
        EXPECT_EQ(productFile(tmp.child("cache"), "definitions.cache").loadFileAsString(), "read once") << row.what;
        EXPECT_FALSE(home.getChildFile(".config/Application Support").exists()) << row.what;
        if (! row.oldStays)
        {
            EXPECT_TRUE(newFile.loadFileAsString().contains("Old Port")) << row.what;
            // The colour file moves together with the settings; otherwise the assignments would
            // stay behind at a place no longer read.
            EXPECT_TRUE(productFile(config, "color-assignments.dat").existsAsFile()) << row.what;
            EXPECT_FALSE(home.getChildFile("Quorvin Audio").exists()) << row.what << ": empty old folders stay";
        }
        if (row.newFileExists)
        {
            EXPECT_TRUE(newFile.loadFileAsString().contains("New Port")) << row.what;
        }
    }
}

// The child exits with 0 only if two calls gave the same non-null pointer and a call after
// deletion gave null, so code must expect null from getInstance late in the program. std::_Exit
// skips static destructors and exit handlers, which leaves the exit code to these checks alone.
TEST(SettingsSingleton, IsMadeOnceAndNeverAgainAfterDeletion)
{
    // In this style the child starts the test program afresh and runs only this test up to the
    // statement, so it does not inherit an instance that an earlier test may have made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process, so deleting the instance does not affect other tests.
    EXPECT_EXIT(
        {
            auto* first = Kr5GlobalConfiguration::getInstance();
            const bool same = first != nullptr && Kr5GlobalConfiguration::getInstance() == first;
            Kr5GlobalConfiguration::deleteInstance();
            const bool gone = Kr5GlobalConfiguration::getInstance() == nullptr;
            std::_Exit(same && gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
