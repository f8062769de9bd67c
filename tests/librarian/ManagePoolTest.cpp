// The Manage view over a preset pool, driven as the user acts: the cases in
// which a preset used to leave both the unit and the view. What must stay is
// judged from the simulated unit's memory and the pool's files as a restart
// finds them, read by the judge's own reader.

#include "ManageEditRig.h"
#include "PresetJudge.h"
#include "requests/PresetPool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr int a3 = 2, c5 = 20, d8 = 31, f1 = 40, g4 = 51, h1 = 56, o5 = 116, o6 = 117, p1 = 120, p3 = 122;

struct PoolRig : ShownEditRig
{
    // The pool in a folder of the test's own, or in the one given.
    explicit PoolRig(const juce::File& at = {}) : poolDir(at == juce::File() ? folder.get().getChildFile("pool") : at)
    {
        pool.setBodyKeyer(&LocationStore::bodyKey);
        pool.setNameReader(&LocationStore::presetName);
        juce::String error;
        EXPECT_TRUE(pool.open(error)) << error;
        rig.manager->setPresetPool(&pool);
        PeerInput::pump(20);
    }
    ~PoolRig() { rig.manager->setPresetPool(nullptr); }

    uint8_t model() { return (uint8_t) rig.unit.getModel(); }

    static presetjudge::Preset presetOf(const juce::MemoryBlock& image) { return presetjudge::presetOfImage(image); }

    bool poolHolds(const presetjudge::Preset& p)
    {
        for (const auto& held : files.presets())
            if (held.content == p.content && held.name == p.name)
                return true;
        return false;
    }

    int unitHolds(const presetjudge::Preset& p)
    {
        for (int l = 0; l < SimulatedUnit::presetCount; ++l)
            if (presetOf(rig.unit.getPresetImage(l)).content == p.content)
                return l;
        return -1;
    }

    juce::StringArray notOnUnit()
    {
        PeerInput::pump(20);
        juce::StringArray names;
        for (const auto& item : view.getNotOnUnitPane().getItems())
            names.add(item.name);
        return names;
    }

    // Another writer's store, as the exchange's Save to Device runs it: the
    // download kept first, then stored on the same request engine.
    juce::MemoryBlock exchangeStores(int location, const juce::String& name, bool waitForIt = true)
    {
        auto dump = scanfiles::presetDump(model(), name);
        EXPECT_TRUE(rig.manager->keepPreset(dump, PresetPool::Origin::placedFromExchange, location));
        exchange = std::make_unique<LocationStore>(*rig.manager);
        exchangeEnded = false;
        exchange->onEnded = [this](const LocationStore::Result&) { exchangeEnded = true; };
        EXPECT_TRUE(exchange->start({location, dump, std::nullopt, false, {}}));
        if (waitForIt)
        {
            rig.tickUntil([this] { return exchangeEnded && rig.manager->isIdle(); }, 20000);
            settle();
            PeerInput::pump(20);
        }
        return dump;
    }

    // Ctrl+C on the location: the view reads it first.
    void copyCell(int location)
    {
        click(location);
        EXPECT_TRUE(press('C', cmd));
        tickUntilIdle();
    }

    // The panel stores another preset over the location; the user hears the
    // news, stays, and copies it.
    void storedOverAtThePanelAndRead(int location)
    {
        storeAtThePanelUnheard(h1, location);
        hearTheNewsAndStay();
        copyCell(location);
    }

    // C5 and F1 hold one content under two names in the simulated bank.
    void expectOneContentAtC5AndF1()
    {
        ASSERT_EQ(LocationStore::bodyKey(rig.unit.getPresetDump(c5)),
                  LocationStore::bodyKey(rig.unit.getPresetDump(f1)));
        ASSERT_NE(cell(c5).getNameText().trim(), cell(f1).getNameText().trim());
    }

    // Ctrl+S, OK to each question, until the Save ends.
    void saveByKey()
    {
        EXPECT_TRUE(press('S', cmd));
        while (dialogs.openQuestions() > 0)
            dialogs.answer(true);
        tickUntilSaved();
    }

