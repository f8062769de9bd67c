// Every command of the chain with the area that handles it, the menus that
// show it and its default key, as the editor has always had them.

#include "TargetRig.h"

#include "app/CommandTable.h"
#include "app/Kr5CommandTarget.h"
#include "ui/CommandIds.h"
#include "ui/MenuTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using MK = juce::ModifierKeys;
constexpr int shift = MK::shiftModifier;
constexpr int command = MK::commandModifier;
constexpr int commandShiftCtrl =
    command | shift | (MK::commandModifier == MK::ctrlModifier ? MK::altModifier : MK::ctrlModifier);

// One expected command. The id is what identifies a row, since names repeat: eight rows are called
// "Change Scene", and "Insert" is both 2000 in the block area and 2002 in the library area.
struct Row
{
    int id;
    const char* name;
    // Compared with getAreaName() of the handling target. It can't be worked out from the id's
    // range: 1310 belongs to "exchange" amid tools commands, and 1401 to "shell" right after 1400
    // in "tools".
    const char* area;
    // Each name has to match a key of menuTables exactly. The string is split at commas without
    // trimming, so a space after a comma would become part of the name, and a name that menuTables
    // lacks would never be compared with anything.
    const char* menus; // the menu tables that show it, comma-separated
    int keyCode;       // 0: no default key
    // Only read when keyCode isn't 0. A 0 here beside a real key means the bare key, as with F5
    // for 1104.
    int modifiers;
};

