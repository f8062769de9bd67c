/*
 * Drives the Manage view with keys, its grid menu and its search field over a simulated unit. The
 * fixture renames two presets, connects the rig, lends the view the rig's manager, engine and
 * settings, and opens it on one entry per location. A test then selects cells, presses a key or
 * shows the menu, and checks the bank image, the cells' look or the messages sent. A check that
 * needs the result of a read must call settle() first, and a menu choice must be queued before its
 * menu is shown. The last test connects no unit and looks at skin places and fonts.
 */
#include "../RecordingMenus.h"
#include "../editor/GridRig.h"
#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "librarian/BankManagerListContent.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace
{
// The Manage view's keys, grid menu and search over the simulated unit.
struct ManageKeys : ::testing::Test
{
    // Names are written before the entries are built from getPresetName(), so the view and later
    // dumps agree. The sent messages are cleared last, which leaves rig.sent without the traffic
    // of connecting and opening.
    ManageKeys()
    {
        // The unit's own names, as a real unit's list and dumps agree; two of
        // them are there for the search.
        nameAtUnit(4, "Blue Abyss");
        nameAtUnit(40, "abbey road");
        rig.connect();
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        view.setSettings(&settings);
        // The view is one of the window's overlays.
        rig.overlayShows = [this] { return view.isVisible(); };
        // The note at each opening would stand between the test and the view.
        settings.promptManagerLoad = false;
        // Names alone first: a test turns the numbers on and sees the change.
        settings.searchNumberAndName = false;
        // Labels count from 1 and locations from 0, so location 6 is "A7".
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            entries.add(new PresetListEntry{"A" + juce::String(i + 1), rig.unit.getPresetName(i), {}, i});
        for (auto* e : entries)
            pointers.add(e);
        view.open(pointers, -1, false);
        rig.clearSent();
    }

    // This body runs before any member is destroyed, so the view lets go of the manager while the
    // rig still holds it.
    ~ManageKeys() override { view.setPresetManager(nullptr); }

    void nameAtUnit(int location, const juce::String& name)
    {
        auto image = rig.unit.getPresetImage(location);
        auto* bytes = (uint8_t*) image.getData();
        // Each character takes the first byte of its two-byte word: the ten of "Blue Abyss" go to
        // offsets 0 to 18 from the name's start. Spaces fill the remaining words, so nothing of
        // the former name is left; a longer name is cut at kPresetNameWords.
        for (int c = 0; c < kPresetNameWords; ++c)
            bytes[kPresetNameOffset + 2 * (size_t) c] = c < name.length() ? (uint8_t) name[c] : (uint8_t) ' ';
        ASSERT_TRUE(rig.unit.storeImageFromPanel(location, image));
    }

    // The first call drops the earlier selection and the later ones add to it. An empty list makes
    // no call, so it leaves the selection as it was.
    void select(std::initializer_list<int> locations)
    {
        bool first = true;
        for (auto l : locations)
        {
            view.getGrid().setCellSelected(l, true, first, false);
            first = false;
        }
    }

    ScrollableListCell& cell(int location) { return *view.getGrid().getCell(location); }

    // Both conditions must hold at once, the manager without a request and the view's traffic
    // without a read. The outcome is not checked here, so a wait that runs out shows only in the
    // checks that follow.
    void settle()
    {
        rig.tickUntil(
            [this]
            { return rig.manager->isIdle() && view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle; },
            3000);
    }

    bool readSent(int location) const
    {
        const juce::ScopedLock sl(rig.sentLock);
        for (const auto& m : rig.sent)
            if (functionOf(m) == SYSEX_PATCH_DUMP && ByteReader(m.data(), m.size()).presetNumber(6) == location)
                return true;
        return false;
    }

    // Declared first, because settings below binds to the rig's object and members are built in
    // this order. They are destroyed in reverse, so the view goes before the manager and engine it
    // was given.
    RequestRig rig;
    ManageDialogs dialogs;
    RecordingMenus menus;
    // The one settings object of the program, which the tick reads too.
    Kr5GlobalConfiguration& settings = *rig.settings;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
};

const RecordingMenus::Item* findItem(const std::vector<RecordingMenus::Item>& items, int id)
{
    for (auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

bool isClearedInView(BankManagerListContent& view, int location)
{
    auto* c = view.getGrid().getCell(location);
    return view.getBankImage().getFlags(location) == PresetBankSlot::cleared && c->getNameText().isEmpty() &&
           c->isMarkShown() && c->getLook().numberColour == BankManagerListContent::failedNumberColour;
}
} // namespace

TEST_F(ManageKeys, TheGridMenuShowsTheTableWithKeysEnablesBySelectionAndPerformsTheChoice)
{
    select({4});
    menus.choices.push_back(CommandId::manageClear);
    // The release leaves an event pending; delivering it shows the menu, which takes the choice
    // queued above.
    view.getGrid().cellPopupReleased(&cell(4));
    view.getGrid().deliverPendingEvent();
    settle();
    ASSERT_EQ(menus.menus.size(), 1u);
    // This refers into the recorded list, to which later menus are added, so the checks after the
    // next menu take back() afresh.
    const auto& items = menus.menus.front();

    juce::StringArray texts;
    for (auto& i : items)
        texts.add(i.separator ? "-" : i.text);
    EXPECT_EQ(texts.joinIntoString("|"), "Cut|Copy|Paste|-|Clear|Rename|-|Import...|Export...|-|Load|-|Select All|-|"
                                         "Revert changes for selected");
    EXPECT_EQ(findItem(items, CommandId::manageClear)->key,
              juce::KeyPress(juce::KeyPress::backspaceKey).getTextDescription());
    EXPECT_EQ(findItem(items, CommandId::manageRename)->key, "F2");
    EXPECT_TRUE(findItem(items, CommandId::manageCut)->key.containsIgnoreCase("X"));
    // One selected cell enables them all, Paste and Revert too, although nothing was copied or
    // changed when this menu came up.
    for (int id : {CommandId::manageClear, CommandId::manageRename, CommandId::manageLoad, CommandId::manageSelectAll,
                   CommandId::manageCut, CommandId::manageCopy, CommandId::managePaste, CommandId::manageRevert,
                   CommandId::manageImport, CommandId::manageExport})
        EXPECT_TRUE(findItem(items, id)->enabled) << id;

    EXPECT_TRUE(isClearedInView(view, 4)) << "the chosen Clear ran";
    EXPECT_EQ(view.getBankImage().getFlags(5), 0);

    // Two cells: no rename; a replaced location is not loaded from the menu.
    select({4, 5});
    view.showGridMenu();
    EXPECT_FALSE(findItem(menus.menus.back(), CommandId::manageRename)->enabled);
    EXPECT_FALSE(findItem(menus.menus.back(), CommandId::manageLoad)->enabled);
    view.getBankImage().apply(PresetBankEvent::Place{{{6, "Placed", {}}}});
    select({6});
    view.showGridMenu();
    EXPECT_FALSE(findItem(menus.menus.back(), CommandId::manageLoad)->enabled);
    select({7});
    menus.choices.push_back(CommandId::manageLoad);
    view.showGridMenu();
    EXPECT_TRUE(cell(7).isCurrent()) << "Load from the menu makes the location the unit's";
    // No tick has run since the choice, so the request is still open, while the cell already shows
    // as current.
    EXPECT_TRUE(rig.manager->isRequestActive(requestChangePreset));
}

TEST_F(ManageKeys, KeysActOnlyWhenTheirConditionHoldsAndPassOnOtherwise)
{
    const int cmd = juce::ModifierKeys::commandModifier;
    struct Row
    {
        juce::KeyPress key;
        std::vector<int> selection;
        bool consumed;
        int clearedLocation; // -1: nothing cleared
    };
    // Each refused row breaks one condition: no selection for Delete and Copy, a modifier with
    // Backspace, none with Z, two cells for F2. Copy at 13 is consumed but clears nothing. No
    // location is used by two rows, so one row's result can't pass for another's.
    const Row rows[] = {
        {juce::KeyPress(juce::KeyPress::deleteKey), {}, false, -1},
        {juce::KeyPress(juce::KeyPress::deleteKey), {10}, true, 10},
        {juce::KeyPress(juce::KeyPress::backspaceKey), {11}, true, 11},
        {juce::KeyPress(juce::KeyPress::backspaceKey, juce::ModifierKeys(cmd), 0), {12}, false, -1},
        {juce::KeyPress('c', juce::ModifierKeys(cmd), 0), {}, false, -1},
        {juce::KeyPress('c', juce::ModifierKeys(cmd), 0), {13}, true, -1},
        {juce::KeyPress('z'), {14}, false, -1},
        {juce::KeyPress(juce::KeyPress::F2Key), {15, 16}, false, -1},
    };
    for (const auto& r : rows)
    {
        // No cell has location -1, so this only empties the selection. Without it the rows with no
        // cells would act on the selection of the row before.
        view.getGrid().setCellSelected(-1, false, true, false);
        bool first = true;
        for (auto l : r.selection)
        {
            view.getGrid().setCellSelected(l, true, first, false);
            first = false;
        }
        EXPECT_EQ(view.keyPressed(r.key), r.consumed) << r.key.getTextDescription();
        settle();
        for (int l = 10; l <= 16; ++l)
            EXPECT_EQ(isClearedInView(view, l), l == r.clearedLocation) << r.key.getTextDescription() << " " << l;
        // A clear left in the image would fail the next row, which checks all locations from 10 to
        // 16.
        if (r.clearedLocation >= 0)
            view.getBankImage().apply(PresetBankEvent::Revert{r.clearedLocation});
    }
    EXPECT_EQ(dialogs.boxes.size(), 0u);
}

TEST_F(ManageKeys, F2RenamesAndTheNewNameIsFlaggedAndItsDumpRead)
{
    select({3});
    ASSERT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::F2Key)));
    auto& label = cell(3).getRenameLabel();
    ASSERT_TRUE(label.isBeingEdited());
    label.getCurrentTextEditor()->setText("New Name", false);
    // False keeps the typed text, as Return would; true would discard it.
    label.hideEditor(false);

    // The flag and the name are there before the dump is read, so these checks come before
    // settle().
    EXPECT_EQ(view.getBankImage().getFlags(3), PresetBankSlot::nameChanged);
    EXPECT_EQ(view.getBankImage().getSlot(3)->name, "New Name");
    EXPECT_TRUE(cell(3).isMarkShown());
    EXPECT_EQ(cell(3).getLook().numberColour, BankManagerListContent::failedNumberColour);
    settle();
    EXPECT_TRUE(readSent(3));
    EXPECT_FALSE(view.getBankImage().getSlot(3)->dump.isEmpty()) << "the dump is held for later";
    EXPECT_FALSE(rig.unit.isMuted());
}