    void tickUntilSaved()
    {
        rig.tickUntil(
            [this] { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && idle(); }, 40000);
    }

    TempFolder folder;
    juce::File poolDir;
    PresetPool pool{poolDir};
    presetjudge::PoolFolder files{poolDir};
    std::unique_ptr<LocationStore> exchange;
    bool exchangeEnded = false;
};
} // namespace

// A swap whose Save the cable cut; the offer of the kept changes on screen
// when the cable goes again; OK then. Neither preset of the swap leaves both
// the unit and the pool, and one the unit no longer holds is listed under
// "Not on the unit" at the next opening, also after the answer.
TEST(ManagePool, OKToTheOfferAfterTheLinkWentAgainLosesNoPreset)
{
    PoolRig r;
    r.followLink();
    const auto first = r.presetOf(r.originals[o5]), second = r.presetOf(r.originals[o6]);
    r.drag(o5, o6, 0);
    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();
    r.rig.tickUntil(
        [&r] {
            return r.rig.unit.getPresetImage(o5) != r.originals[o5] || r.rig.unit.getPresetImage(o6) != r.originals[o6];
        },
        20000);
    ASSERT_TRUE(r.pullCable());
    // A quit now drops the kept changes and says where their presets stay.
    EXPECT_TRUE(r.view.keptChangesAtQuitText().contains("the Manage view lists those under \"Not on the unit\""))
        << r.view.keptChangesAtQuitText();
    ASSERT_TRUE(r.plugBackIn());
    ASSERT_FALSE(r.reopenToTheOffer().isEmpty()) << "the offer is on screen";

    ASSERT_TRUE(r.pullCable());
    r.dialogs.answer(true);
    r.dialogs.boxes.clear();
    ASSERT_TRUE(r.plugBackIn());
    r.view.open(r.pointers, -1, false);
    r.tickUntilIdle();
    while (r.dialogs.openQuestions() > 0)
        r.dialogs.answer(true);
    r.tickUntilIdle();

    for (const auto& p : {first, second})
    {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(r.poolHolds(p));
        if (r.unitHolds(p) < 0)
        {
            EXPECT_TRUE(r.notOnUnit().contains(p.name)) << r.notOnUnit().joinIntoString(", ");
        }
    }
}

// A new name typed in the view is the user's work: it is in the pool under
// that name as soon as the preset's dump is read (the rename reads it; no
// later repaint or refresh is waited for, so a kill then would not take the
// name along), and once the link is lost, also when the unit no longer holds
// the preset it was given to (the panel stored another one there
// meanwhile).
TEST(ManagePool, APresetRenamedInTheViewStaysInThePoolUnderItsNewName)
{
    PoolRig r;
    r.followLink();
    r.click(g4);
    ASSERT_TRUE(r.press(juce::KeyPress::F2Key));
    auto& label = r.cell(g4).getRenameLabel();
    ASSERT_TRUE(label.isBeingEdited());
    // Typed as the user types it, and taken with Return.
    label.getCurrentTextEditor()->selectAll();
    for (auto c : juce::String("Soak Name"))
        PeerInput::press(r.view, juce::KeyPress((int) c, 0, c));
    ASSERT_TRUE(r.press(juce::KeyPress::returnKey));
    ASSERT_FALSE(label.isBeingEdited());
    r.tickUntilIdle();
    auto renamed = r.presetOf(r.originals[g4]);
    renamed.name = "Soak Name";
    ASSERT_FALSE(r.view.getBankImage().getSlot(g4)->dump.isEmpty());
    EXPECT_TRUE(r.poolHolds(renamed));

    r.rig.unit.recallFromPanel(g4 + 1);
    r.rig.unit.storeFromPanel(g4);
    ASSERT_TRUE(r.pullCable());
    EXPECT_TRUE(r.poolHolds(renamed));
    bool listedAsRenamed = false;
    for (const auto& e : r.pool.mustStayEntries())
        listedAsRenamed |= e.name == "Soak Name" && e.origin == PresetPool::Origin::renamedInView && e.location == g4;
    EXPECT_TRUE(listedAsRenamed);
}

