/*
 * Builds the popup menus for inserting blocks and recalling library entries. Both builders read
 * the blocks placed in the current preset, sort names naturally and pack the block id or entry
 * serial into each item's id beside the command, so the chosen id alone says what to do. Enabling
 * is decided once, while the menu is built, so a menu must be built anew after the preset changes.
 */
#include "app/BlockMenus.h"

#include "midi/BlockCellList.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5ImageDepot.h"
#include "requests/PresetManager.h"
#include "ui/MenuTables.h"

#include <algorithm>
#include <memory>

namespace
{
// Blocks in the current preset, grid cells and the fixed chain alike.
juce::Array<uint16_t> placedBlocks()
{
    juce::Array<uint16_t> placed;
    auto* manager = PresetManager::getInstanceWithoutCreating();
    // Without a manager nothing counts as placed, so no item is disabled on that ground.
    if (manager == nullptr)
        return placed;
    BlockCellList list;
    manager->buildCellList(list);
    // A cell with block id 0 holds no block and is left out.
    for (const auto cell : list.cells)
        if (BlockCellList::blockIdOf(cell) != 0)
            placed.addIfNotAlreadyThere(BlockCellList::blockIdOf(cell));
    for (const auto id : list.fixedBlockIds)
        placed.addIfNotAlreadyThere((uint16_t) id);
    return placed;
}

const BlockImageSet* imageSetOf(uint16_t blockId)
{
    auto* depot = Kr5ImageDepot::getInstanceWithoutCreating();
    return depot != nullptr ? depot->findImageSet(blockId) : nullptr;
}

std::unique_ptr<juce::Drawable> iconOf(const juce::Image& image)
{
    if (image.isNull())
        return nullptr;
    return std::make_unique<juce::DrawableImage>(image);
}

// Leaves out id 1, the run from inputBlockId to controllersBlockId, ids that are not valid and the
// types 35 to 47, both ends included.
bool offeredForInsert(int32_t id)
{
    if (id == 1 || (id >= inputBlockId && id <= controllersBlockId) || ! isBlockIdValid((uint16_t) id))
        return false;
    const auto type = lookupBlockType((uint16_t) id);
    return ! (type >= 35 && type <= 47);
}

void sortNaturally(juce::StringArray& names)
{
    // Natural order puts "Amp 2" before "Amp 10" and ignores case here. The stable sort keeps
    // names that compare equal in the order they came.
    std::stable_sort(names.begin(), names.end(),
                     [](const juce::String& a, const juce::String& b) { return a.compareNatural(b, false) < 0; });
}
} // namespace

