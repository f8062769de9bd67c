#pragma once

#include "editor/GridUnitContent.h"
#include "ui/EditorWindow.h"
#include "ui/Overlay.h"
#include "ui/PaneTransactionQueue.h"
#include "midi/SysExCodecs.h"
#include "model/EffectManager.h"
#include "requests/RequestEvent.h"
#include "widgets/ParamControlUtilities.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class Overlay;
class BlockLibraryManager;
class DropDownLargeList;
struct LibraryBlock;
class UiTextTable;
class FxConfigGraphic;
class Kr5ContentComponent;
class FxLoopGraphic;
struct FirmwareGate;
class Kr5FootswitchGrid;
class QVSEffectParam;
class QVSGraphComponent;
struct EffectVariantLayout;
struct LayoutPage;
struct PageLayout;
class Kr5ControlManager;
class Kr5EffectLayoutManager;
class Kr5ImageDepot;
class EditorWindow;
class PresetManager;
class QVSBorderedImageComponent;
class QVSDropDownEx;
class QVSLabelComponent;
class SkinManager;
class XYToggleComponent;

// The effect page: the selected block's parameters on tabbed pages. The
// class is spread over several files by concern: the skin and frame here,
// pages, traffic, live values, library, events, notifications and the
// definitions cache in EffectEditorContent<Concern>.cpp.
class EffectEditorContent : public juce::Component,
                            public juce::ChangeListener,
                            public juce::FileDragAndDropTarget,
                            public GridUnitContent::Listener,
                            public QVSResizableComponent,
                            public ParamControlUtilities,
                            public RequestEventListener,
                            public PauseListener
{
public:
    enum LibrarySave
    {
        noLibrarySave = 0,
        librarySave = 1,
        librarySaveAs = 2
    };

    // Without a skin the pane has no header widgets and no tabs. The record
    // gives the request engine, layouts, controls, pictures, texts and the
    // command target.
    explicit EffectEditorContent(EditorWindow* window = nullptr, const SkinManager* skin = nullptr,
                                 const EditorServices& services = {});
    ~EffectEditorContent() override;

    // Widget events, dialog results and request notifications all arrive here.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void communicationPaused(bool paused) override { setControlsEnabled(! paused); }
    void applyScale(bool apply) override;
    void layoutChildren();
    // Outlines the widget and gives it the keyboard focus when nothing
    // holds it elsewhere.
    void setHighlightedWidget(juce::Component* widget);
    juce::Component* getHighlightedWidget() const { return highlightedWidget; }

    void setControlsEnabled(bool enabled);
    // The oldest of the page's own transactions, once settled.
    void processPendingRequests();
    // Own transactions or parked values wait for the window's tick.
    bool hasTickWork() const { return pendingTransactions.size() > 0 || ! parkedChanges.empty(); }
    void applyBroadcastValues(const KnobBroadcast& record);
    // Tells the unit which knobs to report; null does nothing, an empty list
    // stops the reports.
    void setBroadcastParameters(const KnobBroadcast* list);
    void updateLooperState(const LooperState& state);
    // Removes and deletes the page's widgets.
    void clearControls();

    // The next or previous visible page tab, wrapping round; nothing while an
    // overlay shows.
    void selectPageRelative(bool next);
    void selectPage(juce::Button* tab);

    void renameBlockLibraryEntry();
    void deleteBlockLibraryEntry();
    // The bubble of a first connection's definitions read.
    void showReadingDefinitionsBubble();
    // The answer to the delete question: the entry asked about, if still there.
    void deleteConfirmedLibraryEntry(BlockLibraryManager* library, const juce::Uuid& key, const juce::String& name);
    void showBlockLibraryFolder();

    size_t getPendingCount() const { return pendingTransactions.size(); }

    // ---- pages and tabs (EffectEditorContentPages.cpp)
    void gridBlockSelected(int16_t blockId, bool doubleClicked) override;
    void updateEffectHeader(uint16_t blockId);
    void updatePageTabs();
    void buildPage();
    void buildControls(const PageLayout* layout, const LayoutPage* page, const juce::OwnedArray<EditorControl>& list,
                       bool mixer);
    void setFocusOrder();
    int findPageTab(const juce::String& name) const;
    QVSEffectParam* findWidget(int16_t blockId, int16_t parameterId) const;
    bool collectDependentWidgets(int16_t blockId, int16_t parameterId, juce::Array<int16_t>& ids) const;
    // The page a tab shows (an index into the variant's pages); a tab that
    // was never numbered shows the page at its position.
    static int getTabPageIndex(const juce::Button& tab, int position);
    // The visible tab of the page shown, or -1.
    int findCurrentTab() const;
    const LayoutPage* getCurrentPage() const;
    // The firmware record the connected unit's identity starts with.
    FirmwareInfo getDeviceFirmware() const;
    bool firmwareAdmits(const FirmwareGate& gate) const;
    // "Query Effect Graph Index" for the page shown, when it has a graph.
    void startGraphQuery();
    // Command "Bypass/Engage", as the menu would.
    void performBypassToggle();
    // The block pictures.
    Kr5ImageDepot* imageDepot = nullptr;

protected:
    // The factory reads the page's own models.
    EditorServices getServices() override;

private:
    bool pagePasses(const LayoutPage& page, const juce::String& selectorText) const;
    bool controllingValueAdmits(const EditorControl& control, uint16_t blockId, int set) const;
    void showHelpTexts(const LayoutPage& page);
    void buildFootswitchPage(bool global);
    void buildModifierList(const PageLayout& layout);
    void addPageWidget(std::unique_ptr<QVSEffectParam> widget);
    void placeFxLoopGraphic(FxLoopGraphic& loop);
    // The sequencer overlay's controls while it shows, then the page's.
    juce::Array<QVSEffectParam*> getCandidateWidgets() const;

public:
    // ---- parameter traffic (EffectEditorContentTraffic.cpp)
    void sendParameterChange(QVSEffectParam* widget);
    void setWidgetValue(QVSEffectParam* widget, const ParameterValue& value);
    void refreshPageValues();
    void updateModifierStates();
    void openModifierEditor(uint16_t blockId, int16_t parameterId, int16_t alternateParameterId);
    // Starts "Set Param"; false, nothing started, while it runs.
    bool startSetParam(uint16_t blockId, int16_t parameterId, uint16_t value, int mode);
    // Values that could not go out while "Set Param" ran: the newest of each
    // parameter, the longest waiting first; parkedChange is a copy of the
    // first. takeParkedChange hands out and removes the first.
    struct ParkedChange;
    bool takeParkedChange(ParkedChange& out);
    void parkChange(uint16_t blockId, int16_t parameterId, int32_t value);
    void clearParkedChanges();
    std::vector<ParkedChange> parkedChanges;

private:
    void sendControlChange(int controller, int value);
    void markGridCellStale(int cell);
    void markSceneControls();
    void markLayoutSwitches();
    void syncParkedSlot();

public:
    // ---- live values (EffectEditorContentLive.cpp)
    void setLooperStatusReporting(bool on);
    void updateBroadcastList(bool stop);
    // Remembers the ids for the refresh at the end of the query and asks the
    // unit for their values, unless that query is already running.
    void queryDependentValues(const juce::Array<int16_t>& ids);
    // What a reported 7-bit position means for a switch, and for a list of
    // itemCount entries (equal steps over the travel).
    static uint16_t toggleValueAt(uint8_t position);
    static uint16_t dropDownValueAt(int itemCount, uint8_t position);

    // ---- block library and file drop (EffectEditorContentLibrary.cpp)
    void fillBlockLibraryDropDown();
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // Copies the block into the entry; the entry is named in the prompt when
    // askName, otherwise written to disk at once.
    void saveBlockToLibrary(LibraryBlock* entry, uint16_t blockId, bool askName);
    void importDroppedBlock(const juce::StringArray& files);
    void clearDropHighlight();
    // What the library actions use; unset, the main window's and the
    // request engine's or the record's.
    BlockLibraryManager* blockLibrary = nullptr;
    GridUnitContent* blockGrid = nullptr;
    // The name prompt; unset, the main content's.
    Overlay* nameDialog = nullptr;
    juce::ApplicationCommandTarget* commandTarget = nullptr;
    // Performs the command as a menu would, on commandTarget.
    void performCommand(uint32_t command);
    UiTextTable* uiTexts = nullptr;
    BlockLibraryManager* getBlockLibrary() const;
    Overlay* getNameDialog() const;
    // Opens the name prompt for that entry and remembers what it asks about;
    // its answer comes to the two below.
    void askEntryName(NamePromptOpening::Mode mode, const juce::Uuid& entryKey, BlockLibraryManager* library);
    void namePromptConfirmed(const juce::String& typed);
    void namePromptCancelled();
    struct NamePrompt
    {
        NamePromptOpening::Mode mode = NamePromptOpening::save;
        juce::Uuid entryKey;
        BlockLibraryManager* library = nullptr;
    };
    NamePrompt namePrompt;
    GridUnitContent* getBlockGrid() const;
    // A UI text by id, the given text when the table has none.
    juce::String libraryText(int32_t id, const char* fallback) const;

    // ---- widget events and dialog results (EffectEditorContentEvents.cpp)
    // Selects the tab at index among the visible ones: past the end the
    // first, negative the last. Nothing while no tab shows or an overlay is up.
    void reselectPage(int index);
    // By the tab's name; an unknown name selects nothing.
    void reselectPage(const juce::String& name);
    // Disables the page while an overlay other than the sequencer covers it,
    // and enables it (focus and knob reports back) otherwise.
    void applyOverlayState();
    // The overlays' results (wired by the main content).
    void modifierEditorClosed(uint16_t blockId, int16_t parameterId);
    void preferenceChanged(int what);
    // The X/Y menu's header: whose list the X/Y clipboard holds, if any.
    juce::String describeXYClipboard() const;
    // The slot target a "Modifiers" page label asked for while
    // pendingModifierEdit is set: the editor opens on it once its values are in.
    struct ModifierTarget
    {
        uint16_t blockId = 0;
        int16_t parameterId = 0;
    } pendingModifierTarget;

    // ---- request notifications (EffectEditorContentNotifications.cpp)
    void requestEvent(const RequestEvent& event) override;
    const RequestEventTable& getRequestEventTable() const { return requestEvents; }
    // The longest-waiting parked value, of whatever parameter, goes out once
    // "Set Param" is idle and no end code waits to be heard; the window's
    // tick calls it too.
    void sendParkedChange();
    Kr5ContentComponent* findContent() const;
    uint16_t selectedGridBlock() const;
    // The library drop-down's text shows whether the block still holds the
    // entry loaded into it.
    void applyLibraryColour();
    // Each item: block id | parameter id << 16.
    void startQueryIfIdle(const juce::Array<int32_t>& items);
    bool isParked(uint16_t blockId, int16_t parameterId) const;
    void initializationEnded();
    void librarySaveQueried();
    void saveAllBlocksQueried();
    void allParamsArrived();
    void refreshPendingIds();
    // setWidgetValue, the control left alone while its parameter has a value
    // parked.
    void showUnitValue(QVSEffectParam* widget, const ParameterValue& value);
    void parameterSet();
    void tempoSet();

    // ---- effect-definitions cache (EffectEditorContentCache.cpp)
    // Code 11's read and code 59's write.
    void readDefinitionsCache();
    void writeDefinitionsCache();
    // The effect model and settings the cache works on; when null, those of
    // the request engine, or without one the record's.
    EffectManager* definitionsModel = nullptr;
    class GlobalConfiguration* definitionsSettings = nullptr;
    // The model id whose catalogue was last read; -1 before the first read.
    int definitionsModelId = -1;

    void paint(juce::Graphics& g) override;

    // What the owner handed over; the members below start from it.
    EditorServices services;
    PresetManager* presetManager = nullptr;
    Kr5EffectLayoutManager* layoutManager = nullptr;
    Kr5ControlManager* controlManager = nullptr;

    uint16_t currentBlockId = 0;
    int32_t currentPageIndex = 0;
    int32_t previousPageIndex = 0;
    bool looperReporting = false;
    bool broadcastOn = false;
    int32_t pendingLibrarySave = noLibrarySave;
    bool controlsEnabled = true;
    bool presetListToggleOn = false;
    juce::Component* presetListOverlay = nullptr;
    // Built from the skin; null until then.
    QVSDropDownEx* libraryDropDown = nullptr;

    juce::Image backgroundImage;
    juce::Point<int> skinPosition;
    bool pageShown = false;
    int32_t currentLayoutId = 0;
    juce::Component* highlightedWidget = nullptr;
    juce::uint32 libraryCleanColour = 0xffffffff;
    juce::uint32 libraryChangedColour = 0xff808080;
    juce::uint32 sceneHighlightColour = 0xffffcc00;
    juce::uint32 modifierNormalText = 0xff000000, modifierNormalBg = 0x00ffffff;
    juce::uint32 modifierSelectedText = 0xff000000, modifierSelectedBg = 0x00ffffff;
    juce::uint32 modifierOverText = 0xff000000, modifierOverBg = 0x00ffffff;
    bool dropHighlightOn = false;
    juce::Rectangle<int> dropHighlightRect;
    juce::uint32 dropTargetColour = 0xffffff00;
    float dropTargetThickness = 0.75f;

    std::unique_ptr<QVSBorderedImageComponent> effectIcon;
    std::unique_ptr<QVSLabelComponent> effectNameLabel;
    std::unique_ptr<XYToggleComponent> xyToggle;
    std::unique_ptr<DropDownLargeList> effectTypeDropDown;
    std::unique_ptr<DropDownLargeList> ownedLibraryDropDown;
    std::unique_ptr<QVSLabelComponent> footswitchTitle;
    std::unique_ptr<juce::TextEditor> footswitchInfo;
    std::unique_ptr<juce::GroupComponent> configurationBorder;
    std::unique_ptr<juce::TextEditor> configurationTitle;
    std::unique_ptr<FxConfigGraphic> configurationGraphic;

    // The page tabs, in page order; a hidden tab's page is not offered.
    juce::OwnedArray<juce::Button> pageTabs;
    // The widgets of the page shown.
    juce::OwnedArray<juce::Component> pageWidgets;

    // ---- state shared by the concerns
    // The connected unit's identity: firmware major and minor first.
    std::array<uint8_t, 32> deviceIdentity{};
    const EffectVariantLayout* currentVariant = nullptr;
    bool presetLoaded = false;
    std::array<float, 128> graphCurve{};
    juce::Array<int16_t> pendingRefreshIds;
    bool pendingBypassToggle = false;
    bool returnToSequencerPage = false;
    bool returnToModifiersPage = false;
    bool pendingModifierEdit = false;
    // The newest value of a "Set Param" that could not go out yet; block 0 = empty.
    struct ParkedChange
    {
        uint16_t blockId = 0;
        int16_t parameterId = 0;
        int32_t value = 0;
    } parkedChange;
    std::unique_ptr<QVSGraphComponent> graphComponent;
    // A Kr5FootswitchGrid on the "Preset" and "Global" pages.
    std::unique_ptr<juce::Component> footswitchGrid;

private:
    void loadSkin();
    void readPageLayouts();
    void createPageTabs();
    void submit(const juce::MidiMessage& message);

    EditorWindow* window = nullptr;
    const SkinManager* skin = nullptr;

    PaneTransactionQueue pendingTransactions;

    RequestEventTable makeRequestEvents();
    RequestEventTable requestEvents = makeRequestEvents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectEditorContent)
};
