// The update check against a loopback server started by each test: what the
// feed offers, what is fetched, and how the installer download ends.

#include "UpdateRig.h"

#include "RecordingDialogs.h"

namespace
{
// The attributes of a feed's VERSION element. The installed version in these tests is 1.7.2, so
// 1.8.0 is newer.
const char* const compatibleNewer = R"(major="1" minor="8" revision="0" compatibility="1")";
} // namespace

// Each row serves one feed and runs one check. The results are 0 for nothing to offer, 1 for OK on
// a compatible update, 2 for a dialog that leads to no update, and 3 for OK on an update not
// marked compatible.
TEST(UpdateCheck, WhatTheFeedOffersDecidesTheDialogAndTheResult)
{
    using A = UpdateRig::Answer;
    struct Row
    {
        const char* what;
        juce::String feed;
        bool startedByUser;
        A answer;
        int result;
        bool dialog;
        const char* label; // the end of the dialog's label
    };
    const juce::String notes = R"(<RELEASENOTES url=""/>)";
    // The parts are compared as numbers from the major one down: 1.10.0 is newer than 1.7.2
    // although "10" sorts before "7" as text, and 0.99.99 is older. At the end of life OK only
    // closes the message, so the result is 2, unless the feed also has a newer version, which is
    // then offered as usual. A version with a sign or without digits is not offered.
    const Row rows[] = {
        {"newer, compatible, OK", feedXml(compatibleNewer), false, A::ok, 1, true,
         "Version 1.8.0 is available. You have version 1.7.2 installed."},
        {"newer by numbers, not compatible, OK", feedXml(R"(major="1" minor="10" revision="0")"), true, A::ok, 3, true,
         "Version 1.10.0 is available. You have version 1.7.2 installed."},
        {"newer, Cancel", feedXml(compatibleNewer), false, A::cancel, 2, true,
         "is available. You have version 1.7.2 installed."},
        {"newer, escape", feedXml(compatibleNewer), false, A::escape, 2, true, "installed."},
        {"equal", feedXml(R"(major="1" minor="7" revision="2" compatibility="1")"), true, A::ok, 0, false, ""},
        {"older", feedXml(R"(major="1" minor="6" revision="9" compatibility="1")"), true, A::ok, 0, false, ""},
        {"older major", feedXml(R"(major="0" minor="99" revision="99")"), true, A::ok, 0, false, ""},
        {"end of life, not newer", feedXml(R"(major="1" minor="7" revision="2" eol="yes")"), false, A::ok, 2, true,
         "1.7.2 is the final version of KR5-Edit. No future updates are planned."},
        {"end of life and newer", feedXml(R"(major="1" minor="9" revision="0" eol="1" compatibility="1")"), false,
         A::ok, 1, true, "Version 1.9.0 is available. You have version 1.7.2 installed."},
        {"a sign", feedXml(R"(major="-1" minor="0" revision="0" compatibility="1")"), true, A::ok, 0, false, ""},
        {"no digits", feedXml(R"(major="2" minor="x" revision="0" compatibility="1")"), true, A::ok, 0, false, ""},
        {"malformed", "<rss><VERSION major=\"2\"></rss>", true, A::ok, 0, false, ""},
        {"no VERSION", "<rss><FIRMWARE major=\"9\"/></rss>", true, A::ok, 0, false, ""},
    };
    for (const auto& row : rows)
    {
        // A new rig for each row gives an empty request list and a dialog flag that no earlier row
        // has set.
        UpdateRig rig;
        rig.http.serve(feedPath(), row.feed);
        auto update = rig.make();
        EXPECT_EQ(rig.check(*update, row.startedByUser, row.answer), row.result) << row.what;
        EXPECT_EQ(rig.dialogShown, row.dialog) << row.what;
        // A feed that arrives but cannot be used, such as the malformed one, still counts as
        // reached; only a failed fetch sets this.
        EXPECT_FALSE(update->couldNotReachServer()) << row.what;
        if (row.dialog)
        {
            EXPECT_TRUE(rig.label.endsWith(row.label)) << row.what << ": " << rig.label;
        }
        // Exactly one request, for the feed: even after OK the check itself does not fetch an
        // installer. That is left to startDownload().
        EXPECT_EQ(rig.http.requests(), juce::StringArray(feedPath())) << row.what;
    }

    // The offer's look: the firmware warning first; OK beside Cancel for a
    // newer version, alone in the middle at the end of life.
    UpdateRig rig;
    rig.http.serve(feedPath(), feedXml(compatibleNewer));
    auto update = rig.make();
    rig.check(*update, true, A::cancel);
    EXPECT_TRUE(rig.label.startsWith("IMPORTANT!\nBefore clicking OK to install this update")) << rig.label;
    EXPECT_TRUE(rig.cancelVisible);
    EXPECT_EQ(rig.okX, update->getOkPositionX());
    // Replaces the answer on the same path, and the same object checks again, so this also shows
    // that the Cancel button of the first dialog does not linger in the second.
    rig.http.serve(feedPath(), feedXml(R"(major="1" minor="7" revision="2" eol="1")"));
    rig.check(*update, true, A::ok);
    EXPECT_FALSE(rig.cancelVisible);
    EXPECT_EQ(rig.okX, update->getOkCenterPositionX());
}

