/*
 * Draws one cell of the list and turns mouse, key, drag and rename input into calls on its owner.
 * Presses, Return, file drops and committed names leave through post and the onEvent callback,
 * while hover, drags and auto-scroll go straight to the parent list, looked up when needed. A drag
 * begins in the source cell's mouseDrag; the cell under the pointer then highlights itself in the
 * itemDrag methods and passes the drop to the list. cellLook and cellOptions are shared by
 * painting, measuring and hit testing.
 */
#include "widgets/ScrollableListCell.h"

#include "widgets/QvsScrollableListCtrl.h"

#include <cmath>

namespace
{
// A height of 0 or less becomes 0.1, so a font never gets an unusable size.
float limitHeight(float h)
{
    return juce::jlimit(0.1f, 10000.0f, h);
}

juce::Font copyOf(const juce::Font* f)
{
    return f != nullptr ? *f : juce::Font();
}
} // namespace

void AutoVisibleLabel::editorShown(juce::TextEditor* editor)
{
    // The editor owns the filter because of the true argument, so nothing here deletes it.
    editor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(maxLength, allowedCharacters), true);
    // The editor is a child of this label, which stays hidden between edits, so the label must be
    // visible for the editor to appear.
    setVisible(true);
    juce::Label::editorShown(editor);
}

void AutoVisibleLabel::editorAboutToBeHidden(juce::TextEditor* editor)
{
    setVisible(false);
    juce::Label::editorAboutToBeHidden(editor);
    // Focus returns to the list so its keys work again after a rename; a component that is not
    // showing cannot take focus, hence the test.
    if (auto* list = findParentComponentOfClass<QvsScrollableListCtrl>())
        if (list->isShowing())
            list->grabKeyboardFocus();
}

ScrollableListCell::ScrollableListCell()
{
    renameLabel.setVisible(false);
    renameLabel.addListener(this);
    renameLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0xFFFFFFFF));
    addChildComponent(renameLabel);
    updateRenameLabelFont();
}

ScrollableListCell::~ScrollableListCell()
{
    // The repeat begun in mouseDown belongs to the Desktop and would outlive a cell deleted during
    // a press.
    juce::Desktop::getInstance().beginDragAutoRepeat(0);
    renameLabel.removeListener(this);
}

QvsScrollableListCtrl* ScrollableListCell::findList() const
{
    return findParentComponentOfClass<QvsScrollableListCtrl>();
}

void ScrollableListCell::post(Event event, bool inMark)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastEvent = event;
    // The callback is copied first, so it stays alive even if the handler replaces onEvent while
    // it runs.
    if (auto call = onEvent)
        call(event, inMark);
}

int ScrollableListCell::neededWidth() const
{
    // Number and name are rounded up separately and the "W" adds room after the name: widths of
    // 10.2 and 30.5 give 11 + 31 = 42.
    return (int) std::ceil(cellLook.numberFont.getStringWidthFloat(number)) +
           (int) std::ceil(cellLook.nameFont.getStringWidthFloat(name + "W"));
}

void ScrollableListCell::setTexts(const juce::String& newNumber, const juce::String& newName)
{
    number = newNumber;
    name = newName;
    // Posted after both texts are stored, so a handler that measures the cell sees the new ones.
    // Names that are elided never ask for more width.
    if (! cellLook.elideName && getWidth() < neededWidth())
        post(textsTooWide, false);
    repaint();
}

void ScrollableListCell::setNumberFont(const juce::Font* font, juce::uint32 colour, float height)
{
    cellLook.numberFont = copyOf(font);
    cellLook.numberColour = colour;
    cellLook.numberHeight = height;
    repaint();
}

void ScrollableListCell::setNameFonts(const juce::Font* normal, const juce::Font* current, const juce::Font* flagged,
                                      const juce::Font* flaggedCurrent, juce::uint32 colour, float height)
{
    cellLook.nameFont = copyOf(normal);
    cellLook.currentNameFont = copyOf(current);
    cellLook.flaggedNameFont = copyOf(flagged);
    cellLook.flaggedCurrentNameFont = copyOf(flaggedCurrent);
    cellLook.nameColour = colour;
    cellLook.nameHeight = height;
    // The rename label uses the normal name font and colour, so it has to follow each change of
    // them.
    updateRenameLabelFont();
    repaint();
}

