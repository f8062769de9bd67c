#pragma once

#include "widgets/QVSResizableComponent.h"
#include "widgets/ScrollableListCell.h"
#include "widgets/ScrollableListItem.h"
#include "widgets/WidgetEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// A scrollable grid of equally sized cells, filled column by column: the
// preset list overlay, the preset manager's locations and the file browser.
// Every user action reaches the owner's callback as an event.
class QvsScrollableListCtrl : public juce::Component,
                              public juce::DragAndDropContainer,
                              public juce::FileDragAndDropTarget,
                              public QVSResizableComponent
{
public:
    enum LayoutMode
    {
        fillHeight = 0,   // rows from the visible height
        fixedColumns = 1, // fixedCount columns
        fixedRows = 2     // fixedCount rows
    };

    enum Event
    {
        eventPressed = 1,
        eventActivated = 2,
        eventShiftDrop = 3,
        eventCommandDrop = 4,
        eventPlainDrop = 5,
        eventFilesOnCell = 6,
        eventFilesOnList = 7,
        eventRenameAsked = 8,
        eventRenamed = 9,
        eventPopup = 10,
        eventSelectionChanged = 11,
        eventMarkActivated = 12
    };

    QvsScrollableListCtrl();
    QvsScrollableListCtrl(int x, int y, int width, int height);
    ~QvsScrollableListCtrl() override;

    void createCells(const juce::Array<const ScrollableListItem*>& items);
    void layoutGrid(int width, int height, int cellCount);
    void setCellSelected(int index, bool select, bool exclusive, bool notify);
    void selectAllUsedCells();
    void getSelectedCells(juce::Array<ScrollableListCell*>& out) const;
    void setCurrentNumber(int id);
    // Scrolls so the cell is fully visible.
    void showCell(const ScrollableListCell* cell) { scrollIntoView(cell); }
    void setCellFont(const juce::Font* font, juce::uint32 colour, float height);
    void setNameFonts(const juce::Font* normal, const juce::Font* current, const juce::Font* flagged,
                      const juce::Font* flaggedCurrent, juce::uint32 colour, float height);
    void setCellColours(juce::uint32 over, juce::uint32 selectedFill, juce::uint32 selectedOver);
    void reserveScrollBarSpace();

    // Shorthand of the owners that only choose the grid's shape.
    void setLayout(int32_t mode, int32_t count);
    int32_t getLayoutMode() const { return layoutMode; }
    int32_t getRowCount() const { return fixedCount; }
    // Rows per column and columns for that many cells in the current mode.
    int getRowsPerColumn(int cellCount) const;
    int getColumnCount(int cellCount) const;

    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }
    // Hands over an event still on its way.
    void deliverPendingEvent() { events.deliverPending(); }
    ScrollableListCell* getCell(int index) const { return cells[index]; }
    juce::Viewport& getViewport() { return viewport; }

    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void moved() override;

    // Called by the cells.
    virtual void autoScrollForDrag(ScrollableListCell* cell, juce::Point<int> position, bool fast);
    virtual void showDropTargets(ScrollableListCell* cell, int count, bool show);
    virtual bool startDragOfSelection();
    virtual void cellsDropped(ScrollableListCell* target, juce::Component* source, int kind, int position);
    virtual void cellEntered(ScrollableListCell*) {}
    virtual void cellExited(ScrollableListCell*) {}
    void applyScale(bool apply) override;
    bool isInterestedInFileDrag(const juce::StringArray&) override;
    void fileDragEnter(const juce::StringArray&, int, int) override {}
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray&) override {}
    void filesDropped(const juce::StringArray&, int, int) override;
    virtual ScrollableListCell* moveSelectionHorizontally(bool right);
    virtual ScrollableListCell* moveSelectionVertically(bool down);
    virtual void cellPressed(ScrollableListCell* cell, bool markHit);
    virtual void cellReleased(ScrollableListCell* cell, bool markHit);
    virtual void cellFilesDropped(ScrollableListCell* cell);
    virtual void cellNameCommitted(ScrollableListCell* cell);
    virtual void cellPopupPressed(ScrollableListCell* cell);
    virtual void cellPopupReleased(ScrollableListCell* cell);
    virtual void cellActivated(ScrollableListCell* cell);
    virtual void rebuildCells();

    // What the skin and the owner choose: sizes, fonts, colours, the mark.
    struct Look
    {
        int32_t minCellWidth = 0, minCellHeight = 0;
        int32_t markColumnWidth = 0;
        // Above 0, every cell is this wide whatever it holds, and names too
        // long for it are cut with an ellipsis.
        int32_t fixedCellWidth = 0;
        // Room after the widest name; below 0, the width of a "W" in the name font.
        int32_t columnSpacer = -1;
        juce::Font numberFont;
        float numberFontHeight = 12.0f;
        juce::uint32 numberColour = 0xFF000000;
        juce::Font nameFont, currentNameFont, flaggedNameFont, flaggedCurrentNameFont;
        float nameFontHeight = 12.0f;
        juce::uint32 nameColour = 0xFF000000;
        juce::uint32 overColour = 0xFFADD8E6, selectedColour = 0xFF00008B, selectedOverColour = 0xFFEE82EE;
        juce::uint32 renameOutlineColour = 0;
        bool backgroundFill = false;
        juce::uint32 backgroundColour = 0xFFFFFFFF;
        juce::Image markImage;
        juce::Font emptyTextFont;
        juce::uint32 emptyTextColour = 0xFF808080;
        juce::String emptyText;
    };

    // What the owner allows: selection, renaming, dragging, activation.
    struct Options
    {
        bool dragEnabled = false;
        bool useOwnDragContainer = false;
        bool multiSelect = false;
        int32_t renameMaxLength = 0;
        juce::String renameAllowedCharacters;
        bool renameAllowed = false;
        bool autoRebuild = false;
        bool activateOnMove = false;
        juce::String dragDescription;
        juce::StringArray acceptedDragDescriptions;
        // A drop from outside (files, another list's rows) still reaches the
        // owner while the list is disabled, so it can say why it refuses it.
        bool hearsDropsWhileDisabled = false;
        bool spaceActivates = true;
        bool markActivates = false;
    };

    const Look& getLook() const { return appearance; }
    Look& look() { return appearance; }
    const Options& getOptions() const { return behaviour; }
    Options& options() { return behaviour; }

    const juce::OwnedArray<ScrollableListCell>& getCells() const { return cells; }
    int32_t getCellWidth() const { return cellWidth; }
    int32_t getCellHeight() const { return cellHeight; }
    int32_t getGridRows() const { return rows; }
    int32_t getGridColumns() const { return columns; }
    // The cursor a cell shows while dragging, by kind; null keeps the default.
    const juce::MouseCursor* getDragCursor(int kind) const { return dragCursors[kind].get(); }

    // The last drag: where it came from and where it landed (-1 nowhere).
    bool isDragInternal() const { return dragIsInternal; }
    const juce::Array<int32_t>& getDragIndices() const { return dragIndices; }
    // Names the cells a drag carries, as a drag started here would.
    void setDragIndices(const juce::Array<int32_t>& indices) { dragIndices = indices; }
    juce::Component* getExternalDragSource() const { return externalDragSource.getComponent(); }
    int32_t getDropIndex() const { return dropIndex; }
    // Where the cell the last drop was grabbed by stands among the dragged
    // ones: the drop lands that many places before its target.
    int32_t getDropGrabPosition() const { return dropGrabPosition; }
    // The same for a drag of this list's cells grabbed by that cell (0 when
    // it is not among them).
    int32_t grabPositionOf(const ScrollableListCell* grabbed) const;
    const juce::StringArray& getDroppedFiles() const { return droppedFiles; }

