// Opening the Manage view in the running program, connected to the simulated
// unit: Tools > KR5 Preset Manager until the view is shown, and until its
// first paint has been drawn, beside the goal of two frames at 60 Hz. Each
// condition runs in a process of its own, so every figure is the program's
// first opening (later ones find the pictures made): quiet, and with every
// core kept busy by other work. Run it on a display (xvfb-run on a machine
// without one), in a release build for figures.

#include "BenchSupport.h"

#include <cstdio>

#if KR5_HAVE_RESOURCES
#include "ConnectedWindow.h"
#include "ProgramBench.h"
#include "librarian/BankManagerListContent.h"
#include "tests/PageTourDriver.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double frameMs = 1000.0 / 60.0;
constexpr double goalMs = 2.0 * frameMs;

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
        const double start = nowMs();
        shell.getCommandManager().invokeDirectly(CommandId::presetManager, false);
        if (view->isShowing())
            shownMs = nowMs() - start;
        // The repaint the opening asked for, drawn now as the next frame would.
        peer->performAnyPendingRepaintsNow();
        paintedMs = nowMs() - start;
    }
    std::printf("%-10s shown %7.1f ms, first painted %7.1f ms (goal < %.1f ms, two frames)\n",
                underLoad ? "under load" : "quiet", shownMs, paintedMs, goalMs);
    PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 20000);
    view->close();
    PageTourDriver::pump(100);
    shell.shutdown();
    return shownMs >= 0.0 && paintedMs < goalMs ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && juce::String(argv[1]) == "--run")
        return runOnce(juce::String(argv[2]) == "load");
    int failures = 0;
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    for (const char* condition : {"quiet", "load"})
    {
        juce::ChildProcess child;
        if (! child.start(juce::StringArray{self, "--run", condition}))
        {
            std::printf("could not start %s\n", self.toRawUTF8());
            return 1;
        }
        const auto output = child.readAllProcessOutput();
        std::printf("%s", output.toRawUTF8());
        failures += child.getExitCode() == 0 ? 0 : 1;
    }
    return failures;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
