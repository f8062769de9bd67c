#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

// Which tab a request is for; also the index of the tab.
enum class ExchangeKind
{
    preset = 0,
    cab = 1
};

// One item of a search reply. A new record reads as "nothing known".
struct ExchangeResult
{
    int id = -1;
    juce::String author, name, date;
    int downloads = -1;
    juce::String fw, genre, artist, song, instrument, cabtype;
    bool quillet = false, tonematch = false, live = false;
    juce::String description, filename;

    // The field a result key names, as a value of its own type (int, text or
    // bool); void for a key the record has no field for.
    juce::var field(const juce::Identifier& key) const;
};

// The query state of one tab.
struct ExchangeTabQuery
{
    juce::String searchType{"preset"}; // "preset" or "cab"
    int itemsPerPage = 15;             // 15, 30, 50, 100, 200; 1 means All
    int pageNumber = 0;                // 1-based; 0 before the first search
    juce::String sortBy;               // a result key; empty: no sort chosen
    bool isSortedForwards = false;
    juce::String filterText;
};

// Everything one search sends.
struct ExchangeSearchRequest
{
    juce::String terms;
    int field = 1;   // 1..6 as chosen (1 All Fields)
    int setup = 1;   // 1..8 as chosen (1 All Setups)
    int product = 0; // from productCode
    ExchangeTabQuery query;
};

// A search reply as the tab takes it: the total and one record per result.
struct ExchangeSearchReply
{
    int totalPages = 0;
    int totalResults = 0;
    juce::OwnedArray<ExchangeResult> list;
    // Set when the request failed; the tab then reads as empty.
    juce::String failure;
};

// A downloaded item: the file's bytes when ok, else why not.
struct ExchangeDownload
{
    bool ok = false;
    juce::MemoryBlock data;
    juce::String fileName;
    juce::String failure;
};

// The exchange's three requests as text: forms, paths and replies. No I/O.
class ExchangeProtocol
{
public:
    using FormPairs = std::vector<std::pair<juce::String, juce::String>>;

    static constexpr const char* searchPath = "/morvik-edit/search2.php";
    static constexpr const char* countPath = "/morvik-edit/dl-count.php";

    // Caps of one reply.
    static constexpr juce::int64 maxSearchReplyBytes = (juce::int64) 4 * 1024 * 1024;
    static constexpr juce::int64 maxDownloadBytes = (juce::int64) 1024 * 1024;
    static constexpr juce::int64 maxCountReplyBytes = 64 * 1024;
    // What a reply may hold: levels of nesting, and results, room for a page
    // of several thousand from a server that ignores the page size. A reply
    // beyond either is refused whole.
    static constexpr int maxReplyDepth = 64;
    static constexpr int maxReplyResults = 20000;

    static juce::String searchTypeOf(ExchangeKind kind) { return kind == ExchangeKind::cab ? "cab" : "preset"; }

    // The search form's pairs in their order: sortBy and isSortedForwards
    // both or neither, filterText last and only when not empty.
    static FormPairs searchPairs(const ExchangeSearchRequest& request);
    // key=value joined by "&", every key and value form-encoded.
    static juce::String encodeForm(const FormPairs& pairs);
    static juce::String searchForm(const ExchangeSearchRequest& request) { return encodeForm(searchPairs(request)); }
    // Empty for an id below 0: such an item is not counted.
    static juce::String countForm(int id, ExchangeKind kind);

    // application/x-www-form-urlencoded: letters, digits and "*-._" as they
    // are, a blank as "+", everything else as %XX of its UTF-8 bytes.
    static juce::String formEncode(const juce::String& value);

    // A server file name that may become one path segment: not empty, no
    // "/", "\\", "..", control characters.
    static bool isSafeFileName(const juce::String& fileName);
    // "/presets/" or "/cabs/" + the name as one percent-encoded segment;
    // empty when the name is refused.
    static juce::String downloadPath(ExchangeKind kind, const juce::String& fileName);

    // A reply that is no JSON object reads as empty with the failure set; one
    // that lacks members reads as 0, "" or false; a total of 0 empties the
    // result set whatever came with it. A number the window needs that does
    // not fit an int is not known: a result's id or downloads read as -1, a
    // total refuses the reply. Members the window has no use for are stepped
    // over whatever they hold, within the depth above.
    // stop, when given, is asked before each result; once it says so the
    // reading ends with what it has.
    static ExchangeSearchReply parseSearchReply(const juce::String& text, ExchangeKind kind,
                                                const std::function<bool()>& stop = {});
    // The count reply's two members; nothing depends on them.
    static void parseCountReply(const juce::String& text, bool& success, juce::String& message);

    // The framework's conversions of a value (missing: 0, false; a text read
    // up to its first non-digit), held to the int range where the
    // framework's own would overflow.
    static int toInt(const juce::var& value);
    static bool toBool(const juce::var& value);

    // The "product" value for the device's model id on a tab.
    static int productCode(int modelId, ExchangeKind kind);

    // Empty when the downloaded file is what the tab expects (one preset, or
    // one cab) for a model the unit accepts; else why not, for the user.
    static juce::String checkDownload(const juce::MemoryBlock& file, ExchangeKind kind);
};
