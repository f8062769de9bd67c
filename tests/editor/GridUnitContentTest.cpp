/*
 * Tests the grid pane without a unit or message loop: cells are filled and selected directly, and
 * the outcome is read from the request records of a PresetManager. A cell command or a tick marks
 * a request as active there, but nothing runs it, so the flag stays set until a test clears it and
 * the grid keeps its blocks. The periodic block state check is driven by a fake clock, which moves
 * only when a test advances it.
 */
#include "TestSupport.h"
#include "dialogs/TunerContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
struct GridFixture : ::testing::Test
{
    GridFixture()
    {
        grid.setPresetManager(&manager);
        // Not whatever effect model an earlier test of the process made.
        grid.setEffects(&effects);
        // Cell indices run along the rows, four to a row: index 6 is row 1, column 2, and index 1
        // is row 0, column 1.
        grid.setCellBlockId(6, 105);
        grid.setCellBlockId(1, 120);
    }

    // Notifies synchronously, so that listeners have already run when the test reads the
    // selection.
    void select(int row, int column) { grid.getCell(row, column)->setToggleState(true, juce::sendNotificationSync); }

    // The order of these members matters: the manager is built with the address of effects, and
    // the grid, which is given both, is destroyed first.
    Kr5EffectManager effects;
    PresetManager manager{nullptr, &effects, nullptr, nullptr};
    GridUnitContent grid;
};
} // namespace

TEST_F(GridFixture, WithNoCellSelectedNothingIsSelectedAndTheCellCommandsDoNothing)
{
    // No cell has row or column -7, so a write to the outputs would show.
    int row = -7, column = -7;
    EXPECT_EQ(grid.getSelectedBlockId(), 0);
    EXPECT_FALSE(grid.getSelectedCell(row, column));
    EXPECT_EQ(row, -7) << "outputs untouched";
    EXPECT_FALSE(grid.clearSelectedCell());
    EXPECT_FALSE(grid.disconnectSelectedCell());
    EXPECT_FALSE(grid.placeBlockInSelectedCell(130));
    EXPECT_FALSE(grid.resetSelectedBlock(false));
    EXPECT_FALSE(manager.getRequest(requestInsertBlock).active);
    EXPECT_FALSE(grid.isReselectingCell());
}

