#pragma once

#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

class QvsScrollableListCtrl;

// A label that shows itself only while its editor is open: the in-place
// rename of a cell.
class AutoVisibleLabel : public juce::Label
{
public:
    // The editor takes at most maxLength characters (0: any) of the allowed ones (empty: any).
    void setRestriction(int32_t length, const juce::String& characters)
    {
        maxLength = length;
        allowedCharacters = characters;
    }
    int32_t getMaxLength() const { return maxLength; }
    const juce::String& getAllowedCharacters() const { return allowedCharacters; }

protected:
    void editorShown(juce::TextEditor*) override;
    void editorAboutToBeHidden(juce::TextEditor*) override;

private:
    int32_t maxLength = 0;
    juce::String allowedCharacters;
};

// One cell of a scrollable list: a number and a name, drawn with the looks
// of its state. It reports mouse, key, file-drop and rename actions to its
// list at once and takes cells dragged from this or another list.
class ScrollableListCell : public juce::Component,
                           public QVSResizableComponent,
                           public juce::SettableTooltipClient,
                           public juce::DragAndDropTarget,
                           public juce::FileDragAndDropTarget,
                           public juce::Label::Listener
{
public:
    enum Event
    {
        pressed = 1,
        released = 2,
        activated = 3,
        filesDroppedOn = 4,
        nameCommitted = 5,
        popupPressed = 6,
        popupReleased = 7,
        textsTooWide = 8
    };

    ScrollableListCell();
    ~ScrollableListCell() override;

    // The list's ear: the action and whether it hit the mark column. A quick
    // click's press and release arrive in one turn of the message loop, so
    // each is heard in the call that made it, never folded into the next.
    void setEventCallback(std::function<void(Event, bool inMark)> callback) { onEvent = std::move(callback); }
    // The last action, as the list heard it.
    Event getLastEvent() const { return lastEvent; }

    void setTexts(const juce::String& number, const juce::String& name);
    void setNumberFont(const juce::Font* font, juce::uint32 colour, float height);
    void setNameFonts(const juce::Font* normal, const juce::Font* current, const juce::Font* flagged,
                      const juce::Font* flaggedCurrent, juce::uint32 colour, float height);
    void updateRenameLabelFont();
    void updateDropPosition();

    bool isEmpty() const { return number.isEmpty() && name.isEmpty(); }
    // Drop kind for the modifiers and this cell's permissions: 3 plain,
    // 2 Shift, 1 Command, 0 none allowed.
    int dropKind(juce::ModifierKeys mods) const;
    // The width the two texts need in this cell's fonts.
    int neededWidth() const;
    QvsScrollableListCtrl* findList() const;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    void resized() override;

    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragMove(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;

    bool isInterestedInFileDrag(const juce::StringArray&) override;
    void fileDragEnter(const juce::StringArray&, int, int) override;
    void fileDragMove(const juce::StringArray&, int, int) override;
    void fileDragExit(const juce::StringArray&) override;
    void filesDropped(const juce::StringArray&, int, int) override;

    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    void labelTextChanged(juce::Label*) override;
    // The tooltip set, or else the whole name when the cell shows it cut.
    juce::String getTooltip() override;
    // The name as the cell draws it: cut with an ellipsis when it is too long.
    juce::String getShownName() const;

    // Fonts, colours and the mark as the list and the entry give them.
    struct Look
    {
        juce::Image markImage;
        int32_t markColumnWidth = 0;
        juce::uint32 overColour = 0;
        juce::uint32 selectedColour = 0, selectedOverColour = 0;
        bool hasCustomBackground = false;
        juce::uint32 customBackgroundColour = 0;
        bool hasNumberTag = false;
        juce::uint32 numberTagColour = 0;
        bool hasCustomNameColour = false;
        juce::uint32 customNameColour = 0;
        juce::Font numberFont;
        float numberHeight = 12.0f;
        juce::uint32 numberColour = 0xFF000000;
        juce::Font nameFont, currentNameFont, flaggedNameFont, flaggedCurrentNameFont;
        float nameHeight = 12.0f;
        juce::uint32 nameColour = 0xFF000000;
        float nameMinimumHorizontalScale = 0.7f;
        // A name too long for the cell is cut with an ellipsis rather than
        // squeezed, and shown whole in the tooltip.
        bool elideName = false;
    };
    // What the entry lets the user do with the cell.
    struct Options
    {
        bool dragAndDrop = true;
        bool acceptsFileDrops = true;
        bool plainDropAllowed = true, shiftDropAllowed = true, commandDropAllowed = true;
        bool insertMarkers = false;
        bool renameAllowed = false;
    };
    const Look& getLook() const { return cellLook; }
    Look& look() { return cellLook; }
    const Options& getOptions() const { return cellOptions; }
    Options& options() { return cellOptions; }

    // Where the list put the cell: its row and column, and its place in column order.
    void setPlace(int32_t newRow, int32_t newColumn, int32_t newIndex)
    {
        row = newRow;
        column = newColumn;
        index = newIndex;
    }
    int32_t getRow() const { return row; }
    int32_t getColumn() const { return column; }
    int32_t getIndex() const { return index; }
    // The owner's id of the entry shown; -1 past the last entry.
    int32_t getId() const { return id; }
    void setId(int32_t newId) { id = newId; }
    // The texts setTexts gave, the name as the last rename left it.
    const juce::String& getNumberText() const { return number; }
    const juce::String& getNameText() const { return name; }

    // Each of these repaints the cell when the state changes.
    bool isSelected() const { return selected; }
    void setSelected(bool on) { setAndRepaint(selected, on); }
    bool isCurrent() const { return current; }
    void setCurrent(bool on) { setAndRepaint(current, on); }
    bool isMatched() const { return matched; }
    void setMatched(bool on) { setAndRepaint(matched, on); }
    bool isFlagged() const { return flagged; }
    void setFlagged(bool on) { setAndRepaint(flagged, on); }
    bool isMarkShown() const { return showMark; }
    void setMarkShown(bool on) { setAndRepaint(showMark, on); }
    bool isDropHighlighted() const { return dropHighlight; }
    void setDropHighlight(bool on) { setAndRepaint(dropHighlight, on); }

    // The files of the last drop on the cell.
    const juce::StringArray& getDroppedFiles() const { return droppedFiles; }
    // The in-place editor of the name.
    AutoVisibleLabel& getRenameLabel() { return renameLabel; }

private:
    void post(Event event, bool inMarkColumn);
    bool inMarkColumn(juce::Point<int> p) const;
    bool isUsable() const { return ! isEmpty() && isEnabled(); }
    void setAndRepaint(bool& state, bool on);
    // The face the name is drawn in, at its height, and the room it has.
    juce::Font currentNameFont() const;
    int nameRoom() const;

    int32_t row = 0, column = 0, index = 0;
    int32_t id = 0;
    juce::String number, name;
    Look cellLook;
    Options cellOptions;
    bool showMark = false;
    bool current = false;
    bool matched = false;
    bool flagged = false;
    bool mouseOver = false;
    bool selected = false;
    bool dropHighlight = false;
    int32_t dropPosition = 0;
    bool dragStarted = false;
    int32_t cursorKind = 0;
    juce::StringArray droppedFiles;
    AutoVisibleLabel renameLabel;

    bool pressWasPopup = false;
    Event lastEvent = pressed;
    std::function<void(Event, bool)> onEvent;

    JUCE_DECLARE_NON_COPYABLE(ScrollableListCell)
};
