/*
 * Lays out, paints and runs a value selector: a label, a field showing the selected item and a
 * column of buttons. Buttons made by addImageButton go in through setButtons, which records their
 * sizes; updateLayout then places them, and applyScale works from the same rectangles. A choice
 * made by button, key or popup menu sets the index into items before notify goes out, so getValue
 * already gives the new value to whoever responds. setItems and setValue move the index without
 * notifying.
 */
#include "widgets/QVSDropDownEx.h"

#include "skin/DrawnSkinImage.h"
#include "ui/MenuLayer.h"

QVSDropDownEx::QVSDropDownEx()
{
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
}

QVSDropDownEx::~QVSDropDownEx() = default;

// The caller owns the returned button; the drop-down is just its parent and listener.
// buttonClicked recognises it once setButtons has stored it, since it compares pointers.
std::unique_ptr<juce::DrawableButton> QVSDropDownEx::addImageButton(QVSDropDownEx& dropDown, const juce::String& name,
                                                                    bool visible, const juce::Image& image1,
                                                                    const juce::Image& image2,
                                                                    const juce::Image& image3)
{
    auto button = std::make_unique<juce::DrawableButton>(name, juce::DrawableButton::ImageStretched);
    auto drawable = [](const juce::Image& image) { return std::make_unique<DrawnSkinDrawable>(image); };
    const auto first = drawable(image1), second = drawable(image2), third = drawable(image3);
    // JUCE takes the images as normal, over, down, disabled, then the same four for the toggled-on
    // state. So image1 is the resting look, image3 the hover, and image2 both the press and
    // everything toggled on. setImages copies the drawables, so these locals may go out of scope.
    button->setImages(first.get(), third.get(), second.get(), first.get(), second.get(), second.get(), second.get(),
                      second.get());
    button->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button->setBounds(0, 0, image1.getWidth(), image1.getHeight());
    // A click must not flip the toggle state, because modifierAttachedChanged uses it to show
    // whether a modifier is attached.
    button->setClickingTogglesState(false);
    button->addListener(&dropDown);
    button->setVisible(visible);
    dropDown.addChildComponent(*button);
    return button;
}

// Takes ownership of all four and drops the previous ones. Any may be null. Nothing is placed
// here, so updateLayout has to follow.
void QVSDropDownEx::setButtons(std::unique_ptr<juce::DrawableButton> up, std::unique_ptr<juce::DrawableButton> down,
                               std::unique_ptr<juce::DrawableButton> plus,
                               std::unique_ptr<juce::DrawableButton> modifier)
{
    upButton = std::move(up);
    downButton = std::move(down);
    plusButton = std::move(plus);
    modifierButton = std::move(modifier);
    const std::pair<juce::DrawableButton*, juce::Rectangle<int>*> parts[] = {
        {upButton.get(), &upButtonRect},
        {downButton.get(), &downButtonRect},
        {plusButton.get(), &plusButtonRect},
        {modifierButton.get(), &modifierButtonRect}};
    // A missing button gets an empty rectangle, so it adds no height to the column.
    for (const auto& [button, rect] : parts)
        *rect = button != nullptr ? button->getBounds() : juce::Rectangle<int>();
}

