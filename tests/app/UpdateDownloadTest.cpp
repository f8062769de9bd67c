// The installer download: the thread on its own against the loopback
// server, then the progress panel that follows it.

#include "UpdateRig.h"

#include "RecordingDialogs.h"

namespace
{
// What a finished download thread leaves behind, copied out before runThread destroys the thread,
// so that a test can check it afterwards.
struct ThreadRun
{
    int outcome = -1;
    bool verified = false;
    std::vector<int> reads;
    juce::String writeError;
};

// Downloads path from the server into destination and waits for the end.
ThreadRun runThread(const WebServer& server, const juce::String& url, const juce::File& destination,
                    const juce::String& sha = {}, bool encrypted = false)
{
    ThreadRun run;
    QVSAutoUpdateDownloadThread thread(server, url, destination.getFullPathName(), encrypted, {}, sha);
    juce::CriticalSection lock;
    // Set before startThread, so the first read is recorded too. The worker calls it, hence the
    // lock around the vector.
    thread.onRead = [&](int n)
    {
        const juce::ScopedLock sl(lock);
        run.reads.push_back(n);
    };
    thread.startThread();
    EXPECT_TRUE(thread.waitForThreadToExit(20000));
    run.outcome = thread.getOutcome();
    run.verified = thread.isVerified();
    run.writeError = thread.getWriteError();
    return run;
}

// An answer that serves body whole. The tests change a copy to drop the length, cut the body or
// slow it down.
LoopbackHttpServer::Answer installer(const juce::MemoryBlock& body)
{
    LoopbackHttpServer::Answer a;
    a.body = bodyText(body);
    return a;
}

using Thread = QVSAutoUpdateDownloadThread;
} // namespace

// Each row gets a folder and a server of its own, runs the thread to its end, and compares the
// outcome, the sizes of the reads and the size of the saved file.
TEST(UpdateDownloadThread, ReadsInPiecesOf1024AndEndsAsTheTransferDid)
{
    struct Row
    {
        const char* what;
        LoopbackHttpServer::Answer answer;
        int outcome;
        std::vector<int> reads; // empty: not checked
        juce::int64 saved;      // bytes in the file; -1: no file
    };
    auto noLength = installer(bytesOfSize(3000));
    noLength.announceLength = false;
    // The length still says 3000 but 1500 bytes come, so the thread can tell that the body is
    // short: it ends in an error and leaves no file.
    auto cut = installer(bytesOfSize(3000));
    cut.cutAfter = 1500;
    auto cutNoLength = noLength;
    cutNoLength.cutAfter = 1500; // the server just closes: all there is
    // Four chunks of 512 bytes are still reported as two reads of 1024: a piece is filled before
    // onRead hears of it, however the bytes arrive.
    auto slow = installer(bytesOfSize(2048));
    slow.chunkBytes = 512;
    slow.chunkDelayMs = 20;
    LoopbackHttpServer::Answer missing;
    missing.status = 404;
    const Row rows[] = {
        {"exactly 1024", installer(bytesOfSize(1024)), Thread::outcomeDone, {1024}, 1024},
        {"1025", installer(bytesOfSize(1025)), Thread::outcomeDone, {1024, 1}, 1025},
        {"empty with a length of 0", installer({}), Thread::outcomeDone, {}, 0},
        {"no length", noLength, Thread::outcomeDone, {}, 3000},
        {"no length, closed early", cutNoLength, Thread::outcomeDone, {}, 1500},
        {"cut short", cut, Thread::outcomeError, {}, -1},
        {"slowly", slow, Thread::outcomeDone, {1024, 1024}, 2048},
        {"not found", missing, Thread::outcomeError, {}, -1},
    };
    for (const auto& row : rows)
    {
        TempFolder tmp;
        LoopbackHttpServer http;
        const LoopbackUpdateServer server(http);
        http.serve("/kr5.run", row.answer);
        const auto destination = tmp.child("kr5.run");
        const auto run = runThread(server, http.base() + "/kr5.run", destination);
        EXPECT_EQ(run.outcome, row.outcome) << row.what;
        if (! row.reads.empty())
        {
            EXPECT_EQ(run.reads, row.reads) << row.what;
        }
        // With -1 for a missing file the check tells it from an empty one: a body of length 0 must
        // still leave a file of 0 bytes.
        EXPECT_EQ(destination.existsAsFile() ? destination.getSize() : -1, row.saved) << row.what;
        EXPECT_FALSE(run.verified) << row.what << ": no digest, not verified";
    }
}

