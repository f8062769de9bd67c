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
    // Cannot use ASSERT, so the outcome is left in started, which each test asserts before it
    // touches window. The handlers are set after initialise() and record from then on.
    UpdateWindowRig()
    {
        started = shell.shell->initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize);
        window = shell.shell->getMainWindow();
        if (window == nullptr)
            return;
        window->onQuitRequested = [this] { ++quits; };
        window->onMessageBox = [this](juce::Component& box, const juce::String& title)
        {
            // Every box comes from the message thread, whichever thread found the fault.
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread()) << title;
            // Only generic boxes are recorded, as title, colon and message. A box without a title
            // therefore gives an entry that begins with ": ", which the expectations for
            // deciphering errors rely on.
            if (auto* generic = dynamic_cast<GenericDialogContent*>(&box))
                boxes.add(title + ": " + generic->getMessage());
        };
    }
    // Shuts down in the destructor's body, while boxes and quits still exist: the window's
    // handlers write to them through this, and as later members they are destroyed before shell. A
    // test may already have called shutdown() itself, so it has to bear a second call.
    ~UpdateWindowRig() { shell.shell->shutdown(); }

    // Runs the menu command's check and answers the dialog with OK; returns
    // once the dialog has gone and its answer was acted on. The limits are far
    // above the time taken: a starved machine can hold a step back for seconds.
    void checkAndAccept()
    {
        // Boxes must be empty before this call, since a recorded box is one of the things that can
        // end the wait below.
        window->checkForUpdates(true);
        bool clicked = false;
        pumpUntil(
            [&]
            {
                // Looked up afresh on each pass; without an updater there is nothing to wait for.
                auto* update = window->getAutoUpdate();
                if (update == nullptr)
                    return true;
                auto* dialog = dialogHolding(update->getInfoPanel());
                // The click is sent once, although the dialog can stay open for some passes after
                // it.
                if (dialog != nullptr && ! clicked)
                {
                    update->getInfoOkayButton()->triggerClick();
                    clicked = true;
                }
                // An idle updater without a dialog is not enough, as that also describes the
                // moment before the dialog opens. Either the dialog was answered, or a box came in
                // its place, as when no update is available.
                return ! update->isChecking() && dialog == nullptr && (clicked || ! boxes.isEmpty());
            },
            60000);
    }

    // Ticks the download panel until the outcome has been answered.
    void finishDownload()
    {
        // Returns at once when no download was started, so the table test can call it for every
        // row, also for those that end with a box after the dialog.
        auto* update = window->getAutoUpdate();
        if (update == nullptr || update->getDownloadThread() == nullptr)
            return;
        pumpUntil(
            [&]
            {
                // Called by hand so that the wait does not hang on the timer's own interval. The
                // panel's timer stopping is the sign that the outcome was handled.
                update->timerCallback();
                return ! update->isTimerRunning();
            },
            60000);
    }

    ShellRig shell;
    bool started = false;
    // Borrowed from the shell; not to be used after shutdown().
    MainAppWindow* window = nullptr;
    // In the order shown. Tests that run several checks in one rig clear it between them.
    juce::StringArray boxes;
    int quits = 0;
};

// Draws nothing and notes only when it was first painted; 0 means not yet.
struct PaintProbe : juce::Component
{
    void paint(juce::Graphics&) override
    {
        if (firstPaintMs == 0)
            firstPaintMs = juce::Time::getMillisecondCounter();
    }
    juce::uint32 firstPaintMs = 0;
};

// Stands alone in the box for an incompatible version, and is also looked for inside the longer
// boxes that leave the user to install by hand.
const char* const manualText = "The available update must be installed manually.";
} // namespace