// The expected state of the whole chain, checked in both directions: a row without a command
// fails, and so does a command without a row. A new command therefore needs a row here. Keys may
// repeat between areas, such as command+B for 1700 and 2200 or the bare space for 1206 and 2209,
// so they are compared per command and not for uniqueness.
const Row commandRows[] = {
    {1000, "Save Snapshot", "preset", "Preset", 'S', commandShiftCtrl},
    {1001, "Import Preset...", "preset", "Preset", 'I', commandShiftCtrl},
    {1002, "Export Preset...", "preset", "Preset", 'X', commandShiftCtrl},
    {1003, "New from Template...", "preset", "Preset", 0, 0},
    {1004, "Save as Template...", "preset", "Preset", 0, 0},
    {1100, "Clear Preset", "preset", "Preset", juce::KeyPress::backspaceKey, command | shift},
    {1101, "Initialize Preset", "preset", "Preset", 'I', command | shift},
    {1102, "Save as Blocks in Library", "preset", "Preset", 0, 0},
    {1104, "Refresh Preset", "preset", "Preset", juce::KeyPress::F5Key, 0},
    {1105, "Revert Preset", "preset", "Preset", juce::KeyPress::F12Key, command | shift},
    {1108, "Rename Preset", "preset", "", juce::KeyPress::F2Key, 0},
    {1109, "Change Scene", "preset", "", '1', command},
    {1110, "Change Scene", "preset", "", '2', command},
    {1111, "Change Scene", "preset", "", '3', command},
    {1112, "Change Scene", "preset", "", '4', command},
    {1113, "Change Scene", "preset", "", '5', command},
    {1114, "Change Scene", "preset", "", '6', command},
    {1115, "Change Scene", "preset", "", '7', command},
    {1116, "Change Scene", "preset", "", '8', command},
    {1117, "Show Preset List", "preset", "", 'P', 0},
    {1118, "Save Preset", "preset", "Preset", 'S', command},
    {1119, "Save to New Preset Number...", "preset", "Preset", 'S', command | shift},
    {1120, "Use Preset Tempo", "preset", "Tempo", 0, 0},
    {1121, "Use Global Tempo", "preset", "Tempo", 0, 0},
    {1122, "Go To Preset", "preset", "", 'G', command},
    {1123, "Next Preset", "preset", "", juce::KeyPress::pageUpKey, command},
    {1124, "Previous Preset", "preset", "", juce::KeyPress::pageDownKey, command},
    {1200, "Cut", "block", "Block,BlockContext", 'X', command},
    {1201, "Copy", "block", "Block,BlockContext", 'C', command},
    {1202, "Paste", "block", "Block,BlockContext", 'V', command},
    {1203, "Delete", "block", "Block,BlockContext", juce::KeyPress::backspaceKey, 0},
    {1204, "Reset", "block", "Block,BlockContext", 0, 0},
    {1205, "Disconnect All", "block", "Block,BlockContext", 'D', command},
    {1206, "Bypass/Engage", "block", "Block,BlockContext", ' ', 0},
    {1207, "Toggle X/Y", "block", "Block,BlockContext", 'X', 0},
    {1208, "Reset Current Effect Type", "block", "Block,BlockContext", 'I', command},
    {1214, "Bypass", "block", "Block", ' ', command | shift},
    {1215, "Engage", "block", "Block", ' ', shift},
    {1216, "Set to X", "block", "Block", 0, 0},
    {1217, "Set to Y", "block", "Block", 0, 0},
    {1218, "Next Page", "block", "", juce::KeyPress::pageDownKey, 0},
    {1219, "Previous Page", "block", "", juce::KeyPress::pageUpKey, 0},
    {1300, "Quorvin-Bot", "tools", "Tools", 0, 0},
    {1301, "Tuner", "tools", "Tools", 'T', command},
    {1302, "Preset Manager", "tools", "Tools", 'M', command},
    {1304, "Preset List...", "tools", "Tools", 0, 0},
    {1310, "Morvik-Change", "exchange", "Tools", 0, 0},
    {1316, "Get Sysex File Information...", "tools", "Tools", 0, 0},
    {1400, "Preferences...", "tools", "Settings", 'P', command},
    {1401, "Full Screen", "shell", "Settings", 'W', command | shift},
    {1402, "Normal Size", "shell", "Settings", 'W', shift},
    {1404, "Pause Communications", "shell", "Settings", juce::KeyPress::F8Key, 0},
    {1405, "Refresh after new FW", "tools", "Settings", 0, 0},
    {1500, "Move focus to Grid", "shell", "", 'G', command | shift},
    {1600, "Copy Current Scene", "block", "Scene", 0, 0},
    {1601, "Paste to Current Scene", "block", "Scene", 0, 0},
    {1602, "Paste to All Scenes", "block", "Scene", 0, 0},
    {1603, "Swap current scene with Scene 1", "block", "Scene", 0, 0},
    {1604, "Swap current scene with Scene 2", "block", "Scene", 0, 0},
    {1605, "Swap current scene with Scene 3", "block", "Scene", 0, 0},
    {1606, "Swap current scene with Scene 4", "block", "Scene", 0, 0},
    {1607, "Swap current scene with Scene 5", "block", "Scene", 0, 0},
    {1608, "Swap current scene with Scene 6", "block", "Scene", 0, 0},
    {1609, "Swap current scene with Scene 7", "block", "Scene", 0, 0},
    {1610, "Swap current scene with Scene 8", "block", "Scene", 0, 0},
    {1611, "Bypass All Blocks", "block", "Scene", 0, 0},
    {1700, "Save", "library", "BlocksLibrary,LibrarySubmenu", 'B', command},
    {1701, "Save As...", "library", "BlocksLibrary,LibrarySubmenu", 0, 0},
    {1702, "Rename", "library", "BlocksLibrary,LibrarySubmenu", 0, 0},
    {1703, "Delete", "library", "BlocksLibrary,LibrarySubmenu", 0, 0},
    {1704, "Show Folder", "library", "BlocksLibrary", 0, 0},
    {1800, "Copy X to Y", "block", "XY", 0, 0},
    {1801, "Copy Y to X", "block", "XY", 0, 0},
    {1802, "Swap X and Y", "block", "XY", 0, 0},
    {1803, "Copy X to Clipboard", "block", "XY", 0, 0},
    {1804, "Copy Y to Clipboard", "block", "XY", 0, 0},
    {1805, "Paste Clipboard to X", "block", "XY", 0, 0},
    {1806, "Paste Clipboard to Y", "block", "XY", 0, 0},
    {1900, "Show Folder", "tools", "Snapshots", 0, 0},
    {1901, "Clear Snapshot List", "tools", "Snapshots", 0, 0},
    {2000, "Insert", "block", "", 0, 0},
    {2001, "Move", "block", "", 0, 0},
    {2002, "Insert", "library", "", 0, 0},
    {2003, "Load Snapshot", "tools", "", 0, 0},
    {2200, "Show / Hide", "browser", "Browser", 'B', command},
    {2201, "Open Directory...", "browser", "Browser", 0, 0},
    {2202, "Open...", "browser", "Browser", 0, 0},
    {2203, "Save As...", "browser", "Browser", 0, 0},
    {2204, "All", "browser", "Browser", 0, 0},
    {2205, "None", "browser", "Browser", 0, 0},
    {2206, "Inverse", "browser", "Browser", 0, 0},
    {2207, "Mark selected as Favorite(s)", "browser", "Browser,BrowserPopup", 'F', 0},
    {2208, "Unmark selected as Favorite(s)", "browser", "Browser,BrowserPopup", 'U', 0},
    {2209, "Toggle Mark/Unmark Favorites", "browser", "Browser,BrowserPopup", ' ', 0},
    {2210, "Clear Favorites", "browser", "Browser", 0, 0},
    {2211, "Show only Favorites", "browser", "Browser", 0, 0},
    {2212, "Auto-Audition", "browser", "Browser", 0, 0},
    {2215, "Clear selected entries", "browser", "Browser,BrowserPopup", 0, 0},
    {2216, "Clear all entries", "browser", "Browser", 0, 0},
    {2221, "Sort alphabetically", "browser", "Browser", 0, 0},
    {2222, "Sort in order added", "browser", "Browser", 0, 0},
    {2224, "Show in folder", "browser", "Browser,BrowserPopup", 0, 0},
    {2230, "Sort by date", "browser", "Browser", 0, 0},
    {2300, "Check for updates...", "tools", "Help", 0, 0},
    {2301, "About...", "tools", "Help", 0, 0},
    {2302, "View Release Notes...", "tools", "Help", 0, 0},
};

