/*
 * Shows items as a grid of cells inside a viewport and turns clicks, keys and drags into selection
 * changes and events for the owner. createCells measures the items, lets layoutGrid choose rows
 * and columns, then builds and fills the cells, whose callbacks come back through cellEvent. Cells
 * are stored column by column, and the arrow keys, range selection and drop indices all rest on
 * that order. A press and its release share pressedIndex, pressModifiers and justSelected, so a
 * click is judged only when both have been seen. Drag and drop methods store their details in
 * members first and post the event afterwards, so the owner can read them.
 */
#include "widgets/QvsScrollableListCtrl.h"

#include "midi/MilliClock.h"

#include <cmath>

namespace
{
int ceilDiv(int n, int d)
{
    // Rounds up: 10 cells in 4 rows need (10 + 3) / 4 = 3 columns. A divisor of zero or less gives
    // 0, which layoutGrid turns into an empty grid.
    return d > 0 ? (n + d - 1) / d : 0;
}
} // namespace

QvsScrollableListCtrl::QvsScrollableListCtrl() : QvsScrollableListCtrl(0, 0, 0, 0) {}

QvsScrollableListCtrl::QvsScrollableListCtrl(int x, int y, int width, int height)
{
    setBounds(x, y, width, height);
    designBounds = getBounds();
    appearance.renameOutlineColour = getLookAndFeel().findColour(juce::Label::outlineColourId).getARGB();
    // The false keeps ownership of content with the list; the viewport must not delete it.
    viewport.setViewedComponent(&content, false);
    // Neither the viewport nor its scroll bars may take the focus, or the arrow keys would scroll
    // the view instead of reaching keyPressed.
    viewport.setWantsKeyboardFocus(false);
    viewport.setMouseClickGrabsKeyboardFocus(false);
    viewport.getHorizontalScrollBar().setWantsKeyboardFocus(false);
    viewport.getVerticalScrollBar().setWantsKeyboardFocus(false);
    viewport.setBounds(0, 0, width, height);
    addAndMakeVisible(viewport);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
}

QvsScrollableListCtrl::~QvsScrollableListCtrl()
{
    // The cells are detached from content before the array deletes them.
    for (auto* cell : cells)
        content.removeChildComponent(cell);
    cells.clear();
}

void QvsScrollableListCtrl::post(Event event)
{
    events.post(event);
}

