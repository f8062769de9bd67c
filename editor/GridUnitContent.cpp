/*
 * Runs the editor's main pane: a grid of effect block cells, a row of tabs, an info panel for each
 * tab but the effects one, and a small picture of the unit. The skin is read first and supplies
 * the geometry from which cells and labels are built. User actions select a cell or start a
 * request through presetManager; the cells follow when the request's end event reaches
 * requestEvents and refreshFromDevice copies the block ids in. The tab field decides what
 * listeners are told and whether cell states are updated. A cell to select again is noted
 * beforehand and taken up by the next refresh.
 */
#include "editor/GridUnitContent.h"

#include "ui/DialogLayer.h"
#include "ui/EditorWindow.h"
#include "editor/GridSkinValues.h"
#include "editor/Kr5BlockComponent.h"
#include "editor/Kr5ContentComponent.h"
#include "editor/Kr5MiniControl.h"
#include "widgets/BuiltWidget.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "widgets/ControlFactory.h"
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

#include <algorithm>
#include <initializer_list>

namespace
{
using namespace GridSkinValues;

// Shared by all cells, so that JUCE switches the others off when one is switched on and at most
// one is selected, which findSelectedCell relies on.
constexpr int cellRadioGroup = 2;
// The parameter id that isModifierDrivingBypass looks for in the modifier slots.
constexpr int16_t bypassParamId = 255;
// Bit 25 of a status word, mask 0x02000000: set while the block is in its X state, clear in Y.
// Without a status word neither state is known, so callers first check that findStateWord
// succeeded.
constexpr uint32_t xBit = 1u << 25;

// In tab order, with tab number t at index t - 1. Each string serves as the skin widget's name,
// the button's component name and its label text, so changing one also changes which skin entry is
// read.
const char* const tabNames[GridUnitContent::tabCount] = {"Effects",  "Config",      "Footswitches",
                                                         "Gate/Out", "Controllers", "Looper"};

// Per panel: its skin widget, the names and UI texts of its two labels, and
// where its labels sit among the pane's ten.
struct PanelRow
{
    const char* widget;
    const char* titleName;
    int titleText;
    const char* infoName;
    int infoText;
    // Index in panelLabels of the title, with the info text right after it. It must agree with
    // panelCreationOrder: Controllers is built third and so starts at 4, Gate/Out fourth and so at
    // 6, although their rows here stand the other way round.
    int firstLabel;
};
// Indexed by panel number, like panelStyles; widgetFinishers, buildPanelLabels and showPanel all
// use the same index for both.
const PanelRow panelRows[GridUnitContent::panelCount] = {
    {"Config-Info", "NoiseGateTitle", 90, "NoiseGateInfoLabel", 85, 0},
    {"MidiPCs-Info", "FootswitchesTitle", 87, "FootswitchesInfoLabel", 82, 2},
    {"NoiseGate-Info", "NoiseGateTitle", 89, "NoiseGateInfoLabel", 84, 6},
    {"Controllers-Info", "ControllersTitle", 88, "ControllersInfoLabel", 83, 4},
    {"Looper-Info", "LooperTitle", 91, "LooperInfoLabel", 86, 8},
};
// Label order of creation: Config, Footswitches, Controllers, Gate/Out, Looper.
const int panelCreationOrder[] = {GridUnitContent::configPanel, GridUnitContent::footswitchesPanel,
                                  GridUnitContent::controllersPanel, GridUnitContent::gateOutPanel,
                                  GridUnitContent::looperPanel};

// The grid builds its mini panel and tab buttons itself and reads the
// others for their images and places.
const std::vector<WidgetDefault>& widgetTable()
{
    // Built on first use from the two name tables above: 2 fixed entries, 6 tabs and 5 panels make
    // 13. Each name also has a finisher in widgetFinishers, so an entry added here needs one there
    // to have an effect.
    static const auto table = []
    {
        std::vector<WidgetDefault> t{{"miniKr5", WidgetKind::custom}, {"tabsSmall", WidgetKind::none}};
        for (const auto* name : tabNames)
            t.push_back({name, WidgetKind::custom});
        for (const auto& row : panelRows)
            t.push_back({row.widget, WidgetKind::none});
        return t;
    }();
    return table;
}

bool isIn(int32_t code, std::initializer_list<int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}
} // namespace

// The mirror view comes from the manager, and code such as updateMiniDevice and blockDropped tests
// presetManager and then reads mirror, so the two are set and cleared together.
void GridUnitContent::setPresetManager(PresetManager* manager)
{
    presetManager = manager;
    mirror = manager != nullptr ? &manager->getMirrorView() : nullptr;
}

// Copies the service pointers and fills gaps from related services: the skin may come from the
// control manager and the MIDI engine from the preset manager. Everything construct needs has to
// be set before it is called.
GridUnitContent::GridUnitContent(EditorWindow* owner, const EditorServices& services) : window(owner)
{
    controls = services.controls;
    skin = services.skin != nullptr ? services.skin : controls != nullptr ? controls->getSkin() : nullptr;
    presetManager = services.presetManager;
    mirror = services.mirror;
    midi = services.midi != nullptr ? services.midi : presetManager != nullptr ? presetManager->getEngine() : nullptr;
    depot = services.depot;
    texts = services.texts;
    effects = services.effects;
    config = services.config;
    commandTarget = services.commands;
    // Without a manager there is no library, and blockFileDropped then ignores dropped files.
    if (presetManager != nullptr)
        blockLibrary = presetManager->blockLibrary;
    construct();
}

GridUnitContent::~GridUnitContent() = default;

// The order matters. loadSkin supplies the geometry and looks that buildCells and buildPanelLabels
// use, and it adds the image sets to the depot before assignBlockIds runs on them. The cells are
// hidden at the end because no tab has been chosen yet; switchTab shows them.
void GridUnitContent::construct()
{
    setOpaque(true);
    loadSkin();
    if (depot != nullptr)
        depot->assignBlockIds();
    // Falls back to the size and place of the skin's background image when nobody has set design
    // bounds.
    if (designBounds.isEmpty())
        designBounds = backgroundRect;
    buildCells();
    buildPanelLabels();
    setCellsVisible(false);
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
}

// Creates for each index a block cell, a number label and, if there is a control manager, an XY
// toggle. The three lists share that index, row by row: with four columns, index 5 is row 1,
// column 1, its origin lies one spacing right and one down, and its label reads 6.
void GridUnitContent::buildCells()
{
    const auto& g = geometry;
    for (int i = 0; i < cellCount; ++i)
    {
        const int r = i / columns, c = i % columns;
        const auto block =
            juce::Rectangle<int>(g.blockX, g.blockY, g.blockWidth, g.blockHeight) + g.cellOrigin(i, columns);
        auto* cell = cells.add(new Kr5BlockComponent(r, c, block, cellMargin, depot));
        cell->attachTo(this, commandTarget, blockLibrary);
        cell->setCursorMode(Kr5BlockComponent::cursorNone);
        cell->applyStyle(emptyLook, effectLook);
        cell->setClickingTogglesState(true);
        cell->setRadioGroupId(cellRadioGroup);
        // The pane listens twice: as button listener to learn of selections in buttonClicked, and
        // as mouse listener for the double clicks handled in mouseDoubleClick.
        cell->addListener(this);
        cell->addMouseListener(this, false);
        addAndMakeVisible(cell);

        auto* label = cellLabels.add(g.label.make(g.cellOrigin(i, columns), juce::String(i + 1)));
        addAndMakeVisible(label);

        if (controls != nullptr)
            xyToggles[(size_t) i] = ControlFactory::createSingleLineToggle(*controls, controls->getXyToggleStyle());
        // Stays null without a control manager, so every other user of xyToggles tests the
        // pointer.
        if (auto* toggle = xyToggles[(size_t) i].get())
        {
            toggle->setTopLeftPosition(juce::Point<int>(g.toggleX, g.toggleY) + g.cellOrigin(i, columns));
            toggle->options().leftClickActs = true;
            toggle->options().rightClickActs = false;
            toggle->setName("Toggle " + juce::String(i + 1));
            // Captures the index rather than a block id, because the block in the cell changes
            // with each refresh; handleXYToggle looks it up at the time of the click.
            toggle->setEventCallback(
                [this, i](QVSEffectParam::Event event)
                {
                    if (event == QVSEffectParam::eventClicked)
                        handleXYToggle(i);
                });
            addAndMakeVisible(toggle);
        }
    }
}