// Revert All while a store of the Save is on its way is refused with a word:
// the Save ends into the copy it started from, and every cell shows what the
// unit then holds.
TEST(ManagePool, RevertAllDuringASaveIsRefusedAndSaid)
{
    PoolRig r;
    r.drag(d8, c5, cmd);
    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();
    r.rig.tickUntil([&r] { return r.rig.manager->isRequestActive(requestManagePreset); }, 20000);
    ASSERT_TRUE(r.rig.manager->isRequestActive(requestManagePreset));

    EXPECT_TRUE(PeerInput::press(r.view, juce::KeyPress('Z', juce::ModifierKeys(cmd | shift), 0)));
    EXPECT_EQ(r.dialogs.openQuestions(), 0) << "nothing to answer";
    EXPECT_TRUE(r.view.getResultText().contains("Nothing was reverted: the unit is still being read or saved"))
        << r.view.getResultText();
    r.tickUntilSaved();

    EXPECT_EQ(r.presetOf(r.rig.unit.getPresetImage(c5)).content, r.presetOf(r.originals[d8]).content);
    EXPECT_EQ(normalised(r.cell(c5).getNameText()), normalised(r.rig.unit.getPresetName(c5)));
    EXPECT_EQ(normalised(r.cell(d8).getNameText()), normalised(r.rig.unit.getPresetName(d8)));
    EXPECT_TRUE(r.poolHolds(r.presetOf(r.originals[c5]))) << "what the Save wrote over is kept";
}

