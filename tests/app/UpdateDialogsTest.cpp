// The update dialogs as a person sees them, and the update check against a
// real TLS server that nobody trusts.

#include "UpdateRig.h"

#include "RecordingDialogs.h"
#include "skin/SkinValues.h"

namespace
{
juce::File screenshotFolder()
{
    // The pictures go into the build folder of the source tree for a person to look at; no test
    // reads them back.
    return juce::File(KR5_SOURCE_DIR).getChildFile("build").getChildFile("screenshots");
}

void save(const juce::Image& image, const juce::String& name)
{
    const auto folder = screenshotFolder();
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile(name));
    // A FileOutputStream on an existing file starts at its end. Without going back to 0 and
    // truncating, a second run would append its picture to the old one.
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// The pixel of the button on the window's snapshot against the same pixel of
// the image the skin names for the button's state.
void expectButtonDrawn(const juce::Image& shot, juce::Component& window, juce::Component& button,
                       const juce::String& imageName)
{
    // The dialog's colour in the built-in skin.
    const juce::Colour background(0xFF202226);
    // Pixels are compared one to one, so the image must have the size at which the button is
    // drawn.
    const auto image = SkinValues::toImage(imageName);
    ASSERT_TRUE(image.isValid()) << imageName;
    // Two points near opposite corners and one in the middle: on a button of 80 by 24 they are (8,
    // 6), (40, 12) and (72, 18). An image that is shifted or scaled would differ at one of them.
    for (const auto& at : {juce::Point<int>(8, 6), juce::Point<int>(button.getWidth() / 2, button.getHeight() / 2),
                           juce::Point<int>(button.getWidth() - 8, button.getHeight() - 6)})
    {
        const auto onShot = window.getLocalPoint(&button, at);
        const auto got = shot.getPixelAt(onShot.x, onShot.y);
        // Where the image is partly transparent, the dialog shows through, so the expected colour
        // is the image's pixel laid over the background.
        const auto want = background.overlaidWith(image.getPixelAt(at.x, at.y));
        EXPECT_NEAR(got.getRed(), want.getRed(), 24) << imageName << " at " << at.toString();
        EXPECT_NEAR(got.getGreen(), want.getGreen(), 24) << imageName << " at " << at.toString();
        EXPECT_NEAR(got.getBlue(), want.getBlue(), 24) << imageName << " at " << at.toString();
        EXPECT_NE(got, juce::Colour(0xFFFF00FF)) << imageName << ": the missing-image colour";
    }
}
} // namespace

TEST(UpdateDialogs, TheOfferAndTheProgressPanelDrawTheSkinsButtons)
{
    UpdateRig rig;
    juce::String notes;
    for (int i = 1; i <= 14; ++i)
        notes << "- Fix " << i << ": presets with long names keep their last character when copied.\n";
    rig.http.serve("/notes.txt", notes, "text/plain");
    LoopbackHttpServer::Answer slow;
    // 60000 bytes in chunks of 2000 are 30 chunks, about 1.5 s at 50 ms each. That leaves time to
    // take the snapshot and press Cancel while the download still runs.
    slow.body = bodyText(bytesOfSize(60000));
    slow.chunkBytes = 2000;
    slow.chunkDelayMs = 50;
    rig.http.serve("/files/kr5-edit-1.8.0", slow);
    rig.http.serve(feedPath(), feedXml(R"(major="1" minor="8" revision="0" compatibility="1")",
                                       "<URL linux=\"" + rig.http.base() + "/files/kr5-edit-1.8.0\"/>",
                                       "<RELEASENOTES url=\"" + rig.http.base() + "/notes.txt\"/>"));
    auto update = rig.make();
    // Runs while the dialog is open inside check(), the only time at which the offer's buttons can
    // be drawn and measured.
    rig.onDialog = [&](juce::DialogWindow& dialog)
    {
        const auto shot = dialog.createComponentSnapshot(dialog.getLocalBounds());
        save(shot, "update-dialog.png");
        EXPECT_EQ(dialog.getName(), QVSAutoUpdate::titleText);
        expectButtonDrawn(shot, dialog, *update->getInfoOkayButton(), "update_ok_up.png");
        expectButtonDrawn(shot, dialog, *update->getInfoCancelButton(), "update_cancel_up.png");
        // The notes and the label sit inside the panel, nothing clipped.
        EXPECT_TRUE(update->getInfoPanel()->getLocalBounds().contains(update->getInfoNotes()->getBounds()));
        EXPECT_TRUE(update->getInfoPanel()->getLocalBounds().contains(update->getInfoCancelButton()->getBounds()));
    };
    RecordingDialogs dialogs;
    dialogs.files.push_back(rig.tmp.get());
    ASSERT_EQ(rig.check(*update, false), QVSAutoUpdate::acceptedCompatible);
    EXPECT_EQ(rig.notes, notes);

    // Its timer runs whenever it is visible: only while a download runs.
    EXPECT_FALSE(update->getProgressBar()->isVisible());
    update->startDownload(nullptr);
    EXPECT_TRUE(update->getProgressBar()->isVisible());
    auto* dialog = dialogHolding(update.get());
    ASSERT_NE(dialog, nullptr);
    // Waits for more than a fifth of the download, so that the saved picture shows a bar that is
    // partly filled.
    ASSERT_TRUE(pumpUntil([&] { return update->getShownProgress() > 0.2; }));
    const auto shot = dialog->createComponentSnapshot(dialog->getLocalBounds());
    save(shot, "update-progress.png");
    expectButtonDrawn(shot, *dialog, *update->getProgressCancelButton(), "update_cancel_up.png");
    EXPECT_TRUE(update->getLocalBounds().contains(update->getProgressBar()->getBounds()));
    update->getProgressCancelButton()->triggerClick();
    pumpUntil(
        [&]
        {
            // Calls the timer's work directly, so the test does not depend on its interval. The
            // timer stops once the download thread's end has been noticed, and only then is the
            // result read.
            update->timerCallback();
            return ! update->isTimerRunning();
        });
    EXPECT_EQ(update->getDownloadResult(), QVSAutoUpdateDownloadThread::outcomeCancelled);
    EXPECT_FALSE(update->getProgressBar()->isVisible());
}

