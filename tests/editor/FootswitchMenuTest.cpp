/*
 * Checks which functions the footswitch menus offer, how they are grouped and ordered, and which
 * ids and icons their items carry. The menus are built but not shown: helpers flatten each one
 * into rows of text, which are compared with the expected lists. The grid fills its function
 * groups first and turns each group into a single item or a sub-menu, so some tests read a
 * finished menu and others feed the groups directly. Function ids double as menu item ids, which
 * is what lets a choice be written to the unit without a lookup table.
 */
#include "FootswitchRig.h"

namespace
{
using Item = RecordingMenus::Item;

// The rows of a menu as "text" (depth 0), "  text" (inside a sub-menu),
// "text >" for a sub-menu and "-" for a separator; "(off)" marks a disabled item.
std::vector<juce::String> rowsOf(const juce::PopupMenu& menu)
{
    std::vector<juce::String> rows;
    for (const auto& item : RecordingMenus::flatten(menu))
    {
        // Two spaces per level are what the helpers below rely on to tell nested rows from
        // top-level ones.
        juce::String row = juce::String::repeatedString("  ", item.depth);
        row << (item.separator ? "-" : item.text) << (item.hasSubMenu ? " >" : "") << (item.enabled ? "" : " (off)");
        rows.push_back(row);
    }
    return rows;
}

// Keeps the rows without indentation, so sub-menus appear only as their "name >" headings.
std::vector<juce::String> topLevelOf(const juce::PopupMenu& menu)
{
    std::vector<juce::String> rows;
    for (const auto& row : rowsOf(menu))
        if (! row.startsWith(" "))
            rows.push_back(row);
    return rows;
}

// Relies on a sub-menu's rows following its heading directly: each top-level row switches
// collecting on or off, and indented rows in between are taken. The result is empty if there is no
// enabled sub-menu of that name.
std::vector<juce::String> subMenuOf(const juce::PopupMenu& menu, const juce::String& name)
{
    std::vector<juce::String> rows;
    bool inside = false;
    for (const auto& row : rowsOf(menu))
    {
        if (! row.startsWith(" "))
            inside = row == name + " >";
        else if (inside)
            rows.push_back(row.trim());
    }
    return rows;
}

// Every item of the menu with its icon, depth first.
void collectIcons(const juce::PopupMenu& menu, std::map<juce::String, bool>& hasIcon)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        // Keyed by text alone, so when two items share a text the later one decides.
        hasIcon[item.text] = item.image != nullptr;
        // The iterator is left at its own level, and the descent is done here by hand.
        if (item.subMenu != nullptr)
            collectIcons(*item.subMenu, hasIcon);
    }
}

const std::vector<juce::String> presetBank = {"Preset 1", "Preset 2", "Preset 3", "Preset 4", "Preset 5",
                                              "Preset 6", "Preset 7", "Preset 8", "Bank Up",  "Bank Down"};
// Nine entries, as the toggle between the first two scenes is a function of its own.
const std::vector<juce::String> scenes = {"Scene 1", "Scene 2", "Scene 3", "Scene 4",         "Scene 5",
                                          "Scene 6", "Scene 7", "Scene 8", "Scene 1/2 Toggle"};
} // namespace

