// What opening the exchange window costs in memory: the program started from
// its built-in archive, connected to the simulated unit, its exchange pointed
// at a stand-in on 127.0.0.1; the resident set before Tools > Morvik-Change
// and after the window shows the stand-in's first page of presets, drawn.
// Run it on a display (xvfb-run on a machine without one), in a release build
// for figures.

#include "BenchSupport.h"

#include <cstdio>

#if KR5_HAVE_RESOURCES
#include "ProgramBench.h"
#include "exchange/MorvikChangeWindow.h"
#include "model/Kr5GlobalConfiguration.h"
#include "sim/ExchangeStandIn.h"
#include "tests/PageTourDriver.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

namespace
{
constexpr double goalMB = 8.0;
}

int main()
{
    BenchProgramScope program;
    int failures = 0;
    {
        ExchangeStandIn standIn;
        ApplicationShell shell([] {});
        if (! standIn.isListening() || ! startWithSimulatedUnit(shell))
            return 1;
        Kr5GlobalConfiguration::getInstance()->exchangeHost = standIn.hostSetting();
        auto* window = shell.getMainWindow();
        PageTourDriver::seedDefinitions();
        PageTourDriver driver(*window);
        if (! driver.waitConnected(120000))
        {
            std::printf("the editor did not connect to the simulated unit\n");
            return 1;
        }
        // The main window drawn and settled first, so what follows is the
        // exchange window's own.
        PageTourDriver::pump(500);
        const long before = statusKb("VmRSS:");

        shell.getCommandManager().invokeDirectly(CommandId::openExchange, false);
        auto* exchange = window->getContent()->getOverlays().get<MorvikChangeWindow>(OverlayId::exchange);
        const bool filled =
            exchange != nullptr && PageTourDriver::waitFor(
                                       [&]
                                       {
                                           return exchange->isVisible() && ! exchange->getDialog().isBusy() &&
                                                  exchange->getDialog().getTotalResults(MorvikChange::presetsTab) > 0;
                                       },
                                       20000);
        if (! filled)
        {
            std::printf("the exchange window shows no presets\n");
            return 1;
        }
        // Drawn by the window's own repaints, not a snapshot.
        PageTourDriver::pump(500);
        const long after = statusKb("VmRSS:");
        const double growth = (double) (after - before) / 1024.0;
        std::printf("exchange window memory growth: %.1f MB (goal < %.0f MB)\n", growth, goalMB);
        failures += growth < goalMB ? 0 : 1;

        exchange->closeButtonPressed();
        PageTourDriver::pump(100);
        shell.shutdown();
    }
    return failures;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
