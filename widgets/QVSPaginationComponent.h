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

    const SkinManager* skinManager;
    const juce::XmlElement* skinElement;
    juce::Rectangle<int> skinBounds;
    int pixelBufferBtnBounds = 0, pixelBufferDivider = 0, pixelBufferBtnNext = 0, pixelBufferBtnLast = 0;
    std::unique_ptr<QVSPaintedButton> btnFirst, btnPrev;
    // btn1 .. btn5.
    std::unique_ptr<QVSPaintedButton> btnPage[5];
    std::unique_ptr<QVSPaintedButton> btnNext, btnLast;
    // labelDivider1 .. labelDivider6.
    std::unique_ptr<QVSLabelComponent> labelDivider[6];
    int totalResults = 0;
    int itemsPerPage = 0;
    int pageCount = 0;
    int currentPage = 1;
    juce::Array<QVSPaintedButton*> pageButtons;
    QVSPaintedButton* currentButton = nullptr;

private:
    void choose(Event event, int page);
    static int numberOf(const QVSPaintedButton& button);

    WidgetEvent<PageChoice> events;

    JUCE_DECLARE_NON_COPYABLE(QVSPaginationComponent)
};
