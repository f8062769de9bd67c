// The update check as the main window runs it: at start-up on a worker, on
// the menu command, and the answers to what the download brings.

#include "UpdateRig.h"

#include "RecordingDialogs.h"
#include "RecordingLauncher.h"
#include "ShellRig.h"
#include "app/MainAppWindow.h"
#include "dialogs/GenericDialogContent.h"
#include "model/Kr5GlobalConfiguration.h"

#include "Kr5Resources.h"

namespace
{
using Thread = QVSAutoUpdateDownloadThread;

// The shell on the built-in archive, its boxes recorded.
struct UpdateWindowRig
{
    UpdateWindowRig()
    {
        started = shell.shell->initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize);
        window = shell.shell->getMainWindow();
        if (window == nullptr)
            return;
        window->onQuitRequested = [this] { ++quits; };
        window->onMessageBox = [this](juce::Component& box, const juce::String& title)
        {
            if (auto* generic = dynamic_cast<GenericDialogContent*>(&box))
                boxes.add(title + ": " + generic->message);
        };
    }
    ~UpdateWindowRig() { shell.shell->shutdown(); }

    // Runs the menu command's check and answers the dialog with OK; returns
    // once the dialog has gone and its answer was acted on.
    void checkAndAccept()
    {
        window->checkForUpdates(true);
        bool clicked = false;
        pumpUntil(
            [&]
            {
                auto* update = window->getAutoUpdate();
                if (update == nullptr)
                    return true;
                auto* dialog = dialogHolding(update->infoPanel.get());
                if (dialog != nullptr && ! clicked)
                {
                    update->infoOkayButton->triggerClick();
                    clicked = true;
                }
                return ! update->isChecking() && dialog == nullptr && (clicked || ! boxes.isEmpty());
            });
    }

    // Ticks the download panel until the outcome has been answered.
    void finishDownload()
    {
        auto* update = window->getAutoUpdate();
        if (update == nullptr || update->getDownloadThread() == nullptr)
            return;
        pumpUntil(
            [&]
            {
                update->timerCallback();
                return ! update->isTimerRunning();
            },
            15000);
    }

    ShellRig shell;
    bool started = false;
    MainAppWindow* window = nullptr;
    juce::StringArray boxes;
    int quits = 0;
};

struct PaintProbe : juce::Component
{
    void paint(juce::Graphics&) override
    {
        if (firstPaintMs == 0)
            firstPaintMs = juce::Time::getMillisecondCounter();
    }
    juce::uint32 firstPaintMs = 0;
};

const char* const manualText = "The available update must be installed manually.";
} // namespace

TEST(UpdateWindow, AStalledServerNeverHoldsUpTheFirstPaintOrTheQuit)
{
    LoopbackHttpServer http;
    LoopbackHttpServer::Answer stalled;
    stalled.stallMs = 20000;
    http.serve(feedPath(), stalled);
    const LoopbackUpdateServer server(http, 15000);
    const ScopedUpdateServer scope(server);

    const auto t0 = juce::Time::getMillisecondCounter();
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    PaintProbe probe;
    auto* content = rig.window->getContentComponent();
    probe.setInterceptsMouseClicks(false, false);
    probe.setBounds(content->getLocalBounds());
    content->addAndMakeVisible(probe);
    ASSERT_TRUE(pumpUntil([&] { return probe.firstPaintMs != 0; }, 10000));
    const auto paintMs = probe.firstPaintMs - t0;
    std::printf("start to first paint with a stalled update server: %u ms\n", (unsigned) paintMs);
    // The feed is still on its way when the window has painted.
    ASSERT_NE(rig.window->getAutoUpdate(), nullptr);
    EXPECT_TRUE(rig.window->getAutoUpdate()->isChecking());
    EXPECT_LT(paintMs, 5000u);
    content->removeChildComponent(&probe);

    // Closing the window stops the worker without waiting for the server.
    const auto quitStart = juce::Time::getMillisecondCounter();
    rig.shell.shell->shutdown();
    EXPECT_LT(juce::Time::getMillisecondCounter() - quitStart, 5000u);
}

TEST(UpdateWindow, CheckForUpdateOffFetchesNothingAtStartUpButTheMenuCommandChecks)
{
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    LoopbackHttpServer http;
    http.serve(feedPath(), feedXml(R"(major="1" minor="7" revision="2")"));
    const LoopbackUpdateServer server(http);
    const ScopedUpdateServer scope(server);
    auto* settings = Kr5GlobalConfiguration::getInstance();
    settings->checkForUpdate = false;

    rig.window->checkForUpdates(false);
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(http.requests().isEmpty());

    rig.window->checkForUpdates(true);
    ASSERT_TRUE(pumpUntil([&] { return ! rig.boxes.isEmpty(); }));
    EXPECT_EQ(rig.boxes, juce::StringArray("Software Update: No update available."));
    EXPECT_EQ(http.requests(), juce::StringArray(feedPath()));
}