// Keys and drags while a Save runs: each is refused whole and says why.
TEST(ManagePool, EditsWhileASaveRunsAreRefusedWithAWord)
{
    const struct
    {
        const char* what;
        int key, modifiers;
        const char* said;
    } rows[] = {
        {"Delete", juce::KeyPress::deleteKey, 0, "Nothing was changed"},
        {"Backspace", juce::KeyPress::backspaceKey, 0, "Nothing was changed"},
        {"Ctrl+S", 'S', cmd, "Nothing was saved"},
        {"Ctrl+Shift+Z", 'Z', cmd | shift, "Nothing was reverted"},
        {"Ctrl+C", 'C', cmd, "Nothing was changed"},
        {"Ctrl+V", 'V', cmd, "Nothing was changed"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        PoolRig r;
        r.drag(d8, c5, cmd);
        r.click(40);
        ASSERT_TRUE(r.press('S', cmd));
        ASSERT_TRUE(r.dialogs.answer(true));
        r.dialogs.boxes.clear();
        r.rig.tickUntil([&r] { return r.rig.manager->isRequestActive(requestManagePreset); }, 20000);
        const auto shown = r.cell(40).getNameText();

        EXPECT_TRUE(PeerInput::press(r.view, juce::KeyPress(row.key, juce::ModifierKeys(row.modifiers), 0)));
        EXPECT_TRUE(r.view.getResultText().startsWith(row.said)) << r.view.getResultText();
        EXPECT_TRUE(r.view.getResultText().contains("the unit is still being read or saved"));
        EXPECT_EQ(r.dialogs.openQuestions(), 0);
        EXPECT_EQ(r.cell(40).getNameText(), shown);
        r.tickUntilSaved();
        EXPECT_FALSE(r.view.getBankImage().anyFlagged()) << "the Save ended as started";
    }
}

// The exchange stores at a location the view holds a copy for, and the
// view's Save, started while that store runs, waits for it: it reads what
// the exchange left, tells the user, and writes nothing over it.
TEST(ManagePool, TheViewsSaveDoesNotWriteOverTheExchangesStoreItWaitedFor)
{
    PoolRig r;
    r.drag(p1, p3, cmd);
    const auto download = r.exchangeStores(p3, "Exchange 77", false);
    r.rig.tickUntil([&r] { return r.rig.manager->isRequestActive(requestManagePreset); }, 20000);
    ASSERT_TRUE(r.rig.manager->isRequestActive(requestManagePreset)) << "the exchange's write is on its way";
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilSaved();
    r.rig.tickUntil([&r] { return r.exchangeEnded && r.rig.manager->isIdle(); }, 20000);
    r.tickUntilIdle();

    const auto stored = presetjudge::presetOfDump(download);
    EXPECT_EQ(r.presetOf(r.rig.unit.getPresetImage(p3)).content, stored.content)
        << "the exchange's preset was written over";
    EXPECT_TRUE(r.poolHolds(stored));
    const auto said = r.dialogs.alerts().joinIntoString("\n") + "\n" + r.view.getResultText();
    EXPECT_TRUE(said.contains("123")) << said.toStdString();
    EXPECT_TRUE(said.contains("not written")) << said.toStdString();
}

// A store by the exchange at a location the view holds no change for shows
// in that cell at once, so a clear there removes what the user saw.
TEST(ManagePool, AnotherWritersStoreShowsAtOnceWhereTheViewHoldsNoChange)
{
    PoolRig r;
    r.exchangeStores(g4, "Exchange 78");
    EXPECT_EQ(r.cell(g4).getNameText().trim(), "Exchange 78");
    EXPECT_FALSE(r.view.getBankImage().anyFlagged());
}

// A pool that cannot be written stops Save before its first write, and the
// view says why; the unit is untouched.
TEST(ManagePool, SaveWritesNothingWhenThePoolCannotBeWritten)
{
    PoolRig r;
    r.drag(d8, c5, cmd);
    // The folder gone and a file in its place: refused even to root.
    const auto folder = r.pool.getFolder();
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.replaceWithText("not a folder"));

    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilSaved();
    EXPECT_EQ(r.rig.unit.getPresetImage(c5), r.originals[c5]);
    const auto said = r.view.getResultText() + "\n" + r.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(said.contains("preset pool")) << said;
    EXPECT_TRUE(r.view.getBankImage().anyFlagged()) << "the change is still the user's";
}

// What a Save writes over leaves the unit but not the pool, and a preset the
// user cleared is journalled as the user's removal only once it is gone from
// the unit: it is never listed as "Not on the unit".
TEST(ManagePool, WhatSaveWritesOverStaysInThePoolAndAClearIsNoLoss)
{
    PoolRig r;
    const auto copiedOver = r.presetOf(r.originals[c5]);
    const auto cleared = r.presetOf(r.originals[g4]);
    r.drag(d8, c5, cmd);
    r.click(g4);
    r.press(juce::KeyPress::deleteKey);
    r.saveOnce();
    r.tickUntilIdle();

    ASSERT_EQ(r.presetOf(r.rig.unit.getPresetImage(c5)).content, r.presetOf(r.originals[d8]).content);
    EXPECT_TRUE(r.poolHolds(copiedOver));
    EXPECT_TRUE(r.poolHolds(cleared));
    const auto listed = r.notOnUnit();
    EXPECT_FALSE(listed.contains(copiedOver.name)) << "written over by the user's drop";
    EXPECT_FALSE(listed.contains(cleared.name)) << "cleared by the user";
}

// A preset the pool saw on the unit at one location, which the unit now
// names at another the view has not read: the list does not offer it as held
// nowhere (Forget would say so). One the unit names nowhere is listed.
TEST(ManagePool, APresetTheUnitNamesAtAnUnreadLocationIsNotListedAsHeldNowhere)
{
    PoolRig r;
    const auto moved = r.rig.unit.getPresetDump(d8);
    const auto movedName = r.presetOf(r.originals[d8]).name;
    ASSERT_TRUE(r.rig.manager->keepPreset(moved, PresetPool::Origin::readFromUnit, g4));
    ASSERT_TRUE(
        r.rig.manager->keepPreset(scanfiles::presetDump(r.model(), "Lost Lead"), PresetPool::Origin::readFromUnit, g4));
    r.view.open(r.pointers, -1, false);
    r.tickUntilIdle();
    ASSERT_TRUE(r.view.getBankImage().unitDumpAt(d8).isEmpty()) << "the case needs D8 unread";
    EXPECT_EQ(r.notOnUnit().joinIntoString(", "), "Lost Lead") << movedName << " is at D8";
}

