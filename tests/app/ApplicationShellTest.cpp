/*
 * Runs the application shell through start, shutdown and destruction without the real program
 * around it. ShellRig supplies a home folder, an archive to load, recorded boxes and a trace of
 * the steps; the tests compare that trace with the expected order. The singletons exist as soon as
 * the rig does, survive shutdown() and go only when the shell itself is destroyed. Settings that a
 * start should obey must therefore be changed and saved between making the rig and calling
 * start().
 */
#include "app/ApplicationShell.h"
#include "app/Kr5CommandTarget.h"
#include "app/MainAppWindow.h"
#include "app/QVSInterprocessConnection.h"
#include "dialogs/GenericDialogContent.h"
#include "ui/SnapshotList.h"
#include "midi/MidiProcessing.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/QvsLookAndFeel.h"

#include "ShellRig.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Each failure of the layout check puts this line before its reason in the box.
const juce::String layoutBoxIntro = "There was an error while trying to load the effect layouts:\n";

// Asks without creating: getInstance() would make the singleton anew and hide that it had been
// deleted.
template <typename T> bool made()
{
    return T::getInstanceWithoutCreating() != nullptr;
}

bool engineMade()
{
    return MidiProcessing::getInstance() != nullptr; // never remade once deleted
}

// The singletons in the order of creation and of deletion.
const struct
{
    // The name as it stands after "create " and "delete " in the trace.
    const char* name;
    // Tells whether the singleton exists at this moment; called while the others are being
    // deleted.
    bool (*exists)();
} singletons[] = {
    {"MidiProcessing", engineMade},
    {"Kr5ImageDepot", made<Kr5ImageDepot>},
    {"Kr5GlobalConfiguration", made<Kr5GlobalConfiguration>},
    {"PresetManager", made<PresetManager>},
    {"Kr5EffectManager", made<Kr5EffectManager>},
    {"Kr5EffectLayoutManager", made<Kr5EffectLayoutManager>},
    {"Kr5BlockLibraryManager", made<Kr5BlockLibraryManager>},
    {"UiTextTable", made<UiTextTable>},
    {"QVSInterprocessConnection", made<QVSInterprocessConnection>},
    {"Kr5CommandTarget", made<Kr5CommandTarget>},
    {"Kr5ControlManager", made<Kr5ControlManager>},
    {"SnapshotList", made<SnapshotList>},
};
// Taken from the table, so a new row is covered by the deletion check without a second edit.
constexpr int singletonCount = (int) std::size(singletons);