TEST(UpdateCheck, SkipCheckAndUnreachableFeedsFetchOrOfferNothing)
{
    {
        UpdateRig rig;
        rig.http.serve(feedPath(), feedXml(compatibleNewer));
        // The setting stops only the check that the program starts by itself. The first check
        // below makes no request, while the one the user starts goes through to the dialog.
        rig.settings->setValue("AUTO_UPDATE_SKIP_CHECK", true);
        auto update = rig.make();
        EXPECT_EQ(rig.check(*update, false), 0);
        EXPECT_TRUE(rig.http.requests().isEmpty()) << "the server saw a request";
        EXPECT_EQ(rig.check(*update, true, UpdateRig::Answer::cancel), 2) << "the menu command still checks";
    }
    struct Row
    {
        const char* what;
        std::function<void(LoopbackHttpServer&)> serve;
    };
    // Where a row has a feed behind its obstacle, it is one that would be offered, so a fetch that
    // wrongly succeeded would show a dialog. The large feed has 270000 elements of 4 characters,
    // 1080000 in all, just over the 1048576 bytes of 1 MiB. The first row serves nothing, so the
    // feed's path is not found.
    const Row rows[] = {
        {"not found", [](LoopbackHttpServer&) {}},
        {"redirect to http on another host",
         [](LoopbackHttpServer& s) { s.redirect(feedPath(), "http://localhost:" + juce::String(s.getPort()) + "/f"); }},
        {"redirect to https", [](LoopbackHttpServer& s) { s.redirect(feedPath(), "https://127.0.0.1/f"); }},
        {"redirect to file", [](LoopbackHttpServer& s) { s.redirect(feedPath(), "file:///etc/passwd"); }},
        {"six redirects",
         [](LoopbackHttpServer& s)
         {
             // One redirect from the feed and five from the loop, /r1 to /r2 up to /r5 to /r6,
             // make six. That is one more than the check follows, so the good feed at /r6 is not
             // reached.
             s.redirect(feedPath(), "/r1");
             for (int i = 1; i <= 5; ++i)
                 s.redirect("/r" + juce::String(i), "/r" + juce::String(i + 1));
             s.serve("/r6", feedXml(compatibleNewer));
         }},
        {"larger than 1 MiB", [](LoopbackHttpServer& s)
         { s.serve(feedPath(), feedXml(compatibleNewer, {}, juce::String::repeatedString("<x/>", 270000))); }},
        {"cut short",
         [](LoopbackHttpServer& s)
         {
             LoopbackHttpServer::Answer a;
             const auto text = feedXml(compatibleNewer);
             a.body = text.toStdString();
             // The connection ends long before the feed is complete, so the part received must not
             // be taken for a whole feed.
             a.cutAfter = 20;
             s.serve(feedPath(), a);
         }},
        {"stalled past the time-out",
         [](LoopbackHttpServer& s)
         {
             LoopbackHttpServer::Answer a;
             a.stallMs = 10000;
             s.serve(feedPath(), a);
         }},
    };
    for (const auto& row : rows)
    {
        // The short time-out of 1000 ms keeps the stalled row quick; its server holds the answer
        // back for 10000 ms.
        UpdateRig rig(1000);
        row.serve(rig.http);
        auto update = rig.make();
        EXPECT_EQ(rig.check(*update, true), 0) << row.what;
        EXPECT_FALSE(rig.dialogShown) << row.what;
        // The result 0 alone would look like "no newer version"; this flag tells a failed fetch
        // apart from it.
        EXPECT_TRUE(update->couldNotReachServer()) << row.what;
    }

    // Five redirects, each on the server, are followed.
    UpdateRig rig;
    // The feed leads to /r1 and the loop adds /r1 to /r5, which makes five redirects. The first
    // address is relative and the others are absolute. The status is 307 for odd i and 301 for
    // even i, so both kinds are followed.
    rig.http.redirect(feedPath(), "/r1");
    for (int i = 1; i < 5; ++i)
        rig.http.redirect("/r" + juce::String(i), rig.http.base() + "/r" + juce::String(i + 1), 301 + (i % 2) * 6);
    rig.http.serve("/r5", feedXml(compatibleNewer));
    auto update = rig.make();
    EXPECT_EQ(rig.check(*update, true, UpdateRig::Answer::cancel), 2);
    // The feed's path and /r1 to /r5, each asked for once.
    EXPECT_EQ(rig.http.requests().size(), 6);
}