TEST(FootswitchMenus, EachGridOffersItsGroupsInOrder)
{
    struct Case
    {
        const char* what;
        bool global;
        std::vector<juce::String> topLevel;
    };
    // The preset's grid holds Drive 1, Phaser 1, Delay 1, Reverb 1, Flanger 1
    // and, put there for this test, the Looper.
    const Case cases[] = {
        {"Global grid",
         true,
         {"None",
          "-",
          "Preset/Bank >",
          "Scene >",
          "Control Switch >",
          "-",
          "Chorus >",
          "Compressor >",
          "Delay >",
          "Drive >",
          "Enhancer",
          "Filter >",
          "Flanger >",
          "Formant",
          "Gate/Expander",
          "Graphic EQ >",
          "Megatap Delay",
          "Multi-Delay",
          "Output [Post]",
          "Parametric EQ >",
          "Phaser >",
          "Pitch",
          "Reverb >",
          "Ring Modulator",
          "Rotary",
          "Synth",
          "Tremolo/Panner",
          "Volume/Pan",
          "Wah >"}},
        {"Preset grid",
         false,
         {"None", "-", "Preset/Bank >", "MIDI >", "Relay >", "Scene >", "Control Switch >", "-", "Delay 1", "Drive 1",
          "Flanger 1", "Phaser 1", "Reverb 1"}},
    };
    // Each case gets a fresh rig, so the two kinds of grid do not share a unit or leftover groups.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FootswitchRig rig;
        rig.connectUnit();
        // Puts the Looper into the preset before the grid is made. The Preset grid builds its
        // block rows from the placed blocks, so the Looper would show up if it were not filtered
        // out.
        rig.manager->gridBlockIds[4] = 169;
        rig.make(c.global);
        rig.manager->startRequest(requestGetFootswitchGrid);
        rig.settle();
        auto menu = rig.fs->createFunctionMenu(0, 0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(topLevelOf(*menu), c.topLevel);
        EXPECT_EQ(subMenuOf(*menu, "Preset/Bank"), presetBank);
        EXPECT_EQ(subMenuOf(*menu, "Scene"), scenes);
        EXPECT_EQ(subMenuOf(*menu, "Control Switch"),
                  (std::vector<juce::String>{"Control Switch 1", "Control Switch 2"}));
        // Covers nested rows too, on both grids, whether or not the preset contains the block.
        for (const auto& row : rowsOf(*menu))
            EXPECT_FALSE(row.contains("Looper")) << row;
        if (c.global)
        {
            // Types with several instances become sub-menus on the Global grid, which does not
            // depend on the preset. The Preset grid lists its placed blocks one by one instead,
            // like "Delay 1".
            EXPECT_EQ(subMenuOf(*menu, "Chorus"), (std::vector<juce::String>{"Chorus 1", "Chorus 2"}));
            EXPECT_EQ(subMenuOf(*menu, "Wah"), (std::vector<juce::String>{"Wahwah 1", "Wahwah 2"}));
        }
        else
        {
            EXPECT_EQ(subMenuOf(*menu, "Relay"), (std::vector<juce::String>{"Relay 1", "Relay 2"}));
            EXPECT_EQ(subMenuOf(*menu, "MIDI"), (std::vector<juce::String>{"MIDI 1", "MIDI 2"}));
        }

        // Items carry their type's icon where the depot has one.
        std::map<juce::String, bool> hasIcon;
        collectIcons(*menu, hasIcon);
        // Indexing the map with a missing text yields false, so this would pass without a None
        // row; the row list above is what proves it is there.
        EXPECT_FALSE(hasIcon["None"]);
        EXPECT_TRUE(hasIcon["Scene >"] || hasIcon["Scene"]);
        EXPECT_TRUE(hasIcon[c.global ? "Chorus" : "Relay"]);
        EXPECT_TRUE(hasIcon[c.global ? "Chorus 2" : "Relay 2"]) << "the sub-menu's items share the group's icon";
    }
}

TEST(FootswitchMenus, NoneFollowsThePerPresetFunctionAndItemIdsAreFunctionIds)
{
    FootswitchRig rig;
    // Switch 1 has no per-preset function but a global one, and switch 2 the reverse, so the two
    // can be told apart when the state of None is checked.
    rig.setUnitSwitch(0, 0, 110, 1);
    rig.setUnitSwitch(1, 184, 0, 0);
    rig.open(true);
    for (int s : {0, 1})
    {
        // Turns a cell index into row and column at four cells a row: cell 6 is row 1, column 2.
        auto menu = rig.fs->createFunctionMenu(rig.cellOfSwitch(s) / 4, rig.cellOfSwitch(s) % 4);
        ASSERT_NE(menu, nullptr);
        const auto items = RecordingMenus::flatten(*menu);
        EXPECT_EQ(items[0].text, "None");
        EXPECT_EQ(items[0].id, Kr5FootswitchGrid::noneItemId);
        EXPECT_EQ(items[0].enabled, s == 1) << "even on the Global grid, whatever the global function";
        for (const auto& item : items)
            if (item.text == "Scene 3")
            {
                // Scene ids run upwards from 184, so Scene 3 is 184 + 2 = 186.
                EXPECT_EQ(item.id, 186);
            }
    }
    // Two rows of four: row 2, column 4 and row -1 each lie just outside, and no menu is made for
    // them.
    EXPECT_EQ(rig.fs->createFunctionMenu(2, 0), nullptr);
    EXPECT_EQ(rig.fs->createFunctionMenu(0, 4), nullptr);
    EXPECT_EQ(rig.fs->createFunctionMenu(-1, 0), nullptr);
}