// The cases fix the order of the checks: application name, then application version, then the
// devices in document order, with the model before the firmware version. A device of model 7 with
// version 6 is thus refused for its model. Names are case-sensitive: "kr5-edit" is refused, while
// a "device" element in lower case is not looked at.
TEST(BlockLayoutChecks, StopAtTheFirstFailure)
{
    const struct
    {
        const char* xml;
        // The whole expected text; empty where the layout is accepted.
        const char* reason;
    } cases[] = {
        {"<L name=\"KR5-Edit\" version=\"1\"/>", ""},
        {"<L name=\"KR5-Edit\" version=\"1\"><device model=\"10\" majorVersion=\"5\"/></L>", ""},
        {"<L name=\"KR5-Edit\" version=\"1\"><Device model=\"10\" majorVersion=\"6\"/></L>",
         "Invalid firmware version."},
        {"<L name=\"KR5-Edit\" version=\"1\"><Device model=\"7\" majorVersion=\"6\"/></L>", "Invalid firmware model."},
        {"<L name=\"KR5-Edit\" version=\"1\"><Device majorVersion=\"5\"/></L>", "Invalid firmware model."},
        {"<L name=\"KR5-Edit\" version=\"1\"><Device model=\"5\"/></L>", "Invalid firmware version."},
        // The first failing device decides; the one after it is not looked at.
        {"<L name=\"KR5-Edit\" version=\"1\"><Device model=\"5\" majorVersion=\"4\"/><Device model=\"7\"/></L>",
         "Invalid firmware version."},
        {"<L name=\"KR5-Edit\" version=\"1\"><Other model=\"7\"/></L>", ""},
        {"<L name=\"kr5-edit\" version=\"1\"/>", "Invalid application name."},
        {"<L version=\"2\"/>", "Invalid application name."},
        {"<L name=\"KR5-Edit\"/>", "Invalid application version."},
        {"<L name=\"KR5-Edit\" version=\"2\"><Device model=\"7\"/></L>", "Invalid application version."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto root = juce::parseXML(c.xml);
        // Rules out a typing error in the case itself, as the check needs a parsed root.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(checkBlockLayoutRoot(*root), c.reason);
    }
}

// One archive that makes the start fail, with the box the user then sees and the step at which the
// start gives up.
struct FailedStart
{
    const char* name;
    TestArchive archive;
    // Compared as a beginning only, so the XML parser's own words after "is not XML: " need not be
    // known here.
    juce::String message;
    // The last entry of the trace, which shows that no later step was begun.
    const char* lastStep;
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// print the struct's raw bytes.
void PrintTo(const FailedStart& f, std::ostream* os)
{
    *os << f.name;
}

class FailedStartTest : public ::testing::TestWithParam<FailedStart>
{
};

// A failed start has to give exactly one box and one quit request, and leave no main window
// behind. The singletons already exist at that point, so the orderly shutdown is still carried
// out.
TEST_P(FailedStartTest, ShowsItsBoxThenQuitsWithoutAWindow)
{
    ShellRig rig;
    EXPECT_FALSE(rig.start(GetParam().archive));
    ASSERT_EQ(rig.boxes.warnings.size(), 1u);
    EXPECT_EQ(rig.boxes.warnings[0].title, "KR5-Edit");
    EXPECT_TRUE(rig.boxes.warnings[0].message.startsWith(GetParam().message)) << rig.boxes.warnings[0].message;
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.trace[rig.trace.size() - 1], GetParam().lastStep);
    EXPECT_EQ(rig.shell->getMainWindow(), nullptr);
    // The framework still shuts down and destroys a program that never started.
    rig.shell->shutdown();
}

// Pairs the given layout with a good skin, so the start gets past "load skin" and fails at the
// layouts.
TestArchive withLayout(const juce::String& layoutText)
{
    return TestArchive().addText("__components.xml", TestArchive::goodSkin).addText("__block_layout.xml", layoutText);
}

// Three archives fail at the skin and three at the layouts. NoArchive has neither entry and
// reports the skin, because the skin is loaded before the layouts are checked.
INSTANTIATE_TEST_SUITE_P(
    Startup, FailedStartTest,
    ::testing::Values(
        FailedStart{"BrokenSkin",
                    TestArchive()
                        .addText("__components.xml", "<THEME skinEngineVersion=\"2.0\" skin=\"resources.zip\"/>")
                        .addText("__block_layout.xml", TestArchive::goodLayout),
                    "Unable to load application resources.", "load skin"},
        FailedStart{"NoSkinEntry", TestArchive().addText("__block_layout.xml", TestArchive::goodLayout),
                    "Unable to load application resources.", "load skin"},
        FailedStart{"NoArchive", TestArchive(), "Unable to load application resources.", "load skin"},
        FailedStart{"NoLayoutEntry", TestArchive().addText("__components.xml", TestArchive::goodSkin),
                    layoutBoxIntro + "The file __block_layout.xml is missing.", "check layouts"},
        FailedStart{"LayoutNotXml", withLayout("<BlockLayouts name=\"KR5-Edit\" version=\"1\">"),
                    layoutBoxIntro + "The file __block_layout.xml is not XML: ", "check layouts"},
        FailedStart{"LayoutOfAnotherVersion", withLayout("<BlockLayouts name=\"KR5-Edit\" version=\"2\"/>"),
                    layoutBoxIntro + "Invalid application version.", "check layouts"}),
    [](const auto& info) { return std::string(info.param.name); });

// One run through the whole life of the shell. The list of expected steps grows as the run goes on
// and is compared with the complete trace, so an extra, missing or misplaced step fails the test.
TEST(Startup, RunsItsStepsInOrderAndShutsDownAndDestroysInOrder)
{
    ShellRig rig;
    juce::StringArray expected;
    for (const auto& s : singletons)
    {
        // Making the rig has already created the singletons, so these entries stand in the trace
        // before start() is called.
        expected.add(juce::String("create ") + s.name);
        EXPECT_TRUE(s.exists()) << s.name;
    }
    ASSERT_EQ(rig.trace, expected);

    ASSERT_TRUE(rig.start(ShellRig::goodArchive()));
    // Added to the creation entries, since the trace is not cleared between the two phases.
    expected.addArray({"open archive", "load skin", "check layouts", "look-and-feel", "control styles", "settings",
                       "ui texts", "tooltips", "resync window", "block library folder", "layout symbols",
                       "simulated unit", "main window"});
    EXPECT_EQ(rig.trace, expected);
    EXPECT_TRUE(rig.boxes.warnings.empty());
    EXPECT_EQ(rig.quits, 0);

    auto* window = rig.shell->getMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "KR5-Edit");
    EXPECT_EQ(window->getBackgroundColour(), juce::Colours::black);
    EXPECT_EQ(window->getWidth(), window->getDefaultWidth());
    EXPECT_EQ(window->getHeight(), window->getDefaultHeight());
    // The content is 1024 wide and the window's border comes on top, so a border of 4 on each side
    // would give 1032.
    EXPECT_EQ(window->getDefaultWidth(), 1024 + window->getBorderThickness().getLeftAndRight());
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &rig.shell->getLookAndFeel());
    EXPECT_NE(rig.shell->getTooltipWindow(), nullptr);
    EXPECT_TRUE(MidiProcessing::getInstance()->isResyncWindowOn());
    EXPECT_FALSE(QVSInterprocessConnection::getInstance()->isConnected());
    EXPECT_TRUE(rig.home.child("Documents/Quorvin Audio/KR5-Edit/blocks").isDirectory());

    // With the window up, a stopped second start is told in the window's own
    // box with the small warning icon, not in the framework's.
    juce::StringArray ownBoxes;
    int ownIcon = -1;
    window->onMessageBox = [&](juce::Component& box, const juce::String& title)
    {
        // Reads the message and icon while the box is at hand; a box of another type would add
        // nothing and so fail the comparison below.
        if (auto* generic = dynamic_cast<GenericDialogContent*>(&box))
        {
            ownBoxes.add(title + ": " + generic->getMessage());
            ownIcon = generic->getIconKind();
        }
    };
    rig.shell->anotherInstanceStarted();
    EXPECT_TRUE(rig.boxes.warnings.empty());
    EXPECT_EQ(ownBoxes, juce::StringArray("KR5-Edit: Another instance of KR5-Edit was trying to start.\nOnly one "
                                          "instance can execute at a time."));
    EXPECT_EQ(ownIcon, GenericDialogContent::iconWarningSmall);
    // The callback refers to locals of this test, so it is taken off before they go.
    window->onMessageBox = nullptr;

    // Shutdown takes the window, stops the engine and leaves a settings file, but the singletons
    // stay: they are still asked for here.
    rig.shell->shutdown();
    EXPECT_EQ(rig.shell->getMainWindow(), nullptr);
    EXPECT_FALSE(MidiProcessing::getInstance()->isEngineRunning());
    EXPECT_TRUE(Kr5GlobalConfiguration::getInstance()->getSettingsFile().existsAsFile());

    // Each singleton is gone when its deletion is reported, the later ones not yet.
    int deleted = 0;
    // Runs inside each deletion report. At the first report, deleted is 0: MidiProcessing must be
    // gone and the other eleven must still exist. At the second, the image depot is gone too, and
    // so on to the end of the table.
    rig.onTraceHook = [&](const juce::String& s)
    {
        if (! s.startsWith("delete "))
            return;
        // Keeps the table index in range should more deletions be reported than there are rows.
        ASSERT_LT(deleted, singletonCount);
        EXPECT_EQ(s, juce::String("delete ") + singletons[deleted].name);
        for (int i = 0; i < singletonCount; ++i)
            EXPECT_EQ(singletons[i].exists(), i > deleted) << s << ": " << singletons[i].name;
        ++deleted;
    };
    // Destroying the shell is what deletes the singletons, so the hook had to be in place before.
    rig.shell.reset();
    // Without this count, a run that reported no deletion would pass, as the checks sit inside the
    // hook.
    EXPECT_EQ(deleted, singletonCount);
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
}

