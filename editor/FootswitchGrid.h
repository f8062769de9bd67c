#pragma once

#include "editor/BlockProperty.h"
#include "editor/GridSkinValues.h"
#include "requests/FootswitchRecord.h"
#include "requests/RequestEvent.h"
#include "skin/ControlStyles.h"
#include "skin/SkinDocument.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class FootswitchBlockComponent;
class Kr5ControlManager;
class Kr5ImageDepot;
class PresetManager;
class PresetMirrorView;
class QVSLabelComponent;
class QVSToggleButton;
class SkinManager;
class UiTextTable;
struct WidgetFinisher;

// The functions of one block type that a footswitch may be given.
struct FootswitchFunctionGroup
{
    int32_t type = 0;
    juce::String name;
    juce::Image icon;
    juce::Array<uint16_t> ids; // ascending; equal ids side by side
};

// The unit's eight footswitches as a 2 by 4 grid of cells laid out like the
// switches on the unit, with a switch-number label, a Global button, a
// "(Global)" label and latch/momentary switches beside each cell. Every change
// is written to the unit at once ("Set Footswitch Grid") and read back.
// Which functions may be assigned, and the menu offering them, are the
// subclass's.
class FootswitchGrid : public juce::Component,
                       public juce::Button::Listener,
                       public juce::DragAndDropContainer,
                       public QVSResizableComponent,
                       public RequestEventListener
{
public:
    static constexpr int rows = 2;
    static constexpr int columns = 4;
    static constexpr int cellCount = rows * columns;
    // The unit has eight switches; more records than that are never kept or sent.
    static constexpr int recordCount = 8;
    static constexpr int cellMargin = 3;

    // global false: the Preset grid, true: the Global grid. The request
    // engine and the texts may be null.
    FootswitchGrid(const SkinManager* skin, Kr5ImageDepot* images, Kr5ControlManager* controls, bool global,
                   PresetManager* presetManager, UiTextTable* texts);
    ~FootswitchGrid() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The function menu of a cell; null when none may open.
    virtual std::unique_ptr<juce::PopupMenu> createFunctionMenu(int row, int column) = 0;
    void buttonClicked(juce::Button* button) override;
    void requestEvent(const RequestEvent& event) override;
    void applyScale(bool apply) override;
    virtual void fillAssignableFunctions() = 0;

    void setTexts(const juce::String& title, const juce::String& info);
    // Copies the cells and switches into the records and writes them to the unit.
    void sendGridToDevice();
    // Shows the records in the cells.
    void updateCellStates();
    void clearFunctionGroups();
    void addAssignableFunction(uint16_t id);
    void readBlockProperty(const juce::XmlElement& element, BlockProperty& look) const;

    // The switch (0..7) behind a cell on a model; -1 when the model maps none.
    static int switchOfCell(int model, int cell);
    int switchOfCell(int cell) const { return switchOfCell(modelId, cell); }
    uint8_t getModelId() const { return modelId; }
    // A group of the type; null when there is none.
    const FootswitchFunctionGroup* findFunctionGroup(int32_t type) const;
    bool isSendPending() const { return sendPending; }
    bool isGlobal() const { return global; }
    // Where a cell notes the block under a drag.
    uint16_t* dragOverSlot() { return &hoveredId; }
    uint16_t getHoveredId() const { return hoveredId; }
    const juce::Array<FootswitchRecord>& getRecords() const { return records; }

    FootswitchBlockComponent* getCell(int index) const { return cells[index]; }
    QVSLabelComponent* getCellLabel(int index) const { return cellLabels[index]; }
    juce::DrawableButton* getGlobalButton(int index) const { return globalButtons[index]; }
    QVSLabelComponent* getGlobalLabel(int index) const { return globalLabels[index]; }
    QVSToggleButton* getGlobalModeSwitch(int index) const { return globalModeSwitches[index]; }
    QVSToggleButton* getPresetModeSwitch(int index) const { return presetModeSwitches[index]; }
    QVSLabelComponent* getTitleLabel() const { return titleLabel.get(); }
    juce::TextEditor* getInfoEditor() const { return infoEditor.get(); }
    // What the last build found wrong in the grid's section.
    const SkinReport& getSkinReport() const { return skinReport; }

    // The "Grid" element.
    struct Geometry : GridSkinValues::CellGeometry
    {
        GridSkinValues::LabelGeometry globalLabel;
        int globalButtonX = 0, globalButtonY = 0;
        juce::Image globalButtonNormal, globalButtonDown, globalButtonOver;
        int presetSwitchX = 0, presetSwitchY = 0;
        int globalSwitchX = 0, globalSwitchY = 0;
    };
    const Geometry& getGeometry() const { return geometry; }
    const BlockProperty& getBlockLook() const { return blockLook; }
    const juce::OwnedArray<FootswitchFunctionGroup>& getFunctionGroups() const { return functionGroups; }

    // UI texts.
    static constexpr int textPresetTitle = 104;
    static constexpr int textGlobalModeWarning = 115;

protected:
    juce::String uiText(int id) const;
    PresetManager* getPresetManager() const { return presetManager; }

private:
    void construct();
    void loadSkin();
    // What the grid does with each widget it builds.
    std::vector<WidgetFinisher> widgetFinishers();
    void buildCells();
    void setCellsEnabled(bool enabled);
    void takeUnitRecords();
    void updateCompanions();
    void startSend();
    void startFetch();
    RequestEventTable makeRequestEvents();

    const SkinManager* const skin;
    UiTextTable* texts = nullptr;
    Kr5ImageDepot* const depot;
    PresetManager* presetManager = nullptr;
    const PresetMirrorView* mirror = nullptr;
    Kr5ControlManager* const controls;
    juce::uint32 backgroundColour = 0;
    juce::Rectangle<int> gridBounds;

    Geometry geometry;
    BlockProperty emptyLook;
    BlockProperty blockLook;
    SingleLineToggleStyle modeSwitchStyle;

    // Top-left corners, row-major.
    juce::Array<juce::Point<int>> blockPositions, globalButtonPositions, globalSwitchPositions, presetSwitchPositions;

    // Block id of the cell a footswitch drag is over; 0 for none or an empty cell.
    uint16_t hoveredId = 0;
    juce::Array<FootswitchRecord> records;
    const bool global;
    juce::OwnedArray<FootswitchFunctionGroup> functionGroups;
    juce::String titleText, infoText;
    uint8_t modelId = 0;

    // A change could not go out because a send was running: it goes at the
    // end of that send, and the unit's records do not replace it meanwhile.
    bool sendPending = false;

    std::unique_ptr<QVSLabelComponent> titleLabel;
    std::unique_ptr<juce::TextEditor> infoEditor;
    SkinReport skinReport;
    juce::OwnedArray<QVSLabelComponent> cellLabels;
    juce::OwnedArray<FootswitchBlockComponent> cells;
    juce::OwnedArray<juce::DrawableButton> globalButtons;
    juce::OwnedArray<QVSLabelComponent> globalLabels;
    juce::OwnedArray<QVSToggleButton> globalModeSwitches;
    juce::OwnedArray<QVSToggleButton> presetModeSwitches;

    RequestEventTable requestEvents = makeRequestEvents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FootswitchGrid)
};
