#pragma once

#include "editor/BlockProperty.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class ImageDepot;

// A square cell showing one effect block: its icon in the state the block is
// in, a border for mouse-over, selection and bypass, the X/Y badge and the
// CPU warning. It drags its block to other cells and takes their drags; what
// a drop means is the subclass's.
class BlockComponent : public juce::Button, public juce::DragAndDropTarget, public QVSResizableComponent
{
public:
    // blockArea is in the owner's coordinates; the cell is that area grown by
    // margin on every side, room for the border.
    BlockComponent(int row, int column, juce::Rectangle<int> blockArea, int margin, ImageDepot* depot);
    ~BlockComponent() override;

    void applyStyle(const BlockProperty& emptyLook, const BlockProperty& blockLook);

    virtual void setBlockId(uint16_t id);
    uint16_t getBlockId() const { return blockId; }

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override = 0;

    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    virtual void showContextMenu() = 0;
    // A drag of this cell's block moved, or a modifier key changed during it:
    // the cursor says swap over a cell with a block, move over an empty one
    // or with Command held.
    void dragMoved();
    // A drag from another cell entered or left this one.
    void dragHighlightOn();
    void dragHighlightOff();
    void dragStarted();
    // Drawn over a block, after its icon and badge; nothing here.
    virtual void paintBlockText(juce::Graphics& g, juce::Rectangle<int> inner);

    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    // The source of a drag as a cell; null when it is something else.
    static BlockComponent* sourceCellOf(const SourceDetails& details);

    int getRow() const { return row; }
    int getColumn() const { return column; }
    const BlockProperty& getEmptyLook() const { return emptyLook; }
    const BlockProperty& getBlockLook() const { return blockLook; }
    const juce::Image& getDragImage() const { return dragImage; }
    const juce::String& getDragDescription() const { return dragDescription; }
    bool isDragHover() const { return dragHover; }
    bool isDragging() const { return dragging; }
    int32_t getCursorMode() const { return cursorMode; }
    void setCursorMode(int32_t mode) { cursorMode = mode; }

    // What the owning grid shows of the block's state; each setter only
    // stores, the grid asks for the repaint.
    bool isEngaged() const { return engaged; }
    void setEngaged(bool on) { engaged = on; }
    bool showsBypassIcon() const { return showBypassIcon; }
    void setShowBypassIcon(bool show) { showBypassIcon = show; }
    bool hasWarning() const { return warning; }
    void setWarning(bool on) { warning = on; }
    bool hasSelectedLook() const { return selectedLook; }
    void setSelectedLook(bool on) { selectedLook = on; }
    bool showsXY() const { return showXY; }
    void setShowXY(bool show) { showXY = show; }
    int32_t getXYState() const { return xyState; }
    void setXYState(int32_t state) { xyState = state; }

    enum CursorMode
    {
        cursorNone = 0,
        cursorMove = 1,
        cursorSwap = 3
    };

protected:
    // Where the owning grid keeps the id of the block under a drag (0: an
    // empty cell, or none); null without a grid.
    virtual uint16_t* dragOverId() = 0;
    void setDragHover(bool hover);
    // The depot's "Swap" or "Move" cursor; the platform's while it has none.
    void showDragCursor(bool swap);

private:
    juce::Rectangle<int> innerArea() const;
    void paintEmpty(juce::Graphics& g, bool highlighted);
    void paintBlock(juce::Graphics& g, bool pressed, bool hovered, juce::Rectangle<int> inner);
    void paintWarning(juce::Graphics& g, int borderWidth, juce::Rectangle<int> inner);

    const int row;
    const int column;
    ImageDepot* const depot;
    const int margin;
    BlockProperty emptyLook;
    BlockProperty blockLook;
    bool engaged = false;
    bool showBypassIcon = true;
    bool warning = false;
    bool dragHover = false;
    bool dragging = false;
    bool selectedLook = false;
    juce::Image dragImage;
    bool showXY = false;
    int32_t xyState = 0;
    juce::String dragDescription{"BlockComponent"};
    int32_t cursorMode = cursorNone;
    uint16_t blockId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BlockComponent)
};