void QVSDropDownEx::updateLayout()
{
    const int stack = upButtonRect.getHeight() + downButtonRect.getHeight() +
                      (dropDownLook.buttonMode == 2 ? plusButtonRect.getHeight() : 0) +
                      (dropDownLook.buttonMode == 1 ? modifierButtonRect.getHeight() : 0);
    // A size outside 0 to 3 keeps the previous field rectangle, while a size without a valid image
    // empties it.
    if (juce::isPositiveAndBelow(dropDownLook.fieldSize, 4))
        fieldRect = dropDownLook.fieldBackgrounds[dropDownLook.fieldSize].isValid()
                        ? dropDownLook.fieldBackgrounds[dropDownLook.fieldSize].getBounds()
                        : juce::Rectangle<int>();
    const int fieldW = fieldRect.getWidth(), fieldH = fieldRect.getHeight();
    int buttonsX = dropDownLook.buttonGap + fieldW;
    int totalWidth = buttonsX + upButtonRect.getWidth();
    // Centres the column on the field. A field 20 high and a stack of 32 give 10 - 16 = -6, a
    // column starting above the field, which the cases below each settle in their own way.
    int buttonsY = fieldH / 2 - stack / 2;
    const int textH = (int) (dropDownLook.labelFont.getHeight() + 0.5f);

    switch (dropDownLook.labelPosition)
    {
    case labelNone:
    {
        // A button column taller than the field would start above the
        // drop-down and lose its top; the field moves down instead, as below.
        const int fieldY = juce::jmax(0, -buttonsY);
        buttonsY = juce::jmax(buttonsY, 0);
        dropDownLook.labelLines = 0;
        fieldRect.setPosition(0, fieldY);
        // The label has no height, but its position still marks the field's bottom, which the
        // total height is taken from.
        labelRect = {0, fieldY + fieldH, totalWidth, 0};
        break;
    }
    case labelAbove:
        labelRect = {0, 0, fieldW, textH + 5};
        fieldRect.setPosition(0, textH + 5);
        // The label strip pushes the field down, and the column follows to stay centred: with text
        // 14 high the strip is 19, so -6 becomes 13.
        if (buttonsY + textH + 5 >= 0)
            buttonsY += textH + 5;
        else
        {
            buttonsY = 0;
            labelRect.setY(textH + 5);
        }
        break;
    case labelBelow:
    {
        const int fieldY = juce::jmax(0, -buttonsY);
        buttonsY = juce::jmax(buttonsY, 0);
        fieldRect.setPosition(0, fieldY);
        labelRect = {0, fieldY + fieldH, totalWidth, textH * dropDownLook.labelLines};
        if (dropDownLook.labelBelowShift)
            labelRect.translate(0, stack / 4);
        break;
    }
    case labelLeft:
    {
        const int fieldY = juce::jmax(0, -buttonsY);
        buttonsY = juce::jmax(buttonsY, 0);
        // A label width of zero means as wide as the field and buttons together: a total of 120
        // puts the field at 120 and makes the whole 240 wide.
        const int w = dropDownLook.labelWidth != 0 ? (int) dropDownLook.labelWidth : totalWidth;
        labelRect = {0, fieldY, w, fieldH};
        fieldRect.setPosition(w, fieldY);
        buttonsX += w;
        totalWidth += w;
        break;
    }
    default:
    {
        int fieldY = 0;
        // Here the look supplies the shift for a column taller than the field. Field and buttons
        // move by the same amount, which keeps them centred on each other.
        if (buttonsY < 0)
        {
            fieldY = dropDownLook.fieldYOffset;
            buttonsY += dropDownLook.fieldYOffset;
        }
        fieldRect.setPosition(0, fieldY);
        labelRect = {0, dropDownLook.labelYOffset, totalWidth, textH * dropDownLook.labelLines};
        break;
    }
    }

    int y = buttonsY;
    // Stacks one button under the last by advancing y. The rectangle is moved even when the button
    // is null, and being empty then, it leaves y where it was.
    auto place = [&](std::unique_ptr<juce::DrawableButton>& button, juce::Rectangle<int>& rect)
    {
        rect.setPosition(buttonsX, y);
        y += rect.getHeight();
        if (button != nullptr)
            button->setBounds(rect);
    };
    place(upButton, upButtonRect);
    // The extra button sits between up and down. The mode tests must match those in the stack sum
    // above, or the column would no longer be centred.
    if (dropDownLook.buttonMode == 2)
        place(plusButton, plusButtonRect);
    if (dropDownLook.buttonMode == 1)
        place(modifierButton, modifierButtonRect);
    place(downButton, downButtonRect);

    // By now y is the bottom of the button column, so the height can be taken only after the
    // buttons are placed.
    const int height = dropDownLook.labelPosition == labelLeft    ? y
                       : dropDownLook.labelPosition == labelAbove ? juce::jmax(fieldRect.getBottom(), y)
                                                                  : juce::jmax(labelRect.getBottom(), y);
    setSize(totalWidth, height);
}

// Replaces the whole list without notifying. texts and values are parallel and must be equally
// long; a mismatch leaves the list empty and returns before the selection and buttons are touched.
// shortTexts and flags may be shorter, as JUCE gives an empty string or false for an index past
// the end.
void QVSDropDownEx::setItems(const juce::StringArray& shortTexts, const juce::StringArray& texts,
                             const juce::Array<std::uint16_t>& values, const juce::Array<bool>& flags, int selected)
{
    items.clear();
    if (texts.size() != values.size())
        return;
    for (int i = 0; i < texts.size(); ++i)
    {
        auto* item = items.add(new DropDownItem());
        item->text = texts[i];
        item->value = values[i];
        item->shortText = shortTexts[i];
        item->flag = flags[i];
    }
    // -1 is kept as no selection; any other index out of range falls back to the first item, so 7
    // in a list of five becomes 0.
    selectedIndex = selected == -1 ? -1 : juce::isPositiveAndBelow(selected, items.size()) ? selected : 0;
    repaint();
    // selectPrevious and selectNext check these buttons before stepping, so disabling them also
    // stops stepping through an empty list.
    setButtonEnabled(upButton.get(), ! items.isEmpty());
    setButtonEnabled(downButton.get(), ! items.isEmpty());
}

