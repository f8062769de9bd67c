// A newcomer's first session with the whole program on a machine with no MIDI
// hardware, as the README walks it: the simulated unit behind the port
// provider, the window's ticks driven by the test, clicks and keys through
// the windows' peers, and the exchange a stand-in on 127.0.0.1. Each test is
// one stretch of the walk from a fresh start.

#include "../editor/PeerInput.h"
#include "../librarian/BrowserScanFiles.h"
#include "NewcomerRig.h"
#include "RecordingDialogs.h"
#include "MessagePump.h"
#include "RecordingMenus.h"

#include "app/SimulatedUnitPorts.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PrefsGeneralContent.h"
#include "dialogs/PrefsPromptsContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "exchange/MorvikChangeDetailsComponent.h"
#include "exchange/MorvikChangeResultTable.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "dialogs/PresetListContent.h"
#include "midi/PresetTranslator.h"
#include "midi/ByteReader.h"
#include "midi/SysExFunctions.h"
#include "sim/ExchangeStandIn.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"
#include "ui/WebServer.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSPaginationComponent.h"
#include "widgets/QVSPaintedButton.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using MK = juce::ModifierKeys;

// The newcomer's program, with boxes answered OK, choosers given the files
// the test names and pop-up menus answered as scripted.
struct Session : NewcomerRig
{
    Session() : overlays(content->getOverlays()) {}

    void click(juce::Component& c)
    {
        ASSERT_TRUE(c.isShowing()) << c.getName();
        ASSERT_TRUE(PeerInput::click(c)) << c.getName();
        settle();
    }

    int savesTo(int location) const
    {
        int n = 0;
        for (const auto& m : sentOf(SYSEX_SAVE_PATCH))
            n += ByteReader(m.data(), m.size()).presetNumber(6) == location ? 1 : 0;
        return n;
    }

    SimulatedUnit& unit() { return sim->getUnit(); }

    OverlayHost& overlays;
    RecordingDialogs dialogs;
    RecordingMenus menus;
};

// The program with the stand-in exchange in its settings, as
// scripts/run --exchange-standin starts it, and Tools > Morvik-Change chosen.
struct ExchangeSession : Session
{
    ExchangeSession()
    {
        // As scripts/run --exchange-standin starts it.
        settings->exchangeHost = standIn.hostSetting();
        shell.shell->getCommandManager().invokeDirectly(CommandId::openExchange, false);
        window = overlays.get<MorvikChangeWindow>(OverlayId::exchange);
    }

    // The window up and no transfer or request under way.
    bool answered() { return window->isVisible() && ! window->getDialog().isBusy() && idle(); }

    // False when the program, the stand-in or the window did not come up.
    bool firstPageShown()
    {
        return started && standIn.isListening() && window != nullptr && runUntil([this] { return answered(); });
    }

    // SAVE TO DEVICE with the selected row, and the location chosen in the
    // unit's list as it opens; false when the list did not open.
    bool saveToDeviceAt(int location)
    {
        auto& view = window->getDialog();
        click(*view.details()->getSaveToDeviceButton());
        auto* chooser = dynamic_cast<PresetListContent*>(view.device().getSlotChooser());
        if (chooser == nullptr || ! runUntil([&] { return chooser->isVisible(); }, 20000))
            return false;
        chooser->chooseEntry(location);
        chooser->deliverPendingReport();
        return true;
    }

    ExchangeStandIn standIn;
    MorvikChangeWindow* window = nullptr;
};

