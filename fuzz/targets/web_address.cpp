// The web client's checks of where a request may go, from arbitrary texts:
// the host setting, an address, and a redirect's Location. Whatever the
// server admits names the server's own host, as a URL parser reads it.
#include "midi/ByteReader.h"
#include "ui/WebConnection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// The host as a URL parser reads it (RFC 3986): the authority ends at the
// first '/', '?' or '#'; a user part ends at its last '@'; a port follows
// the last ':' outside brackets.
juce::String hostOf(const juce::String& address)
{
    const int schemeEnd = address.indexOf("://");
    if (schemeEnd < 0)
        return {};
    auto authority = address.substring(schemeEnd + 3);
    if (const int end = authority.indexOfAnyOf("/?#"); end >= 0)
        authority = authority.substring(0, end);
    authority = authority.fromLastOccurrenceOf("@", false, false);
    if (const int colon = authority.lastIndexOfChar(':'); colon >= 0 && ! authority.endsWithChar(']'))
        authority = authority.substring(0, colon);
    return authority.toLowerCase();
}

void expectOwnHost(const WebServer& server, const juce::String& address)
{
    if (! server.admits(address))
        return;
    const auto expected = hostOf(server.addressOf("/"));
    const auto seen = hostOf(address);
    if (seen != expected)
    {
        std::fprintf(stderr, "web_address: admitted %s names %s, not %s\n", address.toRawUTF8(), seen.toRawUTF8(),
                     expected.toRawUTF8());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    juce::StringArray parts;
    // As texts reach the program: through the settings' strict UTF-8 and the
    // framework's headers, never invalid UTF-8 (its strings overrun on that).
    parts.addTokens(ByteReader(data, size).utf8Text(0), "\n", {});
    const auto host = parts[0], address = parts[1], location = parts[2];

    for (const auto& server : {WebServer::fromHostSetting(host), WebServer::secure(host)})
    {
        (void) server.isUsable();
        (void) WebServer::isLoopbackHost(host);
        expectOwnHost(server, address);
        expectOwnHost(server, server.addressOf(address.startsWithChar('/') ? address : "/" + address));
        const auto target = redirectTarget(address, location);
        expectOwnHost(server, target);
    }
    return 0;
}
