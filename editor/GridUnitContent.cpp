#include "editor/GridUnitContent.h"

#include "editor/Kr5ContentComponent.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "model/Kr5EffectManager.h"
#include "requests/PresetManager.h"

namespace
{
constexpr int cellRadioGroup = 2;
constexpr int16_t bypassParamId = 255;
} // namespace

GridUnitContent::GridUnitContent()
{
    setOpaque(true);
    for (int i = 0; i < cellCount; ++i)
    {
        auto* cell = cells.add(new juce::ToggleButton(juce::String(i + 1)));
        cell->setClickingTogglesState(true);
        cell->setRadioGroupId(cellRadioGroup);
        addAndMakeVisible(cell);
    }
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        presetManager = manager;
}

GridUnitContent::~GridUnitContent() = default;

uint16_t GridUnitContent::getSelectedBlockId() const
{
    const int i = findSelectedCell();
    return i < 0 ? (uint16_t) 0 : cellBlockIds[i];
}

bool GridUnitContent::getSelectedCell(int& row, int& column) const
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    row = i / columns;
    column = i % columns;
    return true;
}

bool GridUnitContent::clearSelectedCell()
{
    const int i = findSelectedCell();
    if (i < 0 || cellBlockIds[i] == 0)
        return false;
    if (presetManager != nullptr)
        if (auto* r = presetManager->startRequest(requestDeleteBlock))
            r->cellIndex = (uint8_t) i;
    requestReselect(i);
    return true;
}

bool GridUnitContent::disconnectSelectedCell()
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    if (presetManager != nullptr)
    {
        juce::Array<uint8_t> sources, destinations;
        presetManager->getCellConnections(i, sources, destinations);
        if (auto* r = presetManager->startRequest(requestBlockConnect))
        {
            for (auto s : sources)
                r->connections.add({s, (uint8_t) i, 0});
            for (auto d : destinations)
                r->connections.add({(uint8_t) i, d, 0});
        }
    }
    return true;
}

bool GridUnitContent::placeBlockInSelectedCell(int blockId)
{
    const int i = findSelectedCell();
    if (i < 0)
        return false;
    if (presetManager != nullptr)
        presetManager->startInsertBlock({(int32_t) (((uint32_t) blockId << 16) | (uint32_t) i)});
    requestReselect(i);
    return true;
}

bool GridUnitContent::resetSelectedBlock(bool keepType)
{
    juce::ignoreUnused(keepType);
    const int i = findSelectedCell();
    if (i < 0 || cellBlockIds[i] == 0)
        return false;
    if (presetManager != nullptr)
        if (auto* r = presetManager->startRequest(requestInitializeBlock))
            r->blockId = (int16_t) cellBlockIds[i];
    return true;
}

void GridUnitContent::setConnected(bool connected)
{
    if (connected)
        return;
    setAllEnabled(false);
    tab = noTab;
}

void GridUnitContent::tick()
{
    if (presetManager == nullptr || busy)
        return;
    if (presetManager->midi != nullptr && presetManager->midi->isPaused())
        return;
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->isAnyOverlayVisible())
            return;
    const uint32_t now = getMilliClock();
    if ((uint32_t) (now - lastCheck) < blockStateCheckMs)
        return;
    if (isModifierDrivingBypass())
        presetManager->startRequest(requestQueryBlockStates);
    lastCheck = now;
}

void GridUnitContent::setAllEnabled(bool enabled)
{
    for (auto* cell : cells)
        cell->setEnabled(enabled);
}

void GridUnitContent::clearSelection()
{
    for (auto* cell : cells)
        cell->setToggleState(false, juce::dontSendNotification);
}

juce::Button* GridUnitContent::getCell(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return cells[row * columns + column];
}

uint16_t GridUnitContent::getCellBlockId(int index) const
{
    return (index >= 0 && index < cellCount) ? cellBlockIds[index] : (uint16_t) 0;
}

void GridUnitContent::setCellBlockId(int index, uint16_t blockId)
{
    if (index >= 0 && index < cellCount)
        cellBlockIds[index] = blockId;
}

void GridUnitContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void GridUnitContent::resized()
{
    const int w = getWidth() / columns;
    const int h = getHeight() / rows;
    for (int i = 0; i < cellCount; ++i)
        cells[i]->setBounds((i % columns) * w, (i / columns) * h, w, h);
}

int GridUnitContent::findSelectedCell() const
{
    for (int i = 0; i < cellCount; ++i)
        if (cells[i]->getToggleState())
            return i;
    return -1;
}

void GridUnitContent::requestReselect(int cell)
{
    reselectCell = true;
    reselectRow = cell / columns;
    reselectColumn = cell % columns;
    reselectById = false;
}

bool GridUnitContent::isModifierDrivingBypass() const
{
    auto* model = presetManager->effects;
    if (model == nullptr)
        return false;
    for (auto* slot : model->modifierSlots)
        if (slot->blockId != 0 && slot->paramId == bypassParamId && slot->entries[0].value != 0)
            return true;
    return false;
}
