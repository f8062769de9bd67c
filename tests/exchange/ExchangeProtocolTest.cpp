/*
 * Runs the ExchangeProtocol functions on fixed inputs and compares the results with literal
 * bodies, paths, records and refusals. The cases follow one exchange: a search request becomes a
 * form, the reply becomes a total and a list of records, a record's filename becomes a download
 * path, and the downloaded bytes are checked before they are taken. The count form and its reply
 * stand beside that path. Refusal has a different sign in each place: an empty string from the
 * form and path builders, a non-empty failure or reason text from the search reader and the
 * download check, and success set to false by the count reader. Most tests walk a table of cases,
 * and apart from the request helper they share no state.
 */
#include "exchange/ExchangeProtocol.h"
#include "sim/ExchangeStandIn.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Fixes product 4 and page 1 so that a row names only what it varies. The field is left as a new
// request has it, which the expected bodies show as field=0.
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

// Compares whole bodies as text, so a changed order of the pairs fails as surely as a wrong value.
TEST(ExchangeProtocol, SearchFormsKeepTheirOrderAndEncodeEveryValue)
{
    // Field 0 goes out as -1, while the field a new request starts with goes out as 0. A negative
    // product is sent as it is.
    auto negative = request("x");
    negative.field = 0;
    negative.product = -3;
    // Two rules show only in the expected bodies. One item per page is sent as itemsPerPage=0,
    // while 15, 30 and 200 go out unchanged. The sort direction travels only with a sort key: the
    // row with an empty sortBy and forwards set to true has neither sortBy nor isSortedForwards,
    // and an empty filter leaves out filterText.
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
        // The bytes are form encoding, not path encoding: a blank becomes + here, while
        // downloadPath writes %20. A typed + must therefore become %2B, or it would come back as a
        // blank.
        EXPECT_EQ(body, c.body);
        // Whatever was typed arrives at the server as one value of its own.
        const auto form = ExchangeStandIn::parseForm(body);
        EXPECT_EQ(form["terms"], c.request.terms) << c.body;
        // The number of pairs must survive the round trip too. If the & in "rock&roll=1 +2%" went
        // out bare, the parser would split the terms there and find one pair too many.
        EXPECT_EQ(form.size(), (int) ExchangeProtocol::searchPairs(c.request).size()) << c.body;
    }
}

// Id 0 is a real id and gets a form. The reply reader gives -1 for an id that does not fit an int,
// so such a record yields an empty body here instead of a count for a wrong item.
TEST(ExchangeProtocol, TheCountFormIsMadeOnlyForIdsFromZeroOn)
{
    EXPECT_EQ(ExchangeProtocol::countForm(0, ExchangeKind::preset), "id=0&searchType=preset");
    EXPECT_EQ(ExchangeProtocol::countForm(812, ExchangeKind::cab), "id=812&searchType=cab");
    EXPECT_EQ(ExchangeProtocol::countForm(-1, ExchangeKind::preset), "");
}