// A preset dragged out of "Not on the unit" onto a location and taken back
// again, by Ctrl+Z or by Revert All, is back in the list: taking back what
// the list offered is no removal. Saved there, it leaves the list.
TEST(ManagePool, APresetDraggedFromTheListAndTakenBackIsListedAgain)
{
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all ? "Revert All" : "Ctrl+Z");
        PoolRig r;
        const auto dump = scanfiles::presetDump(r.model(), "Lost Lead");
        ASSERT_TRUE(r.rig.manager->keepPreset(dump, PresetPool::Origin::placedFromFile, g4));
        r.view.open(r.pointers, -1, false);
        r.tickUntilIdle();
        ASSERT_EQ(r.notOnUnit(), juce::StringArray("Lost Lead"));

        auto& list = r.view.getNotOnUnitPane().getList();
        list.selectRow(0);
        // The list paints its rows: the first row's own component is dragged.
        auto* rows = list.getViewport()->getViewedComponent();
        ASSERT_TRUE(rows != nullptr && rows->getNumChildComponents() > 0);
        auto* row = rows->getChildComponent(0);
        EXPECT_TRUE(PeerInput::drag(*row, r.cell(c5), 0));
        r.settle();
        for (int i = 0; i < 100 && r.view.isDragAndDropActive(); ++i)
            PeerInput::pump(10);
        ASSERT_EQ(r.view.getBankImage().getSlot(c5)->name, "Lost Lead");
        EXPECT_TRUE(r.notOnUnit().isEmpty()) << "a cell holds it now";

        r.click(c5);
        if (all)
        {
            ASSERT_TRUE(r.press('Z', cmd | shift));
            ASSERT_TRUE(r.dialogs.answer(true));
        }
        else
        {
            ASSERT_TRUE(r.press('Z', cmd));
        }
        r.settle();
        ASSERT_NE(r.view.getBankImage().getSlot(c5)->name, "Lost Lead");
        EXPECT_EQ(r.notOnUnit(), juce::StringArray("Lost Lead"));
        EXPECT_TRUE(r.pool.mustStay(LocationStore::bodyKey(dump)));
    }
}