// The limits are chosen so that waiting for the server cannot pass: the answer stalls for 20000 ms
// and the client gives up after 15000 ms, while paint and quit each get 5000 ms.
TEST(UpdateWindow, AStalledServerNeverHoldsUpTheFirstPaintOrTheQuit)
{
    LoopbackHttpServer http;
    LoopbackHttpServer::Answer stalled;
    stalled.stallMs = 20000;
    http.serve(feedPath(), stalled);
    const LoopbackUpdateServer server(http, 15000);
    // In place before the rig is built, because the start-up check begins while the rig starts the
    // shell.
    const ScopedUpdateServer scope(server);

    const auto t0 = juce::Time::getMillisecondCounter();
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    PaintProbe probe;
    auto* content = rig.window->getContentComponent();
    // The probe covers the whole content so that the window's first paint reaches it, and lets
    // mouse clicks through.
    probe.setInterceptsMouseClicks(false, false);
    probe.setBounds(content->getLocalBounds());
    content->addAndMakeVisible(probe);
    // Waits longer than the 5000 ms allowed below, so a paint that is merely late is still
    // measured and reported with its time.
    ASSERT_TRUE(pumpUntil([&] { return probe.firstPaintMs != 0; }, 10000));
    // Both values are unsigned 32-bit, so the difference holds even if the counter wraps between
    // them.
    const auto paintMs = probe.firstPaintMs - t0;
    std::printf("start to first paint with a stalled update server: %u ms\n", (unsigned) paintMs);
    // The feed is still on its way when the window has painted.
    ASSERT_NE(rig.window->getAutoUpdate(), nullptr);
    // Without this the paint time would prove nothing: a check that had already ended could not
    // have held it up.
    EXPECT_TRUE(rig.window->getAutoUpdate()->isChecking());
    EXPECT_LT(paintMs, 5000u);
    // The content does not own the probe, which lives on this test's stack, so it is taken out
    // before the window goes.
    content->removeChildComponent(&probe);

    // Closing the window stops the worker without waiting for the server.
    const auto quitStart = juce::Time::getMillisecondCounter();
    // With the paint inside its 5000 ms, at least 10000 ms of the client's time-out are left here,
    // so a shutdown that waited it out would break the limit.
    rig.shell.shell->shutdown();
    EXPECT_LT(juce::Time::getMillisecondCounter() - quitStart, 5000u);
}

// The rig starts first and the loopback server is put in place afterwards, so the request list
// holds only what the two calls below cause. The feed offers 1.7.2, which the program does not
// count as an update.
TEST(UpdateWindow, CheckForUpdateOffFetchesNothingAtStartUpButTheMenuCommandChecks)
{
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    LoopbackHttpServer http;
    http.serve(feedPath(), feedXml(R"(major="1" minor="7" revision="2")"));
    const LoopbackUpdateServer server(http);
    const ScopedUpdateServer scope(server);
    auto* settings = Kr5GlobalConfiguration::getInstance();
    // The check at the start off: only the menu's check runs.
    settings->checkForUpdate = false;

    rig.window->checkForUpdates(false);
    // The condition is never true, so this just runs messages for 200 ms and gives an unwanted
    // request time to arrive.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(http.requests().isEmpty());

    rig.window->checkForUpdates(true);
    ASSERT_TRUE(pumpUntil([&] { return ! rig.boxes.isEmpty(); }));
    // Compared as whole lists: exactly one box, and below exactly one request, for the feed. The
    // silent call before has added nothing to either.
    EXPECT_EQ(rig.boxes, juce::StringArray("Software Update: No update available."));
    EXPECT_EQ(http.requests(), juce::StringArray(feedPath()));
}

// Runs the same failing check twice, first as at start-up and then as from the menu; only the
// second may show a box.
TEST(UpdateWindow, AServerThatRefusesTheConnectionIsNamedOnlyWhenTheUserAsked)
{
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    // A port nobody listens on any more: the connection is refused.
    auto http = std::make_unique<LoopbackHttpServer>();
    // Has to come before the reset, since the port is read from the live server.
    const LoopbackUpdateServer server(*http);
    http.reset();
    const ScopedUpdateServer scope(server);
    // The check at the start on, whatever an earlier test left.
    Kr5GlobalConfiguration::getInstance()->checkForUpdate = true;

    rig.window->checkForUpdates(false);
    ASSERT_TRUE(pumpUntil([&] { return ! rig.window->getAutoUpdate()->isChecking(); }));
    // The check has ended, but a box could still be on its way through the message queue, so
    // messages run a little longer before the list is tested.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.joinIntoString(" | ");

    rig.window->checkForUpdates(true);
    ASSERT_TRUE(pumpUntil([&] { return ! rig.boxes.isEmpty(); }));
    EXPECT_EQ(rig.boxes, juce::StringArray("Software Update: The update server could not be reached.\n\nPlease "
                                           "check the network connection and try again later."));
}

// No loopback server is put in place here, so the check uses the host from the settings. The name
// ends in .invalid, a domain reserved so that it never resolves.
TEST(UpdateWindow, WithTheDefaultHostTheBoxSaysNoServerIsSetUpAndPointsOnInsteadOfAnUnreachableServer)
{
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    auto* settings = Kr5GlobalConfiguration::getInstance();
    // Precondition: with another host in the settings the box would be a different one.
    ASSERT_EQ(settings->updateHost, "updates.kr5-edit.invalid");
    // The check at the start on, whatever an earlier test left.
    settings->checkForUpdate = true;

    rig.window->checkForUpdates(true);
    ASSERT_TRUE(pumpUntil([&] { return ! rig.boxes.isEmpty(); }));
    EXPECT_EQ(rig.boxes, juce::StringArray(juce::String("Software Update: ") + QVSAutoUpdate::noServerText));
    // The line above compares with the program's own constant, so it would follow a change of
    // wording. This one tests the wording itself, which must not show the user the technical
    // reason.
    EXPECT_FALSE(rig.boxes[0].contains("reserved") || rig.boxes[0].contains(".invalid")) << rig.boxes[0];
}