// Replaces all cells, so cell pointers held from before the call are invalid afterwards. The items
// are read during the call, and a null entry still takes up a place in the grid.
void QvsScrollableListCtrl::createCells(const juce::Array<const ScrollableListItem*>& items)
{
    for (auto* cell : cells)
        content.removeChildComponent(cell);
    cells.clear();

    cellWidth = appearance.minCellWidth;
    cellHeight = appearance.minCellHeight;
    for (auto* item : items)
    {
        if (item == nullptr)
            continue;
        // A negative columnSpacer means that the gap is the width of a "W" in the name font.
        // Otherwise the spacer is added in pixels: a number of 20.3 and a name of 50.2 with a
        // spacer of 4 give 21 + 51 + 4 = 76.
        const int w =
            (int) std::ceil(appearance.numberFont.getStringWidthFloat(item->number)) +
            (appearance.columnSpacer >= 0
                 ? (int) std::ceil(appearance.nameFont.getStringWidthFloat(item->name)) + appearance.columnSpacer
                 : (int) std::ceil(appearance.nameFont.getStringWidthFloat(item->name + "W")));
        cellWidth = juce::jmax(cellWidth, w);
    }
    const float h = juce::jmax(appearance.numberFontHeight, appearance.nameFontHeight);
    // The taller of the two fonts sets the height only when it exceeds the minimum: 12.6 against a
    // minimum of 10 gives 13.
    if (h > (float) appearance.minCellHeight)
        cellHeight = (int) std::nearbyint(h);
    // The mark column is added after the widest text is known, so it also widens a grid that sits
    // at minCellWidth. A fixed width then replaces the whole result, mark column included.
    cellWidth += appearance.markColumnWidth;
    if (appearance.fixedCellWidth > 0)
        cellWidth = appearance.fixedCellWidth;

    layoutGrid(cellWidth, cellHeight, items.size());

    // Columns form the outer loop so that a cell's position in the array equals its index. With 3
    // rows, row 1 of column 2 is 2 * 3 + 1 = 7, and landOn uses the same formula to find it again.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            auto* cell = cells.add(new ScrollableListCell());
            cell->setPlace(r, c, c * rows + r);
            cell->setBounds(c * cellWidth, r * cellHeight + 1, cellWidth, cellHeight);
            // The lambda holds the raw cell pointer, which is why cellEvent first checks that the
            // cell still belongs to the list.
            cell->setEventCallback([this, cell](ScrollableListCell::Event event, bool markHit)
                                   { cellEvent(cell, event, markHit); });
            cell->setScaleFactor(scaleFactor);
            cell->applyScale(false);
            cell->look().markImage = appearance.markImage;
            cell->look().markColumnWidth = appearance.markColumnWidth;
            cell->look().elideName = appearance.fixedCellWidth > 0;
            cell->setNumberFont(&appearance.numberFont, appearance.numberColour, appearance.numberFontHeight);
            cell->setNameFonts(&appearance.nameFont, &appearance.currentNameFont, &appearance.flaggedNameFont,
                               &appearance.flaggedCurrentNameFont, appearance.nameColour, appearance.nameFontHeight);
            cell->look().overColour = appearance.overColour;
            cell->look().selectedColour = appearance.selectedColour;
            cell->look().selectedOverColour = appearance.selectedOverColour;
            cell->getRenameLabel().setColour(juce::TextEditor::focusedOutlineColourId,
                                             juce::Colour(appearance.renameOutlineColour));
            // These are the list's own rename rules; an item with hasRenameSettings overrides them
            // in the loop below, so this must come first.
            cell->options().renameAllowed = behaviour.renameAllowed;
            cell->getRenameLabel().setRestriction(behaviour.renameMaxLength, behaviour.renameAllowedCharacters);
            content.addAndMakeVisible(cell);
        }

    // The grid is a full rectangle and can hold more cells than items: 10 items in 4 rows make 12
    // cells. The surplus ones get the id -1, while the cell of a null item is left as it was
    // built.
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        const auto* item = i < items.size() ? items[i] : nullptr;
        if (i >= items.size())
        {
            cell->setId(-1);
            continue;
        }
        if (item == nullptr)
            continue;
        cell->setTexts(item->number, item->name);
        cell->setId(item->id);
        cell->setFlagged(item->flagged);
        cell->setTooltip(item->tooltip);
        cell->setMarkShown(item->showMark);
        auto& options = cell->options();
        options.dragAndDrop = item->dragAndDrop;
        options.plainDropAllowed = item->plainDropAllowed;
        options.shiftDropAllowed = item->shiftDropAllowed;
        options.commandDropAllowed = item->commandDropAllowed;
        options.insertMarkers = item->insertMarkers;
        options.acceptsFileDrops = item->acceptsFileDrops;
        if (item->hasRenameSettings)
        {
            options.renameAllowed = item->renameAllowed;
            cell->getRenameLabel().setRestriction(item->renameMaxLength, item->renameAllowedCharacters);
        }
        auto& look = cell->look();
        if (item->hasCustomBackground)
        {
            look.hasCustomBackground = true;
            look.customBackgroundColour = item->customBackgroundColour;
        }
        look.hasNumberTag = item->hasNumberTag;
        look.numberTagColour = item->numberTagColour;
        // The colour is stored twice: customNameColour is what rebuildCells reads back, and
        // nameColour replaces the list's general colour for this cell.
        if (item->hasNameColour)
        {
            look.hasCustomNameColour = true;
            look.customNameColour = item->nameColour;
            look.nameColour = item->nameColour;
            cell->updateRenameLabelFont();
        }
        cell->repaint();
    }

    // The old scroll position and range anchor refer to cells that are gone, so both start again
    // from the first cell.
    viewport.setViewPosition(0, 0);
    anchorIndex = 0;
    justSelected = false;
    // JUCE expects a component to be showing when it asks for the focus.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

// Sets rows and columns for the given number of cells and sizes content to match. It creates no
// cells itself; createCells does so from the two members right after.
void QvsScrollableListCtrl::layoutGrid(int width, int height, int cellCount)
{
    rows = columns = 0;
    switch (layoutMode)
    {
    case fixedRows:
        rows = juce::jmax(0, fixedCount);
        columns = ceilDiv(cellCount, rows);
        break;
    case fixedColumns:
        columns = juce::jmax(0, fixedCount);
        rows = ceilDiv(cellCount, columns);
        break;
    // As many whole rows as fit, but at least one: a viewport 218 high with a bar of 18 and cells
    // of 20 gives 200 / 20 = 10 rows.
    case fillHeight:
        // Room is always left for the horizontal scroll bar.
        rows = height > 0
                   ? juce::jmax(1, juce::jmax(0, viewport.getHeight() - viewport.getScrollBarThickness()) / height)
                   : 0;
        columns = ceilDiv(cellCount, rows);
        break;
    default:
        break;
    }
    // One zero makes both zero, so no code meets a grid with rows but no columns. An unknown mode,
    // no items or a fixed count of zero all end here, and createCells then builds nothing.
    if (rows == 0 || columns == 0)
        rows = columns = 0;
    content.setBounds(0, 0, width * columns, height * rows);
    viewport.getHorizontalScrollBar().setWantsKeyboardFocus(false);
    viewport.getVerticalScrollBar().setWantsKeyboardFocus(false);
}

