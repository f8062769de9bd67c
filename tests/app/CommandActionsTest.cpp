/*
 * Sends command words to the command target and checks what becomes of them, at two depths. Some
 * tests never connect: they look at the request a command has just started, with its arguments,
 * before the engine has run. Others connect to the simulated unit, drive the engine until the
 * request ends and then read the unit's grid, scenes and parameter values. A request that ends may
 * set off another through a notification, so the connected tests call finish() for the request
 * itself and settle() for what follows it.
 */
#include "TargetRig.h"

#include "editor/EffectEditorContent.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The command sits in the low 16 bits and its argument in the high 16. Insert (2000) with block
// 118 gives 118 * 65536 + 2000 = 7735248.
uint32_t commandWord(int id, uint32_t argument = 0)
{
    return (uint32_t) id | argument << 16;
}

// Checks only that the target took the command; it does not run the engine. A request it starts is
// therefore still active on return, with its arguments untouched.
void perform(TargetRig& rig, uint32_t word)
{
    juce::ApplicationCommandTarget::InvocationInfo info((juce::CommandID) word);
    EXPECT_TRUE(rig.target->perform(info));
}

PresetManager& manager(TargetRig& rig)
{
    return *rig.requests.manager;
}

// The returned reference stays useful after the request has ended, as the tests then read its
// state from it.
const PresetStateMachine& request(TargetRig& rig, RequestId id)
{
    return rig.requests.manager->getRequest(id);
}

// The grid and the effect page start their requests on the rig's engine.
void wirePanes(TargetRig& rig)
{
    rig.grid().setPresetManager(rig.requests.manager.get());
    rig.content.getEffectEditor()->setPresetManager(rig.requests.manager.get());
}

// Connected to the simulated unit, its preset 0 on the grid.
void connect(TargetRig& rig)
{
    // The panes come first, since grid commands such as Insert and Delete start their requests
    // through them.
    wirePanes(rig);
    rig.requests.connect();
    ASSERT_TRUE(rig.requests.ended(requestLoadPreset));
    const auto grid = rig.requests.unit.getGrid();
    // Fills the grid by hand from the unit, cell by cell, so that selecting a cell finds the block
    // the unit has there.
    for (int i = 0; i < GridUnitContent::cellCount; ++i)
        rig.grid().setCellBlockId(i, grid[(size_t) i]);
}

// Takes the block from the grid itself, so cells must have been filled by connect() or the id will
// not match the unit.
void select(TargetRig& rig, int cell)
{
    rig.grid().clearSelection();
    rig.selectCell(cell, rig.grid().getCellBlockId(cell));
}

bool anyActive(TargetRig& rig)
{
    // Request ids run from 0 to requestCount - 1, so the counter can stand for the id.
    for (int id = 0; id < requestCount; ++id)
        if (request(rig, (RequestId) id).active)
            return true;
    return false;
}

// Runs the engine until the request has ended.
void finish(TargetRig& rig, RequestId id)
{
    // Ended covers failure as well as success: a dropped or refused request also gets through
    // here. Callers that need success check for RequestState::done themselves.
    rig.requests.tickUntil([&] { return ! request(rig, id).active; }, 4000);
    ASSERT_FALSE(request(rig, id).active);
}

// The notifications still waiting are delivered and what they start ends.
void settle(TargetRig& rig)
{
    // These ticks come before the wait because a follow-up request may not have started yet.
    // Without them nothing would be active and the wait could end at once.
    for (int i = 0; i < 3; ++i)
        rig.requests.tick();
    rig.requests.tickUntil([&] { return ! anyActive(rig); }, 3000);
}

// Two different blocks with X and Y on model 10.
void twoXYBlocks(uint16_t& a, uint16_t& b)
{
    // Zero marks a place not yet filled. If fewer than two blocks are found, b stays 0 and the
    // caller's assertion stops the test.
    a = b = 0;
    // Takes the two lowest ids that fit. Block 141 is left out, being the one the table below uses
    // as a block without X and Y.
    for (uint16_t id = 2; id < 400 && b == 0; ++id)
        if (isBlockIdValid(id) && getBlockTypeInfo(id, 10) && id != 141)
            (a == 0 ? a : b) = id;
}

// The block id is in the low bits and bit 25 is set while the block is on X: block 112 on X gives
// 0x02000070, on Y 0x00000070.
uint32_t statusWord(uint16_t block, bool onX)
{
    return (uint32_t) block | (onX ? 1u << 25 : 0u);
}
} // namespace

