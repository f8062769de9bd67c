/*
 * Shows and edits what each footswitch does, either for the preset or, in a global grid, for the
 * whole unit. The records are the working copy between widgets and unit: sendGridToDevice gathers
 * the widgets into them and sends them, and a finished send starts a fetch. When the fetch ends,
 * the unit's records replace the working copy unless a change is still waiting, and
 * updateCellStates and updateCompanions redraw from it. Cells and records are numbered differently
 * on some models, so switchOfCell stands between the two.
 */
#include "editor/FootswitchGrid.h"

#include "editor/FootswitchBlockComponent.h"
#include "editor/GridSkinValues.h"
#include "widgets/BuiltWidget.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "widgets/ControlFactory.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
using namespace GridSkinValues;

// The cells share this group, so JUCE turns the others off when one is clicked, and keyPressed can
// find the one that is on. The Global buttons are given no group and toggle independently.
constexpr int cellRadioGroup = 2;

void setShown(juce::Component* c, bool shown)
{
    if (c != nullptr)
        c->setVisible(shown);
}

void setSwitchOn(QVSToggleButton* s, bool on)
{
    if (s == nullptr || s->isOn() == on)
        return;
    s->setOn(on);
    s->repaint();
}

// Visibility tells whether a mode switch applies to the current record; sendGridToDevice ignores
// hidden ones. isVisible reads the switch's own flag, so the answer holds even while the grid's
// window is hidden.
bool isShownSwitch(const QVSToggleButton* s)
{
    return s != nullptr && s->isVisible();
}
} // namespace

FootswitchGrid::FootswitchGrid(const SkinManager* skinManager, Kr5ImageDepot* images, Kr5ControlManager* controlManager,
                               bool isGlobal, PresetManager* manager, UiTextTable* textTable)
    : skin(skinManager), texts(textTable), depot(images), presetManager(manager),
      mirror(manager != nullptr ? &manager->getMirrorView() : nullptr), controls(controlManager), global(isGlobal)
{
    records.resize(recordCount);
    if (presetManager != nullptr)
    {
        presetManager->addRequestEventListener(this);
        // Must be known before construct(), since buildCells passes the model on to each cell.
        modelId = mirror->getIdentifiedModel();
    }
    construct();
}

FootswitchGrid::~FootswitchGrid()
{
    // Requests can outlive the grid, so it has to stop listening before its widgets go.
    if (presetManager != nullptr)
        presetManager->removeRequestEventListener(this);
    clearFunctionGroups();
    removeAllChildren();
}

juce::String FootswitchGrid::uiText(int id) const
{
    return uiTextOf(texts, id);
}

// --- skin ----------------------------------------------------------------------

void FootswitchGrid::construct()
{
    // The skin comes first: the positions below are computed from the geometry it fills in, and
    // buildCells uses its looks and switch style.
    loadSkin();
    const auto& g = geometry;
    for (int i = 0; i < cellCount; ++i)
    {
        // The skin gives each offset for the first cell only; adding the cell's step repeats the
        // arrangement for the others.
        const auto step = g.cellOrigin(i, columns);
        blockPositions.add(juce::Point<int>(g.blockX, g.blockY) + step);
        globalButtonPositions.add(juce::Point<int>(g.globalButtonX, g.globalButtonY) + step);
        globalSwitchPositions.add(juce::Point<int>(g.globalSwitchX, g.globalSwitchY) + step);
        presetSwitchPositions.add(juce::Point<int>(g.presetSwitchX, g.presetSwitchY) + step);
    }
    buildCells();
    if (titleLabel != nullptr)
        titleLabel->setText(titleText, juce::dontSendNotification);
    if (infoEditor != nullptr)
        infoEditor->setText(infoText, false);
    setBounds(gridBounds);
    // Cells let arrow keys pass, so they reach the grid's own keyPressed.
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
}

