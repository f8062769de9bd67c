// Starts the real program on the test's X display, as a user would, with a
// settings folder of its own, and looks at what it shows.

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
#if KR5_HAVE_RESOURCES
juce::String run(const juce::StringArray& command, int timeoutMs = 20000)
{
    juce::ChildProcess p;
    if (! p.start(command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish(timeoutMs);
    return out;
}

// Polls until check is true or the time is up.
template <typename Check> bool waitFor(Check check, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (check())
            return true;
        juce::Thread::sleep(100);
    }
    return check();
}

struct WindowGeometry
{
    juce::Rectangle<int> bounds;
    bool found = false;
};

// The framework names its windows in the UTF-8 property that xdotool reads.
WindowGeometry findWindow(const juce::String& title)
{
    WindowGeometry g;
    const auto id =
        run({"xdotool", "search", "--name", "^" + title + "$"}).trim().upToFirstOccurrenceOf("\n", false, false);
    if (id.isEmpty())
        return g;
    const auto info = run({"xdotool", "getwindowgeometry", "--shell", id});
    const auto value = [&](const char* key)
    { return info.fromFirstOccurrenceOf(key, false, false).upToFirstOccurrenceOf("\n", false, false).getIntValue(); };
    g.bounds = {value("X="), value("Y="), value("WIDTH="), value("HEIGHT=")};
    g.found = g.bounds.getWidth() > 0;
    return g;
}

// Whatever fails in a test, the program does not outlive it.
struct KillOnExit
{
    juce::ChildProcess& p;
    ~KillOnExit()
    {
        if (p.isRunning())
            p.kill();
    }
};

// The program as a user of its own starts it: home, settings, cache and
// runtime folders all under home.
juce::StringArray userEnvironment(const TempFolder& home)
{
    const auto runtime = home.child("run");
    runtime.createDirectory();
    return {"env",
            "HOME=" + home.get().getFullPathName(),
            "XDG_RUNTIME_DIR=" + runtime.getFullPathName(),
            "XDG_CONFIG_HOME=" + home.child(".config").getFullPathName(),
            "XDG_CACHE_HOME=" + home.child(".cache").getFullPathName(),
            "XDG_DATA_HOME=" + home.child(".local/share").getFullPathName(),
            KR5_APP_PATH};
}

juce::Image screenshot(const juce::File& file)
{
    file.deleteFile();
    run({"import", "-window", "root", "png:" + file.getFullPathName()});
    return juce::ImageFileFormat::loadFrom(file);
}

// The dark theme's grounds and panes.
bool isDark(const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt(x, y);
    return c.getRed() < 48 && c.getGreen() < 48 && c.getBlue() < 48;
}

bool isBlack(const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt(x, y);
    return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8;
}

TEST(EditorWindow, OpensBlackAtItsDefaultSizeAndClosesCleanly)
{
    TempFolder home;
    juce::ChildProcess editor;
    ASSERT_TRUE(editor.start(userEnvironment(home), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    WindowGeometry window;
    const KillOnExit stopper{editor};
    ASSERT_TRUE(waitFor([&] { return (window = findWindow("KR5-Edit")).found; }, 120000));

    // Content of the design size, black, below the title bar.
    const int contentWidth = 1024, contentHeight = 647;
    const int border = (window.bounds.getWidth() - contentWidth) / 2;
    const auto content = juce::Rectangle<int>(
        window.bounds.getX() + border, window.bounds.getBottom() - border - contentHeight, contentWidth, contentHeight);
    EXPECT_EQ(window.bounds.getWidth(), contentWidth + 2 * border);
    EXPECT_GT(window.bounds.getHeight(), contentHeight + 2 * border); // and a title bar

    // The display's background is black too: the window has painted once
    // its title bar shows.
    const auto title = window.bounds.withHeight(window.bounds.getHeight() - contentHeight - border).reduced(border);
    const auto titleDrawn = [&](const juce::Image& image)
    {
        int drawn = 0;
        for (int y = title.getY(); y < title.getBottom(); ++y)
            for (int x = title.getX(); x < title.getRight(); ++x)
                drawn += isBlack(image, x, y) ? 0 : 1;
        return drawn > title.getWidth();
    };
    const auto shotFile = home.child("window.png");
    juce::Image shot;
    // The first paint may follow the window's mapping a little later.
    ASSERT_TRUE(waitFor(
        [&]
        {
            shot = screenshot(shotFile);
            return shot.isValid() && titleDrawn(shot);
        },
        20000));
    const juce::Point<int> probes[] = {
        content.getCentre(),
        content.getTopLeft().translated(2, 2),
        content.getTopRight().translated(-3, 2),
        content.getBottomLeft().translated(2, -3),
        // Bottom right holds the resizer's grip; just beside it.
        content.getBottomRight().translated(-40, -3),
    };
    for (const auto& p : probes)
        EXPECT_TRUE(isDark(shot, p.x, p.y)) << p.toString() << " is " << shot.getPixelAt(p.x, p.y).toString();
    // The close button is the title bar's rightmost one.
    const auto closeButton = juce::Point<int>(title.getRight() - title.getHeight() / 2, title.getCentreY());
    run({"xdotool", "mousemove", juce::String(closeButton.x), juce::String(closeButton.y), "click", "1"});
    ASSERT_TRUE(waitFor([&] { return ! editor.isRunning(); }, 60000)) << "still running after the close button";
    EXPECT_EQ(editor.getExitCode(), 0u) << editor.readAllProcessOutput();
}
// The settings file the program wrote under home, whatever its folder.
std::unique_ptr<juce::XmlElement> findSettings(const juce::File& home)
{
    for (const auto& f : home.findChildFiles(juce::File::findFiles, true, "*"))
        if (f.loadFileAsString().contains("MOST_RECENT_DEVICE"))
            return juce::parseXML(f);
    return nullptr;
}

juce::String settingOf(const juce::XmlElement& settings, const juce::String& key)
{
    for (auto* e : settings.getChildIterator())
        if (e->getStringAttribute("name") == key)
            return e->getStringAttribute("val");
    return {};
}

// A click on the window's close button; true once the program has ended.
bool closeByTitleBar(const WindowGeometry& window, juce::ChildProcess& editor)
{
    const int titleHeight = window.bounds.getHeight() - 647 - (window.bounds.getWidth() - 1024);
    const auto closeButton =
        juce::Point<int>(window.bounds.getRight() - titleHeight / 2 - 2, window.bounds.getY() + titleHeight / 2);
    run({"xdotool", "mousemove", juce::String(closeButton.x), juce::String(closeButton.y), "click", "1"});
    return waitFor([&] { return ! editor.isRunning(); }, 60000);
}

// Starts the program on home, leaves it the time to connect and closes it by
// its title bar.
void runAndClose(const TempFolder& home, juce::ChildProcess& editor)
{
    ASSERT_TRUE(editor.start(userEnvironment(home), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const KillOnExit stopper{editor};
    WindowGeometry window;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow("KR5-Edit")).found; }, 120000));
    // The connect sequence against the simulated unit takes well under this.
    juce::Thread::sleep(8000);
    ASSERT_TRUE(closeByTitleBar(window, editor)) << "still running after the close button";
}

TEST(EditorWindow, WithoutMidiHardwareConnectsToTheSimulatedUnitAndSignsOff)
{
    // This machine lists no MIDI port; with a fresh settings folder the
    // editor opens the simulated unit, identifies it, and signs off when
    // closed.
    TempFolder home;
    juce::ChildProcess editor;
    runAndClose(home, editor);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(editor.getExitCode(), 0u) << editor.readAllProcessOutput();

    const auto settings = findSettings(home.get());
    ASSERT_NE(settings, nullptr);
    // The simulated unit is a KR5 MK II: remembered once it was identified.
    EXPECT_EQ(settingOf(*settings, "MOST_RECENT_DEVICE"), "10");
    // Its ports are not remembered: a unit plugged in later is not shadowed.
    EXPECT_EQ(settingOf(*settings, "MIDI_IN"), "KR5 MIDI");
    EXPECT_EQ(settingOf(*settings, "MIDI_OUT"), "KR5 MIDI");
}
int countWindows(const juce::String& title)
{
    juce::StringArray ids;
    ids.addTokens(run({"xdotool", "search", "--name", "^" + title + "$"}), "\n", {});
    ids.removeEmptyStrings();
    return ids.size();
}

TEST(EditorWindow, ASecondStartIsStoppedOnlyForTheSameUserAndBringsTheFirstForward)
{
    TempFolder userA, userB;
    juce::ChildProcess first, otherUser;
    ASSERT_TRUE(first.start(userEnvironment(userA), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const KillOnExit stopFirst{first};
    ASSERT_TRUE(waitFor([&] { return countWindows("KR5-Edit") == 1; }, 120000));

    // Another user's editor opens its own window beside the first.
    ASSERT_TRUE(
        otherUser.start(userEnvironment(userB), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const KillOnExit stopOther{otherUser};
    EXPECT_TRUE(waitFor([&] { return countWindows("KR5-Edit") == 2; }, 120000))
        << "the other user's start: " << (otherUser.isRunning() ? "running" : otherUser.readAllProcessOutput());

    // The first user's second start ends and says why; the first editor
    // answers in its own box.
    juce::ChildProcess second;
    ASSERT_TRUE(second.start(userEnvironment(userA), juce::ChildProcess::wantStdErr));
    const KillOnExit stopSecond{second};
    const auto said = second.readAllProcessOutput();
    ASSERT_TRUE(second.waitForProcessToFinish(60000));
    EXPECT_TRUE(said.contains("KR5-Edit is already running for this user")) << said;
    EXPECT_TRUE(waitFor([&] { return countWindows("KR5-Edit") == 3; }, 30000)) << "no box in the first editor";
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(otherUser.isRunning());
}

// Two starts on one settings file, each with a runtime folder of its own, as
// the stand-in runs of scripts/run make them: the second ends.
TEST(EditorWindow, ASecondStartOnTheSameSettingsIsStoppedWhateverItsRuntimeFolder)
{
    TempFolder home, otherRuntime;
    juce::ChildProcess first;
    ASSERT_TRUE(first.start(userEnvironment(home), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const KillOnExit stopFirst{first};
    ASSERT_TRUE(waitFor([&] { return countWindows("KR5-Edit") == 1; }, 120000));

    auto command = userEnvironment(home);
    command.set(2, "XDG_RUNTIME_DIR=" + otherRuntime.get().getFullPathName());
    juce::ChildProcess second;
    ASSERT_TRUE(second.start(command, juce::ChildProcess::wantStdErr));
    const KillOnExit stopSecond{second};
    const auto said = second.readAllProcessOutput();
    ASSERT_TRUE(second.waitForProcessToFinish(60000));
    EXPECT_TRUE(said.contains("KR5-Edit is already running")) << said;
    EXPECT_TRUE(first.isRunning());
}

// What a first session used to leave: the input chosen, the output still the
// default name of a port this machine lacks. That output is handled as fresh
// settings are, so the editor reaches the simulated unit.
TEST(EditorWindow, AStoredPortThatIsGoneIsHandledAsFreshSettingsAre)
{
    TempFolder home;
    const auto file = home.child(".config/Quorvin Audio/KR5-Edit/KR5-Edit.settings");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    {
        juce::PropertiesFile written(file, options);
        written.setValue("MIDI_IN", "KR5 (simulated)");
        written.setValue("MIDI_OUT", "KR5 MIDI");
        ASSERT_TRUE(written.save());
    }

    juce::ChildProcess editor;
    runAndClose(home, editor);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    const auto settings = juce::parseXML(file);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settingOf(*settings, "MOST_RECENT_DEVICE"), "10") << "the simulated unit was identified";
    EXPECT_EQ(settingOf(*settings, "MIDI_OUT"), "KR5 MIDI") << "the choice stays for when the port comes back";
}

TEST(EditorWindow, ASessionOnABareDisplayLeavesNoXErrorsOrAssertionsInTheLog)
{
    // This display has no window manager, as on a build machine; the debug
    // build writes every X error and every framework assertion to stderr.
    TempFolder home;
    const auto log = home.child("session.log");
    juce::StringArray command{"sh", "-c", "exec \"$@\" > \"$0\" 2>&1", log.getFullPathName()};
    command.addArray(userEnvironment(home));
    juce::ChildProcess editor;
    ASSERT_TRUE(editor.start(command, 0));
    const KillOnExit stopper{editor};
    WindowGeometry window;
    ASSERT_TRUE(waitFor([&] { return (window = findWindow("KR5-Edit")).found; }, 120000));
    // Connected to the simulated unit, the window ticking; the pointer
    // crosses the strip, the grid and the page, and rests for tips.
    juce::Thread::sleep(6000);
    for (int i = 0; i < 8; ++i)
    {
        const auto at = window.bounds.getRelativePoint(0.1f + 0.1f * (float) i, 0.2f + 0.08f * (float) i);
        run({"xdotool", "mousemove", juce::String(at.x), juce::String(at.y)});
        juce::Thread::sleep(400);
    }
    juce::Thread::sleep(1500);

    ASSERT_TRUE(closeByTitleBar(window, editor)) << "still running after the close button";

    juce::StringArray lines;
    lines.addLines(log.loadFileAsString());
    int xErrors = 0, assertions = 0;
    juce::String firstOfEach;
    for (const auto& line : lines)
    {
        const bool xError = line.contains("X returned"), assertion = line.contains("Assertion failure");
        xErrors += xError ? 1 : 0;
        assertions += assertion ? 1 : 0;
        if ((xError && xErrors == 1) || (assertion && assertions == 1))
            firstOfEach << line << "\n";
    }
    EXPECT_EQ(xErrors, 0) << firstOfEach;
    EXPECT_EQ(assertions, 0) << firstOfEach;
}
#else
TEST(EditorWindow, OpensBlackAtItsDefaultSizeAndClosesCleanly)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build, so the "
                    "program cannot start; this test runs once it is.";
}

TEST(EditorWindow, WithoutMidiHardwareConnectsToTheSimulatedUnitAndSignsOff)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build.";
}

TEST(EditorWindow, ASecondStartIsStoppedOnlyForTheSameUserAndBringsTheFirstForward)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build.";
}

TEST(EditorWindow, ASecondStartOnTheSameSettingsIsStoppedWhateverItsRuntimeFolder)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build.";
}

TEST(EditorWindow, AStoredPortThatIsGoneIsHandledAsFreshSettingsAre)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build.";
}

TEST(EditorWindow, ASessionOnABareDisplayLeavesNoXErrorsOrAssertionsInTheLog)
{
    GTEST_SKIP() << "The built-in resource archive (target kr5_resources) is not part of this build.";
}
#endif
} // namespace
