#include "../requests/EditingSupport.h"
#include "ExchangeRig.h"
#include "model/Kr5GlobalConfiguration.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>

using Fault = ExchangeStandIn::Fault;

namespace
{
// One line per request, as method, path and body. An empty body is left out with its space, so a
// GET compares as method and path alone.
juce::StringArray loggedLines(const ExchangeStandIn& standIn)
{
    juce::StringArray lines;
    for (const auto& r : standIn.getLog())
        lines.add(r.method + " " + r.path + (r.body.isNotEmpty() ? " " + r.body : juce::String()));
    return lines;
}

int itemsOf(const ExchangeStandIn& standIn, bool cab)
{
    int n = 0;
    for (const auto& item : standIn.getItems())
        n += item.isCab == cab ? 1 : 0;
    return n;
}
} // namespace

TEST(ExchangeClient, SearchesReachTheStandInAsExactlyTheFormsBuiltAndComeBackParsed)
{
    ExchangeRig rig;
    auto presets = ExchangeRig::firstSearch(ExchangeKind::preset);
    const auto first = rig.search(presets, ExchangeKind::preset);
    EXPECT_EQ(first.failure, "");
    EXPECT_EQ(first.totalResults, itemsOf(rig.standIn, false));
    EXPECT_EQ(first.list.size(), 15);

    // The terms hold characters that mean something in a form: a space is sent as a plus sign, so
    // the plus itself must go as %2B, the ampersand as %26 and the equals sign as %3D. The filter
    // text adds a letter of two UTF-8 bytes, sent as %C3%A8.
    auto cabs = ExchangeRig::firstSearch(ExchangeKind::cab, "R&B = 1+1");
    // The value 1 is a choice and not a count: it is sent as itemsPerPage=0, where the first
    // search sends 15.
    cabs.query.itemsPerPage = 1; // All
    cabs.query.sortBy = "downloads";
    cabs.query.filterText = juce::String::fromUTF8("Cr\xc3\xa8me");
    const auto second = rig.search(cabs, ExchangeKind::cab);
    EXPECT_EQ(second.totalResults, 0);

    // Empty terms are still sent, as "terms=", while an empty filter text drops its field from the
    // form, as the third request below shows.
    cabs.terms = {};
    cabs.query.filterText = {};
    const auto all = rig.search(cabs, ExchangeKind::cab);
    EXPECT_EQ(all.totalResults, itemsOf(rig.standIn, true));
    ASSERT_EQ(all.list.size(), all.totalResults);
    // The form says isSortedForwards=0, so downloads must not rise from one record to the next;
    // equal neighbours are fine.
    for (int i = 1; i < all.list.size(); ++i)
        EXPECT_GE(all.list[i - 1]->downloads, all.list[i]->downloads);
    EXPECT_TRUE(all.list[0]->cabtype.isNotEmpty());

    // A page past the end is no failure: the total stays that of the whole search and the list is
    // empty.
    auto pastTheEnd = presets;
    pastTheEnd.query.pageNumber = 99;
    const auto empty = rig.search(pastTheEnd, ExchangeKind::preset);
    EXPECT_EQ(empty.totalResults, first.totalResults);
    EXPECT_EQ(empty.list.size(), 0);

    // The log is compared as a whole, so an extra, missing or reordered request fails as well as a
    // wrongly built one.
    EXPECT_EQ(loggedLines(rig.standIn),
              juce::StringArray({"POST /morvik-edit/search2.php terms=&field=0&setup=0&product=4&searchType=preset&"
                                 "itemsPerPage=15&pageNumber=1",
                                 "POST /morvik-edit/search2.php terms=R%26B+%3D+1%2B1&field=0&setup=0&product=4&"
                                 "searchType=cab&itemsPerPage=0&pageNumber=1&sortBy=downloads&isSortedForwards=0&"
                                 "filterText=Cr%C3%A8me",
                                 "POST /morvik-edit/search2.php terms=&field=0&setup=0&product=4&searchType=cab&"
                                 "itemsPerPage=0&pageNumber=1&sortBy=downloads&isSortedForwards=0",
                                 "POST /morvik-edit/search2.php terms=&field=0&setup=0&product=4&searchType=preset&"
                                 "itemsPerPage=15&pageNumber=99"}));
    // Entry 1 is the cab search with the special characters; parsing its body must give back the
    // text that was typed.
    const auto typed = ExchangeStandIn::parseForm(rig.standIn.getLog()[1].body);
    EXPECT_EQ(typed["terms"], "R&B = 1+1");
    EXPECT_EQ(typed["filterText"], juce::String::fromUTF8("Cr\xc3\xa8me"));
}

