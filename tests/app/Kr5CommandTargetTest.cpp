/*
 * Checks the application's command target: which commands are enabled, ticked and bound to keys in
 * each state, and what they do to presets, blocks and files. A TargetRig joins the target to a
 * request manager, a simulated unit and dialogs that record their boxes instead of showing them.
 * Requests advance only when the rig is ticked, so a test acts, ticks until a request has begun or
 * ended, and then looks at the unit, the boxes or the request's record. Lists work in two steps as
 * well: a choice or a cancel reaches the target once deliverPendingReport is called. Most checks
 * build a new rig for each case, because clipboards, boxes and enabling carry over within one.
 */
#include "FifoFile.h"
#include "ShellRig.h"
#include "TargetRig.h"

#include "app/Kr5CommandTarget.h"
#include "ui/SnapshotList.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExCodecs.h"
#include "app/SysExBankFile.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "editor/EffectEditorContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <filesystem>
#include <map>
#include <set>

namespace
{
// A block in the grid that is neither 1 nor fixed, with X and Y on model 10.
uint16_t anXYBlock()
{
    // Takes the lowest id that qualifies, so the block follows the type table instead of being
    // fixed here. The result is 0 if none qualifies, which callers have to rule out before they
    // select it, because selectCell takes 0 as an empty cell.
    for (uint16_t id = 2; id < 400; ++id)
        if (isBlockIdValid(id) && id != 139 && id != 140 && id != 141 && id != 173 && getBlockTypeInfo(id, 10))
            return id;
    return 0;
}
} // namespace

TEST(Kr5CommandTarget, NamesDescriptionsCategoriesAndKeysOfCommands)
{
    TargetRig rig;
    struct Row
    {
        int id;
        const char *name, *description, *category;
    };
    // An empty description or category is an expected value too, and is compared like the others.
    // The tooltip test further down relies on 1118 having no description and 1000 having one.
    const Row rows[] = {
        {1000, "Save Snapshot", "Exports the current preset to the Snapshots folder set in the Workspace Preferences",
         "Preset"},
        {1118, "Save Preset", "", "Preset"},
        {1216, "Set to X", "", "Block"},
        {1304, "Preset List...", "", "Tools"},
        {1402, "Normal Size", "", "Settings"},
        {2301, "About...", "About", "Help"},
        {1610, "Swap current scene with Scene 8", "", "Scene"},
        {1704, "Show Folder", "", "Blocks Library"},
        {1121, "Use Global Tempo", "", "TempoToUse"},
        {1900, "Show Folder", "", "Snapshots"},
        {2230, "Sort by date", "", "Browser"},
        {1108, "Rename Preset", "Click to rename preset", ""},
        {1111, "Change Scene", "Select Scene 3", ""},
        {1123, "Next Preset", "Next Preset", "Preset Navigation"},
        {1219, "Previous Page", "Previous Page", "Page Navigation"},
        {2003, "Load Snapshot", "", ""},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.id);
        const auto i = rig.info(r.id);
        EXPECT_EQ(i.shortName, r.name);
        EXPECT_EQ(i.description, r.description);
        EXPECT_EQ(i.categoryName, r.category);
    }

    // The set drops repeats, so it is smaller than the list as soon as one id is registered twice
    // anywhere along the chain of targets.
    const auto all = commandsOfChain(*rig.target);
    std::set<int> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), (size_t) all.size()) << "no command is registered twice";
    for (int id : {2000, 2001, 2002, 2003, 1108, 1117, 1500, 1109, 1116, 1100, 2230, 1611})
        EXPECT_EQ(unique.count(id), 1u) << id;
    EXPECT_EQ(unique.count(2100), 0u) << "the Manage view's own commands are not the target's";

    const auto save = rig.info(1118).defaultKeypresses;
    ASSERT_EQ(save.size(), 1);
    EXPECT_EQ(save[0], juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE(rig.info(1104).defaultKeypresses[0] == juce::KeyPress(juce::KeyPress::F5Key));
    EXPECT_TRUE(rig.info(1300).defaultKeypresses.isEmpty());
}

