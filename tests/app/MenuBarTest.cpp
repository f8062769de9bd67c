/*
 * Checks the menus of the editor's menu bar and what selecting an item performs, by reading the
 * built juce::PopupMenu trees without showing them. MenuRig extends the running window rig with
 * the bar's model and connects the command manager to the program's own command target, so enabled
 * and ticked states reflect the live editor. itemsOf() turns one menu level into plain entries for
 * the tests to index and compare, and its submenu pointers lead to the next level. An Insert
 * item's id holds two values, the block id in the upper 16 bits and the command in the lower 16.
 */
#include "WindowRig.h"

#include "app/BlockMenus.h"
#include "app/Kr5CommandTarget.h"
#include "app/Kr5MenuBarModel.h"
#include "librarian/MMMenuBarModel.h"
#include "editor/ControlUnitContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockCellList.h"
#include "model/Kr5BlockLibraryManager.h"

namespace
{
struct Entry
{
    juce::String name;
    int id = 0;
    bool enabled = false;
    bool ticked = false;
    // Not owned: it points into the menu the entry was read from and is valid only while that menu
    // exists. Null for an item without a submenu.
    const juce::PopupMenu* submenu = nullptr;
    bool separator = false;
};

std::vector<Entry> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Entry> items;
    // Visits one level only. next() has to be called before getItem(), which returns the item it
    // moved to.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back({item.text, item.itemID, item.isEnabled, item.isTicked, item.subMenu.get(), item.isSeparator});
    }
    return items;
}

const juce::PopupMenu* submenuNamed(const juce::PopupMenu& menu, const juce::String& name)
{
    // The first match wins. Null can mean that no item has this name or that the item has no
    // submenu, so callers check it before use.
    for (const auto& e : itemsOf(menu))
        if (e.name == name)
            return e.submenu;
    return nullptr;
}

juce::Array<uint16_t> placedBlocks()
{
    BlockCellList list;
    PresetManager::getInstance()->buildCellList(list);
    juce::Array<uint16_t> placed;
    // A cell's value is not itself a block id, so the id is extracted, while the fixed blocks are
    // already listed as ids. Duplicates do no harm, since the result is only asked whether it
    // contains an id.
    for (const auto cell : list.cells)
        placed.add(BlockCellList::blockIdOf(cell));
    for (const auto id : list.fixedBlockIds)
        placed.add((uint16_t) id);
    return placed;
}

// Records what the menu bar performs.
struct PerformedCommands : juce::ApplicationCommandTarget
{
    // Null ends the chain of targets here, so no other target can perform a command in place of
    // this recorder.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo& info) override
    {
        ids.push_back(info.commandID);
        EXPECT_EQ(info.invocationMethod, InvocationInfo::fromMenu);
        return true;
    }
    std::vector<int> ids;
};

struct MenuRig : WindowRig
{
    MenuRig()
    {
        // The menus ask the program's own command target for their states.
        shell.shell->getCommandManager().setFirstCommandTarget(Kr5CommandTarget::getInstanceWithoutCreating());
        // The window already exists because the WindowRig base is constructed first. The cast
        // gives null if the control unit uses another kind of model.
        model = dynamic_cast<Kr5MenuBarModel*>(window->getContent()->getControlUnit()->getMenuModel());
    }
    Kr5MenuBarModel* model = nullptr;
};
} // namespace

