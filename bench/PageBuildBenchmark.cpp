// How long the effect page takes from the end of "Query Effect All Params" to
// a page built and filled with the unit's values, for every page of every
// variant of every family in the built-in layout file: the program started
// from its built-in archive, its window connected to the simulated unit, each
// family's block placed or opened through the editor. A page must be ready
// within one frame (16 ms). Run it on a display (xvfb-run on a machine
// without one).

#include "BenchSupport.h"
#include "tests/PageTourDriver.h"
#include "app/ApplicationShell.h"
#include "app/SimulatedUnitPorts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#if KR5_HAVE_RESOURCES
#include "Kr5Resources.h"

namespace
{
constexpr double goalMs = 16.0;
constexpr int rounds = 5;

struct PageTime
{
    juce::String what;
    double ms = 0.0;
    int widgets = 0;
};

// What the end of the query does to the page, with the variant and page
// forced so that every page of the file is built once.
double buildOnce(EffectEditorContent& page, const EffectVariantLayout* variant, int pageIndex)
{
    const double start = nowMs();
    page.updatePageTabs();
    page.updateEffectHeader(page.getCurrentBlockId());
    page.getView().setVariant(variant);
    page.getView().setPageIndex(pageIndex);
    page.buildPage();
    page.refreshPageValues();
    return nowMs() - start;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main()
{
    const BenchProgramScope program;
    std::vector<PageTime> times;
    int unreached = 0;
    {
        ApplicationShell shell([] {});
        if (! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize) ||
            shell.getSimulatedPorts() == nullptr)
        {
            std::printf("the start-up stopped, or this machine has MIDI ports (the benchmark needs none)\n");
            return 1;
        }
        // A unit met before: the connect reads its definitions from the cache.
        if (! PageTourDriver::seedDefinitions())
            std::printf("no definitions cache: the unit is read instead\n");
        PageTourDriver driver(*shell.getMainWindow());
        if (! driver.waitConnected())
        {
            std::printf("the editor did not connect to the simulated unit\n");
            return 1;
        }
        for (const auto& family : PageTourDriver::families())
        {
            if (! driver.open(family))
            {
                std::printf("%s: block %d did not show its page\n", family.name.toRawUTF8(), family.blockId);
                ++unreached;
                continue;
            }
            auto& page = *driver.page();
            for (auto* variant : family.layout->variants)
                for (int p = 0; p < variant->pages.size(); ++p)
                {
                    std::vector<double> ms;
                    for (int r = 0; r < rounds; ++r)
                        ms.push_back(buildOnce(page, variant, p));
                    times.push_back({family.name + " / " + variant->name + " / " + variant->pages[p]->name, median(ms),
                                     page.getView().getWidgets().size()});
                    // What a page starts (footswitch grids, graphs) settles
                    // before the next one.
                    PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 5000);
                }
        }
        shell.shutdown();
    }
    if (times.empty())
    {
        std::printf("no page was built\n");
        return 1;
    }
    std::sort(times.begin(), times.end(), [](const PageTime& a, const PageTime& b) { return a.ms > b.ms; });
    std::printf("page build, median of %d, the five slowest of %d pages:\n", rounds, (int) times.size());
    for (size_t i = 0; i < std::min<size_t>(5, times.size()); ++i)
        std::printf("  %-60s %3d widgets %8.2f ms\n", times[i].what.toRawUTF8(), times[i].widgets, times[i].ms);
    double sum = 0.0;
    for (const auto& t : times)
        sum += t.ms;
    std::printf("%-44s %8.2f ms   goal < %.0f ms   %s\n", "slowest page, query end to built and filled",
                times.front().ms, goalMs, times.front().ms < goalMs ? "ok" : "SLOWER");
    std::printf("%-44s %8.2f ms\n", "mean page", sum / (double) times.size());
    return unreached == 0 && times.front().ms < goalMs ? 0 : 1;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
