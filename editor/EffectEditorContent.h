#pragma once

#include "editor/EffectLibraryPanel.h"
#include "editor/EffectLiveValues.h"
#include "editor/EffectPageDefinitions.h"
#include "editor/EffectPageView.h"
#include "editor/EffectParamTraffic.h"
#include "editor/GridUnitContent.h"
#include "ui/EditorWindow.h"
#include "ui/Overlay.h"
#include "midi/SysExCodecs.h"
#include "model/EffectManager.h"
#include "requests/RequestEvent.h"
#include "widgets/ParamControlUtilities.h"
#include "widgets/QVSEffectParam.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/XYToggleComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class Overlay;
class GlobalConfiguration;
class BlockLibraryManager;
class DropDownLargeList;
struct LibraryBlock;
class UiTextTable;
class FxConfigGraphic;
class Kr5ContentComponent;
class FxLoopGraphic;
struct FirmwareGate;
class PresetMirrorView;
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
// page is the face the panes and the window know; its state lives in owned
// parts: the view and tabs, the parameter traffic, the live values, the
// block library panel and the definitions cache. Its work is spread over
// EffectEditorContent<Concern>.cpp by concern.
class EffectEditorContent : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public GridUnitContent::Listener,
                            public QVSResizableComponent,
                            public ParamControlUtilities,
                            public RequestEventListener,
                            public PauseListener
{
public:
    using LibrarySave = EffectLibraryPanel::LibrarySave;
    static constexpr LibrarySave noLibrarySave = EffectLibraryPanel::noLibrarySave;
    static constexpr LibrarySave librarySave = EffectLibraryPanel::librarySave;
    static constexpr LibrarySave librarySaveAs = EffectLibraryPanel::librarySaveAs;
    using ParkedChange = EffectParamTraffic::ParkedChange;

    // Without a skin the pane has no header widgets and no tabs. The record
    // gives the request engine, layouts, controls, pictures, texts and the
    // command target.
    explicit EffectEditorContent(EditorWindow* window = nullptr, const SkinManager* skin = nullptr,
                                 const EditorServices& services = {});
    ~EffectEditorContent() override;

    // ---- the parts
    EffectPageView& getView() { return view; }
    const EffectPageView& getView() const { return view; }
    EffectParamTraffic& getTraffic() { return traffic; }
    const EffectParamTraffic& getTraffic() const { return traffic; }
    EffectLiveValues& getLiveValues() { return live; }
    const EffectLiveValues& getLiveValues() const { return live; }
    EffectLibraryPanel& getLibraryPanel() { return library; }
    const EffectLibraryPanel& getLibraryPanel() const { return library; }
    EffectPageDefinitions& getDefinitions() { return definitions; }
    const EffectPageDefinitions& getDefinitions() const { return definitions; }

    // ---- what the owner handed over
    const EditorServices& getGivenServices() const { return services; }
    PresetManager* getPresetManager() const { return presetManager; }
    // Also points the page at the manager's view of the mirror.
    void setPresetManager(PresetManager* manager);
    const PresetMirrorView* getMirror() const { return mirror; }
    Kr5EffectLayoutManager* getLayoutManager() const { return layoutManager; }
    void setLayoutManager(Kr5EffectLayoutManager* layouts) { layoutManager = layouts; }
    Kr5ControlManager* getControlManager() const { return controlManager; }
    Kr5ImageDepot* getImageDepot() const { return imageDepot; }
    UiTextTable* getUiTexts() const { return uiTexts; }
    juce::ApplicationCommandTarget* getCommandTarget() const { return commandTarget; }
    void setCommandTarget(juce::ApplicationCommandTarget* target) { commandTarget = target; }
    // The block selected, whose pages show.
    uint16_t getCurrentBlockId() const { return view.getBlockId(); }

    // Connects a widget of the page to widgetEvent.
    void listenTo(QVSEffectParam& widget);
    // Connects a control of an overlay the page opened: the overlay's own
    // handling first, then the page's.
    void connectOverlayControl(juce::Component& control, std::function<void()> overlayFirst);
    // What a widget reported, and what the X/Y switch did.
    void widgetEvent(QVSEffectParam& widget, QVSEffectParam::Event event);
    void xyToggleEvent(XYToggleComponent::Event event);
    void communicationPaused(bool paused) override { setControlsEnabled(! paused); }
    void applyScale(bool apply) override;
    void layoutChildren();
    // Outlines the widget and gives it the keyboard focus when nothing
    // holds it elsewhere.
    void setHighlightedWidget(juce::Component* widget);
    juce::Component* getHighlightedWidget() const { return view.getHighlighted(); }

    void setControlsEnabled(bool enabled);
    // The oldest of the page's own transactions, once settled.
    void processPendingRequests();
    // Own transactions or parked values wait for the window's tick.
    bool hasTickWork() const { return traffic.hasWork(); }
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

    size_t getPendingCount() const { return traffic.pendingCount(); }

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
    FirmwareInfo getDeviceFirmware() const { return definitions.getIdentity(); }
    bool firmwareAdmits(const FirmwareGate& gate) const;
    // "Query Effect Graph Index" for the page shown, when it has a graph.
    void startGraphQuery();
    // Command "Bypass/Engage", as the menu would.
    void performBypassToggle();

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

private:
    void markGridCellStale(int cell);
    void markSceneControls();
    void markLayoutSwitches();
    void showGraph();

public:
    // ---- live values (EffectEditorContentLive.cpp)
    void setLooperStatusReporting(bool on);
    void updateBroadcastList(bool stop);
    // Remembers the ids for the refresh at the end of the query and asks the
    // unit for their values, unless that query is already running.
    void queryDependentValues(const juce::Array<int16_t>& ids);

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
    // Performs the command as a menu would, on the command target.
    void performCommand(uint32_t command);
    // What the library actions use: the panel's when set, otherwise the main
    // window's and the request engine's or the record's.
    BlockLibraryManager* getBlockLibrary() const;
    Overlay* getNameDialog() const;
    GridUnitContent* getBlockGrid() const;
    // Opens the name prompt for that entry and remembers what it asks about;
    // its answer comes to the two below.
    void askEntryName(NamePromptOpening::Mode mode, const juce::Uuid& entryKey, BlockLibraryManager* library);
    void namePromptConfirmed(const juce::String& typed);
    void namePromptCancelled();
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
    // The slot target a "Modifiers" page label asked for: the editor opens
    // on it once its values are in.
    struct ModifierTarget
    {
        uint16_t blockId = 0;
        int16_t parameterId = 0;
    };
    // Set while a label's slot values are read; the editor then opens on it.
    bool isModifierEditPending() const { return pendingModifierEdit; }
    ModifierTarget getPendingModifierTarget() const { return pendingModifierTarget; }
    bool willReturnToModifiersPage() const { return returnToModifiersPage; }
    // A double click's Bypass/Engage waits for the block's modifiers.
    bool isBypassTogglePending() const { return pendingBypassToggle; }

    // ---- request notifications (EffectEditorContentNotifications.cpp)
    void requestEvent(const RequestEvent& event) override;
    const RequestEventTable& getRequestEventTable() const { return requestEvents; }
    // The longest-waiting parked value, of whatever parameter, goes out once
    // "Set Param" is idle and no end code waits to be heard; the window's
    // tick calls it too.
    void sendParkedChange() { traffic.sendParked(presetManager); }
    Kr5ContentComponent* findContent() const;
    uint16_t selectedGridBlock() const;
    // The library drop-down's text shows whether the block still holds the
    // entry loaded into it.
    void applyLibraryColour();
    // Each item: block id | parameter id << 16.
    void startQueryIfIdle(const juce::Array<int32_t>& items);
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

    // ---- effect-definitions cache
    // Read when the connection's start-up ends; written when "Query Param
    // Definitions" ends.
    void readDefinitionsCache();
    void writeDefinitionsCache();

    void paint(juce::Graphics& g) override;

private:
    void handleWidgetEvent(QVSEffectParam& widget, juce::Component* component, QVSEffectParam::Event event);
    void focusModifierSlot(uint16_t block, QVSEffectParam& widget);
    EffectManager* definitionsFallbackModel() const;
    GlobalConfiguration* definitionsFallbackSettings() const;

    // What the owner handed over; the members below start from it.
    EditorServices services;
    PresetManager* presetManager = nullptr;
    const PresetMirrorView* mirror = nullptr;
    Kr5EffectLayoutManager* layoutManager = nullptr;
    Kr5ControlManager* controlManager = nullptr;
    Kr5ImageDepot* imageDepot = nullptr;
    UiTextTable* uiTexts = nullptr;
    juce::ApplicationCommandTarget* commandTarget = nullptr;

    EffectLibraryPanel library;
    EffectPageView view;
    EffectParamTraffic traffic;
    EffectLiveValues live;
    EffectPageDefinitions definitions;

    bool pendingBypassToggle = false;
    bool returnToSequencerPage = false;
    bool returnToModifiersPage = false;
    bool pendingModifierEdit = false;
    ModifierTarget pendingModifierTarget;

    EditorWindow* window = nullptr;
    const SkinManager* skin = nullptr;

    RequestEventTable makeRequestEvents();
    RequestEventTable requestEvents = makeRequestEvents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectEditorContent)
};