TEST(ExchangeClient, EveryFaultOfTheSearchReadsAsItsTotalAndRecords)
{
    // The argument is the client's deadline in milliseconds, kept short because the stall and
    // trickle cases last until it runs out.
    ExchangeRig rig(800);
    const int presets = itemsOf(rig.standIn, false);
    // Total and record count are checked apart because they can differ: totalWithoutResults keeps
    // the announced total with no records, and zeroTotalWithResults drops the records since the
    // total is 0. Elements that are not objects are passed over, which leaves 4 records. An empty
    // object is a valid answer with nothing in it, whereas an empty body is a failure.
    struct Case
    {
        Fault fault;
        int total, records;
        bool failed;
    } cases[] = {
        {Fault::emptyObject, 0, 0, false},
        {Fault::notJson, 0, 0, true},
        {Fault::totalWithoutResults, presets, 0, false},
        {Fault::zeroTotalWithResults, 0, 0, false},
        {Fault::missingKeys, presets, 15, false},
        {Fault::nonObjectElements, presets, 4, false},
        {Fault::moreThanPage, presets, presets, false},
        {Fault::hostileFileNames, presets, 15, false},
        {Fault::notFoundHtml, 0, 0, true},
        {Fault::serverErrorHtml, 0, 0, true},
        {Fault::emptyOk, 0, 0, true},
        {Fault::redirectToHttps, 0, 0, true},
        {Fault::redirectToOtherHost, 0, 0, true},
        {Fault::redirectSameHost, presets, 15, false},
        {Fault::overCap, 0, 0, true},
        {Fault::overCapUnannounced, 0, 0, true},
        {Fault::stall, 0, 0, true},
        {Fault::trickle, 0, 0, true},
        {Fault::resultFlood, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        rig.standIn.setFault(c.fault);
        const auto reply = rig.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset);
        EXPECT_EQ(reply.totalResults, c.total) << (int) c.fault;
        EXPECT_EQ(reply.list.size(), c.records) << (int) c.fault;
        EXPECT_EQ(reply.failure.isNotEmpty(), c.failed) << (int) c.fault << " " << reply.failure;
    }
    // Keys missing from a record take defaults (0, an empty text or false), and the record stays
    // in the list with its id.
    rig.standIn.setFault(Fault::missingKeys);
    const auto sparse = rig.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset);
    ASSERT_GT(sparse.list.size(), 0);
    EXPECT_GT(sparse.list[0]->id, 0);
    EXPECT_EQ(sparse.list[0]->downloads, 0);
    EXPECT_EQ(sparse.list[0]->filename, "");
    EXPECT_FALSE(sparse.list[0]->tonematch);
}

