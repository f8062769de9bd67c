#pragma once

#include <juce_core/juce_core.h>

// The one server the program may talk to for a purpose (the update check, the
// exchange): one scheme, one host, one port. Every address a request meets
// (the first one and each redirect) must be admitted here before a byte is
// sent. The program speaks https to every host, with the network library's
// peer and host verification; plain http is admitted only for a loopback host
// (the stand-in exchange and the tests). No setting turns either rule off.
class WebServer
{
public:
    virtual ~WebServer() = default;

    // https://host on the default port. An empty host or one with anything
    // but letters, digits, dots and hyphens admits nothing. A reserved
    // .invalid name stays the server's name (addresses are built on it) but
    // admits nothing either, so no lookup is ever made for it.
    static WebServer secure(const juce::String& host);

    // "host" or "host:port" from a setting: https, or http when the host is a
    // loopback one. Anything else admits nothing.
    static WebServer fromHostSetting(const juce::String& hostAndPort, int timeoutMs = defaultTimeoutMs,
                                     int deadlineMs = defaultDeadlineMs);

    // 127.0.0.0/8, ::1 or localhost.
    static bool isLoopbackHost(const juce::String& host);

    bool admits(const juce::String& address) const;
    // False when the server admits nothing (no host, or a reserved one):
    // callers skip the request.
    bool isUsable() const { return host.isNotEmpty() && ! reserved; }
    // Why the server admits nothing, in words the user can be shown; empty
    // when it is usable.
    juce::String whyUnusable() const;
    // scheme://host[:port] + path (path starts with "/").
    juce::String addressOf(const juce::String& path) const;

    // The connect time-out, and the whole request's deadline (0: none).
    int getTimeoutMs() const { return timeoutMs; }
    int getDeadlineMs() const { return deadlineMs; }
    juce::int64 getMaxInstallerBytes() const { return maxInstallerBytes; }

    static constexpr int defaultTimeoutMs = 15000;
    static constexpr int defaultDeadlineMs = 10000;
    static constexpr juce::int64 defaultMaxInstallerBytes = (juce::int64) 512 * 1024 * 1024;

protected:
    WebServer(juce::String scheme, juce::String host, int port, int timeoutMs, juce::int64 maxInstallerBytes,
              int deadlineMs = 0);

private:
    juce::String scheme, host;
    bool reserved = false;
    int port = 0;
    int timeoutMs = defaultTimeoutMs;
    juce::int64 maxInstallerBytes = defaultMaxInstallerBytes;
    int deadlineMs = 0;
};

// The server the update check uses: the one a test installed, else the
// https server named by the settings.
WebServer currentUpdateServer(const juce::String& hostSetting);

// Installs an update server for the scope of this object (tests).
class ScopedUpdateServer
{
public:
    explicit ScopedUpdateServer(const WebServer& replacement);
    ~ScopedUpdateServer();

    ScopedUpdateServer(const ScopedUpdateServer&) = delete;
    ScopedUpdateServer& operator=(const ScopedUpdateServer&) = delete;

private:
    const WebServer* previous;
};
