/*
 * Drives the exchange dialog's device side step by step: auditions and saves of presets and cabs,
 * over the request engine and a simulated unit. The DeviceSide fixture connects the unit, attaches
 * a scripted exchange and empties its logs, so that a test counts its own traffic. Tests hand
 * dumps straight to the dialog's device object, answer its slot chooser, advance the engine with
 * ticks and then check four things: the step, the suppression hold, the view's controls and what
 * the unit holds. Later tests let the Manage view, the unit's panel or a closed window interfere
 * with a running save.
 */
#include "../librarian/BrowserScanFiles.h"
#include "../librarian/ManageDialogs.h"
#include "../requests/RequestRig.h"
#include "MorvikChangeRig.h"
#include "dialogs/ExchangeDeviceOverlayMaker.h"
#include "dialogs/PresetListContent.h"
#include "exchange/MorvikChangeDlg.h"
#include "librarian/BankManagerListContent.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The exchange's device side over the request engine and the simulated unit;
// the test runs the ticks and answers the boxes. The view searches a scripted
// exchange, so its controls exist and can be seen going off and on.
struct DeviceSide : ::testing::Test
{
    DeviceSide()
    {
        rig.followUnitPresetChanges = true;
        // The exchange is one of the window's overlays.
        rig.overlayShows = [] { return true; };
        rig.connect();
        dlg.setDevice(rig.manager.get(), makeExchangeDeviceOverlays(&builtInSkin(), &settings));
        dlg.attach(&builtInSkin(), &settings, &service,
                   [](const juce::XmlElement&, const SkinManager&) { return std::make_unique<FakeTable>(); });
        SystemInfo system;
        system.known = 1;
        system.words[3] = 4;
        dlg.setDeviceInfo(rig.manager->firmware, system, 0);
        // Each answer may lead the view to ask again, so the loop goes on until nothing is left to
        // answer.
        while (service.answer())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        // Connecting and the first search leave traffic behind; begins() and sentOf() in the tests
        // must start from nothing.
        rig.notifications.clear();
        rig.clearSent();
    }

    ~DeviceSide() override
    {
        // The dialog lets go of the manager and its overlays here, before the members it points to
        // are destroyed.
        dlg.setActive(false);
        dlg.setDevice(nullptr, {});
    }

    // One chooser serves both kinds of save: preset locations and user cab slots. Its title tells
    // which list it shows.
    PresetListContent& chooser() { return *dynamic_cast<PresetListContent*>(dlg.device().getSlotChooser()); }
    void deliver()
    {
        // The choice or cancel is handed over at once; the short loop run then lets posted
        // messages through. No engine tick happens here, so a save just started is still waiting
        // afterwards.
        chooser().deliverPendingReport();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    // The audition button stands for the details controls, which the dialog turns off and on
    // around a transfer.
    bool controlsOn() { return dlg.details()->getAuditionButton()->isEnabled(); }
    using Step = MorvikChangeDevice::Step;
    Step step() const { return dlg.device().getStep(); }
    bool cabAuditionPending() const
    {
        // These are the steps of a cab audition before its import: the preset is reread, both cab
        // blocks are queried, then the easy set-up is open. Step::importingCab is not among them.
        return step() == Step::rereadingPreset || step() == Step::queryingCab1 || step() == Step::queryingCab2 ||
               step() == Step::inEasySetup;
    }
    // The Manage view open over the same unit.
    void openManage(BankManagerListContent& view, juce::OwnedArray<PresetListEntry>& entries, int current)
    {
        // The view is a local of the test and the manager belongs to the fixture, so a test that
        // calls this ends with setPresetManager(nullptr).
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        view.setSettings(&settings);
        // The Manage view's note at each opening would stand between the test and the view.
        settings.promptManagerLoad = false;
        // The entries stay owned by the caller's array; the view gets pointers to them. Their ids
        // count from 0 and their number texts from 1, so location 120 reads "121" in the view's
        // messages.
        juce::Array<const PresetListEntry*> pointers;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            pointers.add(entries.add(new PresetListEntry{juce::String(i + 1), rig.unit.getPresetName(i), {}, i}));
        view.open(pointers, current, false);
    }

    // What the view does before it hands an audition over.
    void viewStartsAudition() { dlg.setControlsEnabled(false); }
    void settle(int limit = 3000)
    {
        // Ends when the manager has no request left. A preset save needs a larger limit, as it
        // recalls, pastes, stores and reads back.
        rig.tickUntil([this] { return rig.manager->isIdle(); }, limit);
    }
    int begins(RequestId id) const
    {
        // Counts begin events alone, so a request that also delivered its end is not counted
        // twice. The count runs from the last time the test cleared the notifications.
        int n = 0;
        for (auto& d : rig.notifications)
            n += d.event.is(id, RequestPhase::begin) ? 1 : 0;
        return n;
    }
    juce::String lastAlert() const
    {
        const auto all = dialogs.alerts();
        // With no alert the text is empty, so a check on its wording fails with a readable message
        // instead of reading before the array's start.
        return all.isEmpty() ? juce::String() : all[all.size() - 1];
    }
    // A save that did what was asked says so without the warning sign.
    juce::String onlyInform() const
    {
        EXPECT_TRUE(dialogs.alerts().isEmpty()) << dialogs.alerts().joinIntoString("\n");
        const auto all = dialogs.informs();
        // With none or several boxes the returned text differs from the one expected sentence, so
        // the caller's comparison fails and prints what was shown.
        return all.size() == 1 ? all[0] : all.joinIntoString("\n");
    }

    // Declaration order matters: dlg comes last and is destroyed first, while the rig, the
    // settings and the service it was given still exist.
    RequestRig rig;
    ManageDialogs dialogs;
    RecordingMenus menus;
    Kr5GlobalConfiguration settings{juce::File()};
    FakeExchange service{3, 3};
    MorvikChangeDlg dlg;
};

// Works on a copy, so the caller's dump stays usable for other cases. The position is not checked
// and must lie inside the block.
juce::MemoryBlock withByte(juce::MemoryBlock b, size_t at, uint8_t value)
{
    static_cast<uint8_t*>(b.getData())[at] = value;
    return b;
}

// The same messages addressed to another model.
juce::MemoryBlock ofModel(juce::MemoryBlock b, uint8_t model)
{
    auto* p = static_cast<uint8_t*>(b.getData());
    // Each 0xF0 opens a message, and the fifth byte counted from it carries the model. Data bytes
    // in a SysEx message stay below 0x80, so none is mistaken for a start. Writing the bound as i
    // + 4 < size also holds for blocks under 4 bytes, where size - 4 would wrap round.
    for (size_t i = 0; i + 4 < b.getSize(); ++i)
        if (p[i] == 0xF0)
            p[i + 4] = model;
    return b;
}
} // namespace