void FootswitchGrid::loadSkin()
{
    skinReport = {};
    const auto* section = skin != nullptr ? skin->getDocument().section("FootswitchGrid") : nullptr;
    if (section == nullptr)
        return;

    // Without the attribute, gridBounds keeps the value it had, which construct() then applies.
    const auto a = section->attributes();
    if (a.has("dlgBounds"))
        gridBounds = a.rectangle("dlgBounds");
    backgroundColour = a.hexColour("dlgColor");

    if (const auto* grid = section->section("Grid"))
    {
        const auto& e = *grid->getElement();
        auto& g = geometry;
        readCells(skin, e, g);
        readLabel(skin, e, "globalLabel", g.globalLabel);
        g.globalButtonX = intOf(e, "globalBtnOffsetX");
        g.globalButtonY = intOf(e, "globalBtnOffsetY");
        readImage(e, "globalBtn", g.globalButtonNormal);
        readImage(e, "globalBtnDown", g.globalButtonDown);
        readImage(e, "globalBtnOver", g.globalButtonOver);
        g.globalSwitchX = intOf(e, "globalModeSwitchOffsetX");
        g.globalSwitchY = intOf(e, "globalModeSwitchOffsetY");
        g.presetSwitchX = intOf(e, "presetModeSwitchOffsetX");
        g.presetSwitchY = intOf(e, "presetModeSwitchOffsetY");
    }

    static const std::vector<WidgetDefault> widgetTable{{"title", WidgetKind::label}, {"info", WidgetKind::textEditor}};
    // The names in the table must match those in widgetFinishers, which is where a built widget
    // gets its owner and its parent. A widget the skin leaves out stays null, hence the null
    // checks around titleLabel and infoEditor.
    SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable, skinReport), {}, widgetFinishers(), {});

    if (const auto* e = section->section("DipSwitchProperty"); e != nullptr && controls != nullptr)
        controls->readSingleLineToggleStyle(e->getElement(), modeSwitchStyle);

    // One reader serves both the look of an empty cell and that of an assigned one; the callback
    // adds the icons and badges that only footswitch cells use.
    readBlockLooks(*section->getElement(), emptyLook, blockLook,
                   [this](const juce::XmlElement& e, BlockProperty& look) { readBlockProperty(e, look); });
}

std::vector<WidgetFinisher> FootswitchGrid::widgetFinishers()
{
    using Built = std::unique_ptr<juce::Component>;
    return {paneFinisher("title",
                         [this](const WidgetSpec&, Built made)
                         {
                             titleLabel = builtAs<QVSLabelComponent>(std::move(made));
                             titleLabel->look().useAlpha = false;
                             addAndMakeVisible(*titleLabel);
                         }),
            paneFinisher("info",
                         [this](const WidgetSpec&, Built made)
                         {
                             infoEditor = builtAs<juce::TextEditor>(std::move(made));
                             // The editor serves as a wrapping text display: it can scroll long
                             // text but takes no typing, shows no caret and opens no menu.
                             infoEditor->setMultiLine(true, true);
                             infoEditor->setReadOnly(true);
                             infoEditor->setCaretVisible(false);
                             infoEditor->setPopupMenuEnabled(false);
                             infoEditor->setMouseCursor(juce::MouseCursor::NormalCursor);
                             addAndMakeVisible(*infoEditor);
                         })};
}

void FootswitchGrid::readBlockProperty(const juce::XmlElement& e, BlockProperty& look) const
{
    readBlockLook(skin, e, look);
    readImage(e, "bypassIcon", look.bypassIcon);
    readImage(e, "overlay1", look.overlay1);
    readImage(e, "overlay2", look.overlay2);
    look.overlayAlphaActive = decimalOf(e, "overlayAlphaActive");
    look.overlayAlphaInactive = decimalOf(e, "overlayAlphaInactive");
}