void QVSDropDownEx::setButtonEnabled(juce::Button* button, bool enabled)
{
    if (button == nullptr)
        return;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? getEnabledAlpha() : getDisabledAlpha());
}

void QVSDropDownEx::paint(juce::Graphics& g)
{
    if (juce::isPositiveAndBelow(dropDownLook.fieldSize, 4) &&
        dropDownLook.fieldBackgrounds[dropDownLook.fieldSize].isValid())
        g.drawImage(dropDownLook.fieldBackgrounds[dropDownLook.fieldSize], fieldRect.toFloat());
    g.setColour(juce::Colour(dropDownLook.labelColour));
    // The clamp keeps the height positive and bounded, whatever size the skin asks for.
    g.setFont(dropDownLook.labelFont.withHeight(juce::jlimit(0.1f, 10000.0f, dropDownLook.labelFont.getHeight())));
    g.drawFittedText(labelText, dropDownLook.labelPosition == labelAbove ? labelRect.translated(2, 0) : labelRect,
                     juce::Justification(dropDownLook.labelJustification), dropDownLook.labelLines, 1.0f);
    if (! hasSelection())
        return;
    const auto& item = *items[selectedIndex];
    const auto shortText = item.shortText.trim();
    // The prefix appears if it is switched on and is not blank: "Cut" and "Cutoff" give "Cut:
    // Cutoff".
    const auto text = (showShortText && shortText.isNotEmpty() ? shortText + ": " : juce::String()) + item.text;
    const auto& font = item.flag ? dropDownLook.fieldFontItalic : dropDownLook.fieldFont;
    g.setColour(juce::Colour(itemColour));
    g.setFont(font.withHeight(juce::jlimit(0.1f, 10000.0f, dropDownLook.itemFontHeight)));
    g.drawFittedText(text, fieldRect, juce::Justification(dropDownLook.itemJustification), 2);
}

void QVSDropDownEx::enablementChanged()
{
    setAlpha(isEnabled() ? getEnabledAlpha() : getDisabledAlpha());
}

// Serves mouse clicks on the buttons and, through triggerClick, the keys, so both take the same
// path. The plus button does nothing until a command menu is set.
void QVSDropDownEx::buttonClicked(juce::Button* button)
{
    if (! isEnabled())
        return;
    if (button == upButton.get())
        selectPrevious();
    else if (button == downButton.get())
        selectNext();
    else if (button == plusButton.get())
    {
        if (commandMenu != nullptr)
            showCommandMenu();
    }
    else if (button == modifierButton.get())
        modifierButtonClicked();
}

// Keeps its own copy of the table; null removes the menu. The manager is used later, when the menu
// is built, so it must still be alive then.
void QVSDropDownEx::setCommandMenu(const MenuItemRecord* table, juce::ApplicationCommandManager* manager)
{
    commandMenu = table != nullptr ? copyMenuTable(table) : nullptr;
    commandManager = manager;
}

void QVSDropDownEx::mouseDown(const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // A press in the field opens the list at once. Elsewhere it takes the second click of a double
    // click, which sends the caption's event instead.
    if (fieldRect.contains(e.getPosition()))
        showPopup();
    else if (e.getNumberOfClicks() > 1)
        notify(eventCaptionAction, false, 0);
}

// Returns whether the button exists, not whether it acted. A disabled button still uses up its
// key, while a missing one lets the key travel on to the parent.
bool QVSDropDownEx::triggerClick(juce::Button* button)
{
    if (button == nullptr)
        return false;
    if (button->isEnabled())
        buttonClicked(button);
    return true;
}

bool QVSDropDownEx::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    const auto code = key.getKeyCode();
    const bool command = key.getModifiers().isCommandDown();
    // With Command held the key is left alone, free for a shortcut.
    if ((code == 'M' || code == 'm') && ! command)
        return triggerClick(modifierButton.get());
    if (code == juce::KeyPress::upKey)
        return triggerClick(upButton.get());
    if (code == juce::KeyPress::downKey)
        return triggerClick(downButton.get());
    // Compares the typed character, so any key that produces a plus works, whatever the keyboard
    // layout.
    if (key.getTextCharacter() == '+')
        return triggerClick(plusButton.get());
    if (code == juce::KeyPress::returnKey)
        showPopup();
    return false;
}

void QVSDropDownEx::focusGained(FocusChangeType cause)
{
    // Focus given by code is not reported, just that from a click or Tab.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        notify(eventSelected, false, 0);
}

// Expects an index already checked against items, as showPopup does. Picking the current item
// again is silent unless alwaysNotify is set.
void QVSDropDownEx::choose(int index)
{
    const bool changed = index != selectedIndex;
    if (changed)
    {
        selectedIndex = index;
        repaint();
    }
    if (changed || alwaysNotify)
        notify(eventValueChanged, false, 0);
}