namespace BlockMenus
{
bool isCommandEnabled(juce::ApplicationCommandManager* commands, int commandId)
{
    if (commands == nullptr || commands->getCommandForID(commandId) == nullptr)
        return false;
    // When the manager finds no target, the application object is asked, if it is a command target
    // at all.
    auto* target = commands->getFirstCommandTarget(commandId);
    if (target == nullptr)
        target = dynamic_cast<juce::ApplicationCommandTarget*>(juce::JUCEApplicationBase::getInstance());
    if (target == nullptr)
        return false;
    // A fresh info has no flags set, so a command counts as enabled unless its target sets
    // isDisabled.
    juce::ApplicationCommandInfo info(commandId);
    target->getCommandInfo(commandId, info);
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

juce::PopupMenu* createInsertMenu(juce::PopupMenu* menu, juce::ApplicationCommandManager* commands)
{
    auto* result = menu != nullptr ? menu : new juce::PopupMenu();
    const bool enabled = isCommandEnabled(commands, insertCommand);
    const auto placed = placedBlocks();

    juce::StringArray names;
    for (const auto* row = BlockNames; row->code != -1; ++row)
        names.add(row->text);
    sortNaturally(names);

    juce::String group;
    std::unique_ptr<juce::PopupMenu> submenu;
    juce::Image submenuIcon;
    // addSubMenu takes a copy, so the submenu can be dropped right after. submenuIcon still
    // belongs to the last item added, which is why this must run before the loop updates it for
    // the next name.
    const auto closeSubmenu = [&]
    {
        if (submenu == nullptr)
            return;
        result->addSubMenu(group, *submenu, true, iconOf(submenuIcon));
        submenu.reset();
    };

    for (const auto& name : names)
    {
        int32_t id = -1;
        // Sorting separated the names from their codes, so the code is looked up again; the first
        // row with the text wins.
        for (const auto* row = BlockNames; row->code != -1; ++row)
            if (name == row->text)
            {
                id = row->code;
                break;
            }
        if (! offeredForInsert(id))
            continue;

        // The group is the name without its last character: "Amp 1" and "Amp 2" both give "Amp".
        // "Amp 1" opens a submenu and "Amp 2" joins it. A following "Mixer" gives "Mixe", closes
        // the submenu and, having no digit at its end, goes straight into the main menu.
        const auto itemGroup = name.dropLastCharacters(1).trim();
        juce::PopupMenu* target = nullptr;
        if (itemGroup != group)
        {
            closeSubmenu();
            if (juce::CharacterFunctions::isDigit(name.getLastCharacter()))
            {
                submenu = std::make_unique<juce::PopupMenu>();
                group = itemGroup;
            }
        }
        else if (submenu == nullptr)
        {
            submenu = std::make_unique<juce::PopupMenu>();
        }
        target = submenu != nullptr ? submenu.get() : result;

        const auto* set = imageSetOf((uint16_t) id);
        if (set != nullptr)
            submenuIcon = set->iconSubmenu.isValid() ? set->iconSubmenu : set->iconMenu;
        else
            submenuIcon = {};
        juce::PopupMenu::Item item(name);
        // Block id 100 gives 100 * 65536 + 2000 = 6555600; shifting right by 16 gets the 100 back.
        item.itemID = itemId(id, insertCommand);
        item.isEnabled = enabled && ! placed.contains((uint16_t) id);
        item.image = set != nullptr ? iconOf(set->iconMenu) : nullptr;
        target->addItem(std::move(item));
    }
    // The last group has no following name to close it, so it is added here.
    closeSubmenu();
    return result;
}

juce::PopupMenu* createLibraryMenu(uint16_t selectedBlockId, juce::ApplicationCommandManager* commands)
{
    int32_t selectedType = 0;
    if (selectedBlockId != 0)
    {
        selectedType = lookupBlockType(selectedBlockId);
        // Below type 43 the block id must be valid too. Type 0 stands for no usable selection,
        // which leaves a free block as the way to enable an entry.
        if (selectedType < 43 && ! isBlockIdValid(selectedBlockId))
            selectedType = 0;
    }
    auto* library = Kr5BlockLibraryManager::getInstanceWithoutCreating();
    if (library == nullptr)
        return nullptr;

    auto* menu = new juce::PopupMenu();
    buildPopupMenu(menu, LibrarySubmenuTable, commands);
    // An empty library still offers the library commands, just without "Recall".
    if (library->entries.isEmpty())
        return menu;

    // Lives only during this call. The entries are borrowed from the library; the menu takes over
    // just their serials and names.
    struct Group
    {
        int32_t type;
        juce::String name;
        juce::Image icon;
        juce::Array<const LibraryBlock*> entries;
    };
    std::vector<Group> groups;
    for (const auto* entry : library->entries)
    {
        if (entry->effectType >= 35 && entry->effectType <= 37)
            continue;
        auto found =
            std::find_if(groups.begin(), groups.end(), [entry](const Group& g) { return g.type == entry->effectType; });
        if (found == groups.end())
        {
            Group g{entry->effectType, lookupCodeText(BlockTypeNames, entry->effectType), {}, {}};
            const auto firstId = getFirstBlockIdOfType(entry->effectType);
            if (firstId >= 0 && isBlockIdValid((uint16_t) firstId))
                if (const auto* set = imageSetOf((uint16_t) firstId))
                    g.icon = set->iconMenu;
            groups.push_back(std::move(g));
            // push_back may move the groups in memory, so found is taken anew.
            found = groups.end() - 1;
        }
        found->entries.add(entry);
    }

    juce::StringArray typeNames;
    for (const auto& g : groups)
        typeNames.add(g.name);
    sortNaturally(typeNames);

    const bool enabled = isCommandEnabled(commands, libraryInsertCommand);
    const auto placed = placedBlocks();
    juce::PopupMenu recall;
    for (const auto& typeName : typeNames)
    {
        // Each name was taken from a group, so the search finds one.
        const auto& g = *std::find_if(groups.begin(), groups.end(),
                                      [&typeName](const Group& candidate) { return candidate.name == typeName; });
        // True as soon as one block of the type is not placed: with two blocks and one placed,
        // every entry is enabled; with both placed, only entries matching the selected block's
        // type are.
        bool freeBlock = false;
        juce::Array<uint16_t> ids;
        collectBlockIdsOfType(g.type, ids);
        for (const auto id : ids)
            freeBlock = freeBlock || ! placed.contains(id);
        juce::PopupMenu entries;
        // Serial 3 gives 3 * 65536 + 2002 = 198610. itemId keeps 16 bits of the serial, so serials
        // must stay below 65536 to be told apart.
        for (const auto* entry : g.entries)
            entries.addItem(itemId(entry->serial, libraryInsertCommand), entry->name,
                            enabled && (entry->effectType == selectedType || freeBlock));
        recall.addSubMenu(g.name, entries, true, iconOf(g.icon));
    }
    menu->addSubMenu("Recall", recall, true);
    return menu;
}
} // namespace BlockMenus
