/*
 * Draws one cell for an effect block and handles dragging that block to other cells. The cell
 * under a drag writes its block id into the slot behind dragOverId, and the dragged cell reads
 * that slot in dragMoved to choose the swap or the move cursor. mouseDrag starts a drag once, and
 * mouseUp clears the state that the next drag relies on. Painting picks a look by whether the id
 * is 0, draws the cell's content, then the border, then the warning on top.
 */
#include "editor/BlockComponent.h"

#include "model/ImageDepot.h"

BlockComponent::BlockComponent(int cellRow, int cellColumn, juce::Rectangle<int> blockArea, int cellMargin,
                               ImageDepot* imageDepot)
    : juce::Button("BlockComponent"), row(cellRow), column(cellColumn), depot(imageDepot), margin(cellMargin)
{
    // An area at (100, 50) of 40 by 40 with margin 4 gives bounds (96, 46, 48, 48). innerArea
    // undoes this growth for painting.
    setBounds(blockArea.getX() - margin, blockArea.getY() - margin, juce::jmax(0, blockArea.getWidth() + 2 * margin),
              juce::jmax(0, blockArea.getHeight() + 2 * margin));
}

BlockComponent::~BlockComponent() = default;

void BlockComponent::applyStyle(const BlockProperty& empty, const BlockProperty& block)
{
    emptyLook = empty;
    blockLook = block;
}

void BlockComponent::setBlockId(uint16_t id)
{
    if (id == blockId)
        return;
    blockId = id;
    repaint();
}

BlockComponent* BlockComponent::sourceCellOf(const SourceDetails& details)
{
    return dynamic_cast<BlockComponent*>(details.sourceComponent.get());
}

bool BlockComponent::isInterestedInDragSource(const SourceDetails& details)
{
    return details.sourceComponent.get() != this;
}

void BlockComponent::itemDragEnter(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        return;
    dragHighlightOn();
    dragHover = true;
    repaint();
}

void BlockComponent::itemDragMove(const SourceDetails& details)
{
    // Normally the hover flag is already set; this restores it if setDragHover(false) cleared it
    // while the drag stayed over the cell.
    if (details.sourceComponent.get() == this || dragHover)
        return;
    dragHover = true;
    repaint();
}

void BlockComponent::itemDragExit(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        return;
    dragHighlightOff();
    dragHover = false;
    repaint();
}

void BlockComponent::paintBlockText(juce::Graphics&, juce::Rectangle<int>) {}

void BlockComponent::setDragHover(bool hover)
{
    if (dragHover == hover)
        return;
    dragHover = hover;
    repaint();
}

void BlockComponent::showDragCursor(bool swap)
{
    if (depot == nullptr)
        return;
    const auto& image = swap ? depot->swapCursor : depot->moveCursor;
    setMouseCursor(image.image.isValid() ? juce::MouseCursor(image.image, image.hotspot.x, image.hotspot.y)
                                         : juce::MouseCursor());
}

void BlockComponent::mouseDrag(const juce::MouseEvent& e)
{
    // isEnabled also answers for the parents.
    if (! isEnabled() || ! e.mouseWasDraggedSinceMouseDown())
        return;
    juce::Button::mouseDrag(e);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (blockId == 0 || container == nullptr)
        return;
    // Mouse drags arrive repeatedly, so the flag lets only the first one start a drag. Given an
    // empty image, JUCE uses a snapshot of this component.
    if (! dragging)
    {
        container->startDragging(dragDescription, this, juce::ScaledImage(), false);
        dragging = true;
        dragStarted();
    }
    dragMoved();
}

void BlockComponent::mouseUp(const juce::MouseEvent& e)
{
    juce::Button::mouseUp(e);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // Ctrl-click opens the menu on every platform, not only where the
    // framework counts it as a pop-up click.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        showContextMenu();
    // dragMoved skips a mode equal to cursorMode, so returning to cursorNone makes the next drag
    // set its cursor afresh.
    dragging = false;
    cursorMode = cursorNone;
}

void BlockComponent::dragMoved()
{
    const auto* over = dragOverId();
    if (over == nullptr)
        return;
    const bool commandHeld = juce::ModifierKeys::getCurrentModifiers().isCommandDown();
    // Over a cell holding block 7 this gives cursorSwap; with Command held, or with 0 in the slot,
    // it gives cursorMove.
    const int mode = commandHeld || *over == 0 ? cursorMove : cursorSwap;
    if (mode == cursorMode)
        return;
    showDragCursor(mode == cursorSwap);
    cursorMode = mode;
}

void BlockComponent::dragHighlightOn()
{
    if (auto* over = dragOverId())
        *over = blockId;
}

void BlockComponent::dragHighlightOff()
{
    if (auto* over = dragOverId())
        *over = 0;
}

void BlockComponent::dragStarted()
{
    // Clears any id left in the slot, so a drag begins with the move cursor until another cell is
    // entered.
    if (auto* over = dragOverId())
        *over = 0;
}

void BlockComponent::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    juce::Button::modifierKeysChanged(modifiers);
    // Pressing or releasing Command switches the cursor even while the mouse stands still.
    if (dragging)
        dragMoved();
}