// Adds two labels per panel, title then info, in panelCreationOrder. They are added hidden, and
// showPanel later reveals one pair by its position in the list, so nothing else may be inserted
// into panelLabels between them.
void GridUnitContent::buildPanelLabels()
{
    const auto& g = geometry;
    gridInfoLabel = std::make_unique<QVSLabelComponent>(
        g.infoRect.getX(), g.infoRect.getY(), g.infoRect.getWidth(), g.infoRect.getHeight(), "GridInfoLabel",
        g.infoFontSize, uiText(textGridInstructions), g.infoFont, g.infoColour, juce::Justification(g.infoJustify));
    addAndMakeVisible(*gridInfoLabel);

    auto addLabel = [this](juce::Rectangle<int> r, const char* name, float size, int text, const juce::Font& font,
                           juce::uint32 colour, int justification)
    {
        auto* label =
            panelLabels.add(new QVSLabelComponent(r.getX(), r.getY(), r.getWidth(), r.getHeight(), name, size,
                                                  uiText(text), font, colour, juce::Justification(justification)));
        addChildComponent(label);
    };
    for (int panel : panelCreationOrder)
    {
        const auto& s = panelStyles[panel];
        const auto& row = panelRows[panel];
        addLabel(s.titleRect, row.titleName, s.titleFontSize, row.titleText, s.titleFont, s.titleColour,
                 s.titleJustification);
        addLabel(s.infoRect, row.infoName, s.infoFontSize, row.infoText, s.infoFont, s.infoColour, s.infoJustification);
        if (panel == controllersPanel)
        {
            // Takes its size from the skin image, so a skin without that image gives an icon of no
            // size. showPanel shows and hides it together with the Controllers labels.
            controllersIcon = std::make_unique<QVSBorderedImageComponent>();
            controllersIcon->setName("ControllersIcon");
            controllersIcon->setImage(s.iconImage);
            controllersIcon->setBounds(s.iconX, s.iconY, s.iconImage.getWidth(), s.iconImage.getHeight());
            controllersIcon->look().fillBackground = true;
            controllersIcon->look().backgroundColour = s.iconBackgroundColour;
            addChildComponent(*controllersIcon);
        }
    }
}

// Gives an empty string when there is no text table, so the pane can be built without one.
juce::String GridUnitContent::uiText(int id) const
{
    juce::String text;
    if (texts != nullptr)
        texts->getText(id, text);
    return text;
}

// --- skin --------------------------------------------------------------------

void GridUnitContent::loadSkin()
{
    // Cleared before anything is read, so the report speaks of this load alone. If the skin or its
    // section is absent, the geometry and styles keep their defaults and no tab or mini panel is
    // made, which is why their users check for null.
    skinReport = {};
    const auto* section = skin != nullptr ? skin->getDocument().section("GridUnitSkin") : nullptr;
    if (section == nullptr)
        return;

    const auto a = section->attributes();
    a.imageInto("background", background);
    backgroundRect = {a.integer("positionX"), a.integer("positionY"), background.getWidth(), background.getHeight()};
    if (const auto* grid = section->section("Grid"))
        readGeometry(*grid->getElement());

    // Runs the finishers, which create the mini panel and the tabs as child components here,
    // before buildCells adds the cells; the cells therefore lie in front of them.
    SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable(), skinReport), {}, widgetFinishers(), {});

    if (const auto* icons = section->section("BlockIcons"))
        readBlockIcons(*icons);
    if (const auto* cursors = section->section("MouseCursors"); cursors != nullptr && depot != nullptr)
        readCursors(*cursors);
    if (const auto* overlays = section->section("BlockOverlays"); overlays != nullptr && depot != nullptr)
        readOverlays(*overlays);
}

// Pairs each name of widgetTable with the step that uses its attributes. The component handed in
// is ignored, since the steps build their own widgets or only read images and rectangles.
std::vector<WidgetFinisher> GridUnitContent::widgetFinishers()
{
    using Built = std::unique_ptr<juce::Component>;
    std::vector<WidgetFinisher> finishers{
        paneFinisher("miniKr5", [this](const WidgetSpec& spec, Built) { buildMiniControl(spec.attributes()); }),
        paneFinisher("tabsSmall",
                     [this](const WidgetSpec& spec, Built)
                     {
                         const auto w = spec.attributes();
                         w.imageInto("image", tabStrip);
                         tabStripRect = {w.integer("positionX"), w.integer("positionY"), tabStrip.getWidth(),
                                         tabStrip.getHeight()};
                     })};
    // Tabs are numbered from 1, so the name at index 0 becomes tab 1; readTab turns the number
    // back into an index.
    for (int t = 0; t < tabCount; ++t)
        finishers.push_back(
            paneFinisher(tabNames[t], [this, t](const WidgetSpec& spec, Built) { readTab(*spec.element, t + 1); }));
    for (int p = 0; p < panelCount; ++p)
        finishers.push_back(paneFinisher(panelRows[p].widget, [this, p](const WidgetSpec& spec, Built)
                                         { readInfoPanel(*spec.element, panelStyles[p]); }));
    return finishers;
}

// Fills the shared cell values through readCells, then the parts peculiar to this pane. Absent
// numbers become 0, so a skin without spacing would stack all cells at one place.
void GridUnitContent::readGeometry(const juce::XmlElement& grid)
{
    auto& g = geometry;
    readCells(skin, grid, g);
    g.toggleX = intOf(grid, "xyToggleOffsetX");
    g.toggleY = intOf(grid, "xyToggleOffsetY");
    g.infoRect = SkinValues::toRectangle(SkinValues::text(grid, "gridInfoRect"));
    readFont(skin, grid, "gridInfoFont", g.infoFont);
    g.infoFontSize = (float) SkinValues::toDouble(SkinValues::text(grid, "gridInfoFontSize"));
    g.infoJustify = intOf(grid, "gridInfoJustify");
    g.infoColour = colourOf(grid, "gridInfoFontColor");
}

// The panel is built twice. The first build, for kr5ModelId, fixes its bounds and design bounds;
// the second shows the real model inside that frame. The place and scale thus stay the same
// whichever model is drawn.
void GridUnitContent::buildMiniControl(const WidgetAttributes& w)
{
    // Takes the identified unit's model first, then the one last used according to the
    // configuration, and otherwise keeps the default.
    uint8_t model = kr5ModelId;
    if (presetManager != nullptr && presetManager->identified != 0)
        model = presetManager->identifiedModel;
    else if (config != nullptr)
        model = config->mostRecentDevice;

    auto panel = std::make_unique<Kr5MiniControl>(skin);
    panel->setOpaque(false);
    panel->buildFromSkin(kr5ModelId);
    panel->setBounds(w.integer("positionX"), w.integer("positionY"), panel->getBackground().getWidth(),
                     panel->getBackground().getHeight());
    if (panel->getDesignBounds().isEmpty())
        panel->setDesignBounds(panel->getBounds());
    miniControl = std::move(panel);
    miniControl->buildFromSkin(model);
    addAndMakeVisible(*miniControl);
}