// The remote ends of this process's TCP sockets that are not on the loopback
// network, as the kernel lists them.
juce::StringArray remoteEndsBeyondLoopback()
{
    std::set<juce::String> inodes;
    for (const auto& entry :
         juce::File("/proc/self/fd")
             .findChildFiles(juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        const auto target = entry.getNativeLinkedTarget();
        if (target.contains("socket:["))
            inodes.insert(
                target.fromFirstOccurrenceOf("socket:[", false, false).upToFirstOccurrenceOf("]", false, false));
    }
    juce::StringArray beyond;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"})
    {
        juce::StringArray lines;
        lines.addLines(juce::File(table).loadFileAsString());
        for (int i = 1; i < lines.size(); ++i)
        {
            juce::StringArray f;
            f.addTokens(lines[i], " ", "");
            f.removeEmptyStrings();
            if (f.size() < 10 || inodes.count(f[9]) == 0)
                continue;
            const auto remote = f[2].upToFirstOccurrenceOf(":", false, false);
            // 127.0.0.0/8 is stored low byte first; ::1 and the IPv4-mapped
            // loopback are the IPv6 forms.
            const bool unset = remote.removeCharacters("0").isEmpty();
            const bool loopback = (remote.length() == 8 && remote.endsWith("7F")) ||
                                  remote == "00000000000000000000000001000000" ||
                                  (remote.startsWith("0000000000000000FFFF0000") && remote.endsWith("7F"));
            if (! unset && ! loopback)
                beyond.add(f[2]);
        }
    }
    return beyond;
}
} // namespace

TEST(NewcomerSession, TheManageViewSavesOnlyTheRenamedLocationAndReopensOnWhatTheUnitHolds)
{
    Session s;
    ASSERT_TRUE(s.started);
    s.openManage();
    auto& view = s.manage();
    // Over the editor, the unit's names in its cells.
    EXPECT_TRUE(view.getScreenBounds().contains(s.grid->getScreenBounds()));
    juce::StringArray before;
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
    {
        before.add(s.unit().getPresetName(i));
        EXPECT_EQ(view.getGrid().getCell(i)->getNameText(), before[i].trim()) << i;
    }

    // F2 on a location, a new name and Return: only the working copy changes.
    const int location = 5;
    view.getGrid().setCellSelected(location, true, true, false);
    ASSERT_TRUE(s.waitForFocus(view.getGrid(), true));
    s.press(juce::KeyPress::F2Key);
    auto& label = view.getGrid().getCell(location)->getRenameLabel();
    ASSERT_TRUE(label.isBeingEdited());
    s.press('A', MK::commandModifier);
    s.type("First Save");
    s.press(juce::KeyPress::returnKey);
    ASSERT_TRUE(
        s.runUntil([&] { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && s.idle(); }));
    EXPECT_EQ(view.getBankImage().getFlags(location), PresetBankSlot::nameChanged);
    EXPECT_EQ(s.unit().getPresetName(location), before[location]);
    const auto savesBefore = s.sentOf(SYSEX_SAVE_PATCH).size();

    // Save, confirmed: the one changed location is written and kept.
    s.click(view.getSaveButton());
    ASSERT_TRUE(
        s.runUntil([&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && s.idle(); }));
    EXPECT_EQ(s.sentOf(SYSEX_SAVE_PATCH).size() - savesBefore, 1u);
    EXPECT_EQ(s.savesTo(location), 1);
    EXPECT_EQ(s.unit().getPresetName(location).trim(), "First Save");
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
    {
        if (i != location)
        {
            EXPECT_EQ(s.unit().getPresetName(i), before[i]) << i;
        }
    }
    EXPECT_EQ(view.getGrid().getCell(location)->getLook().numberColour, BankManagerListContent::savedNumberColour);

    // Closed and opened again: the view shows what the unit now holds.
    s.press(juce::KeyPress::escapeKey);
    ASSERT_TRUE(s.runUntil([&] { return ! view.isVisible() && s.idle(); }));
    s.openManage();
    EXPECT_EQ(view.getGrid().getCell(location)->getNameText(), "First Save");
    EXPECT_EQ(view.getBankImage().getFlags(location), 0);
    EXPECT_EQ(view.getGrid().getCell(location - 1)->getNameText(), before[location - 1].trim());
}

