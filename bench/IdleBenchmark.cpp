// What the editor costs while nothing happens: the program started from its
// built-in archive on a machine without MIDI hardware, its window open and
// connected to the simulated unit, measured over 10 s after the connect
// sequence, then again over 10 s with a block selected and its page built,
// with the share the panes take in their periodic calls and their paints.
// The window's 10 ms timer and the engine's 1 ms loop should find nothing to
// do. Run it on a display (xvfb-run on a machine without one).

#include "BenchSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#if KR5_HAVE_RESOURCES
#include "ProgramBench.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "midi/MidiProcessing.h"

namespace
{
constexpr double measureMs = 10000.0;
constexpr double ticksPerSecond = 100.0;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Paints of the whole content, timed: every pane paints through it.
struct TimedPaints : juce::CachedComponentImage
{
    explicit TimedPaints(juce::Component& c) : owner(c) {}
    void paint(juce::Graphics& g) override
    {
        const double t0 = nowMs();
        owner.paintEntireComponent(g, false);
        ms += nowMs() - t0;
        ++count;
    }
    bool invalidateAll() override { return true; }
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    juce::Component& owner;
    double ms = 0.0;
    int count = 0;
};

// What the window's tick asks of the panes, one tick's worth.
void paneTick(Kr5ContentComponent& content)
{
    content.getControlUnit()->flashTempoLed(false);
    content.getControlUnit()->updateLeds();
    content.getGridUnit()->tick();
    content.getEffectEditor()->processPendingRequests();
    content.getEffectEditor()->sendParkedChange();
    content.getTuner()->pollTunerData();
}

// Runs in the real message loop, as the program does (a loop that polls would
// cost more than the editor): waits for the connect sequence, lets a second
// pass, measures 10 s; then selects a block, waits for its page, lets a
// second pass and measures again; then ends the loop.
struct Measurement : juce::Timer
{
    enum Phase
    {
        connecting,
        settling,
        measuring,
        selecting,
        settlingWithPage,
        measuringWithPage,
        done
    };

    explicit Measurement(Kr5ContentComponent& c) : content(c), selector(c) {}

    void timerCallback() override
    {
        auto* engine = MidiProcessing::getInstance();
        auto* manager = PresetManager::getInstance();
        const double now = nowMs();
        const bool idle = ! anyRequestActive(*manager) && ! manager->isNotificationPending();
        if (now - start > 300000)
        {
            std::printf("stopped in phase %d after 300 s\n", (int) phase);
            finish();
            return;
        }
        switch (phase)
        {
        case connecting:
            if (engine->isConnected() && manager->identified != 0 && idle)
                next(settling, now);
            return;
        case settling:
        case settlingWithPage:
            if (now - phaseStart >= 1000)
            {
                next(phase == settling ? measuring : measuringWithPage, now);
                cpuStart = cpuSeconds();
                if (phase == measuringWithPage)
                    content.setCachedComponentImage(paints = new TimedPaints(content));
                // Nothing of ours wakes the loop while measuring but the window.
                startTimer((int) measureMs);
            }
            return;
        case measuring:
        case measuringWithPage:
        {
            const double percent = 100.0 * (cpuSeconds() - cpuStart) / ((now - phaseStart) / 1000.0);
            if (phase == measuring)
            {
                idlePercent = percent;
                next(selecting, now);
                startTimer(20);
                return;
            }
            pagePercent = percent;
            paintPercent = paints->ms / (now - phaseStart) * 100.0;
            paintCount = paints->count;
            content.setCachedComponentImage(nullptr);
            paints = nullptr;
            next(done, now);
            finish();
            return;
        }
        case selecting:
            if (selector.poll([](juce::Component* c) { return dynamic_cast<QVSEffectParam*>(c) != nullptr; }, idle) !=
                nullptr)
            {
                pageBlock = selector.block();
                next(settlingWithPage, now);
            }
            else if (selector.exhausted())
            {
                std::printf("no block of the unit's preset shows a page\n");
                finish();
            }
            return;
        case done:
            return;
        }
    }

    void next(Phase p, double now)
    {
        phase = p;
        phaseStart = now;
    }

    void finish()
    {
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    Kr5ContentComponent& content;
    PageSelector selector;
    TimedPaints* paints = nullptr; // owned by the content while set
    Phase phase = connecting;
    double start = nowMs(), phaseStart = 0.0, cpuStart = 0.0;
    double idlePercent = -1.0, pagePercent = -1.0, paintPercent = 0.0;
    int paintCount = 0;
    uint16_t pageBlock = 0;
};

// The panes' periodic calls cost this share of one core at 100 ticks a
// second: their own time per tick, measured apart from the loop.
double paneTickPercent(Kr5ContentComponent& content)
{
    constexpr int rounds = 2000;
    const double t0 = nowMs();
    for (int i = 0; i < rounds; ++i)
        paneTick(content);
    const double perTickMs = (nowMs() - t0) / rounds;
    return perTickMs * ticksPerSecond / 1000.0 * 100.0;
}
} // namespace

int main()
{
    const BenchProgramScope program;
    int failures = 0;
    {
        ApplicationShell shell([] {});
        if (! startWithSimulatedUnit(shell))
            return 1;
        auto& content = *shell.getMainWindow()->getContent();
        Measurement m(content);
        m.startTimer(100);
        juce::MessageManager::getInstance()->runDispatchLoop();
        const auto line = [&failures](const char* what, double percent)
        {
            if (percent < 0.0)
            {
                std::printf("%-44s not measured\n", what);
                ++failures;
                return;
            }
            std::printf("%-44s %8.2f %% of one core   goal < 1 %%   %s\n", what, percent,
                        percent < 1.0 ? "ok" : "BUSIER");
            failures += percent < 1.0 ? 0 : 1;
        };
        line("idle, connected to the simulated unit", m.idlePercent);
        line("idle, a block's page built", m.pagePercent);
        if (m.pagePercent >= 0.0)
        {
            std::printf("    page of block %d; of that, the panes: periodic calls %.3f %%, paints %.3f %% (%d "
                        "paints)\n",
                        (int) m.pageBlock, paneTickPercent(content), m.paintPercent, m.paintCount);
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