// Reads the looks for empty and filled cells even without a depot. Each BlockIcon entry appends a
// new set, owned by the depot, and an image the entry doesn't name is left as the set's
// constructor made it.
void GridUnitContent::readBlockIcons(const SkinSection& icons)
{
    readBlockLooks(*icons.getElement(), emptyLook, effectLook,
                   [this](const juce::XmlElement& e, BlockProperty& look) { readBlockProperty(e, look); });
    for (const auto& icon : icons.getSections())
    {
        if (! icon.getTag().equalsIgnoreCase("BlockIcon") || depot == nullptr)
            continue;
        const auto i = icon.attributes();
        auto* set = depot->imageSets.add(new BlockImageSet());
        set->name = i.text("name");
        i.imageInto("iconMenu", set->iconMenu);
        i.imageInto("iconSubmenu", set->iconSubmenu);
        i.imageInto("icon", set->icon);
        i.imageInto("iconOver", set->iconOver);
        i.imageInto("iconDown", set->iconDown);
        i.imageInto("iconBypassed", set->iconBypassed);
    }
}

// Expects a depot, which loadSkin checks before calling. An entry with an unknown name is skipped,
// so it can't replace one of the four cursors.
void GridUnitContent::readCursors(const SkinSection& cursors)
{
    for (const auto& cursor : cursors.getSections())
    {
        if (! cursor.getTag().equalsIgnoreCase("Cursor"))
            continue;
        const auto name = cursor.attributes().text("name");
        CursorImage* target = name == "Move"         ? &depot->moveCursor
                              : name == "Copy"       ? &depot->copyCursor
                              : name == "Swap"       ? &depot->swapCursor
                              : name == "NotAllowed" ? &depot->notAllowedCursor
                                                     : nullptr;
        if (target == nullptr)
            continue;
        if (auto read = readCursor(cursor.getElement()))
            *target = std::move(*read);
    }
}

void GridUnitContent::readOverlays(const SkinSection& overlays)
{
    for (const auto& overlay : overlays.getSections())
    {
        if (! overlay.getTag().equalsIgnoreCase("Overlay"))
            continue;
        const auto o = overlay.attributes();
        const auto name = o.text("name");
        if (name == "xState")
            o.imageInto("image", depot->xStateOverlay);
        else if (name == "yState")
            o.imageInto("image", depot->yStateOverlay);
        else if (name == "warning")
            o.imageInto("image", depot->warningOverlay);
    }
}

// Returns nothing when there is no element or skin, and the caller then keeps the cursor it had.
// Hot spot values that are absent read as 0, the top left corner.
std::optional<CursorImage> GridUnitContent::readCursor(const juce::XmlElement* element) const
{
    if (element == nullptr || skin == nullptr)
        return std::nullopt;
    CursorImage cursor;
    readImage(*element, "image", cursor.image);
    cursor.hotspot = {intOf(*element, "hotSpotX"), intOf(*element, "hotSpotY")};
    return cursor;
}

// Makes one tab button, sized by its "up" image, and stores it under tabNumber - 1. The font
// starts at 14 points and stays so if the skin names none it has.
void GridUnitContent::readTab(const juce::XmlElement& widget, int tabNumber)
{
    juce::Image up, down;
    readImage(widget, "imageUp", up);
    readImage(widget, "imageDown", down);
    auto button = std::make_unique<QVSToggleButton>(
        juce::Rectangle<int>(intOf(widget, "positionX"), intOf(widget, "positionY"), up.getWidth(), up.getHeight()), 0,
        0, up, down);
    button->setStateColours(colourOf(widget, "labelFontColor"), colourOf(widget, "labelFontColorOver"),
                            colourOf(widget, "labelFontColorDown"), colourOf(widget, "labelFontColorActive"));
    juce::Font font(14.0f);
    readFont(skin, widget, "labelFont", font);
    button->setLabel(SkinValues::toRectangle(SkinValues::text(widget, "labelTextRect")),
                     SkinValues::toJustification(SkinValues::text(widget, "labelTextJustify")), &font,
                     colourOf(widget, "labelFontColor"), tabNames[tabNumber - 1],
                     (float) SkinValues::toDouble(SkinValues::text(widget, "labelFontSize")));
    button->setTooltip(SkinValues::text(widget, "tooltip"));
    button->useStyledKeys();
    button->setName(tabNames[tabNumber - 1]);
    // A click goes straight to switchTab, which also corrects the on state of all tab buttons
    // through highlightTab.
    button->setEventCallback(
        [this, tabNumber](QVSEffectParam::Event event)
        {
            if (event == QVSEffectParam::eventClicked)
                switchTab(tabNumber);
        });
    auto& slot = tabs[(size_t) tabNumber - 1];
    slot = std::move(button);
    addAndMakeVisible(*slot);
}

// Fills the style of one panel; the labels themselves are made later by buildPanelLabels, so a
// change here after construction wouldn't reach them. The icon values are read for each panel but
// used just for Controllers.
void GridUnitContent::readInfoPanel(const juce::XmlElement& widget, TabInfoStyle& style) const
{
    auto size = [&widget](juce::StringRef a) { return (float) SkinValues::toDouble(SkinValues::text(widget, a)); };
    style.titleRect = SkinValues::toRectangle(SkinValues::text(widget, "titleRect"));
    readFont(skin, widget, "titleFont", style.titleFont);
    style.titleFontSize = size("titleFontSize");
    style.titleColour = colourOf(widget, "titleFontColor");
    style.titleJustification = intOf(widget, "titleJustify");
    style.infoRect = SkinValues::toRectangle(SkinValues::text(widget, "infoRect"));
    readFont(skin, widget, "infoFont", style.infoFont);
    style.infoFontSize = size("infoFontSize");
    style.infoColour = colourOf(widget, "infoFontColor");
    style.infoJustification = intOf(widget, "infoJustify");
    readImage(widget, "iconImage", style.iconImage);
    style.iconX = intOf(widget, "iconPositionX");
    style.iconY = intOf(widget, "iconPositionY");
    style.iconBackgroundColour = colourOf(widget, "iconBackgroundColor");
}

void GridUnitContent::readBlockProperty(const juce::XmlElement& e, BlockProperty& look) const
{
    readBlockLook(skin, e, look);
}

// --- selection, tabs and keys --------------------------------------------------