void ScrollableListCell::updateRenameLabelFont()
{
    renameLabel.setFont(cellLook.nameFont.withHeight(limitHeight(cellLook.nameHeight)));
    renameLabel.setColour(juce::Label::textColourId, juce::Colour(cellLook.nameColour));
}

// Gives 1 for a command drop, 2 for a shift drop, 3 for a plain one and 0 when none is allowed. If
// plain drops are allowed, a single held key picks its own kind when permitted, and anything else
// is 3. If not, command is the default even with no key held: with command and shift drops
// allowed, Shift gives 2, while no key or both keys give 1.
int ScrollableListCell::dropKind(juce::ModifierKeys mods) const
{
    const bool shift = mods.isShiftDown(), command = mods.isCommandDown();
    if (cellOptions.plainDropAllowed)
    {
        if (shift && ! command)
            return cellOptions.shiftDropAllowed ? 2 : 3;
        if (command && ! shift)
            return cellOptions.commandDropAllowed ? 1 : 3;
        return 3;
    }
    if (cellOptions.commandDropAllowed)
        return shift && ! command && cellOptions.shiftDropAllowed ? 2 : 1;
    return cellOptions.shiftDropAllowed ? 2 : 0;
}

bool ScrollableListCell::inMarkColumn(juce::Point<int> p) const
{
    // Without a valid mark image nothing counts as a hit; with a column 16 wide, x from 0 to 15
    // does.
    return cellLook.markImage.isValid() && p.x >= 0 && p.x < cellLook.markColumnWidth && p.y >= 0 && p.y < getHeight();
}

void ScrollableListCell::setAndRepaint(bool& state, bool on)
{
    if (state == on)
        return;
    state = on;
    repaint();
}

void ScrollableListCell::mouseEnter(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    if (! mouseOver)
    {
        mouseOver = true;
        repaint();
    }
    if (auto* list = findList())
        list->cellEntered(this);
}

void ScrollableListCell::mouseExit(const juce::MouseEvent&)
{
    // Not tied to being enabled, unlike mouseEnter, so a cell disabled under the pointer still
    // loses its highlight.
    if (mouseOver)
    {
        mouseOver = false;
        repaint();
    }
    if (auto* list = findList())
        list->cellExited(this);
}

void ScrollableListCell::mouseDown(const juce::MouseEvent& e)
{
    if (! isUsable())
        return;
    // Remembered for the whole press, because mouseDrag and mouseUp decide by the button it began
    // with.
    pressWasPopup = e.mods.isPopupMenu();
    // A popup press wins over the click count; otherwise the first click is a press and further
    // ones activate.
    const Event code = pressWasPopup ? popupPressed : e.getNumberOfClicks() == 1 ? pressed : activated;
    post(code, inMarkColumn(e.getPosition()));
    // Repeats drag events every 250 ms while the pointer rests, which keeps auto-scroll going.
    juce::Desktop::getInstance().beginDragAutoRepeat(250);
}

void ScrollableListCell::mouseDrag(const juce::MouseEvent& e)
{
    if (pressWasPopup || ! isUsable() || ! cellOptions.dragAndDrop || ! e.mouseWasDraggedSinceMouseDown())
        return;
    auto* list = findList();
    if (list == nullptr || juce::DragAndDropContainer::findParentDragContainerFor(this) == nullptr ||
        ! list->contains(e.getPosition()))
        return;
    if (! dragStarted)
    {
        // The list may refuse; the next drag event then asks again, and until one succeeds the
        // release still counts as a click.
        dragStarted = list->startDragOfSelection();
        if (! dragStarted)
            return;
    }
    list->autoScrollForDrag(this, e.getPosition(), e.mods.isCommandDown());
    const int k = dropKind(e.mods);
    if (k != cursorKind)
    {
        // Kinds 0 and 1 use cursor 0, kind 3 uses cursor 1 and kind 2 uses cursor 2.
        const auto* cursor = list->getDragCursor(k <= 1 ? 0 : k == 3 ? 1 : 2);
        if (cursor != nullptr)
            setMouseCursor(*cursor);
        cursorKind = k;
    }
}

