/*
 * Drives the block grid pane against the simulated unit and checks that both sides agree
 * afterwards. An action on the pane starts a request in the manager, the rig steps until that
 * request has ended, and only then are the unit's grid and the pane's cells compared. Where a
 * state is awkward to produce in the unit, the manager's status words or footswitch records are
 * changed directly and the pane is told to update. The poll test instead counts the begin codes of
 * one request over simulated stretches of time.
 */
#include "GridRig.h"

#include "editor/Kr5BlockComponent.h"
#include "editor/Kr5MiniControl.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "model/UiTextTable.h"
#include "widgets/QVSToggleButton.h"

namespace
{
// Finds the word by its low byte, the block id, and returns a copy. The result is 0 when the block
// has no word, which reads as every flag being off.
uint32_t stateWordOf(const PresetManager& m, uint16_t blockId)
{
    for (auto w : m.statusWords)
        if ((w & 0xFF) == (blockId & 0xFF))
            return w;
    return 0;
}

// A drag of one cell onto another as the framework delivers it: the target
// hears the entry first, then the drop.
void drag(GridUnitContent& grid, int from, int to)
{
    auto* source = grid.getBlockCell(from);
    auto* target = grid.getBlockCell(to);
    const juce::DragAndDropTarget::SourceDetails details(source->getDragDescription(), source, {5, 5});
    source->dragStarted();
    target->itemDragEnter(details);
    target->itemDropped(details);
}

// Turns row and column into the cell index used by the grids, row times 4 plus column, or -1 when
// no cell is selected.
int selectedIndex(const GridUnitContent& grid)
{
    int row = -1, column = -1;
    return grid.getSelectedCell(row, column) ? row * 4 + column : -1;
}
} // namespace

// The parameter is the model id. It sets up the rig and also decides, through getBlockTypeInfo(),
// which blocks are expected to have X/Y.
class GridPaneAfterLoad : public ::testing::TestWithParam<int>
{
};

TEST_P(GridPaneAfterLoad, CellsAndMiniPanelShowTheUnitsPreset)
{
    GridRig rig(GetParam());
    rig.connectUnit();
    EXPECT_EQ(rig.grid->getTab(), GridUnitContent::effectsTab) << "the end of initialisation opens the Effects tab";
    // Loads the preset again after the connection, so the checks below see what the end of a load
    // leaves in the pane.
    rig.manager->startLoadPreset();
    ASSERT_TRUE(rig.runUntilEnded(requestLoadPreset));

    auto& unit = rig.unit;
    const auto unitGrid = unit.getGrid();
    EXPECT_EQ(rig.paneGrid(), unitGrid);
    int bypassed = 0, badges = 0;
    for (int i = 0; i < GridUnitContent::cellCount; ++i)
    {
        auto* cell = rig.grid->getBlockCell(i);
        const uint16_t b = unitGrid[(size_t) i];
        SCOPED_TRACE("cell " + juce::String(i) + " block " + juce::String(b));
        EXPECT_EQ(cell->isEngaged(), b != 0 && unit.isEngaged(b));
        bypassed += b != 0 && ! cell->isEngaged() ? 1 : 0;
        // X/Y capability depends on the model as well as the block, so the badge and the toggle
        // button are both checked against the same lookup.
        const bool capable = b != 0 && getBlockTypeInfo(b, (uint8_t) GetParam());
        EXPECT_EQ(cell->showsXY(), capable);
        badges += cell->showsXY() ? 1 : 0;
        if (capable)
        {
            // The cell's state is 0 for X and 1 for Y, the reverse of isOnX() read as a number.
            EXPECT_EQ(cell->getXYState(), unit.isOnX(b) ? 0 : 1);
        }
        EXPECT_EQ(rig.grid->getXYToggle(i)->isVisible(), capable);
    }
    // Keeps the loop from passing on a preset in which no block has X/Y.
    EXPECT_GT(badges, 0);

    // The scene LED follows the unit's scene, the switch LEDs the records.
    auto* mini = rig.grid->getMiniControl();
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->isScreenShown());
    EXPECT_TRUE(mini->areLedsShown());
    const int scene = unit.getCurrentScene();
    for (int k = 0; k < Kr5MiniControl::buttonCount; ++k)
        EXPECT_EQ(mini->getButton(k).sceneOn, k == scene) << k;
    EXPECT_EQ(mini->getBackground().getWidth(), 374);

    const uint16_t first = unitGrid[0];
    FootswitchRecord direct, global;
    direct.presetFunction = first;
    global.presetFunction = 184;
    global.globalMode = 1;
    global.globalFunction = first;
    rig.manager->fsGridRecords = {direct, global, FootswitchRecord()};
    // The records were written without any notification, so the mini panel has to be updated by
    // hand. Buttons 0 and 1 must agree although their preset functions differ, because global mode
    // 1 makes the second one follow its global function.
    rig.grid->updateMiniDevice();
    EXPECT_EQ(mini->getButton(0).enableOn, unit.isEngaged(first));
    EXPECT_EQ(mini->getButton(1).enableOn, unit.isEngaged(first)) << "a global switch shows its global function";
    EXPECT_EQ(mini->getButton(0).yOn, getBlockTypeInfo(first, (uint8_t) GetParam()) && ! unit.isOnX(first));

    // A block the unit disabled for CPU gets the warning and its tooltip.
    for (auto& w : rig.manager->statusWords)
        if ((w & 0xFF) == (first & 0xFF))
            w |= 0x80000000u;
    // Bit 31 of the status word, set just above, marks a block the unit has disabled; the cell
    // picks it up in this update.
    rig.grid->updateEngageStates();
    EXPECT_TRUE(rig.grid->getBlockCell(0)->hasWarning());
    EXPECT_EQ(rig.grid->getBlockCell(0)->getTooltip(), "The KR5 has disabled this block due to excessive CPU usage.");
    EXPECT_FALSE(rig.grid->getBlockCell(4)->hasWarning()) << "an empty cell has no warning";
}