void FootswitchGrid::buildCells()
{
    const auto& g = geometry;
    // Gives null when there is no control manager or the factory makes nothing. The callers then
    // add no entry, and indexing the switch arrays past their end yields null, which the users of
    // these arrays check for.
    auto makeSwitch = [this](juce::Point<int> at) -> QVSToggleButton*
    {
        auto made = controls != nullptr ? ControlFactory::createSingleLineToggle(*controls, modeSwitchStyle) : nullptr;
        if (made == nullptr)
            return nullptr;
        made->setTopLeftPosition(at);
        // Focus and hover tell nothing new about the switch.
        made->setEventCallback(
            [this](QVSEffectParam::Event event)
            {
                if (event == QVSEffectParam::eventClicked)
                    sendGridToDevice();
            });
        made->options().alphaFollowsEnabled = false;
        // Added hidden; updateCompanions shows it once the record's mode calls for it.
        addChildComponent(*made);
        return made.release();
    };

    for (int i = 0; i < cellCount; ++i)
    {
        const int r = i / columns, c = i % columns;
        const int s = switchOfCell(i);
        const juce::String number(s + 1);

        auto* cell = cells.add(new FootswitchBlockComponent(
            r, c, {blockPositions[i].x, blockPositions[i].y, g.blockWidth, g.blockHeight}, cellMargin, depot));
        cell->attachTo(this, modelId);
        cell->applyStyle(emptyLook, blockLook);
        // Together with the radio group this makes a click a selection: clicking the selected cell
        // again leaves it on.
        cell->setClickingTogglesState(true);
        cell->setEngaged(true);
        // The icon also marks a cell as not yet drawn from a record. updateCellStates takes it
        // away and repaints, even if the engaged state is unchanged.
        cell->setShowBypassIcon(true);
        cell->setRadioGroupId(cellRadioGroup);
        cell->addListener(this);
        addAndMakeVisible(cell);

        auto* label = cellLabels.add(g.label.make(g.cellOrigin(i, columns), number));
        label->look().useAlpha = false;
        addAndMakeVisible(label);

        auto* button = globalButtons.add(new juce::DrawableButton("Global", juce::DrawableButton::ImageStretched));
        auto drawable = [](const juce::Image& image)
        {
            auto d = std::make_unique<juce::DrawableImage>();
            d->setImage(image);
            return d;
        };
        // setImages copies the drawables, so these may end with the loop pass.
        const auto normal = drawable(g.globalButtonNormal), over = drawable(g.globalButtonOver),
                   down = drawable(g.globalButtonDown);
        // The order is normal, over, down, disabled, then the same four for the toggled state. A
        // button that is on therefore looks pressed in all four, and a disabled one that is off
        // looks normal.
        button->setImages(normal.get(), over.get(), down.get(), normal.get(), down.get(), down.get(), down.get(),
                          down.get());
        button->setBounds(globalButtonPositions[i].x, globalButtonPositions[i].y, g.globalButtonNormal.getWidth(),
                          g.globalButtonNormal.getHeight());
        button->setClickingTogglesState(true);
        button->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        button->addListener(this);
        addChildComponent(button);

        // Left without text, since the wording depends on the record's mode and is set by
        // updateCompanions.
        auto* globalLabel = globalLabels.add(g.globalLabel.make(g.cellOrigin(i, columns), {}));
        globalLabel->look().useAlpha = false;
        addChildComponent(globalLabel);

        if (auto* s1 = makeSwitch(presetSwitchPositions[i]))
            presetModeSwitches.add(s1);
        if (auto* s2 = makeSwitch(globalSwitchPositions[i]))
            globalModeSwitches.add(s2);
    }
}

void FootswitchGrid::setTexts(const juce::String& title, const juce::String& info)
{
    titleText = title;
    infoText = info;
    if (titleLabel != nullptr)
        titleLabel->setText(title, juce::dontSendNotification);
    if (infoEditor != nullptr)
        infoEditor->setText(info, false);
}

void FootswitchGrid::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void FootswitchGrid::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    for (auto* cell : cells)
    {
        cell->setScaleFactor(scaleFactor);
        cell->applyScale(false);
    }
}

// --- the model's switches -------------------------------------------------------

int FootswitchGrid::switchOfCell(int model, int cell)
{
    // Gives -1 for a cell out of range or an unknown model; callers must skip the cell then, as
    // the result is used as an index into the records.
    if (cell < 0 || cell >= cellCount)
        return -1;
    if (model == kr5ModelId)
        return cell;
    // This model's switches are shifted by one row, with the last row wrapping to the first
    // switches. With 4 columns and 12 cells, for instance, cell 0 would be switch 4 and cell 8
    // switch 0.
    if (model == kr5MkIIModelId)
        return (cell + columns) % cellCount;
    return -1;
}

