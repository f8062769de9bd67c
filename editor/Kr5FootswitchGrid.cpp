/*
 * Decides which functions a footswitch may be given and builds the popup menu that offers them.
 * The assignable ids go to the base grid one by one, taken from a fixed id range on the global
 * grid and otherwise from the preset's cells plus a few block types. The menu is then laid out
 * from the base grid's function groups, with the common types first and the remaining ones below a
 * separator.
 */
#include "editor/Kr5FootswitchGrid.h"

#include "ui/DialogLayer.h"
#include "midi/BlockCellList.h"
#include "midi/BlockTypeTable.h"
#include "requests/PresetManager.h"

namespace
{
constexpr uint16_t looperBlockId = 169;

// Blocks every preset has, and the footswitch pseudo-block: never offered.
bool isNeverOffered(uint16_t id)
{
    return id == inputBlockId || id == firstOutputBlockId || id == controllersBlockId || id == 1;
}

std::unique_ptr<juce::Drawable> iconOf(const juce::Image& image)
{
    // Without a valid image the menu item gets no drawable and shows its text alone.
    if (! image.isValid())
        return nullptr;
    auto d = std::make_unique<juce::DrawableImage>();
    d->setImage(image);
    return d;
}
} // namespace

Kr5FootswitchGrid::Kr5FootswitchGrid(const SkinManager* skinManager, Kr5ImageDepot* images,
                                     Kr5ControlManager* controlManager, bool isGlobal, PresetManager* manager,
                                     UiTextTable* textTable)
    : FootswitchGrid(skinManager, images, controlManager, isGlobal, manager, textTable)
{
}

Kr5FootswitchGrid::~Kr5FootswitchGrid() = default;

void Kr5FootswitchGrid::fillAssignableFunctions()
{
    // With no preset manager the list stays empty, so the per-preset grid is left with the block
    // types added at the end.
    BlockCellList list;
    if (getPresetManager() != nullptr)
        getPresetManager()->buildCellList(list);

    if (isGlobal())
    {
        // The global grid belongs to no single preset, so it takes valid ids from 100 to 205, both
        // included, except the five named here.
        for (uint16_t id = 100; id <= 205; ++id)
            if (isBlockIdValid(id) && id != looperBlockId && id != 171 && id != 172 && id != 174 && id != 175)
                addAssignableFunction(id);
        return;
    }

    for (auto word : list.cells)
    {
        const uint16_t id = BlockCellList::blockIdOf(word);
        if (id != 0 && id != looperBlockId)
            addAssignableFunction(id);
    }
    // These types are added whatever the preset's cells hold.
    for (int32_t type : {BLOCKTYPE_SCENE, BLOCKTYPE_PRESET_BANK, BLOCKTYPE_MIDI, BLOCKTYPE_RELAY_1, BLOCKTYPE_RELAY_2,
                         BLOCKTYPE_CONTROL_SWITCH})
    {
        juce::Array<uint16_t> ids;
        collectBlockIdsOfType(type, ids);
        for (auto id : ids)
            addAssignableFunction(id);
    }
}

void Kr5FootswitchGrid::addFunctionGroupItems(const FootswitchFunctionGroup& group, juce::PopupMenu& menu) const
{
    // Filtering comes first because the number of ids left decides the layout: a group of two with
    // one never offered becomes a plain item, not a submenu.
    juce::Array<uint16_t> ids;
    for (auto id : group.ids)
        if (! isNeverOffered(id))
            ids.add(id);
    if (ids.isEmpty())
        return;

    auto itemOf = [&group](uint16_t id)
    {
        juce::PopupMenu::Item item(lookupCodeText(BlockNames, id));
        item.itemID = id;
        item.image = iconOf(group.icon);
        return item;
    };
    if (ids.size() == 1)
    {
        menu.addItem(itemOf(ids.getFirst()));
        return;
    }
    juce::PopupMenu sub;
    for (auto id : ids)
        sub.addItem(itemOf(id));
    // The parent item keeps the default id 0, so only the entries inside its submenu can be
    // picked.
    juce::PopupMenu::Item item(group.name);
    item.subMenu = std::make_unique<juce::PopupMenu>(std::move(sub));
    item.image = iconOf(group.icon);
    menu.addItem(std::move(item));
}

std::unique_ptr<juce::PopupMenu> Kr5FootswitchGrid::createFunctionMenu(int row, int column)
{
    if (row < 0 || row >= rows || column < 0 || column >= columns || ! isKr5Model(getModelId()))
        return nullptr;
    // Cells are numbered row by row: row 1, column 2 is cell columns + 2. A cell without a valid
    // switch falls back to a default record instead of reading outside the list.
    const int s = switchOfCell(row * columns + column);
    const auto record = s >= 0 && s < getRecords().size() ? getRecords()[s] : FootswitchRecord();

    if (! isGlobal() && record.globalMode != 0)
    {
        dialogLayer().alert(uiText(textPresetTitle), uiText(textGlobalModeWarning), DialogLayer::Shown::asynchronously);
        return nullptr;
    }

    auto menu = std::make_unique<juce::PopupMenu>();
    // "None" follows the per-preset function, also on the Global grid.
    menu->addItem(noneItemId, "None", record.presetFunction != 0);
    menu->addSeparator();
    auto addGroup = [this, &menu](int32_t type)
    {
        if (auto* group = findFunctionGroup(type))
            addFunctionGroupItems(*group, *menu);
    };
    addGroup(BLOCKTYPE_PRESET_BANK);
    addGroup(BLOCKTYPE_MIDI);

    // Both relay types share one entry. Working on a copy lets the name and the ids change while
    // the stored group keeps its own.
    FootswitchFunctionGroup relays;
    if (auto* first = findFunctionGroup(BLOCKTYPE_RELAY_1))
    {
        relays = *first;
        relays.name = "Relay";
    }
    if (auto* second = findFunctionGroup(BLOCKTYPE_RELAY_2))
        relays.ids.addArray(second->ids);
    addFunctionGroupItems(relays, *menu);

    addGroup(BLOCKTYPE_SCENE);
    addGroup(BLOCKTYPE_CONTROL_SWITCH);
    menu->addSeparator();
    // This test relies on the numeric order of the BLOCKTYPE constants: a new type valued inside
    // the range is skipped here and needs its own addGroup call above.
    for (auto* group : getFunctionGroups())
        if (group->type < BLOCKTYPE_MIDI || group->type > BLOCKTYPE_CONTROL_SWITCH)
            addFunctionGroupItems(*group, *menu);
    return menu;
}
