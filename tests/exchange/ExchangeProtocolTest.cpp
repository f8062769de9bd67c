#include "exchange/ExchangeProtocol.h"
#include "sim/ExchangeStandIn.h"

#include <gtest/gtest.h>

namespace
{
ExchangeSearchRequest request(const juce::String& terms, int itemsPerPage = 15, const juce::String& sortBy = {},
                              bool forwards = false, const juce::String& filter = {})
{
    ExchangeSearchRequest r;
    r.terms = terms;
    r.product = 4;
    r.query.itemsPerPage = itemsPerPage;
    r.query.pageNumber = 1;
    r.query.sortBy = sortBy;
    r.query.isSortedForwards = forwards;
    r.query.filterText = filter;
    return r;
}
} // namespace

TEST(ExchangeProtocol, SearchFormsKeepTheirOrderAndEncodeEveryValue)
{
    auto negative = request("x");
    negative.field = 0;
    negative.product = -3;
    struct Case
    {
        ExchangeSearchRequest request;
        const char* body;
    } cases[] = {
        {request("lead"), "terms=lead&field=0&setup=0&product=4&searchType=preset&itemsPerPage=15&pageNumber=1"},
        {request(""), "terms=&field=0&setup=0&product=4&searchType=preset&itemsPerPage=15&pageNumber=1"},
        {request("a", 1), "terms=a&field=0&setup=0&product=4&searchType=preset&itemsPerPage=0&pageNumber=1"},
        {request("a", 15, "downloads", true),
         "terms=a&field=0&setup=0&product=4&searchType=preset&itemsPerPage=15&pageNumber=1&sortBy=downloads&"
         "isSortedForwards=1"},
        {request("a", 200, "name", false, "fuzz & co"),
         "terms=a&field=0&setup=0&product=4&searchType=preset&itemsPerPage=200&pageNumber=1&sortBy=name&"
         "isSortedForwards=0&filterText=fuzz+%26+co"},
        {request("a", 30, {}, true, "x"),
         "terms=a&field=0&setup=0&product=4&searchType=preset&itemsPerPage=30&pageNumber=1&filterText=x"},
        {negative, "terms=x&field=-1&setup=0&product=-3&searchType=preset&itemsPerPage=15&pageNumber=1"},
        {request("rock&roll=1 +2%"),
         "terms=rock%26roll%3D1+%2B2%25&field=0&setup=0&product=4&searchType=preset&itemsPerPage=15&pageNumber=1"},
        {request(juce::String::fromUTF8("Cr\xc3\xa8me/\xe2\x82\xac")),
         "terms=Cr%C3%A8me%2F%E2%82%AC&field=0&setup=0&product=4&searchType=preset&itemsPerPage=15&pageNumber=1"},
    };
    for (const auto& c : cases)
    {
        const auto body = ExchangeProtocol::searchForm(c.request);
        EXPECT_EQ(body, c.body);
        // Whatever was typed arrives at the server as one value of its own.
        const auto form = ExchangeStandIn::parseForm(body);
        EXPECT_EQ(form["terms"], c.request.terms) << c.body;
        EXPECT_EQ(form.size(), (int) ExchangeProtocol::searchPairs(c.request).size()) << c.body;
    }
}

TEST(ExchangeProtocol, TheCountFormIsMadeOnlyForIdsFromZeroOn)
{
    EXPECT_EQ(ExchangeProtocol::countForm(0, ExchangeKind::preset), "id=0&searchType=preset");
    EXPECT_EQ(ExchangeProtocol::countForm(812, ExchangeKind::cab), "id=812&searchType=cab");
    EXPECT_EQ(ExchangeProtocol::countForm(-1, ExchangeKind::preset), "");
}

