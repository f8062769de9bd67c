#include "ManageEditRig.h"

// The unit's answer to a read is counted, not parsed: a frame that comes
// twice must neither cut off the preset's end nor stay behind for the next
// read, and an answer that does not read as a preset is never copied.
TEST(ManageEditing, ACopyOfALocationWhoseAnswerCameWithAFrameTwiceReachesTheUnitWhole)
{
    using Fault = SimulatedUnit::Fault;
    struct Row
    {
        const char* what;
        SimulatedUnit::FaultRule fault;
        bool read; // the copy's read gives the location's preset
    };
    const Row rows[] = {
        {"its first frame twice", {Fault::duplicate, SYSEX_PATCH_DUMP, 0, 1}, true},
        // Frames of data carry no number: one more is a garbled answer.
        {"a data frame twice", {Fault::duplicate, SYSEX_PATCH_DUMP, 5, 1}, false},
        {"every frame twice", {Fault::duplicate, SYSEX_PATCH_DUMP}, false},
    };
    for (const auto& row : rows)
    {
        EditRig r;
        r.rig.unit.addFault(row.fault);
        r.select({10});
        ASSERT_TRUE(r.key('C', cmd)) << row.what;
        r.rig.unit.clearFaultRules();
        r.select({11});
        ASSERT_TRUE(r.key('V', cmd)) << row.what;
        if (! row.read)
        {
            EXPECT_TRUE(r.view.getResultText().contains("the unit did not send its preset")) << row.what;
            EXPECT_TRUE(r.view.getBankImage().getSlot(10)->dump.isEmpty()) << row.what;
            EXPECT_EQ(r.view.getBankImage().getFlags(11), 0) << row.what;
            // Read again once the unit answers whole, the copy goes through.
            r.select({10});
            ASSERT_TRUE(r.key('C', cmd)) << row.what;
            r.select({11});
            ASSERT_TRUE(r.key('V', cmd)) << row.what;
        }
        EXPECT_EQ(r.view.getBankImage().getSlot(10)->dump, r.rig.unit.getPresetDump(10)) << row.what;
        // Nothing of that answer is left to spoil the next read.
        r.select({20});
        ASSERT_TRUE(r.key('C', cmd)) << row.what;
        EXPECT_EQ(r.view.getBankImage().getSlot(20)->dump, r.rig.unit.getPresetDump(20)) << row.what;
        r.select({21});
        ASSERT_TRUE(r.key('V', cmd)) << row.what;
        r.saveAndCompare({{11, 10}, {21, 20}}, row.what);
    }
}

// A preset recalled at the unit's panel while Save pastes into the edit
// buffer would be what the store writes: that location is left as it was,
// and the user is told; the rest of the Save goes on.
TEST(ManageEditing, APresetRecalledAtThePanelDuringASaveIsNeverStoredOverTheLocation)
{
    EditRig r;
    r.select({1, 2});
    ASSERT_TRUE(r.key('C', cmd));
    r.select({8});
    ASSERT_TRUE(r.key('V', cmd));
    r.rig.clearSent();
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    // The first paste has reached the unit, its store has not gone yet.
    r.rig.tickUntil([&] { return ! r.rig.sentOf(SYSEX_PATCH_END).empty(); }, 2000);
    ASSERT_TRUE(r.rig.sentOf(SYSEX_SAVE_PATCH).empty());
    r.rig.unit.recallFromPanel(40);
    r.rig.tickUntil(
        [&]
        { return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && r.rig.manager->isIdle(); },
        40000);

    EXPECT_TRUE(r.rig.unit.getPresetImage(8) == r.originals[8]) << "the panel's preset was stored over location 8";
    EXPECT_TRUE(r.rig.unit.getPresetImage(40) == r.originals[40]);
    EXPECT_EQ(r.view.getFailedLocations(), juce::Array<int>{8});
    EXPECT_NE(r.view.getBankImage().getFlags(8), 0);
    EXPECT_TRUE(r.view.getResultText().contains("before the store")) << r.view.getResultText();
    // The next location is written as the view shows it.
    EXPECT_TRUE(r.rig.unit.getPresetImage(9) == r.originals[2]);
    EXPECT_FALSE(r.rig.unit.isMuted());

    // Saved again with the unit left alone, it lands.
    r.saveAndCompare({{8, 1}, {9, 2}}, "saved again");
}

// A new name goes alone, but a preset recalled at the panel as the store is on
// its way is what the unit stores there: the preset renamed is then only in
// the view. It stays there, whole, under its new name; the user is told, and
// the next Save puts it back.
TEST(ManageEditing, ARenameThatTheUnitStoredOverAPresetRecalledAtThePanelKeepsTheRenamedPresetWhole)
{
    EditRig r;
    const int l = 81;
    r.select({l});
    r.cell(l).setTexts(r.cell(l).getNumberText(), "Renamed");
    r.view.getGrid().cellNameCommitted(&r.cell(l));
    r.settle();
    ASSERT_EQ(r.view.getBankImage().getFlags(l), PresetBankSlot::nameChanged) << "only the name goes";

    bool recalled = false;
    r.rig.link->onMessageFromEditor = [&](const juce::MidiMessage& m)
    {
        if (! recalled && functionOf(bytesOf(m)) == SYSEX_SAVE_PATCH)
        {
            recalled = true;
            r.rig.unit.recallFromPanel(40);
        }
    };
    r.view.keyPressed(juce::KeyPress('S', juce::ModifierKeys(cmd), 0));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.rig.tickUntil(
        [&]
        { return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && r.rig.manager->isIdle(); },
        40000);
    r.rig.link->onMessageFromEditor = nullptr;
    ASSERT_TRUE(recalled);
    ASSERT_TRUE(r.rig.unit.getPresetImage(l) != r.originals[(size_t) l]) << "the panel's preset was not stored";

    EXPECT_EQ(r.view.getFailedLocations(), juce::Array<int>{l});
    EXPECT_TRUE(r.view.getResultText().contains("something other")) << r.view.getResultText();
    EXPECT_TRUE(r.view.getBankImage().findLostPresets().isEmpty())
        << r.view.getBankImage().findLostPresets().joinIntoString("\n");
    EXPECT_EQ(r.cell(l).getNameText().trim(), "Renamed");
    EXPECT_TRUE(markedModified(r, l));

    // Saved again with the unit left alone, the preset renamed is back whole.
    r.saveAndCompare({}, "saved again");
    EXPECT_EQ(r.rig.unit.getPresetName(l).trim(), "Renamed");
}

// A store at the unit's panel is news to the view whatever the user answers:
// kept open (the question cancelled, or closing called off over unsaved
// changes), it reads the location again before copying it.
TEST(ManageEditing, AfterAStoreAtThePanelACopyCarriesWhatTheUnitHoldsNowHoweverTheQuestionsWereAnswered)
{
    struct Row
    {
        const char* what;
        bool reload;      // the answer to "the unit has changed"
        bool closeAnyway; // the answer to closing over unsaved changes
    };
    for (const auto& row : {Row{"question cancelled", false, false}, Row{"closing called off", true, false}})
    {
        EditRig r;
        r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
        // Preset 30 is recalled at the panel, and that question set aside.
        r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        r.rig.unit.recallFromPanel(30);
        for (int t = 0; t < 5; ++t)
            r.rig.tick();
        r.settle();
        while (r.dialogs.openQuestions() > 0)
            r.dialogs.answer(false);

        r.select({5});
        ASSERT_TRUE(r.key('C', cmd)) << row.what;
        r.select({6});
        ASSERT_TRUE(r.key('V', cmd)) << row.what;
        ASSERT_EQ(r.view.getBankImage().getSlot(5)->dump, r.rig.unit.getPresetDump(5)) << row.what;

        // Then stored at 5.
        r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        r.rig.unit.storeFromPanel(5);
        for (int t = 0; t < 5; ++t)
            r.rig.tick();
        r.settle();
        ASSERT_EQ(r.dialogs.openQuestions(), 1) << row.what;
        r.dialogs.answer(row.reload);
        r.settle();
        if (row.reload)
        {
            ASSERT_EQ(r.dialogs.openQuestions(), 1) << row.what << ": closing over unsaved changes asks";
            r.dialogs.answer(row.closeAnyway);
        }
        ASSERT_TRUE(r.view.isVisible()) << row.what;

        r.select({5});
        ASSERT_TRUE(r.key('C', cmd)) << row.what;
        r.select({7});
        ASSERT_TRUE(r.key('V', cmd)) << row.what;
        r.saveAndCompare({{5, 30}, {6, 5}, {7, 30}}, row.what);
    }
}

// Each row edits a fresh view, then Save writes it and the unit is read back
// against what the view showed.
TEST(ManageEditing, CopyCutAndPasteAsTheViewShowsThemReachTheUnit)
{
    struct Row
    {
        const char* what;
        std::function<void(EditRig&)> act;
        juce::String message;              // the one box shown, empty for none
        std::map<int, int> contents;       // location -> original content after Save
        std::map<int, int32_t> flags;      // flags before Save
        std::map<int, juce::String> names; // cell names before Save
    };
    const Row rows[] = {
        {"copy two, paste at one",
         [](EditRig& r)
         {
             r.select({2, 3});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({10});
             ASSERT_TRUE(r.key('V', cmd));
         },
         {},
         {{10, 2}, {11, 3}},
         {{2, 0}, {3, 0}, {10, PresetBankSlot::contentReplaced}, {11, PresetBankSlot::contentReplaced}},
         {}},
        {"cut one, paste elsewhere",
         [](EditRig& r)
         {
             r.select({5});
             ASSERT_TRUE(r.key('X', cmd));
             EXPECT_TRUE(markedModified(r, 5));
             EXPECT_TRUE(r.cell(5).getNameText().isEmpty());
             r.select({20});
             ASSERT_TRUE(r.key('V', cmd));
         },
         {},
         {{5, empty}, {20, 5}},
         {{5, PresetBankSlot::cleared}, {20, PresetBankSlot::contentReplaced}},
         {{5, ""}}},
        {"a cleared location copied clears its target",
         [](EditRig& r)
         {
             r.select({7});
             ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));
             ASSERT_TRUE(r.key('C', cmd));
             r.select({8});
             ASSERT_TRUE(r.key('V', cmd));
         },
         {},
         {{7, empty}, {8, empty}},
         {{8, PresetBankSlot::cleared}},
         {{8, ""}}},
        {"a renamed location copied carries its new name",
         [](EditRig& r)
         {
             r.view.getBankImage().apply(PresetBankEvent::Rename{4, "Fresh"});
             r.select({4});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({9});
             ASSERT_TRUE(r.key('V', cmd));
         },
         {},
         {{4, 4}, {9, 4}},
         {{9, PresetBankSlot::contentReplaced | PresetBankSlot::nameChanged}},
         {{4, "Fresh"}, {9, "Fresh"}}},
        {"one item to many, OK",
         [](EditRig& r)
         {
             r.select({1});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({30, 31, 32, 33, 34});
             ASSERT_TRUE(r.key('V', cmd));
             ASSERT_TRUE(r.dialogs.answer(true));
             r.settle();
         },
         uiText(56),
         {{30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}},
         {{30, PresetBankSlot::contentReplaced}, {34, PresetBankSlot::contentReplaced}},
         {}},
        {"one item to many, Cancel",
         [](EditRig& r)
         {
             r.select({1});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({30, 31, 32, 33, 34});
             ASSERT_TRUE(r.key('V', cmd));
             ASSERT_TRUE(r.dialogs.answer(false));
         },
         uiText(56),
         {},
         {{30, 0}, {34, 0}},
         {}},
        {"three items at the last but one location",
         [](EditRig& r)
         {
             r.select({0, 1, 2});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({126});
             ASSERT_TRUE(r.key('V', cmd));
         },
         uiText(54),
         {},
         {{126, 0}, {127, 0}},
         {}},
        {"an empty clipboard",
         [](EditRig& r)
         {
             r.select({6});
             ASSERT_TRUE(r.key('V', cmd));
         },
         uiText(55),
         {},
         {{6, 0}},
         {}},
        {"two items onto two cells",
         [](EditRig& r)
         {
             r.select({0, 1});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({40, 41});
             ASSERT_TRUE(r.key('V', cmd));
         },
         uiText(55),
         {},
         {{40, 0}, {41, 0}},
         {}},
    };
    for (const auto& row : rows)
    {
        auto r = std::make_unique<EditRig>();
        std::vector<juce::String> before;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            before.push_back(r->cell(i).getNameText());
        row.act(*r);
        if (::testing::Test::HasFatalFailure())
            return;
        const auto boxes = r->dialogs.boxes;
        if (row.message.isEmpty())
        {
            EXPECT_TRUE(boxes.empty()) << row.what << ": " << boxes.front().message;
        }
        else
        {
            ASSERT_EQ(boxes.size(), 1u) << row.what;
            EXPECT_EQ(boxes.front().message, row.message) << row.what;
            EXPECT_EQ(boxes.front().title, uiText(45)) << row.what;
        }
        for (const auto& [l, f] : row.flags)
        {
            EXPECT_EQ(r->view.getBankImage().getFlags(l), f) << row.what << ", location " << l;
            EXPECT_EQ(markedModified(*r, l), f != 0) << row.what << ", location " << l;
        }
        for (const auto& [to, from] : row.contents)
        {
            if (from != empty && row.names.count(to) == 0)
            {
                EXPECT_EQ(r->cell(to).getNameText(), before[(size_t) from]) << row.what << ", location " << to;
            }
        }
        for (const auto& [l, name] : row.names)
            EXPECT_EQ(r->cell(l).getNameText(), name) << row.what << ", location " << l;
        r->dialogs.boxes.clear();
        r->saveAndCompare(row.contents, row.what);
    }
}