TEST(NewcomerSession, OpenDirectoryScansAFolderWithProgressAndThePaneListsItsPresetsBankFilesIncluded)
{
    Session s;
    ASSERT_TRUE(s.started);
    // A folder of presets written by the program's own writer: two single
    // files, a bank of three and a file that is none.
    TempFolder folder;
    const auto model = (uint8_t) s.unit().getModel();
    for (const auto* name : {"Scan Clean", "Scan Lead"})
    {
        const auto dump = scanfiles::presetDump(model, name);
        folder.child(juce::String(name) + ".syx").replaceWithData(dump.getData(), dump.getSize());
    }
    juce::MemoryBlock bank;
    for (const auto* name : {"Set One", "Set Two", "Set Three"})
        bank.append(scanfiles::presetDump(model, name).getData(), scanfiles::presetDump(model, name).getSize());
    folder.child("Live Set.syx").replaceWithData(bank.getData(), bank.getSize());
    folder.child("notes.txt").replaceWithText("not a preset");

    s.openManage();
    auto* dialog = s.overlays.get<BrowserChooserDlg>(OverlayId::browserChooser);
    ASSERT_NE(dialog, nullptr);
    // Browser > Open Directory..., then Choose Folder.
    s.shell.shell->getCommandManager().invokeDirectly(CommandId::browserOpenDirectory, false);
    s.settle();
    ASSERT_TRUE(dialog->isVisible());
    juce::WaitableEvent reached, release;
    dialog->getWorker().beforePiece = [&](int piece)
    {
        if (piece == 1)
        {
            reached.signal();
            release.wait(20000);
        }
    };
    s.dialogs.files = {folder.get()};
    s.click(*dialog->getBrowseButton());
    ASSERT_TRUE(reached.wait(20000));
    // The dialog's own timer shows how far the scan got.
    ASSERT_TRUE(pumpUntil([&] { return dialog->getProgressText() == "Live Set.syx"; }, 3000))
        << dialog->getProgressText();
    EXPECT_EQ(dialog->getProgressBar()->progressValue, 1.0);
    EXPECT_TRUE(dialog->getProgressLabel()->getText().endsWith(" Presets Found"));
    EXPECT_FALSE(dialog->getCloseButton()->isEnabled());
    release.signal();
    ASSERT_TRUE(pumpUntil([&] { return dialog->getCloseButton()->isEnabled(); }, 10000));
    dialog->getWorker().beforePiece = nullptr;
    EXPECT_EQ(dialog->getProgressText(), "Scan Complete.");
    EXPECT_EQ(dialog->getProgressLabel()->getText(), "5 Presets Found");

    s.click(*dialog->getCloseButton());
    EXPECT_FALSE(dialog->isVisible());
    auto& pane = s.manage().getBrowserList();
    juce::StringArray names;
    for (auto* e : pane.getPresetEntries())
        names.add(e->name.trim());
    names.sort(false);
    EXPECT_EQ(names.joinIntoString(","), "Scan Clean,Scan Lead,Set One,Set Three,Set Two");
    EXPECT_EQ(pane.getCells().size(), 5);
}