// Each case brings a new rig into one state and then compares the enabled commands, either as a
// complete set or one by one.
TEST(Kr5CommandTarget, EnablingAndTickingOverATableOfStates)
{
    const uint16_t xyBlock = anXYBlock();
    ASSERT_NE(xyBlock, 0);
    // These sets are compared whole, so a new command that is enabled in one of these states must
    // be added here. They overlap without being equal: 1400 is reachable offline but not while
    // paused, and 1404 the other way round.
    const std::set<int> offline = {1316, 1400, 1401, 1402, 1900, 2300, 2301, 2302};
    const std::set<int> paused = {1401, 1402, 1404};
    const std::set<int> overlay = {1300, 1301, 1302, 1400, 1401, 1402, 1404};

    // setUp and check get the same rig, and check may go on changing it to look at a second state.
    struct Case
    {
        const char* name;
        std::function<void(TargetRig&)> setUp;
        std::function<void(TargetRig&)> check;
    };
    const Case cases[] = {
        {"disconnected",
         [](TargetRig& r)
         {
             // Pulling the plug changes nothing by itself; the engine finds the link gone during
             // the ticks that follow.
             r.requests.unplug();
             r.requests.tickUntil([&] { return ! r.requests.connected(); }, 20);
         },
         [&](TargetRig& r) { EXPECT_EQ(r.enabledCommands(), offline); }},
        {"paused", [](TargetRig& r) { r.requests.engine->setPaused(true); },
         [&](TargetRig& r)
         {
             EXPECT_EQ(r.enabledCommands(), paused);
             EXPECT_TRUE(r.ticked(1404));
         }},
        {"request running",
         [](TargetRig& r)
         {
             // Ticking stops as soon as the version query has begun, which leaves the request
             // running while the commands are read.
             r.requests.linkUp();
             r.requests.tickUntil([&] { return r.requests.begun(requestQueryDeviceVersion); }, 50);
         },
         [&](TargetRig& r) { EXPECT_EQ(r.enabledCommands(), std::set<int>{1404}); }},
        {"tuner open",
         [](TargetRig& r) { r.content.getOverlays().get<TunerContent>(OverlayId::tuner)->setVisible(true); },
         [&](TargetRig& r) { EXPECT_EQ(r.enabledCommands(), overlay); }},
        {"Manage view open",
         [](TargetRig& r)
         { r.content.getOverlays().get<BankManagerListContent>(OverlayId::bankManager)->setVisible(true); },
         [&](TargetRig& r)
         {
             // The Manage view keeps everything the other overlays allow and adds its own commands
             // that need no selected entry.
             auto expected = overlay;
             for (int id : {2200, 2201, 2202, 2204, 2205, 2206, 2210, 2211, 2212, 2216, 2221, 2222, 2230})
                 expected.insert(id);
             EXPECT_EQ(r.enabledCommands(), expected) << "an empty browser list: no Save As, nothing selected";
         }},
        {"Controllers tab, nothing selected", [](TargetRig& r) { r.grid().setTab(GridUnitContent::controllersTab); },
         [&](TargetRig& r)
         {
             // On this tab a paste depends on the kind of block copied. The same clipboard bytes
             // are accepted under id 141 and refused under 140.
             EXPECT_TRUE(r.enabled(1201));
             EXPECT_TRUE(r.enabled(1700));
             EXPECT_FALSE(r.enabled(1200));
             EXPECT_FALSE(r.enabled(1202)) << "clipboard empty";
             r.requests.manager->blockClipboard.blockId = 141;
             r.requests.manager->blockClipboard.block = blockOf({1, 2});
             EXPECT_TRUE(r.enabled(1202)) << "the clipboard holds the controllers block";
             r.requests.manager->blockClipboard.blockId = 140;
             EXPECT_FALSE(r.enabled(1202));
         }},
        {"empty cell selected", [](TargetRig& r) { r.selectCell(2, 0); },
         [&](TargetRig& r)
         {
             // An empty cell still counts as a selection, so these three commands work while those
             // that need a block do not. Pasting is off only until the clipboard holds a block for
             // the grid.
             for (int id : {1205, 2000, 2002})
                 EXPECT_TRUE(r.enabled(id)) << id;
             for (int id : {1200, 1201, 1203, 1206, 1207, 1202})
                 EXPECT_FALSE(r.enabled(id)) << id;
             r.requests.manager->blockClipboard.blockId = (int16_t) anXYBlock();
             r.requests.manager->blockClipboard.block = blockOf({1});
             EXPECT_TRUE(r.enabled(1202)) << "a grid block pastes into any selected cell";
         }},
        {"X/Y block selected", [&](TargetRig& r) { r.selectCell(0, xyBlock); },
         [&](TargetRig& r)
         {
             // With a block in the cell, 1805 still waits for an X/Y clipboard, and that clipboard
             // is recognised by the id of the block it was taken from.
             for (int id : {1200, 1201, 1203, 1204, 1205, 1206, 1207, 1208, 1214, 1215, 1216, 1217, 1700, 2000})
                 EXPECT_TRUE(r.enabled(id)) << id;
             EXPECT_FALSE(r.enabled(1805)) << "no X/Y clipboard";
             r.requests.manager->xyBlockId = (int16_t) xyBlock;
             EXPECT_TRUE(r.enabled(1805));
         }},
        {"block library entry", [](TargetRig&) {},
         [&](TargetRig& r)
         {
             // The drop-down lives only as long as this check, so the panel is given null again at
             // the end, before the list goes out of scope.
             QVSDropDownEx library;
             r.content.getEffectEditor()->getLibraryPanel().setDropDown(&library);
             EXPECT_FALSE(r.enabled(1701)) << "an empty library";
             // The last argument is the selected index: 0 picks the only entry, while the -1
             // passed further down leaves the library filled but nothing chosen.
             library.setItems({"Crunch"}, {"Crunch"}, {0}, {false}, 0);
             for (int id : {1701, 1702, 1703})
                 EXPECT_TRUE(r.enabled(id)) << id;
             library.setItems({"Crunch"}, {"Crunch"}, {0}, {false}, -1);
             EXPECT_FALSE(r.enabled(1702)) << "nothing selected";
             r.content.getEffectEditor()->getLibraryPanel().setDropDown(nullptr);
         }},
        {"scene clipboards", [](TargetRig& r) {},
         [&](TargetRig& r)
         {
             EXPECT_FALSE(r.enabled(1601));
             EXPECT_FALSE(r.enabled(1602));
             EXPECT_FALSE(r.enabled(1901)) << "no snapshots";
             // Scene 0 is a real scene, so a filled clipboard cannot be told by a value other than
             // zero; an empty one holds -1.
             r.requests.manager->sceneClipboard.scene = 0;
             r.snapshots.addNewest({"a", "b"});
             EXPECT_TRUE(r.enabled(1601));
             EXPECT_TRUE(r.enabled(1602));
             EXPECT_TRUE(r.enabled(1901));
             EXPECT_FALSE(r.ticked(1121));
             EXPECT_TRUE(r.ticked(1120));
             // 1120 and 1121 act as a pair of radio items: exactly one is ticked before and after
             // the switch.
             r.requests.manager->tempoToUse = 1;
             EXPECT_TRUE(r.ticked(1121));
             EXPECT_FALSE(r.ticked(1120));
         }},
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, as clipboards and open overlays of one would change what the
        // next finds enabled.
        SCOPED_TRACE(c.name);
        TargetRig rig;
        c.setUp(rig);
        c.check(rig);
    }

    // Commands 1603 to 1610 swap with scenes 0 to 7, and only the one naming the current scene is
    // off. With scene 2 current that is 1605, because 1605 - 1603 = 2.
    for (int scene = 0; scene < 8; ++scene)
    {
        SCOPED_TRACE(scene);
        TargetRig rig;
        rig.requests.manager->presetNumber = 5;
        rig.requests.manager->currentScene = scene;
        for (int swap = 1603; swap <= 1610; ++swap)
            EXPECT_EQ(rig.enabled(swap), swap - 1603 != scene) << swap;
    }
}