TEST(ManageEditing, DropsByModifierCopyMoveAndSwapAndRefuseWhatCannotLand)
{
    struct Row
    {
        const char* what;
        std::vector<int> sources;
        int target;
        int modifiers;
        juce::String message;
        std::map<int, int> contents;
    };
    const Row rows[] = {
        {"Shift copies", {0, 1}, 2, shift, {}, {{2, 0}, {3, 1}}},
        {"Cmd moves over an overlapping range", {0, 1, 2}, 1, cmd, {}, {{0, empty}, {1, 0}, {2, 1}, {3, 2}}},
        {"Cmd moves apart", {10, 12}, 50, cmd, {}, {{10, empty}, {12, empty}, {50, 10}, {51, 12}}},
        {"a plain drag swaps", {0, 1}, 5, 0, {}, {{0, 5}, {1, 6}, {5, 0}, {6, 1}}},
        {"Cmd+Shift swaps", {20}, 90, cmd | shift, {}, {{20, 90}, {90, 20}}},
        {"a swap onto an overlapping range", {0, 1}, 1, 0, uiText(50), {}},
        {"a move past the last location", {0, 1, 2}, 126, cmd, uiText(49), {}},
        {"a copy past the last location", {3, 4}, 127, shift, uiText(49), {}},
        {"onto its own sources", {3, 4}, 3, cmd, {}, {}},
        {"three onto their first", {3, 4, 5}, 3, 0, {}, {}},
    };
    for (const auto& row : rows)
    {
        auto r = std::make_unique<EditRig>();
        std::vector<juce::String> before;
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            before.push_back(r->cell(i).getNameText());
        r->select(row.sources);
        r->drop(row.sources, row.target, row.modifiers);

        const auto boxes = r->dialogs.boxes;
        if (row.message.isEmpty())
        {
            EXPECT_TRUE(boxes.empty()) << row.what;
        }
        else
        {
            ASSERT_EQ(boxes.size(), 1u) << row.what;
            EXPECT_EQ(boxes.front().message, row.message) << row.what;
        }
        if (row.contents.empty())
        {
            EXPECT_FALSE(r->view.getBankImage().anyFlagged()) << row.what;
            EXPECT_EQ(r->readsSent(), 0) << row.what << ": nothing to read for a drop that does nothing";
        }
        for (const auto& [to, from] : row.contents)
        {
            EXPECT_EQ(r->cell(to).getNameText(), from == empty ? juce::String() : before[(size_t) from])
                << row.what << ", location " << to;
            EXPECT_TRUE(markedModified(*r, to)) << row.what << ", location " << to;
            EXPECT_EQ(r->view.getBankImage().getFlags(to),
                      from == empty ? PresetBankSlot::cleared : PresetBankSlot::contentReplaced)
                << row.what << ", location " << to;
        }
        r->dialogs.boxes.clear();
        r->saveAndCompare(row.contents, row.what);
    }
}

// A move that cannot land keeps its sources: the range is checked before
// anything is taken from them, whoever calls the finishing step.
TEST(ManageEditing, AMovePastTheEndLeavesItsSourcesIntact)
{
    EditRig r;
    const BankManagerListContent::Job move{BankManagerListContent::Operation::dropMove, {0, 1, 2}, 126, {}, {}};
    r.view.getTraffic().request(move);
    r.view.finishDropCopyOrMove(move);
    ASSERT_EQ(r.dialogs.alerts(), juce::StringArray(uiText(49)));
    for (int l : {0, 1, 2, 126, 127})
    {
        EXPECT_EQ(r.view.getBankImage().getFlags(l), 0) << l;
        EXPECT_FALSE(r.cell(l).isMarkShown()) << l;
        EXPECT_EQ(r.cell(l).getNameText(), r.view.getNamesAtOpen()[l]) << l;
    }
    EXPECT_FALSE(r.view.getTraffic().isRequested());
}

TEST(ManageEditing, RevertRestoresTheNamesAtOpenOrThoseTheLastSaveConfirmed)
{
    EditRig r;
    const auto numbers = r.view.getGrid().getLook().numberColour;
    const auto nameAt3 = r.cell(3).getNameText();

    // All: nothing changed, nothing asked.
    EXPECT_TRUE(r.key('Z', cmd | shift));
    EXPECT_TRUE(r.dialogs.boxes.empty());

    // Selected, modified or not.
    r.select({3, 4});
    ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));
    r.select({3, 4, 5});
    ASSERT_TRUE(r.key('Z', cmd));
    for (int l : {3, 4, 5})
    {
        EXPECT_EQ(r.view.getBankImage().getFlags(l), 0) << l;
        EXPECT_EQ(r.cell(l).getNameText(), r.view.getNamesAtOpen()[l]) << l;
        EXPECT_EQ(r.cell(l).getLook().numberColour, numbers) << l;
        EXPECT_FALSE(r.cell(l).isMarkShown()) << l;
        // Not held, or the unit's own: read before the Delete went over it.
        const auto& dump = r.view.getBankImage().getSlot(l)->dump;
        EXPECT_TRUE(dump.isEmpty() || dump == r.rig.unit.getPresetDump(l)) << l;
    }
    EXPECT_EQ(r.cell(3).getNameText(), nameAt3);

    // All: asks; Cancel keeps, OK reverts every cell.
    r.select({7});
    ASSERT_TRUE(r.key('X', cmd));
    r.select({9});
    ASSERT_TRUE(r.key('V', cmd));
    ASSERT_TRUE(r.key('Z', cmd | shift));
    EXPECT_EQ(r.dialogs.questions(), juce::StringArray(uiText(60)));
    ASSERT_TRUE(r.dialogs.answer(false));
    EXPECT_TRUE(r.view.getBankImage().anyFlagged());
    ASSERT_TRUE(r.key('Z', cmd | shift));
    ASSERT_TRUE(r.dialogs.answer(true));
    EXPECT_FALSE(r.view.getBankImage().anyFlagged());
    EXPECT_EQ(r.cell(7).getNameText(), r.view.getNamesAtOpen()[7]);
    EXPECT_EQ(r.cell(9).getNameText(), r.view.getNamesAtOpen()[9]);
    EXPECT_FALSE(r.cell(7).isMarkShown() || r.cell(9).isMarkShown());
    r.dialogs.boxes.clear();
    r.saveAndCompare({}, "reverted");

    // After a Save, the name that Save confirmed.
    r.select({3});
    r.view.getBankImage().apply(PresetBankEvent::Rename{3, "Saved"});
    r.saveAndCompare({}, "renamed and saved");
    r.view.getBankImage().apply(PresetBankEvent::Rename{3, "Other"});
    ASSERT_TRUE(r.key('Z', cmd));
    EXPECT_EQ(r.cell(3).getNameText(), "Saved");
    EXPECT_EQ(r.view.getBankImage().getSlot(3)->name, "Saved");
}

// Ctrl+Z on a selection is one act: where one of its locations cannot go
// back (the preset moved from it would find a file placed in its home), none
// does, and the view says why; with the file's place selected too, all go.
TEST(ManageEditing, ARevertOfASelectionGoesBackWholeOrNotAtAll)
{
    EditRig r;
    const auto names = r.view.getNamesAtOpen();
    r.select({0});
    ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));
    r.drop({1}, 2, cmd);
    ASSERT_EQ(r.cell(2).getNameText(), names[1]);
    ASSERT_TRUE(r.view.getBankImage().apply(PresetBankEvent::Place{{{1, "From a file", r.rig.unit.getPresetDump(9)}}}));

    r.select({0, 2});
    ASSERT_TRUE(r.key('Z', cmd));
    EXPECT_TRUE(r.view.getResultText().contains("Not reverted")) << r.view.getResultText();
    EXPECT_TRUE(r.view.getResultText().contains("\"From a file\"")) << r.view.getResultText();
    EXPECT_EQ(r.view.getBankImage().getFlags(0), PresetBankSlot::cleared) << "nothing of the selection went back";
    EXPECT_EQ(r.cell(2).getNameText(), names[1]);
    EXPECT_EQ(r.cell(1).getNameText(), "From a file");

    r.select({0, 1, 2});
    ASSERT_TRUE(r.key('Z', cmd));
    EXPECT_FALSE(r.view.getBankImage().anyFlagged());
    EXPECT_FALSE(r.view.getResultText().contains("Not reverted")) << "the refusal's word went with the revert taken";
    for (int l : {0, 1, 2})
        EXPECT_EQ(r.cell(l).getNameText(), names[l]) << l;
    r.saveAndCompare({}, "the selection reverted");
}

// A location renamed and saved, then copied: the copy carries the name the
// unit now holds, not the one of the dump read before the rename.
TEST(ManageEditing, AFreshlySavedNameTravelsWithItsCopy)
{
    EditRig r;
    r.select({4});
    r.cell(4).setTexts(r.cell(4).getNumberText(), "Renamed");
    r.view.getGrid().cellNameCommitted(&r.cell(4));
    r.settle();
    ASSERT_EQ(r.view.getBankImage().getFlags(4), PresetBankSlot::nameChanged);
    r.saveAndCompare({}, "renamed");
    ASSERT_EQ(r.rig.unit.getPresetName(4).trim(), "Renamed");

    ASSERT_TRUE(r.key('C', cmd));
    r.select({12});
    ASSERT_TRUE(r.key('V', cmd));
    EXPECT_EQ(r.cell(12).getNameText(), "Renamed");
    r.saveAndCompare({{12, 4}}, "pasted");
}

TEST(ManageEditing, TheProgressBarCountsTheLocationsACopyReads)
{
    EditRig r;
    // Slow answers, so the bar shows.
    SimulatedUnit::FaultRule slow{SimulatedUnit::Fault::delay, SYSEX_PATCH_DUMP};
    slow.delayMs = 400;
    r.rig.unit.addFault(slow);
    r.select({0, 1, 2});
    ASSERT_TRUE(r.view.keyPressed(juce::KeyPress('C', juce::ModifierKeys(cmd), 0)));
    juce::StringArray seen;
    bool keysTried = false;
    r.rig.tickUntil(
        [&]
        {
            if (r.rig.overlay.visible)
                seen.addIfNotAlreadyThere(r.rig.overlay.text);
            // The working copy is the reader's until it ends: the keys are
            // refused, with a word.
            if (! keysTried && r.view.getTraffic().getReadState() == PresetBankTraffic::ReadState::reading)
            {
                keysTried = true;
                r.select({10});
                EXPECT_TRUE(r.view.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
                EXPECT_TRUE(r.view.getResultText().contains("the unit is still being read or saved"));
                EXPECT_TRUE(r.view.keyPressed(juce::KeyPress('X', juce::ModifierKeys(cmd), 0)));
                EXPECT_FALSE(r.view.getBankImage().anyFlagged());
                r.select({0, 1, 2});
            }
            return r.view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && r.rig.manager->isIdle();
        },
        5000);
    EXPECT_EQ(seen,
              juce::StringArray({"Reading preset 1 of 3 from the unit...", "Reading preset 2 of 3 from the unit...",
                                 "Reading preset 3 of 3 from the unit..."}));
    EXPECT_TRUE(keysTried);
    EXPECT_EQ(r.view.getClipboard().size(), 3);
    EXPECT_EQ(r.rig.manager->getRequest(requestGetPresetData).progressText,
              juce::String(QvsStateMachine::defaultProgressText))
        << "other callers' reads say what they always say";
}

TEST(ManageEditing, TheStatusLineCountsTheReadsOfAPromptUnit)
{
    // Each read ends before the window's bar would show: the view's own
    // status line must still say how far the copy is.
    EditRig r;
    r.select({0, 1, 2});
    ASSERT_TRUE(r.view.keyPressed(juce::KeyPress('C', juce::ModifierKeys(cmd), 0)));
    juce::StringArray seen;
    r.rig.tickUntil(
        [&]
        {
            if (r.view.getReaderProgress().isNotEmpty())
                seen.addIfNotAlreadyThere(r.view.getReaderProgress());
            return r.view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle && r.rig.manager->isIdle();
        },
        5000);
    EXPECT_FALSE(r.rig.overlay.visible);
    EXPECT_EQ(seen,
              juce::StringArray({"Reading preset 1 of 3 from the unit...", "Reading preset 2 of 3 from the unit...",
                                 "Reading preset 3 of 3 from the unit..."}));
    EXPECT_TRUE(r.view.getReaderProgress().isEmpty()) << "gone once the reader ends";
}

TEST(ManageEditing, CopyReadsOnlyWhatItDoesNotHoldAndTheClipboardOutlivesPastesButNotClose)
{
    EditRig r;
    r.select({0, 1});
    ASSERT_TRUE(r.key('C', cmd));
    EXPECT_EQ(r.readsSent(), 2);
    EXPECT_FALSE(r.rig.unit.isMuted());
    ASSERT_EQ(r.view.getClipboard().size(), 2);
    EXPECT_FALSE(r.view.getClipboard()[0]->dump.isEmpty());
    r.rig.clearSent();
    ASSERT_TRUE(r.key('C', cmd));
    EXPECT_EQ(r.readsSent(), 0) << "the dumps are held";
    r.select({50});
    ASSERT_TRUE(r.key('V', cmd));
    r.select({60});
    ASSERT_TRUE(r.key('V', cmd));
    EXPECT_EQ(r.view.getClipboard().size(), 2);
    EXPECT_EQ(r.cell(61).getNameText(), r.cell(1).getNameText());

    // Each item carries its location's name and dump.
    EXPECT_EQ(r.view.getClipboard()[1]->name, r.cell(1).getNameText());
    EXPECT_FALSE(r.view.getClipboard()[1]->dump.isEmpty());

    r.view.close();
    ASSERT_TRUE(r.dialogs.answer(true)); // discard the changes
    EXPECT_TRUE(r.view.getClipboard().isEmpty());
    r.settle();
}

namespace
{
// The pixels of a cell as it draws itself, and where its name starts.
struct CellPicture
{
    explicit CellPicture(ScrollableListCell& cell)
        : image(cell.createComponentSnapshot(cell.getLocalBounds(), false, 1.0f)),
          nameX(cell.getLook().markColumnWidth +
                (int) std::ceil(cell.getLook().numberFont.getStringWidthFloat(cell.getNumberText())))
    {
    }

    int redPixels(int fromX, int toX) const
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = fromX; x < toX && x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                n += c.getAlpha() > 128 && c.getRed() > 200 && c.getGreen() < 130 && c.getBlue() < 130 ? 1 : 0;
            }
        return n;
    }

    juce::Image name(int width) const { return image.getClippedImage({nameX, 0, width, image.getHeight()}); }

    juce::Image image;
    int nameX;
};

} // namespace

