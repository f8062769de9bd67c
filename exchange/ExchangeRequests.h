#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One item of a result page, read from the reply's result object. A missing
// member reads as empty, false or the new-record value.
struct ExchangeItem
{
    int id = -1;
    juce::String author, name, date;
    int downloads = -1;
    juce::String fw, genre, artist, song, instrument, cabtype;
    bool quillet = false, tonematch = false, live = false;
    juce::String description, filename;

    static ExchangeItem fromVar(const juce::var& object, bool cabs);
};

// The query state one tab keeps between searches.
struct ExchangeTabQuery
{
    juce::String searchType; // "preset" or "cab"
    int itemsPerPage = 15;   // 1 means All
    int pageNumber = 0;      // 0 before the first search
    juce::String sortBy;
    bool isSortedForwards = false;
    juce::String filterText;
};

// What one search asks for; the view fills it from its query state.
struct ExchangeSearch
{
    juce::String terms;
    int field = 1; // as chosen, 1-based
    int setup = 1;
    int productModel = 0;
    ExchangeTabQuery tab;
};

struct ExchangePage
{
    int totalResults = 0;
    juce::var results; // the reply's array, or void after a failure
};

struct ExchangeFile
{
    bool ok = false;
    juce::MemoryBlock data;
    juce::String problem; // why the client refused it
};

// The exchange service as the view uses it. Every call returns at once; its
// answer arrives later on the message thread, answers in the order asked.
// cancel() drops every answer not delivered yet.
class ExchangeRequests
{
public:
    virtual ~ExchangeRequests() = default;

    virtual bool hasHost() const = 0;
    virtual void search(const ExchangeSearch& query, std::function<void(ExchangePage)> onAnswer) = 0;
    // kind 1 preset, 2 cab.
    virtual void download(int kind, const juce::String& fileName, std::function<void(ExchangeFile)> onAnswer) = 0;
    virtual void reportDownload(int kind, int id, std::function<void()> onAnswer) = 0;
    virtual void cancel() = 0;
};

// What the view needs of a result table. The table announces what the user
// did through its change broadcaster; the view reads lastEvent().
class ExchangeResultTable : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum EventCode
    {
        eventSelected = 1,
        eventDoubleClicked = 2,
        // A select the view asks for after a page refresh.
        eventReselected = 3,
        eventSorted = 4,
    };

    struct Event
    {
        int code = 0;
        int row = 0;
        juce::String sortColumn;
        bool forwards = false;
    };

    virtual void setResults(const juce::var& results, int resultCount, int rowCount) = 0;
    virtual int getResultCount() const = 0;
    // First selected row, -1 without one.
    virtual int getSelectedRow() const = 0;
    // Deselects the others and scrolls the row into view.
    virtual void selectRow(int row) = 0;
    // Announces a select of row 0 without changing the selection.
    virtual void postSelectEvent() = 0;
    virtual Event lastEvent() const = 0;
    virtual void scrollToTop() = 0;
    virtual void setHeaderEnabled(bool enabled) = 0;
};
