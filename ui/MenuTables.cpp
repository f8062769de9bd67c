/*
 * Keeps the menus as constant tables and turns them into pop-up menus on request. A table is a
 * flat run of rows in which marker ids stand for separators and for the two ends of a submenu, and
 * an end marker closes it. The functions below walk the rows up to that marker, so a table without
 * one would be read past its end. Rows carry no action, only an id and texts; with a command
 * manager the state of an item comes from there, without one from the row.
 */
#include "ui/MenuTables.h"

#include "ui/CommandIds.h"

#include <vector>

// The rows are plain literals so the tables are constant data from the start.
#define KR5_ITEM(id, name, category)                                                                                   \
    {                                                                                                                  \
        id, name, "", category, true, false                                                                            \
    }
// For an item whose description says something else than its name; the plain form leaves the
// description empty.
#define KR5_ITEM_D(id, name, description, category)                                                                    \
    {                                                                                                                  \
        id, name, description, category, true, false                                                                   \
    }
// The first flag, enabled, is false here. It counts only in a menu built without a command
// manager, as the manager otherwise decides what is greyed.
#define KR5_ITEM_OFF(id, name, category)                                                                               \
    {                                                                                                                  \
        id, name, "", category, false, false                                                                           \
    }
#define KR5_SEPARATOR                                                                                                  \
    {                                                                                                                  \
        MenuMarker::separator, "", "", "", false, false                                                                \
    }
// Each start needs its own end further down the same table, because a submenu joins its parent
// only when the end row is reached.
#define KR5_SUBMENU(title, category)                                                                                   \
    {                                                                                                                  \
        MenuMarker::submenuStart, title, "", category, true, false                                                     \
    }
#define KR5_SUBMENU_END                                                                                                \
    {                                                                                                                  \
        MenuMarker::submenuEnd, "", "", "", false, false                                                               \
    }
// Must be the last row of each table. It is the only thing that tells a reader where to stop; no
// length is stored.
#define KR5_END                                                                                                        \
    {                                                                                                                  \
        MenuMarker::end, "", "", "", false, false                                                                      \
    }