TEST_F(ManageKeys, RevertAllClosesANameBeingTypedWithoutRenaming)
{
    view.getBankImage().apply(PresetBankEvent::Clear{7});
    select({3});
    ASSERT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::F2Key)));
    auto& label = cell(3).getRenameLabel();
    ASSERT_TRUE(label.isBeingEdited());
    label.getCurrentTextEditor()->setText("Half Typed", false);
    const auto before = view.getBankImage().getSlot(3)->name;

    ASSERT_TRUE(
        view.keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(dialogs.questions().size(), 1);
    ASSERT_TRUE(dialogs.answer(true));

    // Had the open editor's text been taken on closing, location 3 would now be flagged
    // nameChanged.
    EXPECT_FALSE(label.isBeingEdited());
    EXPECT_EQ(view.getBankImage().getSlot(3)->name, before);
    EXPECT_EQ(view.getBankImage().getFlags(3), PresetBankSlot::notModified);
    EXPECT_EQ(view.getBankImage().getFlags(7), PresetBankSlot::notModified);
}

TEST_F(ManageKeys, SearchHighlightsMatchesCountsThemAndTheFieldDrivesItsClearButton)
{
    // Case is ignored: "ABY" is in "Blue Abyss" but not in "abbey road", while "ab" is in both.
    // The counts take in every location, so no other name at the unit may contain these texts.
    view.search("ABY");
    EXPECT_TRUE(cell(4).isMatched());
    EXPECT_FALSE(cell(40).isMatched());
    EXPECT_EQ(view.getSearchStatusText(), "1 matching item");

    view.search("ab");
    EXPECT_TRUE(cell(4).isMatched() && cell(40).isMatched());
    EXPECT_EQ(cell(4).getLook().nameColour, cell(40).getLook().nameColour);
    EXPECT_NE(cell(4).getLook().nameColour, cell(5).getLook().nameColour);
    EXPECT_EQ(view.getSearchStatusText(), "2 matching items");
    juce::Array<ScrollableListCell*> selected;
    view.getGrid().getSelectedCells(selected);
    EXPECT_TRUE(selected.isEmpty()) << "a search never selects";

    view.search("A7");
    EXPECT_EQ(view.getSearchStatusText(), "0 matching items") << "numbers only with the setting";
    settings.searchNumberAndName = true; // the setting under test
    view.search("A7");
    // A part of the number is enough: location 6 is "A7" and location 69 is "A70".
    EXPECT_TRUE(cell(6).isMatched() && cell(69).isMatched());

    // The field: a click opens its editor and hides the clear button; the
    // entered text searches and shows it again.
    auto& field = view.getSearchField();
    ASSERT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::F3Key)));
    ASSERT_TRUE(field.isEditorOpen());
    EXPECT_FALSE(view.getSearchClearButton().isVisible());
    field.getEditor().getCurrentTextEditor()->setText("road", false);
    field.getEditor().hideEditor(false);
    // Closing the editor leaves the text pending, and this call hands it on to the search.
    field.deliverPendingEvent();
    EXPECT_TRUE(view.getSearchClearButton().isVisible());
    EXPECT_TRUE(cell(40).isMatched() && ! cell(4).isMatched());
    EXPECT_TRUE(view.isSearchStatusShown());

    // triggerClick() posts the click, so it takes effect only once the message loop runs.
    view.getSearchClearButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(cell(40).isMatched());
    EXPECT_FALSE(view.isSearchStatusShown());
    EXPECT_TRUE(field.getText().isEmpty());
}