// Only stores the choice; the cells keep their places until createCells runs again.
void QvsScrollableListCtrl::setLayout(int32_t mode, int32_t count)
{
    layoutMode = mode;
    fixedCount = count;
    repaint();
}

// Works out the rows for a given number of cells without touching the present grid, so it can be
// asked before createCells. In the fill mode it uses the height of the last build.
int QvsScrollableListCtrl::getRowsPerColumn(int cellCount) const
{
    if (layoutMode == fixedRows)
        return juce::jmax(0, fixedCount);
    if (layoutMode == fixedColumns)
        return ceilDiv(cellCount, fixedCount);
    // Guards the division below against a cell height of zero.
    const int h = cellHeight > 0 ? cellHeight : 1;
    return juce::jmax(1, juce::jmax(0, viewport.getHeight() - viewport.getScrollBarThickness()) / h);
}

int QvsScrollableListCtrl::getColumnCount(int cellCount) const
{
    if (layoutMode == fixedColumns)
        return juce::jmax(0, fixedCount);
    return ceilDiv(cellCount, getRowsPerColumn(cellCount));
}

// An index of -1 addresses all cells. With exclusive the others are cleared, without it they keep
// their state: selecting 3 while 1 is selected leaves 3 alone or both 1 and 3. The event is posted
// once, after the whole loop, and also when nothing has changed.
void QvsScrollableListCtrl::setCellSelected(int index, bool select, bool exclusive, bool notify)
{
    for (auto* cell : cells)
    {
        const bool target = index == -1 || cell->getIndex() == index;
        bool wanted = cell->isSelected();
        if (target)
            wanted = select;
        else if (exclusive)
            wanted = false;
        cell->setSelected(wanted);
    }
    if (notify)
        post(eventSelectionChanged);
}

void QvsScrollableListCtrl::selectAllUsedCells()
{
    // This also deselects empty cells, so the result does not depend on the earlier selection.
    for (auto* cell : cells)
        cell->setSelected(! cell->isEmpty());
    post(eventSelectionChanged);
}

void QvsScrollableListCtrl::getSelectedCells(juce::Array<ScrollableListCell*>& out) const
{
    // Adds to the array without clearing it, in index order.
    for (auto* cell : cells)
        if (cell->isSelected())
            out.add(cell);
}

// Marks the cell with this id as current. If several share the id, the first one wins; if none has
// it, the old mark is removed and the view stays where it is.
void QvsScrollableListCtrl::setCurrentNumber(int id)
{
    currentId = id;
    ScrollableListCell* found = nullptr;
    for (auto* cell : cells)
    {
        const bool isCurrent = found == nullptr && cell->getId() == id;
        if (isCurrent)
            found = cell;
        cell->setCurrent(isCurrent);
    }
    if (found != nullptr)
        scrollIntoView(found);
}

// Keeps the font for cells built later and hands it to the present ones; null gives a default
// font. Column widths are measured in createCells, so this call does not adjust them itself.
void QvsScrollableListCtrl::setCellFont(const juce::Font* font, juce::uint32 colour, float height)
{
    appearance.numberFont = font != nullptr ? *font : juce::Font();
    appearance.numberColour = colour;
    appearance.numberFontHeight = height;
    for (auto* cell : cells)
        cell->setNumberFont(&appearance.numberFont, colour, height);
}

void QvsScrollableListCtrl::setNameFonts(const juce::Font* normal, const juce::Font* current, const juce::Font* flagged,
                                         const juce::Font* flaggedCurrent, juce::uint32 colour, float height)
{
    auto copy = [](const juce::Font* f) { return f != nullptr ? *f : juce::Font(); };
    appearance.nameFont = copy(normal);
    appearance.currentNameFont = copy(current);
    appearance.flaggedNameFont = copy(flagged);
    appearance.flaggedCurrentNameFont = copy(flaggedCurrent);
    appearance.nameColour = colour;
    appearance.nameFontHeight = height;
    for (auto* cell : cells)
        cell->setNameFonts(&appearance.nameFont, &appearance.currentNameFont, &appearance.flaggedNameFont,
                           &appearance.flaggedCurrentNameFont, colour, height);
}

// The appearance copy serves later builds; the loop brings the cells that already exist up to
// date.
void QvsScrollableListCtrl::setCellColours(juce::uint32 over, juce::uint32 selectedFill, juce::uint32 selectedOver)
{
    appearance.overColour = over;
    appearance.selectedColour = selectedFill;
    appearance.selectedOverColour = selectedOver;
    for (auto* cell : cells)
    {
        auto& look = cell->look();
        look.overColour = over;
        look.selectedColour = selectedFill;
        look.selectedOverColour = selectedOver;
        cell->repaint();
    }
}