void GridUnitContent::addListener(Listener* listener)
{
    // Null and repeated listeners are ignored, so one removeListener call is enough to undo any
    // number of additions.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void GridUnitContent::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

// Tells listeners which block the pane now stands for. On the effects tab that is the selected
// cell's block, or 0 if none is selected or the cell is empty; on the others it is the fixed id of
// the tab, and with no tab it is 0.
void GridUnitContent::notifyListeners(bool doubleClicked)
{
    // By tab: the effects tab names the selected cell's block instead.
    static const uint16_t tabBlockIds[] = {noBlockId,    noBlockId,          layoutBlockId, footswitchPageBlockId,
                                           inputBlockId, controllersBlockId, looperBlockId};
    const int16_t blockId = tab == effectsTab                      ? (int16_t) getSelectedBlockId()
                            : tab > effectsTab && tab <= looperTab ? (int16_t) tabBlockIds[tab]
                                                                   : (int16_t) 0;
    // A listener may delete this pane or change the list while being called. The pointer check
    // ends the loop before any member is touched again, and callers that go on working after this
    // method need a check of their own.
    juce::Component::SafePointer<GridUnitContent> safe(this);
    // Goes backwards so that a listener can remove itself without another being skipped. If
    // several go at once the index is cut to the new size: with 5 listeners, at index 4, a drop to
    // 2 sets it to 2 and the decrement continues at 1.
    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        listeners.getUnchecked(i)->gridBlockSelected(blockId, doubleClicked);
        if (safe == nullptr)
            return;
        i = juce::jmin(i, listeners.size());
    }
}

// The toggle state of the cells is the one record of the selection; there is no separate index to
// keep in step. Returns -1 when no cell is on.
int GridUnitContent::findSelectedCell() const
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->getToggleState())
            return i;
    return -1;
}

uint16_t GridUnitContent::getSelectedBlockId() const
{
    const int i = findSelectedCell();
    return i < 0 ? (uint16_t) 0 : cells[i]->getBlockId();
}

// Leaves row and column untouched when it returns false.
bool GridUnitContent::getSelectedCell(int& row, int& column) const
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    row = i / columns;
    column = i % columns;
    return true;
}

// Switches the cells' toggle state off silently, so listeners hear nothing; callers that need them
// told call notifyListeners afterwards.
void GridUnitContent::clearSelection()
{
    for (auto* cell : cells)
        cell->setToggleState(false, juce::dontSendNotification);
}

// Removes the selected look, which a cell keeps apart from its toggle state. Code that drops the
// selection altogether calls this as well as clearSelection.
void GridUnitContent::deselectAll()
{
    for (auto* cell : cells)
        if (cell->hasSelectedLook())
        {
            cell->setSelectedLook(false);
            cell->repaint();
        }
}

// Used by the request events to lock the pane while a request runs. It also enables the XY toggles
// of cells without XY states, but updateCellStates keeps those hidden and handleXYToggle checks
// the block again.
void GridUnitContent::setAllEnabled(bool enabled)
{
    for (auto& t : tabs)
        if (t != nullptr)
            t->setEnabled(enabled);
    for (auto* cell : cells)
        cell->setEnabled(enabled);
    for (auto& t : xyToggles)
        if (t != nullptr)
            t->setEnabled(enabled);
}

// Shows or hides the cells, their labels, all XY toggles and the info text. Showing also refreshes
// from the device, which can select a cell and so call listeners.
void GridUnitContent::setCellsVisible(bool visible)
{
    auto show = [visible](juce::Component* c)
    {
        if (c == nullptr)
            return;
        c->setVisible(visible);
        c->setEnabled(visible);
    };
    for (int i = 0; i < cells.size(); ++i)
    {
        show(cellLabels[i]);
        show(cells[i]);
        show(xyToggles[(size_t) i].get());
    }
    show(gridInfoLabel.get());
    if (visible)
        refreshFromDevice();
}

// Touches just the buttons whose state differs, which avoids needless repaints. A number that
// matches no tab switches them all off.
void GridUnitContent::highlightTab(int tabNumber)
{
    for (int t = 0; t < tabCount; ++t)
        if (auto* button = tabs[(size_t) t].get(); button != nullptr && button->isOn() != (t + 1 == tabNumber))
        {
            button->setOn(t + 1 == tabNumber);
            button->repaint();
        }
}

// Shows the labels of one panel and hides the rest; a number outside the range, such as the -1
// used for the effects tab, hides them all.
void GridUnitContent::showPanel(int panel)
{
    for (int p = 0; p < panelCount; ++p)
    {
        const bool shown = p == panel;
        for (int k = 0; k < 2; ++k)
        {
            auto* label = panelLabels[panelRows[p].firstLabel + k];
            label->setVisible(shown);
            label->setEnabled(shown);
        }
        if (p == controllersPanel && controllersIcon != nullptr)
        {
            controllersIcon->setVisible(shown);
            controllersIcon->setEnabled(shown);
        }
    }
}

// Changes what the pane shows and then tells the listeners, even when the tab was already current,
// so a repeated click reports its block again. The tab field is set before notifyListeners because
// the reported id is derived from it.
void GridUnitContent::switchTab(int tabNumber)
{
    if (tabNumber != tab)
    {
        if (tabNumber == effectsTab)
        {
            setCellsVisible(true);
            showPanel(-1);
        }
        else
        {
            setCellsVisible(false);
            showPanel(tabNumber == configTab         ? configPanel
                      : tabNumber == footswitchesTab ? footswitchesPanel
                      : tabNumber == gateOutTab      ? gateOutPanel
                      : tabNumber == controllersTab  ? controllersPanel
                                                     : looperPanel);
            // Only the look goes here. The cell's toggle state survives, so its block is reported
            // again on return to the effects tab.
            if (tabNumber == controllersTab || tabNumber == looperTab)
                deselectAll();
        }
    }
    // Noted before tab is overwritten, as the last step needs to know whether this was a real
    // change.
    const bool wasCurrent = tabNumber == tab;
    juce::Component::SafePointer<GridUnitContent> safe(this);
    highlightTab(tabNumber);
    tab = tabNumber;
    notifyListeners(false);
    if (safe == nullptr)
        return;
    repaint();
    // The refresh made by setCellsVisible ran while tab still held the old value, and
    // updateCellStates does nothing then. It has to run again now, or the XY toggles just shown
    // would stay visible on cells that have no XY states.
    if (tabNumber == effectsTab && ! wasCurrent)
        updateCellStates();
}

void GridUnitContent::showEffectsTab()
{
    switchTab(effectsTab);
}

void GridUnitContent::showConfigTab()
{
    switchTab(configTab);
}

void GridUnitContent::showFootswitchesTab()
{
    switchTab(footswitchesTab);
}

void GridUnitContent::showGateOutTab()
{
    switchTab(gateOutTab);
}

void GridUnitContent::showControllersTab()
{
    switchTab(controllersTab);
}

void GridUnitContent::showLooperTab()
{
    switchTab(looperTab);
}

// Acts like a user's click, and so does nothing while the button is disabled; callers enable the
// pane first. The flipped on state is provisional, since the click leads to switchTab and
// highlightTab sets the right one.
void GridUnitContent::clickEffectsTab()
{
    auto* effectsButton = tabs[0].get();
    if (effectsButton == nullptr || ! effectsButton->isEnabled() || ! effectsButton->isClickable())
        return;
    effectsButton->setOn(! effectsButton->isOn());
    effectsButton->notify(QVSEffectParam::eventClicked, false, 0);
}

// Sends a synchronous notification, which leads through buttonClicked to the listeners. JUCE sends
// none if the cell is already on, so the selection has to be cleared first when listeners must
// hear of it.
void GridUnitContent::switchCellOn(int index)
{
    if (index >= 0 && index < cells.size())
        cells[index]->setToggleState(true, juce::sendNotificationSync);
}

