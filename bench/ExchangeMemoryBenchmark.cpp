// What opening the exchange window costs in memory: the program started from
// its built-in archive, connected to the simulated unit, its exchange pointed
// at a stand-in on 127.0.0.1; the resident set before Tools > Morvik-Change
// and after the window shows the stand-in's first page of presets, drawn, and
// the highest it reached on the way (the pictures decoded for the first paint
// come and go within it).
// Run it on a display (xvfb-run on a machine without one), in a release build
// for figures.

#include "BenchSupport.h"

#include <cstdio>

#if KR5_HAVE_RESOURCES
#include "ConnectedWindow.h"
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
        // The stand-in exchange on this machine in place of the unreachable default.
        Kr5GlobalConfiguration::getInstance()->exchangeHost = standIn.hostSetting();
        // The main window drawn and settled first, so what follows is the
        // exchange window's own.
        auto* window = connectedWindow(shell);
        if (window == nullptr)
            return 1;
        const long before = statusKb("VmRSS:");
        // The high-water mark starts again from here.
        std::ofstream clearRefs("/proc/self/clear_refs");
        clearRefs << "5" << std::flush;
        const bool peakReset = clearRefs.good();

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
        if (peakReset)
        {
            const double peak = (double) (statusKb("VmHWM:") - before) / 1024.0;
            std::printf("exchange window memory peak:   %.1f MB above the resident set before it opened (goal < %.0f "
                        "MB)\n",
                        peak, goalMB);
            failures += peak < goalMB ? 0 : 1;
        }
        else
            std::printf("exchange window memory peak: not measured (the high-water mark cannot be reset here)\n");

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