void QvsScrollableListCtrl::reserveScrollBarSpace()
{
    if (viewport.getScrollBarThickness() == 18)
        return;
    // The fill mode subtracts this thickness from the height, so a change can alter the number of
    // rows at the next build.
    viewport.setScrollBarThickness(18);
}

void QvsScrollableListCtrl::enablementChanged()
{
    for (auto* cell : cells)
        cell->setEnabled(isEnabled());
}

void QvsScrollableListCtrl::paint(juce::Graphics& g)
{
    if (appearance.backgroundFill)
        g.fillAll(juce::Colour(appearance.backgroundColour));
    // The text depends on there being no cells at all, not on the cells being empty.
    if (cells.isEmpty() && appearance.emptyText.isNotEmpty())
    {
        g.setColour(juce::Colour(appearance.emptyTextColour));
        g.setFont(appearance.emptyTextFont);
        g.drawText(appearance.emptyText, getLocalBounds(), juce::Justification::centred, false);
    }
}

void QvsScrollableListCtrl::resized()
{
    viewport.setBounds(getLocalBounds());
}

void QvsScrollableListCtrl::moved()
{
    viewport.setBounds(getLocalBounds());
}

void QvsScrollableListCtrl::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    for (auto* cell : cells)
    {
        cell->setScaleFactor(scaleFactor);
        cell->applyScale(apply);
    }
}

int QvsScrollableListCtrl::selectedCount() const
{
    int n = 0;
    for (auto* cell : cells)
        n += cell->isSelected() ? 1 : 0;
    return n;
}

// The selected cell with the lowest index, or null. Keyboard moves start from it, even when
// several cells are selected.
ScrollableListCell* QvsScrollableListCtrl::firstSelected() const
{
    for (auto* cell : cells)
        if (cell->isSelected())
            return cell;
    return nullptr;
}

void QvsScrollableListCtrl::deselectAll()
{
    for (auto* cell : cells)
        cell->setSelected(false);
}

void QvsScrollableListCtrl::cellEvent(ScrollableListCell* cell, ScrollableListCell::Event event, bool mark)
{
    // This also stops a null cell, so the handlers below may use the pointer directly.
    if (! cells.contains(cell))
        return;
    switch (event)
    {
    case ScrollableListCell::pressed:
        cellPressed(cell, mark);
        break;
    case ScrollableListCell::released:
        cellReleased(cell, mark);
        break;
    case ScrollableListCell::activated:
        cellActivated(cell);
        break;
    case ScrollableListCell::filesDroppedOn:
        cellFilesDropped(cell);
        break;
    case ScrollableListCell::nameCommitted:
        cellNameCommitted(cell);
        break;
    case ScrollableListCell::popupPressed:
        cellPopupPressed(cell);
        break;
    case ScrollableListCell::popupReleased:
        cellPopupReleased(cell);
        break;
    case ScrollableListCell::textsTooWide:
        // With autoRebuild on, this deletes the very cell that reported, so it must not be used
        // after this call.
        rebuildCells();
        break;
    default:
        break;
    }
}

// First half of a click. In multiple selection a press on an unselected cell selects it at once,
// while a press on one of several selected cells changes nothing, so that the whole group can
// still be dragged. cellReleased settles the cases left open here.
void QvsScrollableListCtrl::cellPressed(ScrollableListCell* cell, bool markHit)
{
    if (cell == nullptr || ! cells.contains(cell))
        return;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const int i = cell->getIndex();
    // State and count are taken before any change, since the decisions below are about the
    // selection as the user saw it.
    const bool s = cell->isSelected();
    const int count = selectedCount();
    // Remembered for cellReleased, which compares it with the cell let go, and for
    // startDragOfSelection, which takes it as the grabbed cell.
    pressedIndex = i;
    pressModifiers = mods;
    if (behaviour.multiSelect)
    {
        // Shift and Command also choose what a drag does, so they change the
        // selection only when the press ends as a click.
        if (mods.isShiftDown() || mods.isCommandDown())
            return;
        if (s)
        {
            if (count < 2)
                post(eventPressed);
        }
        else
        {
            deselectAll();
            setCellSelected(i, true, false, true);
            // Tells the release that this very click made the selection, so it is not taken for a
            // second click that asks to rename.
            justSelected = true;
            anchorIndex = i;
        }
        return;
    }
    // In single selection a press on the selected cell posts nothing, whether or not it hits the
    // mark.
    if (s)
        return;
    deselectAll();
    cell->setSelected(true);
    justSelected = true;
    post(markHit && behaviour.markActivates ? eventMarkActivated : eventPressed);
}

