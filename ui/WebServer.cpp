/*
 * Decides which addresses a request may go to. The factories turn a host name or setting into a
 * scheme, host and port, emptying the host when the input is malformed; admits() then takes an
 * address apart and compares those three parts, and addressOf() builds addresses from them. An
 * empty or reserved host makes the server unusable instead of raising an error. The update server
 * can be replaced for a scope through one static pointer.
 */
#include "ui/WebServer.h"

namespace
{
// Returned by reference so that ScopedUpdateServer can assign through it; null means no
// replacement is installed.
const WebServer*& installedServer()
{
    static const WebServer* server = nullptr;
    return server;
}

bool isHostName(const juce::String& host)
{
    return host.isNotEmpty() && host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") &&
           ! host.startsWithChar('.') && ! host.startsWithChar('-');
}

// The reserved .invalid names stand for "not set": the server keeps the name
// but admits nothing, so the resolver never sees it.
bool isReservedName(const juce::String& host)
{
    const auto lower = host.toLowerCase();
    // The form with a trailing dot is the same name written fully qualified.
    return lower == "invalid" || lower.endsWith(".invalid") || lower.endsWith(".invalid.");
}

int defaultPortOf(const juce::String& scheme)
{
    // An unknown scheme gives -1, which matches no real port.
    return scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
}
} // namespace

// reserved is worked out from the member host, which is declared before it and so already holds
// the moved name.
WebServer::WebServer(juce::String s, juce::String h, int p, int timeout, juce::int64 maxBytes, int deadline)
    : scheme(std::move(s)), host(std::move(h)), reserved(isReservedName(host)), port(p), timeoutMs(timeout),
      maxInstallerBytes(maxBytes), deadlineMs(deadline)
{
}

juce::String WebServer::whyUnusable() const
{
    if (host.isEmpty())
        return "No server is set.";
    if (reserved)
        return "No server is set: \"" + host + "\" is a reserved name, so it is never looked up.";
    return {};
}

bool WebServer::isLoopbackHost(const juce::String& name)
{
    if (name.equalsIgnoreCase("localhost") || name == "::1" || name == "[::1]")
        return true;
    juce::StringArray parts;
    parts.addTokens(name, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    // Each part must be a number up to 255, so a name like 127.0.0.example, which also has four
    // parts, is not taken for loopback.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly("0123456789") || part.getIntValue() > 255)
            return false;
    return true;
}

// "Localhost:8080" gives http, localhost and 8080; an ordinary host name without a port gives
// https and 443.
WebServer WebServer::fromHostSetting(const juce::String& hostAndPort, int timeout, int deadline)
{
    auto name = hostAndPort.trim();
    int givenPort = -1;
    if (const int colon = name.lastIndexOfChar(':'); colon >= 0 && ! name.startsWith("[") && name != "::1")
    {
        const auto digits = name.substring(colon + 1);
        // Five digits at most keep the number well inside an int before its range is checked.
        if (digits.isEmpty() || digits.length() > 5 || ! digits.containsOnly("0123456789") ||
            digits.getIntValue() < 1 || digits.getIntValue() > 65535)
            name = {};
        else
            givenPort = digits.getIntValue();
        // After a bad port the name is already empty and stays so here, which leaves the server
        // unusable.
        name = name.substring(0, colon);
    }
    const bool loopback = isLoopbackHost(name);
    const juce::String scheme = loopback ? "http" : "https";
    if (! isHostName(name))
        name = {};
    return WebServer(scheme, name.toLowerCase(), givenPort > 0 ? givenPort : defaultPortOf(scheme), timeout,
                     defaultMaxInstallerBytes, deadline);
}

// No deadline is passed, so it stays 0 and WebConnection starts no watchdog for this server.
WebServer WebServer::secure(const juce::String& host)
{
    return WebServer("https", isHostName(host) ? host.toLowerCase() : juce::String(), 443, defaultTimeoutMs,
                     defaultMaxInstallerBytes);
}

bool WebServer::admits(const juce::String& address) const
{
    if (! isUsable() || (scheme != "https" && ! (scheme == "http" && isLoopbackHost(host))))
        return false;
    const auto prefix = scheme + "://";
    // The scheme is compared exactly: "HTTPS:" or "https:/" are not ours.
    if (! address.startsWith(prefix))
        return false;
    const auto rest = address.substring(prefix.length());
    const int end = rest.indexOfAnyOf("/?#");
    const auto authority = end < 0 ? rest : rest.substring(0, end);
    // No user part, no blanks, no back slashes: the host is what it looks like.
    if (authority.containsAnyOf("@\\ \t\r\n%") || authority.isEmpty())
        return false;
    auto name = authority;
    // A missing port counts as the scheme's default, so an https address matches port 443 whether
    // or not it spells it out.
    int givenPort = defaultPortOf(scheme);
    if (const int colon = authority.indexOfChar(':'); colon >= 0)
    {
        const auto digits = authority.substring(colon + 1);
        if (digits.isEmpty() || digits.length() > 5 || ! digits.containsOnly("0123456789"))
            return false;
        givenPort = digits.getIntValue();
        name = authority.substring(0, colon);
    }
    // Unlike the authority, the path and query may hold a percent sign, as escapes need it.
    if (end >= 0 && rest.substring(end).containsAnyOf("\\ \t\r\n"))
        return false;
    // The whole name must match; a subdomain of the host is refused.
    return name.equalsIgnoreCase(host) && givenPort == port;
}

juce::String WebServer::addressOf(const juce::String& path) const
{
    auto address = scheme + "://" + host;
    // The default port is left out; admits() accepts the address in either form.
    if (port != defaultPortOf(scheme))
        address << ":" << port;
    return address + path;
}

WebServer currentUpdateServer(const juce::String& hostSetting)
{
    if (const auto* test = installedServer())
        return *test;
    return WebServer::secure(hostSetting);
}

// Keeps a pointer, so the replacement must outlive this object. Scopes may nest if they end in
// reverse order, each restoring the one before.
ScopedUpdateServer::ScopedUpdateServer(const WebServer& replacement) : previous(installedServer())
{
    installedServer() = &replacement;
}

ScopedUpdateServer::~ScopedUpdateServer()
{
    installedServer() = previous;
}
