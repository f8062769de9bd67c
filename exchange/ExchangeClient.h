#pragma once

#include "exchange/ExchangeProtocol.h"
#include "ui/WebRequestQueue.h"

#include <functional>
#include <memory>

// The exchange's requests on its server. They run off the message thread, one
// at a time, and so does the reading of their replies (a search reply may
// hold thousands of rows); the answers come back on the message thread in the
// order asked. cancelAll() (closing the window) ends the running one and drops
// the rest without calling back.
class ExchangeClient
{
public:
    // The server from the EXCHANGE_HOST setting (host[:port]).
    explicit ExchangeClient(const juce::String& hostSetting);
    explicit ExchangeClient(const WebServer& server);
    ~ExchangeClient();

    void setHost(const juce::String& hostSetting);
    // False until a host is set: nothing is sent and every request fails at once.
    bool hasServer() const;

    // A failed search reads as total 0 with the failure set; so does a reply
    // that cannot be read.
    void search(const ExchangeSearchRequest& request, ExchangeKind kind,
                std::function<void(ExchangeSearchReply&)> done);
    // The item's file, checked before it is handed over.
    void download(ExchangeKind kind, const juce::String& fileName, std::function<void(ExchangeDownload&)> done);
    // Tells the server an item was downloaded; ids below 0 are not sent.
    void reportDownload(ExchangeKind kind, int id, std::function<void(bool success)> done = {});

    void cancelAll();
    bool isBusy() const;
    // From when a reply has arrived until what was read of it is delivered.
    bool isReadingReplies() const;

private:
    struct Readers;
    // Reads a reply on the readers' thread and delivers what read made of it
    // on the message thread, unless cancelled meanwhile.
    template <class Result>
    WebRequestQueue::Done readThenDeliver(std::function<Result(WebReply&)> read, std::function<void(Result&)> done);

    WebRequestQueue queue;
    std::shared_ptr<Readers> readers;
    std::unique_ptr<juce::ThreadPool> pool;
};