// Second half of a click, used only with multiple selection. It applies the Shift and Command
// changes held back by the press, or reduces a group to the clicked cell, or asks for a rename.
void QvsScrollableListCtrl::cellReleased(ScrollableListCell* cell, bool markHit)
{
    if (cell == nullptr || ! cells.contains(cell) || ! behaviour.multiSelect)
        return;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    const int i = cell->getIndex();
    const bool s = cell->isSelected();
    const int count = selectedCount();
    // Copied and cleared at once, so that an early return cannot leave the flag set for the next
    // click.
    const bool pressSelected = justSelected;
    justSelected = false;
    // The modifiers held at the press count, not those at the release. startDragOfSelection sets
    // pressedIndex to -1, so a release after a drag does not pass this test.
    if (i == pressedIndex && (pressModifiers.isShiftDown() || pressModifiers.isCommandDown()))
    {
        pressedIndex = -1;
        if (pressModifiers.isShiftDown())
        {
            // The anchor may lie beyond the end of the grid, where the loop below would read a
            // null cell.
            if (anchorIndex >= cells.size())
                anchorIndex = 0;
            // Shift alone replaces the selection with the range, Shift with Command adds the range
            // to it. With the anchor at 2, a click on 5 selects 2 to 5; the anchor stays, so a
            // following Shift click on 1 selects 1 to 2.
            if (! pressModifiers.isCommandDown())
                deselectAll();
            for (int k = juce::jmin(i, anchorIndex); k <= juce::jmax(i, anchorIndex); ++k)
                cells[k]->setSelected(true);
        }
        else
        {
            // Command flips this one cell. The anchor follows only when the cell was added, not
            // when it was removed.
            setCellSelected(i, ! s, false, false);
            if (! s)
                anchorIndex = i;
        }
        post(eventSelectionChanged);
        return;
    }
    pressedIndex = -1;
    if (mods.isShiftDown() || mods.isCommandDown())
        return;
    // The order decides: a hit on an activating mark comes first, then a plain click in a group,
    // which leaves only the clicked cell. A rename is asked for only if the cell was already the
    // sole selected one before the press, so the first click selects and a later one renames.
    if (markHit && behaviour.markActivates)
        post(eventMarkActivated);
    else if (count > 1 && s)
    {
        deselectAll();
        setCellSelected(i, true, false, true);
        anchorIndex = i;
    }
    else if (count == 1 && s && ! pressSelected && cell->getOptions().renameAllowed)
        post(eventRenameAsked);
}

void QvsScrollableListCtrl::cellActivated(ScrollableListCell*)
{
    post(eventActivated);
}

void QvsScrollableListCtrl::cellFilesDropped(ScrollableListCell* cell)
{
    // Set before posting, so that the owner can tell which cell received the files.
    dropIndex = cell->getIndex();
    post(eventFilesOnCell);
    clearDropHighlights();
}

void QvsScrollableListCtrl::cellNameCommitted(ScrollableListCell*)
{
    events.send(eventRenamed);
}

void QvsScrollableListCtrl::cellPopupPressed(ScrollableListCell* cell)
{
    // A popup press inside the selection keeps it, so the menu can apply to the whole group;
    // elsewhere the cell under the pointer becomes the only selected one.
    if (! cell->isSelected())
        setCellSelected(cell->getIndex(), true, true, true);
}

void QvsScrollableListCtrl::cellPopupReleased(ScrollableListCell*)
{
    post(eventPopup);
}

// Returning false hands the key on to the parent component. That happens when the list is disabled
// or the key has nothing to act on, such as Return without exactly one selected cell.
bool QvsScrollableListCtrl::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    const int count = selectedCount();
    // Taken before the move, to be compared below with the cell the move arrives at.
    auto* first = firstSelected();
    const auto code = key.getKeyCode();
    const bool command = key.getModifiers().isCommandDown();
    if (code == juce::KeyPress::returnKey)
    {
        if (count != 1)
            return false;
        cellActivated(first);
        return true;
    }
    if (code == juce::KeyPress::spaceKey)
    {
        if (count < 1 || ! behaviour.spaceActivates)
            return false;
        post(eventMarkActivated);
        return true;
    }
    if ((code == 'A' || code == 'a') && command)
    {
        if (! behaviour.multiSelect)
            return false;
        selectAllUsedCells();
        return true;
    }
    ScrollableListCell* moved = nullptr;
    // Up and Down work with or without Command, while Left and Right with Command are passed on.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        moved = moveSelectionVertically(code == juce::KeyPress::downKey);
    else if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && ! command)
        moved = moveSelectionHorizontally(code == juce::KeyPress::rightKey);
    else
        return false;
    // An arrow that ends on the cell it started from does not activate it again.
    if (behaviour.activateOnMove && moved != nullptr && moved != first)
        cellActivated(moved);
    return true;
}

