/*
 * Builds a row of page buttons, arrows and dividers from a skin element and keeps its numbers,
 * highlight, enablement and positions in step with the current page and the page count. A click
 * enters through buttonEvent, which moves the page, posts the choice, then renumbers and lays out
 * the row. The setters for page and page count only store their number, so a caller must run
 * updatePageButtons afterwards for the row to follow.
 */
#include "widgets/QVSPaginationComponent.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

QVSPaginationComponent::QVSPaginationComponent(const SkinManager* skin, const juce::XmlElement* element)
    : skinManager(skin), skinElement(element)
{
    if (element != nullptr)
    {
        const WidgetAttributes a(*element);
        if (const auto bounds = a.rectangle("bounds"); ! bounds.isEmpty())
            skinBounds = bounds;
        pixelBufferBtnBounds = a.integer("pixelBufferBtnBounds");
        pixelBufferDivider = a.integer("pixelBufferDivider");
        pixelBufferBtnNext = a.integer("pixelBufferBtnNext");
        pixelBufferBtnLast = a.integer("pixelBufferBtnLast");

        for (auto* child : element->getChildWithTagNameIterator("Widget"))
        {
            const auto name = child->getStringAttribute("name");
            juce::Component* made = nullptr;
            if (name.startsWith("labelDivider"))
            {
                const auto index = name.fromFirstOccurrenceOf("labelDivider", false, false).getIntValue();
                // Rebuilding the name from the parsed index rejects near matches such as
                // labelDivider01 or labelDivider3x, which would otherwise read as 1 and 3.
                if (index >= 1 && index <= 6 && name == "labelDivider" + juce::String(index))
                {
                    LabelStyle style;
                    QVSLabelComponent::readStyle(skin, child, style);
                    labelDivider[index - 1] = QVSLabelComponent::create(style);
                    made = labelDivider[index - 1].get();
                }
            }
            else if (skin != nullptr)
            {
                std::unique_ptr<QVSPaintedButton>* slot = nullptr;
                if (name == "btnFirst")
                    slot = &btnFirst;
                else if (name == "btnPrev")
                    slot = &btnPrev;
                else if (name == "btnNext")
                    slot = &btnNext;
                else if (name == "btnLast")
                    slot = &btnLast;
                for (int i = 0; i < 5; ++i)
                    if (name == "btn" + juce::String(i + 1))
                        slot = &btnPage[i];
                // The callback carries the button's own pointer, which buttonEvent compares with
                // the members to learn which one was pressed.
                if (slot != nullptr && (*slot = SkinWidgetBuilder(*skin).createPaintedButton(child)) != nullptr)
                {
                    (*slot)->setEventCallback([this, button = slot->get()](QVSEffectParam::Event event)
                                              { buttonEvent(button, event); });
                    // Page buttons are listed a second time in skin order, without ownership. The
                    // list can be shorter than btnPage, so its indexes and the slot indexes need
                    // not agree.
                    for (auto& page : btnPage)
                        if (slot == &page)
                            pageButtons.add(page.get());
                    made = slot->get();
                }
            }
            if (made != nullptr)
                addAndMakeVisible(*made);
        }
    }
    layoutButtons();
    updateArrowButtons();
    if (btnPage[0] != nullptr)
        setCurrentButton(btnPage[0].get());
    // Comes after the layout, which may have moved and resized skinBounds.
    setBounds(skinBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

QVSPaginationComponent::~QVSPaginationComponent()
{
    pageButtons.clear();
}

int QVSPaginationComponent::numberOf(const QVSPaintedButton& button)
{
    // The displayed text is what tells a button's page; text that does not start with a number
    // counts as 0.
    return button.getDisplayName().trim().getIntValue();
}

bool QVSPaginationComponent::pageExists(const QVSPaintedButton& button) const
{
    // Before a result is known, the row shows as the skin lays it out.
    return pageCount < 1 || numberOf(button) <= pageCount;
}

void QVSPaginationComponent::choose(Event event, int page)
{
    events.post({event, page});
}

void QVSPaginationComponent::buttonEvent(QVSPaintedButton* source, QVSEffectParam::Event event)
{
    if (! isEnabled())
        return;
    // Other events choose no page but still refresh the row below.
    if (event == QVSEffectParam::eventClicked)
    {
        if (source == btnFirst.get())
        {
            currentPage = 1;
            choose(eventFirst, 1);
        }
        else if (source == btnPrev.get())
        {
            // The page is stepped before it is posted, so the owner hears the new one: from page 3
            // it gets 2. On page 1 nothing is posted.
            if (currentPage > 1)
                choose(eventPrevious, --currentPage);
        }
        else if (source == btnNext.get())
        {
            if (currentPage < pageCount)
                choose(eventNextOrLast, ++currentPage);
        }
        else if (source == btnLast.get())
        {
            currentPage = pageCount;
            choose(eventNextOrLast, pageCount);
        }
        else
            for (auto* page : pageButtons)
                if (source == page)
                {
                    // The number has to be read here, before updatePageButtons writes new labels
                    // on the buttons.
                    currentPage = numberOf(*page);
                    choose(eventPage, currentPage);
                }
    }
    updatePageButtons();
    layoutButtons();
}

void QVSPaginationComponent::updatePageButtons()
{
    // Slides a window of five numbers so that the current page sits in the middle, except near
    // either end. With 10 pages, page 2 shows 1 to 5 with the second marked, page 6 shows 4 to 8
    // with the third marked, and page 9 shows 6 to 10 with the fourth marked. A page below 1, or
    // one above 5 that is past the count, leaves the row as it was.
    const auto n = currentPage, pages = pageCount;
    int first, currentIndex;
    if (n >= 1 && n <= 5 && pages <= 5)
        first = 1, currentIndex = n - 1;
    else if (n == 1 || n == 2)
        first = 1, currentIndex = n - 1;
    else if (n >= 3 && n < pages - 1)
        first = n - 2, currentIndex = 2;
    else if (n >= 3 && n == pages - 1)
        first = n - 3, currentIndex = 3;
    else if (n >= 3 && n == pages)
        first = n - 4, currentIndex = 4;
    else
        return;
    for (int i = 0; i < 5; ++i)
        if (btnPage[i] != nullptr)
            btnPage[i]->setLabelText(juce::String(first + i));
    if (pages <= 5 && n <= 5)
    {
        // Skins with fewer page buttons than the current page mark none.
        if (currentIndex >= pageButtons.size())
            return;
        setCurrentButton(pageButtons[currentIndex]);
        return;
    }
    setCurrentButton(btnPage[currentIndex].get());
}

void QVSPaginationComponent::setCurrentButton(QVSPaintedButton* button)
{
    for (auto& page : btnPage)
        if (page != nullptr)
            page->useSecondaryFont(false);
    // A null button clears the highlight but leaves currentButton on the earlier one, which the
    // arrows then still go by.
    if (button != nullptr)
    {
        button->useSecondaryFont(true);
        currentButton = button;
    }
    updateArrowButtons();
}

void QVSPaginationComponent::updateArrowButtons()
{
    // Taken before anything is disabled, because the check at the end needs to know who held the
    // keyboard.
    auto* hadFocus = juce::Component::getCurrentlyFocusedComponent();
    QVSPaintedButton* last = nullptr;
    // Arrows are judged by button, not by page number: from five pages up, updatePageButtons marks
    // the fifth slot only on the last page. With five buttons and 3 pages, the third button is the
    // last one instead.
    if (pageCount >= pageButtons.size())
        last = btnPage[4].get();
    else if (pageCount >= 1)
        last = pageButtons[pageCount - 1];
    if (currentButton != nullptr)
    {
        const bool atFirst = currentButton == btnPage[0].get();
        const bool atLast = currentButton == last;
        for (auto* arrow : {btnFirst.get(), btnPrev.get()})
            if (arrow != nullptr)
                arrow->setEnabled(! atFirst);
        for (auto* arrow : {btnNext.get(), btnLast.get()})
            if (arrow != nullptr)
                arrow->setEnabled(! atLast);
    }
    bool shownChanged = false;
    for (auto* page : pageButtons)
    {
        // A count of 0 disables the pages numbered from 1 up, although pageExists keeps them
        // visible.
        page->setEnabled(pageCount >= numberOf(*page));
        // A page the result does not have is not offered at all.
        if (page->isVisible() != pageExists(*page))
        {
            page->setVisible(pageExists(*page));
            shownChanged = true;
        }
    }
    // One layout after the loop serves all the changes. layoutButtons does not call back into this
    // method, so the two cannot recurse.
    if (shownChanged)
        layoutButtons();
    // A key that took the first or the last page has just turned itself off,
    // and the framework then leaves the keyboard nowhere: it goes to the page shown.
    if (hadFocus != nullptr && isParentOf(hadFocus) && ! hadFocus->isEnabled() && currentButton != nullptr &&
        currentButton->isShowing() && currentButton->isEnabled())
        currentButton->grabKeyboardFocus();
}

void QVSPaginationComponent::layoutButtons()
{
    const auto oldWidth = skinBounds.getWidth();
    auto rightEdge = oldWidth;
    // Remembers the right edge of the latest component placed, not the largest one, so the order
    // of the calls decides the final width of the row.
    const auto place = [&](juce::Component& c, int x, int width)
    {
        c.setBounds(x, c.getY(), width, c.getHeight());
        rightEdge = c.getRight();
    };
    QVSPaintedButton* lastShown = nullptr;
    bool anyHidden = false;
    for (int i = 0; i < 5; ++i)
    {
        auto* button = btnPage[i].get();
        // A button without text keeps its place, and so does the divider after it.
        if (button == nullptr || button->getDisplayName().isEmpty())
            continue;
        // Pages past the result's last are hidden with the divider after
        // them, and Next follows the last page there is.
        const bool exists = pageExists(*button);
        // Button i is followed by divider i + 1; the first divider is never moved or hidden here.
        if (auto* divider = labelDivider[i + 1].get())
            divider->setVisible(exists);
        if (! exists)
        {
            anyHidden = true;
            continue;
        }
        lastShown = button;
        const auto& text = button->getDisplayName();
        const auto& look = button->getLook();
        const auto font = look.labelFont.withHeight(juce::jlimit(0.1f, 10000.0f, look.labelFontSize));
        // The label with as many spaces again leaves room around the number.
        const auto width =
            (int) std::ceil(font.getStringWidthFloat(text + juce::String::repeatedString(" ", text.length())));
        // Later buttons start from the right edge of the one before: with that edge at 60, a
        // button gap of 4, a width of 20 and a divider gap of 2, the button goes to 64 and its
        // divider to 86. The next button is measured from this button, not from the divider, so
        // pixelBufferBtnBounds must leave room for the divider.
        auto x = button->getX();
        if (i == 0)
            place(*button, x, width);
        else if (auto* before = btnPage[i - 1].get())
            place(*button, x = before->getRight() + pixelBufferBtnBounds, width);
        if (auto* divider = labelDivider[i + 1].get())
            place(*divider, x + width + pixelBufferDivider, divider->getWidth());
    }
    // With no fifth button and nothing hidden this is null, and Next then keeps its own x.
    auto* beforeNext = anyHidden ? lastShown : btnPage[4].get();
    if (btnNext != nullptr)
        place(*btnNext, beforeNext != nullptr ? beforeNext->getRight() + pixelBufferBtnNext : btnNext->getX(),
              btnNext->getWidth());
    if (btnLast != nullptr)
        place(*btnLast, btnNext != nullptr ? btnNext->getRight() + pixelBufferBtnLast : btnLast->getX(),
              btnLast->getWidth());
    // Keeps the right edge of the whole row fixed while its width changes: x 100 and width 300
    // with a new right edge of 260 become x 140 and width 260, both ending at 400.
    skinBounds.setX(skinBounds.getX() + oldWidth - rightEdge);
    skinBounds.setWidth(rightEdge);
    setBounds(skinBounds);
}
