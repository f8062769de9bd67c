#pragma once

#include "requests/RequestTable.h"

#include <juce_events/juce_events.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// Where a request is when the engine tells its listeners.
enum class RequestPhase
{
    none,       // a code no request posts
    begin,      // its begin step ran
    end,        // its complete step ran
    stopped,    // it timed out (reported) or was cancelled after its begin
    pasteBegin, // "XY Clipboard" begins a paste run
    pasteEnd    // "XY Clipboard" ends a paste run
};

// Names no single request: a stop notice that covers several cancelled
// requests, or a code no request posts.
constexpr RequestId anyRequest = requestCount;

// One notification of the request engine, by name. Underneath, the engine
// still posts the numeric codes of the request table.
struct RequestEvent
{
    RequestId request = anyRequest;
    RequestPhase phase = RequestPhase::none;
    bool busyChanged = false;
    bool busy = false;
    // The run token of the request run that posted it; 0 when not one run.
    uint32_t run = 0;

    bool is(RequestId id, RequestPhase p) const { return request == id && phase == p; }
};

// A code read back as an event. Some requests share a code; when the caller
// does not know which request posted it (postedBy == anyRequest), the one
// with the lowest id stands for them.
RequestEvent requestEventFromCode(int32_t code, bool busyChanged, bool busy, RequestId postedBy = anyRequest,
                                  uint32_t run = 0);
// The code the engine posts for an event; 0 for RequestPhase::none.
int32_t codeOfRequestEvent(const RequestEvent& event);

// Hears every notification of a PresetManager (addRequestEventListener), at
// the moment and in the order its change listeners do: synchronously, the
// most recently added first, interleaved with them.
class RequestEventListener
{
public:
    RequestEventListener() = default;
    virtual ~RequestEventListener() = default;

    virtual void requestEvent(const RequestEvent& event) = 0;

private:
    friend class PresetManager;

    // The engine's one list of listeners is its change-listener list; this
    // stands in it for the event listener, so the order stays one order.
    struct Relay : juce::ChangeListener
    {
        explicit Relay(RequestEventListener& l) : owner(l) {}
        void changeListenerCallback(juce::ChangeBroadcaster* source) override;
        RequestEventListener& owner;
    };
    Relay relay{*this};

    JUCE_DECLARE_NON_COPYABLE(RequestEventListener)
};

// A set of requests a table row answers to; RequestSet::all() also takes
// events that name no single request.
class RequestSet
{
public:
    RequestSet(RequestId id) { add(id); } // NOLINT: a row names one request the short way
    RequestSet(std::initializer_list<RequestId> ids)
    {
        for (auto id : ids)
            add(id);
    }
    static RequestSet all()
    {
        RequestSet s{};
        s.everything = true;
        return s;
    }
    // Every named request except these.
    static RequestSet allBut(std::initializer_list<RequestId> ids)
    {
        RequestSet s{};
        s.bits.set();
        for (auto id : ids)
            if (id >= 0 && id < requestCount)
                s.bits.reset((size_t) id);
        return s;
    }

    // Every named request outside the set.
    static RequestSet allBut(const RequestSet& set)
    {
        RequestSet s{};
        if (! set.everything)
            s.bits = ~set.bits;
        return s;
    }
    RequestSet with(std::initializer_list<RequestId> ids) const
    {
        auto s = *this;
        for (auto id : ids)
            s.add(id);
        return s;
    }
    RequestSet without(std::initializer_list<RequestId> ids) const
    {
        auto s = *this;
        for (auto id : ids)
            if (id >= 0 && id < requestCount)
                s.bits.reset((size_t) id);
        return s;
    }

    bool contains(RequestId id) const { return everything || (id >= 0 && id < requestCount && bits.test((size_t) id)); }

private:
    void add(RequestId id)
    {
        if (id == anyRequest)
            everything = true;
        else if (id >= 0 && id < requestCount)
            bits.set((size_t) id);
    }

    std::bitset<requestCount> bits;
    bool everything = false;
};

// The polls, the parameter and modifier edits, the layout requests and the
// cab-name refresh and import: the user works on while they run, so the
// commands stay as they are through their begin and end. (The table's quiet
// flag is another thing: it only keeps the progress overlay away.)
const RequestSet& quietRequests();

// A pane's answers to request events, one row per {requests, phase}. The rows
// of one table are meant to be disjoint, as the cases of a switch are;
// dispatch runs the first row that matches.
class RequestEventTable
{
public:
    struct Row
    {
        RequestSet requests;
        RequestPhase phase;
        std::function<void()> action;
    };

    RequestEventTable() = default;
    RequestEventTable(std::initializer_list<Row> rows) : rowList(rows) {}

    void add(Row row) { rowList.push_back(std::move(row)); }

    // The index of the first row that matches, or -1.
    int find(const RequestEvent& event) const;
    // Runs the first matching row; false when none matches.
    bool dispatch(const RequestEvent& event) const;

    int size() const { return (int) rowList.size(); }

private:
    std::vector<Row> rowList;
};