TEST(NewcomerSession, PreferencesPortsAndAnOptionThenTheTunerAndTheSequencerShowWhatTheUnitSends)
{
    Session s;
    ASSERT_TRUE(s.started);
    auto& unit = s.unit();

    // Settings > Preferences: both ports to "<< none >>" drop the link, the
    // simulated pair chosen again brings it back.
    ASSERT_TRUE(s.waitForFocus(*s.grid, true));
    s.press('P', MK::commandModifier);
    auto* preferences = s.overlays.get<PreferencesDialogContent>(OverlayId::preferences);
    ASSERT_TRUE(s.overlays.isShowing(OverlayId::preferences));
    auto& general = *preferences->getGeneralPage();
    auto portId = [&](bool input)
    {
        const auto list = input ? s.engine->getPortSet().getInputList() : s.engine->getPortSet().getOutputList();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].identifier == SimulatedUnitPorts::portName)
                return i + 1;
        return 0;
    };
    s.menus.choices = {PrefsGeneralContent::noPortId, PrefsGeneralContent::noPortId};
    s.click(*general.getMidiInButton());
    s.click(*general.getMidiOutButton());
    EXPECT_EQ(s.settings->midiIn, "<< none >>");
    EXPECT_EQ(s.settings->midiOut, "<< none >>");
    s.runUntil([&] { return false; }, 20);
    EXPECT_FALSE(s.linkUp());
    const int identified = s.count(endCodeOf(requestQueryDeviceVersion));
    s.menus.choices = {portId(true), portId(false)};
    s.click(*general.getMidiInButton());
    s.click(*general.getMidiOutButton());
    ASSERT_TRUE(s.runUntil([&] { return s.count(endCodeOf(requestQueryDeviceVersion)) > identified && s.idle(); }));
    EXPECT_TRUE(s.linkUp());
    EXPECT_EQ(general.getMidiInButton()->getButtonText(), SimulatedUnitPorts::portName);

    // An option: the Options page's first box, stored at once.
    preferences->selectCategory(3);
    s.settle();
    auto* backups =
        dynamic_cast<PrefsPromptsContent*>(preferences->getPage(3))->getBox(PrefsPromptsContent::managerLoad);
    const bool warned = s.settings->promptManagerLoad;
    s.click(*backups);
    EXPECT_NE(s.settings->promptManagerLoad, warned);
    s.press(juce::KeyPress::escapeKey);
    EXPECT_FALSE(s.overlays.isShowing(OverlayId::preferences));

    // Tools > Tuner: the unit's tuner comes on and its readings show.
    ASSERT_TRUE(s.waitForFocus(*s.grid, true));
    s.press('T', MK::commandModifier);
    auto* tuner = s.overlays.get<TunerContent>(OverlayId::tuner);
    ASSERT_TRUE(s.runUntil([&] { return unit.isTunerOn(); }));
    ASSERT_TRUE(unit.sendTunerReading(3, 1, 70));
    ASSERT_TRUE(s.runUntil([&] { return tuner->getCents() == 70; }, 200));
    EXPECT_EQ(tuner->getNoteText(), "C");
    EXPECT_EQ(tuner->getStringText(), "2");
    ASSERT_TRUE(unit.sendTunerReading(9, 5, 63));
    ASSERT_TRUE(s.runUntil([&] { return tuner->getCents() == 63; }, 200));
    EXPECT_EQ(tuner->getNoteText(), TunerContent::noteTextOf(9));
    EXPECT_EQ(tuner->getStringText(), "6");
    s.press(juce::KeyPress::escapeKey);
    EXPECT_FALSE(s.overlays.isShowing(OverlayId::tuner));
    EXPECT_TRUE(s.runUntil([&] { return ! unit.isTunerOn() && s.idle(); }));

    // The Controllers tab's Sequencer page: its 32 stages over the editor,
    // each captioned and showing.
    s.grid->showControllersTab();
    auto* page = s.content->getEffectEditor();
    ASSERT_TRUE(
        s.runUntil([&] { return page->getCurrentBlockId() == SequencerContent::controllersBlockId && s.idle(); }));
    const int tab = page->findPageTab("Sequencer");
    ASSERT_GE(tab, 0);
    s.click(*page->getView().getTabs()[tab]);
    ASSERT_TRUE(s.runUntil([&] { return s.overlays.isShowing(OverlayId::sequencer) && s.idle(); }));
    auto* sequencer = s.overlays.get<SequencerContent>(OverlayId::sequencer);
    for (int stage = 0; stage < SequencerContent::stageCount; ++stage)
    {
        juce::Array<QVSEffectParam*> found;
        sequencer->updateParamValue(SequencerContent::controllersBlockId, SequencerContent::stageParameter(stage),
                                    found);
        ASSERT_EQ(found.size(), 2) << "slider and readout of stage " << stage + 1;
        EXPECT_EQ(found[0]->getDisplayName(), juce::String(stage + 1));
        auto* slider = dynamic_cast<juce::Component*>(found[0]);
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(slider->isShowing()) << stage + 1;
        EXPECT_TRUE(sequencer->getLocalBounds().contains(
            sequencer->getLocalArea(slider->getParentComponent(), slider->getBounds())))
            << stage + 1;
    }
    s.press(juce::KeyPress::escapeKey);
    EXPECT_FALSE(s.overlays.isShowing(OverlayId::sequencer));
}