// The rows differ in how the server is set up and in the digest asked for. A digest that differs
// must leave no file, just as a failed transfer does.
TEST(UpdateDownloadThread, CapsTimeOutsRedirectsAndDigestsStopTheDownload)
{
    const auto body = bytesOfSize(4000);
    struct Row
    {
        const char* what;
        std::function<void(LoopbackHttpServer&)> serve;
        juce::String sha;
        int outcome;
        bool verified;
    };
    const juce::String wrongSha = juce::String::repeatedString("0", 64);
    const Row rows[] = {
        {"the digest matches", [&](LoopbackHttpServer& s) { s.serve("/i", installer(body)); }, sha256Of(body),
         Thread::outcomeDone, true},
        {"the digest differs", [&](LoopbackHttpServer& s) { s.serve("/i", installer(body)); }, wrongSha,
         Thread::outcomeDigestMismatch, false},
        {"announced beyond the cap",
         [&](LoopbackHttpServer& s) { s.serve("/i", installer(bytesOfSize(4097))); },
         {},
         Thread::outcomeError,
         false},
        {"beyond the cap without a length",
         [&](LoopbackHttpServer& s)
         {
             // No length warns the thread here, so the cap has to act on the bytes as they are
             // counted in: 4097 is one more than the 4096 allowed.
             auto a = installer(bytesOfSize(4097));
             a.announceLength = false;
             s.serve("/i", a);
         },
         {},
         Thread::outcomeError,
         false},
        {"stalled",
         [&](LoopbackHttpServer& s)
         {
             auto a = installer(body);
             a.stallMs = 10000;
             s.serve("/i", a);
         },
         {},
         Thread::outcomeError,
         false},
        {"redirected to another host",
         [&](LoopbackHttpServer& s) { s.redirect("/i", "http://localhost:" + juce::String(s.getPort()) + "/j"); },
         {},
         Thread::outcomeError,
         false},
        {"redirected to https",
         [&](LoopbackHttpServer& s) { s.redirect("/i", "https://127.0.0.1/j"); },
         {},
         Thread::outcomeError,
         false},
        {"redirected on the server",
         [&](LoopbackHttpServer& s)
         {
             // The target is a path on the same server, so it is followed. The digest asked for is
             // that of the body at /j, which shows that this body was the one saved.
             s.redirect("/i", "/j", 307);
             s.serve("/j", installer(body));
         },
         sha256Of(body), Thread::outcomeDone, true},
    };
    for (const auto& row : rows)
    {
        TempFolder tmp;
        LoopbackHttpServer http;
        // A time limit of 1000 ms and a cap of 4096 bytes. The usual body of 4000 bytes fits, 4097
        // does not, and a stall of 10000 ms outlasts the limit.
        const LoopbackUpdateServer server(http, 1000, 4096);
        row.serve(http);
        const auto destination = tmp.child("i.run");
        const auto started = juce::Time::getMillisecondCounter();
        const auto run = runThread(server, http.base() + "/i", destination, row.sha);
        EXPECT_EQ(run.outcome, row.outcome) << row.what;
        EXPECT_EQ(run.verified, row.verified) << row.what;
        EXPECT_EQ(destination.existsAsFile(), row.outcome == Thread::outcomeDone) << row.what;
        // The bound lies between the 1 s limit and the 10 s stall: a thread that sat the stall out
        // would fail, while a slow machine has room.
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 8000u) << row.what;
        // A refused redirect must not be requested at all. The row for another host names this
        // same server as localhost, so following it would show up in the list of requests.
        EXPECT_FALSE(http.requests().contains("/j") && row.outcome == Thread::outcomeError) << row.what;
    }
}