// The dump goes straight to the device object, so the test itself turns the controls off first, as
// the view would.
TEST_F(DeviceSide, AuditionLeavesTheDownloadInTheEditBufferAndGivesTheControlsBackOnlyAtItsEnd)
{
    const auto wanted = rig.unit.getPresetName(17);
    // The buffer must start with another name, or the check at the end would pass without a paste.
    ASSERT_NE(rig.unit.getEditBufferName(), wanted);
    auto dump = rig.unit.getPresetDump(17);
    viewStartsAudition();
    dlg.device().auditionPreset(dump);
    EXPECT_EQ(step(), Step::pastingPreset);
    // Waits for the paste to have begun and goes one tick further, so the controls are looked at
    // in the middle of the transfer.
    rig.tickUntil([this] { return begins(requestPastePreset) > 0; });
    rig.tick();
    EXPECT_FALSE(controlsOn()) << "off while the preset goes over";

    settle();
    EXPECT_NE(step(), Step::pastingPreset);
    EXPECT_TRUE(controlsOn());
    EXPECT_EQ(rig.unit.getEditBufferName(), wanted);
    // After a preset audition the easy set-up is due again for the next cab, with its box ticked.
    EXPECT_TRUE(dlg.device().showsEasySetup());
    EXPECT_TRUE(dlg.device().easySetupBoxTicked());
}

// Follows a save through each of its stages: a cancelled list, a list that first needs names, then
// a write under the device's suppression hold.
TEST_F(DeviceSide, SaveListsTheLocationsByModelMarksTheCurrentAndWritesTheChosenOneUnderItsOwnHold)
{
    const int current = rig.unit.getCurrentPreset();
    auto dump = rig.unit.getPresetDump(2);
    const auto wanted = rig.unit.getPresetName(2);

    // Every name known: the list opens at once; closed without a choice it
    // starts nothing and gives the controls back.
    dlg.device().savePreset(dump);
    // No tick has run since savePreset, so the list opened within the call.
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_FALSE(controlsOn());
    EXPECT_EQ(chooser().getListTitle(), "Choose Preset");
    EXPECT_EQ(chooser().getMode(), (int32_t) PresetListContent::chooseTarget);
    ASSERT_EQ(chooser().getNumEntries(), SimulatedUnit::presetCount);
    // Eight locations share a letter: index 0 is A1, and 127 is 15 * 8 + 7, so P8. The texts are
    // padded to four characters.
    EXPECT_EQ(chooser().getEntry(0)->numberText, "A1  ");
    EXPECT_EQ(chooser().getEntry(127)->numberText, "P8  ");
    EXPECT_EQ(chooser().getEntry(9)->nameText, rig.unit.getPresetName(9).trim());
    EXPECT_EQ(chooser().getCurrentEntryId(), current);
    EXPECT_EQ(chooser().getListControl().getLayoutMode(), (int32_t) QvsScrollableListCtrl::fillHeight);
    chooser().cancel();
    deliver();
    EXPECT_FALSE(chooser().isVisible());
    EXPECT_TRUE(controlsOn());
    settle();
    EXPECT_TRUE(rig.notifications.empty()) << "nothing started";

    // One placeholder name: the names are read first, then the list opens.
    rig.manager->presetNames.getReference(40).high = PresetNameEntry::unknown;
    // Both halves of the name are set to the unknown mark, which is what makes savePreset read the
    // names before it can list them.
    rig.manager->presetNames.getReference(40).low = PresetNameEntry::unknown;
    dlg.device().savePreset(dump);
    EXPECT_EQ(step(), Step::readingPresetNames);
    EXPECT_FALSE(chooser().isVisible());
    rig.tickUntil([this] { return chooser().isVisible(); });
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_EQ(begins(requestRefreshPresetNames), 1);
    EXPECT_NE(rig.manager->presetNames[40].high, PresetNameEntry::unknown);

    rig.notifications.clear();
    chooser().chooseEntry(40);
    deliver();
    EXPECT_FALSE(chooser().isVisible());
    EXPECT_EQ(step(), Step::savingPreset);
    // The hold is keyed by its owner's address, so this shows that the device itself took it and
    // not another caller.
    EXPECT_TRUE(rig.manager->isSuppressionHeldBy(&dlg.device()));
    bool heldWhileWriting = true;
    rig.onDelivery = [&](const DeliveredNotification& d)
    {
        // Looks at the hold as the write begins. The flag starts true and would stay so without a
        // write; the check that manageEnd was found below rules that out.
        if (d.event.request == requestManagePreset && d.event.phase == RequestPhase::begin)
            heldWhileWriting = heldWhileWriting && rig.manager->isSuppressionHeldBy(&dlg.device());
    };
    // Names another caller rereads meanwhile do not open the list again.
    rig.manager->start(requestRefreshPresetNames);
    // The names request started above ends somewhere in this run too. The chooser must stay
    // closed, since the device is past the step that waits for names.
    settle(20000);
    EXPECT_TRUE(heldWhileWriting);
    EXPECT_FALSE(chooser().isVisible());
    EXPECT_NE(step(), Step::savingPreset);
    EXPECT_FALSE(rig.manager->isSuppressionHeldBy(&dlg.device()));
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    EXPECT_TRUE(controlsOn());
    EXPECT_EQ(rig.unit.getPresetName(40), wanted);

    // "Load Preset" follows the write's end.
    int manageEnd = -1, load = -1;
    // Keeps the last end of the write and the first begin of the load. If even that load comes
    // after that end, no load overtook the write.
    for (int i = 0; i < (int) rig.notifications.size(); ++i)
    {
        if (rig.notifications[(size_t) i].event.is(requestManagePreset, RequestPhase::end))
            manageEnd = i;
        if (rig.notifications[(size_t) i].event.is(requestLoadPreset, RequestPhase::begin) && load < 0)
            load = i;
    }
    EXPECT_GE(manageEnd, 0);
    EXPECT_GT(load, manageEnd);
}