// Two commands may share a default key as long as no state enables both. The first half walks
// through the states and looks for such a clash, the second asks JUCE's key mappings which command
// a key finds.
TEST(Kr5CommandTarget, KeysNeverServeTwoEnabledCommandsAndCtrlShiftINeverWipesByAccident)
{
    const uint16_t xyBlock = anXYBlock();
    // The states differ in which commands they enable. A new state that enables commands in
    // another combination belongs in this list, or a clash in it goes unseen.
    const std::function<void(TargetRig&)> states[] = {
        [](TargetRig&) {},
        [](TargetRig& r)
        {
            r.requests.unplug();
            r.requests.tickUntil([&] { return ! r.requests.connected(); }, 20);
        },
        [](TargetRig& r) { r.requests.engine->setPaused(true); },
        [](TargetRig& r)
        { r.content.getOverlays().get<BankManagerListContent>(OverlayId::bankManager)->setVisible(true); },
        [](TargetRig& r) { r.content.getOverlays().get<TunerContent>(OverlayId::tuner)->setVisible(true); },
        [](TargetRig& r) { r.grid().setTab(GridUnitContent::controllersTab); },
        [](TargetRig& r) { r.selectCell(1, 0); },
        [&](TargetRig& r) { r.selectCell(5, xyBlock); },
    };
    for (size_t i = 0; i < std::size(states); ++i)
    {
        SCOPED_TRACE(i);
        TargetRig rig;
        states[i](rig);
        // Maps the key's text to the command that claimed it first in this state. Disabled
        // commands are left out before they can claim anything.
        std::map<juce::String, int> owner;
        for (auto id : commandsOfChain(*rig.target))
        {
            const auto info = rig.info(id);
            if ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0)
                continue;
            for (const auto& key : info.defaultKeypresses)
            {
                const auto text = key.getTextDescription();
                EXPECT_EQ(owner.count(text), 0u) << text << " serves " << owner[text] << " and " << id;
                owner[text] = id;
            }
        }
    }

    TargetRig rig;
    juce::ApplicationCommandManager commands;
    // The whole chain has to be registered before the mappings are reset, since the defaults are
    // collected from the commands the manager knows.
    registerCommandChain(commands, *rig.target);
    commands.getKeyMappings()->resetToDefaultMappings();
    using MK = juce::ModifierKeys;
    const auto* keys = commands.getKeyMappings();
    EXPECT_EQ(keys->findCommandForKeyPress(juce::KeyPress('I', MK::ctrlModifier | MK::shiftModifier, 0)), 1101);
    EXPECT_EQ(
        keys->findCommandForKeyPress(juce::KeyPress('I', MK::ctrlModifier | MK::shiftModifier | MK::altModifier, 0)),
        1001);
    EXPECT_EQ(
        keys->findCommandForKeyPress(juce::KeyPress('S', MK::ctrlModifier | MK::shiftModifier | MK::altModifier, 0)),
        1000);
    EXPECT_EQ(keys->findCommandForKeyPress(juce::KeyPress('S', MK::ctrlModifier | MK::shiftModifier, 0)), 1119);
    EXPECT_EQ(
        keys->findCommandForKeyPress(juce::KeyPress('X', MK::ctrlModifier | MK::shiftModifier | MK::altModifier, 0)),
        1002);

    rig.target->setCommandManager(&commands);
    juce::String tip;
    // Three ways to a tip: 1118 has no description, so its name is shown with the key in brackets;
    // 1000 has one, which comes first; 1300 has no default key and therefore no brackets.
    rig.target->getCommandTooltip(1118, tip);
    EXPECT_EQ(tip, "Save Preset [" + juce::KeyPress('S', MK::commandModifier, 0).getTextDescription() + "]");
    rig.target->getCommandTooltip(1000, tip);
    EXPECT_TRUE(tip.startsWith("Exports the current preset")) << tip;
    rig.target->getCommandTooltip(1300, tip);
    EXPECT_EQ(tip, "Quorvin-Bot") << "no key, no brackets";
}