// Last step of both arrow moves: turns a row and column into a cell, selects it alone and scrolls
// to it. The row must already lie within the grid; only the column is limited here.
ScrollableListCell* QvsScrollableListCtrl::landOn(int row, int column, ScrollableListCell* start)
{
    // With 4 rows, Up from the very first cell arrives as row 3, column -1, is limited to column 0
    // and lands on index 3.
    column = juce::jlimit(0, columns - 1, column);
    const int target = row + rows * column;
    if (target >= cells.size())
        return start;
    auto* cell = cells[target];
    // An empty cell is returned but not selected.
    if (cell->isEmpty())
        return cell;
    setCellSelected(cell->getIndex(), true, true, true);
    scrollIntoView(cell);
    return cell;
}

ScrollableListCell* QvsScrollableListCtrl::moveSelectionVertically(bool down)
{
    // Without a grid the column limits in landOn would be 0 and -1.
    if (rows == 0 || columns == 0)
        return nullptr;
    auto* first = firstSelected();
    ScrollableListCell* start = nullptr;
    int row = 0, column = 0;
    if (first != nullptr && ! first->isEmpty())
    {
        start = first;
        row = first->getRow() + (down ? 1 : -1);
        column = first->getColumn();
    }
    else if (juce::isPositiveAndBelow(currentId, cells.size()))
    {
        start = cells[currentId];
        row = start->getRow();
        column = start->getColumn();
    }
    // Leaving a column at one end continues in the next one: with 4 rows, Down from index 3
    // becomes row 0 of column 1, which is index 4. A step past the first or last column is left to
    // landOn.
    if (row < 0)
    {
        row = rows - 1;
        --column;
    }
    else if (row >= rows)
    {
        row = 0;
        ++column;
    }
    return landOn(row, column, start);
}

ScrollableListCell* QvsScrollableListCtrl::moveSelectionHorizontally(bool right)
{
    if (rows == 0 || columns == 0)
        return nullptr;
    auto* first = firstSelected();
    ScrollableListCell* start = nullptr;
    int row = 0, column = 0;
    if (first != nullptr && ! first->isEmpty())
    {
        start = first;
        row = first->getRow();
        column = first->getColumn() + (right ? 1 : -1);
    }
    else
    {
        // With nothing usable selected, the move begins at the current cell, or at the first one,
        // and takes no step: the first key press selects that cell itself.
        for (auto* cell : cells)
            if (cell->isCurrent())
            {
                start = cell;
                break;
            }
        if (start == nullptr)
            start = cells[0];
        row = start->getRow();
        column = start->getColumn();
    }
    return landOn(row, column, start);
}

// Moves the view by the least amount that shows the cell, treating each axis on its own, and
// leaves it alone if the cell is already visible.
void QvsScrollableListCtrl::scrollIntoView(const ScrollableListCell* cell)
{
    if (cell == nullptr)
        return;
    const auto view = viewport.getViewArea();
    // Origins are the negated view position, that is, where content lies relative to the viewport.
    int x0 = -view.getX(), y0 = -view.getY();
    // A cell before the visible part is aligned with its near edge, one beyond it with the far
    // edge. For a view 100 wide at 0 and a cell from 120 to 170, the origin becomes 0 + 100 - 170
    // = -70, so the view moves to 70. A cell larger than the view that begins inside or beyond it
    // does not move the view.
    const auto place = [](int origin, int start, int size, int visible)
    {
        const int begin = start + origin;
        if (begin < 0)
            return -start;
        if (begin + size <= visible || size > visible)
            return origin;
        return origin + visible - (begin + size);
    };
    const auto b = cell->getBounds();
    const int nx = place(x0, b.getX(), b.getWidth(), view.getWidth());
    const int ny = place(y0, b.getY(), b.getHeight(), view.getHeight());
    if (nx != x0 || ny != y0)
        viewport.setViewPosition(-nx, -ny);
}

