#pragma once

#include <juce_core/juce_core.h>

// Where the update check may fetch from: one scheme, one host, one port.
// The program builds only the https form from its settings; a plain-http
// server exists only for tests, which build one through the protected
// constructor. Every address the check meets (feed, notes, installer, each
// redirect) must be admitted here before a byte is sent.
class UpdateServer
{
public:
    virtual ~UpdateServer() = default;

    // https://host on the default port. An empty host or one with anything
    // but letters, digits, dots and hyphens admits nothing.
    static UpdateServer secure(const juce::String& host);

    bool admits(const juce::String& address) const;
    // scheme://host[:port] + path (path starts with "/").
    juce::String addressOf(const juce::String& path) const;

    int getTimeoutMs() const { return timeoutMs; }
    juce::int64 getMaxInstallerBytes() const { return maxInstallerBytes; }

    static constexpr int defaultTimeoutMs = 15000;
    static constexpr juce::int64 defaultMaxInstallerBytes = (juce::int64) 512 * 1024 * 1024;

protected:
    UpdateServer(juce::String scheme, juce::String host, int port, int timeoutMs, juce::int64 maxInstallerBytes);

private:
    juce::String scheme, host;
    int port = 0;
    int timeoutMs = defaultTimeoutMs;
    juce::int64 maxInstallerBytes = defaultMaxInstallerBytes;
};

// The server the update check uses: the one a test installed, else the
// https server named by the settings.
UpdateServer currentUpdateServer(const juce::String& hostSetting);

// Installs a server for the scope of this object (tests).
class ScopedUpdateServer
{
public:
    explicit ScopedUpdateServer(const UpdateServer& replacement);
    ~ScopedUpdateServer();

    ScopedUpdateServer(const ScopedUpdateServer&) = delete;
    ScopedUpdateServer& operator=(const ScopedUpdateServer&) = delete;

private:
    const UpdateServer* previous;
};