// Delivers single notification codes and watches two effects: whether the commands are enabled
// afterwards and whether the menus are asked to rebuild.
TEST(Kr5CommandTarget, NotificationCodesDisableReenableOrLeaveCommandsAndRebuildMenus)
{
    struct Case
    {
        int32_t code;
        bool enabledAfter; // starting from disabled, except where noted
        bool startEnabled;
    };
    const Case cases[] = {
        {24, false, true},  // "Save Preset" begins
        {25, true, false},  // and ends
        {1, true, false},   // a time-out was reported
        {64, true, true},   // "Set Param" leaves the commands as they are
        {65, false, false}, // also at its end
        {124, false, false}, {0, false, false}, {8, false, true},
        {9, true, false},    {11, true, false}, {17, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        TargetRig rig;
        int rebuilds = 0;
        rig.target->onMenusNeedRebuild = [&] { ++rebuilds; };
        // A request stays begun all through the case. Without one the target enables its commands
        // again by itself, as the test of the dropped link shows, and the delivered code would no
        // longer decide the result.
        rig.beginRequest(requestGetTempo);
        ASSERT_TRUE(rig.requests.manager->hasBegunRequest());
        if (! c.startEnabled)
            rig.deliver(beginCodeOf(requestSavePreset));
        ASSERT_EQ(rig.target->areCommandsEnabled(), c.startEnabled);
        // Reaching the starting state may have rebuilt the menus already, so counting begins here.
        rebuilds = 0;
        rig.deliver(c.code);
        EXPECT_EQ(rig.target->areCommandsEnabled(), c.enabledAfter);
        // The count follows the state afterwards and not a change of it: code 64 finds the
        // commands enabled, leaves them so and still causes one rebuild, while 65 finds them
        // disabled and causes none.
        EXPECT_EQ(rebuilds, c.enabledAfter ? 1 : 0) << "menus are rebuilt whenever commands are reachable";
    }

    TargetRig rig;
    rig.beginRequest(requestGetTempo);
    // Signing off is reported through a callback of its own. Both codes of the disconnect request
    // are delivered, and together they must call it exactly once.
    int signOffs = 0;
    rig.target->onSignOffFinished = [&] { ++signOffs; };
    rig.deliver(beginCodeOf(requestEditorDisconnect));
    rig.deliver(endCodeOf(requestEditorDisconnect));
    EXPECT_EQ(signOffs, 1);
    EXPECT_TRUE(rig.target->areCommandsEnabled());
}

// The old numeric rule, kept as the reference for the named one: codes
// outside 1..123 and those of the polls and edits leave the commands alone,
// any other odd code enables them, an even one disables them.
TEST(Kr5CommandTarget, EveryCodeReachesTheCommandsAsTheNumericRuleDid)
{
    // True for a code that must leave the commands as they were. The list holds neighbouring pairs
    // of an even and an odd code, and anything outside 1 to 123 is quiet as well.
    const auto quiet = [](int32_t code)
    {
        const int32_t list[] = {12, 13, 64, 65, 66,  67,  68,  69,  82,  83,  84,  85,
                                86, 87, 92, 93, 104, 105, 108, 109, 116, 117, 118, 119};
        return code < 1 || code > 123 || std::find(std::begin(list), std::end(list), code) != std::end(list);
    };
    TargetRig rig;
    rig.beginRequest(requestGetTempo);
    // Runs well past 123 so that codes beyond the range are covered too, and from both starting
    // states, because a quiet code can only be told from an enabling or disabling one by comparing
    // the two.
    for (int32_t code = 0; code <= 200; ++code)
        for (const bool startEnabled : {false, true})
        {
            // One rig serves all the codes, so the starting state is set anew before each: the end
            // of a save enables the commands and its beginning disables them.
            rig.deliver(startEnabled ? endCodeOf(requestSavePreset) : beginCodeOf(requestSavePreset));
            ASSERT_EQ(rig.target->areCommandsEnabled(), startEnabled);
            rig.deliver(code);
            // For example 24 is even and not quiet, so it disables; 25 is odd and enables; 64 is
            // on the list and 124 out of range, so both keep the starting state.
            const bool expected = code == 17 || code == 111 ? true : quiet(code) ? startEnabled : code % 2 != 0;
            EXPECT_EQ(rig.target->areCommandsEnabled(), expected) << code << (startEnabled ? " from enabled" : "");
        }
}

// Mend: a request stopped on link loss never sends its end code.
TEST(Kr5CommandTarget, CommandsComeBackWhenNoRequestHasBegunAfterTheLinkDrops)
{
    // The save's begin code has disabled the commands, and in the ordinary course only a later
    // code would enable them again.
    TargetRig rig;
    rig.beginRequest(requestSavePreset);
    ASSERT_FALSE(rig.target->areCommandsEnabled());
    ASSERT_FALSE(rig.enabled(1400));

    rig.requests.unplug();
    rig.requests.tickUntil([&] { return ! rig.requests.manager->hasBegunRequest(); }, 1000);
    ASSERT_FALSE(rig.requests.manager->hasBegunRequest());
    // The begin code is still the only one delivered, so the commands below are enabled because no
    // request is begun any more, not because of a notification.
    EXPECT_EQ(rig.requests.codes(), std::vector<int32_t>{beginCodeOf(requestSavePreset)}) << "no end code came";
    EXPECT_TRUE(rig.enabled(1400)) << "Preferences reachable to pick other ports";
    EXPECT_TRUE(rig.enabled(2301));
}

namespace
{
juce::File writeFile(const TempFolder& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    auto f = folder.child(name);
    f.replaceWithData(data.getData(), data.getSize());
    return f;
}

// With a count of 1 this is the content of a preset file, with 128 that of a full bank.
juce::MemoryBlock dumpsOf(int model, int count)
{
    return presetDumpsOf(model, count);
}
} // namespace

// Loading only starts the paste request, so the result comes back before the unit has the preset;
// the ticks then carry the dump over. The file is from model 5 and the unit is model 10, a pair
// that is accepted.
TEST(Kr5CommandTarget, OnePresetFileGoesToTheEditBufferOfTheUnit)
{
    TargetRig rig; // a model 10 unit
    const auto file = writeFile(rig.home, "one.syx", dumpsOf(5, 1));
    EXPECT_EQ(rig.target->loadSysExFile(file, true), Kr5CommandTarget::LoadResult::loaded);
    EXPECT_EQ(rig.settings.mruDirImport, rig.home.get().getFullPathName());
    // A single preset goes straight to the unit and is not kept as a bank to choose from.
    EXPECT_EQ(rig.target->presets().getNumBankPresets(), 0);
    rig.requests.tickUntil([&] { return rig.requests.ended(requestPastePreset); }, 2000);
    EXPECT_TRUE(rig.requests.ended(requestPastePreset));
    // A second simulated unit, of the file's model, supplies the name expected in the edit buffer.
    SimulatedUnit source({5, 6, 2, 7});
    EXPECT_EQ(rig.requests.unit.getEditBufferName(), source.getPresetName(0));
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

// Mend: a file's first frame of another length is replaced whole by the edit
// buffer's header; before, a short one overwrote the next frame's header and a
// long one left stray bytes, and the unit got a broken dump or nothing. A
// frame cut short has lost part of its word count and is refused.
TEST(Kr5CommandTarget, APresetFileWithAFirstFrameOfAnotherLengthReachesTheUnitWhole)
{
    // The source and the rig's unit are both model 10, so the preset arrives unconverted and can
    // be compared image against image.
    const SimulatedUnit source({10, 6, 2, 7});
    const int picked = 5; // not the preset the unit is on
    const auto good = source.getPresetDump(picked);
    const auto* bytes = static_cast<const uint8_t*>(good.getData());
    // Stops one byte before the first F7. If that F7 were at index 12, firstEnd would be 11, the
    // payload would end at index 10 and the next frame would start at 13, which is firstEnd + 2.
    size_t firstEnd = 0; // the first frame's checksum
    while (bytes[firstEnd + 1] != 0xF7)
        ++firstEnd;

    // Both ways in must treat the same file alike: the import command with its file chooser, and a
    // file dropped on the control strip.
    enum class Way
    {
        fileLoad,
        dropOnFrontPanel
    };
    enum class Outcome
    {
        sent,
        refusedOnLoad,  // a box, nothing asked of the unit
        refusedToPaste, // the paste's own word, nothing of it sent
    };
    // change alters the length of the first frame itself, while strayAfterFirstFrame leaves the
    // frame whole and puts foreign bytes behind its F7.
    struct Case
    {
        const char* what;
        int change; // payload bytes removed (< 0) or added before the checksum
        Way way;
        Outcome outcome;
        size_t strayAfterFirstFrame = 0;
    };
    // The standard case has to stay first, because the dump it sends is what the longer frames are
    // compared with.
    const Case cases[] = {
        {"standard length", 0, Way::fileLoad, Outcome::sent},
        {"two bytes long", 2, Way::fileLoad, Outcome::sent},
        {"five bytes long", 5, Way::fileLoad, Outcome::sent},
        {"one byte short", -1, Way::fileLoad, Outcome::refusedOnLoad},
        {"two bytes short", -2, Way::fileLoad, Outcome::refusedOnLoad},
        {"five bytes long, dropped", 5, Way::dropOnFrontPanel, Outcome::sent},
        {"one byte short, dropped", -1, Way::dropOnFrontPanel, Outcome::refusedOnLoad},
        {"stray bytes between frames", 0, Way::fileLoad, Outcome::refusedToPaste, 3},
    };
    std::vector<std::vector<uint8_t>> expected;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file(bytes, bytes + good.getSize());
        // The stray bytes go in behind the first frame, so firstEnd still points at its checksum
        // for the change that follows.
        file.insert(file.begin() + (std::ptrdiff_t) firstEnd + 2, c.strayAfterFirstFrame, (uint8_t) 0x22);
        // Bytes are taken from or added to the end of the payload, just before the checksum, which
        // itself stays as it was. For -2 the bytes at firstEnd - 2 and firstEnd - 1 go.
        if (c.change < 0)
            file.erase(file.begin() + (std::ptrdiff_t) firstEnd + c.change, file.begin() + (std::ptrdiff_t) firstEnd);
        else
            file.insert(file.begin() + (std::ptrdiff_t) firstEnd, (size_t) c.change, (uint8_t) 0x11);

        TargetRig rig; // a model 10 unit
        // The unit's model is known, as a file is converted for it.
        rig.requests.connect();
        ASSERT_TRUE(rig.requests.ended(requestLoadPreset));
        // The edit buffer must differ from the picked preset beforehand, or an unchanged buffer
        // could pass for a successful paste.
        const auto before = rig.requests.unit.getPresetImage(SimulatedUnit::editBuffer);
        ASSERT_NE(before, source.getPresetImage(picked));
        // Connecting has sent messages of its own; only those after this point are judged.
        rig.requests.clearSent();
        const auto odd = writeFile(rig.home, "odd.syx", juce::MemoryBlock(file.data(), file.size()));
        if (c.way == Way::fileLoad)
        {
            // The chooser takes its answer from this queue, so the file has to be there before the
            // command is performed.
            rig.dialogs.files.push_back(odd);
            juce::ApplicationCommandTarget::InvocationInfo load(CommandId::importPreset);
            ASSERT_TRUE(rig.target->perform(load));
            EXPECT_EQ(rig.dialogs.chooserTitles, juce::StringArray("Import Preset"));
        }
        else
        {
            // The strip is handed the target here, since a drop is passed on to it. The strip must
            // first declare an interest in the file, as JUCE asks that before it delivers one.
            auto* strip = rig.content.getControlUnit();
            strip->setCommandTarget(rig.target.get());
            ASSERT_TRUE(strip->isInterestedInFileDrag({odd.getFullPathName()}));
            strip->filesDropped({odd.getFullPathName()}, 5, 5);
        }
        // Where the file is refused on loading, the paste never ends and the ticks run to their
        // limit, which gives a message sent by mistake the time to show up.
        rig.requests.tickUntil([&] { return rig.requests.ended(requestPastePreset); }, 2000);

        // What the unit received: every message one whole frame of ours.
        std::vector<std::vector<uint8_t>> dump;
        for (const auto& m : rig.requests.sent)
        {
            // This covers everything sent, not only the dump: a frame of the wrong length could
            // otherwise run into its neighbour unnoticed.
            EXPECT_TRUE(isWholeFrameOfOurs(m.data(), m.size()));
            const int function = functionOf(m);
            if (function == SYSEX_PATCH_START || function == SYSEX_PATCH_DATA || function == SYSEX_PATCH_END)
                dump.push_back(m);
        }
        const auto& warnings = rig.requests.notifier.warnings;

        if (c.outcome != Outcome::sent)
        {
            EXPECT_TRUE(dump.empty());
            EXPECT_EQ(rig.requests.unit.getPresetImage(SimulatedUnit::editBuffer), before);
            // The two refusals speak through different channels. A file rejected on loading opens
            // a dialog box and begins no request, while one rejected by the paste itself leaves a
            // warning with the notifier and no box.
            if (c.outcome == Outcome::refusedOnLoad)
            {
                EXPECT_FALSE(rig.requests.begun(requestPastePreset));
                EXPECT_TRUE(warnings.empty());
                ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
                EXPECT_EQ(rig.dialogs.boxes[0].message,
                          "Unable to import.\nThe selected file is not a valid preset file.");
            }
            else
            {
                EXPECT_TRUE(rig.dialogs.boxes.empty());
                ASSERT_EQ(warnings.size(), 1u);
                EXPECT_EQ(warnings[0].title, "Paste Preset");
                EXPECT_EQ(warnings[0].message, "Error: Unable to convert data for paste operation.");
            }
            continue;
        }
        ASSERT_TRUE(rig.requests.ended(requestPastePreset));
        EXPECT_TRUE(rig.dialogs.boxes.empty());
        EXPECT_TRUE(warnings.empty()) << warnings.front().message;
        // The case with stray bytes also has change 0, but it has left the loop body above and
        // cannot replace the reference dump.
        if (c.change == 0)
            expected = dump;
        ASSERT_EQ(expected.size(), 34u) << "start, 32 data frames, end";
        EXPECT_EQ(dump, expected);
        const auto starts = rig.requests.sentOf(SYSEX_PATCH_START);
        ASSERT_EQ(starts.size(), 1u);
        PatchHeader header;
        ASSERT_TRUE(decodePatchStart(messageOf(starts[0]), header));
        // Both location bytes are 0x7F, the address of the edit buffer, so the preset lands there
        // and overwrites no stored one.
        EXPECT_EQ(header.locationHigh, 0x7F);
        EXPECT_EQ(header.locationLow, 0x7F);
        EXPECT_EQ(rig.requests.unit.getPresetImage(SimulatedUnit::editBuffer), source.getPresetImage(picked));
        EXPECT_EQ(rig.requests.unit.getEditBufferName(), source.getPresetName(picked));
    }
}

// Mend: "Paste Preset" already running is not a success.
TEST(Kr5CommandTarget, APresetFileWhileTheUnitIsBusyIsReportedBusy)
{
    TargetRig rig;
    // The paste request is taken before the file is loaded, so the load cannot start its own and
    // must say so instead of returning loaded.
    rig.requests.manager->startRequest(requestPastePreset);
    const auto file = writeFile(rig.home, "one.syx", dumpsOf(10, 1));
    EXPECT_EQ(rig.target->loadSysExFile(file, false), Kr5CommandTarget::LoadResult::busy);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("busy")) << rig.dialogs.boxes[0].message;
}