// Chooses by the kind of id: the special ones lead to a tab after the cell selection is cleared, 0
// drops the selection and says so, and others select the first cell holding that block. An id
// found in no cell changes nothing.
void GridUnitContent::selectBlockById(uint16_t blockId)
{
    switch (blockId)
    {
    case noBlockId:
        clearSelection();
        deselectAll();
        notifyListeners(false);
        return;
    case footswitchPageBlockId:
        clearSelection();
        clickEffectsTab();
        return;
    case inputBlockId:
    case firstOutputBlockId:
        clearSelection();
        showGateOutTab();
        return;
    case controllersBlockId:
        clearSelection();
        showControllersTab();
        return;
    case looperBlockId:
        clearSelection();
        showLooperTab();
        return;
    default:
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i]->getBlockId() == blockId)
            {
                switchCellOn(i);
                return;
            }
    }
}

void GridUnitContent::buttonClicked(juce::Button* button)
{
    // A cell the radio group switches off is no choice of the user's.
    auto* cell = dynamic_cast<Kr5BlockComponent*>(button);
    if (cell == nullptr || ! cells.contains(cell) || ! cell->getToggleState())
        return;
    // Removes the old selected look before listeners are called, so that they find the pane
    // without it.
    deselectAll();
    notifyListeners(false);
}

void GridUnitContent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (auto* cell = dynamic_cast<Kr5BlockComponent*>(e.eventComponent); cell != nullptr && cells.contains(cell))
        notifyListeners(true);
}

void GridUnitContent::mouseDown(const juce::MouseEvent& e)
{
    if (tab != effectsTab || ! tabStripRect.contains(e.getPosition()))
        return;
    clearSelection();
    deselectAll();
    notifyListeners(false);
}

void GridUnitContent::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, getLocalBounds().toFloat());
    else
        g.fillAll(juce::Colour(0xFF202226));
    if (tabStrip.isValid())
        g.drawImage(tabStrip, tabStripRect.toFloat());
}

bool GridUnitContent::isAnyOverlayVisible() const
{
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    return content != nullptr && content->isAnyOverlayVisible();
}

// Leaves the key to others while an overlay is open or a modifier key is held. Escape drops the
// selection, Delete and Backspace clear the selected cell, and the arrows move the selection.
bool GridUnitContent::keyPressed(const juce::KeyPress& key)
{
    if (isAnyOverlayVisible())
        return false;
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        clearSelection();
        deselectAll();
        notifyListeners(false);
        return true;
    }
    // With no selection the key is used up without effect. With an empty cell selected
    // clearSelectedCell returns false, and the key passes on.
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        return findSelectedCell() < 0 || clearSelectedCell();
    const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
    if (! (up || down || left || right))
        return false;
    // The first arrow press without a selection picks cell 0. Otherwise movement stops at the
    // edges: with four columns, cell 5 goes to 6 with Right and to 1 with Up, while cell 3 stays
    // put with Right.
    int target = 0;
    if (const int i = findSelectedCell(); i >= 0)
    {
        int r = i / columns, c = i % columns;
        r = up ? 0 : down ? 1 : r;
        c = left ? juce::jmax(c - 1, 0) : right ? juce::jmin(c + 1, columns - 1) : c;
        target = r * columns + c;
    }
    // JUCE posts this click as a message, so the selection changes only after this method has
    // returned. A cell at the edge is clicked again and reports its block once more.
    cells[target]->triggerClick();
    return true;
}

// Scales the pane itself, then hands its factor to each child that can be resized. The cast yields
// null for absent children as well as for other kinds, so both are passed over.
void GridUnitContent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    auto pass = [this](juce::Component* child)
    {
        if (auto* r = dynamic_cast<QVSResizableComponent*>(child))
        {
            r->setScaleFactor(scaleFactor);
            r->applyScale(false);
        }
    };
    for (int i = 0; i < cells.size(); ++i)
    {
        pass(cells[i]);
        pass(cellLabels[i]);
        pass(xyToggles[(size_t) i].get());
    }
    pass(gridInfoLabel.get());
    for (auto* label : panelLabels)
        pass(label);
    pass(controllersIcon.get());
    for (auto& t : tabs)
        pass(t.get());
    pass(miniControl.get());
}

// --- the unit ------------------------------------------------------------------

uint8_t GridUnitContent::currentModel() const
{
    return currentModelId.load();
}

// Finds a block's status word by its low byte, which holds the block id: a word ending in 0x6A
// belongs to block 0x6A. The first match counts, and the output is left as it was when there is
// none.
bool GridUnitContent::findStateWord(uint16_t blockId, uint32_t& word) const
{
    if (mirror == nullptr)
        return false;
    for (auto w : mirror->getStatusWords())
        if ((w & 0xFF) == (uint32_t) (blockId & 0xFF))
        {
            word = w;
            return true;
        }
    return false;
}

// The effect model handed to the pane takes precedence over the manager's; null when there is
// neither.
Kr5EffectManager* GridUnitContent::effectModel() const
{
    return effects != nullptr ? effects : presetManager != nullptr ? presetManager->getEffectModel() : nullptr;
}

// Flags both value sets of a block as out of date after a request that may change them. Blocks
// without a store are passed over.
void GridUnitContent::markStale(uint16_t blockId) const
{
    auto* model = effectModel();
    if (model == nullptr)
        return;
    if (auto* store = model->findValueStore(blockId))
        store->staleSets[0] = store->staleSets[1] = 1;
}

// Copies the manager's block ids into the cells, updates their states and then carries out a
// pending reselection. The ids must come first, since the states and the search by id depend on
// them.
void GridUnitContent::refreshFromDevice()
{
    if (presetManager != nullptr)
    {
        BlockCellList list;
        presetManager->buildCellList(list);
        for (int i = 0; i < juce::jmin(list.cells.size(), cells.size()); ++i)
            cells[i]->setBlockId(BlockCellList::blockIdOf(list.cells[i]));
    }
    updateEngageStates();
    updateCellStates();
    // Each flag is cleared before the selection is made, because selecting calls listeners, and
    // one of them may ask for another reselection that must not be wiped out.
    if (reselectCell)
    {
        reselectCell = false;
        if (reselectRow >= 0 && reselectRow < rows && reselectColumn >= 0 && reselectColumn < columns)
            switchCellOn(reselectRow * columns + reselectColumn);
    }
    else if (reselectById)
    {
        reselectById = false;
        selectBlockById(reselectBlockId);
    }
    repaint();
}

// Shows whether each block is engaged and whether it carries the warning for a disabled block. An
// empty cell counts as neither. Off the effects tab it does nothing.
void GridUnitContent::updateEngageStates()
{
    if (tab != effectsTab)
        return;
    const auto tooltip = uiText(textBlockDisabled);
    for (auto* cell : cells)
    {
        bool engaged = false, disabled = false;
        if (cell->getBlockId() != 0 && presetManager != nullptr)
            engaged = presetManager->isEffectEngaged(cell->getBlockId(), &disabled);
        // The second test makes sure that a cell not yet showing its bypass icon is set up, even
        // if its engaged flag already agrees.
        if (cell->isEngaged() != engaged || ! cell->showsBypassIcon())
        {
            cell->setEngaged(engaged);
            cell->setShowBypassIcon(true);
            cell->repaint();
        }
        if (disabled != cell->hasWarning())
        {
            cell->setWarning(disabled);
            cell->repaint();
            cell->setTooltip(disabled ? tooltip : juce::String());
        }
    }
}