TEST(UpdateCheck, NotesComeOnlyFromTheServerAndNeverAsHtml)
{
    struct Row
    {
        const char* what;
        juce::String url;
        juce::String served;
        juce::String shown;
    };
    // HTML is replaced by the fixed text, but the test for it is case-sensitive: <HTML> in
    // capitals is shown as plain text. An address that is empty or not on the server also gives
    // the fixed text, whereas notes that the server does not have give an empty text.
    const Row rows[] = {
        {"plain text", "/notes.txt", "Fixes: more presets.\n", "Fixes: more presets.\n"},
        {"html", "/notes.txt", "<!doctype><html><body>x</body></html>", QVSAutoUpdate::noReleaseNotesText},
        {"HTML in upper case only", "/notes.txt", "<HTML>x</HTML>", "<HTML>x</HTML>"},
        {"empty address", "", "", QVSAutoUpdate::noReleaseNotesText},
        {"a file", "file:///etc/hostname", "", QVSAutoUpdate::noReleaseNotesText},
        {"another host", "https://notes.example.test/n.txt", "", QVSAutoUpdate::noReleaseNotesText},
        {"missing on the server", "/gone.txt", "", ""},
    };
    for (const auto& row : rows)
    {
        UpdateRig rig;
        // Only a path that starts with a slash is put on the test's server; the other addresses go
        // into the feed as they stand.
        const auto url = row.url.startsWith("/") ? rig.http.base() + row.url : row.url;
        rig.http.serve(feedPath(), feedXml(compatibleNewer, {}, "<RELEASENOTES url=\"" + url + "\"/>"));
        // An empty text means that nothing is served, which is how the last row gets its missing
        // notes.
        if (row.served.isNotEmpty())
            rig.http.serve(row.url, row.served, "text/plain");
        auto update = rig.make();
        rig.check(*update, true, UpdateRig::Answer::cancel);
        EXPECT_EQ(rig.notes, row.shown) << row.what;
        EXPECT_FALSE(rig.http.requests().contains("/etc/hostname")) << row.what;
    }
}