TEST(MenuBar, TheBlockMenuEndsWithInsertAndLibraryAndInsertFollowsThePreset)
{
    MenuRig rig;
    ASSERT_NE(rig.model, nullptr);
    rig.connect();
    // Blocks are inserted into the selected cell.
    auto* grid = rig.window->getContent()->getGridUnit();
    grid->setTab(GridUnitContent::effectsTab);
    grid->getCell(1, 3)->setToggleState(true, juce::dontSendNotification);
    // Menu items keep the enabled state they were built with, so the menus are rebuilt after
    // connecting and selecting the cell.
    rig.model->rebuildMenus();
    EXPECT_EQ(rig.model->getMenuBarNames(), juce::StringArray({"Preset", "Block", "Tools", "Settings", "Help"}));
    const auto block = rig.model->getMenuForIndex(1, "Block");
    const auto items = itemsOf(block);
    // The checks below count from the end. With fewer than four items, the unsigned n - 4 would
    // wrap round to a huge index.
    ASSERT_GE(items.size(), 4u);
    const auto n = items.size();
    EXPECT_TRUE(items[n - 4].separator);
    EXPECT_EQ(items[n - 3].name, "Insert");
    EXPECT_TRUE(items[n - 2].separator);
    EXPECT_EQ(items[n - 1].name, "Library");
    ASSERT_NE(items[n - 3].submenu, nullptr);

    juce::StringArray topLevel;
    for (const auto& e : itemsOf(*items[n - 3].submenu))
        topLevel.add(e.name);
    EXPECT_EQ(topLevel.joinIntoString(","),
              "Chorus,Compressor,Delay,Drive,Enhancer,Filter,Flanger,Formant,Gate/Expander,Graphic EQ,"
              "Megatap Delay,Multi-Delay,Parametric EQ,Phaser,Pitch,Reverb,Ring Modulator,Rotary,Synth,"
              "Tremolo/Panner,Volume/Pan,Wahwah");

    // Each block can be inserted while the command can run and it is not
    // in the unit's preset yet.
    const auto placed = placedBlocks();
    const bool commandEnabled = BlockMenus::isCommandEnabled(&rig.shell.shell->getCommandManager(), 2000);
    EXPECT_TRUE(commandEnabled) << "connected and idle";
    int checked = 0, placedSeen = 0;
    // A std::function and not auto, because the lambda calls itself for each submenu.
    const std::function<void(const juce::PopupMenu&)> check = [&](const juce::PopupMenu& menu)
    {
        for (const auto& e : itemsOf(menu))
        {
            if (e.submenu != nullptr)
            {
                check(*e.submenu);
                continue;
            }
            // Block 100 with command 2000 has the id 100 * 65536 + 2000 = 6555600; shifting gives
            // back 100 and masking gives 2000. The cast to unsigned keeps the shift from spreading
            // a sign bit.
            const auto id = (uint16_t) ((uint32_t) e.id >> 16);
            EXPECT_EQ((uint32_t) e.id & 0xFFFF, 2000u) << e.name;
            EXPECT_EQ(e.enabled, commandEnabled && ! placed.contains(id)) << e.name;
            placedSeen += placed.contains(id) ? 1 : 0;
            ++checked;
        }
    };
    check(*items[n - 3].submenu);
    EXPECT_EQ(checked, 33) << "the effect blocks only";
    // With no placed block among the items, the rule that such a block is disabled would go
    // untested.
    EXPECT_GT(placedSeen, 0) << "the simulated preset holds some of them";
    const auto* compressors = submenuNamed(*items[n - 3].submenu, "Compressor");
    ASSERT_NE(compressors, nullptr);
    EXPECT_EQ(itemsOf(*compressors)[0].name, "Compressor 1");
    EXPECT_EQ(itemsOf(*compressors)[1].name, "Compressor 2");
}

TEST(MenuBar, LibraryRecallListsTheEntriesByTypeAndLeavesOutTheFixedBlocks)
{
    MenuRig rig;
    rig.connect();
    auto* library = Kr5BlockLibraryManager::getInstance();
    // The reverb is added before the delay, yet the menu is expected to list Delay first, so the
    // order does not follow insertion.
    auto* reverb = library->newEntry(7);
    reverb->name = "Big Hall";
    auto* delay = library->newEntry(8);
    delay->name = "Slap";
    library->newEntry(35)->name = "Gate";
    // The caller owns the menu returned by createLibraryMenu(). It has to outlive the entries
    // below, which point at its submenus.
    std::unique_ptr<juce::PopupMenu> menu(BlockMenus::createLibraryMenu(0, &rig.shell.shell->getCommandManager()));
    ASSERT_NE(menu, nullptr);
    const auto items = itemsOf(*menu);
    EXPECT_EQ(items.back().name, "Recall");
    ASSERT_NE(items.back().submenu, nullptr);
    const auto types = itemsOf(*items.back().submenu);
    ASSERT_EQ(types.size(), 2u) << "the gate's type is never offered";
    EXPECT_EQ(types[0].name, "Delay");
    EXPECT_EQ(types[1].name, "Reverb");
    const auto halls = itemsOf(*types[1].submenu);
    ASSERT_EQ(halls.size(), 1u);
    EXPECT_EQ(halls[0].name, "Big Hall");
    // The id carries the entry's serial and not its position in the list.
    EXPECT_EQ(halls[0].id, BlockMenus::itemId(reverb->serial, 2002));
    juce::StringArray commands;
    for (const auto& e : items)
        if (! e.separator && e.submenu == nullptr)
            commands.add(juce::String(e.id));
    EXPECT_EQ(commands.joinIntoString(","), "1700,1701,1702,1703");
    // The library is a singleton shared by the whole process, so the entries are removed to keep
    // them out of later tests.
    library->entries.clear();
}