TEST(ManageEditing, AfterASwapAndAPasteTheCellsDrawRedNumbersTheirDotsAndTheNamesTheyNowHold)
{
    EditRig r;
    ASSERT_GT(r.cell(0).getWidth(), 40);
    const int mark = r.cell(0).getLook().markColumnWidth;
    ASSERT_GT(mark, 0);
    const CellPicture before0(r.cell(0)), before1(r.cell(1)), before5(r.cell(5));

    r.select({0});
    r.drop({0}, 5, 0);
    r.select({1});
    ASSERT_TRUE(r.key('C', cmd));
    r.select({20});
    ASSERT_TRUE(r.key('V', cmd));
    r.select({});
    ASSERT_TRUE(r.dialogs.boxes.empty());

    const CellPicture after0(r.cell(0)), after5(r.cell(5)), after20(r.cell(20)), after30(r.cell(30));
    for (const auto* p : {&after0, &after5, &after20})
    {
        EXPECT_GT(p->redPixels(0, mark), 10) << "the modified dot";
        EXPECT_GT(p->redPixels(mark, p->nameX), 5) << "the red number";
    }
    EXPECT_EQ(after30.redPixels(0, after30.image.getWidth()), 0) << "an untouched location";
    EXPECT_EQ(before0.redPixels(0, before0.image.getWidth()), 0);

    const int width = r.cell(0).getWidth() / 2;
    EXPECT_TRUE(samePixels(after5.name(width), before0.name(width))) << "5 draws the name 0 had";
    EXPECT_TRUE(samePixels(after0.name(width), before5.name(width))) << "0 draws the name 5 had";
    EXPECT_TRUE(samePixels(after20.name(width), before1.name(width))) << "20 draws the pasted name";
    EXPECT_FALSE(samePixels(after0.name(width), before0.name(width)));
}

namespace
{
// The unit's panel stores preset 7 at location, and the user keeps the view
// open when it asks about the change.
void storeAtPanelAndKeep(EditRig& r, int location)
{
    r.rig.unit.recallFromPanel(7);
    r.rig.unit.storeFromPanel(location);
    r.settle();
    r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    r.view.handleUnitNews(UnitNewsEvent::resynced);
    ASSERT_TRUE(r.dialogs.answer(false));
    r.settle();
}

void saveFlagged(EditRig& r)
{
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    r.rig.tickUntil(
        [&r]
        { return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && r.rig.manager->isIdle(); },
        40000);
}

// The user copies from onto to and saves: to holds what the unit holds at
// from, turns green, and both cells name what the unit holds.
void copyAndSave(EditRig& r, int from, int to, const juce::String& what)
{
    r.select({from});
    ASSERT_TRUE(r.key('C', cmd)) << what;
    r.select({to});
    ASSERT_TRUE(r.key('V', cmd)) << what;
    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetImage(to), r.rig.unit.getPresetImage(from))
        << what << ": " << to << " holds the preset " << from << " holds now; " << r.view.getResultText();
    EXPECT_EQ(r.cell(to).getLook().numberColour, BankManagerListContent::savedNumberColour) << what;
    EXPECT_EQ(normalised(r.cell(to).getNameText()), normalised(r.rig.unit.getPresetName(to))) << what;
    EXPECT_EQ(normalised(r.cell(from).getNameText()), normalised(r.rig.unit.getPresetName(from))) << what;
}
} // namespace

// Every other writer of a location: what the view read there before is read
// again before it is copied.
TEST(ManageEditing, ACopyAfterAnotherWriterStoredCarriesWhatTheLocationNowHolds)
{
    struct Writer
    {
        const char* what;
        std::function<void(EditRig&)> store;
    };
    const Writer writers[] = {
        {"the exchange's save",
         [](EditRig& r)
         {
             const auto dump = r.rig.unit.getPresetDump(7);
             ASSERT_NE(r.rig.manager->start(ManagePresetArgs{40, dump, std::nullopt}), 0u);
             r.settle();
         }},
        {"the editor's Save",
         [](EditRig& r)
         {
             ASSERT_TRUE(r.rig.manager->start(ChangePresetArgs{7, true}));
             r.settle();
             ASSERT_TRUE(r.rig.manager->start(SavePresetArgs{40}));
             r.settle();
         }},
        {"a store at the unit's panel, kept", [](EditRig& r) { storeAtPanelAndKeep(r, 40); }},
    };
    for (const auto& w : writers)
    {
        EditRig r;
        r.select({40});
        ASSERT_TRUE(r.key('C', cmd)) << w.what;
        ASSERT_FALSE(r.view.getBankImage().getSlot(40)->dump.isEmpty()) << w.what << ": the view keeps what it read";
        w.store(r);
        ASSERT_EQ(r.rig.unit.getPresetImage(40), r.rig.unit.getPresetImage(7)) << w.what;

        copyAndSave(r, 40, 41, w.what);
        EXPECT_EQ(r.rig.unit.getPresetName(41), r.rig.unit.getPresetName(7)) << w.what;
    }
}

// The unit's news is held while a Save writes, never dropped: a location the
// view read before is read again before it is copied, whenever during the Save
// of another location the panel stored over it.
TEST(ManageEditing, AStoreAtThePanelDuringASaveReachesTheViewAndALaterCopyCarriesTheNewPreset)
{
    struct Row
    {
        const char* when;
        int function; // the panel stores once the unit has received this much of the Save (0: at its start)
    };
    for (const auto& row :
         {Row{"as the Save starts", 0}, Row{"once the Save recalled its location", SYSEX_RECALL_PATCH},
          Row{"once the Save stored its location", SYSEX_SAVE_PATCH}})
    {
        EditRig r;
        r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
        // The view holds what 10 held: the user copied it.
        r.select({10});
        ASSERT_TRUE(r.key('C', cmd)) << row.when;
        ASSERT_EQ(r.view.getBankImage().getSlot(10)->dump, r.rig.unit.getPresetDump(10)) << row.when;
        // Another location renamed and saved.
        r.select({30});
        r.cell(30).setTexts(r.cell(30).getNumberText(), "Renamed");
        r.view.getGrid().cellNameCommitted(&r.cell(30));
        r.settle();
        r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        const int before = row.function != 0 ? r.rig.unit.getReceivedCount(row.function) : 0;
        r.view.save();
        ASSERT_TRUE(r.dialogs.answer(true)) << row.when;
        if (row.function != 0)
            r.rig.tickUntil([&] { return r.rig.unit.getReceivedCount(row.function) > before; }, 5000);
        ASSERT_NE(r.view.getTraffic().getSaveState(), PresetBankTraffic::SaveState::idle) << row.when;
        r.rig.unit.storeFromPanel(10);
        ASSERT_NE(r.rig.unit.getPresetImage(10), r.originals[10]) << row.when;
        r.rig.tickUntil(
            [&] {
                return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle &&
                       r.rig.manager->isIdle();
            },
            40000);
        ASSERT_EQ(r.rig.unit.getPresetName(30).trim(), "Renamed") << row.when;
        r.settle();
        // The view asks about the unit's change once the Save let go of the
        // unit; the user keeps it open.
        EXPECT_EQ(r.dialogs.openQuestions(), 1) << row.when;
        while (r.dialogs.openQuestions() > 0)
            r.dialogs.answer(false);
        r.settle();

        // 11 holds the preset stored at 10, not the one it replaced, and cell
        // 10 names what the unit holds there now.
        copyAndSave(r, 10, 11, row.when);
    }
}

// A drop or paste over a location the view has not read waits for that
// read; a preset stored there at the panel meanwhile is not the one the user
// chose to go over. The act is refused with a word and the preset stays.
TEST(ManageEditing, APresetStoredAtThePanelWhileAnActWaitsForItsReadsIsNotGoneOver)
{
    struct Row
    {
        const char* what;
        int modifiers; // of the drop of 5 onto 9; -1: 5 copied and pasted onto 9
        bool renamed;  // the panel renames what 9 holds, or stores 30's preset there
    };
    for (const auto& row : {Row{"a move drop, 9 renamed at the panel", cmd, true},
                            Row{"a copy drop, 30 stored at 9 at the panel", shift, false},
                            Row{"a paste, 9 renamed at the panel", -1, true}})
    {
        EditRig r;
        r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
        r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        auto atThePanel = [&]
        {
            if (row.renamed)
            {
                r.rig.unit.recallFromPanel(9);
                r.rig.unit.renameFromPanel("Panel 9");
            }
            else
            {
                r.rig.unit.recallFromPanel(30);
                r.rig.unit.storeFromPanel(9);
            }
        };
        const auto stored = row.renamed ? juce::String("Panel 9") : r.rig.unit.getPresetName(30).trim();
        if (row.modifiers >= 0)
            r.drop({5}, 9, row.modifiers, atThePanel);
        else
        {
            r.select({5});
            ASSERT_TRUE(r.key('C', cmd)) << row.what;
            r.select({9});
            ASSERT_TRUE(r.view.keyPressed(juce::KeyPress('V', juce::ModifierKeys(cmd), 0))) << row.what;
            atThePanel();
            r.settle();
        }
        while (r.dialogs.openQuestions() > 0)
            r.dialogs.answer(false);
        r.settle();

        EXPECT_TRUE(r.view.getResultText().contains("Nothing was changed"))
            << row.what << ": " << r.view.getResultText();
        EXPECT_TRUE(r.view.getResultText().contains(stored)) << row.what << ": " << r.view.getResultText();
        EXPECT_FALSE(r.view.getBankImage().anyFlagged()) << row.what;
        EXPECT_EQ(r.cell(9).getNameText().trim(), stored) << row.what;
        EXPECT_EQ(r.rig.unit.getPresetName(9).trim(), stored) << row.what;
        EXPECT_EQ(r.rig.unit.getPresetImage(5), r.originals[5]) << row.what;
    }
}

// Right after a Save the unit's news is checked against what the view
// keeps. A store at the panel while that check runs, at a location it has
// read already, is news the check did not see: the view asks about it.
TEST(ManageEditing, AStoreAtThePanelWhileTheViewChecksTheEchoOfItsSaveIsNotTakenForThatEcho)
{
    EditRig r;
    r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
    r.select({10});
    ASSERT_TRUE(r.key('C', cmd));
    r.select({30});
    r.cell(30).setTexts(r.cell(30).getNumberText(), "Renamed");
    r.view.getGrid().cellNameCommitted(&r.cell(30));
    r.settle();
    saveFlagged(r);
    ASSERT_EQ(r.dialogs.openQuestions(), 0);

    // At the panel, at once: the Save's location stored again (its echo, as
    // far as the view can tell), then, once the check has read 10, 10.
    const int reads = r.rig.unit.getReceivedCount(SYSEX_PATCH_DUMP);
    r.rig.unit.storeFromPanel(30);
    r.rig.tickUntil([&] { return r.rig.unit.getReceivedCount(SYSEX_PATCH_DUMP) > reads; }, 2000);
    ASSERT_GT(r.rig.unit.getReceivedCount(SYSEX_PATCH_DUMP), reads) << "the view checks what it keeps";
    r.rig.unit.storeFromPanel(10);
    ASSERT_NE(r.rig.unit.getPresetImage(10), r.originals[10]);
    r.rig.tickUntil([&] { return r.dialogs.openQuestions() > 0 && r.rig.manager->isIdle(); }, 5000);
    EXPECT_EQ(r.dialogs.openQuestions(), 1);
    while (r.dialogs.openQuestions() > 0)
        r.dialogs.answer(false);
    r.settle();
    copyAndSave(r, 10, 11, "after a store at the panel during the echo check");
}