// The name comes from the server's reply and must stay a single segment below the tab's folder.
// Characters with a meaning in a URL are escaped, while names that could leave the folder or hold
// control characters are refused.
TEST(ExchangeProtocol, FileNamesBecomeOneEscapedPathSegmentOrAreRefused)
{
    struct Case
    {
        juce::String name;
        // An empty path means refused. Two dots in a row are refused anywhere in the name, so
        // "x..y.syx" fails although it holds no slash. The percent sign is itself escaped:
        // "100%.syx" becomes 100%25.syx, which decodes back to the same name.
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
    // The kind chooses the folder; the escaping is the same for both.
    EXPECT_EQ(ExchangeProtocol::downloadPath(ExchangeKind::cab, "c 1.syx"), "/cabs/c%201.syx");
}

// Covers how the total and the list depend on each other, then which keys each tab reads.
TEST(ExchangeProtocol, RepliesReadTheirTotalAndRecordsWithMissingValuesAsZeroEmptyOrFalse)
{
    // Holds the keys of both tabs at once, so that the checks below can tell a key that was
    // ignored from one that was absent. The line break inside the raw string is plain JSON white
    // space.
    const juce::String preset = R"({"id":7,"author":"amp_owl","name":"Warm Lead","date":"2026-01-02","downloads":12,
        "description":"d","filename":"p.syx","tonematch":true,"fw":"5.1","genre":"Rock","artist":"A","song":"S",
        "instrument":"Guitar","cabtype":"4x12","quillet":true,"live":true})";
    struct Case
    {
        const char* what;
        juce::String text;
        // The list size is independent of the total: a total of 40 with three results gives three
        // records, and a total of 5 without results gives none. A total of 0 is the exception, as
        // the results beside it are dropped. Elements that are no objects still count, so
        // [1,"x",null,[]] gives four records.
        int total, records;
    } cases[] = {
        {"empty object", "{}", 0, 0},
        {"no JSON", "<html>no</html>", 0, 0},
        {"empty text", "", 0, 0},
        {"total without results", R"({"totalResults":5})", 5, 0},
        {"total 0 with results", R"({"totalResults":0,"results":[)" + preset + "]}", 0, 0},
        {"results not an array", R"({"totalResults":3,"results":{"id":1}})", 3, 0},
        {"more than a page", R"({"totalResults":40,"results":[)" + preset + "," + preset + "," + preset + "]}", 40, 3},
        {"non-object elements", R"({"totalResults":2,"results":[1,"x",null,[]]})", 2, 4},
        {"a number longer than 64 bits", R"({"totalResults":123456789012345678901,"results":[]})", 0, 0},
        {"a number beyond int", R"({"totalResults":1e400,"results":[{"id":1}]})", 0, 0},
        {"a text beyond int", R"({"totalResults":"-2147483648","results":[{"id":1}]})", -2147483647 - 1, 1},
        {"nested too deep", R"({"totalResults":2,"results":)" + juce::String::repeatedString("[", 5000) + "}", 0, 0},
    };
    // The failure text is not checked in this loop, so a row of 0 and 0 does not tell a refused
    // reply from a readable one without results.
    for (const auto& c : cases)
    {
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        EXPECT_EQ(reply.totalResults, c.total) << c.what;
        EXPECT_EQ(reply.list.size(), c.records) << c.what;
    }

    // A non-object element reads as all zero, empty and false.
    const auto odd = ExchangeProtocol::parseSearchReply(R"({"totalResults":1,"results":[5]})", ExchangeKind::cab);
    // Ends the test before list[0] is dereferenced if no record was made.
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
    // Joining the texts checks five fields in one comparison; the values differ, so two swapped
    // fields would change the result.
    EXPECT_EQ(p.author + p.name + p.date + p.description + p.filename, "amp_owlWarm Lead2026-01-02dp.syx");
    EXPECT_EQ(p.fw + p.genre + p.artist + p.song + p.instrument, "5.1RockASGuitar");
    EXPECT_TRUE(p.tonematch);
    // The text says "4x12", and true for quillet and live, but these keys belong to the cab tab
    // and must leave the preset record untouched.
    EXPECT_EQ(p.cabtype, "");
    EXPECT_FALSE(p.quillet || p.live);

    const auto cabs =
        ExchangeProtocol::parseSearchReply("{\"totalResults\":1,\"results\":[" + preset + "]}", ExchangeKind::cab);
    const auto& c = *cabs.list[0];
    EXPECT_EQ(c.cabtype, "4x12");
    // The same text read for the other tab: now the cab keys arrive, and tonematch is read in
    // both. The five texts that only presets have stay empty.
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