TEST(FootswitchMenus, GroupsKeepNameOrderAndEveryIdAddedGivesAnItem)
{
    FootswitchRig rig;
    rig.make(false);
    auto& grid = *rig.fs;
    // Out of order on purpose and with 110 twice, to show that groups and the ids in them are
    // sorted while duplicates are kept.
    for (uint16_t id : {112, 110, 116, 110, 113, 185, 184})
        grid.addAssignableFunction(id);
    std::vector<juce::String> names;
    for (auto* group : grid.getFunctionGroups())
        names.push_back(group->name);
    EXPECT_EQ(names, (std::vector<juce::String>{"Chorus", "Delay", "Reverb", "Scene"}));
    ASSERT_NE(grid.findFunctionGroup(BLOCKTYPE_REVERB), nullptr);
    EXPECT_EQ(grid.findFunctionGroup(BLOCKTYPE_DELAY)->ids, (juce::Array<uint16_t>{112, 113}));
    // Added as 185 then 184, so this is the check that really proves sorting within a group.
    EXPECT_EQ(grid.findFunctionGroup(BLOCKTYPE_SCENE)->ids, (juce::Array<uint16_t>{184, 185}));

    juce::PopupMenu menu;
    grid.addFunctionGroupItems(*grid.findFunctionGroup(BLOCKTYPE_REVERB), menu);
    // The repeated 110 counts as two entries, which is enough to make a sub-menu; a group with one
    // id, as below, becomes a plain item.
    EXPECT_EQ(rowsOf(menu), (std::vector<juce::String>{"Reverb >", "  Reverb 1", "  Reverb 1"}));
    juce::PopupMenu single;
    grid.addFunctionGroupItems(*grid.findFunctionGroup(BLOCKTYPE_CHORUS), single);
    EXPECT_EQ(rowsOf(single), (std::vector<juce::String>{"Chorus 1"}));

    // Blocks every preset has are never offered.
    grid.addAssignableFunction(inputBlockId);
    juce::PopupMenu nothing;
    // The group itself is created, and the id is left out only when the menu items are made.
    grid.addFunctionGroupItems(*grid.findFunctionGroup(BLOCKTYPE_INPUT_NOISEGATE), nothing);
    EXPECT_EQ(nothing.getNumItems(), 0);

    grid.clearFunctionGroups();
    EXPECT_TRUE(grid.getFunctionGroups().isEmpty());
}

TEST(FootswitchMenus, WithoutTheRequestEngineThePresetGridOffersOnlyTheFixedFunctions)
{
    FootswitchRig rig;
    // The null pointer stands where the request manager goes. Without it there are no placed
    // blocks to list and no model to map cells to switches.
    Kr5FootswitchGrid grid(&builtInSkin(), &rig.depot, &rig.controls, false, nullptr, &rig.texts);
    grid.fillAssignableFunctions();
    std::vector<juce::String> names;
    for (auto* group : grid.getFunctionGroups())
        names.push_back(group->name);
    // Only functions that exist regardless of the preset remain, still in name order.
    EXPECT_EQ(names,
              (std::vector<juce::String>{"Control Switch", "MIDI", "Preset/Bank", "Relay 1", "Relay 2", "Scene"}));
    EXPECT_EQ(grid.createFunctionMenu(0, 0), nullptr) << "no unit, no model, no menu";
}
