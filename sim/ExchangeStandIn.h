#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

// A stand-in for the online exchange on 127.0.0.1: it answers the search, the
// download and the download count the way the editor expects the real
// service to, from content written at start by seeded code (presets of both
// unit models, cab dumps, an index of names, authors, dates, genres, setups
// and download counts). It keeps state (download counts), logs every request
// and can be told to misbehave, one fault at a time. One connection at a time.
class ExchangeStandIn : private juce::Thread
{
public:
    enum class Fault
    {
        none,
        emptyObject,          // search and count answer "{}"
        notJson,              // search answers text that is no JSON
        totalWithoutResults,  // a positive total, no "results"
        zeroTotalWithResults, // total 0, results present
        missingKeys,          // result objects with only "id" and "name"
        nonObjectElements,    // "results" holds numbers and texts
        moreThanPage,         // every match, whatever the page size
        notFoundHtml,         // 404 with an HTML page, for every request
        serverErrorHtml,      // 500 with an HTML page, for every request
        emptyOk,              // 200 with an empty body
        stall,                // no answer until the stand-in goes
        trickle,              // the right answer, one byte every 50 ms
        redirectToHttps,      // 302 to the same place over another scheme
        redirectToOtherHost,  // 302 to another host
        redirectSameHost,     // 302 to the same address on the same server (followed once)
        hostileFileNames,     // results name files with "/", "..", "\\", controls
        overCap,              // a reply larger than the client's caps
        overCapUnannounced,   // the same without a length, ended by closing
        hugePage,             // 12,000 results in one page, just within the search cap
        resultFlood,          // 1.4 million results of one digit each, within the search cap
        memberFlood,          // one object of 131,071 distinct member names, within the search cap
    };

    struct Item
    {
        int id = 0;
        bool isCab = false;
        int model = 5;
        int product = 4;
        int setup = 1; // as a search sends it: 1 Direct/FRFR .. 7 Other
        juce::String name, author, date, genre, artist, song, instrument, description, filename, fw, cabtype;
        bool tonematch = false, quillet = false, live = false;
        int downloads = 0;
    };

    struct LoggedRequest
    {
        juce::String method, path, body;
    };

    static constexpr int hugePageRows = 12000;

    // port 0 chooses a free one.
    explicit ExchangeStandIn(int port = 0, juce::int64 seed = 41);
    ~ExchangeStandIn() override;

    bool isListening() const { return getPort() > 0; }
    int getPort() const { return listener.getBoundPort(); }
    // host:port, as the EXCHANGE_HOST setting takes it.
    juce::String hostSetting() const { return "127.0.0.1:" + juce::String(getPort()); }

    void setFault(Fault f);
    std::vector<LoggedRequest> getLog() const;
    void clearLog();
    // Called on the stand-in's thread with each request as it is logged.
    void setOnRequest(std::function<void(const LoggedRequest&)> callback);

    std::vector<Item> getItems() const;
    // The file the stand-in serves under that name, empty when none.
    juce::MemoryBlock fileNamed(bool cab, const juce::String& fileName) const;

    // What a search form asks for, as the stand-in answers it.
    juce::String searchReply(const juce::StringPairArray& form) const;

    static juce::StringPairArray parseForm(const juce::String& body);
    static juce::String percentDecode(const juce::String& text, bool plusIsBlank);

private:
    struct Answer
    {
        int status = 200;
        std::string body;
        juce::String contentType{"application/json"};
        juce::String location;
    };

    void run() override;
    void handle(juce::StreamingSocket& client);
    Answer answer(const LoggedRequest& request);
    void writeContent(juce::int64 seed);
    bool send(juce::StreamingSocket& s, const char* data, int size, int chunk);

    juce::StreamingSocket listener;
    juce::WaitableEvent release{true};
    mutable juce::CriticalSection lock;
    std::vector<Item> items;
    std::map<juce::String, juce::MemoryBlock> presetFiles, cabFiles;
    std::vector<LoggedRequest> log;
    Fault fault = Fault::none;
    std::function<void(const LoggedRequest&)> onRequest;
};
