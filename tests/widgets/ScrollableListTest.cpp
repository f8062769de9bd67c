/*
 * Feeds presses, keys, drags and renames to a scrollable list and checks its grid, its selection
 * and the event codes its owner hears. ListRig holds the items, the list and the log of codes;
 * events() runs the message loop first, because posted codes arrive only then. Cells are numbered
 * down the columns, so with three rows index 4 is row 1 of column 1. Modifier keys are global
 * state in JUCE, which is why the rig sets and resets them around its clicks.
 */
#include "WidgetTestSupport.h"
#include "widgets/QvsScrollableListCtrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Mods = juce::ModifierKeys;
// Plain ints, so that they can be joined with | and passed as the rig's mods. Outside macOS JUCE
// treats Ctrl as the command modifier.
constexpr int shift = Mods::shiftModifier, command = Mods::commandModifier;

// A list with its owner: the events its callback hears.
struct ListRig
{
    explicit ListRig(int count, int mode = QvsScrollableListCtrl::fixedRows, int fixed = 3, int height = 100)
        : list(0, 0, 400, height)
    {
        // Layout and minimum cell height come before fill(), since createCells() shapes the grid
        // from them.
        list.setLayout(mode, fixed);
        list.look().minCellHeight = 20;
        // The callback captures this, so a rig must stay where it was built and not be copied or
        // moved.
        list.setEventCallback([this](QvsScrollableListCtrl::Event event) { seen.push_back(event); });
        fill(count);
    }
    // press() leaves the global modifiers set until release(). Tests that end on a press, or leave
    // early on a failed ASSERT, would otherwise pass them on to the next test.
    ~ListRig() { Mods::currentModifiers = {}; }

    void fill(int count)
    {
        items.clear();
        for (int i = 0; i < count; ++i)
        {
            ScrollableListItem item;
            item.number = juce::String(i + 1);
            item.name = "Name " + juce::String(i);
            // Ids start at 100, so an id cannot be mistaken for an index: cell 3 has id 103 and
            // shows number 4.
            item.id = 100 + i;
            items.push_back(item);
        }
        // The pointers are taken only once the vector is complete, because push_back may move the
        // items while it grows.
        juce::Array<const ScrollableListItem*> pointers;
        for (auto& item : items)
            pointers.add(&item);
        list.createCells(pointers);
    }

    // Lets what the list has posted arrive and hands over what the owner
    // heard since the last call.
    std::vector<int> events()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        auto result = std::move(seen);
        // A moved-from vector has no promised content; clearing it makes the log surely empty for
        // the next round.
        seen.clear();
        return result;
    }

    // Sets the modifiers both globally and in the event, as code may read either. The default
    // point (20, 10) lies to the right of the 10 px mark column that one test switches on.
    void press(int index, int mods = 0, int clicks = 1, juce::Point<int> at = {20, 10})
    {
        Mods::currentModifiers = Mods(mods);
        auto* cell = list.getCells()[index];
        cell->mouseDown(mouseAt(*cell, at, Mods(mods), clicks));
    }
    void release(int index, int mods = 0, int clicks = 1, juce::Point<int> at = {20, 10})
    {
        Mods::currentModifiers = Mods(mods);
        auto* cell = list.getCells()[index];
        cell->mouseUp(mouseAt(*cell, at, Mods(mods), clicks));
        Mods::currentModifiers = {};
    }
    void click(int index, int mods = 0)
    {
        press(index, mods);
        release(index, mods);
    }
    // Gives the selected indices as text, such as "1,3,5", or an empty string when nothing is
    // selected. The array starts out fresh because getSelectedCells() appends to it.
    juce::String selection() const
    {
        juce::Array<ScrollableListCell*> chosen;
        list.getSelectedCells(chosen);
        juce::StringArray s;
        for (auto* c : chosen)
            s.add(juce::String(c->getIndex()));
        return s.joinIntoString(",");
    }

    // Declared before the list and so destroyed after it, since the list was given pointers to
    // these items.
    std::vector<ScrollableListItem> items;
    QvsScrollableListCtrl list;
    std::vector<int> seen;
};

// Gives a braced list the type std::vector<int>, which EXPECT_EQ cannot work out from bare braces.
std::vector<int> codes(std::initializer_list<int> c)
{
    return c;
}
} // namespace