TEST(ExchangeProtocol, FileNamesBecomeOneEscapedPathSegmentOrAreRefused)
{
    struct Case
    {
        juce::String name;
        const char* path;
    } cases[] = {
        {"preset_1.syx", "/presets/preset_1.syx"},
        {"Lead 2 (v2).syx", "/presets/Lead%202%20%28v2%29.syx"},
        {"q?x=1#y&z.syx", "/presets/q%3Fx%3D1%23y%26z.syx"},
        {"100%.syx", "/presets/100%25.syx"},
        {juce::String::fromUTF8("Cr\xc3\xa8me.syx"), "/presets/Cr%C3%A8me.syx"},
        {"", ""},
        {"a/b.syx", ""},
        {"a\\b.syx", ""},
        {"..", ""},
        {"../x.syx", ""},
        {"x..y.syx", ""},
        {"tab\tname.syx", ""},
        {"line\nbreak.syx", ""},
        {juce::String::charToString(0x7F) + "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExchangeProtocol::downloadPath(ExchangeKind::preset, c.name), c.path) << c.name;
    EXPECT_EQ(ExchangeProtocol::downloadPath(ExchangeKind::cab, "c 1.syx"), "/cabs/c%201.syx");
}

TEST(ExchangeProtocol, RepliesReadTheirTotalAndRecordsWithMissingValuesAsZeroEmptyOrFalse)
{
    const juce::String preset = R"({"id":7,"author":"amp_owl","name":"Warm Lead","date":"2026-01-02","downloads":12,
        "description":"d","filename":"p.syx","tonematch":true,"fw":"5.1","genre":"Rock","artist":"A","song":"S",
        "instrument":"Guitar","cabtype":"4x12","quillet":true,"live":true})";
    struct Case
    {
        const char* what;
        juce::String text;
        int total, records;
        bool resultSet;
    } cases[] = {
        {"empty object", "{}", 0, 0, false},
        {"no JSON", "<html>no</html>", 0, 0, false},
        {"empty text", "", 0, 0, false},
        {"total without results", R"({"totalResults":5})", 5, 0, false},
        {"total 0 with results", R"({"totalResults":0,"results":[)" + preset + "]}", 0, 0, false},
        {"results not an array", R"({"totalResults":3,"results":{"id":1}})", 3, 0, false},
        {"more than a page", R"({"totalResults":40,"results":[)" + preset + "," + preset + "," + preset + "]}", 40, 3,
         true},
        {"non-object elements", R"({"totalResults":2,"results":[1,"x",null,[]]})", 2, 4, true},
        {"a number longer than 64 bits", R"({"totalResults":123456789012345678901,"results":[]})", 0, 0, false},
        {"a number beyond int", R"({"totalResults":1e400,"results":[{"id":1}]})", 0, 0, false},
        {"a text beyond int", R"({"totalResults":"-2147483648","results":[{"id":1}]})", -2147483647 - 1, 1, true},
        {"nested too deep", R"({"totalResults":2,"results":)" + juce::String::repeatedString("[", 5000) + "}", 0, 0,
         false},
    };
    for (const auto& c : cases)
    {
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        EXPECT_EQ(reply.totalResults, c.total) << c.what;
        EXPECT_EQ(reply.list.size(), c.records) << c.what;
        EXPECT_EQ(reply.results.isArray(), c.resultSet) << c.what;
    }

    // A non-object element reads as all zero, empty and false.
    const auto odd = ExchangeProtocol::parseSearchReply(R"({"totalResults":1,"results":[5]})", ExchangeKind::cab);
    ASSERT_EQ(odd.list.size(), 1);
    EXPECT_EQ(odd.list[0]->id, 0);
    EXPECT_EQ(odd.list[0]->downloads, 0);
    EXPECT_EQ(odd.list[0]->filename, "");
    EXPECT_FALSE(odd.list[0]->quillet);

    // Each tab reads its own keys; the other tab's stay as a new record has them.
    const auto presets =
        ExchangeProtocol::parseSearchReply("{\"totalResults\":1,\"results\":[" + preset + "]}", ExchangeKind::preset);
    ASSERT_EQ(presets.list.size(), 1);
    const auto& p = *presets.list[0];
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.downloads, 12);
    EXPECT_EQ(p.author + p.name + p.date + p.description + p.filename, "amp_owlWarm Lead2026-01-02dp.syx");
    EXPECT_EQ(p.fw + p.genre + p.artist + p.song + p.instrument, "5.1RockASGuitar");
    EXPECT_TRUE(p.tonematch);
    EXPECT_EQ(p.cabtype, "");
    EXPECT_FALSE(p.quillet || p.live);

    const auto cabs =
        ExchangeProtocol::parseSearchReply("{\"totalResults\":1,\"results\":[" + preset + "]}", ExchangeKind::cab);
    const auto& c = *cabs.list[0];
    EXPECT_EQ(c.cabtype, "4x12");
    EXPECT_TRUE(c.quillet && c.live && c.tonematch);
    EXPECT_EQ(c.fw + c.genre + c.artist + c.song + c.instrument, "");

    // A record with only some keys.
    const auto sparse =
        ExchangeProtocol::parseSearchReply(R"({"totalResults":1,"results":[{"name":"N"}]})", ExchangeKind::preset);
    EXPECT_EQ(sparse.list[0]->id, 0);
    EXPECT_EQ(sparse.list[0]->name, "N");
    EXPECT_EQ(sparse.list[0]->filename, "");
    EXPECT_FALSE(sparse.list[0]->tonematch);
}