// Works out the XY display from the unit's status words. A cell counts as capable if its block id
// is valid, has a status word and passes getBlockTypeInfo for the current model; an empty cell
// fails at once, and its toggle is hidden.
void GridUnitContent::updateCellStates()
{
    if (tab != effectsTab)
        return;
    const auto model = currentModel();
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        const uint16_t b = cell->getBlockId();
        uint32_t word = 0;
        const bool found = b != 0 && isBlockIdValid(b) && findStateWord(b, word);
        const bool capable = found && getBlockTypeInfo(b, model);
        const bool isY = found && (word & xBit) == 0;
        if (cell->showsXY() != capable || (cell->getXYState() != 0) != isY)
        {
            cell->setShowXY(capable);
            cell->setXYState(isY ? 1 : 0);
            cell->repaint();
        }
        if (auto* toggle = xyToggles[(size_t) i].get())
        {
            toggle->setVisible(capable);
            toggle->setEnabled(capable);
            if (capable && toggle->isOn() != isY)
            {
                toggle->setOn(isY);
                toggle->repaint();
            }
        }
    }
}

// Removes the warnings and their tooltips without asking the manager; a later updateEngageStates
// puts back those that still apply.
void GridUnitContent::clearCellMarks()
{
    if (tab != effectsTab)
        return;
    for (auto* cell : cells)
        if (cell->hasWarning())
        {
            cell->setWarning(false);
            cell->repaint();
            cell->setTooltip({});
        }
}

// Brings the small picture in line with the unit: its model, the lit scene and the state of each
// footswitch. If no preset number is known or the scene lies outside 0 to 7, the scene lights stay
// as they were.
void GridUnitContent::updateMiniDevice()
{
    if (miniControl == nullptr || presetManager == nullptr || config == nullptr)
        return;
    auto& panel = *miniControl;
    if (mirror->isIdentified())
        panel.buildFromSkin(mirror->getIdentifiedModel());
    int16_t number = 0, scene = 0;
    if (presetManager->getPresetNumber(number, scene) && scene >= 0 && scene <= 7)
        for (int k = 0; k < Kr5MiniControl::buttonCount; ++k)
            panel.getButton(k).sceneOn = k == scene;
    const auto model = currentModel();
    const auto& records = mirror->getFootswitchRecords();
    for (int k = 0; k < juce::jmin(records.size(), Kr5MiniControl::buttonCount); ++k)
    {
        const auto& record = records.getReference(k);
        // A switch in global mode shows the state of its global function, and otherwise that of
        // its preset function.
        const uint16_t f = record.globalMode != 0 ? record.globalFunction : record.presetFunction;
        uint32_t word = 0;
        panel.getButton(k).yOn =
            isBlockIdValid(f) && findStateWord(f, word) && getBlockTypeInfo(f, model) && (word & xBit) == 0;
        panel.getButton(k).enableOn = presetManager->isEffectEngaged(f, nullptr);
    }
    panel.repaint();
}

// On connection it merely lights the picture, if needed; the contents come with the request
// events. On loss it darkens the picture and forgets the tab.
void GridUnitContent::setConnected(bool connected)
{
    if (connected)
    {
        if (miniControl != nullptr && ! (miniControl->isScreenShown() && miniControl->areLedsShown()))
        {
            miniControl->setLit(true);
            miniControl->repaint();
        }
        return;
    }
    // With nothing running no stop code will come to enable the pane again.
    setAllEnabled(presetManager != nullptr && ! presetManager->hasBegunRequest());
    if (miniControl != nullptr)
    {
        for (int k = 0; k < Kr5MiniControl::buttonCount; ++k)
        {
            auto& b = miniControl->getButton(k);
            b.sceneOn = b.yOn = b.enableOn = false;
        }
        miniControl->setLit(false);
        miniControl->repaint();
    }
    // With no current tab, the next switchTab counts as a change whichever tab it picks, so the
    // cells are shown and refreshed again. Until then the cell updates do nothing.
    tab = noTab;
}

// True when a modifier slot in use acts on a block's bypass and its first entry isn't 0. Such a
// block can change state without any request from the editor, which is why tick asks the unit
// regularly.
bool GridUnitContent::isModifierDrivingBypass() const
{
    auto* model = effectModel();
    if (model == nullptr)
        return false;
    for (auto* slot : model->modifierSlots)
        if (slot->blockId != 0 && slot->paramId == bypassParamId && slot->entries[0].value != 0)
            return true;
    return false;
}

// Asks for the block states at most once per blockStateCheckMs. While a request runs, an overlay
// is open or the engine is paused it returns early and leaves lastCheck alone, so an overdue check
// is made at the first free tick.
void GridUnitContent::tick()
{
    if (presetManager == nullptr || busy || isAnyOverlayVisible())
        return;
    if (auto* engine = midi != nullptr ? midi : presetManager->getEngine(); engine != nullptr && engine->isPaused())
        return;
    const uint32_t now = getMilliClock();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFB to 5 gives 10 ms.
    if ((uint32_t) (now - lastCheck) < blockStateCheckMs)
        return;
    if (isModifierDrivingBypass())
        presetManager->start(requestQueryBlockStates);
    lastCheck = now;
}

// Tells a scheduler how long to wait before the next tick is useful: -1 if no modifier calls for
// checks, 0 if one is due, and otherwise the rest of the interval.
int GridUnitContent::msUntilStateCheck(uint32_t now) const
{
    if (presetManager == nullptr || ! isModifierDrivingBypass())
        return -1;
    const uint32_t since = now - lastCheck;
    return since >= blockStateCheckMs ? 0 : (int) (blockStateCheckMs - since);
}

void GridUnitContent::requestReselect(int cell)
{
    reselectAfterRefresh(cell / columns, cell % columns);
}

// Notes a cell for the next refreshFromDevice to select. This and reselectBlockAfterRefresh cancel
// each other, so the latest wish holds.
void GridUnitContent::reselectAfterRefresh(int row, int column)
{
    reselectCell = true;
    reselectRow = row;
    reselectColumn = column;
    reselectById = false;
}

void GridUnitContent::reselectBlockAfterRefresh(uint16_t blockId)
{
    reselectById = true;
    reselectBlockId = blockId;
    reselectCell = false;
}

void GridUnitContent::setContextMenus(std::function<bool(juce::PopupMenu&)> library,
                                      std::function<void(juce::PopupMenu&)> insert)
{
    createLibraryMenu = std::move(library);
    createInsertMenu = std::move(insert);
}

// Asks the unit to delete the selected block and to that end returns false for no selection or an
// empty cell. The cell itself is emptied by the refresh at the end of the request, which also
// selects it again.
bool GridUnitContent::clearSelectedCell()
{
    const int i = findSelectedCell();
    if (i < 0 || cells[i]->getBlockId() == 0)
        return false;
    // Only a delete that really starts may take the block's modifiers along.
    if (presetManager != nullptr && presetManager->start(DeleteBlockArgs{(uint8_t) i}))
    {
        const auto& grid = mirror->getGridBlockIds();
        const uint16_t b = i < (int) grid.size() ? grid[(size_t) i] : (uint16_t) 0;
        if (b != 0)
        {
            if (auto* model = effectModel())
                for (auto* slot : model->modifierSlots)
                    if (slot->blockId == (int16_t) b)
                    {
                        slot->blockId = 0;
                        slot->paramId = 0;
                        slot->stale = 0;
                        slot->clear();
                    }
            markStale(b);
        }
    }
    requestReselect(i);
    return true;
}

// Packs the request into one number, block id in the upper 16 bits and cell in the lower: block
// 100 for cell 5 gives 100 * 65536 + 5 = 6553605. Returns true whenever a cell is selected, even
// if no request could start.
bool GridUnitContent::placeBlockInSelectedCell(int blockId)
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    if (presetManager != nullptr)
        presetManager->start(InsertBlockArgs{{(int32_t) (((uint32_t) blockId << 16) | (uint32_t) i)}});
    requestReselect(i);
    return true;
}