TEST_F(GridFixture, TheSelectionIsTheOneCellOnAndItsBlock)
{
    select(0, 1);
    select(1, 2); // the cells are one radio group
    EXPECT_FALSE(grid.getCell(0, 1)->getToggleState());
    int row = 0, column = 0;
    ASSERT_TRUE(grid.getSelectedCell(row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(grid.getSelectedBlockId(), 105);
}

TEST_F(GridFixture, CellCommandsStartTheirRequestsForTheSelectedCellAndAskForItsReselection)
{
    select(1, 2);
    // Asked for before the placement, which must leave only the reselection by cell standing.
    grid.reselectBlockAfterRefresh(grid.getReselectBlockId());
    ASSERT_TRUE(grid.placeBlockInSelectedCell(130));
    auto& insert = manager.getRequest(requestInsertBlock);
    ASSERT_TRUE(insert.active);
    ASSERT_EQ(insert.placements.size(), 1);
    // A placement packs the block id above the low 16 bits and the cell index into them: block 130
    // in cell 6 gives 8519680 + 6 = 8519686.
    EXPECT_EQ(insert.placements[0], (130 << 16) | 6);
    EXPECT_TRUE(grid.isReselectingCell());
    EXPECT_EQ(grid.getReselectRow(), 1);
    EXPECT_EQ(grid.getReselectColumn(), 2);
    EXPECT_FALSE(grid.isReselectingBlock());

    // The insert has only been started, so cell 6 still holds block 105, and that is what the
    // delete and the reset act on.
    ASSERT_TRUE(grid.clearSelectedCell());
    EXPECT_TRUE(manager.getRequest(requestDeleteBlock).active);
    ASSERT_NE(manager.getRequest(requestDeleteBlock).argsAs<DeleteBlockArgs>(), nullptr);
    EXPECT_EQ(manager.getRequest(requestDeleteBlock).argsAs<DeleteBlockArgs>()->cell, 6);

    ASSERT_TRUE(grid.resetSelectedBlock(false));
    EXPECT_EQ(manager.getRequest(requestInitializeBlock).blockId, 105);

    // Disconnecting works on any selected cell, with or without connections.
    ASSERT_TRUE(grid.disconnectSelectedCell());
    EXPECT_TRUE(manager.getRequest(requestBlockConnect).active);
    EXPECT_TRUE(manager.getRequest(requestBlockConnect).connections.isEmpty());
}

TEST_F(GridFixture, AnEmptySelectedCellCannotBeClearedOrReset)
{
    // The fixture puts no block in cell 0, so this is a real selection whose block id is 0, unlike
    // the case with no selection at all.
    select(0, 0);
    EXPECT_FALSE(grid.clearSelectedCell());
    EXPECT_FALSE(grid.resetSelectedBlock(true));
    EXPECT_FALSE(manager.getRequest(requestDeleteBlock).active);
    EXPECT_FALSE(manager.getRequest(requestInitializeBlock).active);
}

TEST_F(GridFixture, LosingTheLinkDropsTheTabAndLeavesNoCellStuckDisabled)
{
    select(1, 2);
    grid.setTab(GridUnitContent::looperTab);
    grid.setAllEnabled(false); // as a request that timed out left it
    grid.setConnected(false);
    // Nothing runs, so no stop code will come to enable the cells again.
    EXPECT_TRUE(grid.getCell(0, 0)->isEnabled());
    EXPECT_EQ(grid.getTab(), GridUnitContent::noTab);
    EXPECT_EQ(grid.getSelectedBlockId(), 105) << "the selection stays";
}

TEST_F(GridFixture, AModifierOnABypassAsksForTheBlockStatesAtMostEvery500Ms)
{
    FakeClock clock(10000);
    auto& query = manager.getRequest(requestQueryBlockStates);

    grid.tick();
    EXPECT_FALSE(query.active) << "no modifier drives a bypass";

    auto* slot = effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = 105;
    slot->paramId = 255;
    slot->entries[0].value = 3; // a source is assigned
    // With the clock at 10000 and the last check at 0, the first query is due at once.
    grid.setLastStateCheck(0);
    grid.tick();
    EXPECT_TRUE(query.active);

    // Cleared by hand, as no engine finishes the request; a flag left set would hide whether the
    // next tick asked again.
    query.active = false;
    // The query went out at 10000, so a tick at 10499 is too early and one at 10500 asks again:
    // exactly 500 is enough.
    clock.advance(499);
    grid.tick();
    EXPECT_FALSE(query.active);
    clock.advance(1);
    grid.tick();
    EXPECT_TRUE(query.active);

    query.active = false;
    // The time is due again at 11000, which leaves the busy state as the only thing holding the
    // query back.
    clock.advance(500);
    grid.setBusy(true);
    grid.tick();
    EXPECT_FALSE(query.active) << "not while a request runs";
}

TEST(GridUnitContent, ThePeriodicCheckWaitsWhileAnOverlayShows)
{
    FakeClock clock(10000);
    Kr5EffectManager effects;
    PresetManager manager(nullptr, &effects, nullptr, nullptr);
    // No cell is given block 105 in this test, so the query depends on the modifier slot and not
    // on what the grid shows.
    auto* slot = effects.modifierSlots.add(new ModifierSlot());
    slot->blockId = 105;
    slot->paramId = 255;
    slot->entries[0].value = 1;

    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* grid = content.getGridUnit();
    grid->setPresetManager(&manager);
    grid->setEffects(&effects);
    content.getOverlays().get<TunerContent>(OverlayId::tuner)->setVisible(true);
    grid->tick();
    EXPECT_FALSE(manager.getRequest(requestQueryBlockStates).active);
    content.getOverlays().get<TunerContent>(OverlayId::tuner)->setVisible(false);
    // The clock has not moved since the tick under the overlay, so that tick must not have counted
    // as a check; otherwise this one would come too early.
    grid->tick();
    EXPECT_TRUE(manager.getRequest(requestQueryBlockStates).active);
}