// Ties the names used in the menus column to the real tables. ManagePopup is listed although no
// row names it, which makes the menu test demand that none of the chain's commands appears in that
// table.
const std::map<juce::String, const MenuItemRecord*> menuTables = {
    {"Preset", PresetMenuTable},
    {"Block", BlockMenuTable},
    {"Tools", ToolsMenuTable},
    {"Settings", SettingsMenuTable},
    {"Help", HelpMenuTable},
    {"Scene", SceneMenuTable},
    {"XY", XYMenuTable},
    {"BlocksLibrary", BlocksLibraryMenuTable},
    {"Tempo", TempoMenuTable},
    {"Snapshots", SnapshotsMenuTable},
    {"Browser", BrowserMenuTable},
    {"BlockContext", BlockContextMenuTable},
    {"LibrarySubmenu", LibrarySubmenuTable},
    {"BrowserPopup", BrowserPopupTable},
    {"ManagePopup", ManagePopupTable},
};

// Collects the command ids of one menu table, leaving out the marker rows. The table has to finish
// with a MenuMarker::end row, as nothing else stops the walk. Because the result is a set, an id
// that stands twice in a table counts once.
std::set<int> idsOf(const MenuItemRecord* table)
{
    std::set<int> ids;
    for (auto* row = table; row->id != MenuMarker::end; ++row)
        if (! isMenuMarker(row->id))
            ids.insert(row->id);
    return ids;
}
} // namespace