// What the view kept of a location under the user's change is the unit's
// preset only while the unit can hold nothing else there: after a rename at
// the panel of the location a Save just wrote (news the view could take for
// its Save's echo), and after a Save whose check went unanswered, Ctrl+Z
// brings back what the unit holds now, and a copy of it carries that.
TEST(ManageEditing, AfterTheUnitMayHaveChangedALocationUnderTheUsersChangeCtrlZAndACopyFollowTheUnit)
{
    struct Row
    {
        const char* what;
        std::function<void(EditRig&, int)> meddle;
    };
    const Row rows[] = {
        {"renamed at the panel right after the Save wrote it",
         [](EditRig& r, int l)
         {
             r.cell(l).setTexts(r.cell(l).getNumberText(), "Renamed");
             r.view.getGrid().cellNameCommitted(&r.cell(l));
             saveFlagged(r);
             ASSERT_EQ(r.rig.unit.getPresetName(l).trim(), "Renamed");
             r.cell(l).setTexts(r.cell(l).getNumberText(), "Again");
             r.view.getGrid().cellNameCommitted(&r.cell(l));
             r.rig.unit.renameFromPanel("Panel");
             ASSERT_EQ(r.rig.unit.getPresetName(l).trim(), "Panel");
         }},
        {"a Save whose check the unit never answered",
         [](EditRig& r, int l)
         {
             r.select({5});
             ASSERT_TRUE(r.key('C', cmd));
             r.select({l});
             ASSERT_TRUE(r.key('V', cmd));
             r.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_PATCH_DUMP});
             saveFlagged(r);
             r.rig.unit.clearFaultRules();
             ASSERT_EQ(r.view.getFailedLocations(), juce::Array<int>{l});
             ASSERT_EQ(r.rig.unit.getPresetImage(l), r.originals[5]) << "the write went out";
         }},
    };
    for (const auto& row : rows)
    {
        EditRig r;
        r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
        const int l = 30;
        // The view keeps what 30 held: the user copied it.
        r.select({l});
        ASSERT_TRUE(r.key('C', cmd)) << row.what;
        row.meddle(r, l);
        // The unit's news reaches the view with the editor's tick.
        for (int t = 0; t < 5; ++t)
            r.rig.tick();
        r.settle();
        while (r.dialogs.openQuestions() > 0)
            r.dialogs.answer(false);
        r.settle();

        r.select({l});
        ASSERT_TRUE(r.key('Z', cmd)) << row.what;
        copyAndSave(r, l, l + 1, row.what);
    }
}

// The user keeps the view open while a read of a copy is under way: the
// reader starts again, and each location copied carries its own preset.
TEST(ManageEditing, ACopyWhoseReadsAQuestionAboutTheUnitInterruptedCarriesEachLocationsOwnPreset)
{
    EditRig r;
    r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
    r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    r.select({20, 21, 22, 23, 24});
    const int before = r.rig.unit.getReceivedCount(SYSEX_PATCH_DUMP);
    ASSERT_TRUE(r.view.keyPressed(juce::KeyPress('C', juce::ModifierKeys(cmd), 0)));
    r.rig.tickUntil([&] { return r.rig.unit.getReceivedCount(SYSEX_PATCH_DUMP) >= before + 2; }, 2000);
    // Elsewhere at the panel: the view asks about it.
    r.rig.unit.storeFromPanel(60);
    r.rig.tickUntil([&] { return r.dialogs.openQuestions() > 0; }, 200);
    ASSERT_EQ(r.dialogs.openQuestions(), 1);
    ASSERT_TRUE(r.rig.manager->isRequestActive(requestGetPresetData)) << "a read is under way as the user answers";
    r.dialogs.answer(false);
    r.settle();
    for (int l = 20; l <= 24; ++l)
        EXPECT_EQ(r.view.getBankImage().getSlot(l)->dump, r.rig.unit.getPresetDump(l)) << "location " << l;

    r.select({80});
    ASSERT_TRUE(r.key('V', cmd));
    saveFlagged(r);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(r.rig.unit.getPresetImage(80 + k), r.rig.unit.getPresetImage(20 + k)) << "location " << 80 + k;
}

TEST(ManageEditing, ADumpReadAfterAStoreAtThePanelBringsItsNameAndGreenMeansWhatTheUnitHolds)
{
    EditRig r;
    const auto before = r.cell(50).getNameText();
    storeAtPanelAndKeep(r, 50);
    const auto stored = r.rig.unit.getPresetName(50).trim();
    ASSERT_NE(stored, before.trim());

    // A drag of the never-read location carries the dump read now, and its name.
    r.drop({50}, 52, shift);
    EXPECT_EQ(r.cell(50).getNameText().trim(), stored) << "the location's cell says what it holds now";
    EXPECT_EQ(r.cell(52).getNameText().trim(), stored);
    EXPECT_EQ(r.view.getBankImage().getSlot(52)->name.trim(), stored);

    // A location held under another name than its content's: what the unit
    // holds decides, and the green cell then shows the name the unit gives it.
    r.view.getBankImage().apply(PresetBankEvent::Place{{{60, "Not What It Holds", r.rig.unit.getPresetDump(9)}}});
    const auto nameOf9 = r.rig.unit.getPresetName(9).trim();

    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetName(52).trim(), stored);
    EXPECT_EQ(r.cell(52).getLook().numberColour, BankManagerListContent::savedNumberColour);
    EXPECT_EQ(r.cell(60).getLook().numberColour, BankManagerListContent::savedNumberColour);
    EXPECT_EQ(r.cell(60).getNameText().trim(), nameOf9);
    EXPECT_EQ(r.rig.unit.getPresetName(60).trim(), nameOf9);
}

namespace
{
// Every character of the status text is drawn inside the status line, 3 px
// from its ends and 2 px from its top and bottom, no smaller than the theme's
// caption size. The view is zoomed as a whole, so this holds at the smallest
// window too.
void expectStatusShownWhole(const BankManagerListContent& view)
{
    auto glyphs = view.statusGlyphs();
    const auto line = view.getStatusArea().toFloat().reduced(3.0f, 2.0f);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph(i);
        if (glyph.isWhitespace())
            continue;
        drawn << juce::String::charToString(glyph.getCharacter());
        const auto bounds = glyph.getBounds();
        EXPECT_TRUE(line.contains(bounds)) << juce::String::charToString(glyph.getCharacter()) << " at "
                                           << bounds.toString() << " outside " << line.toString();
        EXPECT_GE(bounds.getHeight(), 11.0f);
    }
    EXPECT_EQ(drawn, view.getStatusText().removeCharacters(" ")) << view.getStatusText();
}
} // namespace

TEST(ManageEditing, ReadsAndSavesSayInTheStatusLineHowFarTheyAreAndWhatTheyDid)
{
    EditRig r;
    r.select({0, 1, 2});
    ASSERT_TRUE(r.key('C', cmd));
    EXPECT_EQ(r.view.getStatusText(), "3 presets read");
    EXPECT_TRUE(r.view.isStatusShown());
    // Later traffic leaves the result standing.
    ASSERT_TRUE(r.rig.manager->start(requestRefreshPresetNames));
    r.settle();
    EXPECT_EQ(r.view.getStatusText(), "3 presets read");

    r.select({10});
    ASSERT_TRUE(r.key('V', cmd));
    // A click on a cell: the user moved on.
    r.view.getGrid().setCellSelected(20, true, true, true);
    r.view.getGrid().deliverPendingEvent();
    EXPECT_EQ(r.view.getStatusText(), "1 item selected");
    ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));

    // A prompt unit: the window's bar never shows, the status line counts.
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    juce::StringArray seen;
    r.rig.tickUntil(
        [&]
        {
            if (r.view.getReaderProgress().isNotEmpty())
                seen.addIfNotAlreadyThere(r.view.getReaderProgress());
            return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && r.rig.manager->isIdle();
        },
        40000);
    EXPECT_FALSE(r.rig.overlay.visible);
    EXPECT_EQ(seen,
              juce::StringArray({"Writing location 11 (1 of 4) to the unit...", "Checking location 11 (1 of 4)...",
                                 "Writing location 12 (2 of 4) to the unit...", "Checking location 12 (2 of 4)...",
                                 "Writing location 13 (3 of 4) to the unit...", "Checking location 13 (3 of 4)...",
                                 "Writing location 21 (4 of 4) to the unit...", "Checking location 21 (4 of 4)..."}));
    EXPECT_TRUE(r.view.getReaderProgress().isEmpty());
    EXPECT_EQ(r.view.getStatusText(), "4 locations written and checked");
    EXPECT_TRUE(r.view.isStatusShown());

    // Which failed, and why.
    auto damaged = r.rig.unit.getPresetDump(3);
    damaged.setSize(damaged.getSize() - 40);
    r.view.getBankImage().apply(PresetBankEvent::Place{{{30, r.cell(30).getNameText(), damaged}}});
    r.view.getBankImage().apply(PresetBankEvent::Clear{31});
    saveFlagged(r);
    EXPECT_TRUE(
        r.view.getStatusText().startsWith("1 location written and checked; not saved: Location 31: not written, "))
        << r.view.getStatusText();
    // The line shows all of it, and over it the whole text shows too.
    expectStatusShownWhole(r.view);
    const auto line = r.view.getStatusArea();
    EXPECT_EQ(r.view.statusTooltipAt(line.getCentre()), r.view.getStatusText());
    EXPECT_TRUE(r.view.statusTooltipAt(line.getTopLeft().translated(0, -10)).isEmpty());
}

// The exchange's audition leaves another preset in the edit buffer; the
// location the unit is on still holds its own.
TEST(ManageEditing, AfterAnAuditionTheViewNamesTheCurrentLocationAfterWhatItHolds)
{
    RequestRig rig;
    ManageDialogs dialogs;
    rig.followUnitPresetChanges = true;
    rig.connect();
    const int current = rig.unit.getCurrentPreset();
    const auto held = rig.unit.getPresetName(current).trim();
    ASSERT_TRUE(
        rig.manager->start(PastePresetArgs{scanfiles::presetDump((uint8_t) rig.unit.getModel(), "Auditioned"), true}));
    rig.tickUntil([&rig] { return rig.manager->isIdle(); });
    ASSERT_EQ(rig.unit.getEditBufferName().trim(), "Auditioned");
    ASSERT_EQ(rig.unit.getPresetName(current).trim(), held);

    // The locations as the program hands them to the view.
    juce::StringArray names;
    rig.manager->getPresetNameList(names);
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
    for (int i = 0; i < names.size(); ++i)
        pointers.add(entries.add(new PresetListEntry{juce::String(i + 1), names[i], {}, i}));
    BankManagerListContent view;
    view.setPresetManager(rig.manager.get());
    view.open(pointers, current, false);
    EXPECT_EQ(view.getGrid().getCell(current)->getNameText().trim(), held);
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        EXPECT_NE(view.getGrid().getCell(i)->getNameText().trim(), "Auditioned") << i;
    view.setPresetManager(nullptr);
}