// Each row gets a rig of its own, prepares it, sends one word and looks at the request straight
// away. The unit is not connected, so the checks see what the command asked for and not what came
// of it.
TEST(CommandActions, CommandWordsStartTheirRequestsWithTheArgumentBits)
{
    uint16_t a = 0, b = 0;
    twoXYBlocks(a, b);
    ASSERT_NE(b, 0);

    struct Case
    {
        const char* what;
        // Brings the rig to the state the command needs, before the word is sent.
        std::function<void(TargetRig&)> setup;
        uint32_t word;
        // An ASSERT in here ends only this check; the remaining rows still run.
        std::function<void(TargetRig&)> check;
    };
    const auto none = [](TargetRig&) {};
    const Case cases[] = {
        {"Move: slot, steps and direction from bits 16-31", none, commandWord(2001, 5 | 2 << 6 | 3 << 12),
         [](TargetRig& r)
         {
             // The argument 5 | 2 << 6 | 3 << 12 is 12421: the low six bits give cell 5, the next
             // six give 2 steps and the bits above give direction 3.
             const auto& m = request(r, requestMoveBlock);
             ASSERT_TRUE(m.active);
             ASSERT_NE(m.argsAs<MoveBlockArgs>(), nullptr);
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->cell, 5);
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->distance, 2);
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->direction, 3);
         }},
        {"Move at the field limits", none, commandWord(2001, 7 | 63 << 6 | 1 << 12),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestMoveBlock);
             ASSERT_NE(m.argsAs<MoveBlockArgs>(), nullptr);
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->cell, 7);
             // 63 is the most that six bits hold; it must not spill into the cell or the
             // direction.
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->distance, 63);
             EXPECT_EQ(m.argsAs<MoveBlockArgs>()->direction, 1);
         }},
        {"Insert places the argument's block in the selected cell",
         [](TargetRig& r)
         {
             // The insert goes through the grid pane, so the pane needs the preset manager before
             // the command comes.
             wirePanes(r);
             r.selectCell(6, 0);
         },
         commandWord(2000, 118),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestInsertBlock);
             ASSERT_TRUE(m.active);
             ASSERT_EQ(m.placements.size(), 1);
             // A placement packs the block into the high half and the cell into the low half.
             EXPECT_EQ(m.placements[0], 118 << 16 | 6);
         }},
        {"Toggle X/Y acts on the block of the word, not the selected one",
         [a, b](TargetRig& r)
         {
             // Two different blocks are needed here: a is selected and b is named by the word, so
             // the result shows which of them was used.
             r.selectCell(0, a);
             manager(r).statusWords.add(statusWord(b, true));
         },
         commandWord(1207, b),
         [b](TargetRig& r)
         {
             const auto& m = request(r, requestSetXY);
             ASSERT_TRUE(m.active);
             // Bit 24 is set in both directions, bit 16 is set only for Y, and the low bits hold
             // the block.
             EXPECT_EQ(m.xyWords[0], (int32_t) (1 << 24 | 1 << 16 | b)) << "on X: goes to Y";
         }},
        {"Toggle X/Y of a block without a status word goes to X", [a](TargetRig& r) { r.selectCell(0, a); },
         commandWord(1207),
         [a](TargetRig& r) { EXPECT_EQ(request(r, requestSetXY).xyWords[0], (int32_t) (1 << 24 | a)); }},
        {"Set to Y in all scenes for the block of the word", [a](TargetRig& r) { r.selectCell(0, a); },
         commandWord(1217, b),
         [b](TargetRig& r)
         {
             const auto& m = request(r, requestSceneBlockSetXY);
             ASSERT_TRUE(m.active);
             // The word has the same form as for a single scene; only the request that carries it
             // differs.
             EXPECT_EQ(m.xyWords[0], (int32_t) (1 << 24 | 1 << 16 | b));
         }},
        {"Toggle X/Y of a block without X and Y does nothing", [](TargetRig& r) { r.selectCell(0, 141); },
         commandWord(1207), [](TargetRig& r) { EXPECT_FALSE(request(r, requestSetXY).active); }},
        {"Snapshot, export and template export name the edit buffer", none, commandWord(1000),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestFileSnapshot);
             ASSERT_TRUE(m.active);
             EXPECT_EQ(m.presetHi, 0x7F);
             EXPECT_EQ(m.presetLo, 0x7F);
         }},
        {"Global tempo", none, commandWord(1121),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestSetTempoToUse);
             ASSERT_TRUE(m.active);
             const auto* a = m.argsAs<SetTempoToUseArgs>();
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->blockId, 141);
             EXPECT_EQ(a->paramId, 33);
             EXPECT_EQ(a->value, 1);
         }},
        {"Copy on the Controllers tab copies block 141",
         [](TargetRig& r) { r.grid().setTab(GridUnitContent::controllersTab); }, commandWord(1201),
         [](TargetRig& r) { EXPECT_EQ(request(r, requestBlockCopy).blockId, 141); }},
        {"Delete clears the selected cell",
         [](TargetRig& r)
         {
             wirePanes(r);
             r.selectCell(1, 116);
         },
         commandWord(1203),
         [](TargetRig& r)
         {
             ASSERT_NE(request(r, requestDeleteBlock).argsAs<DeleteBlockArgs>(), nullptr);
             EXPECT_EQ(request(r, requestDeleteBlock).argsAs<DeleteBlockArgs>()->cell, 1);
         }},
        {"Revert recalls the current location by bank and program", [](TargetRig& r) { manager(r).presetNumber = 130; },
         commandWord(1105),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestRecallPreset);
             ASSERT_TRUE(m.active);
             // Location 130 splits into bank 1 and program 2, as 1 * 128 + 2 = 130.
             EXPECT_EQ(m.presetHi, 1);
             EXPECT_EQ(m.presetLo, 2);
         }},
        {"Save without a known preset number saves nothing and says so", none, commandWord(1118),
         [](TargetRig& r)
         {
             EXPECT_FALSE(request(r, requestSavePreset).active);
             ASSERT_EQ(r.dialogs.boxes.size(), 1u);
             EXPECT_EQ(r.dialogs.boxes[0].title, "Unable to fetch the current preset number.");
         }},
        {"Paste to the current scene carries the scene clipboard",
         [](TargetRig& r) { manager(r).sceneClipboard.scene = 2; }, commandWord(1601),
         [](TargetRig& r) { EXPECT_EQ(request(r, requestScenePaste).sceneSnapshot.scene, 2); }},
        {"Paste of an empty scene clipboard does nothing", none, commandWord(1601),
         [](TargetRig& r) { EXPECT_FALSE(request(r, requestScenePaste).active); }},
        {"Paste to all scenes returns to the current scene",
         [](TargetRig& r)
         {
             manager(r).sceneClipboard.scene = 1;
             manager(r).presetNumber = 3;
             manager(r).currentScene = 5;
             // The model has to be known for the loop limit; 10 is the one that gives eight scenes
             // here.
             manager(r).firmware.model = 10;
         },
         commandWord(1602),
         [](TargetRig& r)
         {
             const auto& m = request(r, requestScenePasteAll);
             ASSERT_TRUE(m.active);
             // The loop starts at scene 0 and covers eight scenes, so the scene to come back to is
             // kept apart from the running one.
             EXPECT_EQ(m.sceneSnapshot.returnScene, 5);
             EXPECT_EQ(m.scene, 0);
             EXPECT_EQ(m.loopLimit, 8);
         }},
        {"Swap with scene 4 pairs the two scenes",
         [](TargetRig& r)
         {
             manager(r).presetNumber = 0;
             manager(r).currentScene = 2;
         },
         commandWord(1606),
         [](TargetRig& r)
         {
             auto& m = manager(r);
             EXPECT_TRUE(request(r, requestSceneSwap).active);
             // Scenes count from 0 inside, so the menu's scene 4 is index 3.
             EXPECT_EQ(m.swapTargetScene, 3);
             EXPECT_EQ(m.swapClipboardA.scene, 2);
             // Each half names the other's scene as its next: 2 goes with 3, and 3 with 2.
             EXPECT_EQ(m.swapClipboardA.nextScene, 3);
             EXPECT_EQ(m.swapClipboardB.scene, 3);
             EXPECT_EQ(m.swapClipboardB.nextScene, 2);
         }},
        {"Library Save As reads the effect page's block",
         [](TargetRig& r) { r.content.getEffectEditor()->getView().setBlockId(112); }, commandWord(1701),
         [](TargetRig& r)
         {
             EXPECT_EQ(request(r, requestBlockLibraryQuery).blockId, 112);
             EXPECT_EQ(r.content.getEffectEditor()->getLibraryPanel().getSaveMode(),
                       EffectEditorContent::librarySaveAs);
         }},
        {"Library Save without a block on the page", none, commandWord(1700),
         [](TargetRig& r)
         {
             EXPECT_FALSE(request(r, requestBlockLibraryQuery).active);
             EXPECT_EQ(r.content.getEffectEditor()->getLibraryPanel().getSaveMode(),
                       EffectEditorContent::noLibrarySave);
         }},
        {"A busy Move keeps the arguments it has",
         [](TargetRig& r) {
             // Already running for cell 1 when the command asks for cell 5; the second request
             // must not overwrite the first one's arguments.
             manager(r).start(MoveBlockArgs{1, 0, 0});
         },
         commandWord(2001, 5),
         [](TargetRig& r) { EXPECT_EQ(request(r, requestMoveBlock).argsAs<MoveBlockArgs>()->cell, 1); }},
        {"Change Scene restarts with the newest scene",
         [](TargetRig& r)
         {
             // Starts scene 1; the second command, three ids further on, asks for scene 4. Unlike
             // Move, a running scene change takes over the newer arguments.
             juce::ApplicationCommandTarget::InvocationInfo first(1110);
             r.target->perform(first);
         },
         commandWord(1113),
         [](TargetRig& r)
         {
             ASSERT_TRUE(request(r, requestChangeScene).active);
             EXPECT_EQ(request(r, requestChangeScene).scene, 4);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TargetRig rig;
        // Set before the setup, so a row may still change it. Looking up whether a block has X and
        // Y depends on the model.
        manager(rig).firmware.model = 10;
        c.setup(rig);
        perform(rig, c.word);
        c.check(rig);
    }
}