// Each row of the table is one check from the menu command to the last box. The dialog is always
// answered with OK, and the row states what was opened, whether the program quits and how each box
// begins.
TEST(UpdateWindow, OnlyAVerifiedInstallerIsOpenedAndEveryOtherEndIsExplained)
{
    const auto body = bytesOfSize(3000);
    // 64 hex digits, as long as a real SHA-256, so the row fails on the comparison and not on the
    // form of the digest.
    const auto wrongSha = juce::String::repeatedString("ab", 32);
    // Installers in the enciphered form, for a key the settings name.
    juce::RSAKey publicKey, privateKey;
    // 128 bits keep key creation quick and are enough here: the plain head has 14 bytes, or 112
    // bits, and so stays below the modulus.
    juce::RSAKey::createKeyPair(publicKey, privateKey, 128, nullptr, 0);
    const juce::MemoryBlock plainHead(juce::String("#!/bin/sh head").toRawUTF8(), 14);
    juce::BigInteger value;
    value.loadFromMemoryBlock(plainHead);
    // Enciphered with the private key, because the program is given the public one and must be
    // able to undo it.
    privateKey.applyToValue(value);
    // Up to 16 bytes, depending on the key drawn; enciphered() writes the actual size into the
    // header.
    const auto head = value.toMemoryBlock();
    const auto rest = bytesOfSize(100);
    // What must end up on disk: the 14 plain bytes and the 100 of the rest, 114 in all. The digest
    // in the feed is taken over these, not over the enciphered bytes that travel.
    juce::MemoryBlock plain(plainHead);
    plain.append(rest.getData(), rest.getSize());
    const auto key = publicKey.toString();

    struct Row
    {
        const char* what;
        juce::String version; // VERSION attributes
        juce::String url;     // installer path, empty: no "linux" key
        juce::String sha;
        // Concerns the installer only; the feed is served in each row.
        bool served;
        bool opensInstaller; // the launcher gets the installer itself
        bool revealsFolder;  // ... or the folder
        bool quits;
        // How each box begins, in order. The number of boxes must match as well, so an empty list
        // means that none may appear.
        juce::StringArray boxStarts;
        // The short-data row uses 11 bytes, one less than the header needs.
        juce::MemoryBlock installer; // empty: body
        // Two hex numbers with a comma between them. The over-long key has 200000 digits of 4
        // bits, 800000 bits against a limit of 4096.
        juce::String key;
    };
    // The compatibility attribute is what lets the program install this version; the row that
    // leaves it out ends with the manual text.
    const juce::String newer = R"(major="1" minor="8" revision="0" compatibility="1")";
    const juce::String enciphering = newer + R"( encrypted="1")";
    // Two boxes: the error, whose title is empty and whose entry so begins with a colon, then the
    // notice that the update was canceled.
    const juce::StringArray decipherBoxes{": An error was encountered while processing the installer.",
                                          "Software Update: Update canceled."};
    const juce::StringArray tooLong{": An error was encountered while processing the installer.\n\nThe update key "
                                    "in the settings is longer than 4096 bits",
                                    "Software Update: Update canceled."};
    const juce::String noBody, noKey;
    const juce::StringArray none;
    const juce::String saved = "Software Update: The installer was saved as ";
    const juce::String failed = "Software Update: The downloaded installer failed verification";
    const juce::String noInstaller = "Software Update: No installer of this version is offered for this system.";
    const juce::String manual = "Software Update: " + juce::String(manualText);
    const juce::String downloadError = "Software Update: Download error.";
    // clang-format off
    const Row rows[] = {
        // what                                   VERSION      url     sha              served opens  reveals quits boxes
        {"verified",                               newer,       "/kr5", sha256Of(body),  true,  true,  false,  true,  none, {}, noKey},
        {"no digest",                              newer,       "/kr5", {},              true,  false, true,   false, {saved}, {}, noKey},
        {"wrong digest",                           newer,       "/kr5", wrongSha,        true,  false, true,   false, {failed}, {}, noKey},
        {"no installer for this system",           newer,       {},     {},              true,  false, false,  false, {noInstaller}, {}, noKey},
        {"not compatible",                         R"(major="1" minor="8" revision="0")",
                                                                "/kr5", {},              true,  false, false,  false, {manual}, {}, noKey},
        {"enciphered without a key",               enciphering, "/kr5", sha256Of(body),  true,  false, false,  false, decipherBoxes, {}, noKey},
        {"enciphered, short data",                 enciphering, "/kr5", {},              true,  false, false,  false, decipherBoxes,
         juce::MemoryBlock(11, true), key},
        {"enciphered, wrong version",              enciphering, "/kr5", {},              true,  false, false,  false, decipherBoxes,
         enciphered(head, rest, 2), key},
        {"enciphered, check value off by one bit", enciphering, "/kr5", {},              true,  false, false,  false, decipherBoxes,
         enciphered(head, rest, 1, 0x8000), key},
        {"enciphered, a key over 4096 bits",       enciphering, "/kr5", {},              true,  false, false,  false, tooLong,
         enciphered(head, rest), "10001," + juce::String::repeatedString("f", 200000)},
        {"enciphered, with the key",               enciphering, "/kr5", sha256Of(plain), true,  true,  false,  true,  none,
         enciphered(head, rest), key},
        {"not on the server",                      newer,       "/kr5", {},              false, false, false,  false, {downloadError}, {}, noKey},
    };
    // clang-format on
    // The singletons exist once per process: one window for every row.
    UpdateWindowRig rig;
    ASSERT_TRUE(rig.started);
    int rowNumber = 0;
    for (const auto& row : rows)
    {
        // A box left from the row before would end the wait in checkAndAccept() too early.
        rig.boxes.clear();
        rig.quits = 0;
        // A new server for each row, so the installer served for one row cannot be found by the
        // last, which expects a download error.
        LoopbackHttpServer http;
        const LoopbackUpdateServer server(http);
        const ScopedUpdateServer scope(server);
        RecordingDialogs dialogs;
        RecordingLauncher launcher;
        // A folder of its own for each row: the installer has the same name each time, and an
        // earlier file would spoil the test for its existence.
        const auto folder = rig.shell.home.child("downloads" + juce::String(++rowNumber));
        ASSERT_TRUE(folder.createDirectory());
        // Queued before the check starts, as the answer when the download asks where to save.
        dialogs.files.push_back(folder);
        // The row's key: the installer is deciphered with it or refused.
        Kr5GlobalConfiguration::getInstance()->updateDecipherKey = row.key;
        if (row.served)
        {
            LoopbackHttpServer::Answer a;
            a.body = bodyText(row.installer.isEmpty() ? body : row.installer);
            http.serve("/kr5", a);
        }
        // The row without an installer offers one for mac only. Otherwise the path /kr5 and the
        // extension .run make up the file name kr5.run expected below.
        const auto urlElement = row.url.isEmpty() ? juce::String("<URL mac=\"" + http.base() + "/kr5.run\"/>")
                                                  : "<URL linux=\"" + http.base() + row.url +
                                                        "\" linuxExtension=\".run\" linuxSha256=\"" + row.sha + "\"/>";
        http.serve(feedPath(), feedXml(row.version, urlElement));

        rig.checkAndAccept();
        rig.finishDownload();
        // Boxes can come after the download has ended. With none expected, the condition holds at
        // once.
        pumpUntil([&] { return rig.boxes.size() >= row.boxStarts.size(); }, 30000);

        const auto installer = folder.getChildFile("kr5.run");
        // Compared as a whole, so a row that neither opens nor reveals must have launched nothing.
        std::vector<juce::File> expectedOpened;
        if (row.opensInstaller)
            expectedOpened.push_back(installer);
        if (row.revealsFolder)
            expectedOpened.push_back(folder);
        EXPECT_EQ(launcher.opened, expectedOpened) << row.what;
        EXPECT_EQ(rig.quits > 0, row.quits) << row.what;
        // Fatal, because the loop below pairs the boxes with their expected beginnings by index.
        ASSERT_EQ(rig.boxes.size(), row.boxStarts.size()) << row.what << ": " << rig.boxes.joinIntoString(" | ");
        for (int i = 0; i < row.boxStarts.size(); ++i)
            EXPECT_TRUE(rig.boxes[i].startsWith(row.boxStarts[i])) << row.what << ": " << rig.boxes[i];
        // Where the user is left to install by hand, the first box must say so, further on than
        // the beginning tested above.
        if (row.revealsFolder || row.url.isEmpty())
        {
            EXPECT_TRUE(rig.boxes[0].contains(manualText)) << row.what;
        }
        // Without a digest the file is kept but not opened; with a wrong one it must not remain in
        // the folder. The row is found by its name, so renaming it means changing this line too.
        EXPECT_EQ(installer.existsAsFile(), row.opensInstaller || juce::String(row.what) == "no digest") << row.what;
        // The bytes on disk must be the plain installer: as served, or for the enciphered row
        // without its header and with the head deciphered.
        if (row.opensInstaller)
        {
            juce::MemoryBlock saved;
            installer.loadFileAsData(saved);
            EXPECT_EQ(saved, row.installer.isEmpty() ? body : plain) << row.what;
        }
        if (row.opensInstaller)
        {
            juce::MemoryBlock saved;
            installer.loadFileAsData(saved);
            EXPECT_EQ(saved, row.installer.isEmpty() ? body : plain) << row.what;
        }
    }
}