TEST(UpdateWindow, OnlyAVerifiedInstallerIsOpenedAndEveryOtherEndIsExplained)
{
    const auto body = bytesOfSize(3000);
    const auto wrongSha = juce::String::repeatedString("ab", 32);
    struct Row
    {
        const char* what;
        juce::String version; // VERSION attributes
        juce::String url;     // installer path, empty: no "linux" key
        juce::String sha;
        bool served;
        bool opensInstaller; // the launcher gets the installer itself
        bool revealsFolder;  // ... or the folder
        bool quits;
        juce::StringArray boxStarts;
    };
    const juce::String newer = R"(major="1" minor="8" revision="0" compatibility="1")";
    const Row rows[] = {
        {"verified", newer, "/kr5", sha256Of(body), true, true, false, true, {}},
        {"no digest", newer, "/kr5", {}, true, false, true, false, {"Software Update: The installer was saved as "}},
        {"wrong digest",
         newer,
         "/kr5",
         wrongSha,
         true,
         false,
         true,
         false,
         {"Software Update: The downloaded installer failed verification"}},
        {"no installer for this system",
         newer,
         {},
         {},
         true,
         false,
         false,
         false,
         {"Software Update: No installer of this version is offered for this system.\n\n" + juce::String(manualText)}},
        {"not compatible",
         R"(major="1" minor="8" revision="0")",
         "/kr5",
         {},
         true,
         false,
         false,
         false,
         {"Software Update: " + juce::String(manualText)}},
        {"enciphered without a key",
         newer + R"( encrypted="1")",
         "/kr5",
         sha256Of(body),
         true,
         false,
         false,
         false,
         {": An error was encountered while processing the installer.", "Software Update: Update canceled."}},
        {"not on the server", newer, "/kr5", {}, false, false, false, false, {"Software Update: Download error."}},
    };
    // The singletons exist once per process: one window for every row.
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    int rowNumber = 0;
    for (const auto& row : rows)
    {
        rig.boxes.clear();
        rig.quits = 0;
        LoopbackHttpServer http;
        const LoopbackUpdateServer server(http);
        const ScopedUpdateServer scope(server);
        RecordingDialogs dialogs;
        RecordingLauncher launcher;
        const auto folder = rig.shell.home.child("downloads" + juce::String(++rowNumber));
        ASSERT_TRUE(folder.createDirectory());
        dialogs.files.push_back(folder);
        if (row.served)
            http.serve("/kr5",
                       [&]
                       {
                           LoopbackHttpServer::Answer a;
                           a.body = bodyText(body);
                           return a;
                       }());
        const auto urlElement = row.url.isEmpty() ? juce::String("<URL mac=\"" + http.base() + "/kr5.run\"/>")
                                                  : "<URL linux=\"" + http.base() + row.url +
                                                        "\" linuxExtension=\".run\" linuxSha256=\"" + row.sha + "\"/>";
        http.serve(feedPath(), feedXml(row.version, urlElement));

        rig.checkAndAccept();
        rig.finishDownload();
        pumpUntil([&] { return rig.boxes.size() >= row.boxStarts.size(); }, 3000);

        const auto installer = folder.getChildFile("kr5.run");
        std::vector<juce::File> expectedOpened;
        if (row.opensInstaller)
            expectedOpened.push_back(installer);
        if (row.revealsFolder)
            expectedOpened.push_back(folder);
        EXPECT_EQ(launcher.opened, expectedOpened) << row.what;
        EXPECT_EQ(rig.quits > 0, row.quits) << row.what;
        ASSERT_EQ(rig.boxes.size(), row.boxStarts.size()) << row.what << ": " << rig.boxes.joinIntoString(" | ");
        for (int i = 0; i < row.boxStarts.size(); ++i)
            EXPECT_TRUE(rig.boxes[i].startsWith(row.boxStarts[i])) << row.what << ": " << rig.boxes[i];
        if (row.revealsFolder)
        {
            EXPECT_TRUE(rig.boxes[0].contains(manualText)) << row.what;
        }
        EXPECT_EQ(installer.existsAsFile(), row.opensInstaller || juce::String(row.what) == "no digest") << row.what;
    }
}
