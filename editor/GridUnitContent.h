#pragma once

#include "editor/BlockProperty.h"
#include "editor/GridSkinValues.h"
#include "model/ImageDepot.h"
#include "requests/RequestEvent.h"
#include "skin/SkinDocument.h"
#include "ui/EditorServices.h"
#include "ui/EditorWindow.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BlockComponent;
class Kr5BlockComponent;
class Kr5BlockLibraryManager;
class Kr5ControlManager;
class Kr5EffectManager;
class Kr5GlobalConfiguration;
class Kr5ImageDepot;
class Kr5MiniControl;
class EditorWindow;
class MidiProcessing;
class PresetMirrorView;
class PresetManager;
class QVSBorderedImageComponent;
class QVSLabelComponent;
class QVSToggleButton;
class SkinManager;
class UiTextTable;
struct WidgetFinisher;

// The look of one information panel shown instead of the cells.
struct TabInfoStyle
{
    juce::Rectangle<int> titleRect;
    juce::Font titleFont;
    float titleFontSize = 0.0f;
    juce::uint32 titleColour = 0;
    int32_t titleJustification = 0;
    juce::Rectangle<int> infoRect;
    juce::Font infoFont;
    float infoFontSize = 0.0f;
    juce::uint32 infoColour = 0;
    int32_t infoJustification = 0;
    juce::Image iconImage;
    int32_t iconX = 0;
    int32_t iconY = 0;
    juce::uint32 iconBackgroundColour = 0;
};