TEST(ExchangeClient, DownloadsAreByteIdenticalAndEveryFaultFailsWithItsReasonAndNoData)
{
    ExchangeRig rig(800);
    juce::String presetName, cabName;
    // Picks a preset with a space in its name, so that the download has to escape the name and the
    // server has to find the file again. The loop does not stop at a match, so the last fitting
    // item of each kind is used.
    for (const auto& item : rig.standIn.getItems())
    {
        if (! item.isCab && item.filename.contains(" "))
            presetName = item.filename;
        if (item.isCab)
            cabName = item.filename;
    }
    ASSERT_TRUE(presetName.isNotEmpty());
    const auto preset = rig.download(ExchangeKind::preset, presetName);
    EXPECT_TRUE(preset.ok) << preset.failure;
    EXPECT_EQ(preset.data, rig.standIn.fileNamed(false, presetName));
    EXPECT_EQ(preset.fileName, presetName);
    const auto cab = rig.download(ExchangeKind::cab, cabName);
    EXPECT_TRUE(cab.ok) << cab.failure;
    EXPECT_EQ(cab.data, rig.standIn.fileNamed(true, cabName));

    // The right bytes on the wrong tab, and names the stand-in does not have.
    EXPECT_FALSE(rig.download(ExchangeKind::preset, cabName).ok);
    EXPECT_FALSE(rig.download(ExchangeKind::cab, presetName).ok);

    // Gives each fault the exact text the user would read. The two redirects share one reason, as
    // do the two oversized replies and the two that run out of time.
    const struct
    {
        Fault fault;
        const char* reason;
    } faults[] = {
        {Fault::notFoundHtml, "The server answered with status 404."},
        {Fault::serverErrorHtml, "The server answered with status 500."},
        {Fault::emptyOk, "The server sent an empty file."},
        {Fault::redirectToHttps, "The server redirected elsewhere."},
        {Fault::redirectToOtherHost, "The server redirected elsewhere."},
        {Fault::overCap, "The reply is larger than allowed."},
        {Fault::overCapUnannounced, "The reply is larger than allowed."},
        {Fault::stall, "The server did not answer in time."},
        {Fault::trickle, "The server did not answer in time."},
    };
    // Reading up to the cap must not race the short deadline on a slow machine.
    ExchangeRig roomy(8000);
    for (const auto& c : faults)
    {
        // The oversized replies go to the rig with 8000 ms, so they end at the size cap; with 800
        // ms the deadline could come first and give another reason.
        auto& on = c.fault == Fault::overCap || c.fault == Fault::overCapUnannounced ? roomy : rig;
        on.standIn.setFault(c.fault);
        const auto d = on.download(ExchangeKind::preset, presetName);
        EXPECT_FALSE(d.ok) << (int) c.fault;
        EXPECT_TRUE(d.data.isEmpty()) << (int) c.fault;
        EXPECT_EQ(d.failure, c.reason) << (int) c.fault;
    }
    // A redirect that stays on the same host is followed to the file.
    rig.standIn.setFault(Fault::redirectSameHost);
    EXPECT_TRUE(rig.download(ExchangeKind::preset, presetName).ok);
}

TEST(ExchangeClient, HostileFileNamesNeverReachTheWireUnescaped)
{
    ExchangeRig rig;
    rig.standIn.setFault(Fault::hostileFileNames);
    const auto reply = rig.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset);
    ASSERT_GE(reply.list.size(), 6);
    rig.standIn.setFault(Fault::none);
    rig.standIn.clearLog();
    juce::StringArray failures;
    // All six downloads fail, but five are refused before a request is made. The sixth,
    // q?x=1#y.syx, is a legal name once escaped: ? becomes %3F, = becomes %3D and # becomes %23.
    // Unescaped, the ? would start a query and the # a fragment, and the path would end at q.
    for (int i = 0; i < 6; ++i)
    {
        const auto d = rig.download(ExchangeKind::preset, reply.list[i]->filename);
        EXPECT_FALSE(d.ok) << reply.list[i]->filename;
        failures.add(d.failure);
    }
    // Only the one usable name was asked for, as one escaped segment.
    EXPECT_EQ(loggedLines(rig.standIn), juce::StringArray({"GET /presets/q%3Fx%3D1%23y.syx"}));
    EXPECT_EQ(failures[0], "The server's file name is not usable.");
}