// Every command of the chain, apart from the two left out below, must be accepted and stay silent
// when the target has been given no services. This covers the checks for missing objects in each
// command at once.
TEST(CommandActions, WithoutItsObjectsNoCommandDoesAnythingOrAsks)
{
    // Nothing but the dialog recorder: no engine, settings, panes or lists.
    RecordingDialogs dialogs;
    Kr5CommandTarget target{EditorServices{}};
    const auto all = commandsOfChain(target);
    for (const auto id : all)
    {
        // Show Folder with no setting says it cannot make the folder, and the
        // release notes open with whatever text there is.
        if (id == 1900 || id == 2302)
            continue;
        juce::ApplicationCommandTarget::InvocationInfo info(id);
        EXPECT_TRUE(target.perform(info));
        // The text after << is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(dialogs.boxes.empty()) << id << ": " << dialogs.boxes.front().message;
        // Keeps one command's box from being blamed on the commands after it.
        dialogs.boxes.clear();
    }
}

// The table fixes the last location for each model and firmware: 127, 383, 511 or 767. Models 4
// and 9 start nothing. Next from the last location goes to 0, and Previous from 0 goes to the
// last.
TEST(CommandActions, NextAndPreviousPresetByModelTableWrappingAtBothEnds)
{
    struct Case
    {
        uint8_t model;
        int major, minor;
        int current;
        int command;
        int expected; // -1: nothing starts
    };
    const Case cases[] = {
        {10, 6, 0, 127, 1123, 0}, {10, 6, 0, 0, 1124, 127}, {5, 6, 0, 40, 1123, 41},  {3, 1, 0, 383, 1123, 0},
        {8, 1, 0, 0, 1124, 511},  {18, 1, 0, 511, 1123, 0}, {6, 15, 4, 0, 1124, 767}, {7, 15, 3, 0, 1124, 511},
        {6, 16, 0, 767, 1123, 0}, {7, 14, 9, 511, 1123, 0}, {4, 6, 0, 3, 1123, -1},   {9, 6, 0, 3, 1124, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.model) + " " + juce::String(c.current) + " " + juce::String(c.command));
        TargetRig rig;
        auto& m = manager(rig);
        // The preset commands need the version to be known, besides a model that has a table
        // entry.
        m.firmwareKnown = 1;
        m.firmware.model = c.model;
        m.firmware.major = c.major;
        m.firmware.minor = c.minor;
        m.presetNumber = c.current;
        // Any value but -1 will do; it lets the check below see that the clipboard was emptied.
        m.sceneClipboard.scene = 3;
        perform(rig, commandWord(c.command));
        const auto& r = request(rig, requestChangePreset);
        EXPECT_EQ(r.active, c.expected >= 0);
        if (c.expected >= 0)
        {
            // A location is sent as bank and program of 128 each: 767 goes out as 5 and 127.
            EXPECT_EQ(r.presetHi * 128 + r.presetLo, c.expected);
            EXPECT_EQ(m.sceneClipboard.scene, -1) << "the scene clipboard belongs to the old preset";
        }
    }

    // Only firmwareKnown is left unset here; model 10 and a preset number are given, so nothing
    // else can be what holds the command back.
    TargetRig unknown;
    manager(unknown).firmware.model = 10;
    manager(unknown).presetNumber = 5;
    perform(unknown, commandWord(1123));
    EXPECT_FALSE(request(unknown, requestChangePreset).active) << "before the version reply";
}

