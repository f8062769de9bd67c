// What the editor costs while nothing happens: the program started from its
// built-in archive on a machine without MIDI hardware, its window open and
// connected to the simulated unit, measured over 10 s after the connect
// sequence, then again over 10 s with a block selected and its page built,
// with the share the panes take in their periodic calls and their paints.
// The window's tick and the engine's thread should both sleep. The
// framework's own cost with one empty window, measured side by side in a
// process of its own over the same seconds, is the floor under these figures;
// each is also given as a ratio to it. The idle figure is measured in several
// runs, each beside a floor of its own, as one run on a shared machine says
// little: their least, middle and greatest ratio are printed. The memory in use once idle and
// connected is printed beside its goal. Run it on a display (xvfb-run on a
// machine without one).

#include "BenchSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#if KR5_HAVE_RESOURCES
#include "ProgramBench.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "midi/MidiProcessing.h"

namespace
{
constexpr double measureMs = 10000.0;
constexpr int idleRuns = 5;
constexpr double ticksPerSecond = 100.0;
// The editor idle, against one empty framework window measured in the same run.
constexpr double ratioGoal = 1.1;
constexpr double memoryGoalMiB = 45.0;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of each of the process's threads by name, in seconds: the
// scheduler's own figure, finer than the clock ticks of getrusage.
std::map<std::string, double> threadSeconds()
{
    std::map<std::string, double> out;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile("comm").loadFileAsString().trim();
        const auto ns = task.getChildFile("schedstat").loadFileAsString().upToFirstOccurrenceOf(" ", false, false);
        out[name.toStdString()] += (double) ns.getLargeIntValue() / 1e9;
    }
    return out;
}