INSTANTIATE_TEST_SUITE_P(BothModels, GridPaneAfterLoad, ::testing::Values(kr5ModelId, kr5MkIIModelId));

TEST(GridPaneDrops, EachDropReachesTheUnitAndTheTargetIsSelected)
{
    GridRig rig;
    rig.connectUnit();
    auto& unit = rig.unit;
    ASSERT_EQ(rig.paneGrid(), unit.getGrid());

    struct Case
    {
        const char* what;
        int from, to;
        bool command;
        RequestId request;
        bool targetSelected;
    };
    // From the factory preset {133, 122, 112, 110, 0, 118, 0, 0}, in order.
    const Case cases[] = {
        {"move along a row", 5, 7, false, requestMoveBlock, true},
        {"move across rows", 2, 6, false, requestMoveBlock, true},
        {"insert into an empty cell in another row and column", 1, 4, false, requestInsertBlock, true},
        {"swap two blocks", 0, 3, false, requestBlockSwap, false},
        {"insert over a block with Command", 3, 0, true, requestInsertBlock, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Read anew for each case, since the cases build on one another. The first leaves 118 in
        // cell 7; the swap brings 133 to cell 3, from where the last case takes it back to cell 0.
        const auto before = unit.getGrid();
        const uint16_t moved = before[(size_t) c.from];
        ASSERT_NE(moved, 0);
        // drag() cannot say that Command is held, so this case calls blockDropped() itself. It
        // first fills the drag-over slot with the target's block id, because no cell hears an
        // entry on this path.
        if (c.command)
        {
            *rig.grid->dragOverSlot() = rig.grid->getCellBlockId(c.to);
            rig.grid->blockDropped(*rig.grid->getBlockCell(c.from), *rig.grid->getBlockCell(c.to), true);
        }
        else
            drag(*rig.grid, c.from, c.to);
        ASSERT_TRUE(rig.runUntilEnded(c.request));
        const auto after = unit.getGrid();
        EXPECT_EQ(after[(size_t) c.to], moved);
        if (c.request == requestBlockSwap)
        {
            // The source cell is checked by itself only for a swap; for the other requests the
            // comparison of the whole grids below covers it.
            EXPECT_EQ(after[(size_t) c.from], before[(size_t) c.to]);
        }
        EXPECT_EQ(rig.paneGrid(), after);
        EXPECT_EQ(selectedIndex(*rig.grid), c.targetSelected ? c.to : -1);
    }
}

TEST(GridPaneRequests, XYToggleAsksForTheOtherChannelAndACpuRefusalIsShown)
{
    GridRig rig;
    rig.connectUnit();
    auto& unit = rig.unit;

    // Takes the first cell with a visible toggle, whichever block the preset has there.
    int index = -1;
    for (int i = 0; i < GridUnitContent::cellCount && index < 0; ++i)
        if (rig.grid->getXYToggle(i)->isVisible())
            index = i;
    ASSERT_GE(index, 0);
    const uint16_t b = rig.grid->getCellBlockId(index);
    const bool wasX = unit.isOnX(b);
    // Bit 25 of the status word is set while the block is on X.
    EXPECT_EQ((stateWordOf(*rig.manager, b) & (1u << 25)) != 0, wasX);
    rig.grid->getXYToggle(index)->notify(QVSEffectParam::eventClicked, true, 0);
    ASSERT_TRUE(rig.runUntilEnded(requestSetXY));
    EXPECT_EQ(unit.isOnX(b), ! wasX);
    EXPECT_EQ(rig.grid->getBlockCell(index)->getXYState(), wasX ? 1 : 0);

    // The unit refuses a placement for lack of CPU: the message follows the
    // end of the request.
    unit.addFault({SimulatedUnit::Fault::refuse, SYSEX_PLACE_EFFECT, 0, 1, 1.0, 0, 13});
    // The placement goes to the selected cell, so one must be selected first. Cell 4 is empty in
    // this preset.
    rig.grid->getBlockCell(4)->setToggleState(true, juce::sendNotificationSync);
    ASSERT_TRUE(rig.grid->placeBlockInSelectedCell(130));
    ASSERT_TRUE(rig.runUntilEnded(requestInsertBlock));
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_EQ(rig.dialogs.boxes[0].message,
              "Unable to insert block.\nNot enough CPU available to place the specified effect.");
    EXPECT_EQ(rig.manager->placementStatus.result, 0) << "the error is taken";

    // The same placement again with no new fault added: this time it must succeed, and the count
    // of boxes must stay at one.
    rig.grid->getBlockCell(4)->setToggleState(true, juce::sendNotificationSync);
    ASSERT_TRUE(rig.grid->placeBlockInSelectedCell(130));
    ASSERT_TRUE(rig.runUntilEnded(requestInsertBlock));
    EXPECT_EQ(rig.dialogs.boxes.size(), 1u) << "a placement that worked shows nothing";
}

TEST(GridPanePoll, BlockStatesAreAskedForEvery500MsOnlyWhileAModifierDrivesABypass)
{
    GridRig rig;
    rig.connectUnit();
    // The list of codes keeps growing, so the checks compare counts from before and after a
    // stretch of polling.
    auto queries = [&rig]
    {
        const auto codes = rig.codes();
        return (int) std::count(codes.begin(), codes.end(), beginCodeOf(requestQueryBlockStates));
    };
    // Each round stands for 10 ms, with one tick of the pane and one step of the rig: 2000 ms are
    // 200 rounds.
    const auto pollFor = [&rig](int ms)
    {
        for (int t = 0; t < ms / 10; ++t)
        {
            rig.grid->tick();
            rig.step();
        }
    };
    int before = queries();
    pollFor(2000);
    EXPECT_EQ(queries(), before) << "no modifier drives a bypass";

    // A slot on a block of the grid, with parameter 255 and a source other than 0, counts as a
    // modifier that drives the block's bypass.
    auto* slot = rig.effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = (int16_t) rig.unit.getGrid()[0];
    slot->paramId = 255;
    slot->entries[0].value = 2;
    before = queries();
    pollFor(2000);
    // 2000 ms at one query every 500 ms make 4; 3 is accepted because the stretch need not begin
    // on a poll.
    EXPECT_GE(queries() - before, 3);
    EXPECT_LE(queries() - before, 4);

    rig.engine->setPaused(true);
    before = queries();
    pollFor(2000);
    EXPECT_EQ(queries(), before) << "not while communication is paused";
    rig.engine->setPaused(false);

    // A running request holds the poll back until its end.
    rig.manager->postNotification(beginCodeOf(requestMoveBlock), true, true);
    // Only the begin code is delivered and no end follows, so the pane stays busy for the whole
    // stretch below.
    rig.manager->deliverNotification();
    before = queries();
    pollFor(1000);
    EXPECT_EQ(queries(), before) << "not while busy";
}