// The steps build on each other: each one starts from the preset and edit buffer that the previous
// one left on the unit.
TEST(CommandActions, PresetCommandsChangeTheSimulatedUnit)
{
    TargetRig rig;
    connect(rig);
    auto& unit = rig.requests.unit;
    rig.requests.followUnitPresetChanges = true;

    // Previous from location 0 wraps to the last one, Next comes back.
    ASSERT_EQ(unit.getCurrentPreset(), 0);
    perform(rig, commandWord(1124));
    finish(rig, requestChangePreset);
    EXPECT_EQ(unit.getCurrentPreset(), 127);
    // Lets the work that the preset change set off come to an end before the next command is sent.
    settle(rig);
    perform(rig, commandWord(1123));
    finish(rig, requestChangePreset);
    EXPECT_EQ(unit.getCurrentPreset(), 0);
    settle(rig);

    // Clear empties the unit's grid and the local preset mirror at once.
    rig.requests.effects.presetModifiers.add(new ModifierRecord());
    perform(rig, commandWord(1100));
    // Read before the engine has run: the command empties the local mirror itself, without waiting
    // for the unit.
    EXPECT_EQ(rig.requests.effects.presetModifiers.size(), 0);
    finish(rig, requestClearPreset);
    for (auto id : unit.getGrid())
        EXPECT_EQ(id, 0);

    // Revert brings the stored preset back into the edit buffer.
    perform(rig, commandWord(1105));
    finish(rig, requestRecallPreset);
    // Cell 2 of the stored preset holds block 112, which the clear had taken out of the edit
    // buffer.
    EXPECT_EQ(unit.getGrid()[2], 112);
    EXPECT_FALSE(unit.isEdited());

    // Initialize, then Save writes the initialised edit buffer to location 0.
    perform(rig, commandWord(1101));
    finish(rig, requestInitializePreset);
    const auto initialised = unit.getPresetImage(SimulatedUnit::editBuffer);
    // Shows that the save has something to change; otherwise the last comparison could pass
    // without a save.
    EXPECT_NE(initialised, unit.getPresetImage(0));
    perform(rig, commandWord(1118));
    finish(rig, requestSavePreset);
    EXPECT_EQ(unit.getPresetImage(0), initialised);
}

