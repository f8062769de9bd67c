// What the editor costs while nothing happens: the program started from its
// built-in archive on a machine without MIDI hardware, its window open and
// connected to the simulated unit, measured over 10 s after the connect
// sequence. The window's 10 ms timer and the engine's 1 ms loop should find
// nothing to do. Run it on a display (xvfb-run on a machine without one).

#include "BenchSupport.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "app/SimulatedUnitPorts.h"
#include "midi/MidiProcessing.h"
#include "requests/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#if KR5_HAVE_RESOURCES
#include "Kr5Resources.h"

namespace
{
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool anyRequestActive(const PresetManager& manager)
{
    for (int id = 0; id < requestCount; ++id)
        if (manager.getRequest((RequestId) id).active)
            return true;
    return false;
}

void runFor(double ms)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
} // namespace

int main()
{
    const BenchProgramScope program;
    int failures = 0;
    {
        ApplicationShell shell([] {});
        if (! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize) ||
            shell.getSimulatedPorts() == nullptr)
        {
            std::printf("the start-up stopped, or this machine has MIDI ports (the benchmark needs none)\n");
            return 1;
        }
        auto* engine = MidiProcessing::getInstance();
        auto* manager = PresetManager::getInstance();
        // The connect sequence: link up, unit identified, nothing running.
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        bool connected = false;
        while (! connected && juce::Time::getMillisecondCounterHiRes() - t0 < 60000)
        {
            runFor(100);
            connected = engine->isConnected() && manager->identified != 0 && ! anyRequestActive(*manager);
        }
        if (! connected)
        {
            std::printf("the editor did not connect to the simulated unit within 60 s\n");
            ++failures;
        }
        else
        {
            runFor(1000);
            const double wall0 = juce::Time::getMillisecondCounterHiRes(), cpu0 = cpuSeconds();
            runFor(10000);
            const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
            const double percent = 100.0 * (cpuSeconds() - cpu0) / wallSeconds;
            std::printf("%-44s %8.2f %% of one core   goal < 1 %%   %s\n", "idle, connected to the simulated unit",
                        percent, percent < 1.0 ? "ok" : "BUSIER");
        }
        shell.shutdown();
    }
    return failures == 0 ? 0 : 1;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