// Reads the cells back into items and builds the grid anew, so that column widths are measured
// from the present texts. It does nothing unless autoRebuild is on. A cell property that should
// survive this must be copied in the loop here and applied again in createCells.
void QvsScrollableListCtrl::rebuildCells()
{
    if (! behaviour.autoRebuild)
        return;
    auto* first = firstSelected();
    const bool hadSelection = first != nullptr;
    // Copied now because createCells deletes the cell that first points to.
    const int selectedId = hadSelection ? first->getId() : 0;

    // Owns the items until the method returns; the second array only lends their pointers to
    // createCells.
    juce::OwnedArray<ScrollableListItem> items;
    juce::Array<const ScrollableListItem*> pointers;
    for (auto* cell : cells)
    {
        const auto& look = cell->getLook();
        const auto& options = cell->getOptions();
        auto* item = items.add(new ScrollableListItem());
        item->number = cell->getNumberText();
        item->name = cell->getNameText();
        item->tooltip = cell->getTooltip();
        item->id = cell->getId();
        item->flagged = cell->isFlagged();
        item->showMark = cell->isMarkShown();
        item->dragAndDrop = options.dragAndDrop;
        item->plainDropAllowed = options.plainDropAllowed;
        item->shiftDropAllowed = options.shiftDropAllowed;
        item->commandDropAllowed = options.commandDropAllowed;
        item->insertMarkers = options.insertMarkers;
        item->acceptsFileDrops = options.acceptsFileDrops;
        item->hasCustomBackground = look.hasCustomBackground;
        item->customBackgroundColour = look.customBackgroundColour;
        item->hasNumberTag = look.hasNumberTag;
        item->numberTagColour = look.numberTagColour;
        item->hasNameColour = look.hasCustomNameColour;
        item->nameColour = look.customNameColour;
        // Set for all items, so that each cell keeps its present rename rules instead of falling
        // back to the list's.
        item->hasRenameSettings = true;
        item->renameAllowed = options.renameAllowed;
        item->renameMaxLength = cell->getRenameLabel().getMaxLength();
        item->renameAllowedCharacters = cell->getRenameLabel().getAllowedCharacters();
        pointers.add(item);
    }
    createCells(pointers);
    if (! hadSelection)
        return;
    for (auto* cell : cells)
        cell->setSelected(selectedId == -1 || cell->getIndex() == selectedId);
    scrollIntoView(firstSelected());
}

// An enclosing container lets a drag reach components outside the list; the list serves as its own
// when told to or when there is none around it.
juce::DragAndDropContainer* QvsScrollableListCtrl::dragContainer()
{
    if (behaviour.useOwnDragContainer)
        return this;
    if (auto* enclosing = juce::DragAndDropContainer::findParentDragContainerFor(this))
        return enclosing;
    return this;
}

// Returns false only when dragging is switched off. True can also mean that a drag is already
// running or that there was nothing to carry.
bool QvsScrollableListCtrl::startDragOfSelection()
{
    if (! behaviour.dragEnabled)
        return false;
    auto* container = dragContainer();
    // A running drag keeps its indices and drop data; going on would reset them halfway.
    if (container->isDragAndDropActive())
        return true;
    // A press on a cell outside the selection drags that cell alone, as a
    // plain press would have chosen it, whatever key was held.
    auto* pressed = cells[pressedIndex];
    // Ends the click: cellReleased can no longer match this press and so does not apply its Shift
    // or Command change.
    pressedIndex = -1;
    if (pressed != nullptr && behaviour.multiSelect && ! pressed->isSelected())
    {
        setCellSelected(pressed->getIndex(), true, true, true);
        anchorIndex = pressed->getIndex();
    }
    // Clears what the last drag or drop left behind before the new selection is recorded.
    dragIndices.clear();
    dropIndex = -1;
    dropGrabPosition = 0;
    dropPosition = 0;
    externalDragSource = nullptr;
    dragIsInternal = true;
    juce::Array<ScrollableListCell*> dragged;
    getSelectedCells(dragged);
    // Indices are stored in cell order, whatever order the user selected them in; grabPositionOf
    // counts within this list.
    for (auto* cell : dragged)
        dragIndices.add(cell->getIndex());
    if (dragged.isEmpty())
        return true;
    // The pressed cell is the drag source where possible, because cellsDropped works out the grab
    // position from the source.
    auto* source = dragged.contains(pressed) ? pressed : dragged.getFirst();
    // The picture shows every cell the drag carries, where it lies in the
    // grid, and keeps the point pressed under the pointer.
    juce::Rectangle<int> area;
    // The first cell replaces the empty rectangle, and later ones extend it.
    for (auto* cell : dragged)
        area = area.isEmpty() ? cell->getBounds() : area.getUnion(cell->getBounds());
    // Cleared to transparent, so gaps between cells that are not neighbours stay see-through.
    juce::Image picture(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        // The inner block ends the Graphics object before the picture's pixels are changed below.
        juce::Graphics g(picture);
        for (auto* cell : dragged)
            g.drawImageAt(cell->createComponentSnapshot(cell->getLocalBounds(), true, 1.0f), cell->getX() - area.getX(),
                          cell->getY() - area.getY());
    }
    picture.multiplyAllAlphas(0.6f);
    // The pointer's place within the picture, whose negative is where the picture's corner goes. A
    // press at (10, 5) in a cell at (0, 40), with the picture starting at (0, 20), gives (10, 25)
    // and so an offset of (-10, -25).
    const auto pressedAt = source->getMouseXYRelative() + source->getPosition() - area.getPosition();
    const auto offset = -pressedAt;
    container->startDragging(behaviour.dragDescription, source, juce::ScaledImage(picture), false, &offset);
    return true;
}

