#pragma once

#include "exchange/ExchangeClient.h"
#include "MessagePump.h"
#include "sim/ExchangeStandIn.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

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

    ExchangeSearchReply search(const ExchangeSearchRequest& request, ExchangeKind kind)
    {
        ExchangeSearchReply out;
        bool done = false;
        client.search(request, kind,
                      [&](ExchangeSearchReply& reply)
                      {
                          out.totalPages = reply.totalPages;
                          out.totalResults = reply.totalResults;
                          out.results = reply.results;
                          out.list.swapWith(reply.list);
                          out.failure = reply.failure;
                          done = true;
                      });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return out;
    }

    ExchangeDownload download(ExchangeKind kind, const juce::String& name)
    {
        ExchangeDownload out;
        bool done = false;
        client.download(kind, name,
                        [&](ExchangeDownload& d)
                        {
                            out.ok = d.ok;
                            if (! d.data.isEmpty()) // copying an empty block reads from null
                                out.data = d.data;
                            out.fileName = d.fileName;
                            out.failure = d.failure;
                            done = true;
                        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return out;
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