namespace
{
// Points the update code at this machine over https, on a port known only when the test runs.
struct HttpsServer : WebServer
{
    explicit HttpsServer(int port) : WebServer("https", "127.0.0.1", port, 3000, defaultMaxInstallerBytes) {}
};

bool runToEnd(const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess p;
    if (! p.start(command))
        return false;
    // The output is read to its end before the wait: a process that fills its pipe with nobody
    // reading would block and never finish. A command that cannot start, runs too long or exits
    // with an error gives false.
    output = p.readAllProcessOutput();
    return p.waitForProcessToFinish(20000) && p.getExitCode() == 0;
}

int freePort()
{
    juce::StreamingSocket s;
    // Port 0 lets the system choose a free one. The socket closes on return, which leaves the port
    // for the server started next; -1 means that none was found.
    return s.createListener(0, "127.0.0.1") ? s.getBoundPort() : -1;
}
} // namespace

// A name misspelt in the dialogs' table leaves the skin's widget unbuilt and
// shows up here as unknown.
TEST(UpdateDialogs, TheBuiltInSkinNamesOnlyWidgetsTheUpdateDialogsKnow)
{
    UpdateRig rig;
    const auto update = rig.make();
    // Comparing the joined lines with an empty text, instead of just counting them, puts the
    // unknown names into the failure message.
    EXPECT_EQ(update->getSkinReport().lines().joinIntoString("; "), "");
}

TEST(UpdateHttps, AServerWithACertificateNobodyTrustsCountsAsUnreachable)
{
    TempFolder tmp;
    const auto key = tmp.child("key.pem"), cert = tmp.child("cert.pem");
    juce::String output;
    ASSERT_TRUE(runToEnd({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key.getFullPathName(),
                          "-out", cert.getFullPathName(), "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                          "subjectAltName=IP:127.0.0.1"},
                         output))
        << output;
    const auto www = tmp.child("www");
    // Drops the leading slash, which turns the feed's path into one relative to the www folder.
    const auto feedFile = www.getChildFile(feedPath().substring(1));
    ASSERT_TRUE(feedFile.getParentDirectory().createDirectory());
    // Version 9.0.0 is newer than the installed one and marked compatible, so a check that
    // accepted the certificate would have something to offer.
    ASSERT_TRUE(feedFile.replaceWithText(feedXml(R"(major="9" minor="0" revision="0" compatibility="1")",
                                                 "<URL linux=\"https://127.0.0.1/files/kr5\"/>")));

    const int port = freePort();
    ASSERT_GT(port, 0);
    juce::ChildProcess server;
    // With -WWW openssl serves files relative to its working directory, so env -C starts it in the
    // www folder. The final 0 leaves its output uncaptured, so no pipe can fill up while the
    // server runs.
    ASSERT_TRUE(server.start(juce::StringArray{"env", "-C", www.getFullPathName(), "openssl", "s_server", "-quiet",
                                               "-accept", juce::String(port), "-cert", cert.getFullPathName(), "-key",
                                               key.getFullPathName(), "-WWW"},
                             0));
    // The process needs a moment before it listens, so the test tries to connect until that works
    // or 10 seconds have passed.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            juce::StreamingSocket probe;
            return probe.connect("127.0.0.1", port, 100);
        },
        10000));

    // The server does serve the feed to a client that ignores who it is ...
    ASSERT_TRUE(
        runToEnd({"sh", "-c",
                  "printf 'GET " + feedPath() + " HTTP/1.0\\r\\n\\r\\n' | openssl s_client -quiet -connect 127.0.0.1:" +
                      juce::String(port) + " 2>/dev/null"},
                 output));
    EXPECT_TRUE(output.contains("major=\"9\"")) << output;

    // ... and the update check, which checks, finds nothing and fetches nothing.
    const HttpsServer https(port);
    SkinManager skin;
    QVSAutoUpdate update(&skin, https, {});
    // Results are 0 or more, so -1 stands for "no answer yet" and the loop below can wait for the
    // callback.
    int result = -1;
    update.startCheck(true, [&](int r) { result = r; });
    ASSERT_TRUE(pumpUntil([&] { return result >= 0; }));
    EXPECT_EQ(result, QVSAutoUpdate::nothingToOffer);
    EXPECT_TRUE(update.getFeed().downloadUrl.isEmpty());

    // The download has its own connection, so it is tried separately. It asks for the feed file,
    // which the server was just shown to deliver, so a missing file cannot be the cause of the
    // error.
    QVSAutoUpdateDownloadThread download(https, "https://127.0.0.1:" + juce::String(port) + feedPath(),
                                         tmp.child("i.run").getFullPathName(), false, {}, {});
    download.startThread();
    ASSERT_TRUE(download.waitForThreadToExit(10000));
    EXPECT_EQ(download.getOutcome(), QVSAutoUpdateDownloadThread::outcomeError);
    // A refused connection must not leave an empty or partial installer behind.
    EXPECT_FALSE(tmp.child("i.run").exists());
    // The server runs until it is stopped, and destroying the ChildProcess object does not end it.
    server.kill();
}