TEST(ScrollableList, LayoutModesShapeTheGridColumnByColumn)
{
    {
        ListRig r(5, QvsScrollableListCtrl::fixedColumns, 2);
        // Five items in two columns need 5 / 2 rounded up, 3 rows. That makes 6 cells, and the
        // last one stays empty with id -1.
        EXPECT_EQ(r.list.getGridRows(), 3);
        EXPECT_EQ(r.list.getGridColumns(), 2);
        ASSERT_EQ(r.list.getCells().size(), 6);
        EXPECT_EQ(r.list.getCells()[3]->getRow(), 0);
        EXPECT_EQ(r.list.getCells()[3]->getColumn(), 1);
        EXPECT_EQ(r.list.getCells()[3]->getId(), 103);
        EXPECT_EQ(r.list.getCells()[5]->getId(), -1);
        EXPECT_TRUE(r.list.getCells()[5]->isEmpty());
        // Cell 4 is row 1 of column 1. Rows are one pixel apart, hence the + 1 in y, while columns
        // touch.
        EXPECT_EQ(r.list.getCells()[4]->getBounds(),
                  juce::Rectangle<int>(r.list.getCellWidth(), r.list.getCellHeight() + 1, r.list.getCellWidth(),
                                       r.list.getCellHeight()));
    }
    {
        ListRig r(5, QvsScrollableListCtrl::fixedRows, 2);
        EXPECT_EQ(r.list.getGridRows(), 2);
        EXPECT_EQ(r.list.getGridColumns(), 3);
        EXPECT_EQ(r.list.getRowsPerColumn(128), 2);
    }
    struct Case
    {
        int height, expectedRows;
    };
    // With a minimum cell height of 20 and scroll bar space reserved, a height of 100 gives 4
    // rows, and 9 items then need (9 + 3) / 4 = 3 columns. A height of 10 is too low for even one
    // such cell but still gives one row, and so 9 columns.
    for (const auto& c : {Case{100, 4}, Case{10, 1}})
    {
        ListRig r(0, QvsScrollableListCtrl::fillHeight, 0, c.height);
        // Reserved before the refill, so that the new grid is worked out with it.
        r.list.reserveScrollBarSpace();
        r.fill(9);
        EXPECT_EQ(r.list.getGridRows(), c.expectedRows) << c.height;
        EXPECT_EQ(r.list.getGridColumns(), (9 + c.expectedRows - 1) / c.expectedRows) << c.height;
    }
    ListRig none(0, QvsScrollableListCtrl::fillHeight);
    EXPECT_TRUE(none.list.getCells().isEmpty());
    ListRig unknown(4, 7);
    EXPECT_TRUE(unknown.list.getCells().isEmpty()) << "an unknown mode makes no cells";
    ListRig noCount(4, QvsScrollableListCtrl::fixedRows, 0);
    EXPECT_TRUE(noCount.list.getCells().isEmpty()) << "a fixed count of 0 makes no cells";
}

TEST(ScrollableList, SingleSelectionReportsPressesOnUnselectedCells)
{
    ListRig r(6);
    r.press(2);
    // The code comes from the press alone; no release has happened yet.
    EXPECT_EQ(r.events(), codes({1}));
    EXPECT_EQ(r.selection(), "2");
    r.release(2);
    r.press(2);
    EXPECT_TRUE(r.events().empty()) << "the selected cell again";
    r.press(4);
    EXPECT_EQ(r.events(), codes({1}));
    EXPECT_EQ(r.selection(), "4");

    r.list.look().markImage = juce::Image(juce::Image::ARGB, 6, 6, true);
    r.list.look().markColumnWidth = 10;
    r.list.options().markActivates = true;
    // Refilled so that the cells are made with the mark settings, and with nothing selected.
    r.fill(6);
    // x = 3 is inside the 10 px mark column and reports 12; x = 30 in the next press is past it
    // and reports 1.
    r.press(1, 0, 1, {3, 5});
    EXPECT_EQ(r.events(), codes({12})) << "a press in the mark column";
    r.press(3, 0, 1, {30, 5});
    EXPECT_EQ(r.events(), codes({1}));

    r.press(5, 0, 1, {30, 5});
    // Without texts the cell counts as empty. The single code 1 checked below comes from the press
    // before this line.
    r.list.getCells()[5]->setTexts({}, {});
    r.press(5);
    EXPECT_EQ(r.events(), codes({1})) << "an empty cell reports nothing";
}