// A file of many presets is not sent at once: it fills the preset list and is held as a bank until
// the list closes.
TEST(Kr5CommandTarget, ABankFileOpensTheListNumberedFromTheDisplayOffset)
{
    for (int offset : {0, 1})
    {
        SCOPED_TRACE(offset);
        TargetRig rig;
        // The offset is set before loading because the entries' number texts are made from it.
        // Entry 127 reads 128 with an offset of 1, and the entry's index stays 127.
        rig.settings.displayOffset = (uint16_t) offset;
        const auto file = writeFile(rig.home, "bank.syx", dumpsOf(10, 128));
        EXPECT_EQ(rig.target->loadSysExFile(file, false), Kr5CommandTarget::LoadResult::loaded);
        auto* list = rig.content.getOverlays().get<PresetListContent>(OverlayId::presetList);
        ASSERT_EQ(list->getNumEntries(), 128);
        EXPECT_EQ(list->getMode(), PresetListContent::chooseFileEntry);
        EXPECT_EQ(list->getEntry(0)->numberText, offset == 0 ? "000  " : "001  ");
        EXPECT_EQ(list->getEntry(127)->numberText, offset == 0 ? "127  " : "128  ");
        SimulatedUnit source({10, 6, 2, 7});
        EXPECT_EQ(list->getEntry(5)->nameText, source.getPresetName(5).trim());
        EXPECT_EQ(rig.target->presets().getNumBankPresets(), 128);

        // The list starts pinned: a choice is sent and the list stays.
        list->chooseEntry(3);
        // Choosing only leaves a report pending; the target starts the paste when the report is
        // delivered, so both calls are needed here and after cancel.
        list->deliverPendingReport();
        EXPECT_TRUE(rig.requests.manager->getRequest(requestPastePreset).active);
        EXPECT_EQ(rig.target->presets().getNumBankPresets(), 128);
        list->cancel();
        list->deliverPendingReport();
        EXPECT_EQ(rig.target->presets().getNumBankPresets(), 0) << "closing empties the bank";
    }
}