// Sets the limits of what is accepted at all, by nesting depth, number of results and strict
// syntax. Each text goes through both the search reader and the count reader.
TEST(ExchangeProtocol, RepliesThatAreNoJsonOrBeyondTheBoundsAreRefusedAndTheRestRead)
{
    const auto deep = juce::String::repeatedString("[", 20000);
    // One element more than the bound: the repeated part gives maxReplyResults zeros, and the last
    // "0" adds one. Dropping the final two characters, ",0", gives the exact bound used in the
    // accepted row. With a bound of 3 that would be 0,0,0,0 and then 0,0,0.
    const auto zeros = juce::String::repeatedString("0,", ExchangeProtocol::maxReplyResults) + "0";
    // Arrays that make n levels with the object around them.
    const auto levels = [](int n)
    { return juce::String::repeatedString("[", n - 1) + juce::String::repeatedString("]", n - 1); };
    struct Case
    {
        const char* what;
        juce::String text;
        int total, records; // -1: the reply is refused as unreadable
    } cases[] = {
        // Refused: no JSON (the framework's own reader took some of these),
        // a total that does not fit, or more than a reply may hold.
        {"a single-quoted text, then deep nesting", R"({"totalResults":1,"results":['"',)" + deep, -1, 0},
        {"a single-quoted text, then a long number", R"({"totalResults":['"',1234567890123456789012345]})", -1, 0},
        {"an exponent beyond int", "[9E9999999999", -1, 0},
        {"an exponent beyond int in a member", R"({"totalResults":1e2147483648})", -1, 0},
        {"a sign without a digit at the end", R"({"totalResults":-)", -1, 0},
        {"a sign before a letter and digits", R"({"totalResults":-x999999999999999999})", -1, 0},
        {"more results than a reply may hold", R"({"totalResults":1,"results":[)" + zeros + "]}", -1, 0},
        {"65 levels", R"({"totalResults":1,"results":)" + levels(65) + "}", -1, 0},
        {"65 levels in a member nobody reads", R"({"totalResults":1,"x":)" + levels(65) + "}", -1, 0},
        {"single-quoted texts", R"({"totalResults":2,"results":['a"b',"c'd"]})", -1, 0},
        {"a sign, blanks and digits", R"({"totalResults": - 7,"results":[]})", -1, 0},
        {"commas before the brackets", R"({"totalResults":1,"results":[{"id":1,},],})", -1, 0},
        {"brackets left open after the object", R"({"totalResults":3} [[[[ ' 9E9999999999)", -1, 0},
        // Read.
        {"a NUL escape", R"({"totalResults":1,"results":["\u0000"]})", 1, 1},
        {"a fraction with an exponent", R"({"totalResults":1.5e3})", 1500, 0},
        {"an exponent of four digits", R"({"totalResults":1e-1000})", 0, 0},
        {"an escaped member name", R"({"total\u0052esults":4})", 4, 0},
        {"64 levels", R"({"totalResults":1,"results":)" + levels(64) + "}", 1, 1},
        {"results as many as a reply may hold", R"({"totalResults":1,"results":[)" + zeros.dropLastCharacters(2) + "]}",
         1, ExchangeProtocol::maxReplyResults},
    };
    for (const auto& c : cases)
    {
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        // The marker -1 works because no readable row in this table has a total of -1. The total
        // is compared only for readable rows, but the list must be empty for the refused ones.
        EXPECT_EQ(reply.failure.isNotEmpty(), c.total == -1) << c.what;
        if (c.total != -1)
        {
            EXPECT_EQ(reply.totalResults, c.total) << c.what;
        }
        EXPECT_EQ(reply.list.size(), c.records) << c.what;
        // Starts as true so that the reader has to write false itself. That is expected of the
        // readable rows as well, since none of them has a success member.
        bool success = true;
        juce::String message;
        ExchangeProtocol::parseCountReply(c.text, success, message);
        EXPECT_FALSE(success) << c.what;
    }
    // The count reply is read the same way; a member given twice counts as
    // its last.
    bool success = false;
    juce::String message;
    // The first success is the number 0 and the second is the text "1". The result is true only if
    // the later one wins and the text "1" counts as true.
    ExchangeProtocol::parseCountReply(R"({"success":0,"success":"1","message":"counted"})", success, message);
    EXPECT_TRUE(success);
    EXPECT_EQ(message, "counted");
}

// Preset codes are given model by model, while cabs have one code for two models and 0 for the
// others tested.
TEST(ExchangeProtocol, ProductCodesFollowTheModelAndTheTab)
{
    // Each pair is a model and its expected code. Models without a code of their own give 0. The
    // last pair, 261, gives the same 4 as model 5, which is its low byte: 261 - 256 = 5.
    const int presetCodes[][2] = {{3, 3},  {4, 0},  {5, 4},   {6, 10},  {7, 10}, {8, 5}, {9, 0}, {10, 4},
                                  {11, 0}, {15, 0}, {16, 11}, {17, 12}, {18, 0}, {2, 0}, {0, 0}, {256 + 5, 4}};
    for (const auto& c : presetCodes)
        EXPECT_EQ(ExchangeProtocol::productCode(c[0], ExchangeKind::preset), c[1]) << c[0];
    // Model 8 shows why the tab matters: it has code 5 for presets but 0 for cabs. Only 5 and 10
    // give 4 here.
    for (int model = 0; model < 20; ++model)
        EXPECT_EQ(ExchangeProtocol::productCode(model, ExchangeKind::cab), model == 5 || model == 10 ? 4 : 0);
}

// An empty result from checkDownload means the bytes are accepted; otherwise it holds the reason.
// The checks start from one good file of each kind and then spoil the preset in one way at a time.
TEST(ExchangeProtocol, ADownloadIsTakenOnlyAsOneItemOfTheTabsKindForTheUnit)
{
    ExchangeStandIn standIn;
    const auto items = standIn.getItems();
    juce::MemoryBlock preset, cab;
    // Each item overwrites the block of its kind, so the last preset and the last cab in the list
    // are the ones used below.
    for (const auto& item : items)
        (item.isCab ? cab : preset) = standIn.fileNamed(item.isCab, item.filename);
    // Both blocks must hold data before going on, because the code below writes to byte 4 of a
    // copy and subtracts 20 from the size.
    ASSERT_FALSE(preset.isEmpty());
    ASSERT_FALSE(cab.isEmpty());

    EXPECT_EQ(ExchangeProtocol::checkDownload(preset, ExchangeKind::preset), "");
    EXPECT_EQ(ExchangeProtocol::checkDownload(cab, ExchangeKind::cab), "");
    EXPECT_NE(ExchangeProtocol::checkDownload(cab, ExchangeKind::preset), "");
    EXPECT_NE(ExchangeProtocol::checkDownload(preset, ExchangeKind::cab), "");
    // Two complete items in a row are refused although each would be accepted alone, so a valid
    // beginning is not enough.
    juce::MemoryBlock two(preset);
    two.append(preset.getData(), preset.getSize());
    EXPECT_NE(ExchangeProtocol::checkDownload(two, ExchangeKind::preset), "");
    const juce::String page = "<html>Error 404</html>";
    // length() counts characters, not bytes; the two agree here because the page is plain ASCII.
    EXPECT_NE(ExchangeProtocol::checkDownload(juce::MemoryBlock(page.toRawUTF8(), page.length()), ExchangeKind::preset),
              "");
    EXPECT_NE(ExchangeProtocol::checkDownload({}, ExchangeKind::cab), "");
    // Works on a copy, so that the preset stays good for the cut below. Only byte 4 differs from
    // the accepted data, so the refusal comes from that change alone.
    juce::MemoryBlock otherModel(preset);
    static_cast<uint8_t*>(otherModel.getData())[4] = 3;
    EXPECT_NE(ExchangeProtocol::checkDownload(otherModel, ExchangeKind::preset), "");
    // Keeps the start and drops the last 20 bytes, as a broken transfer would. The size is
    // unsigned, so this needs a preset longer than 20 bytes.
    juce::MemoryBlock cut(preset.getData(), preset.getSize() - 20);
    EXPECT_NE(ExchangeProtocol::checkDownload(cut, ExchangeKind::preset), "");
}

// Tolerance is the subject here: odd but valid JSON must not cost the user the whole reply. A
// value that cannot be used affects its own field only.
TEST(ExchangeProtocol, RealRepliesAreReadWhateverTheirNumbersByteOrderMarkOrEscapes)
{
    // Wraps one record in a reply with a total of 1, so that each row differs only in the record.
    const auto page = [](const juce::String& result)
    { return juce::String(R"({"totalPages":1,"totalResults":1,"results":[)") + result + "]}"; };
    struct Case
    {
        const char* what;
        juce::String text;
        // A missing number reads as 0, but one that is present and does not fit an int reads as
        // -1. The limits are exact: 2147483647 is kept and 2147483648 gives -1. Fractions are
        // accepted, so 1e-00005 becomes 0. The smallest int is written as -2147483647 - 1 because
        // 2147483648 is no int literal.
        int id, downloads;
        // Held as UTF-8 bytes. A lone surrogate empties the whole text, not just that character,
        // while a NUL escape keeps what stands before it.
        const char* name;
    } cases[] = {
        // Numbers the window has no use for are skipped whatever their size.
        {"a 64-bit number beside the record's own", page(R"({"id":7,"size":9223372036854775807,"name":"a"})"), 7, 0,
         "a"},
        {"a number beyond 64 bits beside", page(R"({"id":7,"size":123456789012345678901234,"name":"a"})"), 7, 0, "a"},
        {"a float printed with 19 digits", page(R"({"id":7,"rating":0.0012345678901234567,"name":"a"})"), 7, 0, "a"},
        {"exponents of five digits", page(R"({"id":7,"gain":1e-10000,"peak":2.5E+00308,"name":"a"})"), 7, 0, "a"},
        {"an exponent beyond a double", page(R"({"id":7,"gain":1e400,"name":"a"})"), 7, 0, "a"},
        // A number the window needs that does not fit an int is not known.
        {"a 64-bit id", page(R"({"id":9223372036854775807,"downloads":3,"name":"a"})"), -1, 3, "a"},
        {"an id beyond 64 bits", page(R"({"id":123456789012345678901234,"name":"a"})"), -1, 0, "a"},
        {"downloads beyond a double", page(R"({"id":7,"downloads":1e400,"name":"a"})"), 7, -1, "a"},
        {"a whole float as downloads", page(R"({"id":7,"downloads":12.000000000000000001,"name":"a"})"), 7, 12, "a"},
        {"a tiny float as downloads", page(R"({"id":7,"downloads":1e-00005,"name":"a"})"), 7, 0, "a"},
        {"the largest int", page(R"({"id":2147483647,"downloads":-2147483648})"), 2147483647, -2147483647 - 1, ""},
        {"one past the largest int", page(R"({"id":2147483648,"downloads":-2147483649})"), -1, -1, ""},
        // The text's own form.
        {"a byte-order mark", juce::String::fromUTF8("\xEF\xBB\xBF") + page(R"({"id":3,"name":"b"})"), 3, 0, "b"},
        {"a surrogate pair", page(R"({"id":4,"name":"Lead \ud83c\udfb8"})"), 4, 0, "Lead \xF0\x9F\x8E\xB8"},
        {"a lone surrogate", page(R"({"id":4,"name":"x \ud800 y"})"), 4, 0, ""},
        {"a NUL escape ends the text", page(R"({"id":4,"name":"ab\u0000cd"})"), 4, 0, "ab"},
    };
    for (const auto& c : cases)
    {
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        EXPECT_EQ(reply.failure, "") << c.what;
        EXPECT_EQ(reply.totalResults, 1) << c.what;
        EXPECT_EQ(reply.list.size(), 1) << c.what;
        // Skips only this row, where an ASSERT would end the test and hide the rows after it.
        if (reply.list.size() != 1)
            continue;
        EXPECT_EQ(reply.list[0]->id, c.id) << c.what;
        EXPECT_EQ(reply.list[0]->downloads, c.downloads) << c.what;
        EXPECT_EQ(reply.list[0]->name, juce::String::fromUTF8(c.name)) << c.what;
    }

    // A file name outside the basic plane is asked for by its own bytes.
    const auto named =
        ExchangeProtocol::parseSearchReply(page(R"({"id":5,"filename":"\ud83c\udfb8 tone.syx"})"), ExchangeKind::cab);
    ASSERT_EQ(named.list.size(), 1);
    EXPECT_EQ(named.list[0]->filename, juce::String::fromUTF8("\xF0\x9F\x8E\xB8 tone.syx"));
    EXPECT_EQ(ExchangeProtocol::downloadPath(ExchangeKind::cab, named.list[0]->filename),
              "/cabs/%F0%9F%8E%B8%20tone.syx");

    // Texts read in other fields: a number as the server wrote it.
    const auto texts = ExchangeProtocol::parseSearchReply(
        page(
            R"({"fw":5.10,"genre":123456789012345678901234,"date":null,"song":true,"artist":["x"],"tonematch":"yes"})"),
        ExchangeKind::preset);
    ASSERT_EQ(texts.list.size(), 1);
    // A number in a text field keeps its written form. Going through a double would turn 5.10 into
    // 5.1 and lose digits of the long genre value.
    EXPECT_EQ(texts.list[0]->fw, "5.10");
    EXPECT_EQ(texts.list[0]->genre, "123456789012345678901234");
    EXPECT_EQ(texts.list[0]->date, "");
    // Values of other types have fixed readings in a text field: true becomes "1", null and arrays
    // become empty. The other way round, the text "yes" counts as true for a flag.
    EXPECT_EQ(texts.list[0]->song, "1");
    EXPECT_EQ(texts.list[0]->artist, "");
    EXPECT_TRUE(texts.list[0]->tonematch);
}

// Guards against work that grows with the square of the member count, and fixes when the stop
// callback is asked.
TEST(ExchangeProtocol, AnObjectOfManyMembersIsReadAtOnceAndAStopIsHeardBetweenResults)
{
    // 131,071 distinct names: the framework's reader took seconds here, and
    // many minutes in a sanitizer build.
    juce::MemoryOutputStream flood;
    flood << "{";
    // Hexadecimal counters make each name different, so a reader that compares every new member
    // with the earlier ones would be slow here.
    for (int i = 0; i < 131071; ++i)
        flood << (i > 0 ? "," : "") << "\"" << juce::String::toHexString(i) << "\":0";
    flood << "}";
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto reply = ExchangeProtocol::parseSearchReply(flood.toString(), ExchangeKind::preset);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    std::printf("131,071 members read in %.1f ms\n", took);
    // A generous limit, meant to catch a change in growth and not small differences between
    // machines. The time includes turning the stream into a string.
    EXPECT_LT(took, 2000.0);
    EXPECT_EQ(reply.failure, "");
    EXPECT_EQ(reply.totalResults, 0);

    // A stop is heard before each result: what was read so far is kept.
    juce::String results;
    for (int i = 0; i < 50; ++i)
        results << (i > 0 ? "," : "") << "{\"id\":" << i << "}";
    int asked = 0;
    // Calls 1 to 20 return false and let ids 0 to 19 in; call 21 returns true before id 20 is
    // read. The exact size also shows that the callback is asked once per result, as extra calls
    // would end the list sooner.
    const auto stopped = ExchangeProtocol::parseSearchReply("{\"totalResults\":50,\"results\":[" + results + "]}",
                                                            ExchangeKind::preset, [&asked] { return ++asked > 20; });
    EXPECT_EQ(stopped.list.size(), 20);
    EXPECT_EQ(stopped.list.getLast()->id, 19);
}

// Syntax is judged over the complete text, including members that no field takes, and accepted
// texts and numbers come out unchanged.
TEST(ExchangeProtocol, AReplyIsReadOnlyWhenItIsJsonThroughoutAndItsTextsAndNumbersAreTakenAsWritten)
{
    // The second argument goes behind the results array and brings its own leading comma. It
    // places a fault after a record that has already been read in full.
    const auto page = [](const juce::String& result, const juce::String& after = {})
    { return juce::String(R"({"totalPages":1,"totalResults":1,"results":[)") + result + "]" + after + "}"; };
    struct Case
    {
        const char* what;
        juce::String text;
        // The three texts below default to empty, so a refused row can stop here, and an accepted
        // row also checks that fields it does not name stay empty.
        bool refused;
        const char* name = "";
        const char* fw = "";
        const char* filename = "";
    } cases[] = {
        // Refused whole, as a strict reader refuses them, wherever they stand:
        // in a value the window takes or in one it steps over.
        {"a cut true taken", page(R"({"id":1,"tonematch":tru})"), true},
        {"a cut true stepped over", page(R"({"id":1,"size":tru})"), true},
        {"a cut true in a list stepped over", page("{}", R"(,"x":[1,tru])"), true},
        {"a cut null", page("{}", R"(,"x":nul)"), true},
        {"a longer false", page("{}", R"(,"x":falsey)"), true},
        {"a leading zero taken", R"({"totalResults":01,"results":[]})", true},
        {"a leading zero stepped over", page(R"({"id":1,"size":01})"), true},
        {"a negative leading zero", page("{}", R"(,"x":-01)"), true},
        {"a point without digits after", page("{}", R"(,"x":1.)"), true},
        {"a point without digits before", page("{}", R"(,"x":.5)"), true},
        {"a plus sign", page("{}", R"(,"x":+1)"), true},
        {"an exponent without digits", page("{}", R"(,"x":1e+)"), true},
        {"a hexadecimal number", page("{}", R"(,"x":0x10)"), true},
        {"not a number", page("{}", R"(,"x":NaN)"), true},
        {"infinity", page("{}", R"(,"x":-Infinity)"), true},
        {"an unknown escape taken", page(R"({"id":1,"name":"a\qb"})"), true},
        {"an unknown escape stepped over", page("{}", R"(,"x":"a\qb")"), true},
        {"an unknown escape in a member name", page("{}", R"(,"a\q":1)"), true},
        {"a short code point escape", page("{}", R"(,"x":"\u12")"), true},
        {"a tab inside a text", page("{}", ",\"x\":\"a\tb\""), true},
        {"a line break inside a text taken", page("{\"name\":\"a\nb\"}"), true},
        {"a second object after the first", page("{}") + R"({"totalResults":2})", true},
        {"a number after the object", page("{}") + " 2", true},
        {"a word after the object", page("{}") + "\nx", true},
        {"a comma before the bracket stepped over", page("{}", R"(,"x":[1,2,])"), true},
        {"a member without its colon stepped over", page("{}", R"(,"x":{"a" 1})"), true},
        {"two texts without a comma", page("{}", R"(,"x":"a" "b")"), true},
        // Read: the format's every form, and texts kept as they are.
        {"every escape", page(R"({"name":"\/\b\f\n\r\t\"\\\u0041"})"), false, "/\b\f\n\r\t\"\\A"},
        {"every scalar stepped over", page("{}", R"(,"x":[-0,0.5e-3,1E+2,true,false,null,{},[],"\ud800"])"), false},
        {"blanks around every token", " { \"totalResults\" : 1 ,\n\t\"results\" : [ { \"name\" : \"Lead\" } ] } \r\n",
         false, "Lead"},
        {"blanks kept at both ends of a text", page(R"({"name":"  Lead  ","filename":"tone .syx"})"), false, "  Lead  ",
         "", "tone .syx"},
        {"a negative number beyond 64 bits in a text field", page(R"({"fw":-123456789012345678901234})"), false, "",
         "-123456789012345678901234"},
        {"one below the smallest 64-bit number", page(R"({"fw":-9223372036854775809 })"), false, "",
         "-9223372036854775809"},
        {"two to the 64th", page(R"({"fw":18446744073709551616})"), false, "", "18446744073709551616"},
        {"a negative zero", page(R"({"fw":-0})"), false, "", "-0"},
        {"an exponent as written", page(R"({"fw":1E+2})"), false, "", "1E+2"},
    };
    for (const auto& c : cases)
    {
        // Adds the row's name to any failure in this pass, which spares each check below from
        // repeating it.
        SCOPED_TRACE(c.what);
        const auto reply = ExchangeProtocol::parseSearchReply(c.text, ExchangeKind::preset);
        if (c.refused)
        {
            EXPECT_EQ(reply.failure, "The server's answer could not be read.");
            // A refusal leaves no records, even where the fault follows a complete one, as in the
            // rows that break a later member "x". This differs from a stop, which keeps what was
            // read.
            EXPECT_EQ(reply.list.size(), 0);
            continue;
        }
        EXPECT_EQ(reply.failure, "");
        ASSERT_EQ(reply.list.size(), 1);
        EXPECT_EQ(reply.list[0]->name, juce::String::fromUTF8(c.name));
        EXPECT_EQ(reply.list[0]->fw, c.fw);
        EXPECT_EQ(reply.list[0]->filename, c.filename);
    }
    // The file name with its blank is the one asked for.
    const auto blank = ExchangeProtocol::parseSearchReply(page(R"({"filename":"tone .syx "})"), ExchangeKind::cab);
    ASSERT_EQ(blank.list.size(), 1);
    // Both blanks survive, the one before the dot and the one at the end. Trimming would ask the
    // server for a different file.
    EXPECT_EQ(ExchangeProtocol::downloadPath(ExchangeKind::cab, blank.list[0]->filename), "/cabs/tone%20.syx%20");

    // The count reply alike.
    struct CountCase
    {
        const char* text;
        bool success;
        const char* message;
    } counts[] = {
        {R"({"success":true,"message":" counted "})", true, " counted "},
        {R"({"success":true,"message":"counted"} {"success":false})", false, ""},
        {R"({"success":true,"message":"counted","x":tru})", false, ""},
        {R"({"success":true,"message":"a\qb"})", false, ""},
    };
    for (const auto& c : counts)
    {
        // Both outputs start with values that differ from the expected ones, so a row passes only
        // if the reader writes them. After a refusal the message is empty and does not keep
        // "before" or the "counted" that came ahead of the fault.
        bool success = ! c.success;
        juce::String message = "before";
        ExchangeProtocol::parseCountReply(c.text, success, message);
        EXPECT_EQ(success, c.success) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}