// --- function groups --------------------------------------------------------------

void FootswitchGrid::clearFunctionGroups()
{
    functionGroups.clear();
}

const FootswitchFunctionGroup* FootswitchGrid::findFunctionGroup(int32_t type) const
{
    for (auto* group : functionGroups)
        if (group->type == type)
            return group;
    return nullptr;
}

void FootswitchGrid::addAssignableFunction(uint16_t id)
{
    const int32_t type = lookupBlockType(id);
    for (auto* group : functionGroups)
        if (group->type == type)
        {
            int at = 0;
            // Keeps the ids ascending: 101 added to 100 and 102 lands at index 1. Nothing filters
            // repeats, so an id added twice is listed twice.
            while (at < group->ids.size() && group->ids.getUnchecked(at) <= id)
                ++at;
            group->ids.insert(at, id);
            return;
        }

    auto group = std::make_unique<FootswitchFunctionGroup>();
    group->type = type;
    group->name = lookupCodeText(BlockTypeNames, type);
    // The group takes the menu icon of the first block of its type. If there is no such block,
    // depot or image set, the group is still added, without an icon.
    const int32_t first = getFirstBlockIdOfType(type);
    if (first >= 0 && depot != nullptr && isBlockIdValid((uint16_t) first))
        if (auto* set = depot->findImageSet((uint16_t) first))
            group->icon = set->iconMenu;
    group->ids.add(id);

    int at = 0;
    // Groups are kept in order of name; one with an equal name goes after those already there.
    while (at < functionGroups.size() && functionGroups.getUnchecked(at)->name.compare(group->name) <= 0)
        ++at;
    functionGroups.insert(at, group.release());
}

// --- showing the records --------------------------------------------------------------

void FootswitchGrid::updateCellStates()
{
    for (int i = 0; i < cellCount; ++i)
    {
        const int s = switchOfCell(i);
        if (s < 0 || s >= records.size())
            continue;
        const auto& record = records.getReference(s);
        auto* cell = cells[i];
        uint16_t shown = 0;
        bool engaged = true;
        if (global)
        {
            shown = record.globalFunction;
            engaged = record.globalMode != 0;
            // The lock keeps a preset grid from accepting a drag out of this cell. Inside a global
            // grid isInterestedInDragSource never looks at it.
            cell->setLocked(true);
        }
        else if (record.globalMode == 0)
        {
            // Mode 0 leaves the switch to the preset, so the cell can be edited here. With any
            // other mode the preset grid shows the global function locked.
            shown = record.presetFunction;
            cell->setLocked(false);
        }
        else
        {
            // A global function this preset cannot use is drawn bypassed.
            shown = record.globalFunction;
            cell->setLocked(true);
            // These ids count as usable without being listed. Any other must be in a function
            // group, so the groups have to be filled before this runs; with none, nearly every
            // global function would look bypassed.
            engaged = shown == inputBlockId || shown == firstOutputBlockId || shown == controllersBlockId || shown == 1;
            for (auto* group : functionGroups)
                engaged = engaged || group->ids.contains(shown);
        }
        cell->setBlockId(shown);
        // Repaints only on a change of the engaged state or on the first update, when the bypass
        // icon is still on.
        if (cell->isEngaged() != engaged || cell->showsBypassIcon())
        {
            cell->setEngaged(engaged);
            cell->setShowBypassIcon(false);
            cell->repaint();
        }
    }
}