TEST(Kr5CommandTarget, FilesOfOtherModelsAndKindsAreRefusedWithTheirTexts)
{
    struct Case
    {
        int unitModel, fileModel;
        bool accepted;
    };
    // Models 5 and 10 take each other's files, whichever of them is the unit; 3 and 6 are not
    // taken by them. Both directions are listed, as the rule gets the unit first and the file
    // second.
    const Case cases[] = {{10, 5, true}, {5, 10, true}, {10, 3, false}, {5, 6, false}, {10, 10, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.unitModel) + " takes " + juce::String(c.fileModel));
        EXPECT_EQ(PresetCommandTarget::isFileModelAccepted(c.unitModel, c.fileModel), c.accepted);
    }

    // One rig serves all the refusals and the boxes add up: one for model 3, then the empty, the
    // missing and the junk file make four, the oversized one five and the pipe six.
    TargetRig rig;
    const auto model3 = writeFile(rig.home, "m3.syx", dumpsOf(3, 1));
    EXPECT_EQ(rig.target->loadSysExFile(model3, false), Kr5CommandTarget::LoadResult::refused);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("not compatible")) << rig.dialogs.boxes[0].message;
    // The text table's placeholder for the model must have been replaced before the message is
    // shown.
    EXPECT_FALSE(rig.dialogs.boxes[0].message.contains("<QVSMODEL>"));

    const auto empty = writeFile(rig.home, "empty.syx", {});
    EXPECT_EQ(rig.target->loadSysExFile(empty, false), Kr5CommandTarget::LoadResult::refused);
    EXPECT_EQ(rig.target->loadSysExFile(rig.home.child("missing.syx"), false), Kr5CommandTarget::LoadResult::refused);
    EXPECT_TRUE(rig.dialogs.boxes.back().message.startsWith("Unable to locate file: "));
    const auto junk = writeFile(rig.home, "junk.syx", blockOf({0xF0, 0x01, 0x02, 0xF7, 0, 0, 0}));
    EXPECT_EQ(rig.target->loadSysExFile(junk, false), Kr5CommandTarget::LoadResult::refused);
    EXPECT_EQ(rig.dialogs.boxes.size(), 4u);

    // A good dump padded (sparsely) past the bound is refused before it is read.
    const auto huge = writeFile(rig.home, "huge.syx", dumpsOf(10, 1));
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), (std::uintmax_t) maxSysExBankFileBytes + 1);
    EXPECT_EQ(rig.target->loadSysExFile(huge, false), Kr5CommandTarget::LoadResult::refused);
    EXPECT_EQ(rig.dialogs.boxes.size(), 5u);

    // A pipe with a preset's name is refused at once, saying which and why.
    FifoFile fifo(rig.home.child("Lead 1.syx"));
    // Opening a pipe to read waits until someone writes to it, which would hang the program. The
    // kind of file therefore has to be found out before opening, and heldAReader tells whether it
    // was opened after all.
    ASSERT_TRUE(fifo.wasMade());
    EXPECT_EQ(rig.target->loadSysExFile(juce::File(fifo.path()), false), Kr5CommandTarget::LoadResult::refused);
    EXPECT_FALSE(fifo.heldAReader());
    ASSERT_EQ(rig.dialogs.boxes.size(), 6u);
    EXPECT_EQ(rig.dialogs.boxes.back().message,
              "\"" + fifo.path() + "\" was not read: it is a pipe, not a file that holds data.");
    // Takes the pipe's box off again, so the last refusal below brings the count from five back to
    // six.
    rig.dialogs.boxes.pop_back();

    // Without a text table the refusal still stands, and still says something.
    rig.texts.setKeyTable(nullptr);
    rig.texts.setDefaultTextTable(nullptr);
    EXPECT_EQ(rig.target->loadSysExFile(junk, false), Kr5CommandTarget::LoadResult::refused);
    ASSERT_EQ(rig.dialogs.boxes.size(), 6u);
    EXPECT_TRUE(rig.dialogs.boxes.back().message.contains("junk.syx")) << rig.dialogs.boxes.back().message;
}

// Mend: the name is read only from a dump that holds all of it.
TEST(Kr5CommandTarget, TruncatedAndCraftedDumpsGiveNoNameAndNoOverrun)
{
    // The whole name needs 121 bytes of dump. 120 bytes are one too few and give an empty name,
    // not a shortened one.
    auto dump = dumpsOf(10, 1);
    const auto full = decodePresetDumpName(dump);
    EXPECT_TRUE(full.isNotEmpty());
    for (size_t size : {(size_t) 18, (size_t) 60, (size_t) 120})
    {
        juce::MemoryBlock cut(dump.getData(), size);
        EXPECT_TRUE(decodePresetDumpName(cut).isEmpty()) << size;
    }
    juce::MemoryBlock whole(dump.getData(), 121);
    EXPECT_EQ(decodePresetDumpName(whole), full);

    auto* b = static_cast<uint8_t*>(dump.getData());
    // Bytes 26 and 27 belong to the name's first character. A complete dump with an unprintable
    // name reads "EMPTY", which keeps it apart from a cut one, whose name is an empty string.
    b[26] = 0x01; // a control character first
    b[27] = 0;
    EXPECT_EQ(decodePresetDumpName(dump), "EMPTY");

    SysExBankFile bank;
    juce::MemoryBlock two = dumpsOf(10, 2);
    // Takes 200 bytes off the end, so the second dump is incomplete while the first stays whole.
    two.setSize(two.getSize() - 200);
    splitSysExBankFile(two, 10, 0, bank);
    // Names, numbers and dumps are matched by index. If a cut dump were left out of one list only,
    // each later row would pick its neighbour's preset.
    EXPECT_EQ(bank.presets.size(), bank.names.size()) << "one name per dump, so a row picks its own dump";
    EXPECT_EQ(bank.presets.size(), bank.numbers.size());
}