// Index 40 is 5 * 8 + 0, so the box must name it F1. The claim that the unit holds the preset
// rests on reading the location back after the store.
TEST_F(DeviceSide, ASaveToTheUnitEndsSayingWhatTheLocationHolds)
{
    auto dump = rig.unit.getPresetDump(2);
    const auto wanted = rig.unit.getPresetName(2);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(40);
    deliver();
    settle(20000);
    EXPECT_EQ(rig.unit.getPresetName(40), wanted);
    EXPECT_EQ(onlyInform(), "The preset was saved to location F1; the unit holds it.");
    EXPECT_EQ(rig.sentOf(SYSEX_PATCH_DUMP).size(), 1u) << "the location is read back once";
    EXPECT_EQ(step(), Step::idle);
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    EXPECT_TRUE(controlsOn());
}

// Someone stores a preset at the unit's panel while Save to Unit holds the
// suppression: the unit's resync reaches the panes once the save has ended,
// once, so the Manage view learns of it.
TEST_F(DeviceSide, AStoreAtTheUnitsPanelDuringTheSaveReachesThePanesAfterIt)
{
    // Collects the news that passes handedOn, so news kept back by the suppression does not count
    // as having reached the panes.
    std::vector<UnitNewsEvent> resyncs;
    rig.onUnitNews = [&](UnitNewsEvent news)
    {
        if (handedOn(news))
            resyncs.push_back(news);
    };
    auto dump = rig.unit.getPresetDump(2);
    const auto download = rig.unit.getPresetImage(2);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(40);
    deliver();
    // The download in the edit buffer shows that the paste is done while the step is still
    // savingPreset, so the panel's store falls inside the hold.
    rig.tickUntil([&] { return rig.unit.getPresetImage(SimulatedUnit::editBuffer) == download; });
    ASSERT_EQ(step(), Step::savingPreset);
    rig.unit.storeFromPanel(90);
    // These ticks let the unit's news arrive and be held back. Without them the list would be
    // empty simply because nothing had come in yet.
    for (int t = 0; t < 5; ++t)
        rig.tick();
    EXPECT_TRUE(resyncs.empty()) << "held back while the save runs";
    settle(20000);

    EXPECT_EQ(onlyInform(), "The preset was saved to location F1; the unit holds it.");
    EXPECT_EQ(rig.unit.getPresetImage(40), download);
    // Exactly one resync comes through: the news was neither lost with the hold nor delivered
    // twice.
    EXPECT_EQ(resyncs, std::vector<UnitNewsEvent>{UnitNewsEvent::resynced});
}