void QVSDropDownEx::showPopup()
{
    juce::PopupMenu menu;
    // Ids start at 1 because a popup menu reports 0 when it is dismissed. The same offset turns a
    // selection of -1 into 0, which asks for no particular item to be visible.
    for (int i = 0; i < items.size(); ++i)
        menu.addItem(i + 1, items[i]->text, true, i == selectedIndex);
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea(localAreaToGlobal(fieldRect))
                       .withItemThatMustBeVisible(selectedIndex + 1);
    // The answer may come after this component is gone or its list has been replaced, hence the
    // SafePointer and the fresh check against the item count.
    menuLayer().show(menu, options,
                     [safe = juce::Component::SafePointer<QVSDropDownEx>(this)](int chosen)
                     {
                         if (safe != nullptr && chosen > 0 && chosen <= safe->items.size())
                             safe->choose(chosen - 1);
                     });
}

void QVSDropDownEx::showCommandMenu()
{
    if (plusButton == nullptr || ! plusButton->isEnabled() || commandMenu == nullptr)
        return;
    juce::PopupMenu menu;
    buildPopupMenu(&menu, commandMenu.get(), commandManager);
    menuLayer().show(menu, juce::PopupMenu::Options().withTargetComponent(plusButton.get()),
                     [safe = juce::Component::SafePointer<QVSDropDownEx>(this)](int chosen)
                     {
                         if (safe == nullptr || chosen <= 0)
                             return;
                         // Stored before notify so that the choice can be read while the event is
                         // handled.
                         safe->sideChoice = chosen;
                         safe->notify(eventSecondaryAction, false, 0);
                     });
}

void QVSDropDownEx::selectPrevious()
{
    if (upButton == nullptr || ! upButton->isEnabled())
        return;
    // Steps back with wrap-around: from 0, or from no selection, it goes to the last item, so 0
    // becomes 4 in a list of five. An index left too far beyond a shorter list restarts at 0.
    if (selectedIndex <= 0)
        selectedIndex = items.size() - 1;
    else if (selectedIndex - 1 >= items.size())
        selectedIndex = 0;
    else
        --selectedIndex;
    // Sent even when a single item wraps onto itself, unlike in choose.
    notify(eventValueChanged, false, 0);
    repaint();
}

void QVSDropDownEx::selectNext()
{
    if (downButton == nullptr || ! downButton->isEnabled())
        return;
    // Wraps at the end: in a list of five, 4 + 1 is out of range and gives 0. No selection, -1,
    // also moves to 0.
    selectedIndex = juce::isPositiveAndBelow(selectedIndex + 1, items.size()) ? selectedIndex + 1 : 0;
    notify(eventValueChanged, false, 0);
    repaint();
}

void QVSDropDownEx::modifierButtonClicked()
{
    if (modifierButton != nullptr && modifierButton->isEnabled())
        notify(eventOpenModifierEditor, false, 0);
}

std::uint16_t QVSDropDownEx::getValue()
{
    // No selection reads as 0, the same as an item whose value is 0.
    return hasSelection() ? items[selectedIndex]->value : 0;
}

void QVSDropDownEx::getSelectedText(juce::String& text)
{
    text = hasSelection() ? items[selectedIndex]->text : juce::String();
}

// Selects the first item with this value, so duplicates resolve to the earliest, and an unknown
// value selects item 0. An empty list ignores the call. Nothing is notified.
void QVSDropDownEx::setValue(std::uint16_t value, unsigned, const juce::String&)
{
    if (items.isEmpty())
        return;
    selectedIndex = 0;
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->value == value)
        {
            selectedIndex = i;
            break;
        }
    repaint();
}

void QVSDropDownEx::modifierAttachedChanged()
{
    // The toggled-on state shows image2 on a button from addImageButton. Without
    // dontSendNotification the change would arrive in buttonClicked as if it were a click.
    if (modifierButton != nullptr)
        modifierButton->setToggleState(isModifierAttached(), juce::dontSendNotification);
}

void QVSDropDownEx::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    if (! apply)
        return;
    // Scales from the rectangles updateLayout stored, not from the buttons' current bounds, so
    // repeated calls do not add up. At 1.5, a button at 100, 10 sized 20 by 12 lands at 150, 15
    // sized 30 by 18.
    auto scaled = [this](juce::Rectangle<int> r) { return (r.toDouble() * scaleFactor).toNearestInt(); };
    const std::pair<juce::DrawableButton*, juce::Rectangle<int>> buttons[] = {
        {upButton.get(), upButtonRect},
        {downButton.get(), downButtonRect},
        {plusButton.get(), plusButtonRect},
        {modifierButton.get(), modifierButtonRect}};
    for (const auto& [button, rect] : buttons)
        if (button != nullptr)
            button->setBounds(scaled(rect));
}
