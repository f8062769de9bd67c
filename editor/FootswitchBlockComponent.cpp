/*
 * Lets the user assign a block id to one footswitch by drag, menu or Delete key. Each way changes
 * the id the cell itself holds and then has the grid send, because sendGridToDevice collects the
 * ids from the cells. A cell does nothing of this until attachTo has given it a grid.
 */
#include "editor/FootswitchBlockComponent.h"

#include "ui/MenuLayer.h"
#include "editor/FootswitchGrid.h"
#include "midi/BlockTypeTable.h"
#include "model/ImageDepot.h"

namespace
{
constexpr uint16_t looperBlockId = 169;
constexpr uint16_t looperControlId = 183;
} // namespace

FootswitchBlockComponent::~FootswitchBlockComponent() = default;

void FootswitchBlockComponent::attachTo(FootswitchGrid* owner, uint8_t model)
{
    grid = owner;
    modelId = model;
}

bool FootswitchBlockComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::deleteKey && grid != nullptr)
    {
        setBlockId(0);
        grid->sendGridToDevice();
    }
    // Arrow keys travel on to the grid.
    return false;
}

bool FootswitchBlockComponent::isInterestedInDragSource(const SourceDetails& details)
{
    if (grid == nullptr || details.sourceComponent.get() == this)
        return false;
    // This must come before the lock tests: updateCellStates locks the cells of a global grid,
    // which would otherwise refuse every drag.
    if (grid->isGlobal())
        return true;
    if (locked)
        return false;
    auto* source = dynamic_cast<FootswitchBlockComponent*>(details.sourceComponent.get());
    return source == nullptr || ! source->isLocked();
}

void FootswitchBlockComponent::itemDropped(const SourceDetails& details)
{
    if (grid == nullptr)
        return;
    auto* sourceComponent = details.sourceComponent.get();
    // A switch cell is a BlockComponent too, so this cast has to be tried first.
    if (auto* source = dynamic_cast<FootswitchBlockComponent*>(sourceComponent))
    {
        if (source == this)
            return;
        const uint16_t old = getBlockId();
        setBlockId(source->getBlockId());
        // With 45 dropped on a cell holding 37, the source normally receives 37, a swap. With the
        // command key down or a hovered id of 0 it receives 0 instead, a move.
        const bool move = juce::ModifierKeys::getCurrentModifiers().isCommandDown() || grid->getHoveredId() == 0;
        source->setBlockId(move ? 0 : old);
    }
    else if (auto* block = dynamic_cast<BlockComponent*>(sourceComponent))
    {
        // A block with id 169 is assigned as 183, so the search below looks for 183 as well.
        const uint16_t id = block->getBlockId() == looperBlockId ? looperControlId : block->getBlockId();
        // Clears the first cell that already has this id, so the drop moves the assignment rather
        // than doubling it. If that is this cell, it gets the id back below.
        for (int i = 0; i < FootswitchGrid::cellCount; ++i)
            if (auto* cell = grid->getCell(i); cell != nullptr && cell->getBlockId() == id)
            {
                cell->setBlockId(0);
                break;
            }
        setBlockId(id);
    }
    setDragHover(false);
    // Sending comes first because it copies the cells' ids into the records. updateCellStates
    // redraws from the records and would otherwise bring the old ids back.
    grid->sendGridToDevice();
    grid->updateCellStates();
    repaint();
}

void FootswitchBlockComponent::showContextMenu()
{
    if (! isEnabled() || grid == nullptr)
        return;
    auto menu = grid->createFunctionMenu(getRow(), getColumn());
    if (menu == nullptr)
        return;
    // The menu runs modally, and this cell may be deleted before it returns.
    juce::Component::SafePointer<FootswitchBlockComponent> safe(this);
    const auto at = juce::Desktop::getMousePosition();
    const int result =
        menuLayer().showModally(*menu, juce::PopupMenu::Options().withTargetScreenArea({at.x, at.y, 1, 1}));
    if (safe != nullptr)
        applyMenuResult(result);
}

void FootswitchBlockComponent::applyMenuResult(int result)
{
    if (result <= 0 || grid == nullptr)
        return;
    // An id of 0 can't be told from a dismissed menu, so the none item returns 0xFFFF and is
    // turned into 0 here.
    setBlockId(result == 0xFFFF ? (uint16_t) 0 : (uint16_t) result);
    grid->sendGridToDevice();
}

uint16_t* FootswitchBlockComponent::dragOverId()
{
    return grid != nullptr ? grid->dragOverSlot() : nullptr;
}

void FootswitchBlockComponent::paintBlockText(juce::Graphics& g, juce::Rectangle<int> inner)
{
    const int32_t type = lookupBlockType(getBlockId());
    if (type >= BLOCKTYPE_LOOPER_CONTROL && type <= BLOCKTYPE_BLOCK_XY)
        return;
    const auto name = lookupCodeText(BlockNames, getBlockId()).trim();
    if (name.isEmpty())
        return;
    const auto last = name.getLastCharacter();
    const auto& badge = last == '1' ? getBlockLook().overlay1 : last == '2' ? getBlockLook().overlay2 : juce::Image();
    if (! badge.isValid())
        return;
    // A juce::Image shares its pixels when copied by value; fading without createCopy would fade
    // the look's own badge further at every paint.
    auto faded = badge.createCopy();
    faded.multiplyAllAlphas(isEngaged() ? getBlockLook().overlayAlphaActive : getBlockLook().overlayAlphaInactive);
    // Centres the badge, rounding to the nearest pixel: with x 10, width 60 and a badge 21 wide,
    // 30 - 10.5 + 0.5 gives 20, so it is drawn at 30.
    const int x = inner.getX() + (int) (inner.getWidth() * 0.5 - faded.getWidth() * 0.5 + 0.5);
    g.drawImageAt(faded, x, 1);
}
