#pragma once

#include "exchange/ExchangeProtocol.h"
#include "widgets/WidgetEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ExchangeClient;

// The exchange service as the view uses it. Every call returns at once; its
// answer arrives later on the message thread, answers in the order asked.
// cancel() drops every answer not delivered yet.
class ExchangeRequests
{
public:
    virtual ~ExchangeRequests() = default;

    virtual bool hasHost() const = 0;
    virtual void search(const ExchangeSearchRequest& request, ExchangeKind kind,
                        std::function<void(ExchangeSearchReply&)> onAnswer) = 0;
    virtual void download(ExchangeKind kind, const juce::String& fileName,
                          std::function<void(ExchangeDownload&)> onAnswer) = 0;
    virtual void reportDownload(ExchangeKind kind, int id, std::function<void(bool success)> onAnswer) = 0;
    virtual void cancel() = 0;

    // The service on the exchange server, through the client.
    static std::unique_ptr<ExchangeRequests> onServer(ExchangeClient& client);
    // The same with a client of its own for the EXCHANGE_HOST setting.
    static std::unique_ptr<ExchangeRequests> forHost(const juce::String& hostSetting);
};

// What the view needs of a result table. What the user did reaches the
// view's callback as an event.
class ExchangeResultTable : public juce::Component
{
public:
    enum EventCode
    {
        eventNone = 0,
        eventSelected = 1,
        eventDoubleClicked = 2,
        // A select the view asks for after a page refresh.
        eventReselected = 3,
        eventSorted = 4,
    };

    struct Event
    {
        EventCode code = eventNone;
        int row = 0;
        juce::String sortColumn;
        bool forwards = false;
    };

    // The page's records, shown as they are now; at least rowCount rows.
    virtual void setResults(const juce::OwnedArray<ExchangeResult>& results, int rowCount) = 0;
    virtual int getResultCount() const = 0;
    // First selected row, -1 without one.
    virtual int getSelectedRow() const = 0;
    // Deselects the others and scrolls the row into view.
    virtual void selectRow(int row) = 0;
    // Leaves no row selected.
    virtual void clearSelection() = 0;
    virtual void scrollToTop() = 0;
    virtual void setHeaderEnabled(bool enabled) = 0;

    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }

protected:
    // After the call that caused it, a newer event replacing one not yet heard.
    void postEvent(const Event& event) { events.post(event); }
    // Heard in this call.
    void sendEvent(const Event& event) { events.send(event); }

private:
    WidgetEvent<Event> events;
};