// The block grid: the unit's 2 by 4 cells and the tabs of the fixed blocks,
// the miniature unit panel beside them. It owns the selection and tells it to
// its listeners as a block id; it follows the unit through the request
// notifications and starts the grid's requests itself.
class GridUnitContent : public juce::Component,
                        public juce::Button::Listener,
                        public juce::DragAndDropContainer,
                        public QVSResizableComponent,
                        public RequestEventListener,
                        public PauseListener
{
public:
    enum Tab
    {
        noTab = 0,
        effectsTab = 1,
        configTab = 2,
        footswitchesTab = 3,
        gateOutTab = 4,
        controllersTab = 5,
        looperTab = 6
    };
    // Block ids a selection may name besides the grid's and the fixed
    // blocks': none, the footswitch page's, the looper.
    static constexpr uint16_t noBlockId = 0;
    static constexpr uint16_t footswitchPageBlockId = 1;
    static constexpr uint16_t looperBlockId = 169;

    static constexpr int rows = 2;
    static constexpr int columns = 4;
    static constexpr int cellCount = rows * columns;
    static constexpr int tabCount = 6;
    static constexpr int cellMargin = 3;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void gridBlockSelected(int16_t blockId, bool doubleClicked) = 0;
    };

    // Without a skin in the record the pane takes the control manager's;
    // without an engine, the request engine's.
    explicit GridUnitContent(EditorWindow* window = nullptr, const EditorServices& services = {});
    ~GridUnitContent() override;

    void addListener(Listener* listener);
    // A listener that goes away before the pane must leave first.
    void removeListener(Listener* listener);
    void notifyListeners(bool doubleClicked);

    // The first cell that is on, row 0 first; 0 when none (or it is empty).
    uint16_t getSelectedBlockId() const;
    // False, outputs untouched, when no cell is on.
    bool getSelectedCell(int& row, int& column) const;

    void clearSelection();
    void deselectAll();
    void setAllEnabled(bool enabled);
    void setCellsVisible(bool visible);
    void highlightTab(int tabNumber);
    void showEffectsTab();
    void showConfigTab();
    void showFootswitchesTab();
    void showGateOutTab();
    void showControllersTab();
    void showLooperTab();
    void selectBlockById(uint16_t blockId);

    // Each acts on the selected cell and asks for it to be selected again
    // after the grid is refreshed; false when there is nothing to act on.
    bool clearSelectedCell();
    bool disconnectSelectedCell();
    bool placeBlockInSelectedCell(int blockId);
    bool resetSelectedBlock(bool keepType);
    // The cell, or the block wherever it lands, is selected again after the
    // next refresh of the grid.
    void reselectAfterRefresh(int row, int column);
    void reselectBlockAfterRefresh(uint16_t blockId);
    bool isReselectingCell() const { return reselectCell; }
    int getReselectRow() const { return reselectRow; }
    int getReselectColumn() const { return reselectColumn; }
    bool isReselectingBlock() const { return reselectById; }
    uint16_t getReselectBlockId() const { return reselectBlockId; }

    void refreshFromDevice();
    void updateEngageStates();
    void updateCellStates();
    void clearCellMarks();
    void updateMiniDevice();
    void setConnected(bool connected);
    // The periodic block-state check, every timer tick.
    void tick();
    // Ms until tick's next block-state check is due; negative while no
    // modifier drives a bypass (the check would find nothing to do).
    int msUntilStateCheck(uint32_t now) const;

    // What dropping one cell on another sends; command held: insert instead
    // of swap.
    void blockDropped(BlockComponent& source, BlockComponent& target, bool commandHeld);
    // One block library file dropped on a cell.
    void blockFileDropped(Kr5BlockComponent& cell, const juce::String& path);

    void loadSkin();
    void readTab(const juce::XmlElement& widget, int tabNumber);
    void readInfoPanel(const juce::XmlElement& widget, TabInfoStyle& style) const;
    void readBlockProperty(const juce::XmlElement& element, BlockProperty& look) const;
    // A drag cursor from its skin element; none without the element or the skin.
    std::optional<CursorImage> readCursor(const juce::XmlElement* element) const;

    Kr5BlockComponent* getBlockCell(int index) const;
    juce::Button* getCell(int row, int column) const;
    uint16_t getCellBlockId(int index) const;
    void setCellBlockId(int index, uint16_t blockId);
    QVSToggleButton* getTab(int tabNumber) const;
    QVSToggleButton* getXYToggle(int index) const;
    QVSLabelComponent* getCellLabel(int index) const;
    Kr5MiniControl* getMiniControl() const { return miniControl.get(); }
    // What the last build found wrong in the grid's section.
    const SkinReport& getSkinReport() const { return skinReport; }
    // The ten panel labels, in the order they are made.
    const juce::OwnedArray<QVSLabelComponent>& getPanelLabels() const { return panelLabels; }
    QVSLabelComponent* getGridInfoLabel() const { return gridInfoLabel.get(); }
    QVSBorderedImageComponent* getControllersIcon() const { return controllersIcon.get(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void communicationPaused(bool paused) override { setAllEnabled(! paused); }
    void requestEvent(const RequestEvent& event) override;
    const RequestEventTable& getRequestEventTable() const { return requestEvents; }
    // The Manage view opened over the grid: nothing stays selected.
    void managerViewOpened();
    void applyScale(bool apply) override;

    int32_t getTab() const { return tab; }
    // Only marks the tab as shown; highlightTab and the show methods switch.
    void setTab(int32_t tabNumber) { tab = tabNumber; }

    // The owner's commands and menus the cells' context menu runs through.
    juce::ApplicationCommandManager* getCommandManager() const { return commandManager; }
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }
    juce::ApplicationCommandTarget* getCommandTarget() const { return commandTarget; }
    // The application's Library and Insert menus for the context menu; the
    // first answers false when there is no library menu.
    void setContextMenus(std::function<bool(juce::PopupMenu&)> library, std::function<void(juce::PopupMenu&)> insert);
    const std::function<bool(juce::PopupMenu&)>& getLibraryMenuMaker() const { return createLibraryMenu; }
    const std::function<void(juce::PopupMenu&)>& getInsertMenuMaker() const { return createInsertMenu; }
    // Where a cell notes the block under a drag.
    uint16_t* dragOverSlot() { return &dragOverBlockId; }
    PresetManager* getPresetManager() const { return presetManager; }
    juce::Rectangle<int> getTabStripBounds() const { return tabStripRect; }
    // The periodic check's state: when it last asked, and whether a request
    // runs; each setter only stores, as a notification would.
    void setLastStateCheck(uint32_t ms) { lastCheck = ms; }
    void setBusy(bool running) { busy = running; }
    // Each only swaps the pointer: what the pane built from the old one stays.
    void setPresetManager(PresetManager* manager);
    void setEffects(Kr5EffectManager* model) { effects = model; }
    void setCommandTarget(juce::ApplicationCommandTarget* target) { commandTarget = target; }
    void setBlockLibrary(Kr5BlockLibraryManager* library) { blockLibrary = library; }
    const juce::Image& getBackground() const { return background; }

    // Geometry of the "Grid" element.
    struct Geometry : GridSkinValues::CellGeometry
    {
        int toggleX = 0, toggleY = 0;
        juce::Rectangle<int> infoRect;
        juce::Font infoFont;
        float infoFontSize = 0.0f;
        int infoJustify = 0;
        juce::uint32 infoColour = 0;
    };
    const Geometry& getGeometry() const { return geometry; }

    // Panels in the order of the tabs Config, Footswitches, Gate/Out,
    // Controllers, Looper.
    enum Panel
    {
        configPanel,
        footswitchesPanel,
        gateOutPanel,
        controllersPanel,
        looperPanel,
        panelCount
    };
    // A modifier drives a block's bypass: its block states are asked for at
    // most this often.
    static constexpr uint32_t blockStateCheckMs = 500;
    // UI texts.
    static constexpr int textGridInstructions = 81;
    static constexpr int textNotRoutable = 33;
    static constexpr int textDspOverload = 32;
    static constexpr int textBlockDisabled = 114;
    // Unit status results after an insert.
    static constexpr uint8_t resultNotRoutable = 11;
    static constexpr uint8_t resultDspOverload = 13;

private:
    void construct();
    // What the grid does with each widget of its section.
    std::vector<WidgetFinisher> widgetFinishers();
    void readGeometry(const juce::XmlElement& grid);
    void buildMiniControl(const WidgetAttributes& widget);
    // The sub-sections: block looks and icons, drag cursors, cell overlays.
    void readBlockIcons(const SkinSection& icons);
    void readCursors(const SkinSection& cursors);
    void readOverlays(const SkinSection& overlays);
    void buildCells();
    void buildPanelLabels();
    // Index row * 4 + column of the first cell that is on; -1 when none.
    int findSelectedCell() const;
    void requestReselect(int cell);
    bool isModifierDrivingBypass() const;
    bool isAnyOverlayVisible() const;
    void switchTab(int tabNumber);
    void showPanel(int panel);
    RequestEventTable makeRequestEvents();
    void handleXYToggle(int index);
    void showInsertError();
    void markStale(uint16_t blockId) const;
    // The effect model given, else the request engine's.
    Kr5EffectManager* effectModel() const;
    // The block's state word of the block-state list; false when it has none.
    bool findStateWord(uint16_t blockId, uint32_t& word) const;
    uint8_t currentModel() const;
    void switchCellOn(int index);
    void clickEffectsTab();
    juce::String uiText(int id) const;

    juce::ApplicationCommandManager* commandManager = nullptr;
    juce::ApplicationCommandTarget* commandTarget = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    std::function<bool(juce::PopupMenu&)> createLibraryMenu;
    std::function<void(juce::PopupMenu&)> createInsertMenu;

    EditorWindow* const window;
    SkinManager* skin = nullptr;
    PresetManager* presetManager = nullptr;
    const PresetMirrorView* mirror = nullptr;
    MidiProcessing* midi = nullptr;
    Kr5ImageDepot* depot = nullptr;
    UiTextTable* texts = nullptr;
    Kr5EffectManager* effects = nullptr;
    Kr5ControlManager* controls = nullptr;
    Kr5GlobalConfiguration* config = nullptr;

    Geometry geometry;
    TabInfoStyle panelStyles[panelCount];

    juce::Image background;
    juce::Rectangle<int> backgroundRect;
    juce::Image tabStrip;
    juce::Rectangle<int> tabStripRect;
    BlockProperty emptyLook;
    BlockProperty effectLook;

    int32_t tab = noTab;
    uint16_t dragOverBlockId = 0;
    bool reselectCell = false;
    int32_t reselectRow = 0;
    int32_t reselectColumn = 0;
    bool reselectById = false;
    uint16_t reselectBlockId = 0;
    uint32_t lastCheck = 0;
    // A request is running, as the last notification with a busy value said.
    bool busy = false;

    juce::Array<Listener*> listeners;
    std::unique_ptr<Kr5MiniControl> miniControl;
    SkinReport skinReport;
    std::array<std::unique_ptr<QVSToggleButton>, tabCount> tabs;
    std::unique_ptr<QVSLabelComponent> gridInfoLabel;
    juce::OwnedArray<QVSLabelComponent> cellLabels;
    juce::OwnedArray<Kr5BlockComponent> cells;
    std::array<std::unique_ptr<QVSToggleButton>, cellCount> xyToggles;
    juce::OwnedArray<QVSLabelComponent> panelLabels;
    std::unique_ptr<QVSBorderedImageComponent> controllersIcon;

    RequestEventTable requestEvents = makeRequestEvents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GridUnitContent)
};