// Looks up each command in two ways, by asking every target in the chain for its list and by
// JUCE's own lookup, then compares the complete set of ids so that nothing unlisted slips in.
TEST(CommandChain, EveryCommandIsHandledByExactlyOneAreaUnderItsName)
{
    TargetRig rig;
    auto& root = *rig.target;
    const auto chain = targetsOfChain(root);
    ASSERT_EQ(chain.getFirst(), &root);

    juce::StringArray areas;
    for (auto* target : root.getTargets())
        areas.add(target->getAreaName());
    // The comparison is ordered, so moving an area within the chain fails here even if each
    // command still finds its handler.
    EXPECT_EQ(areas, juce::StringArray({"preset", "block", "library", "tools", "exchange", "shell", "browser"}));

    std::set<int> expected;
    for (const auto& r : commandRows)
    {
        // All rows fail at the same source lines, so the id is added to the message to tell which
        // one it was.
        SCOPED_TRACE(r.id);
        expected.insert(r.id);
        juce::StringArray handlers;
        // Gathers every area that lists the id instead of stopping at the first. Targets that
        // aren't a TableCommandTarget have no area name and are passed over.
        for (auto* target : chain)
        {
            juce::Array<juce::CommandID> ids;
            target->getAllCommands(ids);
            if (ids.contains(r.id))
                if (auto* area = dynamic_cast<TableCommandTarget*>(target))
                    handlers.add(area->getAreaName());
        }
        // Expects an array of exactly one name. No handler gives an empty array, and a second one
        // gives, say, {"block", "tools"} for 1200; both differ from {"block"}.
        EXPECT_EQ(handlers, juce::StringArray(r.area));
        // The framework's own walk of the chain lands on the same area.
        auto* found = dynamic_cast<TableCommandTarget*>(root.getTargetForCommand(r.id));
        // getTargetForCommand returns the first target that lists the id, so it can't reveal a
        // duplicate by itself; the handlers list above does that. The assertion guards the
        // dereference below, and also fails if the target found is of another type.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getAreaName(), r.area);
        EXPECT_EQ(rig.info(r.id).shortName, r.name);
    }

    const auto all = commandsOfChain(root);
    // Catches commands that the chain offers but commandRows doesn't have, which the loop above
    // can't notice as it only visits known ids.
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), expected);
    // The set comparison hides repeats, so the raw count is compared as well: an id listed by two
    // targets would make the list one longer than the set.
    EXPECT_EQ((size_t) all.size(), expected.size()) << "no command is listed twice";
}

// Turns the menus column round, from menus per command to commands per menu, so that each table
// can be compared as a whole. Row 1200, for example, goes into both "Block" and "BlockContext".
// The keys are then read from a command manager after registration.
TEST(CommandChain, EachCommandKeepsItsMenusAndItsDefaultKey)
{
    TargetRig rig;
    std::map<juce::String, std::set<int>> shownIn;
    for (const auto& r : commandRows)
        for (const auto& menu : juce::StringArray::fromTokens(r.menus, ",", ""))
            shownIn[menu].insert(r.id);

    const auto commands = commandsOfChain(*rig.target);
    for (const auto& [name, table] : menuTables)
    {
        SCOPED_TRACE(name);
        std::set<int> chainIdsInTable;
        // Ids in the table that the chain doesn't list are left out, so menu items handled
        // elsewhere don't fail the test. A chain command that is missing from the table or shown
        // in an unexpected one still does.
        for (const auto id : idsOf(table))
            if (commands.contains(id))
                chainIdsInTable.insert(id);
        // For a menu that no row names, operator[] creates an empty set, so the table must then
        // hold no chain command at all.
        EXPECT_EQ(chainIdsInTable, shownIn[name]);
    }

    juce::ApplicationCommandManager manager;
    // Has to come before the loop, since getCommandForID returns null for commands that were never
    // registered.
    registerCommandChain(manager, *rig.target);
    for (const auto& r : commandRows)
    {
        SCOPED_TRACE(r.id);
        const auto* info = manager.getCommandForID(r.id);
        ASSERT_NE(info, nullptr);
        // A command has either no default key or exactly one; an additional key fails the array
        // comparison too. The 0 passed as text character matches any character in JUCE's KeyPress
        // comparison, so only key code and modifiers count.
        if (r.keyCode == 0)
            EXPECT_TRUE(info->defaultKeypresses.isEmpty());
        else
            EXPECT_EQ(info->defaultKeypresses,
                      juce::Array<juce::KeyPress>({juce::KeyPress(r.keyCode, r.modifiers, 0)}));
    }
}