// Cut is a copy followed by a delete, and the delete may start only when the copy has succeeded.
// Otherwise the user would lose the block with nothing on the clipboard.
TEST(CommandActions, CutDeletesOnlyABlockTheClipboardHolds)
{
    struct Case
    {
        const char* what;
        bool fault;
        // Used only when fault is true; the first row's value has no effect.
        SimulatedUnit::Fault kind;
        bool deleted;
    };
    const Case cases[] = {
        {"the copy succeeds", false, SimulatedUnit::Fault::drop, true},
        {"the unit drops the copy", true, SimulatedUnit::Fault::drop, false},
        {"the unit refuses the copy", true, SimulatedUnit::Fault::refuse, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TargetRig rig;
        connect(rig);
        if (c.fault)
            rig.requests.unit.addFault({c.kind, SYSEX_GET_ALL_PARAMS});
        // Selected after the connect, since filling the cells is part of connecting.
        select(rig, 1);
        const uint16_t block = rig.grid().getSelectedBlockId();
        ASSERT_NE(block, 0);
        perform(rig, commandWord(1200));
        finish(rig, requestBlockCopy);
        EXPECT_EQ(request(rig, requestBlockCopy).state == RequestState::done, c.deleted);
        // The delete starts after the copy has ended, so it needs its own time before the grid is
        // read. In the fault rows the same wait gives a wrong delete the chance to show.
        settle(rig);
        EXPECT_EQ(rig.requests.unit.getGrid()[1], c.deleted ? 0 : block);
        if (c.deleted)
        {
            EXPECT_EQ(manager(rig).blockClipboard.blockId, (int16_t) block);
            EXPECT_GT(manager(rig).blockClipboard.block.getSize(), 0u);
        }
    }
}

// Goes through the three outcomes of a paste in turn, with the same clipboard: the block's own
// type, an empty cell, and an empty cell with no instance left.
TEST(CommandActions, PasteOntoItsTypeOrAFreeInstanceOrNamesTheTypeInUse)
{
    TargetRig rig;
    connect(rig);
    auto& unit = rig.requests.unit;

    select(rig, 2);
    const uint16_t source = rig.grid().getSelectedBlockId();
    perform(rig, commandWord(1201));
    finish(rig, requestBlockCopy);
    ASSERT_EQ(manager(rig).blockClipboard.blockId, (int16_t) source);

    // Onto the same block: pasted where it stands, reselected by id.
    perform(rig, commandWord(1202));
    EXPECT_TRUE(rig.grid().isReselectingBlock());
    EXPECT_EQ(rig.grid().getReselectBlockId(), source);
    finish(rig, requestBlockPaste);
    EXPECT_EQ(request(rig, requestBlockPaste).state, RequestState::done);

    // Onto an empty cell: the first instance of the type the preset lacks.
    juce::Array<uint16_t> ofType;
    // Collects all the ids that share the source block's type; the order of the list decides which
    // instance a paste takes first.
    collectBlockIdsOfType(lookupBlockType(source), ofType);
    uint16_t expected = 0;
    // The source already stands in the preset, so the first other id of the list is the one
    // expected.
    for (auto id : ofType)
        if (expected == 0 && id != source)
            expected = id;
    ASSERT_NE(expected, 0);
    select(rig, 6);
    perform(rig, commandWord(1202));
    EXPECT_TRUE(rig.grid().isReselectingCell());
    // The grid has four columns, so row 1 and column 2 make cell 1 * 4 + 2 = 6.
    EXPECT_EQ(rig.grid().getReselectRow() * 4 + rig.grid().getReselectColumn(), 6);
    // An empty cell takes two requests: the new block is inserted first, and the clipboard is then
    // pasted into it.
    finish(rig, requestInsertBlock);
    finish(rig, requestBlockPaste);
    EXPECT_EQ(unit.getGrid()[6], expected);

    // Every instance in use: nothing starts, the alert names the type.
    settle(rig);
    // Only the editor's list of used blocks is filled. The unit's grid stays as it is, which is
    // enough because the search for a free instance looks at this list.
    for (auto id : ofType)
        manager(rig).gridBlockIds.push_back(id);
    select(rig, 7);
    perform(rig, commandWord(1202));
    EXPECT_FALSE(request(rig, requestInsertBlock).active);
    ASSERT_FALSE(rig.dialogs.boxes.empty());
    EXPECT_EQ(rig.dialogs.boxes.back().title, "Block Paste");
    EXPECT_EQ(rig.dialogs.boxes.back().message, "Unable to complete Block Paste.\nAll available " +
                                                    lookupCodeText(BlockTypeNames, lookupBlockType(source)) +
                                                    " blocks are in use.");
}

// A library entry is named by its serial in the command's argument. The data comes from a real
// copy, so that the unit can accept the paste at the end.
TEST(CommandActions, LibraryInsertFindsItsEntryBySerial)
{
    TargetRig rig;
    connect(rig);
    select(rig, 2);
    const uint16_t block = rig.grid().getSelectedBlockId();
    perform(rig, commandWord(1201));
    finish(rig, requestBlockCopy);

    // The entry is made for the type of the selected block, so it can be pasted onto that block.
    auto* entry = rig.library.newEntry(lookupBlockType(block));
    ASSERT_NE(entry, nullptr);
    entry->model = 10;
    entry->parameterData = manager(rig).blockClipboard.block;
    ModifierRecord record;
    // Deliberately not the target's id, so that the rewriting can be seen.
    record.blockId = 7;
    record.valueCount = 2;
    auto* modifier = entry->modifiers.add(new LibraryModifier());
    modifier->data.append(&record, sizeof record);
    entry->modifiers.add(new LibraryModifier())->data.setSize(12, true); // not a record: left out

    perform(rig, commandWord(2002, entry->serial));
    const auto& paste = request(rig, requestBlockPaste);
    ASSERT_TRUE(paste.active);
    EXPECT_EQ(paste.blockId, (int16_t) block);
    // Of the two modifiers only the one with the size of a record is passed on.
    ASSERT_EQ(paste.modifierRecords.size(), 1u);
    EXPECT_EQ(paste.modifierRecords[0].blockId, block) << "rewritten to the target";
    ASSERT_EQ(rig.library.loadedEntries.size(), 1);
    // The loaded entry is remembered together with the block it went to.
    EXPECT_EQ(rig.library.loadedEntries[0]->blockId, block);
    EXPECT_EQ(rig.library.loadedEntries[0]->serial, entry->serial);
    finish(rig, requestBlockPaste);
    EXPECT_EQ(paste.state, RequestState::done);

    // No entry has this serial; the command must answer with one box and no paste.
    perform(rig, commandWord(2002, entry->serial + 100));
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Block Libary Insert");
    EXPECT_EQ(rig.dialogs.boxes[0].message, "Unable to complete Block Library Insert.\nLibrary object not found.");
}

// Checks the request's list of changes first and the unit second. Together they show that no
// change was planned for an empty cell and that the planned ones took effect.
TEST(CommandActions, BypassAllBlocksSkipsEmptyCellsAndBypassesTheRest)
{
    TargetRig rig;
    connect(rig);
    perform(rig, commandWord(1611));
    const auto& r = request(rig, requestBypassAllBlocks);
    ASSERT_TRUE(r.active);
    juce::Array<uint16_t> ids;
    for (const auto& p : r.paramChanges)
    {
        // In each planned change, parameter 255 with value 1 bypasses the block.
        EXPECT_EQ(p.paramId, 255);
        EXPECT_EQ(p.value, 1);
        EXPECT_EQ(p.flag, 1);
        ids.add(p.blockId);
    }
    EXPECT_FALSE(ids.contains(0));
    // For an empty cell both sides are false; for a used one both must be true.
    for (auto id : rig.requests.unit.getGrid())
        EXPECT_EQ(ids.contains(id), id != 0) << id;
    // These four ids are expected whether or not the grid holds them.
    for (const uint16_t fixed : {139, 140, 173, 141})
        EXPECT_TRUE(ids.contains(fixed)) << fixed;

    finish(rig, requestBypassAllBlocks);
    for (auto id : rig.requests.unit.getGrid())
        EXPECT_TRUE(id == 0 || ! rig.requests.unit.isEngaged(id)) << id;
}

// The first half compares the planned steps for both starting channels; the second half runs the
// swap on the unit and reads both channels back.
TEST(CommandActions, SwapXAndYRebuildsItsStepsAndSwapsTheChannels)
{
    // The part of the step list that does not depend on the channel. With the five closing steps
    // it makes 22, and starting on X adds two in between, 24 in all.
    const juce::Array<int32_t> common = {0, 75, 13, 55, 44, 72, 76, 13, 55, 74, 75, 13, 57, 76, 13, 73, 57};
    for (const bool onX : {true, false})
    {
        SCOPED_TRACE(onX ? "on X" : "on Y");
        TargetRig rig;
        connect(rig);
        const uint16_t block = 112; // X and Y; on Y in scenes 4 to 7
        rig.selectCell(2, block);
        auto& m = manager(rig);
        // Replaces what the unit reported, so the test decides which channel the editor believes
        // the block is on.
        m.statusWords.clear();
        m.statusWords.add(statusWord(block, onX));
        perform(rig, commandWord(1802));
        const auto& r = request(rig, requestXYClipboard);
        ASSERT_TRUE(r.active);
        auto expected = common;
        if (onX)
            expected.addArray(juce::Array<int32_t>{75, 13});
        expected.addArray(juce::Array<int32_t>{13, 14, 77, 78, 1});
        EXPECT_EQ(r.steps, expected);
        EXPECT_EQ(r.beginCode, 80);
        EXPECT_EQ(r.endCode, 81);
        EXPECT_EQ(r.blockId, (int16_t) block);
        EXPECT_EQ(m.xyBlockId, (int16_t) block);
        EXPECT_EQ(m.xyChannel, 0);
    }

    // Against the unit: X and Y trade values; the block ends on X.
    TargetRig rig;
    connect(rig);
    auto& unit = rig.requests.unit;
    const uint16_t block = 112;
    const int param = 1;
    // Changes the channel that is current at that moment, which is why the order of the calls
    // below matters.
    auto setParam = [&](uint16_t value)
    {
        manager(rig).start(SetParamArgs{block, (int16_t) param, value, 1});
        finish(rig, requestSetParam);
    };
    auto toChannel = [&](bool y)
    {
        manager(rig).start(SetXYArgs{block, y});
        finish(rig, requestSetXY);
    };
    const uint16_t x0 = unit.getParamValue(block, param, 0);
    // Any value other than x0 serves. Going down by one avoids passing the upper limit, and 0
    // becomes 1 so that it does not wrap around: 500 gives 499.
    const uint16_t y0 = (uint16_t) (x0 == 0 ? 1 : x0 - 1);
    toChannel(true);
    setParam(y0);
    // Back to X before the swap, so that ending on X can be compared with the start.
    toChannel(false);
    settle(rig);
    // Channel 0 is X and channel 1 is Y; the values differ, so a swap that did nothing would be
    // noticed.
    ASSERT_EQ(unit.getParamValue(block, param, 1), y0);
    ASSERT_TRUE(unit.isOnX(block));

    rig.selectCell(2, block);
    perform(rig, commandWord(1802));
    finish(rig, requestXYClipboard);
    EXPECT_EQ(request(rig, requestXYClipboard).state, RequestState::done);
    EXPECT_EQ(unit.getParamValue(block, param, 0), y0);
    EXPECT_EQ(unit.getParamValue(block, param, 1), x0);
    EXPECT_TRUE(unit.isOnX(block));
}

// Two blocks serve as markers, one for the engaged state and one for the channel, because they
// differ between scenes in different ways.
TEST(CommandActions, ScenePastesAndSwapsChangeTheUnitsScenes)
{
    TargetRig rig;
    connect(rig);
    auto& unit = rig.requests.unit;
    const uint16_t alternating = unit.getGrid()[3]; // bypassed in odd scenes
    const uint16_t channels = 112;                  // on Y in scenes 4 to 7
    // States the pattern the test relies on, so a changed preset fails here and not in a later
    // comparison.
    ASSERT_TRUE(unit.isEngaged(alternating, 0));
    ASSERT_FALSE(unit.isEngaged(alternating, 1));

    // Swap scene 1 (current) with scene 4.
    rig.requests.followUnitPresetChanges = true;
    perform(rig, commandWord(1110));
    finish(rig, requestChangeScene);
    settle(rig);
    ASSERT_EQ(unit.getCurrentScene(), 1);
    ASSERT_TRUE(unit.isEngaged(alternating, 4));
    ASSERT_FALSE(unit.isOnX(channels, 4));
    // 1603 is the swap command for scene index 0, so adding 4 gives the one for index 4.
    perform(rig, commandWord(1603 + 4));
    finish(rig, requestSceneSwap);
    // Before the swap, scene 1 was bypassed and on X while scene 4 was engaged and on Y. Each of
    // the four checks expects the other scene's former state.
    EXPECT_TRUE(unit.isEngaged(alternating, 1));
    EXPECT_FALSE(unit.isOnX(channels, 1));
    EXPECT_FALSE(unit.isEngaged(alternating, 4));
    EXPECT_TRUE(unit.isOnX(channels, 4));
    settle(rig);

    // Copy scene 1 as it is now, paste it to every scene.
    perform(rig, commandWord(1600));
    // The copy fills the clipboard within the command, so no request has to be finished first.
    EXPECT_EQ(manager(rig).sceneClipboard.scene, unit.getCurrentScene());
    perform(rig, commandWord(1602));
    finish(rig, requestScenePasteAll);
    for (int s = 0; s < SimulatedUnit::sceneCount; ++s)
    {
        // Scene 1 is now engaged and on Y. Scene 3, bypassed and on X until now, must therefore
        // end engaged and on Y as well.
        EXPECT_EQ(unit.isEngaged(alternating, s), unit.isEngaged(alternating, 1)) << s;
        EXPECT_EQ(unit.isOnX(channels, s), unit.isOnX(channels, 1)) << s;
    }
    EXPECT_EQ(unit.getCurrentScene(), 1) << "back where the paste began";
}
