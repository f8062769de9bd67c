/*
 * Holds the rows of the application's menus as constant tables and turns them into JUCE menus and
 * command data. A row is either a command or a marker for a separator, a submenu's start or end,
 * or the end of the table. The functions walk a table row by row with no length to go by, so a
 * table must finish with KR5_END. buildPopupMenu makes the visible menu, while collectCommandIds
 * and lookupCommandInfo serve code that registers commands by id. The same id may stand in several
 * tables under different names, so a lookup depends on which table it is given.
 */
#include "skin/MenuTables.h"

#include <vector>

// The rows are plain literals so the tables are constant data from the start.
#define KR5_ITEM(id, name, category)                                                                                   \
    {                                                                                                                  \
        id, name, "", category, true, false                                                                            \
    }
// Gives the row a description of its own. That text comes back from lookupCommandInfo;
// buildPopupMenu doesn't read it.
#define KR5_ITEM_D(id, name, description, category)                                                                    \
    {                                                                                                                  \
        id, name, description, category, true, false                                                                   \
    }
// Starts the row disabled. buildPopupMenu passes this flag on only when it has no command manager,
// because with one the command's own state decides.
#define KR5_ITEM_OFF(id, name, category)                                                                               \
    {                                                                                                                  \
        id, name, "", category, false, false                                                                           \
    }
// Carries a marker in place of a command id, which is how the walking functions tell it from an
// item.
#define KR5_SEPARATOR                                                                                                  \
    {                                                                                                                  \
        MenuMarker::separator, "", "", "", false, false                                                                \
    }
// The title travels in the name field. The rows after this one go into the submenu until
// KR5_SUBMENU_END.
#define KR5_SUBMENU(title, category)                                                                                   \
    {                                                                                                                  \
        MenuMarker::submenuStart, title, "", category, true, false                                                     \
    }
// The submenu joins its parent only when this row is reached, so a start without an end would drop
// the submenu and the items in it from the built menu.
#define KR5_SUBMENU_END                                                                                                \
    {                                                                                                                  \
        MenuMarker::submenuEnd, "", "", "", false, false                                                               \
    }
// Stops every loop over a table. Without it the loops would read past the end of the array.
#define KR5_END                                                                                                        \
    {                                                                                                                  \
        MenuMarker::end, "", "", "", false, false                                                                      \
    }

