// The block grid as a newcomer meets it in the whole program against the
// simulated unit: clicks and keys arrive through the window's peer, so focus
// and hit-testing are the real ones.

#include "ConnectedProgram.h"
#include "PeerInput.h"
#include "RecordingMenus.h"
#include "midi/SysExFunctions.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace
{
// Gives the selected cell as row * columns + column, the same index that getCellBlockId and
// getBlockCell take, or -1 with no selection. One row down is therefore + columns, and one cell
// right is + 1.
int selectedIndex(const GridUnitContent& grid)
{
    int row = -1, column = -1;
    return grid.getSelectedCell(row, column) ? row * GridUnitContent::columns + column : -1;
}
} // namespace

TEST(WholeProgramConnected, AfterAClickOnABlockTheArrowKeysMoveTheGridAndSendNothing)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& unit = program->unit();
    auto& driver = *program->driver;
    auto* grid = driver.grid();
    // Earlier tests of the shared program may have left an overlay open.
    program->window().getContent()->closeAllOverlays();
    grid->showEffectsTab();
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    ConnectedProgram::focusWindow(program->window());

    // Only the top row is searched, so that Down has a row below to move to. The loop ends at the
    // first block found because first is then no longer negative.
    int first = -1;
    for (int c = 0; c < GridUnitContent::columns && first < 0; ++c)
        if (grid->getCellBlockId(c) != 0)
            first = c;
    ASSERT_GE(first, 0) << "the unit's preset has a block in the top row";
    const auto blockId = grid->getCellBlockId(first);

    ASSERT_TRUE(PeerInput::click(*grid->getBlockCell(first)));
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    ASSERT_EQ(driver.page()->getCurrentBlockId(), blockId) << "the block's page was built";
    EXPECT_EQ(selectedIndex(*grid), first);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == grid || grid->isParentOf(focused)) << "the focus stays in the grid";

    // Counted once the click has settled, so that any later difference comes from the keys and not
    // from opening the block's page.
    const int writesBefore = ConnectedProgram::parameterWrites(unit);
    EXPECT_TRUE(PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::downKey)));
    // The result of the wait is ignored: if the selection never moves, the wait runs out and the
    // comparison after it fails.
    PageTourDriver::waitFor([&] { return selectedIndex(*grid) != first; }, 2000);
    EXPECT_EQ(selectedIndex(*grid), first + GridUnitContent::columns) << "Down went down the grid";
    // A write caused by the key could arrive after the selection has moved, so the program settles
    // before the count is compared.
    ConnectedProgram::settled(*grid);
    EXPECT_EQ(ConnectedProgram::parameterWrites(unit), writesBefore) << "no parameter reached the unit";

    EXPECT_TRUE(PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::rightKey)));
    PageTourDriver::waitFor([&] { return selectedIndex(*grid) != first + GridUnitContent::columns; }, 2000);
    // The selection stops at the right edge. From column 0 the expected index is 1 + columns; from
    // the last column it stays at columns - 1 + columns, and the wait above then simply runs to
    // its limit.
    EXPECT_EQ(selectedIndex(*grid), juce::jmin(first + 1, GridUnitContent::columns - 1) + GridUnitContent::columns);
    ConnectedProgram::settled(*grid);
    EXPECT_EQ(ConnectedProgram::parameterWrites(unit), writesBefore);
}

TEST(WholeProgramConnected, ARightOrCtrlClickOnAnEmptyCellOffersTheBlocksToInsert)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& driver = *program->driver;
    auto* grid = driver.grid();
    program->window().getContent()->closeAllOverlays();
    grid->showEffectsTab();
    ASSERT_TRUE(ConnectedProgram::settled(*grid));

    // Block id 0 means an empty cell. All rows are searched here, since no key has to move on from
    // the cell.
    int empty = -1;
    for (int i = 0; i < GridUnitContent::cellCount && empty < 0; ++i)
        if (grid->getCellBlockId(i) == 0)
            empty = i;
    ASSERT_GE(empty, 0) << "the unit's preset has an empty cell";

    const struct
    {
        const char* how;
        int button, keys;
    } clicks[] = {{"ctrl click", juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier},
                  {"right click", juce::ModifierKeys::rightButtonModifier, 0}};
    for (const auto& c : clicks)
    {
        SCOPED_TRACE(c.how);
        // Made anew for each kind of click, so that the expected count of one menu covers this
        // click alone.
        RecordingMenus menus;
        ASSERT_TRUE(PeerInput::click(*grid->getBlockCell(empty), c.button, c.keys));
        ASSERT_EQ(menus.menus.size(), 1u);
        int inserts = 0;
        // An item id carries both a command and its argument, so both are taken apart to count
        // only the insert entries and not the menu's other items.
        for (const auto& item : menus.menus[0])
            if (CommandId::commandOf(item.id) == CommandId::insertBlock && CommandId::argumentOf(item.id) >= 100)
                ++inserts;
        EXPECT_GT(inserts, 10) << "the insert list is offered";
        ConnectedProgram::settled(*grid);
    }
}