TEST(ExchangeClient, DownloadsAreCountedOnlyForIdsFromZeroOn)
{
    ExchangeRig rig;
    // A copy of the item, so its download count is the one from before the report.
    const auto item = rig.standIn.getItems().back();
    int answers = 0;
    bool success = false;
    rig.client.reportDownload(ExchangeKind::cab, item.id,
                              [&](bool s)
                              {
                                  success = s;
                                  ++answers;
                              });
    // An id below zero is dropped in silence: its callback is not run, which is why answers stays
    // at 1, and no second request appears in the log.
    rig.client.reportDownload(ExchangeKind::cab, -1, [&](bool) { ++answers; });
    ASSERT_TRUE(pumpUntil([&] { return ! rig.client.isBusy(); }));
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(success);
    EXPECT_EQ(rig.standIn.getItems().back().downloads, item.downloads + 1);
    EXPECT_EQ(loggedLines(rig.standIn),
              juce::StringArray({"POST /morvik-edit/dl-count.php id=" + juce::String(item.id) + "&searchType=cab"}));
}

TEST(ExchangeClient, AnswersComeInOrderAndCancellingDropsTheRest)
{
    // Deadlines of 9000 ms lie far beyond the waits below, so a stalled request cannot end by
    // itself and be taken for a cancelled one.
    ExchangeRig rig(9000, 9000);
    juce::StringArray order;
    auto search = ExchangeRig::firstSearch(ExchangeKind::preset);
    rig.client.search(search, ExchangeKind::preset, [&](ExchangeSearchReply&) { order.add("search"); });
    rig.client.download(ExchangeKind::preset, "preset_2.syx",
                        [&](ExchangeDownload& d) { order.add(d.ok ? "dl" : "x"); });
    // This name is refused without a request, yet its answer waits its turn behind the download
    // before it.
    rig.client.download(ExchangeKind::preset, "../bad", [&](ExchangeDownload&) { order.add("refused"); });
    rig.client.search(search, ExchangeKind::cab, [&](ExchangeSearchReply&) { order.add("cabs"); });
    ASSERT_TRUE(pumpUntil([&] { return ! rig.client.isBusy(); }));
    EXPECT_EQ(order, juce::StringArray({"search", "dl", "refused", "cabs"}));

    // A stalled request and those behind it end without an answer when the
    // window closes, long before the deadline.
    order.clear();
    rig.standIn.setFault(Fault::stall);
    rig.client.search(search, ExchangeKind::preset, [&](ExchangeSearchReply&) { order.add("late"); });
    rig.client.search(search, ExchangeKind::cab, [&](ExchangeSearchReply&) { order.add("later"); });
    // The first part logged three requests, since the refused name sent none. The fourth is the
    // stalled search, so the cancel comes while it is under way and the one behind it still waits.
    ASSERT_TRUE(pumpUntil([&] { return rig.standIn.getLog().size() == 4; }));
    const auto started = juce::Time::getMillisecondCounter();
    rig.client.cancelAll();
    ASSERT_TRUE(pumpUntil([&] { return ! rig.client.isBusy(); }, 3000));
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2500u);
    // Runs the loop once more, so that an answer still posted after the cancel would show up in
    // the list.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(order.isEmpty()) << order.joinIntoString(",");
}

TEST(ExchangeClient, EndingWhileAFloodOfValuesIsReadIsQuickAndNothingAnswersAfterwards)
{
    // The end waits for the read under way, which hears it between results;
    // a reply of many values or names is read in a moment either way. The
    // bound leaves room for a loaded machine.
    for (const auto fault : {Fault::resultFlood, Fault::memberFlood})
    {
        ExchangeStandIn standIn;
        standIn.setFault(fault);
        // With deadlines of a minute, a quick end cannot be the work of a timeout.
        auto client = std::make_unique<ExchangeClient>(WebServer::fromHostSetting(standIn.hostSetting(), 60000, 60000));
        // The flags are shared and the callback holds its own copies, so they would stay valid
        // even if it ran after the client is gone.
        auto ended = std::make_shared<bool>(false);
        auto answeredAfterEnd = std::make_shared<bool>(false);
        // Notes whether the end had already come when the answer arrived. An answer before the end
        // is allowed, one after it is not.
        client->search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset,
                       [ended, answeredAfterEnd](ExchangeSearchReply&) { *answeredAfterEnd = *ended; });
        // Ending before the reply is being read would prove nothing, so the test waits for the
        // reading to start.
        ASSERT_TRUE(pumpUntil([&] { return client->isReadingReplies(); }, 60000));
        const auto started = juce::Time::getMillisecondCounter();
        *ended = true;
        // Destroying the client waits for the read under way, and that wait is what is timed.
        client.reset();
        const auto took = juce::Time::getMillisecondCounter() - started;
        EXPECT_LT(took, 3000u) << (int) fault;
        std::printf("the end took %u ms while a flood was read\n", (unsigned) took);
        // Gives a late answer the chance to arrive before the flag is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        EXPECT_FALSE(*answeredAfterEnd);
    }
}

