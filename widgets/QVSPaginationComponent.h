#pragma once

#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/WidgetEvent.h"

#include <functional>

class SkinManager;

// The page selector of a result list: first, previous, five numbered page
// buttons, next and last, with dividers. A page choice goes to its owner's
// callback with the button that made it.
class QVSPaginationComponent : public juce::Component, public QVSResizableComponent
{
public:
    enum Event
    {
        eventFirst = 1,
        eventPrevious = 2,
        eventPage = 3,
        eventNextOrLast = 4,
    };

    struct PageChoice
    {
        Event event = eventFirst;
        int page = 0;
    };

    // Children come from the element's Widget children by name; any of them
    // may be missing. skin may be null: then there are no buttons.
    QVSPaginationComponent(const SkinManager* skin, const juce::XmlElement* element);
    ~QVSPaginationComponent() override;

    void setEventCallback(std::function<void(PageChoice)> callback) { events.setCallback(std::move(callback)); }

    void updatePageButtons();
    void layoutButtons();
    void setCurrentButton(QVSPaintedButton* button);
    void updateArrowButtons();

    void paint(juce::Graphics&) override {}
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    // What a button's owner hears: a click chooses its page.
    void buttonEvent(QVSPaintedButton* source, QVSEffectParam::Event event);

    juce::Rectangle<int> getSkinBounds() const { return skinBounds; }
    QVSPaintedButton* getFirstButton() const { return btnFirst.get(); }
    QVSPaintedButton* getPreviousButton() const { return btnPrev.get(); }
    QVSPaintedButton* getNextButton() const { return btnNext.get(); }
    QVSPaintedButton* getLastButton() const { return btnLast.get(); }
    // index 0 .. pageButtonCount - 1; null where the skin has none.
    QVSPaintedButton* getPageButton(int index) const { return btnPage[index].get(); }
    // index 0 .. 5 for labelDivider1 .. labelDivider6.
    QVSLabelComponent* getDivider(int index) const { return labelDivider[index].get(); }
    // The numbered buttons the skin has, in the order it lists them.
    const juce::Array<QVSPaintedButton*>& getPageButtons() const { return pageButtons; }
    QVSPaintedButton* getCurrentButton() const { return currentButton; }

    int getTotalResults() const { return totalResults; }
    void setTotalResults(int count) { totalResults = count; }
    int getItemsPerPage() const { return itemsPerPage; }
    void setItemsPerPage(int count) { itemsPerPage = count; }
    int getPageCount() const { return pageCount; }
    void setPageCount(int count) { pageCount = count; }
    int getCurrentPage() const { return currentPage; }
    void setCurrentPage(int page) { currentPage = page; }

    static constexpr int pageButtonCount = 5;

private:
    void choose(Event event, int page);
    static int numberOf(const QVSPaintedButton& button);
    bool pageExists(const QVSPaintedButton& button) const;

    const SkinManager* skinManager;
    const juce::XmlElement* skinElement;
    juce::Rectangle<int> skinBounds;
    int pixelBufferBtnBounds = 0, pixelBufferDivider = 0, pixelBufferBtnNext = 0, pixelBufferBtnLast = 0;
    std::unique_ptr<QVSPaintedButton> btnFirst, btnPrev;
    // btn1 .. btn5.
    std::unique_ptr<QVSPaintedButton> btnPage[pageButtonCount];
    std::unique_ptr<QVSPaintedButton> btnNext, btnLast;
    // labelDivider1 .. labelDivider6.
    std::unique_ptr<QVSLabelComponent> labelDivider[6];
    int totalResults = 0;
    int itemsPerPage = 0;
    int pageCount = 0;
    int currentPage = 1;
    juce::Array<QVSPaintedButton*> pageButtons;
    QVSPaintedButton* currentButton = nullptr;
    WidgetEvent<PageChoice> events;

    JUCE_DECLARE_NON_COPYABLE(QVSPaginationComponent)
};