TEST(NewcomerSession, TheStandInExchangeSearchesPagesSortsAndSavesAPresetToDiskWithNothingBeyondLoopback)
{
    ExchangeSession s;
    ASSERT_TRUE(s.firstPageShown());
    auto& standIn = s.standIn;
    auto* window = s.window;
    auto& view = window->getDialog();
    auto answered = [&] { return s.answered(); };
    const int all = view.getTotalResults(MorvikChange::presetsTab);
    ASSERT_GT(all, 15) << "more than one page";
    auto position = [&] { return view.details()->getPositionLabel()->getText(); };
    EXPECT_EQ(position(), "1 of " + juce::String(all));

    // Next page.
    s.click(*view.pager()->getNextButton());
    ASSERT_TRUE(s.runUntil(answered));
    EXPECT_EQ(view.pager()->getCurrentPage(), 2);
    // The preset chosen on page 1 is not on page 2: nothing is selected.
    EXPECT_EQ(position(), "");
    EXPECT_FALSE(view.details()->getSaveToDiskButton()->isEnabled());

    // Sorted by downloads, most first, from page one.
    auto* results = dynamic_cast<MorvikChangeResultTable*>(view.table(MorvikChange::presetsTab));
    ASSERT_NE(results, nullptr);
    int downloadsColumn = 0;
    const auto& columns = results->getTable().getColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].identifier.toString() == "downloads")
            downloadsColumn = i + 1;
    ASSERT_GT(downloadsColumn, 0);
    results->getTable().getHeader().setSortColumnId(downloadsColumn, false);
    ASSERT_TRUE(s.runUntil([&] { return answered() && view.pager()->getCurrentPage() == 1; }));
    const auto& page = view.getResults(MorvikChange::presetsTab);
    ASSERT_EQ(page.size(), 15);
    for (int i = 1; i < page.size(); ++i)
        EXPECT_GE(page[i - 1]->downloads, page[i]->downloads) << i;

    // A search for words in the names.
    auto* terms = view.child<juce::TextEditor>("editSearchTerms");
    ASSERT_NE(terms, nullptr);
    terms->setText("Warm", false);
    view.textEditorReturnKeyPressed(*terms);
    ASSERT_TRUE(s.runUntil(answered));
    const int found = view.getTotalResults(MorvikChange::presetsTab);
    EXPECT_GT(found, 0);
    EXPECT_LT(found, all);
    auto searches = 0;
    for (const auto& r : standIn.getLog())
        searches += r.path.contains("search") && ExchangeStandIn::parseForm(r.body)["terms"] == "Warm" ? 1 : 0;
    EXPECT_GE(searches, 1);

    // SAVE TO DISK: the selected preset's file, as the exchange serves it.
    ASSERT_GE(view.table(MorvikChange::presetsTab)->getSelectedRow(), 0);
    const auto served =
        standIn.fileNamed(false, page[view.table(MorvikChange::presetsTab)->getSelectedRow()]->filename);
    ASSERT_GT(served.getSize(), 0u);
    TempFolder out;
    const auto target = out.child("From the exchange.syx");
    s.dialogs.files = {target};
    s.click(*view.details()->getSaveToDiskButton());
    ASSERT_TRUE(s.runUntil([&] { return answered() && target.existsAsFile(); }));
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    EXPECT_EQ(written, served);

    // Nothing went or goes anywhere but the stand-in: the exchange's server
    // admits loopback only, the update check's admits nothing, and no socket
    // of the program has a remote end elsewhere.
    const auto exchangeServer = WebServer::fromHostSetting(s.settings->exchangeHost);
    EXPECT_TRUE(exchangeServer.admits(exchangeServer.addressOf("/search")));
    EXPECT_FALSE(exchangeServer.admits("https://example.com/search"));
    EXPECT_FALSE(currentUpdateServer(s.settings->updateHost).isUsable());
    EXPECT_TRUE(remoteEndsBeyondLoopback().isEmpty()) << remoteEndsBeyondLoopback().joinIntoString(" ");
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
}