// Undoing a move never leaves a place empty that the user did not empty:
// reverting where presets went brings back the places they came from.
TEST(ManageEditing, RevertingWhereAMoveWentBringsBackWhereItCameFrom)
{
    constexpr int d4 = 27, d5 = 28, d6 = 29, d7 = 30, g5 = 52, g6 = 53, h5 = 60;
    struct Row
    {
        const char* what;
        std::function<void(ShownEditRig&)> act;
        std::map<int, int> contents; // location -> original content after Save
    };
    const Row rows[] = {
        {"D5 moved onto G5, G5 reverted",
         [](ShownEditRig& r)
         {
             r.drag(d5, g5, cmd);
             r.click(g5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {}},
        {"D5 and D6 moved onto G5, G5 reverted",
         [](ShownEditRig& r)
         {
             r.click(d5);
             r.click(d6, shift);
             r.drag(d5, g5, cmd);
             r.click(g5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {{d6, empty}, {g6, d6}}},
        {"D5 moved onto G5 and on to H5, H5 reverted",
         [](ShownEditRig& r)
         {
             r.drag(d5, g5, cmd);
             r.drag(g5, h5, cmd);
             r.click(h5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {}},
        {"D5 moved onto G5, G5 swapped with H5, H5 reverted",
         [](ShownEditRig& r)
         {
             r.drag(d5, g5, cmd);
             r.drag(g5, h5, 0);
             r.click(h5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {{g5, h5}}},
        {"D5 moved onto G5, D5 reverted",
         [](ShownEditRig& r)
         {
             r.drag(d5, g5, cmd);
             r.click(d5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {{g5, d5}}},
        {"D5 and D6 moved one place on, D7 reverted",
         [](ShownEditRig& r)
         {
             r.click(d5);
             r.click(d6, shift);
             r.drag(d5, d6, cmd);
             r.click(d7);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {}},
        {"D5 and D6 moved one place back, D4 reverted",
         [](ShownEditRig& r)
         {
             r.click(d5);
             r.click(d6, shift);
             r.drag(d5, d4, cmd);
             r.click(d4);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {}},
        {"D5 moved onto G5, D6 onto the emptied D5, G5 reverted",
         [](ShownEditRig& r)
         {
             r.drag(d5, g5, cmd);
             r.drag(d6, d5, cmd);
             r.click(g5);
             EXPECT_TRUE(r.press('Z', cmd));
         },
         {}},
    };
    for (const auto& row : rows)
    {
        auto r = std::make_unique<ShownEditRig>();
        const auto nameAtD5 = r->cell(d5).getNameText();
        ASSERT_TRUE(nameAtD5.isNotEmpty());
        row.act(*r);
        EXPECT_TRUE(r->dialogs.boxes.empty()) << row.what;
        for (const auto& [to, from] : row.contents)
            EXPECT_EQ(r->cell(to).getNameText(), from == empty ? juce::String() : r->view.getNamesAtOpen()[from])
                << row.what << ", location " << to;
        r->saveAndCompare(row.contents, row.what);
    }
}

// A lost link cuts a Save short: the location that takes the moved preset
// was written first, so the unit still holds it, and the view keeps what was
// not written and offers it when it opens again.
TEST(ManageEditing, ASaveCutShortByALostLinkKeepsTheMovedPresetAndOffersTheRestAtTheNextOpening)
{
    constexpr int d5 = 28, g5 = 52;
    ShownEditRig r;
    r.followLink();
    const auto movedName = r.cell(d5).getNameText();
    r.drag(d5, g5, cmd);
    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();

    // The cable goes as soon as the unit took the first store.
    r.rig.tickUntil(
        [&r] {
            return r.rig.unit.getPresetImage(d5) != r.originals[d5] || r.rig.unit.getPresetImage(g5) != r.originals[g5];
        },
        20000);
    ASSERT_TRUE(r.pullCable());
    EXPECT_EQ(r.rig.unit.getPresetImage(d5), r.originals[d5]) << "the only other copy is not erased first";
    const auto told = r.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(told.contains("The link to the unit was lost during Save.")) << told;
    EXPECT_TRUE(told.contains("Not written: 29")) << told;
    EXPECT_TRUE(told.contains("offers them when it opens again")) << told;

    ASSERT_TRUE(r.plugBackIn());
    r.view.open(r.pointers, -1, false);
    // The offer comes once the unit's locations it concerns are read.
    r.tickUntilIdle();
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    EXPECT_TRUE(r.dialogs.questions()[0].contains("not saved when the link to the unit was lost"));
    ASSERT_TRUE(r.dialogs.answer(true));
    EXPECT_TRUE(r.cell(d5).getNameText().isEmpty());
    EXPECT_EQ(r.cell(g5).getNameText(), movedName);
    r.dialogs.boxes.clear();
    r.saveAndCompare({{d5, empty}, {g5, d5}}, "saved once the link was back");
}

// A Cut, then a move onto the place it emptied, then the link goes: the Cut
// holds the only copy of the cut preset, so it comes back with the kept
// changes, and the offer says which kept place the unit filled meanwhile;
// what was stored there stays, shown as the unit holds it, and the change
// kept for that place is not put back over it.
TEST(ManageEditing, ALostLinkKeepsAnUnpastedCutAndTheOfferNamesWhatTheUnitStoredMeanwhile)
{
    constexpr int d5 = 28, g5 = 52, h1 = 56, h2 = 57;
    ShownEditRig r;
    r.followLink();
    r.click(d5);
    ASSERT_TRUE(r.press('X', cmd));
    r.tickUntilIdle();
    r.drag(g5, d5, cmd);
    r.tickUntilIdle();
    ASSERT_TRUE(r.cell(g5).getNameText().isEmpty());

    ASSERT_TRUE(r.pullCable());
    // At the unit's panel, with the editor away: H1's preset stored at G5.
    r.rig.unit.recallFromPanel(h1);
    r.rig.unit.storeFromPanel(g5);

    ASSERT_TRUE(r.plugBackIn());
    for (int i = 0; i < r.entries.size(); ++i)
        r.entries[i]->nameText = r.rig.unit.getPresetName(i);
    r.view.open(r.pointers, -1, false);
    // The offer comes once the unit's locations it concerns are read.
    r.tickUntilIdle();
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    const auto offer = r.dialogs.questions()[0];
    EXPECT_TRUE(offer.contains("go back on the clipboard")) << offer;
    EXPECT_TRUE(offer.contains("The unit may hold another preset now at 53")) << offer;
    ASSERT_TRUE(r.dialogs.answer(true));
    EXPECT_EQ(r.view.getBankImage().getFlags(g5), 0);
    EXPECT_EQ(r.cell(g5).getNameText().trim(), r.rig.unit.getPresetName(g5).trim());

    // A new Copy would let the cut preset go: refused until it is pasted.
    r.click(h1);
    r.press('C', cmd);
    r.tickUntilIdle();
    EXPECT_TRUE(r.view.getStatusText().contains("Paste them first")) << r.view.getStatusText();
    r.click(h2);
    ASSERT_TRUE(r.press('V', cmd));
    r.dialogs.boxes.clear();

    // What the panel stored at G5 meanwhile is not saved over.
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilIdle();
    EXPECT_TRUE(r.view.getFailedLocations().isEmpty()) << r.view.getResultText();
    EXPECT_EQ(r.rig.unit.getPresetImage(g5), r.originals[h1]);
    EXPECT_EQ(r.rig.unit.getPresetImage(h2), r.originals[d5]);
    r.click(g5);
    ASSERT_TRUE(r.press(juce::KeyPress::backspaceKey));
    r.dialogs.boxes.clear();
    r.saveAndCompare({{d5, g5}, {g5, empty}, {h2, d5}}, "G5 cleared and saved");
}

// A swap, a Cut of one side, the link lost: taken back at the next opening,
// each preset still knows where the unit keeps it. Ctrl+Z where the cut
// preset came back undoes the swap whole; nothing is lost.
TEST(ManageEditing, ChangesTakenBackAfterALostLinkStillKnowWhereTheUnitKeepsTheirPresets)
{
    constexpr int d5 = 28, g5 = 52, h1 = 56;
    ShownEditRig r;
    r.followLink();
    const auto d5Name = r.cell(d5).getNameText(), g5Name = r.cell(g5).getNameText();
    r.drag(d5, g5, 0);
    r.tickUntilIdle();
    r.click(g5);
    ASSERT_TRUE(r.press('X', cmd));
    r.tickUntilIdle();
    ASSERT_TRUE(r.cell(g5).getNameText().isEmpty());

    ASSERT_TRUE(r.pullCable());
    ASSERT_TRUE(r.plugBackIn());
    r.view.open(r.pointers, -1, false);
    // The offer comes once the unit's locations it concerns are read.
    r.tickUntilIdle();
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();

    // A Copy elsewhere puts the cut preset back where it was cut.
    r.click(h1);
    ASSERT_TRUE(r.press('C', cmd));
    r.tickUntilIdle();
    ASSERT_EQ(r.cell(g5).getNameText(), r.rig.unit.getPresetName(d5));
    r.click(g5);
    ASSERT_TRUE(r.press('Z', cmd));
    r.tickUntilIdle();
    EXPECT_TRUE(r.view.getBankImage().findLostPresets().isEmpty())
        << r.view.getBankImage().findLostPresets().joinIntoString("\n");
    r.dialogs.boxes.clear();
    EXPECT_EQ(r.cell(d5).getNameText(), d5Name);
    EXPECT_EQ(r.cell(g5).getNameText(), g5Name);
    r.saveAndCompare({}, "saved after Ctrl+Z");
    EXPECT_EQ(r.rig.unit.getPresetImage(d5), r.originals[d5]);
}

// A drag carries what it shows: a press outside the selection drags that
// cell alone, whichever key chose copy or move; a press inside it drags the
// selection, and the cell pressed lands where it is dropped.
TEST(ManageEditing, ADragCopiesOrMovesExactlyTheCellsItShows)
{
    constexpr int d6 = 29, d7 = 30, g6 = 53, g7 = 54;
    struct Row
    {
        const char* what;
        std::vector<std::pair<int, int>> clicks; // location, keys
        int modifiers;
        int carried;
        std::map<int, int> contents;
    };
    const Row rows[] = {
        {"D6 clicked, D7 Shift-dragged", {{d6, 0}}, shift, 1, {{g7, d7}}},
        {"D6 clicked, D7 Cmd-dragged", {{d6, 0}}, cmd, 1, {{d7, empty}, {g7, d7}}},
        {"D6 and D7 selected, D7 Shift-dragged", {{d6, 0}, {d7, shift}}, shift, 2, {{g6, d6}, {g7, d7}}},
        {"D6 and D7 selected, D7 Cmd-dragged",
         {{d6, 0}, {d7, cmd}},
         cmd,
         2,
         {{d6, empty}, {d7, empty}, {g6, d6}, {g7, d7}}},
    };
    for (const auto& row : rows)
    {
        auto r = std::make_unique<ShownEditRig>();
        for (const auto& [location, keys] : row.clicks)
            r->click(location, keys);
        const auto before = r->view.getChildren();
        int pictureHeight = 0, pictureWidth = 0, targetsShown = 0;
        r->drag(d7, g7, row.modifiers,
                [&]
                {
                    for (auto* child : r->view.getChildren())
                        if (! before.contains(child))
                        {
                            pictureWidth = child->getWidth();
                            pictureHeight = child->getHeight();
                        }
                    for (auto* c : r->view.getGrid().getCells())
                        targetsShown += c->isDropHighlighted() ? 1 : 0;
                });
        const auto& grid = r->view.getGrid();
        EXPECT_EQ(pictureWidth, grid.getCellWidth()) << row.what;
        EXPECT_EQ(pictureHeight, row.carried * grid.getCellHeight()) << row.what << ": the picture shows each cell";
        EXPECT_EQ(targetsShown, row.carried) << row.what << ": as many targets lit as cells dragged";
        EXPECT_EQ(grid.getDragIndices().size(), row.carried) << row.what;
        EXPECT_TRUE(r->dialogs.boxes.empty()) << row.what;
        for (const auto& [to, from] : row.contents)
            EXPECT_EQ(r->cell(to).getNameText(), from == empty ? juce::String() : r->view.getNamesAtOpen()[from])
                << row.what << ", location " << to;
        r->saveAndCompare(row.contents, row.what);
    }
}

// A run of cells grabbed by one in its middle lands around the cell dropped
// on as it was grabbed, and the cells lit while dragging are those it lands
// on; a run that would start before the first location or end past the last
// is refused with the same words and changes nothing.
TEST(ManageEditing, ARunGrabbedInItsMiddleLandsWithTheCellGrabbedOnTheCellDroppedOn)
{
    constexpr int a1 = 0, a4 = 3, a5 = 4, a8 = 7, c1 = 16, c4 = 19, p1 = 120, p3 = 122, p8 = 127;
    struct Row
    {
        const char* what;
        int grabbed, droppedOn, modifiers;
        int landsAt; // where A1 lands; -1: refused
        bool moved;
    };
    const Row rows[] = {
        {"grabbed by A4, Shift-dropped on C4", a4, c4, shift, c1, false},
        {"grabbed by A4, Cmd-dropped on A5", a4, a5, cmd, a1 + 1, true},
        {"grabbed by A8, Shift-dropped on P8", a8, p8, shift, p1, false},
        {"grabbed by A8, dropped on A5: before the first location", a8, a5, shift, -1, false},
        {"grabbed by A1, dropped on P3: past the last location", a1, p3, shift, -1, false},
    };
    for (const auto& row : rows)
    {
        auto r = std::make_unique<ShownEditRig>();
        r->click(a1);
        r->click(a8, shift);
        juce::Array<int> lit;
        r->drag(row.grabbed, row.droppedOn, row.modifiers,
                [&]
                {
                    for (auto* c : r->view.getGrid().getCells())
                        if (c->isDropHighlighted())
                            lit.add(c->getIndex());
                });
        if (row.landsAt < 0)
        {
            EXPECT_EQ(r->dialogs.alerts(), juce::StringArray(uiText(49))) << row.what;
            // Before the first location no run is lit, only the cell under
            // the pointer (past the last one the grid lights its empty cells).
            if (row.droppedOn < row.grabbed)
            {
                EXPECT_EQ(lit, juce::Array<int>{row.droppedOn}) << row.what;
            }
            EXPECT_FALSE(r->view.getBankImage().anyFlagged()) << row.what;
            EXPECT_EQ(r->readsSent(), 0) << row.what << ": nothing to read for a drop that does nothing";
            continue;
        }
        juce::Array<int> landed;
        std::map<int, int> contents;
        for (int k = 0; k < 8; ++k)
        {
            landed.add(row.landsAt + k);
            contents[row.landsAt + k] = a1 + k;
        }
        if (row.moved)
            contents[a1] = empty;
        EXPECT_EQ(lit, landed) << row.what << ": the cells lit are where the run lands";
        EXPECT_TRUE(r->dialogs.boxes.empty()) << row.what;
        EXPECT_EQ(r->cell(row.droppedOn).getNameText(), r->view.getNamesAtOpen()[row.grabbed]) << row.what;
        for (const auto& [to, from] : contents)
            EXPECT_EQ(r->cell(to).getNameText(), from == empty ? juce::String() : r->view.getNamesAtOpen()[from])
                << row.what << ", location " << to;
        r->saveAndCompare(contents, row.what);
    }
}

//==============================================================================
// The losses users met, each driven as the user acts; what the simulated unit
// holds afterwards, and what the user was told, is what counts.

namespace
{
constexpr int a3 = 2, c5 = 20, d8 = 31, h1 = 56, o5 = 116, o6 = 117, p1 = 120, p3 = 122;

// Where the unit holds this preset, by content; -1 when nowhere.
int heldAt(EditRig& r, const juce::MemoryBlock& image)
{
    for (int i = 0; i < SimulatedUnit::presetCount; ++i)
        if (r.rig.unit.getPresetImage(i) == image)
            return i;
    return -1;
}
} // namespace

// Revert All takes the user's clear back: the preset counts again, so a move
// taken back with Ctrl+Z brings it home instead of leaving it nowhere.
TEST(ManageLosses, RevertAllThenAMoveTakenBackWithCtrlZKeepsTheMovedPreset)
{
    ShownEditRig r;
    r.click(d8);
    ASSERT_TRUE(r.press(juce::KeyPress::backspaceKey));
    ASSERT_TRUE(r.press('Z', cmd | shift));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.drop({d8}, a3, cmd);
    ASSERT_EQ(r.cell(a3).getNameText(), r.view.getNamesAtOpen()[d8]) << r.view.getResultText();
    r.click(a3);
    ASSERT_TRUE(r.press('Z', cmd));
    r.dialogs.boxes.clear();
    EXPECT_EQ(r.cell(d8).getNameText(), r.view.getNamesAtOpen()[d8]);
    r.saveAndCompare({}, "after Revert All and Ctrl+Z");
    EXPECT_EQ(heldAt(r, r.originals[d8]), d8);
}

// A location that was to receive a preset and was not written (its store
// withheld, or the unit stored something else there) leaves the preset's
// place on the unit unwritten: Save says which and why.
TEST(ManageLosses, SaveWritesNothingThatDependsOnALocationThatFailed)
{
    struct Row
    {
        const char* what;
        bool differs;
    };
    for (const auto& row : {Row{"a preset recalled at the panel as C5's store is on its way", false},
                            Row{"a preset recalled at the panel as C5 is stored", true}})
    {
        EditRig r;
        r.drop({d8}, c5, cmd);
        ASSERT_EQ(r.view.getBankImage().getFlags(d8), PresetBankSlot::cleared) << row.what;
        bool recalled = false;
        if (row.differs)
            r.rig.link->onMessageFromEditor = [&](const juce::MidiMessage& m)
            {
                if (! recalled && functionOf(bytesOf(m)) == SYSEX_SAVE_PATCH)
                {
                    recalled = true;
                    r.rig.unit.recallFromPanel(40);
                }
            };
        r.rig.clearSent();
        r.view.save();
        ASSERT_TRUE(r.dialogs.answer(true)) << row.what;
        if (! row.differs)
        {
            r.rig.tickUntil([&] { return ! r.rig.sentOf(SYSEX_PATCH_END).empty(); }, 2000);
            ASSERT_TRUE(r.rig.sentOf(SYSEX_SAVE_PATCH).empty()) << row.what;
            r.rig.unit.recallFromPanel(40);
        }
        r.rig.tickUntil(
            [&] {
                return r.view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle &&
                       r.rig.manager->isIdle();
            },
            40000);
        r.rig.link->onMessageFromEditor = nullptr;

        EXPECT_EQ(r.rig.unit.getPresetImage(d8), r.originals[d8]) << row.what << ": D8's preset was erased";
        EXPECT_TRUE(r.view.getFailedLocations().contains(c5)) << row.what;
        EXPECT_TRUE(r.view.getFailedLocations().contains(d8)) << row.what;
        const auto told = r.view.getResultText();
        EXPECT_TRUE(told.contains("Location 32: not written, the unit's only copy of")) << row.what << ": " << told;
        EXPECT_TRUE(told.contains("until location 21 holds it")) << row.what << ": " << told;
        r.dialogs.boxes.clear();
        r.saveAndCompare({{d8, empty}, {c5, d8}}, juce::String(row.what) + ", saved again");
    }
}

// A name given at the panel to the preset the Save is emptying makes a preset
// of the unit's own: the store ends with another preset there, and no later
// Save writes over it.
TEST(ManageLosses, ANameGivenAtThePanelAsSaveEmptiesALocationIsNotWrittenOver)
{
    EditRig r;
    r.rig.unit.recallFromPanel(d8);
    r.settle();
    r.select({d8});
    ASSERT_TRUE(r.key(juce::KeyPress::deleteKey));
    ASSERT_EQ(r.view.getBankImage().getFlags(d8), PresetBankSlot::cleared);
    bool renamed = false;
    r.rig.link->onMessageFromEditor = [&](const juce::MidiMessage& m)
    {
        if (! renamed && functionOf(bytesOf(m)) == SYSEX_SAVE_PATCH)
        {
            renamed = true;
            r.rig.unit.renameFromPanel("Panel 1");
        }
    };
    r.saveOnce();
    r.rig.link->onMessageFromEditor = nullptr;
    ASSERT_TRUE(renamed);
    ASSERT_EQ(r.rig.unit.getPresetName(d8).trim(), "Panel 1");
    EXPECT_TRUE(r.view.getFailedLocations().contains(d8)) << r.view.getResultText();

    r.saveOnce();
    EXPECT_EQ(r.rig.unit.getPresetName(d8).trim(), "Panel 1")
        << "the panel's preset was written over: " << r.view.getResultText();
}

// A paste over a location the view had not read, then a store at the panel
// there, the unit's question answered either way but closing called off:
// what the paste went over was read first, so Save tells the panel's preset
// from it and does not write over it. A store elsewhere leaves the paste to
// be saved.
TEST(ManageLosses, APresetStoredAtThePanelOverAPasteOnAnUnreadLocationIsNotWrittenOver)
{
    for (const bool atThePaste : {true, false})
        for (const bool reload : {false, true})
        {
            const auto row = juce::String(atThePaste ? "stored at the paste" : "stored elsewhere") +
                             (reload ? ", reload answered" : ", question cancelled");
            EditRig r;
            r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
            r.select({5});
            ASSERT_TRUE(r.key('C', cmd));
            r.select({6});
            ASSERT_TRUE(r.key('V', cmd));
            ASSERT_EQ(r.view.getBankImage().getFlags(6), PresetBankSlot::contentReplaced) << row;

            const int at = atThePaste ? 6 : 9;
            auto edited = r.originals[(size_t) at];
            ((uint8_t*) edited.getData())[edited.getSize() - 2] ^= 1;
            r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
            ASSERT_TRUE(r.rig.unit.storeImageFromPanel(at, edited)) << row;
            for (int t = 0; t < 5; ++t)
                r.rig.tick();
            r.settle();
            ASSERT_EQ(r.dialogs.openQuestions(), 1) << row;
            r.dialogs.answer(reload);
            r.settle();
            if (reload)
            {
                ASSERT_EQ(r.dialogs.openQuestions(), 1) << row << ": closing over unsaved changes asks";
                r.dialogs.answer(false);
            }
            ASSERT_TRUE(r.view.isVisible()) << row;

            r.saveOnce();
            EXPECT_EQ(r.rig.unit.getPresetImage(at), edited)
                << row << ": the preset stored at the panel was written over: " << r.view.getResultText();
            EXPECT_EQ(r.view.getFailedLocations().contains(6), atThePaste) << row << ": " << r.view.getResultText();
            if (! atThePaste)
            {
                EXPECT_EQ(r.rig.unit.getPresetImage(6), r.originals[5]) << row << ": the paste was saved";
            }
        }
}

// A store the unit does not answer, with a preset stored at the panel there
// meanwhile: the check finds it, and no later Save writes over it.
TEST(ManageLosses, APresetStoredAtThePanelWhereAStoreWentUnansweredIsNotWrittenOver)
{
    EditRig r;
    r.drop({d8}, c5, cmd);
    ASSERT_EQ(r.view.getBankImage().getFlags(c5), PresetBankSlot::contentReplaced);
    auto edited = r.originals[c5];
    ((uint8_t*) edited.getData())[edited.getSize() - 2] ^= 1;
    r.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_SAVE_PATCH, 0, 1});
    r.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_PATCH_DUMP, 0, 1});
    bool stored = false;
    r.rig.link->onMessageFromEditor = [&](const juce::MidiMessage& m)
    {
        if (! stored && functionOf(bytesOf(m)) == SYSEX_SAVE_PATCH)
            stored = r.rig.unit.storeImageFromPanel(c5, edited);
    };
    r.saveOnce();
    r.rig.link->onMessageFromEditor = nullptr;
    ASSERT_TRUE(stored);
    ASSERT_EQ(r.rig.unit.getPresetImage(c5), edited);
    EXPECT_TRUE(r.view.getFailedLocations().contains(c5)) << r.view.getResultText();

    r.saveOnce();
    EXPECT_EQ(r.rig.unit.getPresetImage(c5), edited)
        << "the preset stored at the panel was written over: " << r.view.getResultText();
    EXPECT_TRUE(r.view.getResultText().contains("Location 21: not written")) << r.view.getResultText();
}

// A Cut not yet pasted holds a preset the unit must keep: Save does not
// empty its place, the lost link keeps the Cut, and the next opening offers it.
TEST(ManageLosses, ACutNotPastedSurvivesASaveAndALostLink)
{
    for (const bool filled : {false, true})
    {
        const juce::String what = filled ? "a Cut, A3 copied onto its place" : "a Cut";
        ShownEditRig r;
        r.followLink();
        r.click(d8);
        ASSERT_TRUE(r.press('X', cmd)) << what;
        r.tickUntilIdle();
        if (filled)
            r.drag(a3, d8, shift);
        ASSERT_TRUE(r.press('S', cmd)) << what;
        ASSERT_TRUE(r.dialogs.answer(true)) << what;
        r.tickUntilIdle();
        EXPECT_TRUE(r.view.getResultText().contains("Location 32: not written"))
            << what << ": " << r.view.getResultText();
        EXPECT_TRUE(r.view.getResultText().contains("paste it first")) << what << ": " << r.view.getResultText();
        r.dialogs.boxes.clear();

        ASSERT_TRUE(r.pullCable()) << what;
        EXPECT_EQ(heldAt(r, r.originals[d8]), d8) << what;
        EXPECT_TRUE(r.dialogs.alerts().joinIntoString("\n").contains("cut and not yet pasted are kept"))
            << what << ": " << r.dialogs.alerts().joinIntoString("\n");
        ASSERT_TRUE(r.plugBackIn()) << what;
        r.view.open(r.pointers, -1, false);
        r.tickUntilIdle();
        ASSERT_EQ(r.dialogs.questions().size(), 1) << what;
        EXPECT_TRUE(r.dialogs.questions()[0].contains("go back on the clipboard")) << what;
    }
}

// A ring of swaps has no order that keeps every preset on the unit: the
// question before Save says which preset the view alone holds for a while.
// Cut short by the cable, that preset is named as the only copy in the box,
// the quit question and the offer; declining says what goes.
TEST(ManageLosses, ARingOfSwapsCutShortNamesThePresetOnlyTheViewHolds)
{
    ShownEditRig r;
    r.followLink();
    const auto o5Name = r.cell(o5).getNameText().trim();
    r.drag(o5, o6, 0);
    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    EXPECT_TRUE(r.dialogs.questions()[0].contains("ring of swaps")) << r.dialogs.questions()[0];
    EXPECT_TRUE(r.dialogs.questions()[0].contains("\"" + o5Name + "\" exists only in this view"))
        << r.dialogs.questions()[0];
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();
    r.rig.tickUntil([&r] { return r.rig.unit.getPresetImage(o5) != r.originals[o5]; }, 20000);
    ASSERT_TRUE(r.pullCable());
    ASSERT_EQ(heldAt(r, r.originals[o5]), -1) << "the ring's first write is made";
    const auto told = r.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(told.contains("The only copy of \"" + o5Name + "\"")) << told;

    // Quitting now would drop it: the question names it.
    ASSERT_TRUE(r.view.holdsKeptChanges());
    EXPECT_TRUE(r.view.keptChangesAtQuitText().contains("The only copy of \"" + o5Name + "\""))
        << r.view.keptChangesAtQuitText();

    ASSERT_TRUE(r.plugBackIn());
    for (int i = 0; i < r.entries.size(); ++i)
        r.entries[i]->nameText = r.rig.unit.getPresetName(i);
    r.view.open(r.pointers, -1, false);
    r.tickUntilIdle();
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    const auto offer = r.dialogs.questions()[0];
    EXPECT_TRUE(offer.contains("The only copy of \"" + o5Name + "\"")) << offer;
    EXPECT_TRUE(offer.contains("Cancel drops it for good")) << offer;
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();
    r.saveAndCompare({{o5, o6}, {o6, o5}}, "the ring saved once the link was back");
}

// Another writer (the exchange's store) puts a preset at a location the view
// holds a change for: the user is told at once, and Save leaves it there.
TEST(ManageLosses, APresetAnotherWriterStoredUnderAChangeIsToldAtOnceAndNeverErased)
{
    EditRig r;
    r.drop({p1}, p3, cmd);
    LocationStore exchange(*r.rig.manager);
    bool ended = false;
    exchange.onEnded = [&ended](const LocationStore::Result&) { ended = true; };
    ASSERT_TRUE(exchange.start({p1, r.rig.unit.getPresetDump(h1), std::nullopt, false, {}}));
    r.rig.tickUntil([&] { return ended && r.rig.manager->isIdle(); }, 20000);
    r.settle();
    ASSERT_EQ(r.rig.unit.getPresetImage(p1), r.originals[h1]);
    EXPECT_TRUE(r.dialogs.alerts().joinIntoString("\n").contains("Another writer stored a preset at 121"))
        << r.dialogs.alerts().joinIntoString("\n");
    r.dialogs.boxes.clear();

    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetImage(p1), r.originals[h1]) << "the exchange's preset was erased";
    EXPECT_EQ(r.rig.unit.getPresetImage(p3), r.originals[p1]);
    EXPECT_TRUE(r.view.getResultText().contains("121: not written, another writer stored")) << r.view.getResultText();
}

// Stored at the panel while the link was down, under the same name: the offer
// tells by content, and the kept change is not saved over it.
TEST(ManageLosses, KeptChangesNeverOverwriteAPresetStoredAtThePanelWhileTheLinkWasDown)
{
    ShownEditRig r;
    r.followLink();
    const auto d8Name = r.cell(d8).getNameText().trim();
    r.drop({d8}, a3, cmd);
    ASSERT_TRUE(r.pullCable());
    r.rig.unit.recallFromPanel(h1);
    r.rig.unit.storeFromPanel(d8);
    r.rig.unit.recallFromPanel(d8);
    r.rig.unit.renameFromPanel(d8Name);
    const auto edited = r.rig.unit.getPresetImage(d8);
    ASSERT_EQ(r.rig.unit.getPresetName(d8).trim(), d8Name);
    ASSERT_NE(edited, r.originals[d8]);

    ASSERT_TRUE(r.plugBackIn());
    const auto offer = r.reopenToTheOffer();
    ASSERT_FALSE(offer.isEmpty()) << r.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(offer.contains("The unit may hold another preset now at 32")) << offer;
    ASSERT_TRUE(r.dialogs.answer(true));
    r.dialogs.boxes.clear();
    EXPECT_EQ(r.view.getBankImage().getFlags(d8), 0) << "the emptied place is not put back over the edited preset";
    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetImage(d8), edited) << "the preset stored at the panel was erased";
    EXPECT_EQ(r.rig.unit.getPresetImage(a3), r.originals[d8]);
    EXPECT_TRUE(r.view.getFailedLocations().isEmpty()) << r.view.getResultText();
}

// Closing over changes drops the working copy: the question names each
// preset the unit holds nowhere, and Cancel keeps the view open.
TEST(ManageLosses, ClosingOverAPlacedPresetNamesItAsItsOnlyCopy)
{
    ShownEditRig r;
    ASSERT_TRUE(
        r.view.getBankImage().apply(PresetBankEvent::Place{{{d8, "From a file", r.rig.unit.getPresetDump(h1)}}}));
    r.dialogs.boxes.clear();
    ASSERT_TRUE(r.press(juce::KeyPress::escapeKey));
    ASSERT_EQ(r.dialogs.questions().size(), 1);
    EXPECT_TRUE(r.dialogs.questions()[0].contains("The only copy of \"From a file\" (at 32)"))
        << r.dialogs.questions()[0];
    ASSERT_TRUE(r.dialogs.answer(false));
    EXPECT_TRUE(r.view.isVisible());
    EXPECT_EQ(r.view.getBankImage().getFlags(d8), PresetBankSlot::contentReplaced);
}

// Closed while the reader runs (a Copy's reads here): stopping the read is
// asked first, and then the close still names the placed preset it drops.
TEST(ManageLosses, ClosingWhileTheReaderRunsStillNamesAPlacedPresetsOnlyCopy)
{
    ShownEditRig r;
    ASSERT_TRUE(
        r.view.getBankImage().apply(PresetBankEvent::Place{{{d8, "From a file", r.rig.unit.getPresetDump(h1)}}}));
    r.click(a3);
    r.view.keyPressed(juce::KeyPress('C', juce::ModifierKeys(cmd), 0));
    ASSERT_EQ(r.view.getTraffic().getReadState(), PresetBankTraffic::ReadState::reading);
    r.dialogs.boxes.clear();
    ASSERT_TRUE(r.press(juce::KeyPress::escapeKey));
    ASSERT_EQ(r.dialogs.questions().size(), 1) << "stopping the read is asked";
    ASSERT_TRUE(r.dialogs.answer(true));
    ASSERT_TRUE(r.view.isVisible()) << "closed without naming the only copy";
    const auto asked = r.dialogs.questions();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains("The only copy of \"From a file\" (at 32)")) << asked[1];
    ASSERT_TRUE(r.dialogs.answer(false));
    EXPECT_TRUE(r.view.isVisible());
    EXPECT_EQ(r.view.getBankImage().getFlags(d8), PresetBankSlot::contentReplaced);
}

// Taken, the offer is never refused: a kept preset whose place the panel
// stored over while the cable was out, and which the unit holds nowhere, waits
// on the clipboard as a Cut, and is saved where the user pastes it.
TEST(ManageLosses, AKeptPresetWhosePlaceWasStoredOverWaitsOnTheClipboard)
{
    constexpr int h2 = 57;
    ShownEditRig r;
    r.followLink();
    ASSERT_TRUE(
        r.view.getBankImage().apply(PresetBankEvent::Place{{{d8, "From a file", r.rig.unit.getPresetDump(h1)}}}));
    r.dialogs.boxes.clear();
    ASSERT_TRUE(r.pullCable());
    r.dialogs.boxes.clear();
    // At the panel: A3's preset stored over D8, and over H1, which held the
    // only other copy of what was placed.
    r.rig.unit.recallFromPanel(a3);
    r.rig.unit.storeFromPanel(d8);
    r.rig.unit.storeFromPanel(h1);

    ASSERT_TRUE(r.plugBackIn());
    const auto offer = r.reopenToTheOffer();
    ASSERT_FALSE(offer.isEmpty()) << r.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(offer.contains("The unit may hold another preset now at 32")) << offer;
    EXPECT_TRUE(offer.contains("The only copy of \"From a file\"")) << offer;
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilIdle();
    r.dialogs.boxes.clear();

    EXPECT_EQ(r.view.getBankImage().getFlags(d8), 0) << "what the panel stored stays shown";
    ASSERT_TRUE(r.view.getBankImage().clipboardHoldsCut());
    ASSERT_EQ(r.view.getBankImage().getClipboard().size(), 1);
    EXPECT_EQ(r.view.getBankImage().getClipboard()[0]->name.trim(), "From a file");
    EXPECT_TRUE(r.view.getResultText().contains("1 kept preset waits on the clipboard")) << r.view.getResultText();

    r.click(h2);
    ASSERT_TRUE(r.press('V', cmd));
    r.dialogs.boxes.clear();
    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetImage(h2), r.originals[h1]) << "the kept preset, pasted, is saved";
    EXPECT_EQ(r.rig.unit.getPresetImage(d8), r.originals[a3]) << "the panel's store is kept";
}

// A new name kept over a place the panel then stored an edited preset at,
// while the cable was out: taken, the offer puts the named preset (the content
// the view read there) on the clipboard, and the panel's preset stays.
TEST(ManageLosses, AKeptNewNameWhosePlaceWasStoredOverWaitsOnTheClipboardWithItsPreset)
{
    constexpr int h2 = 57;
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    // Copied, so the view has read it.
    r.click(d8);
    ASSERT_TRUE(r.press('C', cmd));
    r.tickUntilIdle();
    ASSERT_TRUE(r.view.getBankImage().apply(PresetBankEvent::Rename{d8, "Kept Name"}));
    r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    // A store at the panel elsewhere, its news not yet acted on as the cable
    // goes: every location is in doubt.
    r.rig.unit.recallFromPanel(h1);
    r.rig.unit.storeFromPanel(c5);
    for (int t = 0; t < 5; ++t)
        r.rig.tick();
    ASSERT_TRUE(r.pullCable());
    r.dialogs.boxes.clear();
    auto edited = r.originals[d8];
    ((uint8_t*) edited.getData())[edited.getSize() - 2] ^= 1;
    ASSERT_TRUE(r.rig.unit.storeImageFromPanel(d8, edited));

    ASSERT_TRUE(r.plugBackIn());
    r.view.open(r.pointers, -1, false);
    r.tickUntilIdle();
    ASSERT_EQ(r.dialogs.questions().size(), 1) << r.dialogs.alerts().joinIntoString("\n");
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilIdle();
    r.dialogs.boxes.clear();

    ASSERT_TRUE(r.view.getBankImage().clipboardHoldsCut());
    ASSERT_EQ(r.view.getBankImage().getClipboard().size(), 1);
    EXPECT_EQ(r.view.getBankImage().getClipboard()[0]->name.trim(), "Kept Name");
    r.click(h2);
    ASSERT_TRUE(r.press('V', cmd));
    r.dialogs.boxes.clear();
    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetName(h2).trim(), "Kept Name");
    auto heldAtH2 = r.rig.unit.getPresetImage(h2);
    EXPECT_EQ(heldAtH2.getSize(), r.originals[d8].getSize());
    EXPECT_EQ(r.rig.unit.getPresetImage(d8), edited) << "the panel's store is kept";
}

// A store at the panel reaches the program at once, but the unit's news waits
// out the resync window and the answer to its question: a close or a lost
// link before then must not take the stored-over location for the other copy
// of a preset the view holds.
TEST(ManageLosses, ClosingOrLosingTheLinkBeforeTheUnitsNewsIsActedOnNamesWhatItMayHaveStoredOver)
{
    for (const bool pullCable : {false, true})
    {
        const juce::String what = pullCable ? "the cable pulled" : "Escape";
        ShownEditRig r;
        r.followLink();
        r.hearNewsAsTheProgramDoes();
        const auto d8Name = r.cell(d8).getNameText().trim();
        r.drag(d8, h1, cmd);
        ASSERT_EQ(r.cell(h1).getNameText().trim(), d8Name) << what;
        r.tickUntilIdle();
        r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
        r.dialogs.boxes.clear();

        // At the panel, D8 is stored over: the preset moved to H1 is now only in the view.
        r.rig.unit.storeFromPanel(d8);
        ASSERT_NE(r.rig.unit.getPresetImage(d8), r.originals[d8]) << what;
        for (int t = 0; t < 5; ++t)
            r.rig.tick();
        ASSERT_TRUE(r.dialogs.boxes.empty()) << what << ": the news was handed on already";

        juce::String told;
        if (pullCable)
        {
            ASSERT_TRUE(r.pullCable()) << what;
            told = r.dialogs.alerts().joinIntoString("\n");
        }
        else
        {
            ASSERT_TRUE(r.press(juce::KeyPress::escapeKey)) << what;
            ASSERT_FALSE(r.dialogs.questions().isEmpty()) << what;
            told = r.dialogs.questions()[0];
        }
        EXPECT_TRUE(told.contains("\"" + d8Name + "\" (at 57)")) << what << ": " << told;
        EXPECT_TRUE(told.contains("may be its only copy")) << what << ": " << told;
    }
}

// A Cut goes back (the user copies elsewhere) while the unit's news of a store
// at the panel over its place waits: it comes back as the user's, and a close
// names it as possibly its only copy.
TEST(ManageLosses, ACutGoneBackOverAPlaceThePanelJustStoredOverIsNamedAtTheClose)
{
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    const auto d8Name = r.cell(d8).getNameText().trim();
    r.click(d8);
    ASSERT_TRUE(r.press('X', cmd));
    r.tickUntilIdle();
    r.storeAtThePanelUnheard(h1, d8);
    r.click(a3);
    ASSERT_TRUE(r.press('C', cmd));
    EXPECT_NE(r.view.getBankImage().getFlags(d8), 0) << "the Cut came back as the unit's preset";

    ASSERT_TRUE(r.press(juce::KeyPress::escapeKey));
    const auto told = r.dialogs.questions().joinIntoString("\n");
    EXPECT_TRUE(told.contains("\"" + d8Name + "\" (at 32)")) << told;
}

// A swap, then a store at the panel over one of its places, and Ctrl+Z there
// before the unit's news is acted on: the revert reads that place again
// instead of bringing back what it read before, so the preset the swap took
// from there is not dropped with the other place's revert.
TEST(ManageLosses, ARevertWhileTheUnitsNewsWaitsReadsWhereItBringsAPresetBack)
{
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    const auto d8Image = r.rig.unit.getPresetImage(d8);
    r.drag(d8, c5, 0);
    r.tickUntilIdle();
    ASSERT_NE(r.view.getBankImage().getFlags(c5), 0);
    ASSERT_NE(r.view.getBankImage().getFlags(d8), 0);
    // The panel stores another preset at D8 and the news is not acted on yet.
    r.storeAtThePanelUnheard(h1, d8);
    ASSERT_TRUE(r.rig.engine->isResyncPending() || r.dialogs.openQuestions() > 0);
    r.click(d8);
    ASSERT_TRUE(r.press('Z', cmd));
    r.tickUntilIdle();
    r.hearTheNewsAndStay();

    // The preset first at D8 is still in the working copy (at C5, where the
    // swap put it, or on the clipboard) or the revert was refused with a
    // word: a location not changed stands for what the unit holds there.
    const auto& bank = r.view.getBankImage();
    const auto model = (uint8_t) r.rig.unit.getModel();
    auto isD8 = [&](const juce::MemoryBlock& dump)
    {
        PresetTranslator t;
        return ! dump.isEmpty() && t.readSysEx(dump, model) && t.getSourceImage() == d8Image;
    };
    bool held = false;
    for (int l = 0; l < bank.getSlotCount(); ++l)
        held = held || (bank.getFlags(l) == 0 ? r.rig.unit.getPresetImage(l) == d8Image : isD8(bank.getSlot(l)->dump));
    for (auto* item : bank.getClipboard())
        held = held || isD8(item->dump);
    EXPECT_TRUE(held) << r.view.getResultText();
}

// The unit keeps a renamed preset under a name of its own choosing: the
// preset under its new name is the view's alone, so a close names it, and the
// next Save stores the name.
TEST(ManageLosses, ANewNameTheUnitStoredOtherwiseIsNamedAtTheCloseAndSavedAgain)
{
    ShownEditRig r;
    ASSERT_TRUE(r.view.getBankImage().apply(PresetBankEvent::Rename{d8, "Kept Name"}));
    r.rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 0, 1});
    r.saveOnce();
    ASSERT_NE(r.rig.unit.getPresetName(d8).trim(), "Kept Name");
    EXPECT_TRUE(r.view.getFailedLocations().contains(d8)) << r.view.getResultText();

    ASSERT_TRUE(r.press(juce::KeyPress::escapeKey));
    const auto told = r.dialogs.questions().joinIntoString("\n");
    EXPECT_TRUE(told.contains("\"Kept Name\" (at 32)")) << told;
    ASSERT_TRUE(r.dialogs.answer(false)) << "the view stays open";
    r.dialogs.boxes.clear();

    r.saveOnce();
    EXPECT_EQ(r.rig.unit.getPresetName(d8).trim(), "Kept Name") << r.view.getResultText();
    EXPECT_EQ(r.rig.unit.getPresetImage(d8).getSize(), r.originals[d8].getSize());
}

// The user renames a location, the panel stores another preset there and the
// view is kept open: Save does not give the panel's preset the new name, and
// the renamed preset waits in the view under it.
TEST(ManageLosses, ANewNameIsNotWrittenOntoAPresetThePanelStoredThereSince)
{
    EditRig r;
    r.rig.onUnitNews = [&r](UnitNewsEvent news) { r.view.handleUnitNews(news); };
    const int l = 30;
    r.select({l});
    r.cell(l).setTexts(r.cell(l).getNumberText(), "New name");
    r.view.getGrid().cellNameCommitted(&r.cell(l));
    r.settle();
    ASSERT_EQ(r.view.getBankImage().getFlags(l), PresetBankSlot::nameChanged);
    const auto renamed = r.rig.unit.getPresetDump(l);
    storeAtPanelAndKeep(r, l);
    const auto panels = r.rig.unit.getPresetImage(l);
    ASSERT_NE(panels, r.originals[l]);

    saveFlagged(r);
    EXPECT_EQ(r.rig.unit.getPresetImage(l), panels) << r.view.getResultText();
    EXPECT_TRUE(r.view.getResultText().contains("Location 31: not written")) << r.view.getResultText();
    EXPECT_EQ(r.cell(l).getNameText().trim(), "New name");
    EXPECT_NE(r.view.getBankImage().getFlags(l) & PresetBankSlot::contentReplaced, 0);
    EXPECT_EQ(r.view.getBankImage().getSlot(l)->dump, renamed);
}

// A preset stored at the panel over a location as its new name is saved: the
// renamed preset stays the view's, to be saved again, and no Save writes over
// the panel's.
TEST(ManageLosses, APresetStoredAtThePanelAsANewNameIsSavedThereIsNotWrittenOver)
{
    EditRig r;
    ASSERT_TRUE(r.view.getBankImage().apply(PresetBankEvent::Rename{d8, "Kept Name"}));
    auto edited = r.originals[d8];
    ((uint8_t*) edited.getData())[edited.getSize() - 2] ^= 1;
    bool saved = false, stored = false;
    r.rig.link->onMessageFromEditor = [&](const juce::MidiMessage& m)
    {
        const auto function = functionOf(bytesOf(m));
        saved = saved || function == SYSEX_SAVE_PATCH;
        // As Save reads the location back to check it.
        if (saved && ! stored && function == SYSEX_PATCH_DUMP)
            stored = r.rig.unit.storeImageFromPanel(d8, edited);
    };
    r.saveOnce();
    r.rig.link->onMessageFromEditor = nullptr;
    ASSERT_TRUE(stored);
    EXPECT_TRUE(r.view.getFailedLocations().contains(d8)) << r.view.getResultText();

    r.saveOnce();
    EXPECT_EQ(r.rig.unit.getPresetImage(d8), edited)
        << "the panel's preset was written over: " << r.view.getResultText();
    // The renamed preset waits in the view, whole, to be put elsewhere.
    EXPECT_EQ(r.cell(d8).getNameText().trim(), "Kept Name");
    EXPECT_NE(r.view.getBankImage().getFlags(d8) & PresetBankSlot::contentReplaced, 0);
}

// A preset stored at the panel just before Save, its news still held by the
// engine's resync window: Save reads each location it writes first, and the
// panel's preset stays.
TEST(ManageLosses, SaveRightAfterAStoreAtThePanelReadsFirstAndKeepsThePanelsPreset)
{
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    r.drag(d8, c5, cmd);
    r.tickUntilIdle();
    r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    r.dialogs.boxes.clear();

    auto edited = r.originals[c5];
    ((uint8_t*) edited.getData())[edited.getSize() - 2] ^= 1;
    ASSERT_TRUE(r.rig.unit.storeImageFromPanel(c5, edited));
    for (int t = 0; t < 5; ++t)
        r.rig.tick();
    ASSERT_TRUE(r.dialogs.boxes.empty()) << "the news was handed on already";

    ASSERT_TRUE(r.press('S', cmd));
    ASSERT_TRUE(r.dialogs.answer(true));
    r.tickUntilIdle();
    EXPECT_EQ(r.rig.unit.getPresetImage(c5), edited)
        << "the panel's preset was written over: " << r.view.getResultText();
    EXPECT_TRUE(r.view.getFailedLocations().contains(c5)) << r.view.getResultText();
}

// A copy of D8 pasted at A3; the panel stores over D8 and, before its news is
// acted on, a paste goes over A3. The copy at A3 was D8's preset's last one:
// a close before the news is heard names it; once heard, the view reads D8
// and the copy waits on the clipboard, also through a Save.
TEST(ManageLosses, APasteOverACopyWhoseOriginalThePanelJustStoredOverKeepsTheCopy)
{
    for (const bool heard : {false, true})
    {
        const juce::String what = heard ? "the news heard, then Save" : "closed before the news is heard";
        ShownEditRig r;
        r.followLink();
        r.hearNewsAsTheProgramDoes();
        const auto d8Name = r.cell(d8).getNameText().trim();
        ASSERT_TRUE(r.copyThenPaste(d8, a3)) << what;
        ASSERT_NE(r.view.getBankImage().getFlags(a3), 0) << what;
        r.click(c5);
        ASSERT_TRUE(r.press('C', cmd)) << what;
        r.tickUntilIdle();
        r.storeAtThePanelUnheard(h1, d8);
        r.click(a3);
        ASSERT_TRUE(r.press('V', cmd)) << what;
        r.tickUntilIdle();

        if (! heard)
        {
            ASSERT_TRUE(r.press(juce::KeyPress::escapeKey)) << what;
            const auto told = r.dialogs.questions().joinIntoString("\n");
            EXPECT_TRUE(told.contains("\"" + d8Name + "\" (before your change at 3)")) << told;
            continue;
        }
        r.hearTheNewsAndStay();
        auto onClipboard = [&]
        {
            bool kept = false;
            for (auto* item : r.view.getBankImage().getClipboard())
                kept = kept || item->name.trim() == d8Name;
            return r.view.getBankImage().clipboardHoldsCut() && kept;
        };
        EXPECT_TRUE(onClipboard()) << what;
        ASSERT_TRUE(r.press('S', cmd)) << what;
        while (r.dialogs.openQuestions() > 0)
            r.dialogs.answer(true);
        r.tickUntilIdle();
        EXPECT_TRUE(onClipboard()) << r.view.getResultText();
    }
}

// The unit stores a copied preset under a name of its own: that copy is the
// preset still. The user takes the location back to see it and clears the
// original; the panel then stores another preset over the unit's copy. The
// cleared original comes back on the clipboard and Save does not erase it.
TEST(ManageLosses, APresetTheUnitStoredUnderItsOwnNameIsStillThePresetItWasWritten)
{
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    const auto d8Image = r.rig.unit.getPresetImage(d8);
    ASSERT_TRUE(r.copyThenPaste(d8, a3));
    r.rig.unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 0, 1});
    r.saveOnce();
    ASSERT_TRUE(r.view.getFailedLocations().contains(a3)) << r.view.getResultText();

    r.click(a3);
    ASSERT_TRUE(r.press('Z', cmd));
    r.tickUntilIdle();
    ASSERT_EQ(r.view.getBankImage().getFlags(a3), 0);
    r.click(d8);
    ASSERT_TRUE(r.press(juce::KeyPress::deleteKey));
    r.tickUntilIdle();
    r.storeAtThePanelUnheard(h1, a3);
    r.hearTheNewsAndStay();
    ASSERT_TRUE(r.press('S', cmd));
    while (r.dialogs.openQuestions() > 0)
        r.dialogs.answer(true);
    r.tickUntilIdle();

    const auto model = (uint8_t) r.rig.unit.getModel();
    bool held = false;
    for (int l = 0; l < SimulatedUnit::presetCount; ++l)
        held = held || r.rig.unit.getPresetImage(l) == d8Image;
    for (auto* item : r.view.getBankImage().getClipboard())
    {
        PresetTranslator t;
        held = held || (r.view.getBankImage().clipboardHoldsCut() && t.readSysEx(item->dump, model) &&
                        t.getSourceImage() == d8Image);
    }
    EXPECT_TRUE(held) << r.view.getResultText();
}