// The middle of a run's figures; -1 for none.
double median(std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The share of one core each thread took between two readings.
std::string threadShares(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                         double seconds)
{
    std::string text;
    for (const auto& [name, total] : after)
    {
        const auto it = before.find(name);
        const double spent = total - (it != before.end() ? it->second : 0.0);
        char line[96];
        std::snprintf(line, sizeof line, "%s%s %.2f %%", text.empty() ? "" : ", ", name.c_str(),
                      100.0 * spent / seconds);
        text += line;
    }
    return text;
}

// What the framework costs with one empty window open and nothing of ours
// running: the floor under the program's figure (the window's platform
// repaint timer runs at the display's refresh rate, 100 Hz where the display
// reports none, as a virtual one does).
struct FrameworkFloor : juce::Timer
{
    FrameworkFloor() : window("floor", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        window.setSize(1024, 768);
        window.setVisible(true);
        startTimer(1000);
    }
    void timerCallback() override
    {
        if (cpuStart < 0.0)
        {
            cpuStart = cpuSeconds();
            wallStart = nowMs();
            startTimer((int) measureMs);
            return;
        }
        percent = 100.0 * (cpuSeconds() - cpuStart) / ((nowMs() - wallStart) / 1000.0);
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }
    juce::DocumentWindow window;
    double cpuStart = -1.0, wallStart = 0.0, percent = -1.0;
};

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
    content.getOverlays().get<TunerContent>(OverlayId::tuner)->pollTunerData();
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
            {
                // The empty window settles and measures over the same
                // seconds as the editor does.
                startFloor();
                next(settling, now);
            }
            return;
        case settling:
        case settlingWithPage:
            if (now - phaseStart >= 1000)
            {
                next(phase == settling ? measuring : measuringWithPage, now);
                cpuStart = cpuSeconds();
                threadsStart = threadSeconds();
                if (phase == measuringWithPage)
                    content.setCachedComponentImage(paints = new TimedPaints(content));
                // Nothing of ours wakes the loop while measuring but the window.
                startTimer((int) measureMs);
            }
            return;
        case measuring:
        case measuringWithPage:
        {
            const double seconds = (now - phaseStart) / 1000.0;
            const double percent = 100.0 * (cpuSeconds() - cpuStart) / seconds;
            const auto threads = threadShares(threadsStart, threadSeconds(), seconds);
            if (phase == measuring)
            {
                idlePercents.push_back(percent);
                idleThreads = threads;
                if (idleResidentKb == 0)
                    idleResidentKb = statusKb("VmRSS:");
                // The floor's process ends a little after the run: its
                // figure is read between runs, outside the measured seconds.
                floorPercents.push_back(floorPercent());
                if ((int) idlePercents.size() < idleRuns)
                {
                    startFloor();
                    next(settling, nowMs());
                    startTimer(100);
                    return;
                }
                next(selecting, nowMs());
                startTimer(20);
                return;
            }
            pagePercent = percent;
            pageThreads = threads;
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

    void startFloor()
    {
        const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
        floorStarted = floor.start(juce::StringArray{self, "--floor"}, juce::ChildProcess::wantStdOut);
    }

    // The empty window's figure, once its process has ended.
    double floorPercent()
    {
        if (! floorStarted)
            return -1.0;
        const auto output = floor.readAllProcessOutput();
        if (! floor.waitForProcessToFinish(30000))
            return -1.0;
        floorStarted = false;
        const auto figure = output.fromLastOccurrenceOf("floor ", false, false).trim();
        return figure.isEmpty() ? -1.0 : figure.getDoubleValue();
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
    std::vector<double> idlePercents, floorPercents;
    double pagePercent = -1.0, paintPercent = 0.0;
    int paintCount = 0;
    uint16_t pageBlock = 0;
    long idleResidentKb = 0;
    juce::ChildProcess floor;
    bool floorStarted = false;
    std::map<std::string, double> threadsStart;
    std::string idleThreads, pageThreads;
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

int main(int argc, char** argv)
{
    if (argc > 1 && juce::String(argv[1]) == "--floor")
    {
        const BenchProgramScope framework;
        FrameworkFloor floor;
        juce::MessageManager::getInstance()->runDispatchLoop();
        std::printf("floor %.3f\n", floor.percent);
        return 0;
    }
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
        // The middle run stands for each figure; the ratios' spread is shown.
        std::vector<double> ratios;
        for (size_t i = 0; i < m.idlePercents.size() && i < m.floorPercents.size(); ++i)
            if (m.idlePercents[i] >= 0.0 && m.floorPercents[i] > 0.0)
                ratios.push_back(m.idlePercents[i] / m.floorPercents[i]);
        const double floorPercent = median(m.floorPercents);
        const auto line = [&failures, floorPercent](const char* what, double percent, const std::vector<double>& runs)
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
            if (floorPercent <= 0.0)
                return;
            // The same window with nothing of ours running is what the
            // program can at best cost.
            if (runs.empty())
            {
                const double ratio = percent / floorPercent;
                std::printf("%-44s %8.2f x the empty window   goal <= %.1f x   %s\n", "    against the floor", ratio,
                            ratioGoal, ratio <= ratioGoal ? "ok" : "BUSIER");
                failures += ratio <= ratioGoal ? 0 : 1;
                return;
            }
            const auto [least, most] = std::minmax_element(runs.begin(), runs.end());
            const double middle = median(runs);
            std::printf("%-44s %.2f / %.2f / %.2f x the empty window (min / median / max of %d runs)   goal: "
                        "median <= %.1f x   %s\n",
                        "    against the floor", *least, middle, *most, (int) runs.size(), ratioGoal,
                        middle <= ratioGoal ? "ok" : "BUSIER");
            failures += middle <= ratioGoal ? 0 : 1;
        };
        std::printf("%-44s %8.2f %% of one core   (the floor, the median of the runs beside the idle editor)\n",
                    "the framework alone, one empty window", floorPercent);
        for (size_t i = 0; i < m.idlePercents.size(); ++i)
            std::printf("    run %d: the editor %.2f %%, the empty window beside it %.2f %%\n", (int) i + 1,
                        m.idlePercents[i], i < m.floorPercents.size() ? m.floorPercents[i] : -1.0);
        line("idle, connected to the simulated unit", median(m.idlePercents), ratios);
        std::printf("    by thread (last run): %s\n", m.idleThreads.c_str());
        {
            // Each window on the desktop wakes the framework's timer at the
            // display's rate while it exists, shown or not.
            auto& desktop = juce::Desktop::getInstance();
            juce::StringArray windows;
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent(i))
                    windows.add(juce::String(typeid(*c).name()) + (c->isVisible() ? "" : " (hidden)"));
            std::printf("    windows on the desktop: %s\n", windows.joinIntoString(", ").toRawUTF8());
        }
        const double residentMiB = (double) m.idleResidentKb / 1024.0;
        std::printf("%-44s %8.1f MiB   goal < %.0f MiB   %s\n", "memory in use, idle and connected", residentMiB,
                    memoryGoalMiB, residentMiB < memoryGoalMiB ? "ok" : "LARGER");
        failures += residentMiB < memoryGoalMiB ? 0 : 1;
        line("idle, a block's page built", m.pagePercent, {});
        std::printf("    by thread: %s\n", m.pageThreads.c_str());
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