void ScrollableListCell::mouseUp(const juce::MouseEvent& e)
{
    // A press that became a drag ends without a release event. The second release of a double
    // click is silent too, as its press already posted the activation.
    if (dragStarted)
    {
        dragStarted = false;
        cursorKind = 0;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        repaint();
    }
    else if (isUsable() && e.getNumberOfClicks() == 1)
        post(pressWasPopup ? popupReleased : released, inMarkColumn(e.getPosition()));
    juce::Desktop::getInstance().beginDragAutoRepeat(0);
}

bool ScrollableListCell::keyPressed(const juce::KeyPress& key)
{
    // Other keys, and Return on an empty cell, are left unhandled so that a parent can take them.
    if (key.getKeyCode() != juce::KeyPress::returnKey || isEmpty())
        return false;
    post(activated, false);
    return true;
}

void ScrollableListCell::focusGained(FocusChangeType)
{
    // Counts focus in a child such as the rename editor. The result shares the mouseOver flag, so
    // focus and hover look the same.
    const bool focused = hasKeyboardFocus(true);
    if (focused != mouseOver)
    {
        mouseOver = focused;
        repaint();
    }
}

void ScrollableListCell::focusLost(FocusChangeType cause)
{
    // Checks the focus afresh instead of just clearing the flag, so a move into a child keeps the
    // highlight.
    focusGained(cause);
}

void ScrollableListCell::resized()
{
    renameLabel.setBounds(getLocalBounds());
    updateRenameLabelFont();
}

void ScrollableListCell::paint(juce::Graphics& g)
{
    auto& look = cellLook;
    // The rename label covers the whole cell during an edit.
    if (renameLabel.isBeingEdited())
        return;
    const bool highlighted = mouseOver || dropHighlight;
    juce::uint32 background = 0;
    // Selection takes precedence over a custom background, and an empty cell that is not selected
    // stays clear even under the pointer.
    if (selected)
        background = highlighted ? look.selectedOverColour : look.selectedColour;
    else if (! isEmpty())
        background = highlighted ? look.overColour : look.hasCustomBackground ? look.customBackgroundColour : 0;
    const int w = getWidth(), h = getHeight();
    // A clear cell leaves what lies under it; filling it would cost as much as
    // an opaque one.
    if (juce::Colour(background).getAlpha() != 0)
    {
        g.setColour(juce::Colour(background));
        // Two pixels at the right stay unfilled as a gap to the next column.
        g.fillRect(0, 0, juce::jmax(0, w - 2), h);
    }

    look.numberFont.setHeight(limitHeight(look.numberHeight));
    const int numW = (int) std::ceil(look.numberFont.getStringWidthFloat(number));
    if (look.hasNumberTag)
    {
        g.setColour(juce::Colour(look.numberTagColour));
        g.fillRoundedRectangle((float) (look.markColumnWidth - 1), 1.0f, (float) (numW - 2), (float) (h - 2), 4.0f);
    }
    g.setColour(juce::Colour(look.numberColour));
    g.setFont(look.numberFont);
    g.drawFittedText(number, look.markColumnWidth, 0, w, h, juce::Justification::centredLeft, 1, 0.0f);

    const auto font = currentNameFont();
    g.setColour(juce::Colour(look.nameColour));
    g.setFont(font);
    // The name follows the mark column and the number: widths of 16 and 20 put it at x = 36.
    const int nameX = look.markColumnWidth + numW;
    const auto shown = getShownName();
    // An elided name is already cut to fit, so it is drawn as is; otherwise the full name may be
    // squeezed down to the minimum scale.
    if (look.elideName)
        g.drawText(shown, nameX, 0, nameRoom(), h, juce::Justification::centredLeft, false);
    else
        g.drawFittedText(name, nameX, 0, w - numW - look.markColumnWidth, h, juce::Justification::centredLeft, 1,
                         look.nameMinimumHorizontalScale);
    // The underline spans the text as drawn, so it ends with the ellipsis of a cut name. A cell
    // that is only matched shares the font but gets no line.
    if (current)
        g.drawLine((float) nameX, (float) (h - 2), (float) nameX + std::ceil(font.getStringWidthFloat(shown)),
                   (float) (h - 2), 1.0f);

    // Position 1 marks an insertion above the cell, 2 one below; 0 draws no line.
    if (dropHighlight && ! isEmpty() && (dropPosition == 1 || dropPosition == 2) && w > 0)
    {
        g.setColour(juce::Colours::black);
        const float y = dropPosition == 1 ? 1.0f : (float) (h - 1);
        g.drawLine(0.0f, y, (float) w, y, 1.0f);
    }
    // Centred in the mark column: 16 wide with an image of 10 gives x = 3. An image too large
    // starts at 0.
    if (showMark && look.markImage.isValid())
        g.drawImageAt(look.markImage, juce::jmax(0, look.markColumnWidth / 2 - look.markImage.getWidth() / 2),
                      juce::jmax(0, h / 2 - look.markImage.getHeight() / 2));
}