// The same list serves two purposes: showPresetList(false) lets the user switch presets, and true
// asks for a place to save to.
TEST(Kr5CommandTarget, PresetListToSwitchPresetsBandsBanksAndClosesOnAChoice)
{
    TargetRig rig;
    rig.requests.manager->presetNumber = 12;
    rig.target->presets().showPresetList(false);
    auto* list = rig.content.getOverlays().get<PresetListContent>(OverlayId::presetList);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->getListTitle(), "Presets : Select an entry from the list");
    EXPECT_EQ(list->getMode(), PresetListContent::choose);
    EXPECT_EQ(list->getListControl().getLayoutMode(), QvsScrollableListCtrl::fixedRows);
    // The rows are fixed at 24, so 128 entries fill five columns with 120 and need a sixth for the
    // remaining 8.
    EXPECT_EQ(list->getListControl().getRowsPerColumn(128), 24);
    EXPECT_EQ(list->getListControl().getColumnCount(128), 6);
    ASSERT_EQ(list->getNumEntries(), 128);
    EXPECT_EQ(list->getCurrentEntryId(), 12);
    // Numbers are shown as a bank letter and a place from 1 to 8. Entry 9 is 1 * 8 + 1, the second
    // place of the second bank, hence B2.
    EXPECT_EQ(list->getEntry(9)->numberText, "B2  ");
    // The banding changes with each bank of eight: entries 0 to 7 are flagged, 8 to 15 are not,
    // and 16 starts a flagged bank again.
    EXPECT_TRUE(list->getEntry(7)->bandFlag);
    EXPECT_FALSE(list->getEntry(8)->bandFlag);
    EXPECT_TRUE(list->getEntry(16)->bandFlag);

    rig.requests.manager->sceneClipboard.scene = 2;
    list->chooseEntry(127);
    list->deliverPendingReport();
    // A reference to the manager's own record of the request, so it shows what the choice has just
    // entered there.
    const auto& change = rig.requests.manager->getRequest(requestChangePreset);
    ASSERT_TRUE(change.active);
    EXPECT_EQ(change.presetHi, 0);
    EXPECT_EQ(change.presetLo, 127);
    EXPECT_EQ(rig.requests.manager->sceneClipboard.scene, -1) << "the scene clipboard belongs to the old preset";
    EXPECT_FALSE(list->isVisible());

    // Closing with preset changes set aside asks the unit where it is.
    rig.target->presets().showPresetList(false);
    // Marks a preset change as set aside while the list was open. On cancel no choice tells the
    // editor where the unit is now, so it has to ask.
    rig.requests.manager->suppressedPresetChanges = 1;
    list->cancel();
    list->deliverPendingReport();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(rig.requests.manager->getRequest(requestQueryCurrentPresetNumber).active);
}

// Mend: the confirmation names the location the save writes.
TEST(Kr5CommandTarget, SaveToNewNumberAsksNamingTheWrittenLocationAndKeepsTheListOnNo)
{
    // Entry 10 is 1 * 8 + 2, shown as B3. Adding the display offset of 1 would make it 11 and B4,
    // so the offset must not enter the name of the location.
    TargetRig rig;
    rig.settings.displayOffset = 1;
    rig.target->presets().showPresetList(true);
    auto* list = rig.content.getOverlays().get<PresetListContent>(OverlayId::presetList);
    EXPECT_EQ(list->getListTitle(), "Save to New Preset Number");
    EXPECT_EQ(list->getMode(), PresetListContent::chooseTarget);

    // Answers are used up in order: the first choice is declined, the second confirmed. Without
    // the second the repeated choice would not save.
    rig.dialogs.answers = {false, true};
    list->chooseEntry(10);
    list->deliverPendingReport();
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Confirm Save To");
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("B3")) << rig.dialogs.boxes[0].message;
    EXPECT_FALSE(rig.dialogs.boxes[0].message.contains("B4"));
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("[unnamed]"));
    EXPECT_TRUE(list->isVisible()) << "No keeps the list open";
    EXPECT_FALSE(rig.requests.manager->getRequest(requestSavePreset).active);

    list->chooseEntry(10);
    list->deliverPendingReport();
    const auto& save = rig.requests.manager->getRequest(requestSavePreset);
    ASSERT_TRUE(save.active);
    // Saving to another number also sets the target of the preset change, so that the editor
    // follows the preset to its new place.
    EXPECT_EQ(save.presetLo, 10);
    EXPECT_EQ(rig.requests.manager->getRequest(requestChangePreset).presetLo, 10);
    EXPECT_FALSE(list->isVisible());
}

// The first argument is the mode, where 0 bypasses and 1 engages; the second selects all scenes
// instead of the current one. With no block selected the call starts nothing.
TEST(Kr5CommandTarget, BlockBypassByModeAndScenesAndRefusedUnderABypassModeModifier)
{
    TargetRig rig;
    rig.target->blocks().setBlockBypass(0, false);
    EXPECT_FALSE(rig.requests.manager->getRequest(requestBypassBlock).active) << "no block selected";

    const uint16_t block = anXYBlock();
    rig.selectCell(0, block);
    rig.target->blocks().setBlockBypass(0, false);
    const auto& one = rig.requests.manager->getRequest(requestBypassBlock);
    ASSERT_TRUE(one.active);
    ASSERT_NE(one.argsAs<BypassBlockArgs>(), nullptr);
    EXPECT_EQ(one.argsAs<BypassBlockArgs>()->blockId, block);
    // Mode 0 is sent as value 1, and mode 1 below as value 0, so the two numberings run opposite
    // ways.
    EXPECT_EQ(one.argsAs<BypassBlockArgs>()->value, 1);

    rig.requests.manager->presetNumber = 3;
    rig.requests.manager->currentScene = 4;
    rig.target->blocks().setBlockBypass(1, true);
    const auto& all = rig.requests.manager->getRequest(requestSceneBlockBypass);
    ASSERT_TRUE(all.active);
    ASSERT_NE(all.argsAs<SceneBlockBypassArgs>(), nullptr);
    EXPECT_EQ(all.argsAs<SceneBlockBypassArgs>()->value, 0);
    // One pass for each of the eight scenes. The loop moves the unit through them, which is why
    // the scene to return to is noted first.
    EXPECT_EQ(all.loopLimit, 8);
    EXPECT_EQ(rig.requests.manager->sceneClipboard.returnScene, 4) << "the loop copies its way back from here";

    // A block whose bypass mode a modifier drives.
    TargetRig guarded;
    uint16_t modBlock = 0;
    int32_t param = -1;
    // Ends as soon as a parameter is found, and since the condition is tested before the next id
    // is tried, modBlock is still the block that has it.
    for (uint16_t id = 2; id < 400 && param < 0; ++id)
        if (isBlockIdValid(id) && id != 139 && id != 140 && id != 141 && id != 173)
        {
            param = findParamOfType(BypassModeParamTable, lookupBlockType(id));
            modBlock = id;
        }
    ASSERT_GE(param, 0);
    guarded.selectCell(1, modBlock);
    // The slot is tied to the block by its id, so the selected cell and the slot must name the
    // same one for the refusal to apply.
    auto* slot = guarded.requests.effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = (int16_t) modBlock;
    slot->paramId = 255;
    slot->entries[0].value = 3;
    guarded.target->blocks().setBlockBypass(2, false);
    // The request must not have begun, as a modifier that drives the bypass mode would contend
    // with a value set by hand; the box tells the user why.
    EXPECT_FALSE(guarded.requests.manager->getRequest(requestBypassBlock).active);
    ASSERT_EQ(guarded.dialogs.boxes.size(), 1u);
    EXPECT_EQ(guarded.dialogs.boxes[0].title, "Bypass/Engage");
    EXPECT_TRUE(guarded.dialogs.boxes[0].message.startsWith("A modifier attached to BYPASS MODE"));
}