// Someone recalls another preset at the unit's panel while Save to Unit runs.
// Before the store, nothing is stored: the location keeps its own preset and
// the window says so. After the store, the download is on the unit, also when
// the store's answer was lost: the store is not sent again, as the unit's
// edit buffer now holds the other preset.
TEST_F(DeviceSide, APresetRecalledAtTheUnitDuringTheSaveIsNeverStoredOverTheLocation)
{
    // One point in a save at which the panel interferes. The texts must match the indices: 40 is 5
    // * 8 + 0, so F1, and 70 is 8 * 8 + 6, so I7. The flag stored says which outcome is due: true
    // when the store had gone out before the recall.
    struct Moment
    {
        const char* what;
        int location;
        const char* where;
        int download;
        int recalled;
        const char* reported;
        // Reached with the unit's state as the save left it at that moment.
        std::function<bool(SimulatedUnit&, const juce::MemoryBlock& download)> reached;
        bool stored;
        bool storeAnswerLost = false;
    };
    // The moments follow the order of a save: recall the target, paste the download, store it,
    // check it. Each has its own location, download and recalled preset, because the unit keeps
    // its contents from one round to the next and an earlier store could otherwise satisfy a later
    // check.
    const Moment moments[] = {
        {"after its recall, before the paste", 40, "F1", 2, 70, "I7",
         [this](SimulatedUnit& unit, const juce::MemoryBlock&)
         { return unit.getCurrentPreset() == 40 && rig.sentOf(SYSEX_PATCH_DATA).empty(); },
         false},
        {"between the paste and the store", 41, "F2", 3, 71, "I8",
         [](SimulatedUnit& unit, const juce::MemoryBlock& download)
         { return unit.getPresetImage(SimulatedUnit::editBuffer) == download; },
         false},
        {"after the store", 42, "F3", 4, 72, "J1",
         [this](SimulatedUnit& unit, const juce::MemoryBlock& download)
         { return ! rig.sentOf(SYSEX_SAVE_PATCH).empty() && unit.getPresetImage(42) == download; },
         true},
        {"after a store whose answer was lost", 43, "F4", 5, 73, "J2",
         [this](SimulatedUnit& unit, const juce::MemoryBlock& download)
         { return ! rig.sentOf(SYSEX_SAVE_PATCH).empty() && unit.getPresetImage(43) == download; },
         true, true},
    };
    for (const auto& m : moments)
    {
        auto dump = rig.unit.getPresetDump(m.download);
        const auto download = rig.unit.getPresetImage(m.download);
        // The location's own contents are taken before the save, to compare with if nothing is
        // stored. The name is trimmed because the alert quotes it without padding.
        const auto ownImage = rig.unit.getPresetImage(m.location);
        const auto ownDump = rig.unit.getPresetDump(m.location);
        const auto ownName = rig.unit.getPresetName(m.location).trim();
        ASSERT_NE(download, ownImage);
        dialogs.boxes.clear();
        rig.clearSent();
        rig.unit.clearFaults();
        // The unit still carries out the store and the answer alone is lost; the moment's
        // condition sees the download at the location.
        if (m.storeAnswerLost)
            rig.unit.addFault({SimulatedUnit::Fault::drop, SYSEX_SAVE_PATCH, 0, 1});

        dlg.device().savePreset(dump);
        chooser().chooseEntry(m.location);
        deliver();
        // Also stops when the manager goes idle, so a save that ended before the moment came fails
        // at the next check instead of running to the limit.
        rig.tickUntil([&] { return m.reached(rig.unit, download) || rig.manager->isIdle(); }, 5000);
        ASSERT_TRUE(step() == Step::savingPreset || step() == Step::checkingPreset) << m.what << ": the save runs";
        // Confirms on which side of the store the recall will fall.
        ASSERT_EQ(rig.sentOf(SYSEX_SAVE_PATCH).empty(), ! m.stored) << m.what;
        const auto reportsBefore = rig.manager->presetReportsFromUnit;
        rig.unit.recallFromPanel(m.recalled);
        // The recall counts once its report has reached the manager. Waiting for the counter to
        // move makes sure that the save gets to see it.
        rig.tickUntil([&] { return rig.manager->presetReportsFromUnit != reportsBefore; }, 20);
        EXPECT_TRUE(step() == Step::savingPreset || step() == Step::checkingPreset)
            << m.what << ": the report reaches the editor while the save runs";
        settle(20000);

        const auto where = juce::String("location ") + m.where;
        ASSERT_EQ(dialogs.boxes.size(), 1u) << m.what;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << m.what;
        if (m.stored)
        {
            // The recall changed the edit buffer after the store, so the location must still hold
            // the download.
            EXPECT_EQ(rig.unit.getPresetImage(m.location), download) << m.what;
            EXPECT_EQ(rig.sentOf(SYSEX_SAVE_PATCH).size(), 1u) << m.what << ": stored once";
            EXPECT_EQ(onlyInform(), "The preset was saved to " + where + "; the unit holds it.") << m.what;
        }
        else
        {
            ASSERT_EQ(dialogs.alerts().size(), 1) << m.what;
            EXPECT_TRUE(rig.sentOf(SYSEX_SAVE_PATCH).empty()) << m.what << ": nothing stored";
            EXPECT_EQ(rig.unit.getPresetDump(m.location), ownDump) << m.what << ": the location keeps its own preset";
            EXPECT_TRUE(lastAlert().startsWith("Nothing was saved to " + where +
                                               ": the unit reported another preset (location " + m.reported + ")"))
                << m.what << ": " << lastAlert();
            EXPECT_TRUE(lastAlert().contains("was read back and still holds its own preset, \"" + ownName + "\""))
                << m.what << ": " << lastAlert();
            // The semicolon matters: the success text reads "saved to location F1;" while the
            // refusal reads "saved to location F1:", so this finds a success claim inside the
            // alert.
            EXPECT_FALSE(lastAlert().contains("saved to " + where + ";")) << m.what;
            EXPECT_FALSE(lastAlert().contains("holds the download")) << m.what;
        }
        // Both outcomes end with one read of the location, as the box states what it holds either
        // way.
        EXPECT_EQ(rig.sentOf(SYSEX_PATCH_DUMP).size(), 1u) << m.what << ": the location is read back";
        EXPECT_EQ(step(), Step::idle) << m.what;
        EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0) << m.what;
        EXPECT_TRUE(controlsOn()) << m.what;
        // Starts at -1, which no recalled index equals, so a call that fills in nothing cannot
        // pass.
        int16_t number = -1, scene = -1;
        EXPECT_TRUE(rig.manager->getPresetNumber(number, scene));
        EXPECT_EQ(number, m.recalled) << m.what << ": the editor follows the unit";
    }

    // The next save, left alone, is not blamed for the earlier reports.
    dialogs.boxes.clear();
    // The manager has counted panel reports during the saves above. This save sees no new one and
    // must store as usual: index 44 is 5 * 8 + 4, so F5.
    auto dump = rig.unit.getPresetDump(2);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(44);
    deliver();
    settle(20000);
    EXPECT_EQ(rig.unit.getPresetImage(44), rig.unit.getPresetImage(2));
    EXPECT_EQ(onlyInform(), "The preset was saved to location F5; the unit holds it.");
}