TEST(ExchangeClient, AStalledServerEndsAtTheDeadlineWhileTheUnitIsStillServed)
{
    ExchangeRig exchange(1200);
    exchange.standIn.setFault(Fault::stall);
    bool answered = false;
    juce::String failure;
    const auto started = juce::Time::getMillisecondCounter();
    exchange.client.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset,
                           [&](ExchangeSearchReply& r)
                           {
                               failure = r.failure;
                               answered = true;
                           });
    // The logged request shows that the stall has begun before the unit is put to work.
    ASSERT_TRUE(pumpUntil([&] { return exchange.standIn.getLog().size() == 1; }));

    // Meanwhile the message thread runs the request engine: a "Set Param"
    // reaches the simulated unit and ends.
    RequestRig unit;
    unit.connect();
    const auto def = getSimParamDef(112, 2);
    // A continuous parameter can take a large value; the other kinds get 1.
    const uint16_t asked = def.kind == SimParamDef::continuous ? 30000 : 1;
    ASSERT_NE(unit.manager->start(SetParamArgs{112, 2, asked, 1}), 0u);
    runUntilEnded(unit, requestSetParam);
    EXPECT_EQ(stateOf(unit, requestSetParam), RequestState::done);
    // The unit may limit what it is sent, so the expected value passes through the same limit.
    EXPECT_EQ(unit.unit.getParamValue(112, 2), limitSimParamValue(def, asked));
    // The search must still be open here, or the unit would not have been served during the stall.
    EXPECT_FALSE(answered);

    ASSERT_TRUE(pumpUntil([&] { return answered; }, 5000));
    const auto took = juce::Time::getMillisecondCounter() - started;
    // The deadline is 1200 ms. The lower bound allows 100 ms for differences between timers, the
    // upper one leaves room for a slow machine.
    EXPECT_GE(took, 1100u);
    EXPECT_LT(took, 3500u);
    EXPECT_EQ(failure, "The server did not answer in time.");
}

