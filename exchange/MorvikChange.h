#pragma once

#include "exchange/ExchangeDevice.h"
#include "exchange/ExchangeRequests.h"
#include "exchange/MorvikChangeDetailsComponent.h"
#include "midi/DeviceManager.h"
#include "midi/SysExCodecs.h"
#include "skin/DrawnSkinImage.h"
#include "skin/SkinDocument.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GlobalConfiguration;
class MorvikChangeNotice;
class QVSPaginationComponent;
class QVSWindowSplitter;
class SkinManager;
struct WidgetFinisher;

// The online preset exchange view: the query of two tabs (Presets, Cabs), their
// result tables, the pager and the details panel. Requests go through an
// ExchangeRequests service and answer later, so every action that asks the
// service is a short chain of steps; while one runs the controls are off and
// the wait cursor shows.
class MorvikChange : public juce::Component,
                     public juce::Button::Listener,
                     public juce::TextEditor::Listener,
                     public juce::FocusChangeListener,
                     public QVSResizableComponent
{
public:
    enum Tab
    {
        presetsTab = 0,
        cabsTab = 1,
    };

    using TableMaker =
        std::function<std::unique_ptr<ExchangeResultTable>(const juce::XmlElement& entry, const SkinManager& skin)>;

    MorvikChange();
    ~MorvikChange() override;

    // Builds the view from the skin and leaves it inactive at the skin's
    // dialog size. Any argument may be null; what is missing stays absent.
    void attach(const SkinManager* skin, GlobalConfiguration* settings, ExchangeRequests* service,
                TableMaker tableMaker);
    // The same with a service the view keeps for its lifetime.
    void attach(const SkinManager* skin, GlobalConfiguration* settings, std::unique_ptr<ExchangeRequests> service,
                TableMaker tableMaker);

    bool isAttached() const { return attached; }

    // Where downloads for the unit go; without one the file is dropped and
    // the controls come back at once. Not owned.
    void setDeviceSide(ExchangeDevice* side) { device = side; }

    // Stores the unit's identity and opens the view; the first opening searches.
    void setDeviceInfo(const FirmwareInfo& firmware, const SystemInfo& system, int16_t displayOffset);
    void close();
    // With true the whole search state is put back; with false nothing.
    void resetSearch(bool full);
    void setActive(bool active);

    const FirmwareInfo& getFirmwareInfo() const { return firmwareInfo; }
    const SystemInfo& getSystemInfo() const { return systemInfo; }
    int16_t getDisplayOffset() const { return displayOffset; }

    void buildFromSkin();
    // What the skin lacked or had too much of when the view was built.
    const SkinReport& getSkinReport() const { return skinReport; }
    // tab: 0 the current one, 1 Presets, 2 Cabs. then runs once the page is in.
    void search(int page, int tab, bool selectFirst, std::function<void()> then = {});
    void searchBothTabs(std::function<void()> then = {});
    void updateResultLabels();
    void updateTabCountLabel(int tab);
    void setFilterLabelText(const juce::String& text);
    void showSearchFieldMenu();
    void showSetupMenu();
    void showProductMenu();
    void setResultsPerPage(int count);
    void selectTab(juce::Component* overlayLabel);
    void restoreTabState();
    void setControlsEnabled(bool enabled);
    // The controls stay off until the device side gives them back.
    void holdControlsForDevice();
    void fitToSplitter(ExchangeResultTable* table);
    bool isBusy() const { return busyDepth > 0; }
    bool areControlsOn() const { return controlsOn; }

    template <class T> T* child(const juce::String& name) const
    {
        for (auto& c : children)
            if (c.first == name)
                return dynamic_cast<T*>(c.second.get());
        return nullptr;
    }
    juce::Component* child(const juce::String& name) const { return child<juce::Component>(name); }

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    juce::Rectangle<int> ringArea(juce::Component* focused) const;
    bool keyPressed(const juce::KeyPress&) override;
    void globalFocusChanged(juce::Component* focused) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // What Tab and Shift+Tab go through, in their order, as it shows now.
    std::vector<juce::Component*> keyboardOrder() const;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    void buttonClicked(juce::Button*) override;
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    // What the last search of a tab brought.
    int getTotalResults(int tab) const { return totalResults[tab]; }
    const juce::OwnedArray<ExchangeResult>& getResults(int tab) const { return resultList[tab]; }
    // Why the tab's last search failed; empty when it did not.
    const juce::String& getSearchFailure(int tab) const { return searchFailure[tab]; }
    int getCurrentTab() const { return currentTab; }
    ExchangeResultTable* getShownTable() const { return shownTable; }

    QVSPaginationComponent* pager() const { return pagination.get(); }
    MorvikChangeDetailsComponent* details() const { return child<MorvikChangeDetailsComponent>("detailsComponent"); }
    MorvikChangeNotice* getNotice() const { return notice.get(); }
    // The shown tab's selected item; null without one.
    const ExchangeResult* selectedItem() const;
    ExchangeResultTable* table(int tab) const;

private:
    // Wires a skin widget as its kind says and makes it the child of its
    // name, replacing an earlier one; returns it, or null for null.
    juce::Component* adopt(const WidgetSpec& spec, std::unique_ptr<juce::Component> made);
    // What the view does with its skin's widgets by name, past their kind.
    std::vector<WidgetFinisher> skinFinishers();
    // What a menu label or button of the skin runs; empty for the rest.
    std::function<void(QVSEffectParam::Event)> skinAction(const juce::String& name);
    std::unique_ptr<ExchangeResultTable> makeResultTable(const WidgetSpec& spec);
    std::unique_ptr<MorvikChangeDetailsComponent> makeDetails(const WidgetSpec& spec);
    // Puts the bar at its default place and has the tables follow it.
    void followSplitter(QVSWindowSplitter& splitter);
    void applyPage(int tab, ExchangeSearchReply& page, bool selectFirst);
    void feedPager(int searchedTab);
    void pagerToPage(int page);
    // After a search of page 1 that selected the first row.
    void pageOneShown();
    void refreshDetails();
    // The selection as the table has it now: followed, described, counted,
    // and the buttons that act on it on or off.
    void selectionChanged();
    void enableSelectionButtons();
    // Over the table: why there are no results when it is not an empty search.
    void makeNotice();
    void showNotice();
    bool autoAuditionOn() const;
    void auditionSelection(bool userAsked);
    // Downloads the selection and hands it to the device side: to the edit
    // buffer or scratchpad when auditioning, else to a location or slot.
    void sendSelectionToUnit(bool audition, bool userAsked);
    void handleTableEvent(const ExchangeResultTable::Event& event);
    void handleDetailsEvent(MorvikChangeDetailsComponent::Event event);
    void handlePerPageMenu();
    void previousItem();
    void nextItem();
    // Downloads the shown table's selected item of the current tab, counts it
    // and refreshes the page; done gets false when nothing was fetched.
    void downloadSelected(std::function<void(bool ok, juce::MemoryBlock& data, const ExchangeResult& item)> done);
    void saveToDisk();
    void showEditor(const char* editorName, const char* labelName, const char* clearName, bool editing);
    void startSearchEditing();
    void finishSearchEditing(bool searchAfter);
    void startFilterEditing();
    void finishFilterEditing();
    void clearSearchText();
    void clearFilterText();
    void showChoiceMenu(const juce::String& labelName, const char* const* texts, int count, int& choice);
    void closeWindow();
    void beginBusy();
    void endBusy();

    // Query state.
    int productModelId = 0;
    int searchField = 1;
    int searchSetup = 1;
    juce::Array<int32_t> productList;
    juce::uint32 defaultTextColour = 0, fontColour = 0;
    juce::String defaultText;
    juce::String lastTerms;
    // The search terms each tab's results were asked with.
    juce::String termsShown[2];
    int lastField = 0, lastSetup = 0, lastProductCode = 0;
    ExchangeTabQuery tabQuery[2];
    int totalResults[2] = {};
    juce::OwnedArray<ExchangeResult> resultList[2];
    juce::String pendingSortColumn;
    bool pendingSortForwards = false;
    int currentTab = presetsTab;
    ExchangeResultTable* shownTable = nullptr;
    bool searchedOnce = false;
    // The preset each tab's selection follows through refreshes, sorts and
    // pages (-1: none), and the last one a table event named.
    int followedId[2] = {-1, -1};
    int announcedId[2] = {-1, -1};
    // Why the tab's last search failed; empty when it did not.
    juce::String searchFailure[2];
    juce::String lastFilterSearched;
    std::unique_ptr<juce::PopupMenu> perPageMenu;
    juce::CriticalSection resultsLock;

    // Drawing data from the skin.
    SkinReport skinReport;
    juce::Rectangle<int> dialogBounds;
    juce::uint32 backgroundColour = 0, dialogColour = 0;
    DrawnSkinImage backgroundImage, logoImage, tabStripImage;
    juce::Rectangle<int> logoBounds, tabStripBounds, scrollBarBounds;
    juce::uint32 scrollBarColour = 0;
    int splitterWindowTop = 0, splitterWindowHeight = 0;

    FirmwareInfo firmwareInfo;
    SystemInfo systemInfo;
    int16_t displayOffset = 0;
    ExchangeDevice* device = nullptr;
    const SkinManager* skinManager = nullptr;
    GlobalConfiguration* settings = nullptr;
    std::unique_ptr<ExchangeRequests> ownedService;
    ExchangeRequests* requests = nullptr;
    TableMaker makeTable;
    // Children in creation order; destroyed last-created first.
    std::vector<std::pair<juce::String, std::unique_ptr<juce::Component>>> children;
    std::unique_ptr<QVSPaginationComponent> pagination;
    int busyDepth = 0;
    // An audition that downloaded its file keeps the controls off until the
    // device side gives them back.
    bool heldByDevice = false;
    bool noHost = false;
    bool controlsOn = true;
    std::unique_ptr<MorvikChangeNotice> notice;
    // Where the focus ring was last drawn.
    juce::Rectangle<int> ringDrawn;
    juce::Component::SafePointer<juce::Component> focusBeforeOff;
    // The last of the view's children that had the keyboard.
    juce::Component::SafePointer<juce::Component> lastFocused;
    bool attached = false;
    // Answers of a sequence that closing cut off are dropped by generation.
    int generation = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChange)
};

// The file a "save to disk" proposes, directly inside folder: named from the
// item's name, else from the server's file name, else "download".
juce::File proposedDownloadFile(const juce::File& folder, const juce::String& itemName, const juce::String& serverName);
// The per-page caption: the count or "All", blanks, and the arrow mark.
juce::String resultsPerPageCaption(int count);
