#pragma once

#include "app/UpdateServer.h"

#include <atomic>
#include <memory>

// One GET from the update server. Redirects are followed here, not by the
// network library, so that every hop is checked against the server before
// it is requested; anything the server does not admit, a sixth redirect or a
// status other than 200 counts as unreachable. Reads time out (the server's
// time-out), and cancel() from any thread ends a connect or read in progress.
class UpdateConnection
{
public:
    explicit UpdateConnection(const UpdateServer& server);
    ~UpdateConnection();

    bool open(const juce::String& address);
    // -1 when the server did not announce it.
    juce::int64 getTotalLength() const { return totalLength; }
    // Up to size bytes; fewer only at the end, on a time-out or when cancelled.
    int read(void* dest, int size);
    void cancel();
    bool isCancelled() const { return cancelled.load(); }

    // The whole body, at most maxBytes (announced or not). False when
    // unreachable, cut short, larger, or cancelled.
    bool readAll(juce::MemoryBlock& out, juce::int64 maxBytes);

    // After the last read: the transfer stopped on an error or time-out
    // rather than at its end.
    bool endedWithError() const;

    static constexpr int maxRedirects = 5;

private:
    const UpdateServer server;
    mutable juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
    std::atomic<bool> cancelled{false};
    juce::int64 totalLength = -1;
};