juce::Font ScrollableListCell::currentNameFont() const
{
    const auto& look = cellLook;
    const auto& chosen = current || matched ? (flagged ? look.flaggedCurrentNameFont : look.currentNameFont)
                                            : (flagged ? look.flaggedNameFont : look.nameFont);
    return chosen.withHeight(limitHeight(look.nameHeight));
}

int ScrollableListCell::nameRoom() const
{
    // Measured as in paint, so the cut agrees with where the name is drawn: 120 wide less 16 and
    // 20 leaves 84.
    auto numberFont = cellLook.numberFont;
    numberFont.setHeight(limitHeight(cellLook.numberHeight));
    const int numW = (int) std::ceil(numberFont.getStringWidthFloat(number));
    return juce::jmax(0, getWidth() - cellLook.markColumnWidth - numW);
}

juce::String ScrollableListCell::getShownName() const
{
    if (! cellLook.elideName)
        return name;
    const auto font = currentNameFont();
    const float room = (float) nameRoom();
    if (font.getStringWidthFloat(name) <= room)
        return name;
    const juce::String ellipsis = juce::String::charToString((juce::juce_wchar) 0x2026);
    auto cut = name;
    // Drops one character at a time until the rest fits with the ellipsis. Trailing spaces are
    // trimmed before it, and with no room at all the ellipsis stands alone.
    while (cut.isNotEmpty() && font.getStringWidthFloat(cut.trimEnd() + ellipsis) > room)
        cut = cut.dropLastCharacters(1);
    return cut.trimEnd() + ellipsis;
}

juce::String ScrollableListCell::getTooltip()
{
    const auto set = juce::SettableTooltipClient::getTooltip();
    // An explicitly set tooltip wins; the full name is offered only when the cell shows it cut.
    if (set.isNotEmpty() || getShownName() == name)
        return set;
    return name;
}

bool ScrollableListCell::isInterestedInDragSource(const SourceDetails& details)
{
    if (details.sourceComponent.get() == this || ! cellOptions.dragAndDrop)
        return false;
    auto* list = findList();
    if (list == nullptr)
        return false;
    const auto description = details.description.toString();
    // Drags with the list's own description need an enabled cell and a cell as source. Others must
    // be on the accepted list, but may reach a disabled cell if the list hears such drops.
    if (description == list->getOptions().dragDescription)
        return isEnabled() && dynamic_cast<ScrollableListCell*>(details.sourceComponent.get()) != nullptr;
    return (isEnabled() || list->getOptions().hearsDropsWhileDisabled) &&
           list->getOptions().acceptedDragDescriptions.contains(description);
}

void ScrollableListCell::itemDragEnter(const SourceDetails&)
{
    setDropHighlight(true);
    updateDropPosition();
}