// The check runs once the version query has ended. A unit that passes goes on to initialization,
// one that fails gets a single warning and loses its ports.
TEST(Kr5CommandTarget, TheUnitCheckAfterTheVersionQueryByModelAndFirmware)
{
    struct Case
    {
        SimulatedUnit::Config unit;
        const char* title; // empty: compatible
        const char* messagePart;
    };
    // Both models need firmware 5.00. Version 5.00 itself passes and 4.99 fails, so the table sits
    // on both sides of the limit.
    const Case cases[] = {
        {{10, 5, 0, 1}, "", ""},
        {{5, 6, 2, 1}, "", ""},
        {{10, 4, 99, 1},
         "Incompatible Firmware Version",
         "KR5-Edit version 1.07.02 requires KR5 MK II firmware version 5.00 or later."},
        {{5, 4, 0, 1}, "Incompatible Firmware Version", "requires KR5 firmware version 5.00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.unit.model) + " " + juce::String(c.unit.firmwareMajor));
        TargetRig rig(c.unit);
        auto& boxes = rig.requests.notifier;
        // Ports named, so that clearing them for another unit shows.
        rig.settings.midiIn = "in";
        rig.settings.midiOut = "out";
        // The hooks are handed to EditorTick when it is made, so they are copied, given a counter
        // and passed to a new one; the copied ones go on working as before.
        auto hooks = rig.requests.editorTick->hooks;
        int portsClosed = 0;
        hooks.incompatibleUnit = [&] { ++portsClosed; };
        rig.requests.editorTick =
            std::make_unique<EditorTick>(*rig.requests.engine, *rig.requests.manager, &rig.settings, hooks);
        rig.requests.linkUp();
        rig.requests.tickUntil([&] { return rig.requests.ended(requestQueryDeviceVersion); }, 3000);
        ASSERT_TRUE(rig.requests.ended(requestQueryDeviceVersion));
        // The query's end is only noted by then; one more tick lets its consequences take effect.
        rig.requests.tick();
        // After a compatible unit the next request may already have begun and disabled the
        // commands, so either state is right. What must not happen is disabled commands with no
        // request begun.
        EXPECT_TRUE(rig.target->areCommandsEnabled() || rig.requests.manager->hasBegunRequest());
        if (juce::String(c.title).isEmpty())
        {
            EXPECT_TRUE(boxes.warnings.empty());
            EXPECT_TRUE(rig.requests.begun(requestInitialization));
            EXPECT_EQ(rig.requests.manager->presetNames.size(), 128);
            // Only a unit that passed the check is remembered, together with the port names that
            // led to it.
            EXPECT_EQ(rig.settings.mostRecentDevice, c.unit.model);
            EXPECT_EQ(rig.settings.midiIn, "in");
        }
        else
        {
            ASSERT_EQ(boxes.warnings.size(), 1u) << "one box, from the one check";
            EXPECT_EQ(boxes.warnings[0].title, c.title);
            EXPECT_TRUE(boxes.warnings[0].message.contains(c.messagePart)) << boxes.warnings[0].message;
            // The names are cleared as well as the ports closed, so the refused unit does not stay
            // in the settings as the chosen one.
            EXPECT_TRUE(rig.settings.midiIn.isEmpty());
            EXPECT_TRUE(rig.settings.midiOut.isEmpty());
            EXPECT_EQ(portsClosed, 1);
            EXPECT_FALSE(rig.requests.manager->getRequest(requestInitialization).active);
        }
    }
}

// Runs the sequence undisturbed from end to end. The commands go off with its requests and must be
// on again when the preset has been loaded.
TEST(Kr5CommandTarget, StartUpAgainstTheSimulatedUnitRunsTheConnectSequenceThroughLoadPreset)
{
    TargetRig rig;
    int rebuilds = 0;
    rig.target->onMenusNeedRebuild = [&] { ++rebuilds; };
    rig.requests.connect();
    EXPECT_TRUE(rig.requests.ended(requestInitialization));
    EXPECT_TRUE(rig.requests.ended(requestLoadPreset));
    EXPECT_TRUE(rig.target->areCommandsEnabled());
    EXPECT_GT(rebuilds, 0);
    EXPECT_TRUE(rig.enabled(1118));
}

TEST(Kr5CommandTarget, TheRenameReadoutOpensItsEditorOnTheCurrentText)
{
    juce::Image background(juce::Image::ARGB, 40, 12, true);
    // Image and font are passed by pointer and are declared before the readout, so they outlive
    // it.
    const juce::Font font(10.0f);
    MorvikFxReadout readout(3, 4, 0, 0, "presetName", 20000.0f, &background, &font, juce::Colours::white,
                            juce::Justification::centred, {2, 1, 0, 0});
    EXPECT_EQ(readout.getBounds(), juce::Rectangle<int>(3, 4, 40, 12)) << "size from the background image";
    EXPECT_EQ(readout.getTextBounds(), juce::Rectangle<int>(2, 1, 40, 12));
    // The height asked for is 20000, not that of the font passed in, and JUCE limits font heights
    // to 10000.
    EXPECT_FLOAT_EQ(readout.getFont().getHeight(), 10000.0f);
    readout.setText("Clean Lead");
    EXPECT_FALSE(readout.isEditorOpen());
    juce::Component parent;
    parent.setSize(100, 100);
    parent.addAndMakeVisible(readout);
    // The editor takes the keyboard focus when it opens, which JUCE gives only to a component that
    // is showing, so the parent has to be a visible window first.
    parent.addToDesktop(0);
    parent.setVisible(true);
    readout.showEditor();
    EXPECT_TRUE(readout.isEditorOpen());
    ASSERT_NE(readout.getEditor().getCurrentTextEditor(), nullptr);
    EXPECT_EQ(readout.getEditor().getCurrentTextEditor()->getText(), "Clean Lead");
}

TEST(Kr5CommandTarget, TheMainWindowMakesItTheFirstTargetWithItsCommandsAndDefaultKeys)
{
    ShellRig shell;
    ASSERT_TRUE(shell.start(ShellRig::goodArchive()));
    auto& commands = shell.shell->getCommandManager();
    // Asks for the instance without making one, so a null here means that starting the shell did
    // not create the target.
    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    ASSERT_NE(target, nullptr);
    // The manager has to find this target without any component having the focus, otherwise menus
    // and keys would lead nowhere right after the start.
    EXPECT_EQ(commands.getFirstCommandTarget(1118), target);
    ASSERT_NE(commands.getCommandForID(1118), nullptr);
    EXPECT_EQ(commands.getCommandForID(1118)->shortName, "Save Preset");
    EXPECT_EQ(
        commands.getKeyMappings()->findCommandForKeyPress(juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0)),
        1118);
    juce::String tip;
    target->getCommandTooltip(1301, tip);
    EXPECT_TRUE(tip.startsWith("Show Tuner [")) << tip;
    // Comes last, because commands refers into the shell and is not to be used after the shutdown.
    shell.shell->shutdown();
}