TEST(UpdateCheck, TheOfferSaysHowToGoOnAndEachFeedGivesItsOwnEncryptedFlag)
{
    UpdateRig rig;
    rig.http.serve(feedPath(), feedXml(compatibleNewer));
    auto update = rig.make();
    juce::String buttonText;
    bool shownBesideOk = false;
    rig.onDialog = [&](juce::DialogWindow&)
    {
        // Without a label the callback leaves buttonText empty, and the comparison after the check
        // fails instead of the callback crashing.
        const auto* label = update->getInfoButtonLabel();
        if (label == nullptr)
            return;
        buttonText = label->getText();
        const auto& ok = *update->getInfoOkayButton();
        // The label must be visible, lie wholly inside the panel, not overlap OK, and reach below
        // OK's top edge, so it cannot sit somewhere above the button.
        shownBesideOk = label->isShowing() && update->getInfoPanel()->getLocalBounds().contains(label->getBounds()) &&
                        ! label->getBounds().intersects(ok.getBounds()) && label->getBottom() > ok.getY();
    };
    rig.check(*update, true, UpdateRig::Answer::cancel);
    ASSERT_TRUE(rig.dialogShown);
    EXPECT_EQ(buttonText, "Click OK to download and install the update.");
    EXPECT_TRUE(shownBesideOk);
    rig.onDialog = nullptr;

    // One check after another: a feed with the flag empty or absent leaves
    // the flag the check before it read.
    const std::pair<const char*, bool> feeds[] = {
        {R"( encrypted="1")", true},   {"", true},  {R"( encrypted="")", true},
        {R"( encrypted="no")", false}, {"", false}, {R"( encrypted="true")", true},
        {R"( encrypted="  ")", false},
    };
    // The order of the rows matters, as one object runs all the checks: "1" sets the flag, the
    // next two leave it set, "no" clears it, the absent one leaves it cleared and "true" sets it
    // again. Two spaces are not an empty value, so the last row clears it.
    for (const auto& [attribute, encrypted] : feeds)
    {
        rig.http.serve(feedPath(), feedXml(juce::String(compatibleNewer) + attribute));
        EXPECT_EQ(rig.check(*update, true, UpdateRig::Answer::cancel), 2) << attribute;
        EXPECT_EQ(update->getFeed().encrypted, encrypted) << attribute;
    }
}

TEST(UpdateCheck, AReadThatNeverReturnsHoldsUpNeitherCancelNorQuit)
{
    UpdateRig rig;
    // Each read blocks until the test lets it go, as a read stuck on the
    // network would; the probe is shared with every worker that still runs.
    auto release = std::make_shared<juce::WaitableEvent>(true);
    // Counts the reads that have begun. It is shared, as the release event is, because a worker
    // can outlive the check that started it.
    auto reads = std::make_shared<std::atomic<int>>(0);
    auto stuck = [release, reads](const juce::String&, juce::MemoryBlock&)
    {
        ++*reads;
        // Waits without a time limit. The event is made with manual reset, so a single signal lets
        // both stuck reads go.
        release->wait();
        return false;
    };
    const auto elapsedMs = [](juce::uint32 since) { return juce::Time::getMillisecondCounter() - since; };
    // The time the check allows itself for stopping a worker, plus a second of slack for a busy
    // machine.
    constexpr juce::uint32 bound = QVSAutoUpdate::stopWaitMs + 1000;

    // The function is moved in, not copied: a copy left in the test would hold its own reference
    // to the event, and the count of 1 awaited at the end would never come.
    auto update = rig.make({}, std::move(stuck));
    int results = 0;
    update->startCheck(true, [&](int) { ++results; });
    // Makes sure that the worker is inside the read. A cancel before that would not show how a
    // stuck read is handled.
    ASSERT_TRUE(pumpUntil([&] { return reads->load() == 1; }));
    auto t0 = juce::Time::getMillisecondCounter();
    update->cancelCheck();
    EXPECT_LT(elapsedMs(t0), bound) << "cancel waited for the read";
    EXPECT_FALSE(update->isChecking());

    // A new check, stuck the same way, then the program quits.
    update->startCheck(true, [&](int) { ++results; });
    // The count reaches 2 while the first worker is still blocked, so a new check does not wait
    // for the abandoned one.
    ASSERT_TRUE(pumpUntil([&] { return reads->load() == 2; }));
    t0 = juce::Time::getMillisecondCounter();
    update.reset();
    EXPECT_LT(elapsedMs(t0), bound) << "quit waited for the read";

    // The reads end after their checks are gone: nothing reaches the
    // destroyed check, and each worker frees what it held.
    release->signal();
    // The count falls to 1, the test's own reference, once both workers have ended and dropped the
    // read function with what it captured.
    EXPECT_TRUE(pumpUntil([&] { return release.use_count() == 1; }, 5000)) << "a worker never ended";
    // The condition is never true, so this just runs the message loop for 100 ms. A callback
    // posted late would arrive here and raise results above 0.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(results, 0);
}