TEST(NewcomerSession, CopyReadsEveryPresetADragSwapsTwoPaneEntriesLandSaveWritesTheChangedAndExportOneFileEach)
{
    Session s;
    ASSERT_TRUE(s.started);
    s.openManage();
    auto& view = s.manage();
    auto& grid = view.getGrid();
    const auto model = (uint8_t) s.unit().getModel();
    juce::StringArray before;
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        before.add(s.unit().getPresetName(i).trim());

    // Select All and Copy: the long-wait question answered OK, every preset
    // read from the unit with the count in the status line.
    ASSERT_TRUE(s.waitForFocus(grid, true));
    s.press('A', MK::commandModifier);
    s.press('C', MK::commandModifier);
    juce::StringArray progress;
    ASSERT_TRUE(s.runUntil(
        [&]
        {
            if (view.getReaderProgress().isNotEmpty())
                progress.addIfNotAlreadyThere(view.getReaderProgress());
            return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && s.idle();
        },
        20000));
    EXPECT_EQ(view.getClipboard().size(), SimulatedUnit::presetCount);
    EXPECT_GT(progress.size(), 100) << progress.joinIntoString("|");
    EXPECT_TRUE(progress.contains("Reading preset 128 of 128 from the unit..."));

    // A plain drag of location 1 onto location 3 swaps them.
    grid.setCellSelected(0, true, true, false);
    grid.setDragIndices({0});
    grid.cellsDropped(grid.getCell(2), grid.getCell(0), grid.getCell(2)->dropKind({}), 0);
    grid.deliverPendingEvent();
    ASSERT_TRUE(
        s.runUntil([&] { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && s.idle(); }));
    EXPECT_EQ(grid.getCell(0)->getNameText(), before[2]);
    EXPECT_EQ(grid.getCell(2)->getNameText(), before[0]);

    // A bank written by our own writer, scanned into the pane; two of its
    // presets dragged onto locations 20 and 21.
    TempFolder folder;
    const auto bank =
        scanfiles::concat({scanfiles::presetDump(model, "Bank One"), scanfiles::presetDump(model, "Bank Two"),
                           scanfiles::presetDump(model, "Bank Three")});
    folder.child("Bank.syx").replaceWithData(bank.getData(), bank.getSize());
    auto& pane = view.getBrowserList();
    auto* dialog = s.overlays.get<BrowserChooserDlg>(OverlayId::browserChooser);
    ASSERT_NE(dialog, nullptr);
    s.shell.shell->getCommandManager().invokeDirectly(CommandId::browserOpenDirectory, false);
    s.settle();
    ASSERT_TRUE(dialog->isVisible());
    s.dialogs.files = {folder.get()};
    s.click(*dialog->getBrowseButton());
    ASSERT_TRUE(pumpUntil(
        [&] { return dialog->getCloseButton()->isEnabled() && dialog->getProgressText() == "Scan Complete."; }, 10000));
    s.click(*dialog->getCloseButton());
    ASSERT_TRUE(pumpUntil([&] { return pane.getCells().size() == 3; }, 10000));
    pane.sortEntries(BrowserListComponent::byName);
    pane.setCellSelected(0, true); // Bank One
    pane.setCellSelected(1, true); // Bank Three
    grid.cellsDropped(grid.getCell(20), &pane, 1, 0);
    grid.deliverPendingEvent();
    ASSERT_TRUE(
        s.runUntil([&] { return view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && s.idle(); }));
    EXPECT_EQ(grid.getCell(20)->getNameText(), "Bank One");
    EXPECT_EQ(grid.getCell(21)->getNameText(), "Bank Three");

    // Save writes the four changed locations only; reopened, the view shows
    // what the unit holds.
    const auto savesBefore = s.sentOf(SYSEX_SAVE_PATCH).size();
    s.click(view.getSaveButton());
    ASSERT_TRUE(s.runUntil(
        [&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && s.idle(); }, 20000));
    EXPECT_EQ(s.sentOf(SYSEX_SAVE_PATCH).size() - savesBefore, 4u);
    for (int location : {0, 2, 20, 21})
        EXPECT_EQ(s.savesTo(location), 1) << location;
    s.press(juce::KeyPress::escapeKey);
    ASSERT_TRUE(s.runUntil([&] { return ! view.isVisible() && s.idle(); }));
    s.openManage();
    EXPECT_EQ(grid.getCell(0)->getNameText(), before[2]);
    EXPECT_EQ(grid.getCell(2)->getNameText(), before[0]);
    EXPECT_EQ(grid.getCell(20)->getNameText(), "Bank One");
    EXPECT_EQ(grid.getCell(21)->getNameText(), "Bank Three");
    EXPECT_EQ(s.unit().getPresetName(21).trim(), "Bank Three");

    // Export of two locations into a folder: one .syx file each.
    TempFolder exported;
    grid.setCellSelected(20, true, true, false);
    grid.setCellSelected(21, true, false, false);
    ASSERT_TRUE(s.waitForFocus(grid, true));
    s.dialogs.files = {exported.get()};
    s.press('E', MK::commandModifier);
    ASSERT_TRUE(s.runUntil(
        [&] { return exported.get().getNumberOfChildFiles(juce::File::findFiles, "*.syx") == 2 && s.idle(); }, 20000));
    EXPECT_TRUE(exported.child("Bank One.syx").existsAsFile());
    EXPECT_TRUE(exported.child("Bank Three.syx").existsAsFile());
}

