#include "app/OverlayFactories.h"

#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ExchangeDeviceOverlayMaker.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "skin/SkinManager.h"
#include "ui/OverlayHost.h"

namespace
{
using Make = std::function<std::unique_ptr<juce::Component>(const OverlayContext&)>;

OverlayFactory factory(OverlayId id, Make make)
{
    OverlayFactory f;
    f.id = id;
    f.make = std::move(make);
    return f;
}

template <typename T> OverlayFactory plain(OverlayId id)
{
    return factory(id, [](const OverlayContext&) { return std::make_unique<T>(); });
}
} // namespace

void registerAppOverlays()
{
    auto& table = overlayFactories();
    if (! table.empty())
        return;

    table.push_back(factory(OverlayId::preferences,
                            [](const OverlayContext& c)
                            {
                                PreferencesServices s;
                                s.midi = c.midi;
                                s.config = c.settings;
                                s.texts = c.texts;
                                return std::make_unique<PreferencesDialogContent>(s);
                            }));
    table.push_back(factory(OverlayId::tuner,
                            [](const OverlayContext& c)
                            {
                                auto o = std::make_unique<TunerContent>(c.skin);
                                o->setMidiProcessing(c.midi);
                                return o;
                            }));
    table.push_back(factory(OverlayId::blockLibraryName,
                            [](const OverlayContext& c)
                            {
                                auto o = std::make_unique<BlockLibNameDialog>(c.skin);
                                o->setLibrary(c.blockLibrary);
                                return o;
                            }));

    auto manager = factory(OverlayId::bankManager,
                           [](const OverlayContext& c)
                           {
                               auto o = std::make_unique<BankManagerListContent>();
                               o->setTexts(c.texts);
                               o->setSettings(c.settings);
                               o->setMidi(c.midi);
                               o->getBrowserList().buildFromSkin(c.skin);
                               return o;
                           });
    manager.connect = [](OverlayHost& host)
    {
        if (auto* view = host.get<BankManagerListContent>(OverlayId::bankManager))
            view->setScanDialog(host.get<BrowserChooserDlg>(OverlayId::browserChooser));
        if (auto* view = host.get<BankManagerListContent>(OverlayId::bankManager))
            view->getBrowserList().setScanDialog(host.get<BrowserChooserDlg>(OverlayId::browserChooser));
    };
    table.push_back(std::move(manager));
    table.push_back(factory(OverlayId::browserChooser,
                            [](const OverlayContext& c)
                            {
                                auto o = std::make_unique<BrowserChooserDlg>(c.skin);
                                o->setTexts(c.texts);
                                o->setConfiguration(c.settings);
                                return o;
                            }));

    auto paused = factory(OverlayId::pausedComm,
                          [](const OverlayContext& c)
                          {
                              auto o = std::make_unique<PausedCommContent>(c.skin);
                              o->setCommandManager(c.commands);
                              return o;
                          });
    paused.blocksEditor = false;
    paused.closedWithOthers = false;
    table.push_back(std::move(paused));
    table.push_back(factory(OverlayId::sequencer, [](const OverlayContext& c)
                            { return std::make_unique<SequencerContent>(c.skin, c.services); }));

    auto exchange = factory(OverlayId::exchange,
                            [](const OverlayContext& c)
                            {
                                return std::make_unique<MorvikChangeWindow>(
                                    c.settings, c.services.presetManager,
                                    [c] { return makeExchangeDeviceOverlays(c.skin, c.settings); });
                            });
    exchange.placement = OverlayFactory::Placement::ownWindow;
    exchange.blocksEditor = false;
    table.push_back(std::move(exchange));
    table.push_back(factory(OverlayId::modifierEditor, [](const OverlayContext& c)
                            { return std::make_unique<ModifierDlgContent>(c.skin, c.services); }));
    table.push_back(factory(OverlayId::presetList, [](const OverlayContext& c)
                            { return std::make_unique<PresetListContent>(c.skin, c.settings); }));
}