// Starts a reset of the selected block and, with keepType, sends the current type value along so
// that it survives. The value is read from the store for the state now in use, 1 for Y and 0 for
// X.
bool GridUnitContent::resetSelectedBlock(bool keepType)
{
    const int i = findSelectedCell();
    if (i < 0 || cells[i]->getBlockId() == 0)
        return false;
    const uint16_t b = cells[i]->getBlockId();
    int32_t typeParam = -1;
    bool isY = false;
    if (isBlockIdValid(b))
    {
        typeParam = findParamOfType(TypeParamTable, lookupBlockType(b));
        uint32_t word = 0;
        isY = findStateWord(b, word) && (word & xBit) == 0;
    }
    if (presetManager == nullptr)
        return true;
    // The keep list stays empty if the block has no type parameter, no store or no readable value;
    // the reset then goes out without it.
    InitializeBlockArgs reset{b, {}};
    auto* store = effectModel() != nullptr ? effectModel()->findValueStore(b) : nullptr;
    ParamReply value;
    if (store != nullptr && keepType && typeParam >= 0 && store->getValue(typeParam, isY ? 1 : 0, value))
        reset.keep.add({b, (uint16_t) typeParam, value.value, 1});
    // The stored values are out of date only if the reset really starts.
    if (presetManager->start(reset) && store != nullptr)
        store->staleSets[0] = store->staleSets[1] = 1;
    return true;
}

// Lists the links of the selected cell in signal direction, source first: those into cell i as
// source to i, those out of it as i to destination. The third field is 0 here, where the swap in
// blockDropped uses 1.
bool GridUnitContent::disconnectSelectedCell()
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    if (presetManager != nullptr)
    {
        juce::Array<uint8_t> sources, destinations;
        presetManager->getCellConnections(i, sources, destinations);
        BlockConnectArgs cut;
        for (auto s : sources)
            cut.connections.add({s, (uint8_t) i, 0});
        for (auto d : destinations)
            cut.connections.add({(uint8_t) i, d, 0});
        presetManager->start(cut);
    }
    return true;
}

// Turns a drop into one of three requests. A drop without the command key over an occupied cell
// swaps the two blocks; an empty cell in the same row or column gets a move; the remaining cases
// insert the source's block at the target.
void GridUnitContent::blockDropped(BlockComponent& source, BlockComponent& target, bool commandHeld)
{
    // Gives 255 for a component outside the 2 by 4 grid, a number the swap turns down by comparing
    // it with the grid's size.
    auto indexOf = [](const BlockComponent& c)
    { return c.getRow() > 1 || c.getColumn() > 3 ? 255 : c.getRow() * columns + c.getColumn(); };
    const int from = indexOf(source), to = indexOf(target);
    const uint16_t sourceId = source.getBlockId(), targetId = target.getBlockId();

    if (! commandHeld && dragOverBlockId != 0)
    {
        if (presetManager != nullptr)
        {
            const auto& grid = mirror->getGridBlockIds();
            const int count = (int) grid.size();
            if (from < count && to < count)
            {
                const uint16_t atFrom = grid[(size_t) from], atTo = grid[(size_t) to];
                // Uses the mirror's block ids rather than those of the cells. Swapping block 100
                // in cell 1 with block 106 in cell 6 places 100 at 6 and 106 at 1.
                BlockSwapArgs swap{atTo, {}, {}};
                swap.placements.add((int32_t) (((uint32_t) atFrom << 16) | (uint32_t) to));
                swap.placements.add((int32_t) (((uint32_t) atTo << 16) | (uint32_t) from));
                // Collects the links of both cells by cell number, so that they are sent along
                // with the swap. A link between the two cells can appear twice, once from each
                // end.
                for (int cell : {from, to})
                {
                    juce::Array<uint8_t> sources, destinations;
                    presetManager->getCellConnections(cell, sources, destinations);
                    for (auto s : sources)
                        swap.connections.add({s, (uint8_t) cell, 1});
                    for (auto d : destinations)
                        swap.connections.add({(uint8_t) cell, d, 1});
                }
                presetManager->start(swap);
            }
        }
        clearSelection();
        deselectAll();
        notifyListeners(false);
    }
    else if (presetManager != nullptr)
    {
        const auto insert = [&]
        { presetManager->start(InsertBlockArgs{{(int32_t) (((uint32_t) sourceId << 16) | (uint32_t) to)}}); };
        if (targetId != 0)
            insert();
        else if (source.getRow() == target.getRow() || source.getColumn() == target.getColumn())
        {
            // Directions are 0 left, 1 right, 2 up and 3 down. From row 0, column 1 to row 0,
            // column 3 gives direction 1 and distance 2.
            MoveBlockArgs move{(uint8_t) from, 0, 0};
            if (source.getRow() == target.getRow())
            {
                move.direction = target.getColumn() > source.getColumn() ? 1 : 0;
                move.distance = (uint8_t) std::abs(target.getColumn() - source.getColumn());
            }
            else
            {
                move.direction = target.getRow() < source.getRow() ? 2 : 3;
                move.distance = (uint8_t) std::abs(target.getRow() - source.getRow());
            }
            presetManager->start(move);
        }
        else
            insert();
        requestReselect(to);
    }
    markStale(sourceId);
    if (targetId != 0)
        markStale(targetId);
}

// Imports a dropped file into the block library, then selects the cell and has it insert the
// entry. An import error or an unsuitable block type ends in a message, with the selection
// unchanged.
void GridUnitContent::blockFileDropped(Kr5BlockComponent& cell, const juce::String& path)
{
    if (blockLibrary == nullptr)
        return;
    const juce::String title("Block Libary Insert");
    int32_t error = 0;
    juce::String message;
    const uint16_t serial = blockLibrary->importFile(path, error, message);
    if (error != 0)
    {
        dialogLayer().alert(title, message, DialogLayer::Shown::asynchronously);
        return;
    }
    // The cells hold routable effects only; the other blocks have tabs.
    const auto* entry = blockLibrary->findEntryBySerial(serial);
    // An entry that can't be found counts as type 0, which isn't in the refused list.
    const int32_t type = entry != nullptr ? entry->effectType : 0;
    if (isIn(type, {35, 36, 37, 38, 40}))
    {
        dialogLayer().alert(title, path + ": Block file is not a routable effect block.",
                            DialogLayer::Shown::asynchronously);
        return;
    }
    // Selecting the cell calls listeners at once, and they may delete it, so the command goes
    // through a pointer that notices this.
    juce::Component::SafePointer<Kr5BlockComponent> safe(&cell);
    cell.setToggleState(true, juce::sendNotificationSync);
    if (safe != nullptr)
        safe->performCommand(CommandId::withArgument(CommandId::insertLibraryBlock, (uint32_t) serial & 0xFFFF));
}

// --- notifications ---------------------------------------------------------------

void GridUnitContent::handleXYToggle(int index)
{
    const uint16_t b = cells[index]->getBlockId();
    uint32_t word = 0;
    if (b == 0 || presetManager == nullptr || ! getBlockTypeInfo(b, currentModel()) || ! isBlockIdValid(b) ||
        ! findStateWord(b, word))
        return;
    presetManager->start(SetXYArgs{b, (word & xBit) != 0});
}