private:
    juce::OwnedArray<ScrollableListCell> cells;
    Look appearance;
    Options behaviour;
    int32_t currentId = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t layoutMode = fillHeight;
    int32_t fixedCount = 0;
    int32_t rows = 0, columns = 0;
    int32_t anchorIndex = 0;
    bool justSelected = false;
    // The cell under the last press and the keys held then; -1 once the
    // press ended as a click or a drag.
    int32_t pressedIndex = -1;
    juce::ModifierKeys pressModifiers;
    bool dragIsInternal = true;
    juce::Array<int32_t> dragIndices;
    juce::Component::SafePointer<juce::Component> externalDragSource;
    int32_t dropIndex = -1;
    int32_t dropGrabPosition = 0;
    int32_t dropPosition = 0;
    struct AutoScroll
    {
        int startX = 0, startY = 0;
        juce::uint32 lastTime = 0;
        int lastX = 0, lastY = 0;
        enum Phase
        {
            waitingForStart = 0,
            started = 1, // the drag must move a third of a cell first
            scrolling = 2
        };
        int phase = waitingForStart;
    } autoScroll;
    juce::StringArray droppedFiles;
    std::unique_ptr<juce::MouseCursor> dragCursors[3];

    void post(Event event);
    void cellEvent(ScrollableListCell* cell, ScrollableListCell::Event event, bool markHit);
    void deselectAll();
    int selectedCount() const;
    ScrollableListCell* firstSelected() const;
    void scrollIntoView(const ScrollableListCell* cell);
    void clearDropHighlights();
    // The cell at (row, column clamped), selected unless it is empty; start
    // when the place is past the last cell.
    ScrollableListCell* landOn(int row, int column, ScrollableListCell* start);
    juce::DragAndDropContainer* dragContainer();

    juce::Viewport viewport;
    juce::Component content;
    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE(QvsScrollableListCtrl)
};