// The list as the keyboard and the wheel reach it: the wheel scrolls it,
// the arrows and Space move and keep the selection, Delete asks before it
// forgets and Cancel keeps what it named, Return changes nothing. None of it
// reaches the unit.
TEST(ManagePool, TheListTakesTheWheelArrowsAndDeleteWithoutTouchingTheUnit)
{
    PoolRig r;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(
            r.rig.manager->keepPreset(scanfiles::presetDump(r.model(), "Kept " + juce::String(i), (uint8_t) (i + 1)),
                                      PresetPool::Origin::placedFromFile, i));
    r.view.open(r.pointers, -1, false);
    r.tickUntilIdle();
    ASSERT_EQ(r.notOnUnit().size(), 8);
    r.rig.clearSent();

    auto& list = r.view.getNotOnUnitPane().getList();
    auto* peer = list.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    const auto at = peer->globalToLocal(list.localPointToGlobal(list.getLocalBounds().getCentre()).toFloat());
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
    PeerInput::pump(50);
    EXPECT_GT(list.getViewport()->getViewPositionY(), 0) << "the wheel scrolls the list";

    list.selectRow(0);
    // The keys as the focused list takes them (a sharded run's window need
    // not hold the focus).
    const auto key = [&list](int code)
    {
        const bool used = list.keyPressed(juce::KeyPress(code));
        PeerInput::pump(20);
        return used;
    };
    EXPECT_TRUE(key(juce::KeyPress::downKey));
    EXPECT_EQ(list.getSelectedRow(), 1);
    const auto second = r.view.getNotOnUnitPane().getSelectedItems().at(0).name;
    key(juce::KeyPress::returnKey);
    key(juce::KeyPress::spaceKey);
    EXPECT_EQ(r.notOnUnit().size(), 8);
    EXPECT_EQ(r.view.getNotOnUnitPane().getSelectedItems().size(), 1u);

    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    ASSERT_EQ(r.dialogs.openQuestions(), 1);
    EXPECT_TRUE(r.dialogs.questions()[0].contains("\"" + second + "\"")) << r.dialogs.questions()[0];
    // Cancel (the box's own Escape).
    ASSERT_TRUE(r.dialogs.answer(false));
    EXPECT_EQ(r.notOnUnit().size(), 8) << "declined: nothing forgotten";
    for (int l = 0; l < 8; ++l)
        EXPECT_FALSE(markedModified(r, l)) << l;

    list.selectRow(1);
    EXPECT_TRUE(key(juce::KeyPress::backspaceKey));
    ASSERT_TRUE(r.dialogs.answer(true));
    PeerInput::pump(20);
    EXPECT_FALSE(r.notOnUnit().contains(second));
    EXPECT_EQ(r.notOnUnit().size(), 7);
    EXPECT_TRUE(r.rig.sent.empty()) << "the list talks to the pool only";
}

// The simulated bank holds C5's content at F1 too, under another
// name. The view reads both; the panel stores another preset over C5, and the
// view reads C5 again. The preset C5 held is on no location under its name:
// the list shows it, though the unit holds its content under the other name.
// Forget of one leaves the other: one content under two names is two presets.
TEST(ManagePool, APresetIsListedByItsNameThoughAnotherNameHoldsItsContent)
{
    PoolRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    r.expectOneContentAtC5AndF1();
    const auto name = r.cell(c5).getNameText().trim();
    r.click(c5);
    r.click(f1, cmd);
    ASSERT_TRUE(r.press('C', cmd));
    r.tickUntilIdle();
    r.copyCell(g4);
    ASSERT_FALSE(r.notOnUnit().contains(name));

    r.storedOverAtThePanelAndRead(c5);
    ASSERT_NE(r.cell(c5).getNameText().trim(), name) << r.view.getResultText();
    EXPECT_TRUE(r.notOnUnit().contains(name)) << r.notOnUnit().joinIntoString(", ");

    // The same at F1: both names are listed. Forget of one asks about that
    // one only, and the other stays listed.
    const auto otherName = r.cell(f1).getNameText().trim();
    r.storedOverAtThePanelAndRead(f1);
    ASSERT_TRUE(r.notOnUnit().contains(name) && r.notOnUnit().contains(otherName))
        << r.notOnUnit().joinIntoString(", ");
    // The row clicked, then Delete, as the user does.
    r.rig.clearSent();
    auto& list = r.view.getNotOnUnitPane().getList();
    const int row = r.notOnUnit().indexOf(name);
    list.scrollToEnsureRowIsOnscreen(row);
    ASSERT_TRUE(
        PeerInput::click(list, juce::ModifierKeys::leftButtonModifier, 0, list.getRowPosition(row, true).getCentre()));
    PeerInput::pump(20);
    ASSERT_EQ(list.getSelectedRow(), row);
    ASSERT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    const auto asked = r.dialogs.questions().joinIntoString("\n");
    EXPECT_TRUE(asked.contains("\"" + name + "\"") && ! asked.contains("\"" + otherName + "\"")) << asked;
    ASSERT_TRUE(r.dialogs.answer(true));
    EXPECT_FALSE(r.notOnUnit().contains(name)) << r.notOnUnit().joinIntoString(", ");
    EXPECT_TRUE(r.notOnUnit().contains(otherName)) << r.notOnUnit().joinIntoString(", ");
    EXPECT_TRUE(r.rig.sent.empty()) << "Forget talks to the pool only";
}