juce::Rectangle<int> BlockComponent::innerArea() const
{
    return {margin, margin, juce::jmax(getWidth() - 2 * margin, 0), juce::jmax(getHeight() - 2 * margin, 0)};
}

void BlockComponent::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool pressed = getToggleState() || down;
    const bool hovered = highlighted || dragHover || selectedLook;
    const auto inner = innerArea();
    const bool empty = blockId == 0;
    const auto& look = empty ? emptyLook : blockLook;

    if (empty)
    {
        paintEmpty(g, highlighted);
        dragImage = {};
    }
    else
        paintBlock(g, pressed, hovered, inner);

    // Pressed or toggled on beats hover, and hover beats bypass, so a selected bypassed block
    // shows the hover border. An empty cell skips the bypassed border whatever engaged says.
    int width = look.borderWidth;
    juce::uint32 colour = look.borderColour;
    if (pressed)
        width = look.borderWidthDown, colour = look.borderColourDown;
    else if (hovered)
        width = look.borderWidthOver, colour = look.borderColourOver;
    else if (! empty && ! engaged)
        width = look.borderWidthBypassed, colour = look.borderColourBypassed;
    if (width > 0)
    {
        // The border lies in the margin around the inner area: margin 4, width 2 and an inner side
        // of 40 give a 44 pixel square starting at 2, whose inside edge meets the icon at 4.
        const int at = juce::jmax(margin - width, 0);
        g.setColour(juce::Colour(colour));
        g.drawRect(at, at, inner.getWidth() + 2 * width, inner.getHeight() + 2 * width, width);
    }

    if (! empty && warning)
        paintWarning(g, juce::jmax(width, 0), inner);
}

void BlockComponent::paintEmpty(juce::Graphics& g, bool highlighted)
{
    const juce::Rectangle<int> area(1, 1, juce::jmax(getWidth() - 2, 0), juce::jmax(getHeight() - 2, 0));
    if (emptyLook.icon.isValid())
    {
        g.setOpacity(1.0f);
        g.drawImage(emptyLook.icon, area.toFloat());
    }
    const auto& text = highlighted ? emptyLook.textOver : emptyLook.text;
    if (! emptyLook.hasFont || text.isEmpty())
        return;
    g.setFont(emptyLook.font.withHeight(juce::jlimit(0.1f, 10000.0f, (float) emptyLook.fontSize)));
    g.setColour(juce::Colour(highlighted ? emptyLook.fontColourOver : emptyLook.fontColour));
    g.drawFittedText(text, area, juce::Justification(emptyLook.justification), 2, 1.0f);
}

void BlockComponent::paintBlock(juce::Graphics& g, bool pressed, bool hovered, juce::Rectangle<int> inner)
{
    if (auto* set = depot != nullptr ? depot->findImageSet(blockId) : nullptr)
    {
        // Bypass is tested first here, unlike for the border in paintButton, so a bypassed block
        // keeps its bypassed icon when pressed or hovered.
        const auto& image = ! engaged ? set->iconBypassed
                            : pressed ? set->iconDown
                            : hovered ? set->iconOver
                                      : set->icon;
        if (image.isValid())
        {
            g.setOpacity(1.0f);
            g.drawImage(image, inner.toFloat());
        }
        dragImage = image;
    }
    if (showXY && depot != nullptr)
    {
        const auto& badge = xyState == 0 ? depot->xStateOverlay : depot->yStateOverlay;
        if (badge.isValid())
        {
            g.setOpacity(engaged ? 1.0f : 0.4f);
            g.drawImageAt(badge, margin, margin);
            g.setOpacity(1.0f);
        }
    }
    paintBlockText(g, inner);
    if (! engaged && showBypassIcon && blockLook.bypassIcon.isValid())
        g.drawImage(blockLook.bypassIcon, inner.toFloat());
}

void BlockComponent::paintWarning(juce::Graphics& g, int borderWidth, juce::Rectangle<int> inner)
{
    const int o = juce::jmax(margin - borderWidth, 0) + borderWidth;
    const double w = inner.getWidth(), h = inner.getHeight();
    if (depot != nullptr && depot->warningOverlay.isValid())
    {
        const auto& sign = depot->warningOverlay;
        const double iw = sign.getWidth(), ih = sign.getHeight();
        // Centres the sign across and leaves a sixth of the free height above it: an inner side of
        // 40 and a sign of 16 give offsets 12 and 4 from o.
        g.drawImageAt(sign, o + (int) (w / 2.0 - iw / 2.0 + 0.5), o + (int) (h / 6.0 - ih / 6.0 + 0.5));
        return;
    }
    // Without a sign image a struck-through red circle is drawn. Taking 3 off the side leaves room
    // for the stroke: 40 gives radius 18.5, and half the stroke brings it to 20.
    const float d = (float) juce::jmin(w - 3.0, h - 3.0), r = d / 2.0f;
    const float cx = (float) (o + w / 2.0), cy = (float) (o + h / 2.0);
    constexpr float diagonal = 0.70710677f;
    g.setColour(juce::Colour(0xFFFF0000));
    g.drawEllipse(cx - r, cy - r, d, d, 3.0f);
    g.drawLine(cx - r * diagonal, cy - r * diagonal, cx + r * diagonal, cy + r * diagonal, 3.0f);
}
