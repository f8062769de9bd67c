#include "app/OverlayFactories.h"

#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/OverlayHost.h"

void registerAppOverlays()
{
    auto& table = overlayFactories();
    if (! table.empty())
        return;
    using Placement = OverlayFactory::Placement;

    table.push_back({OverlayId::preferences, [](const OverlayContext& c)
                     {
                         auto o = std::make_unique<PreferencesDialogContent>();
                         o->midiProcessing = c.midi;
                         return o;
                     }});
    table.push_back({OverlayId::tuner, [](const OverlayContext& c)
                     {
                         auto o = std::make_unique<TunerContent>();
                         o->midiProcessing = c.midi;
                         return o;
                     }});
    table.push_back(
        {OverlayId::blockLibraryName, [](const OverlayContext&) { return std::make_unique<BlockLibNameDialog>(); }});
    OverlayFactory manager{OverlayId::bankManager, [](const OverlayContext& c)
                           {
                               auto o = std::make_unique<BankManagerListContent>();
                               o->texts = c.texts;
                               return o;
                           }};
    manager.connect = [](OverlayHost& host)
    {
        if (auto* view = host.get<BankManagerListContent>(OverlayId::bankManager))
            view->scanDialog = host.get<BrowserChooserDlg>(OverlayId::browserChooser);
    };
    table.push_back(std::move(manager));
    table.push_back(
        {OverlayId::browserChooser, [](const OverlayContext&) { return std::make_unique<BrowserChooserDlg>(); }});
    OverlayFactory paused{OverlayId::pausedComm, [](const OverlayContext& c)
                          {
                              auto o = std::make_unique<PausedCommContent>();
                              o->setCommandManager(c.commands);
                              return o;
                          }};
    paused.blocksEditor = false;
    paused.closedWithOthers = false;
    table.push_back(std::move(paused));
    table.push_back({OverlayId::sequencer, [](const OverlayContext&) { return std::make_unique<SequencerContent>(); }});
    OverlayFactory exchange{OverlayId::exchange,
                            [](const OverlayContext& c) { return std::make_unique<MorvikChangeWindow>(c.settings); }};
    exchange.placement = Placement::ownWindow;
    exchange.blocksEditor = false;
    table.push_back(std::move(exchange));
    table.push_back(
        {OverlayId::modifierEditor, [](const OverlayContext&) { return std::make_unique<ModifierDlgContent>(); }});
    table.push_back(
        {OverlayId::presetList, [](const OverlayContext&) { return std::make_unique<PresetListContent>(); }});
}