TEST(WebServer, PlainHttpIsAdmittedOnlyForALoopbackHostAndRedirectsOnlyToTheSameServer)
{
    struct Case
    {
        const char* setting;
        const char* address;
        bool admitted;
    } cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/morvik-edit/search2.php", true},
        {"127.1.2.3:8080", "http://127.1.2.3:8080/x", true},
        {"localhost:9", "http://localhost:9/x", true},
        {"127.0.0.1:8080", "https://127.0.0.1:8080/x", false},
        {"127.0.0.1:8080", "http://127.0.0.1:8081/x", false},
        {"127.0.0.1:8080", "http://localhost:8080/x", false},
        {"exchange.example.com", "https://exchange.example.com/x", true},
        {"exchange.example.com:8443", "https://exchange.example.com:8443/x", true},
        {"exchange.example.com", "http://exchange.example.com/x", false},
        {"exchange.example.com", "https://other.example.com/x", false},
        {"exchange.example.com", "https://exchange.example.com@evil.example/x", false},
        {"128.0.0.1:80", "http://128.0.0.1/x", false},
        {"exchange.kr5-edit.invalid", "https://exchange.kr5-edit.invalid/x", false},
        {"", "https:///x", false},
        {"bad host", "https://bad host/x", false},
        {"127.0.0.1:99999", "http://127.0.0.1:99999/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebServer::fromHostSetting(c.setting).admits(c.address), c.admitted) << c.setting << " " << c.address;

    // No constructor makes plain http to another host usable.
    EXPECT_FALSE(TestWebServer("http", "exchange.example.com", 80).admits("http://exchange.example.com/x"));
    EXPECT_TRUE(TestWebServer("https", "127.0.0.1", 443).admits("https://127.0.0.1/x"));
}

TEST(WebServer, RequestsThatAreNotAdmittedFailAtOnceWithoutTouchingTheNetwork)
{
    // A name that would take a lookup (and fail slowly) if it were ever tried.
    const TestWebServer plain("http", "exchange.example.com", 80);
    const auto started = juce::Time::getMillisecondCounter();
    WebConnection c(plain);
    const auto reply = c.fetch("http://exchange.example.com/x", 1024);
    EXPECT_FALSE(reply.ok);
    // Status 0 means that no server answered, as opposed to an HTTP error status.
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.failure, "The address is not one of the server's.");
    // A name lookup or a connection attempt could take far longer than this bound.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 200u);

    // The settings as they come make no request at all.
    const auto folder = juce::File::createTempFile("exchange-settings");
    folder.createDirectory();
    juce::String host;
    {
        Kr5GlobalConfiguration settings{folder};
        settings.load();
        // The default host is kept before the setting is overwritten, because the client below is
        // made from it.
        host = settings.exchangeHost;
        // A stored host: the setting under test.
        settings.exchangeHost = "127.0.0.1:8123";
        EXPECT_TRUE(settings.save().wasOk());
    }
    {
        // A new object in its own scope, so the value it gives was read from the folder and not
        // left over in memory.
        Kr5GlobalConfiguration reread{folder};
        reread.load();
        EXPECT_EQ(reread.exchangeHost, "127.0.0.1:8123");
    }
    folder.deleteRecursively();
    ExchangeClient client(host);
    EXPECT_FALSE(client.hasServer());
    juce::String failure;
    bool done = false;
    // Without a server the search still answers through its callback, so a caller waiting for a
    // reply is not left hanging.
    client.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset,
                  [&](ExchangeSearchReply& r)
                  {
                      failure = r.failure;
                      done = true;
                  });
    ASSERT_TRUE(pumpUntil([&] { return done; }, 1000));
    EXPECT_EQ(failure, "No server is set: \"exchange.kr5-edit.invalid\" is a reserved name, so it is never looked up.");
}

TEST(ExchangeStandInProgram, PrintsTheHostToSetAndAnswersTheClient)
{
    juce::ChildProcess program;
    // Port 0 leaves the choice of a free port open, so the real one has to be read from the
    // program's output.
    ASSERT_TRUE(program.start(juce::StringArray{KR5_STANDIN_PATH, "--port", "0", "--seed", "7"}));
    juce::String output, host;
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    // A byte at a time: the framework's read waits until the buffer is full.
    char c = 0;
    while (host.isEmpty() && juce::Time::getMillisecondCounter() < end && program.readProcessOutput(&c, 1) == 1)
    {
        output += c;
        // The host is taken once the line is complete. Without the wait for the newline, a port
        // such as 8123 could be cut to its first digit.
        if (c == '\n' && output.contains("EXCHANGE_HOST=127.0.0.1:"))
            host =
                output.fromFirstOccurrenceOf("EXCHANGE_HOST=", false, false).upToFirstOccurrenceOf("\n", false, false);
    }
    ASSERT_TRUE(host.isNotEmpty()) << output;

    ExchangeClient client(host);
    ASSERT_TRUE(client.hasServer());
    bool done = false;
    int total = -1;
    client.search(ExchangeRig::firstSearch(ExchangeKind::cab), ExchangeKind::cab,
                  [&](ExchangeSearchReply& r)
                  {
                      total = r.totalResults;
                      done = true;
                  });
    EXPECT_TRUE(pumpUntil([&] { return done; }, 5000));
    EXPECT_GT(total, 0);
    // The program keeps serving until it is stopped, so the test ends it.
    program.kill();
}
