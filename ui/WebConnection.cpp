/*
 * Carries one web request from address to reply. openRequest walks the redirect chain with a fresh
 * stream per hop, read and readAll pull the body, and finish turns the outcome into a WebReply.
 * The stream pointer and the failure text are guarded by streamLock, while cancellation and the
 * passed deadline are atomic flags that another thread may set. Nothing clears those flags, so an
 * object that was cancelled or ran out of time cannot be used for another request.
 */
#include "ui/WebConnection.h"

namespace
{
// Other 3xx codes, such as 304, are no hop: openRequest reports them as a failing status.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

juce::String redirectTarget(const juce::String& from, const juce::String& location)
{
    // A location such as //host/path names an authority of its own, so it must not be appended to
    // the current one.
    if (location.startsWith("/") && ! location.startsWith("//"))
    {
        const int schemeEnd = from.indexOf("://");
        if (schemeEnd < 0)
            return {};
        // The search starts behind "://", so its slashes are not taken for the start of the path.
        const int pathStart = from.indexOfAnyOf("/?#", schemeEnd + 3);
        return (pathStart < 0 ? from : from.substring(0, pathStart)) + location;
    }
    if (location.contains("://"))
        return location;
    return {};
}

// Ends the request when its deadline passes, whatever it is blocked in.
class WebConnection::Watchdog : private juce::Thread
{
public:
    Watchdog(WebConnection& c, int ms) : juce::Thread("Web deadline"), owner(c), limitMs(ms) { startThread(); }
    // The signal wakes run() at once; without it stopThread would wait out its 2000 ms while the
    // thread sleeps towards the deadline.
    ~Watchdog() override
    {
        done.signal();
        stopThread(2000);
    }

private:
    void run() override
    {
        if (! done.wait(limitMs))
        {
            // Set before cancel(), so whoever sees the cancellation also sees its cause and
            // getFailure names the deadline.
            owner.deadlinePassed = true;
            owner.cancel();
        }
    }

    WebConnection& owner;
    const int limitMs;
    juce::WaitableEvent done{true};
};

WebConnection::WebConnection(const WebServer& s) : server(s) {}

// The watchdog goes first because its thread calls cancel() on this object, and outside the lock
// because cancel() needs that lock to finish.
WebConnection::~WebConnection()
{
    watchdog.reset();
    const juce::ScopedLock sl(streamLock);
    stream.reset();
}

// Keeps the first reason only, and returns false so that callers can return its result directly.
bool WebConnection::fail(const juce::String& why)
{
    const juce::ScopedLock sl(streamLock);
    if (failure.isEmpty())
        failure = why;
    return false;
}

// The flags outrank the stored text: a cancelled connect also records "could not be reached",
// which would mislead the user.
juce::String WebConnection::getFailure() const
{
    const juce::ScopedLock sl(streamLock);
    if (deadlinePassed.load())
        return "The server did not answer in time.";
    if (cancelled.load())
        return "Cancelled.";
    return failure;
}

bool WebConnection::open(const juce::String& address)
{
    return openRequest(address, false, {});
}

bool WebConnection::openPost(const juce::String& address, const juce::String& formBody)
{
    return openRequest(address, true, formBody);
}

bool WebConnection::openRequest(const juce::String& address, bool post, const juce::String& formBody)
{
    if (! server.isUsable())
        return fail(server.whyUnusable());
    // Started once, before the first hop, so one deadline spans all redirects and the body.
    if (watchdog == nullptr && server.getDeadlineMs() > 0)
        watchdog = std::make_unique<Watchdog>(*this, server.getDeadlineMs());
    auto current = address.trim();
    // Hop 0 is the given address and hops 1 to 5 are redirects; a redirect answered on hop 5 is
    // the sixth and ends the loop.
    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        if (cancelled.load())
            return false;
        if (! server.admits(current))
            return fail(hop == 0 ? "The address is not one of the server's." : "The server redirected elsewhere.");
        juce::URL url(current);
        if (post)
            url = url.withPOSTData(formBody);
        auto next = std::make_unique<juce::WebInputStream>(url, post);
        next->withConnectionTimeout(server.getTimeoutMs()).withNumRedirectsToFollow(0);
        // connect() blocks, so it runs through this pointer without the lock; otherwise cancel()
        // could not get in to interrupt it.
        juce::WebInputStream* raw = next.get();
        {
            const juce::ScopedLock sl(streamLock);
            stream = std::move(next);
        }
        // cancel() may arrive between the swap and the connect; it reaches
        // the new stream through the lock either way.
        if (cancelled.load() || ! raw->connect(nullptr))
            return fail("The server could not be reached.");
        statusCode = raw->getStatusCode();
        if (statusCode == 200)
        {
            totalLength = raw->getTotalLength();
            return true;
        }
        // No status at all: no connection, or no secure one, came about.
        if (statusCode == 0)
            return fail("The server could not be reached: no connection, or no secure connection, could be made.");
        if (! isRedirect(statusCode))
            return fail("The server answered with status " + juce::String(statusCode) + ".");
        // Once dropped, the form body stays dropped: a 303 followed by a 307 is repeated as a GET.
        if (statusCode != 307 && statusCode != 308)
            post = false;
        const auto headers = raw->getResponseHeaders();
        juce::String location;
        for (const auto& key : headers.getAllKeys())
            if (key.trim().equalsIgnoreCase("location"))
                location = headers[key].trim();
        current = redirectTarget(current, location);
        if (current.isEmpty())
            return fail("The server redirected elsewhere.");
    }
    return fail("The server redirected too often.");
}