// Appends a further target at run time and checks that lookup, info, enabling and performing
// through the root all reach it.
TEST(CommandChain, ATargetLinkedInBehindTheAreasIsReachedThroughTheRoot)
{
    TargetRig rig;
    // Declared before the target whose callback holds a reference to it, so it outlives that
    // callback.
    int performed = 0;
    const auto id = (CommandId::Id) CommandId::manageCopy;
    TableCommandTarget extra("manage", {CommandRow::named(id, "Copy", "", "Morvik-Manage")
                                            .does(
                                                [&performed](juce::CommandID word)
                                                {
                                                    ++performed;
                                                    EXPECT_EQ(CommandId::argumentOf(word), 3);
                                                })});
    rig.target->appendTarget(extra);

    EXPECT_EQ(rig.target->getTargetForCommand(id), &extra);
    EXPECT_EQ(rig.info(id).shortName, "Copy");
    EXPECT_TRUE(rig.enabled(id)) << "the root's rules apply to it as to any area";
    // Pausing the engine has to disable the appended command as well. It is resumed before the
    // perform below, so that the command runs in its enabled state.
    rig.requests.engine->setPaused(true);
    EXPECT_FALSE(rig.enabled(id));
    rig.requests.engine->setPaused(false);

    // The id passed in is a full command word with 3 as its argument, not the bare id that the
    // target registered. The root has to find the target by the command part and still hand the
    // whole word to the callback.
    juce::ApplicationCommandTarget::InvocationInfo info(CommandId::withArgument(id, 3));
    EXPECT_TRUE(rig.target->perform(info));
    // The argument check sits inside the callback and would be skipped silently if it never ran.
    // The count proves that it ran, and only once.
    EXPECT_EQ(performed, 1);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

// Packs and unpacks words at the edges of the range. 130 with 2000 gives 130 * 65536 + 2000 =
// 8521680. 0xFFFF sets the sign bit, so the word is a negative int, and argumentOf must still
// return 0xFFFF without sign extension. With argument 0 the word equals the plain id, 2003.
TEST(CommandChain, CommandWordsCarryTheirArgumentInTheUpperHalf)
{
    const struct
    {
        CommandId::Id id;
        uint32_t argument;
        juce::CommandID word;
    } cases[] = {{CommandId::insertBlock, 130, (130 << 16) | 2000},
                 {CommandId::insertLibraryBlock, 0xFFFF, (juce::CommandID) 0xFFFF07D2u},
                 {CommandId::loadSnapshot, 0, 2003}};
    for (const auto& c : cases)
    {
        const auto word = CommandId::withArgument(c.id, c.argument);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(CommandId::commandOf(word), c.id);
        EXPECT_EQ(CommandId::argumentOf(word), c.argument);
    }
    // Scene indexes start at 0 while the names start at 1: index 0 gives 1109 and 1603, "Swap
    // current scene with Scene 1", and index 7 gives 1116 and 1610. Both id ranges have to stay
    // consecutive for this.
    for (int scene = 0; scene < CommandId::sceneCount; ++scene)
    {
        EXPECT_EQ(CommandId::selectSceneCommand(scene), 1109 + scene);
        EXPECT_EQ(CommandId::swapSceneCommand(scene), 1603 + scene);
    }
}