TEST(NewcomerSession, TheStandInExchangeAuditionsAPresetIntoTheEditBufferAndSavesOneToALocation)
{
    ExchangeSession s;
    ASSERT_TRUE(s.firstPageShown());
    auto& standIn = s.standIn;
    auto* window = s.window;
    auto& view = window->getDialog();
    auto answered = [&] { return s.answered(); };
    auto* table = view.table(MorvikChange::presetsTab);
    // The image inside the file the stand-in serves for the selected row.
    auto selectedImage = [&]
    {
        const auto* item = view.getResults(MorvikChange::presetsTab)[table->getSelectedRow()];
        const auto file = standIn.fileNamed(false, item->filename);
        PresetTranslator reader;
        if (file.getSize() < 5 || ! reader.readSysEx(file, ((const uint8_t*) file.getData())[4]))
            return juce::MemoryBlock();
        return reader.getSourceImage();
    };

    // AUDITION: the preset plays from the unit's edit buffer.
    const auto auditioned = selectedImage();
    ASSERT_FALSE(auditioned.isEmpty());
    s.click(*view.details()->getAuditionButton());
    ASSERT_TRUE(s.runUntil([&] { return answered() && ! view.isTransferPending(); }, 20000));
    EXPECT_EQ(s.unit().getPresetImage(SimulatedUnit::editBuffer), auditioned);

    // SAVE TO DEVICE: the unit's list opens, location 78 is chosen and holds it.
    table->selectRow(1);
    ASSERT_TRUE(s.runUntil(answered));
    const auto saved = selectedImage();
    ASSERT_NE(s.unit().getPresetImage(77), saved);
    const auto replaced = s.unit().getPresetName(77).trim();
    ASSERT_TRUE(s.saveToDeviceAt(77));
    ASSERT_TRUE(s.runUntil([&] { return answered() && ! view.isTransferPending(); }, 20000));
    EXPECT_EQ(s.unit().getPresetImage(77), saved);
    // The program's list of names says what location 78 now holds.
    juce::String savedName;
    PresetTranslator::getPresetName((const uint8_t*) saved.getData(), saved.getSize(), (uint8_t) s.unit().getModel(),
                                    savedName);
    ASSERT_TRUE(s.runUntil(answered));
    juce::StringArray names;
    s.manager->getPresetNameList(names);
    EXPECT_EQ(names[77].trim(), savedName.trim());
    EXPECT_NE(names[77].trim(), replaced) << "not the name it replaced";
    // The one box is the save's own word on what the unit now holds, and
    // it carries no warning sign.
    int told = 0;
    for (const auto& box : s.dialogs.boxes)
    {
        EXPECT_NE(box.kind, "alert") << box.message;
        if (box.kind == "inform")
        {
            ++told;
            EXPECT_TRUE(box.message.startsWith("The preset was saved to location")) << box.message;
        }
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(remoteEndsBeyondLoopback().isEmpty());
}

TEST(NewcomerSession, ASaveToLocation40CutOffByClosingTheExchangeStillLeavesEditorAndListsOnWhatTheUnitPlays)
{
    ExchangeSession s;
    ASSERT_TRUE(s.firstPageShown());
    auto& view = s.window->getDialog();
    auto* table = view.table(MorvikChange::presetsTab);
    table->selectRow(2);
    ASSERT_TRUE(s.runUntil([&] { return s.answered(); }));
    ASSERT_NE(view.selectedItem(), nullptr);
    const auto name = view.selectedItem()->name;
    ASSERT_TRUE(name.isNotEmpty());
    juce::StringArray before;
    s.manager->getPresetNameList(before);
    ASSERT_NE(before[39].trim(), name);

    ASSERT_TRUE(s.saveToDeviceAt(39));
    // The unit is writing location 40 when the window goes.
    ASSERT_EQ(view.device().getStep(), MorvikChangeDevice::Step::savingPreset);
    s.window->closeButtonPressed();
    ASSERT_FALSE(s.window->isVisible());
    ASSERT_TRUE(s.runUntil([&] { return ! view.isTransferPending() && s.idle(); }, 20000));
    ASSERT_TRUE(s.runUntil([&] { return s.idle(); }));

    EXPECT_EQ(s.unit().getPresetName(39).trim(), name) << "the unit holds the download at 40";
    // The editor shows what the unit plays: the preset now at 40.
    EXPECT_EQ(
        ByteReader(s.manager->presetName, PresetNameEntry::nameSize).latin1Text(0, PresetNameEntry::nameSize).trim(),
        s.unit().getPresetName(s.unit().getCurrentPreset()).trim());
    EXPECT_EQ(s.unit().getCurrentPreset(), 39);
    int16_t number = -1, scene = 0;
    s.manager->getPresetNumber(number, scene);
    EXPECT_EQ(number, 39) << "the editor knows the unit plays 40";
    // Every list names the new preset at 40.
    juce::StringArray names;
    s.manager->getPresetNameList(names);
    EXPECT_EQ(names[39].trim(), name);
    // Any box is the save's own word on what the unit now holds, without
    // the warning sign.
    for (const auto& box : s.dialogs.boxes)
    {
        EXPECT_NE(box.kind, "alert") << box.message;
        if (box.kind == "inform")
        {
            EXPECT_TRUE(box.message.startsWith("The preset was saved to location")) << box.message;
        }
    }
}

// The exchange's SAVE TO DEVICE onto the location the editor shows: the
// preset strip names what the location now holds, not what it held.
TEST(NewcomerSession, AnExchangeSaveOverTheCurrentLocationLeavesThePresetStripOnTheSavedName)
{
    ExchangeSession s;
    ASSERT_TRUE(s.firstPageShown());
    auto& view = s.window->getDialog();
    int16_t number = 0, scene = 0;
    ASSERT_TRUE(s.manager->getPresetNumber(number, scene));
    const int current = number;
    const auto before = s.unit().getPresetName(current).trim();
    view.table(MorvikChange::presetsTab)->selectRow(1);
    ASSERT_TRUE(s.runUntil([&] { return s.answered(); }));
    ASSERT_TRUE(s.saveToDeviceAt(current));
    ASSERT_TRUE(s.runUntil([&] { return s.answered() && ! view.isTransferPending(); }, 20000));
    const auto saved = s.unit().getPresetName(current).trim();
    ASSERT_NE(saved, before) << "the location holds another preset";
    s.runUntil([&] { return s.idle(); });
    EXPECT_EQ(s.content->getControlUnit()->getPresetNameField()->getText().trim(), saved);
}
