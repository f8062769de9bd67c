/*
 * Checks the static menu tables and the functions that read them. One test walks the raw rows for
 * structure; the others build real popup menus or collect and look up ids. Built menus are
 * flattened to one string, so order, nesting, separators and enabled state are compared together.
 * The command manager test adds a stub target whose answers differ on purpose from the table's
 * rows.
 */
#include "ui/MenuTables.h"

#include <gtest/gtest.h>

namespace
{
const MenuItemRecord* const allTables[] = {
    PresetMenuTable,  BlockMenuTable,        ToolsMenuTable,         SettingsMenuTable, HelpMenuTable,
    SceneMenuTable,   XYMenuTable,           BlocksLibraryMenuTable, TempoMenuTable,    SnapshotsMenuTable,
    BrowserMenuTable, BlockContextMenuTable, LibrarySubmenuTable,    BrowserPopupTable, ManagePopupTable};

// Item texts of a built menu, submenus as "title[ ... ]", separators as "-".
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator stays on one level by default, so nested items appear only through the
    // recursive call below and keep their brackets.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are tested first because they carry no id and would otherwise come out as an
        // item marked "?", the sign for id 0, which a popup menu reserves for "nothing chosen".
        if (item.isSeparator)
            parts.add("-");
        else if (item.subMenu != nullptr)
            parts.add(item.text + "[" + describe(*item.subMenu) + "]");
        else
            parts.add(item.text + (item.isEnabled ? "" : "(off)") + (item.itemID != 0 ? "" : "?"));
    }
    return parts.joinIntoString(";");
}

struct FixedTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& c) override { collectCommandIds(BlockMenuTable, c); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // A name no row uses, so a menu that took its text from the command instead of the row
        // would fail. setInfo also overwrites the flags, so setActive has to follow it.
        info.setInfo("short name", {}, {}, 0);
        info.setActive(id != 1201);
    }
    bool perform(const InvocationInfo&) override { return true; }
};
} // namespace

TEST(MenuTables, EveryTableIsBalancedAndEndsOnce)
{
    for (auto* table : allTables)
    {
        int depth = 0, rows = 0;
        const MenuItemRecord* row = table;
        for (; row->id != MenuMarker::end; ++row, ++rows)
        {
            // Stops the walk if a table lacks its end marker, before it runs far past the array.
            ASSERT_LT(rows, 100);
            if (row->id == MenuMarker::submenuStart)
                ++depth;
            if (row->id == MenuMarker::submenuEnd)
                --depth;
            // Checked on each row, since an end placed before its start would go to -1 and still
            // finish at 0.
            EXPECT_GE(depth, 0);
            if (! isMenuMarker(row->id))
            {
                EXPECT_TRUE(row->category[0] != 0) << row->id;
            }
        }
        EXPECT_EQ(depth, 0);
    }
}

TEST(MenuTables, BuiltWithoutACommandManagerRowsKeepTheirNamesFlagsAndSubmenus)
{
    const struct
    {
        const MenuItemRecord* table;
        const char* expected;
    } cases[] = {
        {PresetMenuTable, "Clear Preset;Initialize Preset;-;Refresh Preset;Revert Preset;-;Save Preset;"
                          "Save to New Preset Number...(off);Save Snapshot;Save as Blocks in Library;-;"
                          "Import Preset...;Export Preset...;-;New from Template...;Save as Template...;-"},
        {ToolsMenuTable, "Quorvin-Bot;Tuner;-;Preset Manager;-;Morvik-Change;-;Export As Text[Preset List...];-;"
                         "Get Sysex File Information..."},
        {BlockContextMenuTable, "Edit[Cut Block;Copy Block;Paste Block;-;Delete Block;Reset Block;"
                                "Reset Current Effect Type;-;Disconnect All];-;Bypass/Engage;Toggle X/Y;-;"
                                "Delete Block;-"},
        {ManagePopupTable, "Cut;Copy;Paste;-;Clear;Rename;-;Import...;Export...;-;Load;-;Select All;-;"
                           "Revert changes for selected(off)"},
    };
    for (const auto& c : cases)
    {
        juce::PopupMenu menu;
        buildPopupMenu(&menu, c.table, nullptr);
        EXPECT_EQ(describe(menu), c.expected);
    }

    juce::PopupMenu untouched;
    // A null table adds nothing, and a null menu must simply be tolerated.
    buildPopupMenu(&untouched, nullptr, nullptr);
    buildPopupMenu(nullptr, PresetMenuTable, nullptr);
    EXPECT_EQ(untouched.getNumItems(), 0);
}

TEST(MenuTables, WithACommandManagerItemsShowTheRowNameAndTheCommandsState)
{
    juce::ApplicationCommandManager commands;
    FixedTarget target;
    commands.registerAllCommandsForTarget(&target);
    commands.setFirstCommandTarget(&target);

    juce::PopupMenu menu;
    buildPopupMenu(&menu, BlockMenuTable, &commands);
    const auto text = describe(menu);
    EXPECT_TRUE(text.startsWith("Cut;Copy(off);Paste;-")) << text;
    EXPECT_TRUE(text.contains("All Scenes[Bypass;Engage;-;Set to X;Set to Y]")) << text;
    // The target is destroyed before the manager, being declared after it, so the manager must
    // drop its pointer first.
    commands.setFirstCommandTarget(nullptr);
}

TEST(MenuTables, CollectAndLookUp)
{
    juce::Array<int> ids;
    collectCommandIds(BlockContextMenuTable, ids);
    // Delete Block has two rows in this table, in the Edit submenu and at the top level, so ten
    // items give nine ids.
    EXPECT_EQ(ids, juce::Array<int>({1200, 1201, 1202, 1203, 1204, 1208, 1205, 1206, 1207}));
    // Collecting appends to what is there and skips ids already present: 9 + 4 = 13.
    collectCommandIds(BlockMenuTable, ids);
    EXPECT_EQ(ids.size(), 13) << "adds only 1214 to 1217";
    collectCommandIds(nullptr, ids);
    EXPECT_EQ(ids.size(), 13);

    // Placeholder values that show a failed lookup leaves all three outputs unwritten.
    juce::String name = "n", description = "d", category = "c";
    // The table does contain separator rows, yet a marker id must not count as a command.
    EXPECT_FALSE(lookupCommandInfo(PresetMenuTable, MenuMarker::separator, name, description, category));
    EXPECT_FALSE(lookupCommandInfo(PresetMenuTable, 1200, name, description, category));
    EXPECT_FALSE(lookupCommandInfo(nullptr, 1100, name, description, category));
    EXPECT_EQ(name + description + category, "ndc");
    EXPECT_TRUE(lookupCommandInfo(BlockContextMenuTable, 1200, name, description, category));
    EXPECT_EQ(name, "Cut Block");
    EXPECT_EQ(category, "Block");

    auto copy = copyMenuTable(XYMenuTable);
    juce::PopupMenu a, b;
    buildPopupMenu(&a, XYMenuTable, nullptr);
    buildPopupMenu(&b, copy.get(), nullptr);
    EXPECT_EQ(describe(a), describe(b));
}