// Errors come back as 0, just like the end of the body; endedWithError tells them apart.
int WebConnection::read(void* dest, int size)
{
    juce::WebInputStream* raw = nullptr;
    {
        const juce::ScopedLock sl(streamLock);
        raw = stream.get();
    }
    if (raw == nullptr || cancelled.load())
        return 0;
    return juce::jmax(0, raw->read(dest, size));
}

void WebConnection::cancel()
{
    cancelled = true;
    const juce::ScopedLock sl(streamLock);
    if (stream != nullptr)
        stream->cancel();
}

bool WebConnection::readAll(juce::MemoryBlock& out, juce::int64 maxBytes)
{
    out.reset();
    if (totalLength > maxBytes)
        return fail("The reply is larger than allowed.");
    char buffer[16384];
    for (;;)
    {
        const int n = read(buffer, (int) sizeof(buffer));
        if (n <= 0)
            break;
        // Checked before appending, so out never exceeds the cap even when no length was
        // announced: with 20000 allowed, 16384 held and 5000 arriving, it fails.
        if ((juce::int64) out.getSize() + n > maxBytes)
        {
            out.reset();
            return fail("The reply is larger than allowed.");
        }
        out.append(buffer, (size_t) n);
    }
    // A connection may close early without an error, so an announced length must match exactly:
    // 600 of 1000 bytes is a failure.
    if (endedWithError() || (totalLength >= 0 && (juce::int64) out.getSize() != totalLength))
    {
        out.reset();
        return fail("The reply was cut short.");
    }
    return true;
}

bool WebConnection::endedWithError() const
{
    const juce::ScopedLock sl(streamLock);
    return cancelled.load() || stream == nullptr || stream->isError();
}

WebReply WebConnection::finish(bool opened, juce::int64 maxBytes)
{
    WebReply reply;
    reply.ok = opened && readAll(reply.body, maxBytes);
    reply.status = statusCode;
    if (! reply.ok)
    {
        reply.body.reset();
        reply.failure = getFailure();
        if (reply.failure.isEmpty())
            reply.failure = "The request failed.";
    }
    // The deadline ends with the reply and cannot fire on a finished request.
    watchdog.reset();
    return reply;
}

WebReply WebConnection::fetch(const juce::String& address, juce::int64 maxBytes)
{
    return finish(open(address), maxBytes);
}

WebReply WebConnection::fetchPost(const juce::String& address, const juce::String& formBody, juce::int64 maxBytes)
{
    return finish(openPost(address, formBody), maxBytes);
}
