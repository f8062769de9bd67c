// The web client's handling of a reply, from arbitrary bytes: a chain of up to
// seven answers on a loopback server (status, redirect, announced length,
// bytes sent before the server closes) and the cap of what may be read. A
// reply comes back ok only as the last answer's 200 with all of its body
// within the cap; anything else fails with a reason and no body.
#include "../../tests/LoopbackHttpServer.h"
#include "ui/WebConnection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct FuzzServer : WebServer
{
    explicit FuzzServer(int port) : WebServer("http", "127.0.0.1", port, 2000, defaultMaxInstallerBytes, 3000) {}
};

// Reads the input front to back; past its end every field is 0.
struct Fields
{
    const uint8_t* data;
    size_t size, at = 0;
    int byte() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "web_reply: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LoopbackHttpServer http;
    static const juce::String prefix = "/h";
    if (size > 4096)
        return 0;
    Fields in{data, size};
    const int cap = (in.byte() << 8 | in.byte()) % 3000;

    static const int statuses[] = {200, 200, 200, 301, 302, 303, 307, 308, 304, 204, 206, 400, 404, 500, 503, 299};
    std::vector<LoopbackHttpServer::Answer> hops;
    constexpr int mostHops = WebConnection::maxRedirects + 2;
    for (int hop = 0; hop < mostHops && in.at < in.size; ++hop)
    {
        LoopbackHttpServer::Answer a;
        a.status = statuses[in.byte() % 16];
        const juce::String next = prefix + juce::String(hop + 1);
        switch (in.byte() % 8)
        {
        case 0:
            a.location = next;
            break;
        case 1:
            a.location = http.base() + next;
            break;
        case 2:
            a.location = "https://127.0.0.1:" + juce::String(http.getPort()) + next;
            break;
        case 3:
            a.location = "http://other.invalid" + next;
            break;
        case 4:
            a.location = "//127.0.0.1" + next;
            break;
        case 5:
            a.location = "http://127.0.0.1:" + juce::String(http.getPort()) + "@other.invalid" + next;
            break;
        case 6:
            a.location = "relative" + next;
            break;
        default:
            break;
        }
        const int flags = in.byte();
        a.announceLength = (flags & 1) == 0;
        const int length = in.byte() << 4 | (flags >> 4);
        if ((flags & 2) != 0)
            a.cutAfter = in.byte() % (length + 1);
        for (int i = 0; i < length; ++i)
            a.body.push_back((char) (in.at < in.size ? in.byte() : 'x'));
        hops.push_back(a);
    }
    if (hops.empty())
        return 0;
    // Every path of the chain is served anew, so no answer of an earlier run is met.
    LoopbackHttpServer::Answer missing;
    missing.status = 404;
    for (int i = 0; i <= mostHops; ++i)
        http.serve(prefix + juce::String(i), i < (int) hops.size() ? hops[(size_t) i] : missing);

    http.clearRequests();
    WebConnection connection(FuzzServer(http.getPort()));
    const auto reply = connection.fetch(http.base() + prefix + "0", cap);
    const int requested = http.requests().size();

    if (requested > WebConnection::maxRedirects + 1)
        fault("more requests than redirects allow");
    if (! reply.ok)
    {
        if (reply.failure.isEmpty())
            fault("a failure without a reason");
        if (! reply.body.isEmpty())
            fault("a failure with a body");
        return 0;
    }
    if (reply.status != 200 || requested < 1 || requested > (int) hops.size())
        fault("ok without a 200");
    const auto& last = hops[(size_t) (requested - 1)];
    if (last.status != 200 || (juce::int64) reply.body.getSize() > cap)
        fault("ok beyond the cap or for another status");
    // A body cut short is ok only when no length said otherwise.
    const size_t sent = last.cutAfter >= 0 ? juce::jmin((size_t) last.cutAfter, last.body.size()) : last.body.size();
    if (reply.body.getSize() != sent || (last.announceLength && sent != last.body.size()))
        fault("ok with other bytes than were sent");
    if (sent > 0 && memcmp(reply.body.getData(), last.body.data(), sent) != 0)
        fault("ok with other bytes than were sent");
    return 0;
}
