/*
 * Offers a long drop-down through the overlay host's list rather than a menu, and takes the pick
 * back by callback. showPopup() chooses between the two, copies the items into a ListOpening and
 * installs callbacks that lead to listChosen() and listClosed(). largeListOpen records that this
 * drop-down has its list up, and the closing methods clear it before they touch the overlay.
 */
#include "widgets/DropDownLargeList.h"

#include "model/UiTextTable.h"
#include "ui/OverlayHost.h"

namespace
{
constexpr int32_t largeListTitleText = 17;
}

DropDownLargeList::~DropDownLargeList()
{
    if (presetList == nullptr)
        return;
    if (largeListOpen)
        closeOverlay();
}

Overlay* DropDownLargeList::findOverlay()
{
    // The overlay found is kept in a SafePointer, which turns null when that component is deleted,
    // so the next call searches the parents again. Without a host the cast of null gives null.
    if (presetList == nullptr)
        if (auto* owner = findParentComponentOfClass<OverlayHostOwner>())
            presetList = owner->getOverlays().find(OverlayId::presetList);
    return dynamic_cast<Overlay*>(presetList.getComponent());
}

void DropDownLargeList::dismissLargeList()
{
    if (! largeListOpen)
        return;
    // Cleared first, so that a closed callback arriving from inside closeOverlay() finds the flag
    // false and does not close a second time.
    largeListOpen = false;
    if (auto* overlay = findOverlay())
        overlay->closeOverlay();
}

// Uses only the overlay already cached, without a parent search, so the destructor can call it
// too.
void DropDownLargeList::closeOverlay()
{
    largeListOpen = false;
    if (auto* overlay = dynamic_cast<Overlay*>(presetList.getComponent()))
        overlay->closeOverlay();
}

void DropDownLargeList::showPopup()
{
    // With the threshold of 40, 39 entries open the menu unless Shift is held. The overlay is
    // looked up only when it is wanted, and a failed lookup falls back to the menu.
    const bool wanted =
        juce::ModifierKeys::getCurrentModifiers().isShiftDown() || getItems().size() >= largeListThreshold;
    auto* overlay = wanted ? findOverlay() : nullptr;
    if (overlay == nullptr)
    {
        QVSDropDownEx::showPopup();
        return;
    }

    juce::String prompt;
    if (uiTexts != nullptr)
        uiTexts->getText(largeListTitleText, prompt);

    ListOpening opening;
    opening.title = getLabelText() + " : " + prompt;
    const auto& items = getItems();
    for (int i = 0; i < items.size(); ++i)
    {
        PresetListEntry e;
        e.numberText = items[i]->shortText;
        e.nameText = items[i]->text.trim();
        // The position in getItems(), which is the numbering listChosen() expects back.
        e.index = i;
        e.flag = items[i]->flag;
        e.bandFlag = items[i]->bandFlag != 0;
        e.bandColour = juce::Colour((juce::uint32) items[i]->colour);
        opening.entries.add(e);
    }
    opening.replaceFilterCaptions = true;
    for (int i = 0; i < 4; ++i)
        opening.filterCaptions[i] = filterCaptions[i];
    opening.rowLayout = 0;
    opening.rowSize = 1;
    opening.currentIndex = (uint16_t) getSelectedIndex();
    opening.showBankFilters = overlayArgument1 != 0;
    opening.bankSizes = bankSizes;

    // The list reports to whoever opened it last; a drop-down that is gone
    // hears nothing.
    juce::Component::SafePointer<DropDownLargeList> self(this);
    OverlayCallbacks callbacks;
    callbacks.chosen = [self](int index, bool staysOpen)
    {
        if (self != nullptr)
            self->listChosen(index, staysOpen);
    };
    callbacks.closed = [self]
    {
        if (self != nullptr)
            self->listClosed();
    };
    overlay->setCallbacks(callbacks);
    overlay->openOverlay(opening);
    largeListOpen = true;
}

void DropDownLargeList::listClosed()
{
    if (largeListOpen)
        closeOverlay();
    notify(eventSelected, false, 0);
}

void DropDownLargeList::listChosen(int index, bool staysOpen)
{
    // An index past the end, as when the items shrank while the list was up, selects nothing, but
    // the list still closes below.
    if (index < getItems().size())
        choose(index);
    if (! staysOpen && largeListOpen)
        closeOverlay();
}
