// Opening the Manage view in the running program, connected to the simulated
// unit: Tools > KR5 Preset Manager until the view is shown, and until its
// first paint has been drawn, beside the goal of two frames at 60 Hz. Every
// opening runs in a process of its own, so each figure is the program's first
// (later ones find the pictures made): quiet, and with every core kept busy by
// other work, RUNS times each (default 5), with the median.
//   kr5_bench_manage_open [RUNS]
// Run it on a display (scripts/headless on a machine without one), in a
// release build for the figures users see. With KR5_PERF_CONTROL set to the
// control FIFO of `perf record -D -1 --control fifo:PATH`, perf records the
// opening only.

#include "BenchSupport.h"

#include <cstdio>

#if KR5_HAVE_RESOURCES
#include "ConnectedWindow.h"
#include "ProgramBench.h"
#include "librarian/BankManagerListContent.h"
#include "tests/PageTourDriver.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr double frameMs = 1000.0 / 60.0;
constexpr double goalMs = 2.0 * frameMs;

// perf recording while this lives, when KR5_PERF_CONTROL names its control FIFO.
class PerfControl
{
public:
    PerfControl()
    {
        if (const char* path = std::getenv("KR5_PERF_CONTROL"))
            fifo = std::fopen(path, "w");
        say("enable");
    }
    ~PerfControl()
    {
        say("disable");
        if (fifo != nullptr)
            std::fclose(fifo);
    }

private:
    void say(const char* command)
    {
        if (fifo == nullptr)
            return;
        std::fprintf(fifo, "%s\n", command);
        std::fflush(fifo);
    }
    std::FILE* fifo = nullptr;
};

// Busy cores, as a build or a browser beside the editor makes them.
class Load
{
public:
    explicit Load(bool on)
    {
        if (! on)
            return;
        for (unsigned i = 0; i < juce::jmax(1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back(
                [this]
                {
                    volatile double x = 1.0;
                    while (! stop.load(std::memory_order_relaxed))
                        x = x * 1.0000001 + 0.5;
                });
    }
    ~Load()
    {
        stop = true;
        for (auto& t : threads)
            t.join();
    }

private:
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

int runOnce(bool underLoad)
{
    BenchProgramScope program;
    ApplicationShell shell([] {});
    if (! startWithSimulatedUnit(shell))
        return 1;
    // The window drawn and settled, as the user sees it before the menu.
    auto* window = connectedWindow(shell);
    if (window == nullptr)
        return 1;
    auto* view = window->getContent()->getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    auto* peer = window->getPeer();
    if (view == nullptr || peer == nullptr)
    {
        std::printf("no Manage view or no window on the display\n");
        return 1;
    }
    double shownMs = -1.0, paintedMs = -1.0;
    {
        const Load load(underLoad);
        PerfControl perf;
        const double start = nowMs();
        shell.getCommandManager().invokeDirectly(CommandId::presetManager, false);
        if (view->isShowing())
            shownMs = nowMs() - start;
        // The repaint the opening asked for, drawn now as the next frame would.
        peer->performAnyPendingRepaintsNow();
        paintedMs = nowMs() - start;
    }
    std::printf("shown %.2f painted %.2f\n", shownMs, paintedMs);
    PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 20000);
    view->close();
    PageTourDriver::pump(100);
    shell.shutdown();
    return shownMs >= 0.0 ? 0 : 1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? -1.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && juce::String(argv[1]) == "--run")
        return runOnce(juce::String(argv[2]) == "load");
    const int runs = argc > 1 ? juce::jlimit(1, 99, juce::String(argv[1]).getIntValue()) : 5;
    int failures = 0;
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    for (const char* condition : {"quiet", "load"})
    {
        std::vector<double> shown, painted;
        for (int i = 0; i < runs; ++i)
        {
            juce::ChildProcess child;
            if (! child.start(juce::StringArray{self, "--run", condition}))
            {
                std::printf("could not start %s\n", self.toRawUTF8());
                return 1;
            }
            const auto output = child.readAllProcessOutput();
            double s = -1.0, p = -1.0;
            const auto line = output.fromLastOccurrenceOf("shown ", true, false);
            if (child.getExitCode() != 0 || std::sscanf(line.toRawUTF8(), "shown %lf painted %lf", &s, &p) != 2)
            {
                std::printf("%s", output.toRawUTF8());
                return 1;
            }
            shown.push_back(s);
            painted.push_back(p);
        }
        const double paintedMedian = median(painted);
        std::printf("%-10s shown %6.1f ms, first painted %6.1f ms (median of %d; painted %.1f to %.1f ms; goal < "
                    "%.1f ms, two frames)\n",
                    std::strcmp(condition, "load") == 0 ? "under load" : "quiet", median(shown), paintedMedian, runs,
                    *std::min_element(painted.begin(), painted.end()),
                    *std::max_element(painted.begin(), painted.end()), goalMs);
        failures += paintedMedian < goalMs ? 0 : 1;
    }
    return failures;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
