#include "FootswitchRig.h"

#include <gtest/gtest.h>

namespace
{
juce::MouseEvent leftUp(juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at(5.0f, 5.0f);
    return juce::MouseEvent(source, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, now, at, now, 1, false);
}

// Two cells with blocks and one without, of one grid, and where that grid
// keeps the id of the block under a drag.
struct DragCells
{
    const char* grid;
    BlockComponent* source;
    BlockComponent* withBlock;
    BlockComponent* empty;
    const uint16_t* over;
};
} // namespace

// The block grid's and the footswitch grid's cells drag by one rule: the grid
// learns the block under the drag, the cursor says swap over a block and move
// over an empty cell or with Command held, and the mouse-up forgets it.
TEST(BlockDrag, BothGridsCellsChooseTheCursorByTheBlockUnderTheDragAndForgetItOnMouseUp)
{
    FootswitchRig rig;
    rig.open(false);
    auto& blocks = *rig.grid;
    auto& switches = *rig.fs;
    blocks.getBlockCell(0)->setBlockId(112);
    blocks.getBlockCell(1)->setBlockId(133);
    blocks.getBlockCell(2)->setBlockId(0);
    switches.getCell(0)->setBlockId(184);
    switches.getCell(1)->setBlockId(110);
    switches.getCell(2)->setBlockId(0);
    const DragCells grids[] = {
        {"block grid", blocks.getBlockCell(0), blocks.getBlockCell(1), blocks.getBlockCell(2), blocks.dragOverSlot()},
        {"footswitch grid", switches.getCell(0), switches.getCell(1), switches.getCell(2), switches.dragOverSlot()},
    };
    struct Case
    {
        const char* what;
        bool ontoBlock, command;
        int cursor;
    };
    const Case cases[] = {
        {"over a block", true, false, BlockComponent::cursorSwap},
        {"over an empty cell", false, false, BlockComponent::cursorMove},
        {"over a block with Command held", true, true, BlockComponent::cursorMove},
    };
    for (const auto& g : grids)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(g.grid) + ", " + c.what);
            auto* target = c.ontoBlock ? g.withBlock : g.empty;
            const juce::DragAndDropTarget::SourceDetails details(g.source->getDragDescription(), g.source, {5, 5});
            g.source->dragStarted();
            EXPECT_EQ(*g.over, 0);
            target->itemDragEnter(details);
            EXPECT_EQ(*g.over, target->getBlockId());
            {
                const juce::ScopedValueSetter<juce::ModifierKeys> keys(
                    juce::ModifierKeys::currentModifiers,
                    c.command ? juce::ModifierKeys(juce::ModifierKeys::commandModifier) : juce::ModifierKeys());
                g.source->dragMoved();
            }
            EXPECT_EQ(g.source->getCursorMode(), c.cursor);
            target->itemDragExit(details);
            EXPECT_EQ(*g.over, 0);
            EXPECT_FALSE(target->isDragHover());
            g.source->mouseUp(leftUp(*g.source));
            EXPECT_EQ(g.source->getCursorMode(), BlockComponent::cursorNone);
        }
}

// A cell that belongs to no grid yet neither says swap nor move.
TEST(BlockDrag, ACellOfNoGridKeepsItsCursor)
{
    Kr5ImageDepot depot;
    Kr5BlockComponent blockCell{0, 0, {3, 3, 45, 37}, 3, &depot};
    FootswitchBlockComponent switchCell{0, 0, {3, 3, 45, 37}, 3, &depot};
    for (BlockComponent* cell : {(BlockComponent*) &blockCell, (BlockComponent*) &switchCell})
    {
        cell->setBlockId(112);
        cell->dragStarted();
        cell->dragHighlightOn();
        cell->dragMoved();
        EXPECT_EQ(cell->getCursorMode(), BlockComponent::cursorNone);
        cell->dragHighlightOff();
    }
}