// Highlights the run of cells that a drop of several would cover, beginning at the given cell.
void QvsScrollableListCtrl::showDropTargets(ScrollableListCell* cell, int count, bool show)
{
    if (! show)
    {
        clearDropHighlights();
        return;
    }
    if (cell == nullptr || count <= 1)
        return;
    const int start = cell->getIndex();
    // A run that does not fit changes nothing: in a grid of 12, three cells from index 10 would
    // need 13.
    if (start + count > cells.size())
        return;
    for (auto* c : cells)
        c->setDropHighlight(c->getIndex() >= start && c->getIndex() < start + count);
}

// The place of the grabbed cell among those dragged: with 2, 5 and 7 dragged, cell 5 gives 1. A
// null or unlisted cell gives 0.
int32_t QvsScrollableListCtrl::grabPositionOf(const ScrollableListCell* grabbed) const
{
    return grabbed != nullptr ? juce::jmax(0, dragIndices.indexOf(grabbed->getIndex())) : 0;
}

void QvsScrollableListCtrl::clearDropHighlights()
{
    for (auto* c : cells)
        c->setDropHighlight(false);
}

// Records a drop and then posts the event that matches its kind. The owner learns from
// dragIsInternal which data apply: dragIndices and the positions for cells of this list,
// externalDragSource for anything else.
void QvsScrollableListCtrl::cellsDropped(ScrollableListCell* target, juce::Component* source, int kind, int position)
{
    if (! behaviour.dragEnabled || target == nullptr || source == nullptr)
        return;
    dropIndex = target->getIndex();
    dropGrabPosition = 0;
    auto* sourceCell = dynamic_cast<ScrollableListCell*>(source);
    // A cell of another list counts as external, so having the right type is not enough.
    if (sourceCell != nullptr && sourceCell->findList() == this)
    {
        dragIsInternal = true;
        dropPosition = position;
        dropGrabPosition = grabPositionOf(sourceCell);
    }
    else
    {
        dragIsInternal = false;
        // Indices from an earlier drag would otherwise seem to belong to this drop.
        dragIndices.clear();
        externalDragSource = source;
    }
    // Kind 3 is the plain drop and 2 the one with Shift; any other value counts as the Command
    // drop.
    post(kind == 3 ? eventPlainDrop : kind == 2 ? eventShiftDrop : eventCommandDrop);
    clearDropHighlights();
}

// Called repeatedly during a drag. Scrolling begins only after the pointer has moved sideways by
// more than a third of a cell, so a drag that has just started near an edge does not shift the
// list at once.
void QvsScrollableListCtrl::autoScrollForDrag(ScrollableListCell*, juce::Point<int>, bool fast)
{
    // The pointer is read from the desktop and converted to the list's coordinates; the cell and
    // point passed in are not used.
    const auto p =
        getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    const auto t = getMilliClock();
    // A cell width of 90 allows steps of up to 90 when fast and 18 otherwise.
    const int maxSpeed = fast ? cellWidth : cellWidth / 5;
    // A pause between calls counts as a new drag and starts the phases again. lastTime is renewed
    // on each call, so a steady drag is not interrupted.
    if (hasElapsed(t, autoScroll.lastTime, 1000))
        autoScroll.phase = AutoScroll::waitingForStart;
    autoScroll.lastTime = t;
    autoScroll.lastX = p.x;
    autoScroll.lastY = p.y;
    switch (autoScroll.phase)
    {
    case AutoScroll::waitingForStart:
        autoScroll.startX = p.x;
        autoScroll.startY = p.y;
        autoScroll.phase = AutoScroll::started;
        break;
    case AutoScroll::started:
        // Measured from the point saved in the waiting phase, and only horizontally: with a width
        // of 90 the pointer must be more than 30 away.
        if (std::abs(autoScroll.startX - p.x) > cellWidth / 3)
            autoScroll.phase = AutoScroll::scrolling;
        break;
    default:
        viewport.autoScroll(p.x, p.y, cellWidth / 3, maxSpeed);
        break;
    }
}

bool QvsScrollableListCtrl::isInterestedInFileDrag(const juce::StringArray& files)
{
    // A disabled list can still accept files if hearsDropsWhileDisabled is set, but dragEnabled is
    // needed in either case.
    return (isEnabled() || behaviour.hearsDropsWhileDisabled) && behaviour.dragEnabled && ! files.isEmpty();
}

void QvsScrollableListCtrl::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
        return;
    droppedFiles = files;
    // The -1 tells the owner that the files fell on the list itself and not on a cell, unlike the
    // index stored by cellFilesDropped.
    dropIndex = -1;
    externalDragSource = nullptr;
    post(eventFilesOnList);
}