TEST(ExchangeProtocol, RepliesTheFrameworksReaderCannotTakeSafelyAreRefusedAndTheRestReadAsBefore)
{
    const auto deep = juce::String::repeatedString("[", 20000);
    const auto zeros = juce::String::repeatedString("0,", (int) ExchangeProtocol::maxReplyValues) + "0";
    // Arrays that make n levels with the object around them.
    const auto levels = [](int n)
    { return juce::String::repeatedString("[", n - 1) + juce::String::repeatedString("]", n - 1); };
    struct Case
    {
        const char* what;
        juce::String text;
        int total, records; // -1: the reply is refused as unreadable
    } cases[] = {
        // Refused: each would overflow the stack or a number inside the reader,
        // run past the end of the text, or hold it up for many seconds.
        {"a single-quoted text, then deep nesting", R"({"totalResults":1,"results":['"',)" + deep, -1, 0},
        {"a single-quoted text, then a long number", R"({"totalResults":['"',1234567890123456789012345]})", -1, 0},
        {"an exponent beyond int", "[9E9999999999", -1, 0},
        {"an exponent beyond int in a member", R"({"totalResults":1e2147483648})", -1, 0},
        {"a sign without a digit at the end", R"({"totalResults":-)", -1, 0},
        {"a sign before a letter and digits", R"({"totalResults":-x999999999999999999})", -1, 0},
        {"more values than a reply may hold", R"({"totalResults":1,"results":[)" + zeros + "]}", -1, 0},
        {"65 levels", R"({"totalResults":1,"results":)" + levels(65) + "}", -1, 0},
        {"a NUL escape", R"({"totalResults":1,"results":["\u0000"]})", -1, 0},
        // Read as the framework reads them.
        {"single-quoted texts", R"({"totalResults":2,"results":['a"b',"c'd"]})", 2, 2},
        {"a sign, blanks and digits", R"({"totalResults": - 7,"results":[]})", -7, 0},
        {"a fraction with an exponent", R"({"totalResults":1.5e3})", 1500, 0},
        {"an exponent of four digits", R"({"totalResults":1e-1000})", 0, 0},
        {"commas before the brackets", R"({"totalResults":1,"results":[{"id":1,},],})", 1, 1},
        {"anything after the object", R"({"totalResults":3} [[[[ ' 9E9999999999)", 3, 0},
        {"an escaped member name", R"({"total\u0052esults":4})", 4, 0},
        {"64 levels", R"({"totalResults":1,"results":)" + levels(64) + "}", 1, 1},
    };
    for (const auto& c : cases)
    {
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        EXPECT_EQ(reply.failure.isNotEmpty(), c.total == -1) << c.what;
        if (c.total != -1)
        {
            EXPECT_EQ(reply.totalResults, c.total) << c.what;
        }
        EXPECT_EQ(reply.list.size(), c.records) << c.what;
        bool success = true;
        juce::String message;
        ExchangeProtocol::parseCountReply(c.text, success, message);
        EXPECT_FALSE(success) << c.what;
    }
    // The count reply is read the same way.
    bool success = false;
    juce::String message;
    ExchangeProtocol::parseCountReply(R"({"success":0,"success":'1',"message":'counted'})", success, message);
    EXPECT_TRUE(success);
    EXPECT_EQ(message, "counted");
}

TEST(ExchangeProtocol, ProductCodesFollowTheModelAndTheTab)
{
    const int presetCodes[][2] = {{3, 3},  {4, 0},  {5, 4},   {6, 10},  {7, 10}, {8, 5}, {9, 0}, {10, 4},
                                  {11, 0}, {15, 0}, {16, 11}, {17, 12}, {18, 0}, {2, 0}, {0, 0}, {256 + 5, 4}};
    for (const auto& c : presetCodes)
        EXPECT_EQ(ExchangeProtocol::productCode(c[0], ExchangeKind::preset), c[1]) << c[0];
    for (int model = 0; model < 20; ++model)
        EXPECT_EQ(ExchangeProtocol::productCode(model, ExchangeKind::cab), model == 5 || model == 10 ? 4 : 0);
}

TEST(ExchangeProtocol, ADownloadIsTakenOnlyAsOneItemOfTheTabsKindForTheUnit)
{
    ExchangeStandIn standIn;
    const auto items = standIn.getItems();
    juce::MemoryBlock preset, cab;
    for (const auto& item : items)
        (item.isCab ? cab : preset) = standIn.fileNamed(item.isCab, item.filename);
    ASSERT_FALSE(preset.isEmpty());
    ASSERT_FALSE(cab.isEmpty());

    EXPECT_EQ(ExchangeProtocol::checkDownload(preset, ExchangeKind::preset), "");
    EXPECT_EQ(ExchangeProtocol::checkDownload(cab, ExchangeKind::cab), "");
    EXPECT_NE(ExchangeProtocol::checkDownload(cab, ExchangeKind::preset), "");
    EXPECT_NE(ExchangeProtocol::checkDownload(preset, ExchangeKind::cab), "");
    juce::MemoryBlock two(preset);
    two.append(preset.getData(), preset.getSize());
    EXPECT_NE(ExchangeProtocol::checkDownload(two, ExchangeKind::preset), "");
    const juce::String page = "<html>Error 404</html>";
    EXPECT_NE(ExchangeProtocol::checkDownload(juce::MemoryBlock(page.toRawUTF8(), page.length()), ExchangeKind::preset),
              "");
    EXPECT_NE(ExchangeProtocol::checkDownload({}, ExchangeKind::cab), "");
    juce::MemoryBlock otherModel(preset);
    static_cast<uint8_t*>(otherModel.getData())[4] = 3;
    EXPECT_NE(ExchangeProtocol::checkDownload(otherModel, ExchangeKind::preset), "");
    juce::MemoryBlock cut(preset.getData(), preset.getSize() - 20);
    EXPECT_NE(ExchangeProtocol::checkDownload(cut, ExchangeKind::preset), "");
}