// The user recalls C5, and a moment later stores it at the panel over D8,
// whose preset the view holds only as a paste at A3. The news comes soon
// after the view's own recall, so the view reads before it believes it; the
// user closes (or the cable goes) before that read ends. What the news may
// have taken is still named as possibly its only copy.
TEST(ManageLosses, ClosingWhileTheViewStillChecksTheUnitsNewsNamesWhatItMayHaveStoredOver)
{
    for (const bool pullCable : {false, true})
    {
        const juce::String what = pullCable ? "the cable pulled" : "Escape";
        ShownEditRig r;
        r.followLink();
        r.hearNewsAsTheProgramDoes();
        const auto d8Name = r.cell(d8).getNameText().trim();
        ASSERT_TRUE(r.copyThenPaste(d8, a3)) << what;
        ASSERT_NE(r.view.getBankImage().getFlags(a3), 0) << what;
        r.click(c5);
        ASSERT_TRUE(r.press(juce::KeyPress::returnKey)) << what;
        r.tickUntilIdle();
        r.dialogs.boxes.clear();

        r.rig.unit.storeFromPanel(d8);
        ASSERT_NE(r.rig.unit.getPresetImage(d8), r.originals[d8]) << what;
        bool checking = false;
        for (int t = 0; t < 400 && ! checking; ++t)
        {
            r.rig.tick();
            checking = ! r.view.getTraffic().isIdle();
        }
        ASSERT_TRUE(checking) << what << ": the view did not go to read the news";
        ASSERT_TRUE(r.dialogs.boxes.empty()) << what;

        juce::String told;
        if (pullCable)
        {
            ASSERT_TRUE(r.pullCable()) << what;
            told = r.dialogs.alerts().joinIntoString("\n");
        }
        else
        {
            ASSERT_TRUE(r.press(juce::KeyPress::escapeKey)) << what;
            told = r.dialogs.questions().joinIntoString("\n");
        }
        EXPECT_TRUE(told.contains("\"" + d8Name + "\" (at 3)")) << what << ": " << told;
        EXPECT_TRUE(told.contains("may be its only copy") || told.contains("may be their only copies"))
            << what << ": " << told;
    }
}

