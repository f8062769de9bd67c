// Opens the editor on the simulated unit with the exchange pointed at a
// stand-in on 127.0.0.1, as `scripts/run --exchange-standin` does, and writes
// PNGs of the exchange window: its first page of presets, the same at the
// main window's smallest size and at a large one, the keyboard's focus ring,
// a server that answers with an error, and no server set:
//
//   kr5_exchange_shots <folder>
//
// Run it under a headless X server (scripts/shots).

#include "Kr5Resources.h"
#include "tests/PageTourDriver.h"
#include "ShotsProgram.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "exchange/MorvikChangeDetailsComponent.h"
#include "exchange/MorvikChangeWindow.h"
#include "model/Kr5GlobalConfiguration.h"
#include "sim/ExchangeStandIn.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

#include <iostream>

int main(int argc, char** argv)
{
    juce::File folder;
    if (! ShotsProgram::prepare("kr5_exchange_shots", argc, argv, folder))
        return 2;

    juce::ScopedJuceInitialiser_GUI gui;
    bool ok = true;
    {
        ExchangeStandIn standIn;
        ApplicationShell shell([] {});
        if (! standIn.isListening() ||
            ! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize))
        {
            std::cerr << "kr5_exchange_shots: the start-up failed" << std::endl;
            return 1;
        }
        Kr5GlobalConfiguration::getInstance()->exchangeHost = standIn.hostSetting();
        auto* window = shell.getMainWindow();
        window->setTopLeftPosition(20, 20);
        PageTourDriver::seedDefinitions();
        PageTourDriver driver(*window);
        if (! driver.waitConnected(120000))
            std::cerr << "kr5_exchange_shots: the editor did not connect to the simulated unit" << std::endl;

        // Tools > Morvik-Change, as a user opens it once the unit has answered.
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
            std::cerr << "kr5_exchange_shots: the exchange window shows no presets" << std::endl;
        PageTourDriver::pump(300);
        ok = filled && ShotsProgram::writeSnapshot(*exchange, folder, "exchange-window", "kr5_exchange_shots");

        // The main window's smallest size, and a large one.
        if (filled)
        {
            const auto designed = exchange->getBounds();
            for (auto [w, h] : {std::pair{800, 500}, std::pair{1600, 1000}})
            {
                exchange->setSize(w, h);
                PageTourDriver::pump(300);
                const auto name = "exchange-" + juce::String(w) + "x" + juce::String(h);
                ok = ShotsProgram::writeSnapshot(*exchange, folder, name, "kr5_exchange_shots") && ok;
            }
            exchange->setBounds(designed);
            PageTourDriver::pump(100);
        }

        if (filled)
        {
            auto& dialog = exchange->getDialog();
            auto idle = [&] { return ! dialog.isBusy(); };
            // The keyboard on AUDITION.
            exchange->toFront(true);
            PageTourDriver::pump(100);
            dialog.details()->getAuditionButton()->grabKeyboardFocus();
            PageTourDriver::pump(300);
            ok = ShotsProgram::writeSnapshot(*exchange, folder, "exchange-focus-ring", "kr5_exchange_shots") && ok;

            // The server fails: the window says so in place of the results.
            standIn.setFault(ExchangeStandIn::Fault::serverErrorHtml);
            dialog.searchBothTabs();
            ok = PageTourDriver::waitFor(idle, 20000) && ok;
            PageTourDriver::pump(300);
            ok = ShotsProgram::writeSnapshot(*exchange, folder, "exchange-server-error", "kr5_exchange_shots") && ok;
            standIn.setFault(ExchangeStandIn::Fault::none);

            // A build with no server set.
            dialog.attach(&shell.getSkinManager(), Kr5GlobalConfiguration::getInstance(), ExchangeRequests::forHost({}),
                          {});
            exchange->setContentComponentSize(juce::jmax(1, dialog.getWidth()), juce::jmax(1, dialog.getHeight()));
            // Attached again at the same size: the window places it below its title bar itself.
            exchange->resized();
            dialog.setDeviceInfo(dialog.getFirmwareInfo(), dialog.getSystemInfo(), dialog.getDisplayOffset());
            PageTourDriver::pump(300);
            ok = ShotsProgram::writeSnapshot(*exchange, folder, "exchange-no-server", "kr5_exchange_shots") && ok;
        }
        if (exchange != nullptr)
            exchange->closeButtonPressed();
        PageTourDriver::pump(100);
        shell.shutdown();
    }
    return ok ? 0 : 1;
}