void GridUnitContent::showInsertError()
{
    if (presetManager == nullptr)
        return;
    // Takes the result and resets it before showing anything, so that the same failure isn't
    // reported again after the next request.
    const uint8_t result = presetManager->placementStatus.result;
    presetManager->placementStatus = {};
    const int text = result == resultNotRoutable ? textNotRoutable : result == resultDspOverload ? textDspOverload : 0;
    const auto message = text != 0 ? uiText(text) : juce::String();
    if (message.isNotEmpty())
        dialogLayer().alert("KR5-Edit", message, DialogLayer::Shown::asynchronously);
}

// The busy flag is updated before the handlers run, so anything they call finds the new state. It
// is also what holds back tick.
void GridUnitContent::requestEvent(const RequestEvent& event)
{
    if (event.busyChanged)
        busy = event.busy;
    requestEvents.dispatch(event);
}

// Ties request phases to the pane's reactions: most requests lock it at their beginning and unlock
// it at their end, with whatever refresh the change calls for in between. A request added to the
// locking rows needs an end row that enables the pane again.
RequestEventTable GridUnitContent::makeRequestEvents()
{
    using P = RequestPhase;
    const auto enable = [this] { setAllEnabled(true); };
    const auto disable = [this] { setAllEnabled(false); };
    // Clearing has to come first, since the refresh may select a cell that was noted for it, and
    // clearing afterwards would undo that.
    const auto refreshAndClear = [this]
    {
        clearSelection();
        deselectAll();
        refreshFromDevice();
    };

    return {
        // A request that timed out or was cancelled began by disabling us.
        {RequestSet::all(), P::stopped, enable},
        // Disabled through a request that is not quiet (the modifier-id
        // queries count as not quiet here), but for the refreshes and the
        // block edits.
        {RequestSet::allBut(quietRequests()
                                .without({requestModifierIdQueryAll, requestModifierIdQueryValues})
                                .with({requestRefreshConfig, requestRefreshPresetNames, requestResyncPreset,
                                       requestBlockConnect, requestInsertAndConnect, requestInitializePreset,
                                       requestBlockPaste, requestQueryEffectSubsetParams})),
         P::begin, disable},
        {requestXYClipboard, P::pasteBegin, disable},
        {{requestResyncPreset, requestBlockConnect, requestInsertAndConnect, requestInitializePreset,
          requestBlockPaste},
         P::begin,
         [this]
         {
             // These requests refresh the whole grid at their end, which clears the selection, so
             // the selected cell is noted now for that refresh to restore.
             setAllEnabled(false);
             if (const int i = findSelectedCell(); i >= 0)
                 requestReselect(i);
         }},
        {{requestBypassBlock, requestBypassAllBlocks, requestChangeScene, requestSceneBlockBypass,
          requestSceneBlockSetXY},
         P::end,
         [this]
         {
             updateEngageStates();
             updateCellStates();
             updateMiniDevice();
             setAllEnabled(true);
         }},
        {{requestQueryDeviceVersion, requestRetriggerMidiTraffic, requestSetFootswitchGrid, requestGetFootswitchGrid},
         P::end,
         [this]
         {
             updateMiniDevice();
             setAllEnabled(true);
         }},
        {{requestInitializeBlock,
          requestSavePreset,
          requestChangePreset,
          requestRecallPreset,
          requestSetName,
          requestBlockCopy,
          requestBlockLibraryQuery,
          requestBlockLibraryQueryAll,
          requestBlockLibraryLoad,
          requestQueryEffectAllParams,
          requestXYClipboard,
          requestModifierIdQueryAll,
          requestModifierIdQueryValues,
          requestSetTempo,
          requestSetTempoToUse,
          requestFileExport,
          requestFileExportToTemplates,
          requestGetPresetData,
          requestFileSnapshot,
          requestFileExportCSV,
          requestManagePreset,
          requestEditorDisconnect,
          requestEditEffect},
         P::end,
         enable},
        {requestXYClipboard, P::pasteEnd, enable},
        {requestInitialization, P::end,
         [this]
         {
             // Must precede the click, which has no effect on a disabled tab button.
             setAllEnabled(true);
             clickEffectsTab();
         }},
        {{requestLoadPreset, requestDeleteBlock, requestInsertBlock, requestMoveBlock, requestBlockSwap,
          requestBlockConnect, requestInsertAndConnect, requestClearPreset, requestPastePreset, requestBlockPaste},
         P::end,
         [this, refreshAndClear]
         {
             // Listeners may delete the pane during the notification, so the remaining steps run
             // only if it still exists.
             juce::Component::SafePointer<GridUnitContent> safe(this);
             refreshAndClear();
             // A reselected cell has already reported itself; this call also covers the case that
             // none is selected, where listeners on the effects tab get id 0.
             notifyListeners(false);
             if (safe == nullptr)
                 return;
             updateMiniDevice();
             setAllEnabled(true);
             showInsertError();
         }},
        {{requestInitializePreset, requestScenePaste, requestScenePasteAll, requestSceneSwap},
         P::end,
         [this, refreshAndClear]
         {
             refreshAndClear();
             updateMiniDevice();
             setAllEnabled(true);
         }},
        {{requestResyncPreset, requestQueryParamDefinitions},
         P::end,
         [this]
         {
             // The tab is switched before the refresh because cell states are updated on the
             // effects tab alone. The refresh is called separately, as switchTab makes none when
             // that tab was already current.
             clearSelection();
             deselectAll();
             showEffectsTab();
             refreshFromDevice();
             updateMiniDevice();
             setAllEnabled(true);
         }},
        {{requestSetParam, requestSetParamDirect, requestSetMultipleParams}, P::end, [this] { clearCellMarks(); }},
        {requestSetXY, P::end,
         [this]
         {
             // Enabling comes first here, because updateCellStates then disables the toggles of
             // cells without XY states again.
             setAllEnabled(true);
             updateCellStates();
             clearCellMarks();
             updateMiniDevice();
         }},
        {requestQueryBlockStates, P::end, [this] { updateEngageStates(); }},
    };
}

// Drops the selection and tells the listeners, as the Escape key does.
void GridUnitContent::managerViewOpened()
{
    clearSelection();
    deselectAll();
    notifyListeners(false);
}

// --- access for the owner and tests ------------------------------------------------

Kr5BlockComponent* GridUnitContent::getBlockCell(int index) const
{
    return cells[index];
}

// Rejects a row or column out of range on its own, since a bad column could otherwise give the
// index of a cell in another row: with four columns, row 0, column 4 would be cell 4.
juce::Button* GridUnitContent::getCell(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return cells[row * columns + column];
}

// JUCE's OwnedArray returns null for an index out of range, so a bad index gives 0 here, and
// setCellBlockId ignores one.
uint16_t GridUnitContent::getCellBlockId(int index) const
{
    auto* cell = cells[index];
    return cell != nullptr ? cell->getBlockId() : (uint16_t) 0;
}

void GridUnitContent::setCellBlockId(int index, uint16_t blockId)
{
    if (auto* cell = cells[index])
        cell->setBlockId(blockId);
}

// Takes the tab number counted from 1, and returns null for other numbers and for tabs the skin
// didn't supply.
QVSToggleButton* GridUnitContent::getTab(int tabNumber) const
{
    return tabNumber >= 1 && tabNumber <= tabCount ? tabs[(size_t) tabNumber - 1].get() : nullptr;
}

QVSToggleButton* GridUnitContent::getXYToggle(int index) const
{
    return index >= 0 && index < cellCount ? xyToggles[(size_t) index].get() : nullptr;
}

QVSLabelComponent* GridUnitContent::getCellLabel(int index) const
{
    return cellLabels[index];
}