TEST(MenuBar, OnlyInsertAndLibraryItemsOfTheBlockMenuArePerformedHere)
{
    MenuRig rig;
    PerformedCommands performed;
    rig.model->setCommandTarget(&performed);
    // Insert ids are performed for blocks 100 to 205, with 99 and 206 just outside. Plain command
    // ids such as 1100 are not performed here, nor is a valid Insert id that comes from menu 0.
    const struct
    {
        int id;
        int menu;
        bool performs;
    } cases[] = {
        {BlockMenus::itemId(99, 2000), 1, false},
        {BlockMenus::itemId(100, 2000), 1, true},
        {BlockMenus::itemId(205, 2000), 1, true},
        {BlockMenus::itemId(206, 2000), 1, false},
        {BlockMenus::itemId(7, 2002), 1, true},
        {1100, 1, false},
        {1702, 1, false},
        {BlockMenus::itemId(100, 2000), 0, false},
    };
    for (const auto& c : cases)
    {
        performed.ids.clear();
        rig.model->menuItemSelected(c.id, c.menu);
        EXPECT_EQ(performed.ids, c.performs ? std::vector<int>{c.id} : std::vector<int>{}) << c.id << " " << c.menu;
    }
    // The recorder is declared after the rig and destroyed before it, so the model must let go of
    // it first.
    rig.model->setCommandTarget(nullptr);
    // The bar has five menus, at indexes 0 to 4. An index past them gives an empty menu, as does
    // an empty name at a valid index.
    EXPECT_EQ(rig.model->getMenuForIndex(5, "More").getNumItems(), 0);
    EXPECT_EQ(rig.model->getMenuForIndex(0, {}).getNumItems(), 0);
}

TEST(MenuBar, TheSettingsMenuShowsThePauseTickAfterThePauseIsCarriedOut)
{
    MenuRig rig;
    rig.connect();
    const auto pauseTick = [&rig]
    {
        // The menu is a temporary, so only the copied fields of an entry are read here and not its
        // submenu pointer.
        for (const auto& e : itemsOf(rig.model->getMenuForIndex(3, "Settings")))
            if (e.id == MainAppWindow::commandPause)
                return e.ticked;
        // A missing item is reported as a failure, since returning false alone would look like an
        // unticked one.
        ADD_FAILURE() << "no Pause Communications item";
        return false;
    };
    EXPECT_FALSE(pauseTick());
    rig.window->requestPauseToggle();
    rig.tick();
    ASSERT_TRUE(rig.engine->isPaused());
    EXPECT_TRUE(pauseTick());
}

TEST(MenuBar, TheManageBarRebuildsOnOpening)
{
    MMMenuBarModel model;
    EXPECT_EQ(model.getMenuForIndex(0, {}).getNumItems(), 0);
    EXPECT_EQ(model.getBrowserMenu(), nullptr) << "an empty name builds nothing";
    // Asking for the menu by name also builds the one that getBrowserMenu() returns, so the null
    // check has to come before this call.
    EXPECT_GT(model.getMenuForIndex(0, "Browser").getNumItems(), 0);
    EXPECT_NE(model.getBrowserMenu(), nullptr);
    EXPECT_EQ(model.getMenuBarNames().size(), 1);
}