TEST_F(ManageKeys, ShiftF3MovesTheSearchToThePaneAndF3BackToTheView)
{
    ASSERT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::F3Key)));
    EXPECT_TRUE(view.getSearchField().isEditorOpen());
    ASSERT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(view.getSearchField().isEditorOpen());
    EXPECT_FALSE(view.getBrowserList().getSearchClearButton().isVisible());
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::F3Key, juce::ModifierKeys::commandModifier, 0)));
}

TEST_F(ManageKeys, ThePaneAuditionsThroughTheView)
{
    juce::TemporaryFile file(".syx");
    ASSERT_TRUE(
        file.getFile().replaceWithData(rig.unit.getPresetDump(9).getData(), rig.unit.getPresetDump(9).getSize()));
    auto& pane = view.getBrowserList();
    const auto model = static_cast<const uint8_t*>(rig.unit.getPresetDump(9).getData())[4];
    ASSERT_NE(scanfiles::listFile(pane.getPresetEntries(), file.getFile(), model), nullptr);
    pane.sortEntries(BrowserListComponent::unsorted);
    pane.setCellSelected(0, true);
    select({2});
    pane.auditionSelected();
    // Checked before settle(), while the paste request of the audition is still open.
    EXPECT_TRUE(view.isAuditioning());
    EXPECT_TRUE(rig.manager->isRequestActive(requestPastePreset));
    settle();
}

