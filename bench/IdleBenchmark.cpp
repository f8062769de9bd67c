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

// Runs in the real message loop, as the program does (a loop that polls would
// cost more than the editor): waits for the connect sequence, lets a second
// pass, measures 10 s, then ends the loop.
struct Measurement : juce::Timer
{
    enum Phase
    {
        connecting,
        settling,
        measuring
    };

    void timerCallback() override
    {
        auto* engine = MidiProcessing::getInstance();
        auto* manager = PresetManager::getInstance();
        const double now = nowMs();
        if (phase == connecting)
        {
            if (engine->isConnected() && manager->identified != 0 && ! anyRequestActive(*manager))
            {
                phase = settling;
                phaseStart = now;
            }
            else if (now - start > 60000)
                finish();
            return;
        }
        if (phase == settling && now - phaseStart >= 1000)
        {
            phase = measuring;
            phaseStart = now;
            cpuStart = cpuSeconds();
            // Nothing of ours wakes the loop while measuring but the window.
            startTimer(10000);
            return;
        }
        if (phase == measuring)
        {
            percent = 100.0 * (cpuSeconds() - cpuStart) / ((now - phaseStart) / 1000.0);
            measured = true;
            finish();
        }
    }

    void finish()
    {
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Phase phase = connecting;
    double start = nowMs(), phaseStart = 0.0, cpuStart = 0.0, percent = 0.0;
    bool measured = false;
};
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
        Measurement m;
        m.startTimer(100);
        juce::MessageManager::getInstance()->runDispatchLoop();
        if (m.measured)
            std::printf("%-44s %8.2f %% of one core   goal < 1 %%   %s\n", "idle, connected to the simulated unit",
                        m.percent, m.percent < 1.0 ? "ok" : "BUSIER");
        else
        {
            std::printf("the editor did not connect to the simulated unit within 60 s\n");
            ++failures;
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
