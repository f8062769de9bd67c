/*
 * Decides which addresses the update check may request, and supplies the server that decides.
 * admits() splits an address into scheme, authority and remainder and compares them with the
 * stored scheme, host and port. currentUpdateServer() prefers the server held in one process-wide
 * pointer, which ScopedUpdateServer sets and restores, and otherwise builds the https one from the
 * setting.
 */
#include "app/UpdateServer.h"

namespace
{
const UpdateServer*& installedServer()
{
    static const UpdateServer* server = nullptr;
    return server;
}

bool isHostName(const juce::String& host)
{
    return host.isNotEmpty() && host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") &&
           ! host.startsWithChar('.') && ! host.startsWithChar('-');
}

int defaultPortOf(const juce::String& scheme)
{
    // No real port equals -1, so under another scheme an address must state its port to be
    // admitted.
    return scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
}
} // namespace

UpdateServer::UpdateServer(juce::String s, juce::String h, int p, int timeout, juce::int64 maxBytes)
    : scheme(std::move(s)), host(std::move(h)), port(p), timeoutMs(timeout), maxInstallerBytes(maxBytes)
{
}

UpdateServer UpdateServer::secure(const juce::String& host)
{
    // A malformed host is stored as empty, which admits() turns down before looking at the
    // address.
    return UpdateServer("https", isHostName(host) ? host.toLowerCase() : juce::String(), 443, defaultTimeoutMs,
                        defaultMaxInstallerBytes);
}

bool UpdateServer::admits(const juce::String& address) const
{
    if (host.isEmpty())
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
    int givenPort = defaultPortOf(scheme);
    if (const int colon = authority.indexOfChar(':'); colon >= 0)
    {
        const auto digits = authority.substring(colon + 1);
        // At most five digits keeps the value well within an int.
        if (digits.isEmpty() || digits.length() > 5 || ! digits.containsOnly("0123456789"))
            return false;
        givenPort = digits.getIntValue();
        name = authority.substring(0, colon);
    }
    if (end >= 0 && rest.substring(end).containsAnyOf("\\ \t\r\n"))
        return false;
    return name.equalsIgnoreCase(host) && givenPort == port;
}

juce::String UpdateServer::addressOf(const juce::String& path) const
{
    auto address = scheme + "://" + host;
    if (port != defaultPortOf(scheme))
        address << ":" << port;
    return address + path;
}

UpdateServer currentUpdateServer(const juce::String& hostSetting)
{
    if (const auto* test = installedServer())
        return *test;
    return UpdateServer::secure(hostSetting);
}

ScopedUpdateServer::ScopedUpdateServer(const UpdateServer& replacement) : previous(installedServer())
{
    // Only the address is kept, so the replacement must outlive this object.
    installedServer() = &replacement;
}

ScopedUpdateServer::~ScopedUpdateServer()
{
    // Putting the earlier pointer back lets scopes nest, provided they end in reverse order.
    installedServer() = previous;
}