TEST(ScrollableList, AQuickClickKeepsItsPressWhenNoMessageIsDeliveredBetween)
{
    // Press and release inside one turn of the message loop, as a fast click
    // or a touchpad tap arrives: the press must still select and be reported.
    ListRig r(6);
    auto* cell = r.list.getCells()[3];
    cell->mouseDown(mouseAt(*cell, {20, 10}, {}, 1));
    cell->mouseUp(mouseAt(*cell, {20, 10}, {}, 1));
    // Checked before events() runs the message loop, so the press has to select at once and not
    // through a posted message.
    EXPECT_EQ(r.selection(), "3");
    EXPECT_EQ(r.events(), codes({1}));
}

TEST(ScrollableList, MultipleSelectionFollowsAnchorCommandAndShift)
{
    ListRig r(9);
    r.list.options().multiSelect = true;
    r.click(1);
    r.click(3, command);
    r.click(5, command);
    EXPECT_EQ(r.selection(), "1,3,5");
    // Throws away the codes of the clicks above, so that the next check sees only the press and
    // release of cell 3.
    r.events();

    r.press(3);
    EXPECT_EQ(r.selection(), "1,3,5") << "all stay selected while the button is down";
    r.release(3);
    EXPECT_EQ(r.selection(), "3") << "the release narrows to the clicked cell";
    EXPECT_EQ(r.events(), codes({11}));

    // Cell 3 is still selected here: the first click makes it 3 and 6, the second takes 3 out
    // again.
    r.click(6, command);
    r.click(3, command);
    EXPECT_EQ(r.selection(), "6") << "Command-click deselects a selected cell at release";

    r.click(2); // anchor 2
    r.click(5, shift);
    EXPECT_EQ(r.selection(), "2,3,4,5");
    // Shift replaces the earlier run by one from the anchor: 2 to 5 before, now 2 back to 0.
    r.click(0, shift);
    EXPECT_EQ(r.selection(), "0,1,2") << "the anchor stays put";
    // A Command-click moves the anchor, so the next run goes from 7 to 8, and with Command held as
    // well it keeps 0 to 2.
    r.click(7, command); // anchor 7
    r.click(8, shift | command);
    EXPECT_EQ(r.selection(), "0,1,2,7,8") << "Shift with Command adds the run";
    EXPECT_EQ(r.events().back(), 11);

    r.list.keyPressed(juce::KeyPress('a', Mods(command), 'a'));
    EXPECT_EQ(r.selection(), "0,1,2,3,4,5,6,7,8");
}

TEST(ScrollableList, ArrowKeysWalkTheColumnsAndStopAtTheEdges)
{
    // Three rows; cell 8 (row 2, column 2) is empty.
    struct Case
    {
        const char* what;
        int start; // -1: no selection
        int key;
        bool activateOnMove;
        juce::String selection;
        std::vector<int> events;
        bool consumed;
    };
    // With three rows, up from 6 (the top of column 2) goes to 5, the bottom of column 1, but up
    // from 0 wraps to 2 inside column 0. Left or right at the edge stays put and still reports 11.
    // The step towards the empty cell 8 also stays at 7: the key is consumed without a code,
    // unless moving activates, when it reports 2.
    const Case cases[] = {
        {"up from the top of column 2", 6, juce::KeyPress::upKey, false, "5", {11}, true},
        {"up from the top of column 0", 0, juce::KeyPress::upKey, false, "2", {11}, true},
        {"down within a column", 0, juce::KeyPress::downKey, false, "1", {11}, true},
        {"down to the next column", 2, juce::KeyPress::downKey, false, "3", {11}, true},
        {"right in the last column", 7, juce::KeyPress::rightKey, false, "7", {11}, true},
        {"left in the first column", 1, juce::KeyPress::leftKey, false, "1", {11}, true},
        {"down towards the empty cell", 7, juce::KeyPress::downKey, false, "7", {}, true},
        {"towards the empty cell, activating", 7, juce::KeyPress::downKey, true, "7", {2}, true},
        {"first arrow selects the current cell", -1, juce::KeyPress::downKey, false, "4", {11}, true},
        {"left without a selection starts at cell 0", -1, juce::KeyPress::leftKey, false, "0", {11}, true},
        {"Command-left is not ours", 4, -juce::KeyPress::leftKey, false, "4", {}, false},
        {"moving with activation", 4, juce::KeyPress::rightKey, true, "7", {2}, true},
    };
    for (const auto& c : cases)
    {
        ListRig r(8);
        // Without a selection, the first down arrow lands on index 4, the number given here; the
        // left arrow starts at cell 0 regardless.
        r.list.setCurrentNumber(4);
        r.list.options().activateOnMove = c.activateOnMove;
        // The arguments are index, state, exclusive and notify. With notify off the starting
        // selection adds no code, so the log holds only what the key caused.
        if (c.start >= 0)
            r.list.setCellSelected(c.start, true, true, false);
        // A negative key code stands for the key with Command.
        const juce::KeyPress key(std::abs(c.key), c.key < 0 ? Mods(command) : Mods(), 0);
        EXPECT_EQ(r.list.keyPressed(key), c.consumed) << c.what;
        EXPECT_EQ(r.selection(), c.selection) << c.what;
        EXPECT_EQ(r.events(), c.events) << c.what;
    }
    // With nine items the last column is full, so there is no empty cell to stop at.
    ListRig full(9);
    full.list.setCellSelected(8, true, true, false);
    full.list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(full.selection(), "6") << "down from the last cell: row 0 of the last column";
}

