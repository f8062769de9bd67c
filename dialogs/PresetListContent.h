#pragma once

#include "skin/SkinDocument.h"
#include "ui/Overlay.h"
#include "ui/PresetListEntry.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/QvsScrollableListCtrl.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class SkinManager;
class GlobalConfiguration;
class MorvikFxReadout;
class QVSDrawableButton;
class QVSToggleButton;
struct WidgetFinisher;

// The overlay that lets the user pick a preset location or an entry of a
// loaded file. It never hides itself on a result: it keeps the result and
// reports it through the callbacks of its opener; the owner decides.
class PresetListContent : public juce::Component,
                          public juce::Button::Listener,
                          public QVSResizableComponent,
                          public Overlay
{
public:
    using Mode = ListOpening::Mode;
    static constexpr Mode choose = ListOpening::choose;
    static constexpr Mode chooseTarget = ListOpening::chooseTarget;
    static constexpr Mode chooseFileEntry = ListOpening::chooseFileEntry;

    enum ResultCode
    {
        noResult = 0,
        chosen = 1,
        closed = 2
    };

    // What the Save button chooses with; list presses report the action
    // their cell recorded.
    static constexpr int saveAction = 3;
    // Presses this soon after opening were aimed at what was there before.
    static constexpr uint32_t clickGuardMs = 500;

    // A null skin keeps the built-in values and makes no widgets; null
    // settings search names only.
    explicit PresetListContent(const SkinManager* skin = nullptr, GlobalConfiguration* settings = nullptr);
    ~PresetListContent() override;

    // owner replaces whoever heard the list before; the entries are copied.
    void open(const OverlayCallbacks& owner, const juce::Array<const PresetListEntry*>& entries, int currentId,
              Mode mode, bool showBankFilters, const juce::Array<uint16_t>& bankSizes);
    // One entry per name: numbers[i] (empty when missing), names[i], row id i.
    void openWithNames(const OverlayCallbacks& owner, const juce::StringArray& numbers, const juce::StringArray& names,
                       int currentId, const juce::Array<bool>& italicFlags, Mode mode, bool showBankFilters,
                       const juce::Array<uint16_t>& bankSizes);
    // Only while visible: hides the list and forgets its entries and its
    // opener.
    void close();

    // The opener set its callbacks through the host; the opening's filter
    // captions and row layout apply first.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }

    // The owner's own pick of a row (no guard): a row with that id, ignored
    // when there is none.
    void chooseEntry(int rowId);
    void cancel();
    // A pick by the user: a list cell with the action it recorded, or the
    // Save button's.
    void chooseCell(const ScrollableListCell* cell, int action);

    void selectBankFilter(int index);
    void stepBankFilter(bool forward);
    void refilter(const juce::String& searchText);
    void clearSearch();

    // The hidden export: every entry, whatever the filter, one
    // "number,name" line each. Empty on success, else why it failed; the old
    // file is kept when the write fails.
    juce::String exportList(const juce::File& file) const;
    // Asks for the file through the dialog layer, writes it and says when
    // the write failed.
    void askExportList();

    void getResult(int32_t& code, uint16_t& value) const;

    Mode getMode() const { return mode; }
    bool isPinned() const { return pinned; }
    int getNumEntries() const { return entries.size(); }
    const PresetListEntry* getEntry(int index) const { return entries[index]; }
    uint16_t getCurrentEntryId() const { return currentEntryId; }
    int getFilterIndex() const { return filterIndex; }
    // The row ids the list shows now, in order.
    juce::Array<int> getShownIds() const;

    QvsScrollableListCtrl& getListControl() { return *listControl; }
    QVSPaintedButton* getBankFilterButton(int index) const;
    MorvikFxReadout* getSearchField() const { return searchField.get(); }
    QVSToggleButton* getPushpin() const { return pushpin.get(); }
    QVSDrawableButton* getCloseButton() const { return closeButton.get(); }
    QVSDrawableButton* getSaveButton() const { return saveButton.get(); }
    QVSDrawableButton* getCancelButton() const { return cancelButton.get(); }
    QVSDrawableButton* getSearchClearButton() const { return searchClear.get(); }
    // The frame of the current mode: a press outside it closes the list.
    juce::Rectangle<int> getDialogBounds() const;
    juce::Rectangle<int> getTitleBarBounds() const { return titleBarBounds; }
    // Where the title is drawn: the title bar, right of any bank filter.
    juce::Rectangle<int> getTitleArea() const;
    static constexpr int titleGap = 16;
    const QVSPaintedButtonStyle& getButtonStyle(int sizeClass) const;
    // What the skin read found wrong; the owner decides what to say.
    const SkinReport& getSkinReport() const { return skinReport; }

    // Set by the owner before opening; drawn beside any bank filters.
    void setListTitle(const juce::String& text) { title = text; }
    const juce::String& getListTitle() const { return title; }

    // One bank-filter button: its style (0 small, 1 medium, 2 large) and its
    // caption; an empty caption makes no button.
    struct BankFilterRecord
    {
        int sizeClass = 2;
        juce::String text;
    };
    static constexpr int bankFilterCount = 7;
    static const char* const defaultCaptions[bankFilterCount];
    // Index 0 to bankFilterCount - 1.
    void setBankCaption(int index, const BankFilterRecord& record) { bankCaptions[index] = record; }
    const BankFilterRecord& getBankCaption(int index) const { return bankCaptions[index]; }

    // Keeps the list open after a choice; its owner reads it after each one.
    void setPinned(bool keepOpen);

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void applyScale(bool applyTransform) override;
    void buttonClicked(juce::Button* button) override;

private:
    void searchFieldEvent(QVSEffectParam::Event event);
    void pushpinEvent(QVSEffectParam::Event event);
    void applySkin(const SkinManager& skin);
    // The list control in the viewport, with its fonts and colours.
    void buildList(const SkinManager& skin, const WidgetAttributes& a);
    std::vector<WidgetFinisher> widgetFinishers(const SkinManager& skin);
    void buildBankFilterButtons();
    juce::String searchText() const;
    void setResult(int32_t code, uint16_t value);
    void focusList();
    void listEvent(QvsScrollableListCtrl::Event event);

    juce::String title;
    BankFilterRecord bankCaptions[bankFilterCount];
    // The first caption as the overlay's own owner last set it, for borrowers
    // that put it back.
    juce::String savedFirstCaption;

    const SkinManager* skin = nullptr;
    SkinReport skinReport;
    GlobalConfiguration* settings = nullptr;

    Mode mode = choose;
    bool showBankFilters = true;
    bool drawTitle = false;
    bool pinned = false;
    uint16_t currentEntryId = 0;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<uint16_t> bankSizes;
    juce::Array<int> shownIds;
    int filterIndex = 1;
    bool noBankFilter = false;
    uint32_t openedAt = 0;

    // Skin values, the shipped ones until the section says otherwise.
    int positionX = 0, positionY = 0;
    juce::Image changeToBackground, saveToBackground;
    juce::Rectangle<int> changeToDlgBounds{26, 45, 973, 559}, saveToDlgBounds{26, 45, 973, 595};
    juce::Rectangle<int> titleBarBounds{33, 47, 961, 37};
    juce::Font titleFont;
    float titleFontSize = 16.0f;
    juce::uint32 titleColour = 0;
    juce::uint32 overColour = 0xFF0000FF, selectionColour = 0xFFADD8E6, numbersColour = 0xFF808080,
                 overlappingColour = 0xFF800080;
    QVSPaintedButtonStyle buttonStyles[3];

    std::unique_ptr<QVSPaintedButton> bankButtons[bankFilterCount];
    std::unique_ptr<QVSDrawableButton> searchClear, closeButton;
    std::unique_ptr<QVSToggleButton> pushpin;
    std::unique_ptr<MorvikFxReadout> searchField;
    std::unique_ptr<QVSDrawableButton> saveButton, cancelButton;
    std::unique_ptr<QvsScrollableListCtrl> listControl;

    int32_t resultCode = noResult;
    uint16_t resultValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetListContent)
};