// Row order is menu order and has no tie to the ids: 1118 comes before 1000 here. Rows can be
// moved freely, but an id has to stay with its command.
const MenuItemRecord PresetMenuTable[] = {
    KR5_ITEM(1100, "Clear Preset", "Preset"),
    KR5_ITEM(1101, "Initialize Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(1104, "Refresh Preset", "Preset"),
    KR5_ITEM(1105, "Revert Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(1118, "Save Preset", "Preset"),
    KR5_ITEM_OFF(1119, "Save to New Preset Number...", "Preset"),
    KR5_ITEM_D(1000, "Save Snapshot",
               "Exports the current preset to the Snapshots folder set in the Workspace Preferences", "Preset"),
    KR5_ITEM(1102, "Save as Blocks in Library", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM_D(1001, "Import Preset...", "Import Preset", "Preset"),
    KR5_ITEM_D(1002, "Export Preset...", "Export Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(1003, "New from Template...", "Preset"),
    KR5_ITEM(1004, "Save as Template...", "Preset"),
    KR5_SEPARATOR,
    KR5_END,
};

// The names inside "All Scenes" make sense only under that title. lookupCommandInfo returns plain
// "Bypass" for 1214, without the submenu it came from.
const MenuItemRecord BlockMenuTable[] = {
    KR5_ITEM(1200, "Cut", "Block"),
    KR5_ITEM(1201, "Copy", "Block"),
    KR5_ITEM(1202, "Paste", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1203, "Delete", "Block"),
    KR5_ITEM(1204, "Reset", "Block"),
    KR5_ITEM(1208, "Reset Current Effect Type", "Block"),
    KR5_ITEM(1205, "Disconnect All", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1206, "Bypass/Engage", "Block"),
    KR5_ITEM(1207, "Toggle X/Y", "Block"),
    KR5_SEPARATOR,
    KR5_SUBMENU("All Scenes", "Block"),
    KR5_ITEM(1214, "Bypass", "Block"),
    KR5_ITEM(1215, "Engage", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1216, "Set to X", "Block"),
    KR5_ITEM(1217, "Set to Y", "Block"),
    KR5_SUBMENU_END,
    KR5_END,
};

const MenuItemRecord ToolsMenuTable[] = {
    KR5_ITEM(1300, "Quorvin-Bot", "Tools"),
    KR5_ITEM_D(1301, "Tuner", "Show Tuner", "Tools"),
    KR5_SEPARATOR,
    KR5_ITEM(1302, "Preset Manager", "Tools"),
    KR5_SEPARATOR,
    KR5_ITEM(1310, "Morvik-Change", "Tools"),
    KR5_SEPARATOR,
    KR5_SUBMENU("Export As Text", "Tools"),
    KR5_ITEM(1304, "Preset List...", "Tools"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_ITEM(1316, "Get Sysex File Information...", "Tools"),
    KR5_END,
};

const MenuItemRecord SettingsMenuTable[] = {
    KR5_ITEM(1400, "Preferences...", "Settings"),
    KR5_ITEM(1404, "Pause Communications", "Settings"),
    KR5_SEPARATOR,
    KR5_ITEM(1405, "Refresh after new FW", "Settings"),
    KR5_SEPARATOR,
    KR5_SUBMENU("View", "Settings"),
    KR5_ITEM(1401, "Full Screen", "Settings"),
    KR5_ITEM(1402, "Normal Size", "Settings"),
    KR5_SUBMENU_END,
    KR5_END,
};

const MenuItemRecord HelpMenuTable[] = {
    KR5_ITEM(2300, "Check for updates...", "Help"),
    KR5_ITEM(2302, "View Release Notes...", "Help"),
    KR5_ITEM_D(2301, "About...", "About", "Help"),
    KR5_END,
};

// The swap ids run in step with the scenes: scene n has id 1602 + n, so Scene 5 is 1607. The ids
// on both sides, 1602 and 1611, belong to other commands, so the run can't grow in place.
const MenuItemRecord SceneMenuTable[] = {
    KR5_ITEM(1600, "Copy Current Scene", "Scene"),
    KR5_ITEM(1601, "Paste to Current Scene", "Scene"),
    KR5_ITEM(1602, "Paste to All Scenes", "Scene"),
    KR5_SEPARATOR,
    KR5_ITEM(1611, "Bypass All Blocks", "Scene"),
    KR5_SEPARATOR,
    KR5_SUBMENU("Swap", "Scene"),
    KR5_ITEM(1603, "Swap current scene with Scene 1", "Scene"),
    KR5_ITEM(1604, "Swap current scene with Scene 2", "Scene"),
    KR5_ITEM(1605, "Swap current scene with Scene 3", "Scene"),
    KR5_ITEM(1606, "Swap current scene with Scene 4", "Scene"),
    KR5_ITEM(1607, "Swap current scene with Scene 5", "Scene"),
    KR5_ITEM(1608, "Swap current scene with Scene 6", "Scene"),
    KR5_ITEM(1609, "Swap current scene with Scene 7", "Scene"),
    KR5_ITEM(1610, "Swap current scene with Scene 8", "Scene"),
    KR5_SUBMENU_END,
    KR5_END,
};

const MenuItemRecord XYMenuTable[] = {
    KR5_ITEM(1800, "Copy X to Y", "XY"),
    KR5_ITEM(1801, "Copy Y to X", "XY"),
    KR5_ITEM(1802, "Swap X and Y", "XY"),
    KR5_SEPARATOR,
    KR5_ITEM(1803, "Copy X to Clipboard", "XY"),
    KR5_ITEM(1804, "Copy Y to Clipboard", "XY"),
    KR5_SEPARATOR,
    KR5_ITEM(1805, "Paste Clipboard to X", "XY"),
    KR5_ITEM(1806, "Paste Clipboard to Y", "XY"),
    KR5_END,
};

const MenuItemRecord BlocksLibraryMenuTable[] = {
    KR5_ITEM(1700, "Save", "Blocks Library"),
    KR5_ITEM(1701, "Save As...", "Blocks Library"),
    KR5_ITEM(1702, "Rename", "Blocks Library"),
    KR5_ITEM(1703, "Delete", "Blocks Library"),
    KR5_SEPARATOR,
    KR5_ITEM(1704, "Show Folder", "Blocks Library"),
    KR5_END,
};

const MenuItemRecord TempoMenuTable[] = {
    KR5_ITEM(1120, "Use Preset Tempo", "TempoToUse"),
    KR5_ITEM(1121, "Use Global Tempo", "TempoToUse"),
    KR5_END,
};

const MenuItemRecord SnapshotsMenuTable[] = {
    KR5_ITEM(1900, "Show Folder", "Snapshots"),
    KR5_SEPARATOR,
    KR5_ITEM(1901, "Clear Snapshot List", "Snapshots"),
    KR5_END,
};

// The three submenus follow one another and none sits inside another, so the builder has at most
// one open at a time for this table.
const MenuItemRecord BrowserMenuTable[] = {
    KR5_ITEM(2200, "Show / Hide", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2201, "Open Directory...", "Browser"),
    KR5_SUBMENU("Bank", "Browser"),
    KR5_ITEM(2202, "Open...", "Browser"),
    KR5_ITEM(2203, "Save As...", "Browser"),
    KR5_SUBMENU_END,
    KR5_ITEM(2224, "Show in folder", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2211, "Show only Favorites", "Browser"),
    KR5_SUBMENU("Favorites", "Browser"),
    KR5_ITEM(2207, "Mark selected as Favorite(s)", "Browser"),
    KR5_ITEM(2208, "Unmark selected as Favorite(s)", "Browser"),
    KR5_ITEM(2209, "Toggle Mark/Unmark Favorites", "Browser"),
    KR5_ITEM(2210, "Clear Favorites", "Browser"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_SUBMENU("Select", "Browser"),
    KR5_ITEM(2204, "All", "Browser"),
    KR5_ITEM(2205, "None", "Browser"),
    KR5_ITEM(2206, "Inverse", "Browser"),
    KR5_SUBMENU_END,
    KR5_ITEM(2216, "Clear all entries", "Browser"),
    KR5_ITEM(2215, "Clear selected entries", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2221, "Sort alphabetically", "Browser"),
    KR5_ITEM(2222, "Sort in order added", "Browser"),
    KR5_ITEM(2230, "Sort by date", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2212, "Auto-Audition", "Browser"),
    KR5_END,
};

// Repeats command ids of BlockMenuTable with longer names, so a choice in either menu gives the
// same id. 1203 is here twice, once inside "Edit" and once at the top level; collectCommandIds
// still lists it once.
const MenuItemRecord BlockContextMenuTable[] = {
    KR5_SUBMENU("Edit", "Block"),
    KR5_ITEM(1200, "Cut Block", "Block"),
    KR5_ITEM(1201, "Copy Block", "Block"),
    KR5_ITEM(1202, "Paste Block", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1203, "Delete Block", "Block"),
    KR5_ITEM(1204, "Reset Block", "Block"),
    KR5_ITEM(1208, "Reset Current Effect Type", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1205, "Disconnect All", "Block"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_ITEM(1206, "Bypass/Engage", "Block"),
    KR5_ITEM(1207, "Toggle X/Y", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1203, "Delete Block", "Block"),
    KR5_SEPARATOR,
    KR5_END,
};

// Shares ids 1700 to 1703 with BlocksLibraryMenuTable but files them under "Block". Looking up
// 1700 gives "Save..." here and "Save" there.
const MenuItemRecord LibrarySubmenuTable[] = {
    KR5_ITEM(1700, "Save...", "Block"),
    KR5_ITEM(1701, "Save As...", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(1702, "Rename", "Block"),
    KR5_ITEM(1703, "Delete", "Block"),
    KR5_SEPARATOR,
    KR5_END,
};

// Apart from 2213, the ids here are also in BrowserMenuTable with the same names. A change to one
// of those names has to be made in both tables.
const MenuItemRecord BrowserPopupTable[] = {
    KR5_ITEM(2207, "Mark selected as Favorite(s)", "Browser"),
    KR5_ITEM(2208, "Unmark selected as Favorite(s)", "Browser"),
    KR5_ITEM(2209, "Toggle Mark/Unmark Favorites", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2213, "Audition", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2215, "Clear selected entries", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(2224, "Show in folder", "Browser"),
    KR5_END,
};

const MenuItemRecord ManagePopupTable[] = {
    KR5_ITEM(2105, "Cut", "Morvik-Manage"),
    KR5_ITEM(2103, "Copy", "Morvik-Manage"),
    KR5_ITEM(2104, "Paste", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(2102, "Clear", "Morvik-Manage"),
    KR5_ITEM(2101, "Rename", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(2107, "Import...", "Morvik-Manage"),
    KR5_ITEM(2108, "Export...", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(2106, "Load", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(2100, "Select All", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM_OFF(2109, "Revert changes for selected", "Morvik-Manage"),
    KR5_END,
};

// Turns each byte into the character with the same number, so byte 0xE9 becomes U+00E9. Text is
// not decoded as UTF-8: a two-byte sequence would come out as two characters. The pointer must not
// be null, since it is read at once.
juce::String menuText(const char* text)
{
    juce::String s;
    // Reading through unsigned char keeps bytes above 127 positive. As a signed char, 0xE9 would
    // be -23 and convert to a wrong character code.
    for (auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        s += juce::String::charToString((juce::juce_wchar) *p);
    return s;
}

// Appends the table's rows to a menu the caller owns, without clearing it first, so several tables
// can be built into one menu. Submenus are filled on a stack and attached to their parent when
// they close.
void buildPopupMenu(juce::PopupMenu* menu, const MenuItemRecord* table, juce::ApplicationCommandManager* commandManager)
{
    if (menu == nullptr || table == nullptr)
        return;

    // The submenus still being filled, innermost last, with their titles in step in the second
    // vector. Both must be pushed and popped together.
    std::vector<std::unique_ptr<juce::PopupMenu>> open;
    std::vector<juce::String> titles;
    // New rows go into the innermost open submenu, or into the caller's menu when none is open. It
    // is worked out afresh at each call because the stack changes between rows.
    auto top = [&]() -> juce::PopupMenu& { return open.empty() ? *menu : *open.back(); };

    for (auto* row = table; row->id != MenuMarker::end; ++row)
    {
        const auto name = menuText(row->name);
        switch (row->id)
        {
        case MenuMarker::separator:
            // JUCE drops a separator that would come first in a menu or straight after another
            // one, so such rows do no harm.
            top().addSeparator();
            break;
        case MenuMarker::submenuStart:
            // The title waits on the stack because addSubMenu wants the title and the finished
            // menu together.
            open.push_back(std::make_unique<juce::PopupMenu>());
            titles.push_back(name);
            break;
        case MenuMarker::submenuEnd:
        {
            // An end marker with no open submenu is skipped, which keeps back() from being called
            // on an empty vector.
            if (open.empty())
                break;
            // The submenu must leave the stack before top() is called. Otherwise top() would
            // return the submenu itself instead of its parent. addSubMenu takes the menu by value,
            // so the local one may be destroyed at the end of this block.
            auto sub = std::move(open.back());
            open.pop_back();
            const auto title = titles.back();
            titles.pop_back();
            top().addSubMenu(title, *sub, true);
            break;
        }
        default:
            // With a manager, JUCE takes the enabled and ticked state from the command and adds
            // nothing for an id that isn't registered, so registration has to come first. Without
            // one, the row's own flags are used and the caller handles the chosen id.
            if (commandManager != nullptr)
                top().addCommandItem(commandManager, row->id, name);
            else
                top().addItem(row->id, name, row->enabled, row->ticked);
            break;
        }
    }
}

// Adds to the array without clearing it, so calls for several tables build one list with no
// repeats. After BlockMenuTable, BlockContextMenuTable adds nothing new.
void collectCommandIds(const MenuItemRecord* table, juce::Array<int>& ids)
{
    if (table == nullptr)
        return;
    for (auto* row = table; row->id != MenuMarker::end; ++row)
        if (! isMenuMarker(row->id))
            ids.addIfNotAlreadyThere(row->id);
}

// Fills the three strings from the first row with this id and returns true. On false they are left
// as they were. For 1301 in ToolsMenuTable the result is "Tuner", "Show Tuner" and "Tools".
bool lookupCommandInfo(const MenuItemRecord* table, int32_t id, juce::String& name, juce::String& description,
                       juce::String& category)
{
    // Markers are refused before the search, since a separator's id would otherwise match a row
    // that isn't a command.
    if (table == nullptr || isMenuMarker(id))
        return false;
    for (auto* row = table; row->id != MenuMarker::end; ++row)
    {
        if (row->id != id)
            continue;
        name = menuText(row->name);
        description = menuText(row->description);
        category = menuText(row->category);
        return true;
    }
    return false;
}

// Gives the caller an array of its own whose rows can be changed, for instance to tick or disable
// an item before buildPopupMenu, while the constant table stays as it is. A null table gives a
// null pointer.
std::unique_ptr<MenuItemRecord[]> copyMenuTable(const MenuItemRecord* table)
{
    if (table == nullptr)
        return {};
    // Starts at 1 so that the end marker is counted and copied too; the copy can then be walked
    // like the original. HelpMenuTable has three commands and its marker, which makes 4.
    size_t count = 1;
    while (table[count - 1].id != MenuMarker::end)
        ++count;
    auto copy = std::make_unique<MenuItemRecord[]>(count);
    std::copy(table, table + count, copy.get());
    return copy;
}