TEST(ScrollableList, ReturnSpaceAndTheSelectionCalls)
{
    ListRig r(6);
    EXPECT_FALSE(r.list.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey))) << "space without a selection";
    // Not exclusive, so cells 1 and 2 end up selected together. Return needs exactly one selected
    // cell, while space accepts several and reports 12.
    r.list.setCellSelected(1, true, false, false);
    r.list.setCellSelected(2, true, false, false);
    EXPECT_FALSE(r.list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey))) << "Return with two selected";
    EXPECT_TRUE(r.list.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(r.events(), codes({12}));
    r.list.setCellSelected(1, false, false, false);
    EXPECT_TRUE(r.list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(r.events(), codes({2}));

    // Index -1 names no cell: the call clears the whole selection and, with notify on, reports 11.
    r.list.setCellSelected(-1, false, false, true);
    EXPECT_EQ(r.selection(), "");
    EXPECT_EQ(r.events(), codes({11}));
    r.list.setCellSelected(3, true, false, false);
    r.list.setCellSelected(40, true, true, false);
    EXPECT_EQ(r.selection(), "") << "exclusive with an index past the end deselects the rest";

    // Starts with cell 0 in it; only cell 4 is selected, so two entries mean that the old one was
    // kept.
    juce::Array<ScrollableListCell*> held{r.list.getCells()[0]};
    r.list.setCellSelected(4, true, false, false);
    r.list.getSelectedCells(held);
    EXPECT_EQ(held.size(), 2) << "appended";

    // Matched against the ids, so 103 marks cell 3. An id that no cell has, such as 999, takes the
    // mark off without setting another.
    r.list.setCurrentNumber(103);
    EXPECT_TRUE(r.list.getCells()[3]->isCurrent());
    r.list.setCurrentNumber(999);
    for (auto* cell : r.list.getCells())
        EXPECT_FALSE(cell->isCurrent());
}

TEST(ScrollableList, RenameIsAskedOnlyByALaterSingleClick)
{
    struct Case
    {
        const char* what;
        bool multi, allowed;
        std::vector<int> secondClick;
    };
    const Case cases[] = {
        {"later single click", true, true, {8}},
        {"renaming not allowed", true, false, {}},
        {"single selection never asks", false, true, {}},
    };
    for (const auto& c : cases)
    {
        ListRig r(6);
        r.list.options().multiSelect = c.multi;
        r.list.options().renameAllowed = c.allowed;
        r.fill(6);
        r.click(2);
        // Delivers the first click before the second one starts, so a code 8 can be traced to the
        // click that caused it.
        const auto first = r.events();
        EXPECT_EQ(std::count(first.begin(), first.end(), 8), 0) << c.what << ": the selecting click";
        r.press(2);
        r.release(2);
        auto second = r.events();
        // Code 1 from the press is dropped, so the row compares only whether renaming was asked
        // for, which is code 8.
        second.erase(std::remove(second.begin(), second.end(), 1), second.end());
        EXPECT_EQ(second, c.secondClick) << c.what;
    }
    ListRig r(6);
    r.list.options().multiSelect = r.list.options().renameAllowed = true;
    r.fill(6);
    r.click(2);
    r.events();
    r.press(2);
    r.release(2);
    r.press(2, 0, 2);
    r.release(2, 0, 2);
    // The first click of the double click asks; the second press activates.
    EXPECT_EQ(r.events(), codes({2})) << "delivered coalesced: the activation is last";
}

TEST(ScrollableList, CellDropsGoThroughTheTargetHooks)
{
    ListRig r(6);
    r.list.options().dragEnabled = true;
    r.list.options().dragDescription = "cells";
    for (int i : {0, 1, 2})
        r.list.setCellSelected(i, true, false, false);
    // Set by hand because no real drag is started here; the length of this list is also the number
    // of cells lit under the pointer.
    r.list.setDragIndices({0, 1, 2});
    auto* source = r.list.getCells()[0];
    auto* target = r.list.getCells()[4];
    const juce::DragAndDropTarget::SourceDetails details("cells", source, {10, 5});
    EXPECT_TRUE(target->isInterestedInDragSource(details));
    EXPECT_FALSE(source->isInterestedInDragSource(details)) << "not onto itself";
    // The list's own description counts only when the source is a cell. Descriptions added to
    // acceptedDragDescriptions are taken from other components too, as the "presets" check shows.
    EXPECT_FALSE(target->isInterestedInDragSource({"cells", &r.list, {}})) << "our description only from a cell";
    EXPECT_FALSE(target->isInterestedInDragSource({"files?", source, {}}));
    r.list.options().acceptedDragDescriptions.add("presets");
    EXPECT_TRUE(target->isInterestedInDragSource({"presets", &r.list, {}}));

    target->itemDragEnter(details);
    target->itemDragMove(details);
    juce::String lit;
    for (auto* cell : r.list.getCells())
        lit << (cell->isDropHighlighted() ? "x" : ".");
    EXPECT_EQ(lit, "....x.") << "a run of three would pass the end: only the cell under the pointer";
    // A run of three from cell 1 fits as 1, 2 and 3. From cell 4 it would need index 6, and the
    // grid ends at 5. The move also puts out the light on cell 4.
    r.list.getCells()[1]->itemDragMove(details);
    lit.clear();
    for (auto* cell : r.list.getCells())
        lit << (cell->isDropHighlighted() ? "x" : ".");
    EXPECT_EQ(lit, ".xxx..");

    struct Case
    {
        int mods;
        int event;
    };
    for (const auto& c : {Case{0, 5}, Case{shift, 3}, Case{command, 4}})
    {
        // SourceDetails carries no modifiers, so the keys held at the drop have to come from the
        // global state.
        Mods::currentModifiers = Mods(c.mods);
        target->itemDropped(details);
        EXPECT_EQ(r.events(), codes({c.event})) << c.mods;
        EXPECT_EQ(r.list.getDropIndex(), 4);
        EXPECT_TRUE(r.list.isDragInternal());
        EXPECT_EQ(r.list.getDragIndices(), (juce::Array<int32_t>{0, 1, 2}));
        for (auto* cell : r.list.getCells())
            EXPECT_FALSE(cell->isDropHighlighted());
    }
    // The drop from the other list below must count as plain to report 5.
    Mods::currentModifiers = {};

    ListRig other(3);
    other.list.setCellSelected(1, true, true, false);
    // A drop from another list reports the same code 5. The owner tells it apart by
    // isDragInternal(), the empty index list and the external source.
    const juce::DragAndDropTarget::SourceDetails external("cells", other.list.getCells()[1], {});
    r.list.getCells()[2]->itemDropped(external);
    EXPECT_EQ(r.events(), codes({5}));
    EXPECT_FALSE(r.list.isDragInternal());
    EXPECT_TRUE(r.list.getDragIndices().isEmpty());
    EXPECT_EQ(r.list.getExternalDragSource(), other.list.getCells()[1]);

    r.list.options().dragEnabled = false;
    r.list.getCells()[3]->itemDropped(details);
    EXPECT_TRUE(r.events().empty()) << "ignored while dragging is off";
}

TEST(ScrollableList, DropKindsFollowModifiersAndPermissions)
{
    struct Case
    {
        bool plain, commandAllowed, shiftAllowed;
        int none, withShift, withCommand, both;
    };
    // The kinds are 3 for plain, 2 for Shift, 1 for Command and 0 for refused. A single key gets
    // its own kind if that is allowed. No key, both keys or a key that is not allowed take the
    // first allowed of plain, Command and Shift: with only Command and Shift allowed, no key gives
    // 1.
    const Case cases[] = {
        {true, true, true, 3, 2, 1, 3},   {true, false, false, 3, 3, 3, 3}, {false, true, true, 1, 2, 1, 1},
        {false, true, false, 1, 1, 1, 1}, {false, false, true, 2, 2, 2, 2}, {false, false, false, 0, 0, 0, 0},
    };
    ScrollableListCell cell;
    for (const auto& c : cases)
    {
        cell.options().plainDropAllowed = c.plain;
        cell.options().commandDropAllowed = c.commandAllowed;
        cell.options().shiftDropAllowed = c.shiftAllowed;
        EXPECT_EQ(cell.dropKind(Mods()), c.none);
        EXPECT_EQ(cell.dropKind(Mods(shift)), c.withShift);
        EXPECT_EQ(cell.dropKind(Mods(command)), c.withCommand);
        EXPECT_EQ(cell.dropKind(Mods(shift | command)), c.both);
    }
}

TEST(ScrollableList, FileDropsOnCellsAndOnTheBackground)
{
    ListRig r(6);
    // Only names; no such files are created, as the drop just hands the paths on.
    const juce::StringArray three{"/a.syx", "/b.syx", "/c.syx"};
    auto* cell = r.list.getCells()[1];
    EXPECT_TRUE(cell->isInterestedInFileDrag(three));
    EXPECT_FALSE(cell->isInterestedInFileDrag({}));
    // Three files light three cells from the one under the pointer, so cell 1 lights 1 to 3.
    cell->fileDragMove(three, 5, 5);
    juce::String lit;
    for (auto* c : r.list.getCells())
        lit << (c->isDropHighlighted() ? "x" : ".");
    EXPECT_EQ(lit, ".xxx..");
    cell->filesDropped(three, 5, 5);
    EXPECT_EQ(r.events(), codes({6}));
    EXPECT_EQ(r.list.getDropIndex(), 1);
    EXPECT_EQ(cell->getDroppedFiles(), three);
    for (auto* c : r.list.getCells())
        EXPECT_FALSE(c->isDropHighlighted());

    r.list.getCells()[2]->options().acceptsFileDrops = false;
    EXPECT_FALSE(r.list.getCells()[2]->isInterestedInFileDrag(three));
    EXPECT_FALSE(r.list.isInterestedInFileDrag(three)) << "the background wants files only with dragging on";
    r.list.options().dragEnabled = true;
    EXPECT_TRUE(r.list.isInterestedInFileDrag(three));
    // A drop on the background reports 7 instead of a cell's 6, and the drop index is -1 because
    // no cell was hit.
    r.list.filesDropped(three, 300, 90);
    EXPECT_EQ(r.events(), codes({7}));
    EXPECT_EQ(r.list.getDropIndex(), -1);
    EXPECT_EQ(r.list.getDroppedFiles(), three);
    // Dragging is still on here, so the refusal comes from the disabled list alone.
    r.list.setEnabled(false);
    EXPECT_FALSE(r.list.isInterestedInFileDrag(three));
}

TEST(ScrollableList, CommittedRenameIsReportedAtOnce)
{
    ListRig r(3);
    auto* cell = r.list.getCells()[1];
    // Sets the old name silently; the next call then changes the text with a synchronous
    // notification, as a finished edit would.
    cell->getRenameLabel().setText("Name 1", juce::dontSendNotification);
    cell->getRenameLabel().setText("Renamed", juce::sendNotificationSync);
    EXPECT_EQ(r.seen, codes({9})) << "synchronous: no dispatch of the list needed";
    EXPECT_EQ(cell->getNameText(), "Renamed");
    r.seen.clear();
    cell->getRenameLabel().setText("Renamed", juce::sendNotificationSync);
    // Uses events() rather than seen, so that a code posted for later would be caught as well.
    EXPECT_TRUE(r.events().empty()) << "the same text reports nothing";
}