// Two writers share one manager here. The exchange's save is under way when the view's save
// starts, and each must recognise its own request's end among the ends of the other's.
TEST_F(DeviceSide, AManageViewSaveAndAnExchangeSaveInterleavedBothEndWritten)
{
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    openManage(view, entries, 0);

    // The exchange writes location 30 while the view's Save of two
    // locations starts; the view's writes wait for the exchange's run.
    auto dump = rig.unit.getPresetDump(3);
    const auto fromExchange = rig.unit.getPresetName(3);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(30);
    deliver();
    ASSERT_EQ(step(), Step::savingPreset);

    for (int location : {4, 6})
    {
        // Renaming changes the view's own image first; the unit gets the new names when the view
        // saves.
        view.getBankImage().apply(PresetBankEvent::Rename{location, "Mine " + juce::String(location)});
    }
    int exchangeLoads = 0;
    bool exchangeEndedBeforeTheView = false;
    rig.onDelivery = [&](const DeliveredNotification& d)
    {
        // The exchange's save ends with a load of the preset, so the number of loads tells how
        // often that save was taken to have ended.
        if (d.event.is(requestLoadPreset, RequestPhase::begin))
            ++exchangeLoads;
        // Picks the end of the exchange's write: its step has moved on and its load has not begun.
        // The view must still be saving at that point, which shows that its writes waited.
        if (d.event.is(requestManagePreset, RequestPhase::end) && step() != Step::savingPreset && exchangeLoads == 0)
            exchangeEndedBeforeTheView = view.getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle;
    };
    view.save();
    // Confirms the view's question; its save goes on after that answer.
    ASSERT_TRUE(dialogs.answer(true));
    // Both conditions are needed, as the manager can be idle between two of the view's writes.
    rig.tickUntil(
        [&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
        30000);

    EXPECT_NE(step(), Step::savingPreset);
    EXPECT_TRUE(exchangeEndedBeforeTheView);
    EXPECT_EQ(exchangeLoads, 1) << "the view's ends do not end the exchange's save again";
    EXPECT_EQ(rig.unit.getPresetName(30), fromExchange);
    EXPECT_EQ(rig.unit.getPresetName(4).trim(), "Mine 4");
    EXPECT_EQ(rig.unit.getPresetName(6).trim(), "Mine 6");
    // The view marks the numbers of the locations it has written, so both of its saves must show
    // the colour.
    EXPECT_EQ(view.getGrid().getCell(4)->getLook().numberColour, BankManagerListContent::savedNumberColour);
    EXPECT_EQ(view.getGrid().getCell(6)->getLook().numberColour, BankManagerListContent::savedNumberColour);
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
    EXPECT_TRUE(controlsOn());
    view.setPresetManager(nullptr);
}

TEST_F(DeviceSide, ASaveRefusedBecauseTheUnitIsBusySaysSoAndGivesTheControlsBack)
{
    // The variable serves as an owner through its address alone; its value plays no part. It
    // stands for another caller that holds the suppression and is writing location 20.
    int other = 0;
    rig.manager->holdSuppression(&other);
    const juce::String name("Theirs");
    ASSERT_NE(rig.manager->start(ManagePresetArgs{20, {}, name}), 0u);

    auto dump = rig.unit.getPresetDump(3);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(21);
    deliver();
    // No tick has run since the choice, so the refusal comes at once and is not the result of a
    // request that failed later.
    EXPECT_TRUE(lastAlert().contains("busy")) << lastAlert();
    EXPECT_NE(step(), Step::savingPreset);
    EXPECT_FALSE(rig.manager->isSuppressionHeldBy(&dlg.device()));
    EXPECT_TRUE(controlsOn());

    // The other caller's end is not taken for one of this side's.
    settle(20000);
    // A load follows the end of this side's own save. None here means that the other caller's end
    // passed without being claimed.
    EXPECT_EQ(begins(requestLoadPreset), 0);
    EXPECT_EQ(rig.unit.getPresetName(20).trim(), "Theirs");
    // Lifted before the variable goes out of scope, since its address is the key.
    rig.manager->releaseSuppression(&other);
}

// Every way a transfer can stop short gives the view its controls back.
TEST_F(DeviceSide, EveryTransferThatStopsShortGivesTheControlsBack)
{
    const auto good = rig.unit.getPresetDump(5);
    // Two complete dumps in a row: each is valid by itself, so it is the count that must be
    // refused.
    auto twoPresets = good;
    twoPresets.append(good.getData(), good.getSize());
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool save;
        bool silentUnit;
        bool placeholder;
        const char* box; // part of the box's text; empty: no box
    };
    // The first four are turned down on their contents, before any request. The last two carry a
    // good dump to a silent unit. The unknown name in the last one makes the save stop while
    // reading names, before the list opens.
    const Case cases[] = {
        {"empty download", {}, false, false, false, "no preset"},
        {"two presets", twoPresets, false, false, false, "not one preset"},
        {"another model", ofModel(good, 3), false, false, false, "another model"},
        {"damaged data", withByte(good, good.getSize() / 2, 0x55), true, false, false, "can take"},
        {"audition times out", good, false, true, false, ""},
        {"names time out", good, true, true, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rig.unit.clearFaults();
        // Lets leftovers of the case before end while the unit answers again, so that the lists
        // cleared next stay empty until this case adds to them.
        settle();
        rig.notifications.clear();
        rig.clearSent();
        const auto before = dialogs.alerts().size();
        if (c.placeholder)
            rig.manager->presetNames.getReference(3).high = PresetNameEntry::unknown;
        if (c.silentUnit)
            rig.unit.addFault({SimulatedUnit::Fault::silent});
        viewStartsAudition();
        // The cases are const and the device takes the dump by a reference it may change, so each
        // run works on its own copy.
        auto data = c.data;
        c.save ? dlg.device().savePreset(data) : dlg.device().auditionPreset(data);
        settle(5000);
        EXPECT_TRUE(controlsOn());
        EXPECT_FALSE(dlg.isTransferPending());
        EXPECT_FALSE(chooser().isVisible());
        // For the two timeouts the returned controls are what counts. A refused download must add
        // exactly one box and leave both the message log and the notifications empty.
        if (juce::String(c.box).isNotEmpty())
        {
            EXPECT_EQ(dialogs.alerts().size(), before + 1);
            EXPECT_TRUE(lastAlert().contains(c.box)) << lastAlert();
            EXPECT_TRUE(rig.sentOf(SYSEX_PATCH_START).empty()) << "nothing was sent";
            EXPECT_TRUE(rig.notifications.empty());
        }
    }
}

// Presses the view's real buttons, so the refusal is checked before a download is asked of the
// exchange and not merely before a transfer to the unit.
TEST_F(DeviceSide, OnTheCabsTabCabinetsAreRefusedWithABoxAndNothingIsDownloaded)
{
    dlg.selectTab(dlg.child("labelTabOverlayCab"));
    ASSERT_EQ(dlg.getCurrentTab(), MorvikChange::cabsTab);
    service.log.clear();
    for (auto* button : {dlg.details()->getAuditionButton(), dlg.details()->getSaveToDeviceButton()})
    {
        const auto before = dialogs.alerts().size();
        button->notify(QVSEffectParam::eventClicked, true, 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        // Answers whatever the press may have asked for, so a download started by mistake would
        // run on and show in the log.
        while (service.answer())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        EXPECT_EQ(dialogs.alerts().size(), before + 1);
        EXPECT_TRUE(lastAlert().contains("saved to disk")) << lastAlert();
    }
    for (auto& line : service.log)
        EXPECT_FALSE(line.startsWith("download")) << line;
    EXPECT_TRUE(controlsOn());
    EXPECT_FALSE(dlg.isTransferPending());
}

// One long run in which each part depends on the state the last one left, above all on whether the
// easy set-up is still due. Parts cannot be reordered or dropped alone.
TEST_F(DeviceSide, TheCabFlowRunsThroughItsRequestsAndTheEasySetUp)
{
    auto cab = scanfiles::cabDump(10, "Test Cab");
    auto* setup = dlg.device().getEasySetup();
    ASSERT_NE(setup, nullptr);

    // With the easy set-up: the preset is reread, both cab blocks queried,
    // then the set-up shows; Cancel ends the audition.
    viewStartsAudition();
    dlg.device().auditionCab(cab, 2);
    EXPECT_TRUE(cabAuditionPending());
    rig.tickUntil([&] { return setup->getComponent().isVisible(); }, 5000);
    ASSERT_TRUE(setup->getComponent().isVisible());
    EXPECT_EQ(begins(requestQueryCurrentPresetNumber), 1);
    // Two queries, one for each cab block, come between the reread preset and the set-up.
    EXPECT_EQ(begins(requestQueryEffectAllParams), 2);
    EXPECT_EQ(step(), Step::inEasySetup) << "no cab block is being read";
    EXPECT_TRUE(setup->getComponent().isAlwaysOnTop());
    setup->close(false);
    // The set-up's result comes back through the message loop, so the loop must run before the
    // controls are looked at.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(setup->getComponent().isAlwaysOnTop());
    EXPECT_TRUE(controlsOn());
    EXPECT_FALSE(dlg.isTransferPending());

    // Another caller holding the suppression: the answer reloads nothing,
    // and the set-up still comes.
    int other = 0;
    // With the suppression held elsewhere, no reload follows the reread number. The flow must not
    // wait for one.
    rig.manager->holdSuppression(&other);
    viewStartsAudition();
    dlg.device().auditionCab(cab, 2);
    rig.tickUntil([&] { return setup->getComponent().isVisible(); }, 5000);
    EXPECT_TRUE(setup->getComponent().isVisible());
    setup->close(false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(controlsOn());
    rig.manager->releaseSuppression(&other);

    // OK with the box ticked: the import goes on, and the next audition
    // skips the set-up.
    rig.notifications.clear();
    viewStartsAudition();
    dlg.device().auditionCab(cab, 2);
    rig.tickUntil([&] { return setup->getComponent().isVisible(); }, 5000);
    setup->close(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // The box was ticked at OK, so the set-up has had its one showing and stays away for later cab
    // auditions.
    EXPECT_FALSE(dlg.device().showsEasySetup());
    settle();
    EXPECT_EQ(begins(requestImportUserCab), 1);
    EXPECT_TRUE(controlsOn());
    EXPECT_FALSE(dlg.isTransferPending());

    rig.notifications.clear();
    viewStartsAudition();
    dlg.device().auditionCab(cab, 1);
    // With the set-up off, the call goes straight to the import: no preset reread and no block
    // queries.
    EXPECT_EQ(step(), Step::importingCab);
    settle();
    EXPECT_EQ(begins(requestQueryCurrentPresetNumber), 0);
    EXPECT_EQ(begins(requestImportUserCab), 1);
    EXPECT_TRUE(controlsOn());

    // A dump that is no cabinet starts nothing and says so (the set-up is
    // still off).
    rig.notifications.clear();
    viewStartsAudition();
    auto notACab = rig.unit.getPresetDump(1);
    dlg.device().auditionCab(notACab, 0);
    settle();
    EXPECT_TRUE(lastAlert().contains("not one cabinet")) << lastAlert();
    EXPECT_TRUE(rig.notifications.empty());
    EXPECT_TRUE(controlsOn());

    // A preset audition brings the set-up back for the next cab.
    auto preset = rig.unit.getPresetDump(1);
    // Undoes the effect of the OK above: the next cab audition has to show the set-up again.
    dlg.device().auditionPreset(preset);
    settle();
    EXPECT_TRUE(dlg.device().showsEasySetup());

    // Save: the user-cab names, then the slot list, then the import.
    rig.notifications.clear();
    rig.manager->userCabNames.clearQuick();
    for (auto* n : {"First", "Second"})
    {
        CabNameEntry e;
        std::strncpy(e.name, n, sizeof(e.name) - 1);
        rig.manager->userCabNames.add(e);
    }
    dlg.device().saveCab(cab);
    // The names are read first even though the list is already filled, unlike a preset save, which
    // opens its list at once when each name is known.
    EXPECT_EQ(step(), Step::readingCabNames);
    rig.tickUntil([&] { return chooser().isVisible(); });
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_EQ(chooser().getListTitle(), "Choose User Cab slot");
    ASSERT_EQ(chooser().getNumEntries(), 2);
    // Slots count from 0 and their labels from 1, so entry 1 reads U2, padded to four characters
    // like the preset locations.
    EXPECT_EQ(chooser().getEntry(1)->numberText, "U2  ");
    EXPECT_EQ(chooser().getEntry(1)->nameText, "Second");
    chooser().chooseEntry(1);
    deliver();
    EXPECT_EQ(step(), Step::importingCab);
    settle();
    EXPECT_EQ(begins(requestImportUserCab), 1);
    EXPECT_TRUE(controlsOn());
    EXPECT_FALSE(dlg.isTransferPending());
}

// No tick runs between the choice and the lost link, so the save is still waiting and no end event
// will come to tidy up.
TEST_F(DeviceSide, ALostLinkEndsAWaitingSaveWithItsHoldLiftedAndTheControlsBack)
{
    auto dump = rig.unit.getPresetDump(3);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(12);
    deliver();
    ASSERT_EQ(step(), Step::savingPreset);
    ASSERT_TRUE(rig.manager->isSuppressionHeldBy(&dlg.device()));
    EXPECT_FALSE(controlsOn());

    // Has to do by itself what the end of a save does otherwise: clear the pending transfer, lift
    // the hold and turn the controls on. A hold left behind would keep the unit's news from the
    // panes.
    dlg.clearTransferFlags();
    EXPECT_FALSE(dlg.isTransferPending());
    EXPECT_FALSE(rig.manager->isSuppressionHeldBy(&dlg.device()));
    EXPECT_TRUE(controlsOn());
}

// Closing must count as a cancel for the open list. Without that the controls would stay off at
// the next opening, with no transfer left to turn them on.
TEST_F(DeviceSide, ClosedWithTheSlotListOpenTheViewHasItsControlsWhenItOpensAgain)
{
    auto dump = rig.unit.getPresetDump(3);
    dlg.device().savePreset(dump);
    ASSERT_TRUE(chooser().isVisible());
    ASSERT_FALSE(controlsOn());

    dlg.close();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(chooser().isVisible());
    // Passing the device info in again is how the tests open the closed window.
    dlg.setDeviceInfo(rig.manager->firmware, dlg.getSystemInfo(), 0);
    EXPECT_TRUE(controlsOn());
    EXPECT_EQ(step(), Step::idle);
    settle();
    EXPECT_EQ(begins(requestManagePreset), 0) << "nothing was saved";
}

// A save the unit runs goes on after the window closes; until it ends the
// window, opened again, takes no other transfer.
TEST_F(DeviceSide, WhileTheUnitStillSavesFromBeforeTheWindowClosedANewTransferIsRefusedWithABox)
{
    auto dump = rig.unit.getPresetDump(3);
    const auto saved = rig.unit.getPresetName(3);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(50);
    deliver();
    ASSERT_EQ(step(), Step::savingPreset);
    dlg.close();
    dlg.setDeviceInfo(rig.manager->firmware, dlg.getSystemInfo(), 0);
    ASSERT_EQ(step(), Step::savingPreset);
    // The controls are on although the save still runs, so the view does not stop a new transfer;
    // the device has to refuse it.
    EXPECT_TRUE(controlsOn());

    const auto before = dialogs.alerts().size();
    auto other = rig.unit.getPresetDump(9);
    // The view has turned the controls off before handing over, so the refusal must turn them on
    // again as well as show its box.
    viewStartsAudition();
    dlg.device().auditionPreset(other);
    EXPECT_EQ(dialogs.alerts().size(), before + 1);
    EXPECT_TRUE(lastAlert().contains("still busy")) << lastAlert();
    EXPECT_TRUE(controlsOn());
    // The refused audition must leave the running save's step alone, or the save's end would no
    // longer be recognised.
    EXPECT_EQ(step(), Step::savingPreset);

    settle(20000);
    EXPECT_EQ(begins(requestPastePreset), 0) << "nothing else went to the unit";
    EXPECT_EQ(step(), Step::idle);
    EXPECT_EQ(rig.unit.getPresetName(50), saved);
    EXPECT_EQ(rig.manager->getSuppressionHoldCount(), 0);
}

// Checks the layout by geometry first and then by pixels, since a title area of the right size
// could still be left unpainted.
TEST_F(DeviceSide, TheLocationChooserOfASaveShowsItsTitleBesideTheBankFilters)
{
    auto dump = rig.unit.getPresetDump(2);
    dlg.device().savePreset(dump);
    settle(2000);
    auto& list = chooser();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.getListTitle(), "Choose Preset");

    // The title lies in the title bar, clear of any bank filter shown.
    const auto area = list.getTitleArea();
    for (auto* child : list.getChildren())
    {
        if (child->getName().startsWith("bankFilter") && child->isVisible())
        {
            EXPECT_FALSE(area.intersects(child->getBounds())) << child->getName();
        }
    }
    ASSERT_GT(area.getWidth(), 100);

    // And it is drawn there in the title colour: text pixels on the dark bar.
    const auto picture = list.createComponentSnapshot(list.getLocalBounds());
    const auto titleColour = juce::Colour(0xffe8e9eb);
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < juce::jmin(area.getRight(), area.getX() + 150); ++x)
        {
            const auto c = picture.getPixelAt(x, y);
            // Each channel may differ by less than 40, so softened edges of the letters count too.
            // For red, 0xe8 is 232, so values from 193 upwards pass. The dark bar stays far below
            // that.
            lit += std::abs(c.getRed() - titleColour.getRed()) < 40 &&
                           std::abs(c.getGreen() - titleColour.getGreen()) < 40 &&
                           std::abs(c.getBlue() - titleColour.getBlue()) < 40
                       ? 1
                       : 0;
        }
    EXPECT_GT(lit, 30) << "no title text drawn in " << area.toString();
    // Closed without a choice, so no save starts.
    chooser().closeOverlay();
    settle(2000);
}

// The exchange's SAVE TO DEVICE onto a location the open Manage view holds a
// change for: the view tells the user at once, and its Save never writes
// over the preset the exchange stored.
TEST_F(DeviceSide, APresetSavedToALocationTheManageViewChangedIsToldAtOnceAndNeverErased)
{
    // Index 120 is 15 * 8 + 0, so P1, and 122 is P3. The view counts from 1 and calls the first
    // one 121 in its messages.
    constexpr int p1 = 120, p3 = 122, source = 2;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    const auto p1Before = rig.unit.getPresetImage(p1);
    openManage(view, entries, -1);

    // P1 dragged onto P3 with the move key held, as the grid reports it.
    auto& grid = view.getGrid();
    // Builds the drop by hand: the dragged index, the grid's own drag description and the source
    // cell, as a real drag would supply them.
    grid.setDragIndices({p1});
    const juce::DragAndDropTarget::SourceDetails details(grid.getOptions().dragDescription, grid.getCell(p1), {4, 4});
    // The modifiers are one static state for the whole process, so they are put back right after
    // the drop. The drop reads them while it runs.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    grid.getCell(p3)->itemDropped(details);
    juce::ModifierKeys::currentModifiers = {};
    grid.deliverPendingEvent();
    settle();
    // The move leaves P1 marked as cleared in the view's image: without the exchange's save, the
    // view's own save would empty it on the unit.
    ASSERT_EQ(view.getBankImage().getFlags(p1), PresetBankSlot::cleared);

    auto dump = rig.unit.getPresetDump(source);
    dlg.device().savePreset(dump);
    chooser().chooseEntry(p1);
    deliver();
    settle(20000);
    // Taken after the exchange's save and before the view's, as the reference for what must
    // survive.
    const auto stored = rig.unit.getPresetImage(p1);
    ASSERT_EQ(rig.unit.getPresetName(p1), rig.unit.getPresetName(source));
    const auto told = dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(told.contains("Another writer stored a preset at 121")) << told;

    view.save();
    ASSERT_TRUE(dialogs.answer(true));
    rig.tickUntil(
        [&] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
        40000);
    // The view must drop its pending clearing of P1 and still carry out the other half of the
    // move, which puts P1's old preset at P3.
    EXPECT_EQ(rig.unit.getPresetImage(p1), stored) << "the exchange's preset was erased";
    EXPECT_EQ(rig.unit.getPresetImage(p3), p1Before);
    EXPECT_TRUE(view.getResultText().contains("121: not written, another writer stored")) << view.getResultText();
    view.setPresetManager(nullptr);
}