void ScrollableListCell::itemDragMove(const SourceDetails& details)
{
    setDropHighlight(true);
    updateDropPosition();
    // A source that is not a cell counts as one item grabbed at its start.
    int count = 1, grabbedAt = 0;
    auto* list = findList();
    if (auto* source = dynamic_cast<ScrollableListCell*>(details.sourceComponent.get()))
        if (auto* sourceList = source->findList())
        {
            count = sourceList->getCells().isEmpty() ? 0 : sourceList->getDragIndices().size();
            // Cells of this list land around the pointer as they were
            // grabbed: the run starts before this cell.
            if (sourceList == list)
                grabbedAt = sourceList->grabPositionOf(source);
        }
    if (list != nullptr)
    {
        // Over index 7 with the grab at position 2, the run starts at cell 5. An index before the
        // first cell yields null from the array.
        list->showDropTargets(list->getCells()[getIndex() - grabbedAt], count, true);
        list->autoScrollForDrag(this, details.localPosition, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    }
}

void ScrollableListCell::itemDragExit(const SourceDetails&)
{
    setDropHighlight(false);
    updateDropPosition();
    if (auto* list = findList())
        list->showDropTargets(this, 0, false);
}

void ScrollableListCell::itemDropped(const SourceDetails& details)
{
    // The keys held at the moment of the drop decide, not those at the start of the drag.
    const int kind = dropKind(juce::ModifierKeys::getCurrentModifiers());
    if (auto* source = details.sourceComponent.get())
        if (auto* list = findList())
            list->cellsDropped(this, source, kind, dropPosition);
    // Cleared only after the list received dropPosition, since the update may change it.
    setDropHighlight(false);
    updateDropPosition();
}

void ScrollableListCell::updateDropPosition()
{
    int position = 0;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    if (dropKind(mods) == 1 && cellOptions.insertMarkers)
    {
        auto* list = findList();
        juce::Component* from = list != nullptr ? static_cast<juce::Component*>(list) : this;
        // The search starts at the list's parent, so the list itself is used only when no outer
        // container exists.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(from);
        if (container == nullptr && list != nullptr)
            container = list;
        if (container != nullptr && container->isDragAndDropActive() && getHeight() > 0)
        {
            // In a cell 20 high, y = 5 gives 0.25 and position 1, y = 10 gives 0, and y = 15 gives
            // 0.75 and position 2. Without an active drag it stays 0, which removes the marker.
            const auto y = (float) getMouseXYRelative().y / (float) getHeight();
            position = y < 0.33f ? 1 : y > 0.66f ? 2 : 0;
        }
    }
    if (position != dropPosition)
    {
        dropPosition = position;
        repaint();
    }
}

bool ScrollableListCell::isInterestedInFileDrag(const juce::StringArray& files)
{
    auto* list = findList();
    // A disabled cell that holds an item still hears files if the list wants such drops; an empty
    // one does not.
    const bool heard = isUsable() || (! isEmpty() && list != nullptr && list->getOptions().hearsDropsWhileDisabled);
    return heard && cellOptions.acceptsFileDrops && ! files.isEmpty();
}

void ScrollableListCell::fileDragEnter(const juce::StringArray&, int, int)
{
    if (cellOptions.acceptsFileDrops)
        setDropHighlight(true);
}

void ScrollableListCell::fileDragMove(const juce::StringArray& files, int x, int y)
{
    if (! cellOptions.acceptsFileDrops)
        return;
    setDropHighlight(true);
    if (auto* list = findList())
    {
        list->showDropTargets(this, files.size(), true);
        list->autoScrollForDrag(this, {x, y}, juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    }
}

void ScrollableListCell::fileDragExit(const juce::StringArray&)
{
    if (! cellOptions.acceptsFileDrops)
        return;
    setDropHighlight(false);
    if (auto* list = findList())
        list->showDropTargets(this, 0, false);
}

void ScrollableListCell::filesDropped(const juce::StringArray& files, int, int)
{
    // Comes before the early return, so a refused drop leaves no highlight behind.
    setDropHighlight(false);
    if (files.isEmpty() || ! cellOptions.acceptsFileDrops)
        return;
    // The event carries no files, so they must be stored before it is posted.
    droppedFiles = files;
    post(filesDroppedOn, false);
}

void ScrollableListCell::labelTextChanged(juce::Label* label)
{
    if (label != &renameLabel)
        return;
    // Taken over before the event, so the handler already finds the new name in the cell.
    name = renameLabel.getText();
    post(nameCommitted, false);
    repaint();
}
