/*
 * Builds the menu bar's menus from static tables and runs the picks made in the Block menu's
 * Insert and Library submenus. rebuildMenus must have run before a menu is first opened, because
 * getMenuForIndex returns the empty menu for a slot not yet filled. After that, each opening
 * rebuilds its own menu. Picks from elsewhere are ignored by menuItemSelected.
 */
#include "app/Kr5MenuBarModel.h"

#include "app/BlockMenus.h"
#include "app/Kr5CommandTarget.h"
#include "app/MainAppWindow.h"
#include "ui/MenuTables.h"

namespace
{
// The order must match getMenuBarNames and blockMenuIndex, as one index selects the title, the
// table and the added submenus.
const MenuItemRecord* const tables[Kr5MenuBarModel::menuCount] = {PresetMenuTable, BlockMenuTable, ToolsMenuTable,
                                                                  SettingsMenuTable, HelpMenuTable};

// Insert items act on the grid the main window shows.
bool mainWindowExists()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<MainAppWindow*>(desktop.getComponent(i)) != nullptr)
            return true;
    return false;
}
} // namespace

Kr5MenuBarModel::Kr5MenuBarModel(juce::ApplicationCommandManager* commands)
    : commandTarget(Kr5CommandTarget::getInstanceWithoutCreating()), commandManager(commands)
{
}

Kr5MenuBarModel::~Kr5MenuBarModel() = default;

juce::StringArray Kr5MenuBarModel::getMenuBarNames()
{
    return {"Preset", "Block", "Tools", "Settings", "Help"};
}

juce::PopupMenu Kr5MenuBarModel::getMenuForIndex(int index, const juce::String& menuName)
{
    if (menuName.isEmpty() || index < 0 || index >= menuCount || menus[index] == nullptr)
        return emptyMenu;
    // Built as the user opens it: a menu kept from an earlier rebuild shows
    // the states of then (a request running, another cell selected), and an
    // enabled state can change without a request ending.
    rebuildMenu(index);
    return *menus[index];
}

void Kr5MenuBarModel::rebuildMenus()
{
    for (int index = 0; index < menuCount; ++index)
        rebuildMenu(index);
}

void Kr5MenuBarModel::rebuildMenu(int index)
{
    if (index < 0 || index >= menuCount)
        return;
    auto menu = std::make_unique<juce::PopupMenu>();
    buildPopupMenu(menu.get(), tables[index], commandManager);
    if (index == blockMenuIndex)
    {
        // A submenu whose builder gives nothing goes with its separator.
        if (std::unique_ptr<juce::PopupMenu> insert{BlockMenus::createInsertMenu(nullptr, commandManager)})
        {
            menu->addSeparator();
            menu->addSubMenu("Insert", *insert, true);
        }
        // With no callback set, 0 is passed as the selected block.
        const uint16_t selected = selectedBlockId ? selectedBlockId() : 0;
        if (std::unique_ptr<juce::PopupMenu> library{BlockMenus::createLibraryMenu(selected, commandManager)})
        {
            menu->addSeparator();
            menu->addSubMenu("Library", *library, true);
        }
    }
    // The old menu is replaced only once the new one is complete.
    menus[index] = std::move(menu);
}

void Kr5MenuBarModel::menuItemSelected(int menuItemID, int topLevelMenuIndex)
{
    if (topLevelMenuIndex != blockMenuIndex || commandTarget == nullptr)
        return;
    const auto low = CommandId::commandOf(menuItemID);
    const auto high = CommandId::argumentOf(menuItemID);
    if (low == BlockMenus::insertCommand)
    {
        // The unsigned cast checks both ends at once: arguments 100 to 205 give 0 to 105 and pass,
        // while 99 wraps to 65535 and is rejected.
        if ((uint16_t) (high - 100) > 105 || ! mainWindowExists())
            return;
    }
    else if (low != BlockMenus::libraryInsertCommand)
    {
        return;
    }
    // The full item number is passed on, so the target still receives the argument along with the
    // command.
    juce::ApplicationCommandTarget::InvocationInfo info(menuItemID);
    info.commandFlags = 0;
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    commandTarget->perform(info);
}