// The table ends on a separator, so rows that a caller appends after building are already set
// apart from these.
const MenuItemRecord PresetMenuTable[] = {
    KR5_ITEM(CommandId::clearPreset, "Clear Preset", "Preset"),
    KR5_ITEM(CommandId::initializePreset, "Initialize Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::refreshPreset, "Refresh Preset", "Preset"),
    KR5_ITEM(CommandId::revertPreset, "Revert Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::savePreset, "Save Preset", "Preset"),
    KR5_ITEM_OFF(CommandId::saveToNewPresetNumber, "Save to New Preset Number...", "Preset"),
    KR5_ITEM_D(CommandId::saveSnapshot, "Save Snapshot",
               "Exports the current preset to the Snapshots folder set in the Workspace Preferences", "Preset"),
    KR5_ITEM(CommandId::saveAsLibraryBlocks, "Save as Blocks in Library", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM_D(CommandId::importPreset, "Import Preset...", "Import Preset", "Preset"),
    KR5_ITEM_D(CommandId::exportPreset, "Export Preset...", "Export Preset", "Preset"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::newFromTemplate, "New from Template...", "Preset"),
    KR5_ITEM(CommandId::saveAsTemplate, "Save as Template...", "Preset"),
    KR5_SEPARATOR,
    KR5_END,
};

// The separator between Engage and Set to X belongs to the All Scenes submenu, since rows go to
// the innermost one open at that point.
const MenuItemRecord BlockMenuTable[] = {
    KR5_ITEM(CommandId::cutBlock, "Cut", "Block"),
    KR5_ITEM(CommandId::copyBlock, "Copy", "Block"),
    KR5_ITEM(CommandId::pasteBlock, "Paste", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::deleteBlock, "Delete", "Block"),
    KR5_ITEM(CommandId::resetBlock, "Reset", "Block"),
    KR5_ITEM(CommandId::resetEffectType, "Reset Current Effect Type", "Block"),
    KR5_ITEM(CommandId::disconnectAll, "Disconnect All", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::bypassEngageBlock, "Bypass/Engage", "Block"),
    KR5_ITEM(CommandId::toggleXY, "Toggle X/Y", "Block"),
    KR5_SEPARATOR,
    KR5_SUBMENU("All Scenes", "Block"),
    KR5_ITEM(CommandId::bypassInAllScenes, "Bypass", "Block"),
    KR5_ITEM(CommandId::engageInAllScenes, "Engage", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::setXInAllScenes, "Set to X", "Block"),
    KR5_ITEM(CommandId::setYInAllScenes, "Set to Y", "Block"),
    KR5_SUBMENU_END,
    KR5_END,
};

// A submenu with a single command is still written with both of its markers, like Export As Text
// here.
const MenuItemRecord ToolsMenuTable[] = {
    KR5_ITEM(CommandId::showBot, "Quorvin-Bot", "Tools"),
    KR5_ITEM_D(CommandId::showTuner, "Tuner", "Show Tuner", "Tools"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::presetManager, "Preset Manager", "Tools"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::openExchange, "Morvik-Change", "Tools"),
    KR5_SEPARATOR,
    KR5_SUBMENU("Export As Text", "Tools"),
    KR5_ITEM(CommandId::exportPresetList, "Preset List...", "Tools"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::sysExFileInformation, "Get Sysex File Information...", "Tools"),
    KR5_END,
};

// The category repeated on each row is not shown in the menu; lookupCommandInfo hands it out
// together with the name and description.
const MenuItemRecord SettingsMenuTable[] = {
    KR5_ITEM(CommandId::preferences, "Preferences...", "Settings"),
    KR5_ITEM(CommandId::pauseCommunications, "Pause Communications", "Settings"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::refreshAfterNewFirmware, "Refresh after new FW", "Settings"),
    KR5_SEPARATOR,
    KR5_SUBMENU("View", "Settings"),
    KR5_ITEM(CommandId::fullScreen, "Full Screen", "Settings"),
    KR5_ITEM(CommandId::normalSize, "Normal Size", "Settings"),
    KR5_SUBMENU_END,
    KR5_END,
};

// About has a description of its own, so that text comes without the dots of the menu name.
const MenuItemRecord HelpMenuTable[] = {
    KR5_ITEM(CommandId::checkForUpdates, "Check for updates...", "Help"),
    KR5_ITEM(CommandId::releaseNotes, "View Release Notes...", "Help"),
    KR5_ITEM_D(CommandId::about, "About...", "About", "Help"),
    KR5_END,
};

// The scene passed to swapSceneCommand counts from 0 and the label from 1: 0 goes with Scene 1 and
// 7 with Scene 8. A new row must keep that step of one.
const MenuItemRecord SceneMenuTable[] = {
    KR5_ITEM(CommandId::copyScene, "Copy Current Scene", "Scene"),
    KR5_ITEM(CommandId::pasteScene, "Paste to Current Scene", "Scene"),
    KR5_ITEM(CommandId::pasteSceneToAll, "Paste to All Scenes", "Scene"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::bypassAllBlocks, "Bypass All Blocks", "Scene"),
    KR5_SEPARATOR,
    KR5_SUBMENU("Swap", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(0), "Swap current scene with Scene 1", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(1), "Swap current scene with Scene 2", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(2), "Swap current scene with Scene 3", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(3), "Swap current scene with Scene 4", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(4), "Swap current scene with Scene 5", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(5), "Swap current scene with Scene 6", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(6), "Swap current scene with Scene 7", "Scene"),
    KR5_ITEM(CommandId::swapSceneCommand(7), "Swap current scene with Scene 8", "Scene"),
    KR5_SUBMENU_END,
    KR5_END,
};

// The rows differ only in direction, and nothing compares an id with its label. When editing,
// check that both name the same source and target.
const MenuItemRecord XYMenuTable[] = {
    KR5_ITEM(CommandId::copyXToY, "Copy X to Y", "XY"),
    KR5_ITEM(CommandId::copyYToX, "Copy Y to X", "XY"),
    KR5_ITEM(CommandId::swapXY, "Swap X and Y", "XY"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::copyXToClipboard, "Copy X to Clipboard", "XY"),
    KR5_ITEM(CommandId::copyYToClipboard, "Copy Y to Clipboard", "XY"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::pasteClipboardToX, "Paste Clipboard to X", "XY"),
    KR5_ITEM(CommandId::pasteClipboardToY, "Paste Clipboard to Y", "XY"),
    KR5_END,
};

// Four of these ids come again in LibrarySubmenuTable with another category, and the first also
// with another label, so a lookup answers differently depending on the table it is given.
const MenuItemRecord BlocksLibraryMenuTable[] = {
    KR5_ITEM(CommandId::saveLibraryBlock, "Save", "Blocks Library"),
    KR5_ITEM(CommandId::saveLibraryBlockAs, "Save As...", "Blocks Library"),
    KR5_ITEM(CommandId::renameLibraryBlock, "Rename", "Blocks Library"),
    KR5_ITEM(CommandId::deleteLibraryBlock, "Delete", "Blocks Library"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::showLibraryFolder, "Show Folder", "Blocks Library"),
    KR5_END,
};

// Neither row is ticked in the table. A mark on the tempo in use has to come from the command
// manager, or from a copy of the table whose ticked flag is set.
const MenuItemRecord TempoMenuTable[] = {
    KR5_ITEM(CommandId::usePresetTempo, "Use Preset Tempo", "TempoToUse"),
    KR5_ITEM(CommandId::useGlobalTempo, "Use Global Tempo", "TempoToUse"),
    KR5_END,
};

const MenuItemRecord SnapshotsMenuTable[] = {
    KR5_ITEM(CommandId::showSnapshotFolder, "Show Folder", "Snapshots"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::clearSnapshotList, "Clear Snapshot List", "Snapshots"),
    KR5_END,
};

// Bank, Favorites and Select are siblings, one level deep: each end marker takes the builder back
// to the main menu before the next one starts. The rows between two submenus therefore land in the
// main menu.
const MenuItemRecord BrowserMenuTable[] = {
    KR5_ITEM(CommandId::toggleBrowser, "Show / Hide", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserOpenDirectory, "Open Directory...", "Browser"),
    KR5_SUBMENU("Bank", "Browser"),
    KR5_ITEM(CommandId::browserOpenBank, "Open...", "Browser"),
    KR5_ITEM(CommandId::browserSaveBank, "Save As...", "Browser"),
    KR5_SUBMENU_END,
    KR5_ITEM(CommandId::browserShowInFolder, "Show in folder", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserShowOnlyFavorites, "Show only Favorites", "Browser"),
    KR5_SUBMENU("Favorites", "Browser"),
    KR5_ITEM(CommandId::browserMarkFavorites, "Mark selected as Favorite(s)", "Browser"),
    KR5_ITEM(CommandId::browserUnmarkFavorites, "Unmark selected as Favorite(s)", "Browser"),
    KR5_ITEM(CommandId::browserToggleFavorites, "Toggle Mark/Unmark Favorites", "Browser"),
    KR5_ITEM(CommandId::browserClearFavorites, "Clear Favorites", "Browser"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_SUBMENU("Select", "Browser"),
    KR5_ITEM(CommandId::browserSelectAll, "All", "Browser"),
    KR5_ITEM(CommandId::browserSelectNone, "None", "Browser"),
    KR5_ITEM(CommandId::browserSelectInverse, "Inverse", "Browser"),
    KR5_SUBMENU_END,
    KR5_ITEM(CommandId::browserClearAll, "Clear all entries", "Browser"),
    KR5_ITEM(CommandId::browserClearSelected, "Clear selected entries", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserSortByName, "Sort alphabetically", "Browser"),
    KR5_ITEM(CommandId::browserSortByOrderAdded, "Sort in order added", "Browser"),
    KR5_ITEM(CommandId::browserSortByDate, "Sort by date", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserAutoAudition, "Auto-Audition", "Browser"),
    KR5_END,
};

// Delete Block stands both inside Edit and in the menu itself, under one id. The builder adds
// both, while collectCommandIds reports the id once. The closing separator again leaves room for
// appended rows.
const MenuItemRecord BlockContextMenuTable[] = {
    KR5_SUBMENU("Edit", "Block"),
    KR5_ITEM(CommandId::cutBlock, "Cut Block", "Block"),
    KR5_ITEM(CommandId::copyBlock, "Copy Block", "Block"),
    KR5_ITEM(CommandId::pasteBlock, "Paste Block", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::deleteBlock, "Delete Block", "Block"),
    KR5_ITEM(CommandId::resetBlock, "Reset Block", "Block"),
    KR5_ITEM(CommandId::resetEffectType, "Reset Current Effect Type", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::disconnectAll, "Disconnect All", "Block"),
    KR5_SUBMENU_END,
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::bypassEngageBlock, "Bypass/Engage", "Block"),
    KR5_ITEM(CommandId::toggleXY, "Toggle X/Y", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::deleteBlock, "Delete Block", "Block"),
    KR5_SEPARATOR,
    KR5_END,
};

// The closing separator sets these commands apart from whatever a caller adds below them.
const MenuItemRecord LibrarySubmenuTable[] = {
    KR5_ITEM(CommandId::saveLibraryBlock, "Save...", "Block"),
    KR5_ITEM(CommandId::saveLibraryBlockAs, "Save As...", "Block"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::renameLibraryBlock, "Rename", "Block"),
    KR5_ITEM(CommandId::deleteLibraryBlock, "Delete", "Block"),
    KR5_SEPARATOR,
    KR5_END,
};

// Audition is found in this table and not in BrowserMenuTable, which has only Auto-Audition. Ids
// gathered from the main menu alone would miss it.
const MenuItemRecord BrowserPopupTable[] = {
    KR5_ITEM(CommandId::browserMarkFavorites, "Mark selected as Favorite(s)", "Browser"),
    KR5_ITEM(CommandId::browserUnmarkFavorites, "Unmark selected as Favorite(s)", "Browser"),
    KR5_ITEM(CommandId::browserToggleFavorites, "Toggle Mark/Unmark Favorites", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserAudition, "Audition", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserClearSelected, "Clear selected entries", "Browser"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::browserShowInFolder, "Show in folder", "Browser"),
    KR5_END,
};

// The last item is off, so it is greyed in a menu built without a command manager.
const MenuItemRecord ManagePopupTable[] = {
    KR5_ITEM(CommandId::manageCut, "Cut", "Morvik-Manage"),
    KR5_ITEM(CommandId::manageCopy, "Copy", "Morvik-Manage"),
    KR5_ITEM(CommandId::managePaste, "Paste", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::manageClear, "Clear", "Morvik-Manage"),
    KR5_ITEM(CommandId::manageRename, "Rename", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::manageImport, "Import...", "Morvik-Manage"),
    KR5_ITEM(CommandId::manageExport, "Export...", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::manageLoad, "Load", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM(CommandId::manageSelectAll, "Select All", "Morvik-Manage"),
    KR5_SEPARATOR,
    KR5_ITEM_OFF(CommandId::manageRevert, "Revert changes for selected", "Morvik-Manage"),
    KR5_END,
};

// Turns each byte into the character with the same number, which reads the text as Latin-1. Text
// in UTF-8 would come out wrong above 127: the bytes C3 A9 give two characters, not one. The
// pointer must not be null.
juce::String menuText(const char* text)
{
    juce::String s;
    // Read as unsigned because plain char may be signed: the byte E9 must become 233 and not -23,
    // which is no character.
    for (auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        s += juce::String::charToString((juce::juce_wchar) *p);
    return s;
}

// Adds the rows of the table to the given menu and keeps what is already there. Open submenus lie
// on a stack; plain rows and separators go to the one on top, or to the menu itself when the stack
// is empty. A submenu still open at the end marker is thrown away with its rows.
void buildPopupMenu(juce::PopupMenu* menu, const MenuItemRecord* table, juce::ApplicationCommandManager* commandManager)
{
    if (menu == nullptr || table == nullptr)
        return;

    std::vector<std::unique_ptr<juce::PopupMenu>> open;
    // Grows and shrinks in step with the stack of submenus, so the last title belongs to the last
    // submenu.
    std::vector<juce::String> titles;
    // Looks at the stack anew on each call, so the answer follows each push and pop.
    auto top = [&]() -> juce::PopupMenu& { return open.empty() ? *menu : *open.back(); };

    for (auto* row = table; row->id != MenuMarker::end; ++row)
    {
        const auto name = menuText(row->name);
        switch (row->id)
        {
        case MenuMarker::separator:
            // The framework ignores a separator that would come first in a menu or right after
            // another one.
            top().addSeparator();
            break;
        case MenuMarker::submenuStart:
            // Only set aside for now: addSubMenu takes its menu by value, so rows added after that
            // call would not appear in it.
            open.push_back(std::make_unique<juce::PopupMenu>());
            titles.push_back(name);
            break;
        case MenuMarker::submenuEnd:
        {
            // An end without a start is skipped, as there is nothing to take off either stack.
            if (open.empty())
                break;
            auto sub = std::move(open.back());
            // Taken off before top() is asked, so that top() gives the parent. For All Scenes the
            // stack is then empty and the submenu goes into the main menu; one level deeper it
            // would go into the submenu around it.
            open.pop_back();
            const auto title = titles.back();
            titles.pop_back();
            top().addSubMenu(title, *sub, true);
            break;
        }
        default:
            // With a manager, the enabled and ticked flags of the row are not used: the manager's
            // command gives both, and an id not registered there adds no item. The name still
            // comes from the table. Without a manager the row decides, and the chosen id has to be
            // handled by whoever shows the menu.
            if (commandManager != nullptr)
                top().addCommandItem(commandManager, row->id, name);
            else
                top().addItem(row->id, name, row->enabled, row->ticked);
            break;
        }
    }
}

// Adds to the array without emptying it, so several tables can be gathered into one list. An id
// that is already there, from this table or an earlier one, is not added again, and the order is
// that of first appearance.
void collectCommandIds(const MenuItemRecord* table, juce::Array<int>& ids)
{
    if (table == nullptr)
        return;
    for (auto* row = table; row->id != MenuMarker::end; ++row)
        if (! isMenuMarker(row->id))
            ids.addIfNotAlreadyThere(row->id);
}

// Finds the first row with the id and fills in its three texts. On false they are left as they
// were, so a caller can try one table after another with the same strings. The name is the one
// used in this table: cutBlock gives Cut from BlockMenuTable and Cut Block from
// BlockContextMenuTable.
bool lookupCommandInfo(const MenuItemRecord* table, int32_t id, juce::String& name, juce::String& description,
                       juce::String& category)
{
    // A marker's id is no command; without this test a separator row would match and return empty
    // texts.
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

// Gives the caller a table of its own, whose flags can be changed while the constant one stays as
// it is. Null gives null, which the other functions here accept as a table without rows.
std::unique_ptr<MenuItemRecord[]> copyMenuTable(const MenuItemRecord* table)
{
    if (table == nullptr)
        return {};
    // Starts at 1 to count the end row too. For TempoMenuTable the loop looks at both items,
    // raising the count to 2 and 3, then meets the end marker and leaves it at 3.
    size_t count = 1;
    while (table[count - 1].id != MenuMarker::end)
        ++count;
    auto copy = std::make_unique<MenuItemRecord[]>(count);
    // The end row is copied as well, so the copy can be walked like the table it came from.
    std::copy(table, table + count, copy.get());
    return copy;
}