void FootswitchGrid::updateCompanions()
{
    // The label says "(Latching)" only when the grid has switches to choose the action with;
    // otherwise mode 1 reads just "(Global)".
    const bool anyGlobalSwitch = ! globalModeSwitches.isEmpty();
    for (int i = 0; i < cellCount; ++i)
    {
        const int s = switchOfCell(i);
        if (s < 0 || s >= records.size())
            continue;
        // The mode is 0 for a switch left to the preset, 1 for global latching and 2 for global
        // momentary.
        const auto m = records.getReference(s).globalMode;
        const auto p = records.getReference(s).presetSwitchMode;
        auto* button = globalButtons[i];
        auto* label = globalLabels[i];
        auto* globalSwitch = globalModeSwitches[i];
        auto* presetSwitch = presetModeSwitches[i];
        if (global)
        {
            if (button != nullptr)
            {
                button->setToggleState(m != 0, juce::dontSendNotification);
                button->setVisible(true);
            }
            setShown(label, false);
            // Mode 2 shows the switch off and mode 1 shows it on. For mode 0 it is hidden but set
            // on, so it appears as latching when the user makes the switch global.
            setSwitchOn(globalSwitch, m < 2);
            setShown(globalSwitch, m != 0);
            setShown(presetSwitch, false);
        }
        else
        {
            setShown(button, false);
            if (label != nullptr)
            {
                const juce::String text = m == 2                      ? "(Global)\n(Momentary)"
                                          : m == 1 && anyGlobalSwitch ? "(Global)\n(Latching)"
                                          : m == 1                    ? "(Global)"
                                                                      : "";
                label->setText(text, juce::dontSendNotification);
                label->setVisible(m == 1 || m == 2);
            }
            setShown(globalSwitch, false);
            // On stands for 0 here, the same inversion sendGridToDevice uses when it reads the
            // switch back. With a global mode the switch is hidden and its old state is of no use.
            if (m == 0)
                setSwitchOn(presetSwitch, p == 0);
            setShown(presetSwitch, m == 0);
        }
    }
}

// --- the cycle with the unit ------------------------------------------------------------

void FootswitchGrid::setCellsEnabled(bool enabled)
{
    // Only the cells are blocked during a request. The Global buttons and mode switches stay live,
    // so a change can still arrive meanwhile; startSend then marks it pending.
    for (auto* cell : cells)
        cell->setEnabled(enabled);
}

void FootswitchGrid::sendGridToDevice()
{
    for (int i = 0; i < cellCount; ++i)
    {
        const int s = switchOfCell(i);
        if (s < 0 || s >= recordCount)
            continue;
        auto* cell = cells[i];
        // Works on a copy that already holds the current record, so fields this grid does not edit
        // go back to the unit unchanged.
        auto r = records.getReference(s);
        if (! global)
        {
            // A locked cell shows the global function; the switch's own
            // per-preset function and action stay as the unit has them.
            if (! cell->isLocked())
                r.presetFunction = cell->getBlockId();
            // A hidden switch may show the state of an earlier record, so the record's own mode is
            // kept.
            if (auto* presetSwitch = presetModeSwitches[i]; isShownSwitch(presetSwitch))
                r.presetSwitchMode = presetSwitch->isOn() ? 0 : 1;
        }
        else
        {
            r.globalFunction = cell->getBlockId();
            if (auto* button = globalButtons[i]; button != nullptr && button->isVisible())
            {
                auto* globalSwitch = globalModeSwitches[i];
                // Button off gives 0; button on with a visible switch that is off gives 2; button
                // on with the switch on, hidden or absent gives 1. A button just turned on thus
                // starts as latching, since its switch is still hidden.
                r.globalMode = ! button->getToggleState()                              ? 0
                               : isShownSwitch(globalSwitch) && ! globalSwitch->isOn() ? 2
                                                                                       : 1;
            }
        }
        // Stored before sending, so the edit survives a refused start and goes out with the next
        // one.
        records.set(s, r);
    }
    startSend();
}

void FootswitchGrid::startSend()
{
    if (presetManager == nullptr)
        return;
    FootswitchGridArgs grid;
    // The whole set goes out each time, including records that no cell shows.
    for (int s = 0; s < recordCount; ++s)
        grid.records.add(records[s]);
    // A refused start leaves the flag set, and the request handlers try again. As they send the
    // current records, several edits made in between go out together.
    sendPending = ! presetManager->start(grid);
}