TEST(ManageSkin, TheSectionPlacesTheWidgetsAndGivesTheGridItsFonts)
{
    BankManagerListContent view;
    view.loadSkin(builtInSkin());
    EXPECT_EQ(view.getSearchField().getBounds(), juce::Rectangle<int>(790, 54, 160, 24));
    EXPECT_TRUE(view.getSearchField().getLook().backgroundImage.isValid()) << "the field's well comes from the archive";
    EXPECT_EQ(view.getSaveButton().getBounds(), juce::Rectangle<int>(830, 607, 80, 30));
    EXPECT_EQ(view.getMenuBar().getBounds(), juce::Rectangle<int>(40, 53, 100, 25));

    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
    for (int i = 0; i < 128; ++i)
        pointers.add(entries.add(new PresetListEntry{juce::String(i + 1), "Name " + juce::String(i), {}, i}));
    view.open(pointers, -1, false);
    auto* cell = view.getGrid().getCell(0);
    EXPECT_FLOAT_EQ(cell->getLook().numberFont.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ(cell->getLook().nameFont.getHeight(), 13.0f);
    EXPECT_NE(cell->getLook().nameFont.getTypefacePtr(), cell->getLook().currentNameFont.getTypefacePtr())
        << "the current location's name is in the bold face";
    EXPECT_EQ(view.getGrid().getColumnCount(128), 6);
    // The entries are declared after the view and so destroyed before it; closing ends their use
    // while they exist.
    view.close();
}
