#pragma once

#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserEntry.h"
#include "midi/SysExCodecs.h"
#include "skin/SkinDocument.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/ShownTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Kr5GlobalConfiguration;
class SkinManager;
class UiTextTable;
struct WidgetFinisher;

// The file browser beside the Manage view's grid: the presets (or user cabs)
// that scans of folders and files found, one numbered cell per shown entry.
class BrowserListComponent : public juce::Component,
                             public BrowserChooserDlg::ResultListener,
                             public juce::Button::Listener,
                             public juce::DragAndDropTarget,
                             public juce::FileDragAndDropTarget,
                             public QVSResizableComponent,
                             private juce::TextEditor::Listener,
                             private juce::AsyncUpdater
{
public:
    enum BrowserMode
    {
        presets = browserModePresets,
        userCabs = browserModeUserCabs
    };

    enum SortType
    {
        unsorted = 0,
        byName = 1,
        orderAdded = 2,
        byDate = 3
    };

    // One cell of the list: the entry's running index and the selection.
    struct Cell
    {
        int32_t id = 0;
        bool selected = false;
        bool favouriteMark = false;
        int32_t number = 0;
        int digits = 1;
        // Zero-padded, two blanks after it; made only for the cells drawn.
        juce::String numberText() const { return juce::String(number).paddedLeft('0', digits) + "  "; }
    };

    // The owner, which sends an entry to the unit.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void auditionSelectedEntry() = 0;
    };

    BrowserListComponent();
    ~BrowserListComponent() override;

    // The dialog whose accepted scans land here.
    void setScanDialog(BrowserChooserDlg* dialog);

    // The actions of the browser commands.
    void openDirectory();
    void openBankFile();
    void saveAsBank();
    // Shift held: more than 128 entries may go into one bank.
    void saveAsBank(bool shiftHeld);
    void clearFavorites();
    void removeSelectedEntries();
    void clearEntries();
    // Called once the memory removed entries held has gone back to the
    // system, a message after the paint that showed them gone (benchmarks,
    // tests).
    std::function<void()> onMemoryGivenBack;
    void revealSelectedEntries();
    void auditionSelected();
    // 1 all, 0 none, -1 invert.
    void selectCells(int how);
    // 0 unmark, 1 mark, 2 toggle.
    void setFavoriteOfSelected(int how);
    // Sorts the current list and rebuilds the cells from the shown entries.
    // A long list first says on the screen that it is sorting and is sorted
    // a moment later, once that has been drawn.
    void sortEntries(int sortType);
    // The same at once, whatever the length.
    void sortNow(int sortType);
    // What the list shows while a long sort waits or runs; empty otherwise.
    const juce::String& getBusyNotice() const { return busyNotice; }
    // From this many entries a sort can take longer than a frame (by date it
    // asks every file for its time).
    static constexpr int longListEntries = 10000;
    // Long enough for the notice to reach the screen first.
    static constexpr int noticeMs = 50;
    // Moves the entries of the dragged cells as one block before or after the
    // target's entry; nothing when the target is one of them.
    void moveEntries(const juce::Array<int32_t>& draggedIds, int32_t targetId, bool after);
    // Files from the desktop: scanned at once, appended with Shift.
    void scanDroppedFiles(const juce::StringArray& paths, bool shiftHeld);
    void getSelectedEntries(juce::Array<BrowserEntry*>& out);

    void setSearchText(const juce::String& text);
    juce::String getSearchText() const { return searchField.getText(); }

    // The current mode's list; null for an unknown mode.
    juce::OwnedArray<BrowserEntry>* getCurrentList();
    BrowserEntry* findEntry(int32_t runningIndex);
    int getNumSelectedCells() const;

    // The section "BrowserList" of the skin: colours, the search strip, the
    // search field and its clear button, the list's fonts, colours, cells and
    // star. A widget the section lacks keeps the built-in look.
    void buildFromSkin(const SkinManager* skin);
    void applySkin(const SkinSection* section, const SkinManager* skin);
    // What the last skin found wrong in the section.
    const SkinReport& getSkinReport() const { return skinReport; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The Manage view carries the zoom; the pane keeps its design bounds.
    void applyScale(bool apply) override;
    void buttonClicked(juce::Button* button) override;
    void scanResult(BrowserChooserDlg::Result result) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The context menu's rows; the chosen one runs its command's action.
    void showContextMenu();
    void performMenuCommand(int commandId);
    // The cell under a point of the pane, or -1.
    int cellAt(int y) const;

    static constexpr int maxBankEntries = 128;
    static constexpr const char* gridDragDescription = "Morvik-Manage Cell";
    static constexpr const char* ownDragDescription = "Morvik-Manage Browser";

    // The settings the scans read (recursion); none reads the defaults.
    void setConfiguration(Kr5GlobalConfiguration* settings) { configuration = settings; }
    void setListener(Listener* newListener) { listener = newListener; }
    // The unit the scans check files against.
    void setIdentity(const FirmwareInfo& unit) { identity = unit; }
    void setMode(int32_t newMode) { mode = newMode; }
    bool isShowingOnlyFavorites() const { return showOnlyFavorites; }
    void setShowOnlyFavorites(bool only) { showOnlyFavorites = only; }
    bool isAutoAuditionOn() const { return autoAudition; }
    void setAutoAudition(bool on) { autoAudition = on; }
    juce::OwnedArray<BrowserEntry>& getPresetEntries() { return presetEntries; }
    const juce::Array<Cell>& getCells() const { return cells; }
    void setCellSelected(int index, bool selected) { cells.getReference(index).selected = selected; }
    // The first cell row shown.
    int getScrollOffset() const { return scrollOffset; }
    void setScrollOffset(int firstRow) { scrollOffset = firstRow; }

    // What the skin sets; a value the skin lacks keeps the built-in one.
    struct Look
    {
        juce::Colour backgroundColour{0xFF202226};
        juce::Colour searchStripColour{0xFF2A2D32};
        int searchStripHeight = 30;
        // The list: where it starts at the design width, its cells and their look.
        juce::Rectangle<int> listBounds{0, 30, 200, 491};
        int cellHeight = 20;
        juce::Font numberFont{15.0f}, nameFont{17.0f}, currentNameFont{17.0f, juce::Font::bold};
        juce::Colour numberColour{0xFFA3A8B0};
        juce::Colour nameColour{0xFFE8E9EB};
        juce::Colour selectionColour{0xFF33373D};
        juce::Colour overColour{0xFF2A2D32}, overSelectedColour{0xFF3B3F46};
        juce::Image starImage;
        // The field's well, drawn by the pane behind it; its ends keep their
        // shape as the pane widens.
        juce::Image searchFieldImage;
        juce::Rectangle<int> searchFieldBounds{4, 2, 164, 26};
        juce::Rectangle<int> searchClearBounds{170, 4, 26, 22};
    };
    const Look& getLook() const { return look; }
    void setLook(const Look& newLook) { look = newLook; }

    // Exists while the pane shows.
    ShownTextEditor& getSearchField() { return searchField; }
    QVSDrawableButton& getSearchClearButton() { return searchClear; }

private:
    UiTextTable* texts = nullptr;
    Kr5GlobalConfiguration* configuration = nullptr;
    // Either may go first when the overlays are taken down.
    juce::Component::SafePointer<BrowserChooserDlg> scanDialog;
    Listener* listener = nullptr;
    FirmwareInfo identity;
    int32_t mode = presets;
    bool showOnlyFavorites = false;
    bool autoAudition = false;
    juce::OwnedArray<BrowserEntry> presetEntries;
    juce::OwnedArray<BrowserEntry> cabEntries;
    juce::Array<Cell> cells;
    juce::StringArray acceptedDragDescriptions{gridDragDescription};
    juce::String busyNotice;
    int scrollOffset = 0;
    int hoverCell = -1;
    Look look;

    ShownTextEditor searchField{*this, [this] { return makeSearchField(); }};
    // Takes the images of the one the skin's builder makes.
    QVSDrawableButton searchClear{"searchClear", juce::DrawableButton::ImageStretched};

    std::unique_ptr<juce::TextEditor> makeSearchField();
    // The skin's look for the field, kept for each time it is built.
    std::optional<juce::Font> searchFieldFont;
    std::map<int, juce::Colour> searchFieldColours;
    SkinReport skinReport;

    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    // The field is done with: the clear button shows again.
    void leaveSearchField(bool focusList);
    juce::String text(int id, const char* fallback) const;
    bool recurseSetting() const;
    FirmwareInfo scanIdentity() const;
    void takeScanResults();
    void refuseGridDrop();
    void moveSelection(int delta);
    // What the pane reads from each widget of its section.
    std::vector<WidgetFinisher> skinFinishers(const SkinManager& fonts);
    void readSearchFieldLook(const WidgetSpec& field, const SkinManager& fonts);
    // The clear button takes the images, tip and place of one built from the skin.
    void takeClearLook(QVSDrawableButton* made);
    void readListLook(const juce::XmlElement& list, const SkinManager& skin);
    void setHoverCell(int index);
    juce::Rectangle<int> rowOf(int index) const;
    // How far the pane is wider than the skin's design.
    int widthBeyondDesign() const;
    int anchorCell = -1;
    int narrowOnRelease = -1;
    // The picture of a drag of ours while it lasts.
    juce::Component::SafePointer<juce::Component> dragPicture;
    // Where each entry of the current list stands, by running index, so a
    // painted row or a selected cell finds its entry without a walk.
    // Running indexes are handed out in order, so a vector over their range
    // beats a hash map by far to fill on 50,000 entries.
    void indexEntries();
    // What a removal takes out of the pane: the entries and the storage of
    // the cells and the index that listed them.
    struct Discarded;
    // Frees what was taken out and hands the pages back to the system, on a
    // thread of its own: tens of thousands of entries take longer to free
    // than a frame lasts on a busy machine.
    class Disposer;
    // Takes the whole current list out at once, however long.
    void discardWholeList();
    // The taken-out part goes to the disposer after the next paint, so the
    // frame that shows the list without it has the machine to itself.
    void giveMemoryBack(std::unique_ptr<Discarded> taken);
    void handleAsyncUpdate() override;
    bool memoryToGiveBack = false;
    std::vector<std::unique_ptr<Discarded>> toDispose;
    std::unique_ptr<Disposer> disposer;
    int positionOf(int32_t runningIndex) const;
    std::vector<int> entryPositions;
    int32_t firstIndexed = 0;
    const juce::OwnedArray<BrowserEntry>* indexedList = nullptr;
    int indexedSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserListComponent)
};