// C5 and F1 hold one content under two names. The user clears F1 and saves:
// that removes F1's preset, not C5's. The panel then stores over C5 and the
// view reads it: C5's preset is listed, though its content was removed under
// the other name.
TEST(ManagePool, AClearUnderOneNameLeavesTheSameContentUnderAnotherListed)
{
    PoolRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    r.expectOneContentAtC5AndF1();
    const auto name = r.cell(c5).getNameText().trim();
    const auto otherName = r.cell(f1).getNameText().trim();
    r.copyCell(c5);

    r.click(f1);
    ASSERT_TRUE(r.press(juce::KeyPress::deleteKey));
    r.tickUntilIdle();
    r.saveByKey();
    ASSERT_NE(r.rig.unit.getPresetImage(f1), r.originals[f1]) << r.view.getResultText();
    EXPECT_FALSE(r.notOnUnit().contains(otherName)) << "the user cleared it";

    r.storedOverAtThePanelAndRead(c5);
    ASSERT_NE(r.cell(c5).getNameText().trim(), name) << r.view.getResultText();
    EXPECT_TRUE(r.notOnUnit().contains(name)) << r.notOnUnit().joinIntoString(", ");
    EXPECT_FALSE(r.notOnUnit().contains(otherName)) << r.notOnUnit().joinIntoString(", ");
}

// C5 saved as a copy at A3 too; the user clears C5, which removes nothing
// while A3 holds the preset; then the panel stores over A3 and the view hears
// it. The clear stands, but Save does not write it over the unit's last copy:
// it says why, the list shows the preset out of sight under the clear, and
// Ctrl+Z on C5 shows it again.
TEST(ManagePool, NewsThatTakesTheOtherCopyOfAClearedPresetLeavesTheClearUnwrittenAndSaysWhy)
{
    PoolRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    const auto name = r.cell(c5).getNameText().trim();
    ASSERT_TRUE(r.copyThenPaste(c5, a3));
    r.saveOnce();
    ASSERT_EQ(r.rig.unit.getPresetImage(a3), r.originals[c5]) << r.view.getResultText();
    r.copyCell(g4); // the clipboard holds C5's preset no more
    r.click(c5);
    ASSERT_TRUE(r.press(juce::KeyPress::deleteKey));
    r.tickUntilIdle();
    ASSERT_EQ(r.view.getBankImage().getFlags(c5), PresetBankSlot::cleared);

    r.storeAtThePanelUnheard(h1, a3);
    r.hearTheNewsAndStay();
    r.saveByKey();
    EXPECT_EQ(r.rig.unit.getPresetImage(c5), r.originals[c5]) << r.view.getResultText();
    EXPECT_TRUE(r.view.getResultText().contains("only copy of \"" + name + "\" is there; revert the location"))
        << r.view.getResultText();
    EXPECT_EQ(r.view.getBankImage().getFlags(c5), PresetBankSlot::cleared) << "the user's clear stands";
    // Out of sight under the clear, the unit's only copy is listed.
    EXPECT_TRUE(r.notOnUnit().contains(name)) << r.notOnUnit().joinIntoString(", ");

    r.click(c5);
    ASSERT_TRUE(r.press('Z', cmd));
    r.tickUntilIdle();
    EXPECT_EQ(r.view.getBankImage().getFlags(c5), 0);
    EXPECT_EQ(r.cell(c5).getNameText().trim(), name);
}