// A Save runs; the panel stores over D8, whose preset the view holds only as
// a paste at A3 not yet written. The news is held back while the Save runs,
// and the user stops the Save to close: the close names that preset.
TEST(ManageLosses, StoppingASaveToCloseNamesWhatThePanelMayHaveStoredOverMeanwhile)
{
    ShownEditRig r;
    r.followLink();
    r.hearNewsAsTheProgramDoes();
    const auto d8Name = r.cell(d8).getNameText().trim();
    ASSERT_TRUE(r.copyThenPaste(c5, p3));
    ASSERT_TRUE(r.copyThenPaste(d8, a3));
    r.rig.clock.advance(BankManagerListContent::ownOperationEchoMs + 1);
    // The unit is slow to answer the first write.
    r.rig.unit.addFault({SimulatedUnit::Fault::delay, SYSEX_SAVE_PATCH, 0, 1, 1.0, 3000, 0, false, true});
    r.view.save();
    ASSERT_TRUE(r.dialogs.answer(true));
    for (int t = 0; t < 5; ++t)
        r.rig.tick();
    ASSERT_EQ(r.view.getTraffic().getSaveState(), PresetBankTraffic::SaveState::writing);

    r.rig.unit.recallFromPanel(h1);
    r.rig.unit.storeFromPanel(d8);
    for (int t = 0; t < 150; ++t)
        r.rig.tick();
    ASSERT_EQ(r.view.getTraffic().getSaveState(), PresetBankTraffic::SaveState::writing);
    ASSERT_FALSE(r.rig.engine->isResyncPending()) << "the news reached the program";

    ASSERT_TRUE(r.press(juce::KeyPress::escapeKey));
    ASSERT_EQ(r.dialogs.openQuestions(), 1);
    ASSERT_TRUE(r.dialogs.answer(true)) << "stop the Save";
    ASSERT_EQ(r.dialogs.openQuestions(), 1) << "the view closed without a word";
    const auto asked = r.dialogs.questions();
    const auto told = asked[asked.size() - 1];
    EXPECT_TRUE(told.contains("\"" + d8Name + "\" (at 3)")) << told;
}
