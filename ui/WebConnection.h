#pragma once

#include "ui/WebServer.h"

#include <atomic>
#include <memory>

// What one request came to: the status, the body (within its cap) and, when
// it failed, why, in words the user can be shown.
struct WebReply
{
    bool ok = false;
    int status = 0;
    juce::MemoryBlock body;
    juce::String failure;
};

// Where a redirect from the address from goes: an absolute Location, or a
// path on the same scheme and authority; empty for any other form.
juce::String redirectTarget(const juce::String& from, const juce::String& location);

// One request to a WebServer. Redirects are followed here, not by the network
// library, so that every hop is checked against the server before it is
// requested; anything the server does not admit, a sixth redirect or a status
// other than 200 fails. The connect has the server's time-out, the whole
// request its deadline (a stalled or trickling server is cut off), and
// cancel() from any thread ends a connect or read in progress.
class WebConnection
{
public:
    explicit WebConnection(const WebServer& server);
    ~WebConnection();

    bool open(const juce::String& address);
    // A POST of a form body (application/x-www-form-urlencoded). A 307 or 308
    // repeats the POST at the new address; the other redirects turn it into a GET.
    bool openPost(const juce::String& address, const juce::String& formBody);

    // -1 when the server did not announce it.
    juce::int64 getTotalLength() const { return totalLength; }
    // The last status the server answered with; 0 when none came.
    int getStatusCode() const { return statusCode; }
    // Up to size bytes; fewer only at the end, on a time-out or when cancelled.
    int read(void* dest, int size);
    void cancel();
    bool isCancelled() const { return cancelled.load(); }
    bool hasPassedDeadline() const { return deadlinePassed.load(); }

    // The whole body, at most maxBytes (announced or not). False when
    // unreachable, cut short, larger, or cancelled.
    bool readAll(juce::MemoryBlock& out, juce::int64 maxBytes);

    // After the last read: the transfer stopped on an error or time-out
    // rather than at its end.
    bool endedWithError() const;

    // Why the request failed, for the user; empty while nothing failed.
    juce::String getFailure() const;

    // open or openPost, then readAll, as one reply.
    WebReply fetch(const juce::String& address, juce::int64 maxBytes);
    WebReply fetchPost(const juce::String& address, const juce::String& formBody, juce::int64 maxBytes);

    static constexpr int maxRedirects = 5;

private:
    class Watchdog;
    bool openRequest(const juce::String& address, bool post, const juce::String& formBody);
    bool fail(const juce::String& why);
    WebReply finish(bool opened, juce::int64 maxBytes);

    const WebServer server;
    mutable juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::unique_ptr<Watchdog> watchdog;
    std::atomic<bool> cancelled{false}, deadlinePassed{false};
    juce::int64 totalLength = -1;
    int statusCode = 0;
    juce::String failure;
};