// The program killed in the middle of a Save, then started again: what the
// unit holds as the kill came and the pool's folder as the restart reads it
// hold each preset of the swap, and the pool says both must stay. The Save
// runs in a child process of this test program, which kills itself as soon
// as the unit took its first store, leaving the unit's memory in a file.
TEST(ManagePool, AKillInTheMiddleOfASaveLeavesEveryPresetOnTheUnitOrInThePool)
{
    TempFolder folder;
    const auto unitFile = folder.child("unit");
    ::setenv("KR5_KILLED_SAVE_FOLDER", folder.get().getFullPathName().toRawUTF8(), 1);
    // A sharded run's shard must not pick the child's one test away from it.
    std::map<std::string, std::string> shard;
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
        if (const char* value = std::getenv(name))
        {
            shard[name] = value;
            ::unsetenv(name);
        }
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(juce::StringArray{
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=ManagePoolChild.DISABLED_SavesUntilKilled", "--gtest_also_run_disabled_tests"}));
    const bool ended = child.waitForProcessToFinish(180000);
    ::unsetenv("KR5_KILLED_SAVE_FOLDER");
    for (const auto& [name, value] : shard)
        ::setenv(name.c_str(), value.c_str(), 1);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(unitFile.existsAsFile()) << child.readAllProcessOutput();

    // What the unit held: 128 images, each its size then its bytes.
    juce::MemoryBlock memory;
    ASSERT_TRUE(unitFile.loadFileAsData(memory));
    juce::MemoryInputStream in(memory, false);
    std::vector<presetjudge::Preset> unit;
    while (! in.isExhausted())
    {
        juce::MemoryBlock image;
        const int size = in.readInt();
        ASSERT_GT(size, 0);
        in.readIntoMemoryBlock(image, size);
        unit.push_back(presetjudge::presetOfImage(image));
    }
    ASSERT_EQ((int) unit.size(), SimulatedUnit::presetCount);

    // The restart: the pool as the program opens it.
    PresetPool restarted(folder.child("pool"));
    restarted.setBodyKeyer(&LocationStore::bodyKey);
    juce::String error;
    ASSERT_TRUE(restarted.open(error)) << error;
    presetjudge::PoolFolder files(folder.child("pool"));
    EditRig fresh;
    for (int l : {o5, o6})
    {
        const auto p = presetjudge::presetOfImage(fresh.originals[(size_t) l]);
        SCOPED_TRACE(p.name.toStdString());
        bool kept = false;
        for (const auto& f : files.presets())
            kept = kept || (f.content == p.content && f.name == p.name);
        bool onUnit = false;
        for (const auto& u : unit)
            onUnit = onUnit || u.content == p.content;
        EXPECT_TRUE(kept || onUnit);
        EXPECT_TRUE(kept) << "read for the swap, so kept before the first write";
        EXPECT_TRUE(restarted.mustStay(LocationStore::bodyKey(fresh.rig.unit.getPresetDump(l))));
    }
}

// The child of the test above: a swap saved until the unit took its first
// store, then the unit's memory written out and the process killed.
TEST(ManagePoolChild, DISABLED_SavesUntilKilled)
{
    const char* at = std::getenv("KR5_KILLED_SAVE_FOLDER");
    if (at == nullptr)
        GTEST_SKIP() << "run by ManagePool.AKillInTheMiddleOfASaveLeavesEveryPresetOnTheUnitOrInThePool";
    const juce::File folder(at);
    PoolRig r(folder.getChildFile("pool"));
    r.drag(o5, o6, 0);
    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.rig.tickUntil(
        [&r] {
            return r.rig.unit.getPresetImage(o5) != r.originals[o5] || r.rig.unit.getPresetImage(o6) != r.originals[o6];
        },
        20000);
    juce::MemoryOutputStream out;
    for (int l = 0; l < SimulatedUnit::presetCount; ++l)
    {
        const auto image = r.rig.unit.getPresetImage(l);
        out.writeInt((int) image.getSize());
        out.write(image.getData(), image.getSize());
    }
    const auto staged = folder.getChildFile("unit.new");
    ASSERT_TRUE(staged.replaceWithData(out.getData(), out.getDataSize()));
    ASSERT_TRUE(staged.moveFileTo(folder.getChildFile("unit")));
    ::kill(::getpid(), SIGKILL);
}