TEST(Startup, FollowsTheSettingsForResyncTooltipsWindowStateAndInstances)
{
    ShellRig rig;
    // The configuration exists before the start, which lets the test prepare the file that the
    // start reads.
    auto* settings = Kr5GlobalConfiguration::getInstance();
    // Each setting the start applies, away from its default, to see it applied.
    settings->resyncTimeoutWindow = 0;
    settings->showTooltips = false;
    // Left, top, width and height; only the position is checked after the start.
    settings->mainWindowState = "40 50 800 600";
    settings->allowMoreThanOne = true;
    // Writes true for allowMoreThanOne. The value in memory then goes back to false, so the answer
    // true can only come from the file.
    ASSERT_TRUE(settings->save().wasOk());
    // Changed after the save: the start must read the stored value.
    settings->allowMoreThanOne = false;
    EXPECT_TRUE(rig.shell->moreThanOneInstanceAllowed()); // read from the file at the moment of the question

    ASSERT_TRUE(rig.start(ShellRig::goodArchive()));
    EXPECT_FALSE(MidiProcessing::getInstance()->isResyncWindowOn());
    EXPECT_EQ(rig.shell->getTooltipWindow(), nullptr);
    auto* window = rig.shell->getMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getPosition(), juce::Point<int>(40, 50));
    rig.shell->shutdown();
}

// Start-up treats this folder as optional: one box tells of the failure, the window still opens
// and no quit is requested.
TEST(Startup, AnUncreatableBlockLibraryFolderIsReportedAndStartUpGoesOn)
{
    ShellRig rig;
    const auto blocker = rig.home.child("not-a-folder");
    // A plain file takes the place of the parent folder, so creating "blocks" beneath it must fail
    // whatever rights the test runs with.
    ASSERT_TRUE(blocker.replaceWithText("a file where the folder's parent should be"));
    auto* settings = Kr5GlobalConfiguration::getInstance();
    settings->blocksDefsDir = blocker.getChildFile("blocks").getFullPathName();
    // Saved first, so that the start finds the impossible path in the settings.
    ASSERT_TRUE(settings->save().wasOk());

    ASSERT_TRUE(rig.start(ShellRig::goodArchive()));
    ASSERT_EQ(rig.boxes.warnings.size(), 1u);
    EXPECT_EQ(rig.boxes.warnings[0].title, "Block Library");
    EXPECT_TRUE(rig.boxes.warnings[0].message.startsWith("Unable to create Block Library directory: "));
    EXPECT_TRUE(rig.boxes.warnings[0].message.endsWith(
        "\nPlease correct the Block Library path in the Preferences::Workpsace."));
    EXPECT_NE(rig.shell->getMainWindow(), nullptr);
    EXPECT_EQ(rig.quits, 0);
    rig.shell->shutdown();
}
} // namespace