// Two destinations that cannot be written: one is itself a folder, the other lies below a plain
// file. The transfer goes well in both cases, so the failure is reported as outcomeNotSaved with a
// text, apart from outcomeError.
TEST(UpdateDownloadThread, AnUnwritableDestinationIsReportedAndNothingIsLeftBehind)
{
    TempFolder tmp;
    LoopbackHttpServer http;
    const LoopbackUpdateServer server(http);
    http.serve("/i", installer(bytesOfSize(100)));
    ASSERT_TRUE(tmp.child("a folder").createDirectory());
    ASSERT_TRUE(tmp.child("a file").replaceWithText("x"));
    for (const auto& destination : {tmp.child("a folder"), tmp.child("a file").getChildFile("i.run")})
    {
        const auto run = runThread(server, http.base() + "/i", destination);
        EXPECT_EQ(run.outcome, Thread::outcomeNotSaved) << destination.getFullPathName();
        EXPECT_TRUE(run.writeError.isNotEmpty()) << destination.getFullPathName();
        // The two entries are the folder and the file made above. A partly written or temporary
        // file left beside them would make it three.
        EXPECT_EQ(tmp.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
        EXPECT_TRUE(tmp.child("a folder").isDirectory());
    }
}

// The owner's destructor may wait for the worker for stopWaitMs at most, then it has to return
// even though the read is still blocked. What the worker uses must therefore outlive the owner.
TEST(UpdateDownloadThread, AReadThatNeverReturnsHoldsUpNeitherTheOwnersEndNorTheFile)
{
    TempFolder tmp;
    LoopbackHttpServer http;
    const LoopbackUpdateServer server(http);
    http.serve("/i", installer(bytesOfSize(4000)));
    const auto destination = tmp.child("i.run");
    // The first read blocks until the test lets it go, cancelled or not, as a
    // read stuck on the network would. The probe is shared with the thread.
    auto release = std::make_shared<juce::WaitableEvent>(true);
    // Counts the reads. Its use count also tells when the thread has let go of onRead, since the
    // callback holds a copy of the pointer.
    auto probe = std::make_shared<std::atomic<int>>(0);
    constexpr juce::uint32 bound = Thread::stopWaitMs + 1000;
    // Lets the read go in the end anyway: a wait without a limit fails the
    // test instead of hanging it.
    juce::Thread::launch(
        [release]
        {
            // Later than the bound checked below, so this signal cannot rescue a destructor that
            // waits for the read.
            juce::Thread::sleep((int) bound + 3000);
            release->signal();
        });
    {
        auto thread = std::make_unique<Thread>(server, http.base() + "/i", destination.getFullPathName(), false,
                                               juce::String(), juce::String());
        thread->onRead = [release, probe](int)
        {
            if (++*probe == 1)
                release->wait();
        };
        ASSERT_TRUE(thread->startThread());
        // Waits until the worker is inside the callback. Ending the owner earlier would cancel a
        // thread that is not stuck yet, and the test would prove nothing.
        ASSERT_TRUE(pumpUntil([&] { return probe->load() == 1; }));
        const auto t0 = juce::Time::getMillisecondCounter();
        thread.reset();
        EXPECT_LT(juce::Time::getMillisecondCounter() - t0, bound) << "the owner's end waited for the read";
    }
    // The read ends after its owner has gone: the thread frees what it held
    // and, cancelled, saves nothing.
    release->signal();
    // The count is down to 1 when the test's own pointer is the last, which means that the
    // callback has been destroyed.
    EXPECT_TRUE(pumpUntil([&] { return probe.use_count() == 1; }, 5000)) << "the thread never ended";
    EXPECT_FALSE(destination.exists());
}

TEST(UpdateDownloadThread, AStopReachesTheWorkerWhileItDeciphersAndNothingIsSaved)
{
    TempFolder tmp;
    LoopbackHttpServer http;
    const LoopbackUpdateServer server(http);
    // A 300-bit exponent over a 4 Kbit modulus, about the costliest key
    // taken: the head's digit costs a while.
    const auto key = juce::String::repeatedString("f", 75) + "," + juce::String::repeatedString("f", 1024);
    http.serve("/i", installer(enciphered(bytesOfSize(60), bytesOfSize(100))));
    const auto destination = tmp.child("i.run");
    Thread thread(server, http.base() + "/i", destination.getFullPathName(), true, key, {});
    ASSERT_TRUE(thread.startThread());
    // Full progress means the body has arrived, so from here on the worker has the deciphering to
    // do.
    ASSERT_TRUE(pumpUntil([&] { return thread.getProgress() >= 1.0; }));
    juce::Thread::sleep(20);
    // Guards the test itself: with a worker that had already finished, the cancel would have
    // nothing to interrupt.
    ASSERT_TRUE(thread.isThreadRunning()) << "deciphering ended before the stop";
    thread.requestCancel();
    EXPECT_TRUE(thread.waitForThreadToExit(1000)) << "the worker went on deciphering";
    EXPECT_EQ(thread.getOutcome(), Thread::outcomeCancelled);
    // A failed deciphering also ends as outcomeCancelled, as the test of an installer without a
    // key shows, so this flag is what tells the two apart.
    EXPECT_FALSE(thread.didDecipherFail()) << "a stop is no failure to decipher";
    EXPECT_FALSE(destination.exists());
}

namespace
{
// A check accepted with OK, then the download into folder, the progress
// panel's timer driven by the test; the change message's result.
struct DownloadRig : UpdateRig, juce::ChangeListener
{
    explicit DownloadRig(int timeoutMs = 3000) : UpdateRig(timeoutMs) {}

    // Runs the check and opens the panel. Returns 0 when the download was started, or -1 when the
    // check did not end in acceptedCompatible, and then nothing is started. The folder is queued
    // first because startDownload takes it from the chooser.
    int start(QVSAutoUpdate& update, const juce::File& folder)
    {
        update.addChangeListener(this);
        dialogs.files.push_back(folder);
        if (check(update, true) != QVSAutoUpdate::acceptedCompatible)
            return -1;
        update.startDownload(nullptr);
        return 0;
    }

    // Ticks the panel's timer until the outcome arrives.
    int finish(QVSAutoUpdate& update, const std::function<void()>& eachTick = {})
    {
        // Pumping the message loop matters, as a ChangeBroadcaster delivers its message through
        // it. Each pass runs eachTick before the timer, so a click made there is seen by the same
        // tick or a later one. The counter changes is never reset: one rig serves one finish.
        pumpUntil(
            [&]
            {
                if (eachTick)
                    eachTick();
                update.timerCallback();
                return changes > 0;
            },
            15000);
        return update.getDownloadResult();
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }

    RecordingDialogs dialogs;
    int changes = 0;
};

// Without sha the linuxSha256 attribute is present but empty. The mac address leads elsewhere, so
// a download that succeeds has used the linux one.
juce::String urlElement(const juce::String& url, const juce::String& sha = {})
{
    return "<URL linux=\"" + url + "\" linuxExtension=\".run\" linuxSha256=\"" + sha +
           "\" mac=\"https://x.test/a.pkg\" macExtension=\".pkg\"/>";
}
} // namespace

TEST(UpdateDownload, TheProgressPanelFollowsTheThreadAndItsCancelButtonStopsIt)
{
    const auto body = bytesOfSize(40000);
    // Sent slowly enough to be cancelled in the middle.
    auto slow = installer(body);
    slow.chunkBytes = 2000;
    slow.chunkDelayMs = 30;
    struct Row
    {
        const char* what;
        int stopAfterTicks; // 0: let it run
        bool escape;
        int result;
    };
    const Row rows[] = {
        {"to the end", 0, false, Thread::outcomeDone},
        {"cancel button", 3, false, Thread::outcomeCancelled},
        {"escape closes the dialog", 3, true, Thread::outcomeCancelled},
    };
    for (const auto& row : rows)
    {
        DownloadRig rig;
        rig.http.serve("/files/kr5-edit-1.8.0", slow);
        rig.http.serve(feedPath(), feedXml(R"(major="1" minor="8" revision="0" compatibility="1")",
                                           urlElement(rig.http.base() + "/files/kr5-edit-1.8.0", sha256Of(body))));
        const auto folder = rig.tmp.child("installers");
        ASSERT_TRUE(folder.createDirectory());
        auto update = rig.make();
        ASSERT_EQ(rig.start(*update, folder), 0) << row.what;
        EXPECT_EQ(rig.dialogs.chooserTitles, juce::StringArray("Save installer to...")) << row.what;
        EXPECT_EQ(rig.settings->getValue("AUTO_UPDATE_DIR"), folder.getFullPathName()) << row.what;
        auto* dialog = dialogHolding(update.get());
        ASSERT_NE(dialog, nullptr) << row.what;
        EXPECT_EQ(dialog->getName(), "KR5-Edit Update");

        int ticks = 0;
        double seen = 0.0;
        const int result = rig.finish(*update,
                                      [&]
                                      {
                                          seen = juce::jmax(seen, update->getShownProgress());
                                          // Ticks are counted from 1, so a row with 0 never stops
                                          // the download, and the others act once, on the third
                                          // tick.
                                          if (++ticks != row.stopAfterTicks)
                                              return;
                                          if (row.escape)
                                              pressEscape(*dialog);
                                          else
                                              update->getProgressCancelButton()->triggerClick();
                                      });
        EXPECT_EQ(result, row.result) << row.what;
        // The feed's .run is added to the last element of the address; the .0 at its end is not
        // taken for an extension.
        const auto file = folder.getChildFile("kr5-edit-1.8.0.run");
        EXPECT_EQ(file.existsAsFile(), row.result == Thread::outcomeDone) << row.what;
        if (row.result == Thread::outcomeDone)
        {
            EXPECT_TRUE(update->getDownloadThread()->isVerified());
            juce::MemoryBlock saved;
            file.loadFileAsData(saved);
            EXPECT_EQ(saved, body);
            EXPECT_GT(seen, 0.0);
        }
        EXPECT_TRUE(pumpUntil([&] { return dialogHolding(update.get()) == nullptr; })) << row.what << ": still open";
    }
}

TEST(UpdateDownload, WithoutALengthTheBarIsFullAndCancelIsOffAtOnce)
{
    DownloadRig rig;
    auto a = installer(bytesOfSize(30000));
    a.announceLength = false;
    a.chunkBytes = 3000;
    a.chunkDelayMs = 40;
    rig.http.serve("/setup/", a);
    rig.http.serve(feedPath(), feedXml(R"(major="2" minor="0" revision="0" compatibility="1")",
                                       "<URL linux=\"" + rig.http.base() + "/setup/\" linuxExtension=\"\"/>"));
    auto update = rig.make();
    ASSERT_EQ(rig.start(*update, rig.tmp.get()), 0);
    ASSERT_TRUE(pumpUntil([&] { return update->getShownProgress() == 1.0; }));
    update->timerCallback();
    EXPECT_EQ(update->getProgressDownloadLabel()->getText(), "Processing...");
    EXPECT_FALSE(update->getProgressCancelButton()->isEnabled());
    // JUCE keeps a component's alpha in eight bits, so 0.3 comes back slightly off.
    EXPECT_NEAR(update->getProgressCancelButton()->getAlpha(), 0.3f, 0.01f);
    EXPECT_EQ(rig.finish(*update), Thread::outcomeDone);
    EXPECT_TRUE(rig.tmp.child("setup.pkg").existsAsFile()) << "the last element, and .pkg without an extension";
    EXPECT_FALSE(update->getDownloadThread()->isVerified());
}

// The feed says the installer is encrypted and there is no key for it. The transfer itself goes
// well, the deciphering cannot, and the result is outcomeCancelled with didDecipherFail set
// instead of outcomeError.
TEST(UpdateDownload, AnEncipheredInstallerWithoutAKeyIsCancelledAndNothingIsWritten)
{
    DownloadRig rig;
    rig.http.serve("/i", installer(bytesOfSize(64)));
    rig.http.serve(feedPath(), feedXml(R"(major="2" minor="0" revision="0" compatibility="1" encrypted="yes")",
                                       urlElement(rig.http.base() + "/i")));
    auto update = rig.make();
    ASSERT_EQ(rig.start(*update, rig.tmp.get()), 0);
    EXPECT_EQ(rig.finish(*update), Thread::outcomeCancelled);
    EXPECT_TRUE(update->getDownloadThread()->didDecipherFail());
    EXPECT_FALSE(rig.tmp.child("i.run").exists());
}

TEST(UpdateDownload, AnExistingFileIsKeptAndACancelledChooserClosesThePanel)
{
    DownloadRig rig;
    const auto body = bytesOfSize(10);
    rig.http.serve("/i", installer(body));
    rig.http.serve(feedPath(), feedXml(R"(major="2" minor="0" revision="0" compatibility="1")",
                                       urlElement(rig.http.base() + "/i", sha256Of(body))));
    // A file of the user's under the name the download would get. The installer must go beside it
    // as i(2).run, and its text must stay as it is.
    ASSERT_TRUE(rig.tmp.child("i.run").replaceWithText("the user's own file"));
    auto update = rig.make();
    ASSERT_EQ(rig.start(*update, rig.tmp.get()), 0);
    EXPECT_EQ(rig.finish(*update), Thread::outcomeDone);
    EXPECT_EQ(rig.tmp.child("i.run").loadFileAsString(), "the user's own file");
    EXPECT_EQ(update->getDownloadThread()->getDestinationPath(), rig.tmp.child("i(2).run").getFullPathName());
    EXPECT_EQ(rig.tmp.child("i(2).run").getSize(), 10);

    // No folder chosen: the panel closes and nothing is fetched.
    auto again = rig.make();
    // The rig queued one folder and the first update took it, so the chooser now returns none.
    again->startDownload(nullptr);
    EXPECT_TRUE(pumpUntil([&] { return dialogHolding(again.get()) == nullptr; }));
    EXPECT_EQ(again->getDownloadThread(), nullptr);
}
