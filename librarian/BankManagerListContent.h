#pragma once

#include "librarian/BrowserListComponent.h"
#include "librarian/MMMenuBarModel.h"
#include "librarian/NotOnUnitList.h"
#include "librarian/NotOnUnitPane.h"
#include "librarian/PresetBankImage.h"
#include "librarian/PresetBankTraffic.h"
#include "librarian/PresetFileImport.h"
#include "requests/PresetPool.h"
#include "skin/DrawnSkinImage.h"
#include "skin/SkinDocument.h"
#include "ui/Overlay.h"
#include "ui/PresetListEntry.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/QvsScrollableListCtrl.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BrowserChooserDlg;
class Kr5GlobalConfiguration;
class MidiProcessing;
class PresetManager;
class SkinManager;
class UiTextTable;
struct WidgetFinisher;

// The "Manage" view: the unit's 128 preset locations as a grid beside the
// file browser. The user edits a working copy (the bank image); its traffic
// part reads what an edit needs and saves, writing each modified location and
// reading it back, and only a location the unit is seen to hold turns green. It reports shown when it opens and the
// value viewCloseAndReload when a change at the unit closes it for a reload.
class BankManagerListContent : public juce::Component,
                               public Overlay,
                               public QVSResizableComponent,
                               public BrowserListComponent::Listener,
                               private PresetBankTraffic::Listener,
                               private PresetBankImage::Listener,
                               private BrowserChooserDlg::ResultListener,
                               private juce::Button::Listener,
                               private juce::ComponentListener,
                               public juce::DragAndDropContainer,
                               public juce::TooltipClient
{
public:
    enum ViewState
    {
        viewNeverOpened = 0,
        viewOpen = 1,
        viewCloseAndReload = 2
    };

    using Job = PresetBankTraffic::Job;
    using Operation = PresetBankTraffic::Operation;

    static constexpr int gridRows = 24;
    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 646;
    // The theme's green and a lighter stop red: each keeps a 3:1 contrast on
    // every background a cell takes, the selection included.
    static constexpr juce::uint32 savedNumberColour = 0xFF3DDC84;
    static constexpr juce::uint32 failedNumberColour = 0xFFFF7A70;
    // Within this long after the view's own Save step, Load or close, a
    // report of the unit may be the echo of it; what the unit reports tells.
    static constexpr uint32_t ownOperationEchoMs = PresetBankTraffic::echoMs;

    BankManagerListContent();
    ~BankManagerListContent() override;

    // Its look from the skin's section "BankManagerList"; without the section
    // the view keeps the theme's look drawn in code.
    void loadSkin(const SkinManager& skin);
    // What the last load found wrong in the section.
    const SkinReport& getSkinReport() const { return skinReport; }

    // The request engine, the MIDI engine, the settings, the texts and the
    // folder scan; any may be null.
    void setPresetManager(PresetManager* manager);
    void setMidi(MidiProcessing* engine);
    void setSettings(Kr5GlobalConfiguration* configuration) { settings = configuration; }
    void setTexts(UiTextTable* table) { texts = table; }
    void setScanDialog(BrowserChooserDlg* dialog) { scanDialog = dialog; }
    // The main content's bubble message.
    void setBubble(std::function<void(const juce::String& text)> bubble) { showBubble = std::move(bubble); }
    // How files are read; tests put their own reader here. refusal: which
    // file was not read and why, for the user.
    using FileReader = std::function<bool(const juce::File& file, juce::MemoryBlock& out, juce::String& refusal)>;
    void setFileReader(FileReader reader) { readFile = std::move(reader); }

    void open(const juce::Array<const PresetListEntry*>& locations, int selectIndex, bool recallCurrent);
    void close();

    // Overlay: opening.entries are the locations, currentIndex the current one.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }
    juce::Array<juce::Component*> getOverlayControls() const override;
    void setOverlayControlsEnabled(bool enabled) override { setControlsEnabled(enabled); }

    // A lost link closes a visible view without questions or requests.
    void setConnected(bool connected);
    // The unit's news as the tick hands it on: it went to another location,
    // its presets changed, or a resync heard waits (and no longer does).
    void handleUnitNews(UnitNewsEvent news);
    void showAuditionHelp();
    // Communication paused or resumed.
    void pauseStateChanged();

    // Device traffic: the reader for a job (asked first when it is long),
    // Save after its question, Load and audition.
    void readFor(const Job& job);
    // A read the job waited for found another preset where it goes over: said.
    bool changedWhileRead(const Job& job);
    // An edit that goes over these locations, made once the unit's presets
    // there are read (at once when they are).
    void editOver(const juce::Array<int>& locations, std::function<void()> edit);
    void readWhereNewsMayHaveTakenACopy();
    void save();
    void loadSelected();
    void auditionSelectedEntry() override;

    // Editing the working copy from the keys and the grid's menu.
    bool renameSelected();
    void clearSelected();
    // Highlights the cells whose name (or number, when the setting says so)
    // holds the text; it never hides or selects cells.
    void search(const juce::String& text);
    void clearSearch();
    // The grid's right-click menu, shown through the menu layer.
    void showGridMenu();
    void performManageCommand(int commandId);
    bool isManageCommandEnabled(int commandId) const;
    // The key the view answers for a command; an invalid key when none.
    static juce::KeyPress keyForCommand(int commandId);

    // editing
    // Copy (true) or cut (false) the selected locations: their dumps are read
    // first, then the finishing step fills the clipboard.
    void copySelected(bool copy);
    void finishCopyOrCut(const Job& job);
    void paste();
    // The end of a drop of grid cells once the dumps are held: copy or move
    // onto the drop target, or the swap.
    void finishDropCopyOrMove(const Job& job);
    void finishSwap(const Job& job);
    // What the editing operations do once their dumps are held; by default
    // the view's own finishing steps.
    void setJobFinisher(std::function<void(const Job& job)> finisher) { jobFinisher = std::move(finisher); }
    // The selected locations (false) or every location (true, after asking)
    // back to what the unit holds.
    void revertChanges(bool all);
    juce::Array<const PresetBankSlot*> getClipboard() const { return bank.getClipboard(); }
    // Whether changes kept at a lost link wait to be offered: quitting asks.
    bool holdsKeptChanges() const { return bank.hasKeptChanges(); }
    // The question before quitting drops them: the presets it names are gone.
    juce::String keptChangesAtQuitText() const;
    void dropKeptChangesAtQuit() { bank.apply(PresetBankEvent::DropKeptChanges{}); }

    void setControlsEnabled(bool enabled);
    void updateSelectionStatus();
    void layoutPanes();

    int32_t getViewState() const;
    bool isAsking() const { return asking; }
    // What the unit was last seen to hold, by name.
    const juce::StringArray& getNamesAtOpen() const { return bank.getUnitNames(); }
    PresetBankImage& getBankImage() { return bank; }
    const juce::MemoryBlock& getEmptyPresetDump() const { return traffic.getEmptyPresetDump(); }
    PresetBankTraffic& getTraffic() { return traffic; }
    const PresetBankTraffic& getTraffic() const { return traffic; }
    // The unit's names are read again at close.
    bool willRefreshNames() const { return namesChanged || traffic.hasWrittenNames(); }
    bool willReloadAtClose() const { return reloadAtClose; }
    bool isAuditioning() const { return auditioning; }
    QvsScrollableListCtrl& getGrid() { return grid; }
    juce::TextButton& getSaveButton() { return saveButton; }
    juce::TextButton& getCloseButton() { return closeButton; }
    const juce::String& getStatusText() const { return statusText; }
    // What the status line shows while the reader or a Save runs; empty
    // otherwise.
    const juce::String& getReaderProgress() const { return readerProgress; }
    // What the last read, Save or export did, shown in the status line until
    // the selection changes or other work starts; empty when none.
    const juce::String& getResultText() const { return resultText; }
    bool isStatusShown() const { return statusShown; }
    juce::Rectangle<int> getStatusArea() const { return statusArea; }
    // What the status line draws of its text.
    juce::GlyphArrangement statusGlyphs() const;
    // The status line is cut when a text outgrows it: over it, its whole
    // text shows.
    juce::String statusTooltipAt(juce::Point<int> where) const;
    juce::String getTooltip() override { return statusTooltipAt(getMouseXYRelative()); }
    bool areControlsEnabled() const { return controlsEnabled; }
    // Locations a Save could not write or found otherwise on the unit; their
    // flags stay set.
    const juce::Array<int>& getFailedLocations() const { return traffic.getFailedLocations(); }

    BrowserListComponent& getBrowserList() { return browserList; }
    // The view's own menu bar ("Browser"); the view places it.
    MMMenuBarModel& getMenuModel() { return menuModel; }
    juce::MenuBarComponent& getMenuBar() { return menuBar; }
    juce::ToggleButton& getAutoAuditionToggle() { return autoAuditionToggle; }
    MorvikFxReadout& getSearchField() { return searchField; }
    juce::TextButton& getSearchClearButton() { return searchClearButton; }
    const juce::String& getSearchStatusText() const { return searchStatusText; }
    bool isSearchStatusShown() const { return searchStatusShown; }
    const juce::Font& getSearchStatusFont() const { return searchStatusFont; }
    juce::Colour getSearchStatusColour() const { return searchStatusColour; }
    // The divider right of the browser list, which fills the splitter's
    // window up to it: at proportion 0 the list is collapsed.
    QVSWindowSplitter& getBrowserSplitter() { return browserSplitter; }
    // The splitter's place as a proportion of its travel (0 at its left end).
    double getBrowserSplitterProportion() const;
    // The main content's progress bar, placed in the status line while open.
    void setProgressBar(juce::Component* bar) { progressBar = bar; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    // The editor's zoom: the view carries it as one transform, its children
    // learn the factor, and the splitter keeps its proportion.
    void applyScale(bool apply) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // The browser splitter's proportion kept while the pane is collapsed; -1
    // until first remembered.
    double getRememberedSplitterProportion() const { return splitterProportion; }
    void rememberSplitterProportion(double proportion) { splitterProportion = proportion; }

    // import and export
    // Whether a file may go to a location; a refusal is shown.
    bool checkImportFile(const void* data, size_t size, bool multiple);
    // Puts a preset dump into the working copy; false when the location has
    // no cell or the dump does not read whole (then refused with a box).
    bool placeFileInSlot(juce::MemoryBlock& data, int location,
                         PresetPool::Origin origin = PresetPool::Origin::placedFromFile);
    // Dumps onto their locations as one edit: all placed or none (a dump
    // that does not read whole is refused with a box, an edit the working
    // copy refuses with its word). The locations placed.
    juce::Array<int> placeFiles(const std::vector<std::pair<juce::MemoryBlock*, int>>& items,
                                PresetPool::Origin origin);
    // placeFiles, the placed cells selected; the files' models when placed.
    juce::Array<int> placeAndSelect(const std::vector<std::pair<juce::MemoryBlock*, int>>& items,
                                    PresetPool::Origin origin);
    void importFile();
    void exportSelected();
    // Places files from the location on as a desktop drop does: in natural
    // order, each read once, all checked before any is placed. False when
    // nothing was placed or is to be (once the unit's presets under them are
    // read). The soak drives imports through here.
    bool importFilesAt(const juce::StringArray& paths, int location);

    // The presets only the preset pool keeps, listed as "Not on the unit";
    // asked again after each change (at once with updateNotOnUnit).
    NotOnUnitPane& getNotOnUnitPane() { return notOnUnitPane; }
    void updateNotOnUnit();
    // Each selected entry of that list onto the locations from target on, as
    // a placing; exported as .syx files; forgotten after a box naming them.
    void dropNotOnUnitEntries(int target);
    void exportNotOnUnit();
    void forgetNotOnUnit();

private:
    Kr5GlobalConfiguration* settings = nullptr;
    BrowserChooserDlg* scanDialog = nullptr;
    UiTextTable* texts = nullptr;
    std::function<void(const juce::String& text)> showBubble;
    FileReader readFile = PresetFileImport::loadFile;
    double splitterProportion = -1.0;

    // import and export
    // Grid events of drops from the desktop and the browser pane; true when
    // the event was one of them.
    bool handleImportEvent(QvsScrollableListCtrl::Event event);
    void dropBrowserEntries(int target);
    // While the reader or a Save owns the working copy a drop is refused, with
    // a word; true then.
    bool refuseWhileBusy();
    // While the unit is read or saved the working copy is theirs: says so in
    // the status line, after what was not done; false when idle.
    bool saidBusy(const juce::String& nothingDone);
    // A drop from outside onto the grid while it is disabled: the word why.
    void refuseWhileDisabled();
    // Whether a dump would be placed; the refusal is shown.
    bool placementReads(const juce::MemoryBlock& data);
    // Reads a chosen or dropped file; a refusal is shown.
    bool readImportFile(const juce::File& file, juce::MemoryBlock& out);
    // Says in the status line which placed presets were made for the other
    // model and translated; fileModels holds the model of each placed one.
    void sayTranslated(const juce::Array<int>& fileModels);
    void finishExport(const Job& job);
    void writeExport(const juce::Array<int>& sources, const juce::File& folder, const juce::File& singleFile);
    // A file for one preset, a folder for several; finish(folder, file) once chosen.
    void chooseExportDestination(int count, const juce::String& firstName,
                                 std::function<void(const juce::File&, const juce::File&)> finish);
    void writeDumpFiles(juce::Array<juce::MemoryBlock>& dumps, const juce::StringArray& names, const juce::File& folder,
                        const juce::File& singleFile);
    // Dumps already checked to read, placed once the unit's presets under them
    // are read.
    void placeDumpsAt(std::shared_ptr<juce::OwnedArray<juce::MemoryBlock>> placing, int target,
                      PresetPool::Origin origin);
    PresetPool* presetPool() const;
    void poolRenamedPreset(const PresetBankSlot& s, int location);
    void poolRenamedPresets();
    // For the boxes of a close and a lost link: nothing goes with the working
    // copy that the pool does not keep.
    juce::String notOnUnitText(int onlyInViewCount) const;

    // PresetBankTraffic::Listener
    void requestSeen(const RequestEvent& event) override;
    juce::String locationNumber(int location) const override;
    void readerProgressChanged(const juce::String& text, double fraction) override;
    void saveProgressChanged(const juce::String& text, double fraction) override;
    void locationRead(int location, const juce::String& name, bool nameIsTheUnits) override;
    void locationMarked(int location, bool stored) override;
    void resultReady(const juce::String& text) override;
    void failuresReported(const juce::StringArray& lines) override;
    void jobReady(const Job& job) override;
    void jobWithdrawn() override;
    void saveStopped() override;
    void locationChangedAtUnit(int location) override;
    void echoChecked(bool ownEcho) override;
    void storedUnderChange(int location) override;

    // PresetBankImage::Listener: each cell shows its slot.
    void slotChanged(int location) override;

    // The skin's section: its own attributes, and what the view does with
    // each of its widgets.
    void readSectionLook(const WidgetAttributes& a, const SkinManager& skin);
    void readLabelGlyphs();
    std::vector<WidgetFinisher> skinFinishers(const SkinManager& skin);
    void readSearchStatus(const WidgetSpec& spec, const SkinManager& skin);

    void gridEvent(QvsScrollableListCtrl::Event event);
    void scanResult(BrowserChooserDlg::Result result) override;
    void buttonClicked(juce::Button* button) override;
    void componentMovedOrResized(juce::Component& moved, bool wasMoved, bool wasResized) override;

    void setViewState(int32_t state);
    juce::String getText(int32_t id) const;
    bool portsPresent() const { return traffic.portsPresent(); }
    uint8_t connectedModel() const { return traffic.connectedModel(); }
    void placeSplitterFromSetting();
    void moveProgressBarIn();
    void moveProgressBarBack();
    int selectedCount() const;
    void setStatus(const juce::String& text, bool shown);
    void grabGridFocus();
    void renameDone();
    void searchFieldChanged(QVSEffectParam::Event event);
    void listenToScanDialog();

    // Close in its three stages: the questions, the hiding, the requests.
    void closeAfterQuestions();
    // The close once no run goes on: a question that names what only the
    // working copy holds, when anything is changed; after the question that
    // stopped a run, only when something is held nowhere else.
    void closeOverChanges(bool afterStop);
    void finishClose();
    void closeAndReload();
    // The working copy is kept when the link goes with changes unsaved, and
    // offered at the next opening.
    void keepChangesAtLostLink();
    // Reads what the unit holds where the kept changes go, then offers them.
    void readForOffer();
    void offerKeptChanges();
    // The presets only the working copy holds, named for a question. The
    // unit's news not acted on yet may be of a store over any location, so
    // the unit's presets are in doubt and named as possibly gone.
    juce::String onlyCopiesText(const std::vector<PresetBankImage::OnlyCopy>& copies) const;
    void doubtWhatTheUnitHoldsWhileItsNewsWaits();
    bool unitsNewsWaits() const;
    // A refused edit says why in the status line.
    void sayIfRefused(bool done, const juce::String& lead = {});
    // The question after a change at the unit.
    void askAboutUnitChange();
    // The answer to a question that stopped a read or a save: resumes it on
    // Cancel; true when closing goes on.
    bool answerStopQuestion(bool ok, PresetBankTraffic::Stopped stopped);
    // The reader's checks and its question for a long job, then its start.
    void startQuery();

    void markLocation(int location, juce::uint32 numberColour, bool modified);

    void showProgress(const juce::String& text, double fraction);
    void showResult(const juce::String& text);
    // The selection count, unless a result is shown.
    void restoreStatus();

    mutable juce::CriticalSection viewLock;
    int32_t viewState = viewNeverOpened;
    PresetManager* presets = nullptr;
    MidiProcessing* midi = nullptr;
    // The tick told that a resync heard is held back.
    bool newsHeldBack = false;

    PresetBankImage bank;
    PresetBankTraffic traffic{bank};
    std::function<void(const Job& job)> jobFinisher;
    bool namesChanged = false;
    bool reloadAtClose = false;
    bool auditioning = false;
    // The locations the last Save wrote and checked; an earlier Save of the
    // same opening marked others stored too.
    juce::Array<int> savedByLastSave;
    juce::OwnedArray<ScrollableListItem> items;

    MMMenuBarModel menuModel;
    juce::MenuBarComponent menuBar{&menuModel};
    BrowserListComponent browserList;
    NotOnUnitList notOnUnitQuery;
    NotOnUnitPane notOnUnitPane;
    struct NotOnUnitRefresh : juce::AsyncUpdater
    {
        explicit NotOnUnitRefresh(BankManagerListContent& v) : view(v) {}
        void handleAsyncUpdate() override { view.updateNotOnUnit(); }
        BankManagerListContent& view;
    } notOnUnitRefresh{*this};
    juce::ToggleButton autoAuditionToggle{"Auto-Audition"};
    juce::TextButton helpButton{"?"};
    juce::TextButton saveButton{"Save"};
    juce::TextButton closeButton{"Close"};
    juce::TextButton closeSmallButton{"x"};
    MorvikFxReadout searchField{790,
                                54,
                                160,
                                24,
                                "searchField",
                                13.0f,
                                nullptr,
                                nullptr,
                                juce::Colour(0xFFE8E9EB),
                                juce::Justification::centredLeft,
                                {}};
    juce::TextButton searchClearButton{"x"};
    // Reads the labels' glyphs once, a while after the skin loads.
    struct LabelGlyphReader : juce::Timer
    {
        explicit LabelGlyphReader(BankManagerListContent& v) : view(v) {}
        void timerCallback() override
        {
            stopTimer();
            view.readLabelGlyphs();
        }
        BankManagerListContent& view;
    } labelGlyphReader{*this};
    juce::Rectangle<int> searchStatusArea{588, 47, 200, 37};
    juce::String searchStatusText;
    bool searchStatusShown = false;
    juce::Font searchStatusFont{15.0f};
    juce::Colour searchStatusColour{0xFFA3A8B0};
    juce::uint32 searchMatchColour = 0xFFFFBC00;
    SkinReport skinReport;
    juce::Component::SafePointer<BrowserChooserDlg> listenedScanDialog;
    QVSWindowSplitter browserSplitter;
    QvsScrollableListCtrl grid;
    juce::Rectangle<int> viewportArea{27, 84, 972, 522};
    juce::Rectangle<int> statusArea{33, 607, 560, 31};
    juce::Image background;
    // Made at its drawn size before the view first shows.
    DrawnSkinImage backgroundPicture;
    float statusFontSize = 15.0f;
    static constexpr float minimumStatusFontSize = 11.0f; // the theme's caption size
    juce::Colour statusColour{0xFFA3A8B0};
    static constexpr int browserOffset = 2;

    juce::String statusText;
    bool statusShown = false;
    juce::String readerProgress;
    double readerFraction = 0.0;
    juce::String resultText;
    bool refusalInResult = false; // the result shown is a refused act's word
    bool controlsEnabled = true;
    bool asking = false;

    juce::Component::SafePointer<juce::Component> progressBar;
    juce::Rectangle<int> savedProgressBounds;
    juce::Component::SafePointer<juce::Component> savedProgressParent;
    int savedProgressIndex = -1;
    bool progressMoved = false;

    // editing
    void finishPendingOperation(const Job& job);
    void dropGridCells(QvsScrollableListCtrl::Event event);
    // Reverts the locations; says which kept their preset and why.
    void revertLocations(const juce::Array<int>& locations);

    JUCE_DECLARE_WEAK_REFERENCEABLE(BankManagerListContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BankManagerListContent)
};
