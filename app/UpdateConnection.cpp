/*
 * Fetches one address as a chain of hops. open() connects a fresh stream for each hop and either
 * settles on a 200 or takes the next address from the Location header; read() and readAll() then
 * draw from the stream the last hop left, so open() has to succeed first. The lock covers the
 * stream pointer but not the blocking connect and read, which lets cancel() reach a stream another
 * thread is waiting on.
 */
#include "app/UpdateConnection.h"

namespace
{
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// An absolute address, or a path on the same scheme and authority; any
// other form of Location is refused.
juce::String redirectTarget(const juce::String& from, const juce::String& location)
{
    // "//other/path" would name a different authority, so it is kept out of this branch and,
    // having no "://", ends as an empty result.
    if (location.startsWith("/") && ! location.startsWith("//"))
    {
        const int schemeEnd = from.indexOf("://");
        if (schemeEnd < 0)
            return {};
        const int pathStart = from.indexOfAnyOf("/?#", schemeEnd + 3);
        return (pathStart < 0 ? from : from.substring(0, pathStart)) + location;
    }
    if (location.contains("://"))
        return location;
    return {};
}
} // namespace

UpdateConnection::UpdateConnection(const UpdateServer& s) : server(s) {}

UpdateConnection::~UpdateConnection()
{
    const juce::ScopedLock sl(streamLock);
    stream.reset();
}

bool UpdateConnection::open(const juce::String& address)
{
    auto current = address.trim();
    // Hop 0 is the address asked for, so five redirects mean up to six requests.
    for (int hop = 0; hop <= maxRedirects; ++hop)
    {
        if (cancelled.load() || ! server.admits(current))
            return false;
        auto next = std::make_unique<juce::WebInputStream>(juce::URL(current), false);
        next->withConnectionTimeout(server.getTimeoutMs()).withNumRedirectsToFollow(0);
        juce::WebInputStream* raw = next.get();
        {
            const juce::ScopedLock sl(streamLock);
            stream = std::move(next);
        }
        // cancel() may arrive between the swap and the connect; it reaches
        // the new stream through the lock either way.
        if (cancelled.load() || ! raw->connect(nullptr))
            return false;
        const int status = raw->getStatusCode();
        if (status == 200)
        {
            totalLength = raw->getTotalLength();
            return true;
        }
        if (! isRedirect(status))
            return false;
        const auto headers = raw->getResponseHeaders();
        juce::String location;
        for (const auto& key : headers.getAllKeys())
            if (key.trim().equalsIgnoreCase("location"))
                location = headers[key].trim();
        // A redirect without a Location header leaves the text empty, which comes back empty and
        // ends the attempt.
        current = redirectTarget(current, location);
        if (current.isEmpty())
            return false;
    }
    return false;
}

int UpdateConnection::read(void* dest, int size)
{
    juce::WebInputStream* raw = nullptr;
    {
        const juce::ScopedLock sl(streamLock);
        raw = stream.get();
    }
    if (raw == nullptr || cancelled.load())
        return 0;
    // An error's negative result becomes 0 here, so callers need endedWithError() to tell a
    // failure from the end.
    return juce::jmax(0, raw->read(dest, size));
}

void UpdateConnection::cancel()
{
    // The flag is set before the lock is taken, so a stream swapped in afterwards is caught by
    // open()'s check before it connects.
    cancelled = true;
    const juce::ScopedLock sl(streamLock);
    if (stream != nullptr)
        stream->cancel();
}

bool UpdateConnection::readAll(juce::MemoryBlock& out, juce::int64 maxBytes)
{
    out.reset();
    // An unannounced length is -1 and passes; the running check in the loop then enforces the
    // limit.
    if (totalLength > maxBytes)
        return false;
    char buffer[8192];
    for (;;)
    {
        const int n = read(buffer, (int) sizeof(buffer));
        if (n <= 0)
            break;
        if ((juce::int64) out.getSize() + n > maxBytes)
            return false;
        out.append(buffer, (size_t) n);
    }
    if (endedWithError())
        return false;
    // With 1000 bytes announced, a body of 900 is refused; out may hold a partial body whenever
    // this returns false.
    return totalLength < 0 || (juce::int64) out.getSize() == totalLength;
}

bool UpdateConnection::endedWithError() const
{
    const juce::ScopedLock sl(streamLock);
    return cancelled.load() || stream == nullptr || stream->isError();
}
