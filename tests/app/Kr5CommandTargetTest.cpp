#include "../requests/RequestRig.h"
#include "RecordingDialogs.h"

#include "app/Kr5CommandTarget.h"
#include "app/SnapshotList.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/TunerContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/BlockTypeTable.h"
#include "model/UiTextTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// The command target over the request engine and the simulated unit, with the
// main content's panes and overlays and its boxes recorded.
struct TargetRig
{
    explicit TargetRig(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig()) : requests(config)
    {
        texts.setKeyTable(uiTextKeys);
        texts.setDefaultTextTable(uiTextEnglish);
        Kr5CommandTarget::Services s;
        s.midiProcessing = requests.engine.get();
        s.presetManager = requests.manager.get();
        s.uiTexts = &texts;
        s.snapshotList = &snapshots;
        target = std::make_unique<Kr5CommandTarget>(s);
        target->attachToWindow(nullptr, &content);
        requests.manager->addChangeListener(target.get());
        requests.plugIn();
    }
    ~TargetRig()
    {
        requests.manager->removeChangeListener(target.get());
        target.reset();
    }

    juce::ApplicationCommandInfo info(int id)
    {
        juce::ApplicationCommandInfo i(id);
        target->getCommandInfo(id, i);
        return i;
    }
    bool enabled(int id) { return (info(id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
    bool ticked(int id) { return (info(id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
    std::set<int> enabledCommands()
    {
        juce::Array<juce::CommandID> all;
        target->getAllCommands(all);
        std::set<int> out;
        for (auto id : all)
            if (enabled(id))
                out.insert(id);
        return out;
    }

    GridUnitContent& grid() { return *content.getGridUnit(); }
    void selectCell(int index, uint16_t blockId)
    {
        grid().tab = GridUnitContent::effectsTab;
        grid().setCellBlockId(index, blockId);
        grid().getCell(index / 4, index % 4)->setToggleState(true, juce::dontSendNotification);
    }
    // A request that has run past its begin step, so its begin code counts.
    void beginRequest(RequestId id)
    {
        requests.manager->startRequest(id);
        requests.tickUntil([&] { return requests.begun(id); }, 50);
    }
    void deliver(int32_t code)
    {
        requests.manager->postNotification(code, false, false);
        requests.manager->deliverNotification();
    }

    RequestRig requests;
    RecordingDialogs dialogs;
    UiTextTable texts;
    SnapshotList snapshots;
    Kr5ContentComponent content{nullptr, 1024, 647};
    std::unique_ptr<Kr5CommandTarget> target;
};

// A block in the grid that is neither 1 nor fixed, with X and Y on model 10.
uint16_t anXYBlock()
{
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

    juce::Array<juce::CommandID> all;
    rig.target->getAllCommands(all);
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

TEST(Kr5CommandTarget, EnablingAndTickingOverATableOfStates)
{
    const uint16_t xyBlock = anXYBlock();
    ASSERT_NE(xyBlock, 0);
    const std::set<int> offline = {1316, 1400, 1401, 1402, 1900, 2300, 2301, 2302};
    const std::set<int> paused = {1401, 1402, 1404};
    const std::set<int> overlay = {1300, 1301, 1302, 1400, 1401, 1402, 1404};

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
             r.requests.linkUp();
             r.requests.tickUntil([&] { return r.requests.begun(requestQueryDeviceVersion); }, 50);
         },
         [&](TargetRig& r) { EXPECT_EQ(r.enabledCommands(), std::set<int>{1404}); }},
        {"tuner open", [](TargetRig& r) { r.content.getTuner()->setVisible(true); },
         [&](TargetRig& r) { EXPECT_EQ(r.enabledCommands(), overlay); }},
        {"Manage view open", [](TargetRig& r) { r.content.getBankManager()->setVisible(true); },
         [&](TargetRig& r)
         {
             auto expected = overlay;
             for (int id : {2200, 2201, 2202, 2204, 2205, 2206, 2210, 2211, 2212, 2216, 2221, 2222, 2230})
                 expected.insert(id);
             EXPECT_EQ(r.enabledCommands(), expected) << "an empty browser list: no Save As, nothing selected";
         }},
        {"Controllers tab, nothing selected", [](TargetRig& r) { r.grid().tab = GridUnitContent::controllersTab; },
         [&](TargetRig& r)
         {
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
             for (int id : {1200, 1201, 1203, 1204, 1205, 1206, 1207, 1208, 1214, 1215, 1216, 1217, 1700, 2000})
                 EXPECT_TRUE(r.enabled(id)) << id;
             EXPECT_FALSE(r.enabled(1805)) << "no X/Y clipboard";
             r.requests.manager->xyBlockId = (int16_t) xyBlock;
             EXPECT_TRUE(r.enabled(1805));
         }},
        {"scene clipboards", [](TargetRig& r) {},
         [&](TargetRig& r)
         {
             EXPECT_FALSE(r.enabled(1601));
             EXPECT_FALSE(r.enabled(1602));
             EXPECT_FALSE(r.enabled(1901)) << "no snapshots";
             r.requests.manager->sceneClipboard.scene = 0;
             r.snapshots.entries.add({"a", "b"});
             EXPECT_TRUE(r.enabled(1601));
             EXPECT_TRUE(r.enabled(1602));
             EXPECT_TRUE(r.enabled(1901));
             EXPECT_FALSE(r.ticked(1121));
             EXPECT_TRUE(r.ticked(1120));
             r.requests.manager->tempoToUse = 1;
             EXPECT_TRUE(r.ticked(1121));
             EXPECT_FALSE(r.ticked(1120));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TargetRig rig;
        c.setUp(rig);
        c.check(rig);
    }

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

TEST(Kr5CommandTarget, KeysNeverServeTwoEnabledCommandsAndCtrlShiftINeverWipesByAccident)
{
    const uint16_t xyBlock = anXYBlock();
    const std::function<void(TargetRig&)> states[] = {
        [](TargetRig&) {},
        [](TargetRig& r)
        {
            r.requests.unplug();
            r.requests.tickUntil([&] { return ! r.requests.connected(); }, 20);
        },
        [](TargetRig& r) { r.requests.engine->setPaused(true); },
        [](TargetRig& r) { r.content.getBankManager()->setVisible(true); },
        [](TargetRig& r) { r.content.getTuner()->setVisible(true); },
        [](TargetRig& r) { r.grid().tab = GridUnitContent::controllersTab; },
        [](TargetRig& r) { r.selectCell(1, 0); },
        [&](TargetRig& r) { r.selectCell(5, xyBlock); },
    };
    for (size_t i = 0; i < std::size(states); ++i)
    {
        SCOPED_TRACE(i);
        TargetRig rig;
        states[i](rig);
        std::map<juce::String, int> owner;
        juce::Array<juce::CommandID> all;
        rig.target->getAllCommands(all);
        for (auto id : all)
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
    commands.registerAllCommandsForTarget(rig.target.get());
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
    rig.target->getCommandTooltip(1118, tip);
    EXPECT_EQ(tip, "Save Preset [" + juce::KeyPress('S', MK::commandModifier, 0).getTextDescription() + "]");
    rig.target->getCommandTooltip(1000, tip);
    EXPECT_TRUE(tip.startsWith("Exports the current preset")) << tip;
    rig.target->getCommandTooltip(1300, tip);
    EXPECT_EQ(tip, "Quorvin-Bot") << "no key, no brackets";
}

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
        rig.beginRequest(requestGetTempo);
        ASSERT_TRUE(rig.requests.manager->hasBegunRequest());
        if (! c.startEnabled)
            rig.deliver(beginCodeOf(requestSavePreset));
        ASSERT_EQ(rig.target->areCommandsEnabled(), c.startEnabled);
        rebuilds = 0;
        rig.deliver(c.code);
        EXPECT_EQ(rig.target->areCommandsEnabled(), c.enabledAfter);
        EXPECT_EQ(rebuilds, c.enabledAfter ? 1 : 0) << "menus are rebuilt whenever commands are reachable";
    }

    TargetRig rig;
    rig.beginRequest(requestGetTempo);
    int signOffs = 0;
    rig.target->onSignOffFinished = [&] { ++signOffs; };
    rig.deliver(beginCodeOf(requestEditorDisconnect));
    rig.deliver(endCodeOf(requestEditorDisconnect));
    EXPECT_EQ(signOffs, 1);
    EXPECT_TRUE(rig.target->areCommandsEnabled());
}

// Mend: a request stopped on link loss never sends its end code.
TEST(Kr5CommandTarget, CommandsComeBackWhenNoRequestHasBegunAfterTheLinkDrops)
{
    TargetRig rig;
    rig.beginRequest(requestSavePreset);
    ASSERT_FALSE(rig.target->areCommandsEnabled());
    ASSERT_FALSE(rig.enabled(1400));

    rig.requests.unplug();
    rig.requests.tickUntil([&] { return ! rig.requests.manager->hasBegunRequest(); }, 1000);
    ASSERT_FALSE(rig.requests.manager->hasBegunRequest());
    EXPECT_EQ(rig.requests.codes(), std::vector<int32_t>{beginCodeOf(requestSavePreset)}) << "no end code came";
    EXPECT_TRUE(rig.enabled(1400)) << "Preferences reachable to pick other ports";
    EXPECT_TRUE(rig.enabled(2301));
}