void FootswitchGrid::startFetch()
{
    if (presetManager != nullptr)
        presetManager->start(requestGetFootswitchGrid);
}

void FootswitchGrid::takeUnitRecords()
{
    // Records beyond what the unit delivered keep their values. The mirror exists only with a
    // preset manager, so call this just from the request handlers.
    const auto& unitRecords = mirror->getFootswitchRecords();
    for (int s = 0; s < juce::jmin(unitRecords.size(), recordCount); ++s)
        records.set(s, unitRecords.getUnchecked(s));
}

void FootswitchGrid::requestEvent(const RequestEvent& event)
{
    requestEvents.dispatch(event);
}

RequestEventTable FootswitchGrid::makeRequestEvents()
{
    using P = RequestPhase;
    return {
        // A time-out ends a request without its end.
        {RequestSet::all(), P::stopped,
         [this]
         {
             setCellsEnabled(true);
             // This handler hears every request stop, so the footswitch send may still be running;
             // starting another is left to that request's own end.
             if (sendPending && ! presetManager->isRequestActive(requestSetFootswitchGrid))
                 startSend();
         }},
        {{requestSetFootswitchGrid, requestGetFootswitchGrid}, P::begin, [this] { setCellsEnabled(false); }},
        {requestSetFootswitchGrid, P::end,
         [this]
         {
             setCellsEnabled(true);
             if (sendPending)
                 startSend(); // its end fetches the unit's records
             else
                 startFetch();
         }},
        {requestGetFootswitchGrid, P::end,
         [this]
         {
             setCellsEnabled(true);
             // While an edit is waiting or on its way, the fetched records are older than the
             // local ones, and taking them would undo the edit on screen.
             const bool changePending = sendPending || presetManager->isRequestActive(requestSetFootswitchGrid);
             clearFunctionGroups();
             // The groups are rebuilt on each fetch, even when the records are kept, and before
             // updateCellStates, which decides from them which global functions look usable.
             fillAssignableFunctions();
             if (! changePending)
                 takeUnitRecords();
             updateCellStates();
             updateCompanions();
         }},
    };
}

// --- clicks and keys ------------------------------------------------------------------

void FootswitchGrid::buttonClicked(juce::Button* button)
{
    if (auto* cell = dynamic_cast<FootswitchBlockComponent*>(button); cell != nullptr && cells.contains(cell))
    {
        // JUCE expects a component to be showing when it grabs the focus. With the focus on the
        // cell, Delete acts on it and arrow keys travel from it to the grid.
        if (cell->isShowing())
            cell->grabKeyboardFocus();
        // Touches only cells whose look is wrong, normally the one left and the one entered.
        for (auto* other : cells)
            if (other->hasSelectedLook() != (other == cell))
            {
                other->setSelectedLook(other == cell);
                other->repaint();
            }
        return;
    }
    // JUCE flips the toggle before telling listeners, so the send reads the new state. The mode
    // switch beside the button is shown or hidden later, when the fetch after the send ends.
    if (auto* drawable = dynamic_cast<juce::DrawableButton*>(button);
        drawable != nullptr && globalButtons.contains(drawable))
        sendGridToDevice();
}

bool FootswitchGrid::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
    if (! (up || down || left || right))
        return false;
    // With no cell selected both stay 0, so the first arrow key selects the top left cell.
    int r = 0, c = 0;
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->getToggleState())
        {
            // The limits hold the selection at the edge instead of wrapping. With 4 columns, up
            // from cell 5 gives row 0, column 1, so cell 1; up again stays there.
            r = juce::jlimit(0, rows - 1, i / columns + (up ? -1 : down ? 1 : 0));
            c = juce::jlimit(0, columns - 1, i % columns + (left ? -1 : right ? 1 : 0));
            break;
        }
    // triggerClick delivers the click later through buttonClicked, so keyboard and mouse share one
    // path for selection and focus. For an unknown model nothing moves, yet the arrow key still
    // counts as handled.
    if (isKr5Model(modelId))
        cells[r * columns + c]->triggerClick();
    return true;
}
