// The stand-in exchange as a program:
//   kr5-exchange-standin [--port N] [--seed S] [--fault F]
// It prints the address to put into EXCHANGE_HOST, then each request.
#include "sim/ExchangeStandIn.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
std::atomic<bool> quit{false};
void stop(int)
{
    quit = true;
}
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    juce::int64 seed = 41;
    int fault = 0; // an ExchangeStandIn::Fault by number, for trying the editor against it
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String flag(argv[i]);
        if (flag == "--port")
            port = juce::String(argv[i + 1]).getIntValue();
        else if (flag == "--seed")
            seed = juce::String(argv[i + 1]).getLargeIntValue();
        else if (flag == "--fault")
            fault = juce::String(argv[i + 1]).getIntValue();
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);

    ExchangeStandIn standIn(port, seed);
    if (! standIn.isListening())
    {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    standIn.setFault((ExchangeStandIn::Fault) fault);
    standIn.setOnRequest(
        [](const ExchangeStandIn::LoggedRequest& r)
        {
            std::printf("%s %s %s\n", r.method.toRawUTF8(), r.path.toRawUTF8(), r.body.toRawUTF8());
            std::fflush(stdout);
        });
    std::printf("EXCHANGE_HOST=%s\n", standIn.hostSetting().toRawUTF8());
    std::fflush(stdout);
    while (! quit)
        juce::Thread::sleep(100);
    return 0;
}
