#pragma once

#include "exchange/ExchangeClient.h"
#include "MessagePump.h"
#include "sim/ExchangeStandIn.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

// The server a test talks to: the stand-in's address, with a deadline short
// enough that a stall ends quickly.
struct TestWebServer : WebServer
{
    TestWebServer(const juce::String& scheme, const juce::String& host, int port, int timeoutMs = 2000,
                  int deadlineMs = 1500, juce::int64 maxBytes = defaultMaxInstallerBytes)
        : WebServer(scheme, host, port, timeoutMs, maxBytes, deadlineMs)
    {
    }
};

// The stand-in on a free loopback port and a client of it.
struct ExchangeRig
{
    explicit ExchangeRig(int deadlineMs = 1500, int timeoutMs = 2000)
        : client(WebServer::fromHostSetting(standIn.hostSetting(), timeoutMs, deadlineMs))
    {
        EXPECT_TRUE(standIn.isListening());
    }

    // The client's own deadline ends every request; the wait here only
    // bounds a machine that is slow, and a late reply lands in shared state.
    static constexpr int replyWaitMs = 30000;

    ExchangeSearchReply search(const ExchangeSearchRequest& request, ExchangeKind kind)
    {
        struct State
        {
            ExchangeSearchReply out;
            bool done = false;
        };
        auto state = std::make_shared<State>();
        client.search(request, kind,
                      [state](ExchangeSearchReply& reply)
                      {
                          auto& out = state->out;
                          out.totalPages = reply.totalPages;
                          out.totalResults = reply.totalResults;
                          out.list.swapWith(reply.list);
                          out.failure = reply.failure;
                          state->done = true;
                      });
        EXPECT_TRUE(pumpUntil([state] { return state->done; }, replyWaitMs));
        return std::move(state->out);
    }

    ExchangeDownload download(ExchangeKind kind, const juce::String& name)
    {
        struct State
        {
            ExchangeDownload out;
            bool done = false;
        };
        auto state = std::make_shared<State>();
        client.download(kind, name,
                        [state](ExchangeDownload& d)
                        {
                            auto& out = state->out;
                            out.ok = d.ok;
                            if (! d.data.isEmpty()) // copying an empty block reads from null
                                out.data = d.data;
                            out.fileName = d.fileName;
                            out.failure = d.failure;
                            state->done = true;
                        });
        EXPECT_TRUE(pumpUntil([state] { return state->done; }, replyWaitMs));
        return std::move(state->out);
    }

    static ExchangeSearchRequest firstSearch(ExchangeKind kind, const juce::String& terms = {})
    {
        ExchangeSearchRequest r;
        r.terms = terms;
        r.product = 4;
        r.query.searchType = ExchangeProtocol::searchTypeOf(kind);
        r.query.pageNumber = 1;
        return r;
    }

    ExchangeStandIn standIn;
    ExchangeClient client;
};
