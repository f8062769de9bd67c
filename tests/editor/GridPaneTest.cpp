/*
 * Exercises the block grid pane without a unit. The manager's mirror of the grid is filled by
 * hand, the pane is driven by keys, mouse events, drops and menu choices, and the tests look at
 * the selection, the block ids told to listeners, the commands performed and the arguments of the
 * requests started. Nothing answers those requests, so they are read while still active, and begin
 * or stop codes are posted by hand where the pane has to hear them. The skin tests build small
 * archives in memory to see how the pane copes with missing parts.
 */
#include "GridRig.h"

#include "RecordingMenus.h"
#include "RecordingCommandTarget.h"
#include "dialogs/TunerContent.h"
#include "editor/Kr5ContentComponent.h"
#include "editor/Kr5MiniControl.h"
#include "librarian/BankManagerListContent.h"
#include "model/Kr5BlockLibraryManager.h"
#include "skin/TestArchive.h"
#include "widgets/QVSToggleButton.h"

namespace
{
// Stores each notification before running the hook, so the call is on record even if the hook
// removes a listener or deletes the pane. Nothing in the method comes after the hook, which may
// have deleted this object.
struct RecordingListener : GridUnitContent::Listener
{
    void gridBlockSelected(int16_t blockId, bool doubleClicked) override
    {
        heard.push_back({blockId, doubleClicked});
        if (onHeard)
            onHeard();
    }
    std::vector<std::pair<int16_t, bool>> heard;
    std::function<void()> onHeard;
};

// The pane from the built-in skin over a request engine without a unit: the
// mirror is filled by hand.
struct Pane : GridParts
{
    // The mirror is filled before the Effects tab opens, so the cells have something to show. The
    // listener is cleared last, so that each test counts only the notifications it causes itself.
    explicit Pane(const std::vector<uint16_t>& grid = {133, 122, 112, 110, 0, 118, 0, 0})
    {
        pane = makePane(manager, effects);
        pane->setCommandTarget(&target);
        pane->setBlockLibrary(&library);
        pane->addListener(&listener);
        manager.gridBlockIds = grid;
        // One routing entry for each cell, all 0, so that no cell is connected to another.
        manager.gridRouting.assign(grid.size(), 0);
        pane->showEffectsTab();
        listener.heard.clear();
    }
    // The body runs before any member is destroyed, so the manager drops its pointer to the pane
    // while the pane is still there.
    ~Pane() { manager.removeRequestEventListener(pane.get()); }

    // The notification is synchronous: the pane has reacted and its listeners have heard by the
    // time this returns.
    void select(int index) { pane->getBlockCell(index)->setToggleState(true, juce::sendNotificationSync); }
    int selected() const
    {
        int r = -1, c = -1;
        return pane->getSelectedCell(r, c) ? r * 4 + c : -1;
    }
    // Posts a code and delivers it at once, so the pane has handled it on return. No request is
    // started, and the manager does not count one as begun.
    void post(int32_t code)
    {
        manager.postNotification(code, false, false);
        manager.deliverNotification();
    }
    // Runs the message loop for a moment, for changes that are made asynchronously.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(5); }

    TempFolder folder;
    // Must stay below folder, from which it is initialised.
    juce::File libraryFolder = folder.child("library");
    Kr5EffectManager effects;
    // Takes the address of effects, which must therefore be declared before it.
    PresetManager manager{nullptr, &effects, nullptr, nullptr};
    // The lambda looks the folder up whenever the library asks for it, rather than handing over a
    // fixed path.
    Kr5BlockLibraryManager library{[this] { return libraryFolder.getFullPathName(); }};
    RecordingTarget target;
    RecordingListener listener;
    RecordingDialogs dialogs;
    RecordingNotifier notices;
    // Declared last and so destroyed first, while the manager, the library and the listener it was
    // given still exist.
    std::unique_ptr<GridUnitContent> pane;
};

juce::KeyPress key(int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress(code, mods, 0);
}

// A block file of the type, written by the library's own writer.
juce::File writeBlockFile(const juce::File& file, int32_t effectType)
{
    // Model 5 and firmware 6 agree with the connected device {5, 6, 0} that the drop tests set, so
    // only the effect type decides whether the file is accepted.
    LibraryBlock entry;
    entry.model = 5;
    entry.firmwareMajor = 6;
    entry.effectType = effectType;
    entry.name = "Dropped";
    entry.parameterData.append("DATA", 4);
    const auto image = BlockLibraryManager::buildFileImage(entry);
    // The tests name a subfolder that does not exist yet.
    file.getParentDirectory().createDirectory();
    file.replaceWithData(image.getData(), image.getSize());
    return file;
}
} // namespace

TEST(GridPaneKeys, ArrowsMoveTheSelectionAndStopAtTheEdges)
{
    struct Case
    {
        int from;
        int keyCode;
        int expected;
    };
    // Left and right do not wrap: 3 does not go on to 4, nor 4 back to 3. Up and down change the
    // index by 4, as in 6 to 2 and 1 to 5. With nothing selected, shown as -1, an arrow selects
    // cell 0.
    const Case cases[] = {
        {3, juce::KeyPress::rightKey, 3}, {7, juce::KeyPress::rightKey, 7}, {4, juce::KeyPress::leftKey, 4},
        {2, juce::KeyPress::upKey, 2},    {6, juce::KeyPress::upKey, 2},    {1, juce::KeyPress::downKey, 5},
        {1, juce::KeyPress::leftKey, 0},  {-1, juce::KeyPress::downKey, 0}, {-1, juce::KeyPress::rightKey, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " key " + juce::String(c.keyCode));
        Pane p;
        if (c.from >= 0)
            p.select(c.from);
        // The key counts as used even at an edge, where the selection stays put.
        EXPECT_TRUE(p.pane->keyPressed(key(c.keyCode)));
        Pane::settle();
        EXPECT_EQ(p.selected(), c.expected);
    }
}

TEST(GridPaneKeys, EscapeBackspaceModifiersAndOverlays)
{
    Pane p;
    p.select(5);
    p.listener.heard.clear();
    // A key with a modifier is declined, so it stays available to others, and the selection must
    // not change.
    EXPECT_FALSE(p.pane->keyPressed(key(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE(p.pane->keyPressed(key(juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier)));
    EXPECT_FALSE(p.pane->keyPressed(key(juce::KeyPress::leftKey, juce::ModifierKeys::altModifier)));
    EXPECT_EQ(p.selected(), 5);
    EXPECT_TRUE(p.pane->keyPressed(key(juce::KeyPress::escapeKey)));
    EXPECT_EQ(p.selected(), -1);
    ASSERT_EQ(p.listener.heard.size(), 1u);
    // Block id 0 tells the listener that nothing is selected any more.
    EXPECT_EQ(p.listener.heard[0].first, 0);

    // Nothing selected: Backspace is used and starts nothing.
    EXPECT_TRUE(p.pane->keyPressed(key(juce::KeyPress::backspaceKey)));
    EXPECT_FALSE(p.manager.getRequest(requestDeleteBlock).active);

    // Keys do nothing while an overlay is up.
    Kr5ContentComponent content(nullptr, 1024, 647);
    // The overlays belong to the content component, so this part needs a whole one and asks the
    // grid unit inside it.
    auto* grid = content.getGridUnit();
    content.getOverlays().get<TunerContent>(OverlayId::tuner)->setVisible(true);
    EXPECT_FALSE(grid->keyPressed(key(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(grid->keyPressed(key(juce::KeyPress::downKey)));
}

TEST(GridPaneSelection, TabsCellsAndDoubleClicksTellTheirBlockIds)
{
    Pane p;
    struct Case
    {
        int tab;
        int16_t blockId;
    };
    // Tabs 2 to 6 each tell one fixed block id. Tab 1 tells 0, as no cell is selected yet, and
    // comes last so that the cells are showing for the selection checks below.
    const Case cases[] = {{2, 207}, {3, 1}, {4, 139}, {5, 141}, {6, 169}, {1, 0}};
    for (const auto& c : cases)
    {
        p.listener.heard.clear();
        p.pane->getTab(c.tab)->notify(QVSEffectParam::eventClicked, true, 0);
        EXPECT_EQ(p.pane->getTab(), c.tab);
        ASSERT_EQ(p.listener.heard.size(), 1u) << c.tab;
        EXPECT_EQ(p.listener.heard[0].first, c.blockId) << c.tab;
        EXPECT_EQ(p.pane->getBlockCell(0)->isVisible(), c.tab == 1);
        EXPECT_TRUE(p.pane->getTab(c.tab)->isOn());
    }

    p.listener.heard.clear();
    p.select(2);
    ASSERT_EQ(p.listener.heard.size(), 1u) << "one choice, one notification";
    // 112 is the block in cell 2 of the default grid; false means that it was not a double click.
    EXPECT_EQ(p.listener.heard[0], std::make_pair((int16_t) 112, false));
    auto* cell = p.pane->getBlockCell(2);
    // The event names the cell as its component, although it is the pane's handler that gets
    // called, and carries a click count of 2.
    const juce::MouseEvent doubleClick(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, cell, cell, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                       juce::Time::getCurrentTime(), 2, false);
    p.pane->mouseDoubleClick(doubleClick);
    EXPECT_EQ(p.listener.heard.back(), std::make_pair((int16_t) 112, true));
}

TEST(GridPaneSelection, ListenersThatLeaveOrDeleteThePaneDoNotBreakTheNotification)
{
    Pane p;
    RecordingListener first, last;
    auto leaving = std::make_unique<RecordingListener>();
    p.pane->addListener(&first);
    p.pane->addListener(leaving.get());
    p.pane->addListener(&last);
    // This listener removes and deletes itself in the middle of a notification, with one neighbour
    // added before it and one after. Both must still be told, in this round and in the next.
    leaving->onHeard = [&]
    {
        p.pane->removeListener(leaving.get());
        leaving.reset();
    };
    p.pane->notifyListeners(false);
    EXPECT_EQ(last.heard.size(), 1u);
    EXPECT_EQ(first.heard.size(), 1u) << "the listener before the leaving one still hears";
    p.pane->notifyListeners(false);
    EXPECT_EQ(first.heard.size(), 2u);

    // Now the pane itself is deleted during the call. The listener added first ends up hearing
    // nothing, which shows that listeners are told from the last added to the first.
    last.onHeard = [&] { p.pane.reset(); };
    first.heard.clear();
    // Done by hand because the hook destroys the pane before the destructor of the fixture could
    // deregister it.
    p.manager.removeRequestEventListener(p.pane.get());
    p.pane->notifyListeners(true);
    EXPECT_EQ(p.pane, nullptr);
    EXPECT_TRUE(first.heard.empty()) << "nothing is told after the pane went";
}

TEST(GridPaneMends, ADeleteThatDoesNotStartKeepsTheBlocksModifiers)
{
    // With a delete already active, the pane's own delete cannot start. The modifier on block 110
    // must then keep its block id and its source 3, and the cached values must stay fresh. When
    // the delete does start, the slot is cleared to 0 and both value sets are marked stale.
    for (const bool deleteRunning : {false, true})
    {
        SCOPED_TRACE(deleteRunning ? "delete already running" : "delete idle");
        Pane p;
        auto* slot = p.effects.modifierSlots.add(new ModifierSlot());
        slot->blockId = 110;
        slot->paramId = 255;
        slot->entries[0].value = 3;
        auto* store = p.effects.valueStores.add(new EffectValueStore());
        store->blockId = 110;
        if (deleteRunning)
            p.manager.startRequest(requestDeleteBlock);
        p.select(3);
        // True in both cases: the result does not tell whether the request was started.
        EXPECT_TRUE(p.pane->clearSelectedCell());
        EXPECT_EQ(slot->blockId, deleteRunning ? 110 : 0);
        EXPECT_EQ(slot->entries[0].value, deleteRunning ? 3 : 0);
        EXPECT_EQ(store->staleSets[0] != 0 && store->staleSets[1] != 0, ! deleteRunning);
        EXPECT_TRUE(p.pane->isReselectingCell());
    }
}

TEST(GridPaneMends, ATimedOutRequestLeavesThePaneUsable)
{
    Pane p;
    // The begin code alone disables the cells, and it takes the stop code to enable them again.
    p.post(beginCodeOf(requestMoveBlock));
    EXPECT_FALSE(p.pane->getBlockCell(0)->isEnabled());
    p.post(requestStoppedCode);
    EXPECT_TRUE(p.pane->getBlockCell(0)->isEnabled());
    EXPECT_TRUE(p.pane->getTab(1)->isEnabled());

    // A timed-out request, then the link goes down with nothing running: no
    // stop code will follow, so the pane is enabled at once.
    p.post(beginCodeOf(requestMoveBlock));
    // Makes sure of the precondition: only a code was posted, so the manager has no request whose
    // end could enable the pane later.
    ASSERT_FALSE(p.manager.hasBegunRequest());
    p.pane->setConnected(false);
    EXPECT_TRUE(p.pane->getBlockCell(0)->isEnabled());
    EXPECT_EQ(p.pane->getTab(), GridUnitContent::noTab);
}

TEST(GridPaneMends, ADroppedBlockFileMustBeARoutableEffect)
{
    struct Case
    {
        const char* what;
        int32_t type;
        bool loaded;
    };
    const Case cases[] = {{"a delay", 8, true}, {"a looper", 38, false}, {"the controllers", 37, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pane p;
        // The library must know the device and its compatible models before the drop, as the file
        // is checked against them.
        p.library.connectedDevice = {5, 6, 0};
        p.library.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
        const auto file = writeBlockFile(p.folder.child("outside").getChildFile("dropped.blk"), c.type);
        auto* cell = p.pane->getBlockCell(6);
        ASSERT_TRUE(cell->isInterestedInFileDrag({file.getFullPathName()}));
        cell->filesDropped({file.getFullPathName()}, 3, 3);
        // The drop ends the hover mark, whether the file is accepted or refused.
        EXPECT_FALSE(cell->isDragHover());
        if (c.loaded)
        {
            ASSERT_EQ(p.target.performed.size(), 1u);
            // A command packs two values: the low 16 bits are the command id, the high 16 bits the
            // serial of the library entry to insert.
            EXPECT_EQ(p.target.performed[0] & 0xFFFF, Kr5BlockComponent::commandLibraryInsert);
            EXPECT_NE(p.target.performed[0] >> 16, 0) << "the entry's serial";
            EXPECT_EQ(p.selected(), 6);
            EXPECT_TRUE(p.dialogs.boxes.empty());
        }
        else
        {
            EXPECT_TRUE(p.target.performed.empty());
            // A refused file must not move the selection to the cell it was dropped on.
            EXPECT_EQ(p.selected(), -1);
            ASSERT_EQ(p.dialogs.boxes.size(), 1u);
            EXPECT_EQ(p.dialogs.boxes[0].title, "Block Libary Insert");
            EXPECT_EQ(p.dialogs.boxes[0].message,
                      file.getFullPathName() + ": Block file is not a routable effect block.");
        }
    }
}

TEST(GridPaneMends, ADroppedFileIsCopiedAndOutlivesSaveAndDeleteOfItsEntry)
{
    Pane p;
    p.library.connectedDevice = {5, 6, 0};
    p.library.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    const auto file = writeBlockFile(p.folder.child("outside").getChildFile("mine.blk"), 8);
    juce::MemoryBlock original;
    file.loadFileAsData(original);

    p.pane->getBlockCell(4)->filesDropped({file.getFullPathName()}, 1, 1);
    ASSERT_EQ(p.target.performed.size(), 1u);
    // The serial is the only link from the performed command to the entry, so it is taken from the
    // high half and looked up.
    auto* entry = p.library.findEntryBySerial((uint16_t) (p.target.performed[0] >> 16));
    ASSERT_NE(entry, nullptr);
    // The entry must point to a copy inside the library folder, not to the file that was dropped.
    EXPECT_NE(juce::File(entry->filePath), file);
    EXPECT_TRUE(juce::File(entry->filePath).isAChildOf(p.libraryFolder));

    entry->name = "Renamed";
    entry->modified = 1;
    // Saving rewrites the entry's file, and the removal below is asked to delete it too. If the
    // entry still pointed to the dropped file, its bytes would differ or be gone at the final
    // comparison.
    EXPECT_TRUE(p.library.writeEntry());
    EXPECT_TRUE(p.library.removeEntry(entry->uniqueId, true));
    juce::MemoryBlock after;
    ASSERT_TRUE(file.loadFileAsData(after));
    EXPECT_EQ(after, original);
}

TEST(GridPaneDropsBadInput, TwoFilesOrAFileThatIsNoBlock)
{
    Pane p;
    auto* cell = p.pane->getBlockCell(1);
    // More than one file is declined while still being dragged, even if each has the right
    // extension.
    EXPECT_FALSE(cell->isInterestedInFileDrag({"a.blk", "b.blk"}));
    const auto text = p.folder.child("notes.txt");
    text.replaceWithText("not a block");
    // Drops without asking about interest first, so it is the content of the file that has to be
    // found wrong.
    cell->filesDropped({text.getFullPathName()}, 1, 1);
    ASSERT_EQ(p.dialogs.boxes.size(), 1u);
    EXPECT_EQ(p.dialogs.boxes[0].title, "Block Libary Insert");
    EXPECT_TRUE(p.target.performed.empty());
    EXPECT_EQ(p.selected(), -1);

    // A drop whose source is no cell changes nothing.
    juce::Label stranger;
    cell->itemDragEnter({"x", &stranger, {1, 1}});
    cell->itemDropped({"x", &stranger, {1, 1}});
    EXPECT_FALSE(cell->isDragHover());
    EXPECT_FALSE(p.manager.getRequest(requestBlockSwap).active);
}

TEST(GridPaneDrops, DropRulesAsTheyReachTheRequests)
{
    struct Case
    {
        const char* what;
        int from, to;
        bool command;
        RequestId request;
        int32_t direction, distance, placement;
    };
    // Direction is 0 for left, 1 for right, 2 for up and 3 for down, and distance counts cells
    // along it: 1 to 3 is 2 to the right, 6 to 2 is 1 up. A placement holds the block id above the
    // low 16 bits and the target cell in them, so block 133 to cell 7 is (133 << 16) | 7. Fields
    // that the request does not use are left at 0.
    const Case cases[] = {
        {"right along row 0", 1, 3, false, requestMoveBlock, 1, 2, 0},
        {"left along row 1", 6, 4, false, requestMoveBlock, 0, 2, 0},
        {"up the column", 6, 2, false, requestMoveBlock, 2, 1, 0},
        {"down the column", 1, 5, false, requestMoveBlock, 3, 1, 0},
        {"to another row and column", 0, 7, false, requestInsertBlock, 0, 0, (133 << 16) | 7},
        {"over a block with Command", 0, 1, true, requestInsertBlock, 0, 0, (133 << 16) | 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pane p({133, 122, 0, 0, 0, 0, 118, 0});
        // Writes the ids into the cells directly, so the drop rules do not depend on the pane
        // having refreshed itself from the mirror.
        for (int i = 0; i < 8; ++i)
            p.pane->setCellBlockId(i, p.manager.gridBlockIds[(size_t) i]);
        *p.pane->dragOverSlot() = p.pane->getCellBlockId(c.to);
        // Called without a drag, so the slot above was given the target's block id first; it is 0
        // for an empty target.
        p.pane->blockDropped(*p.pane->getBlockCell(c.from), *p.pane->getBlockCell(c.to), c.command);
        auto& r = p.manager.getRequest(c.request);
        ASSERT_TRUE(r.active);
        if (c.request == requestMoveBlock)
        {
            ASSERT_NE(r.argsAs<MoveBlockArgs>(), nullptr);
            EXPECT_EQ(r.argsAs<MoveBlockArgs>()->cell, c.from);
            EXPECT_EQ(r.argsAs<MoveBlockArgs>()->direction, c.direction);
            EXPECT_EQ(r.argsAs<MoveBlockArgs>()->distance, c.distance);
        }
        else
            EXPECT_EQ(r.placements, juce::Array<int32_t>{c.placement});
        // The target is not selected at once. The pane remembers its row and column for
        // reselecting, and here they must already name the target.
        EXPECT_TRUE(p.pane->isReselectingCell());
        EXPECT_EQ(p.pane->getReselectRow() * 4 + p.pane->getReselectColumn(), c.to);
    }
}

TEST(GridPaneRequests, ResetKeepsTheTypeOnlyWhenAskedAndDisconnectAllSendsTheCellsLinks)
{
    for (const bool keep : {false, true})
    {
        Pane p;
        auto* store = p.effects.valueStores.add(new EffectValueStore());
        store->blockId = 112;
        // The parameter that holds the effect type differs between block types, so it is looked
        // up; a negative result means that the block has none.
        const int typeParam = findParamOfType(TypeParamTable, lookupBlockType(112));
        ASSERT_GE(typeParam, 0);
        ParameterValue v;
        v.blockId = 112;
        v.paramId = (int16_t) typeParam;
        v.value = 4;
        store->setValue(0, v);
        // Bits 25 and 24 say that block 112 is on X and engaged, so the current type is the one
        // stored in set 0 above, 4.
        p.manager.statusWords = {(1u << 25) | (1u << 24) | 112u}; // on X
        p.select(2);
        ASSERT_TRUE(p.pane->resetSelectedBlock(keep));
        auto& r = p.manager.getRequest(requestInitializeBlock);
        EXPECT_EQ(r.blockId, 112);
        // When the type is to be kept, the request carries it as its single parameter change;
        // otherwise it carries none.
        ASSERT_EQ(r.paramChanges.size(), keep ? 1 : 0);
        if (keep)
        {
            EXPECT_EQ(r.paramChanges[0].paramId, typeParam);
            EXPECT_EQ(r.paramChanges[0].value, 4);
        }
        // A reset changes the values in the unit, so the cached ones of both sets must be marked
        // stale.
        EXPECT_TRUE(store->staleSets[0] != 0 && store->staleSets[1] != 0);
    }

    Pane p;
    p.select(4); // empty, nothing connected
    // A cell without links still starts the request, just with an empty list.
    ASSERT_TRUE(p.pane->disconnectSelectedCell());
    EXPECT_TRUE(p.manager.getRequest(requestBlockConnect).active);
    EXPECT_TRUE(p.manager.getRequest(requestBlockConnect).connections.isEmpty());
}

TEST(GridPaneMenu, TheContextMenuAndItsResults)
{
    Pane p;
    RecordingMenus menus;
    // One choice for each of the three times the menu is shown. A choice has the block id in its
    // high 16 bits and the command in the low 16; the last has no block.
    menus.choices = {(99 << 16) | Kr5BlockComponent::commandInsert, (130 << 16) | Kr5BlockComponent::commandInsert,
                     Kr5BlockComponent::commandDelete};
    // Keeps the library menu maker and replaces the other with one that adds a single known row,
    // so the expected text below stays fixed.
    p.pane->setContextMenus(p.pane->getLibraryMenuMaker(),
                            [](juce::PopupMenu& m) { m.addItem((130 << 16) | 2000, "Pitch"); });
    auto* cell = p.pane->getBlockCell(0);
    for (int i = 0; i < 3; ++i)
        cell->showContextMenu();
    ASSERT_EQ(menus.menus.size(), 3u);
    juce::StringArray texts;
    // Each row is written as its depth and text, so rows inside the Edit submenu start with 1.
    // Separators are skipped.
    for (auto& item : menus.menus[0])
        if (! item.separator)
            texts.add(juce::String(item.depth) + ":" + item.text);
    EXPECT_EQ(texts.joinIntoString("|"),
              "0:Edit|1:Cut Block|1:Copy Block|1:Paste Block|1:Delete Block|1:Reset Block|1:Reset Current Effect "
              "Type|1:Disconnect All|0:Bypass/Engage|0:Toggle X/Y|0:Delete Block|0:Pitch");
    // Block 99 lies outside 100..205: nothing; block 130 inserts; a plain row runs its command.
    EXPECT_EQ(p.target.performed,
              (std::vector<int>{(130 << 16) | Kr5BlockComponent::commandInsert, Kr5BlockComponent::commandDelete}));
}

TEST(GridPaneImages, EveryValidBlockButTheGlobalOneHasItsSixImages)
{
    Pane p;
    const auto missing = SkinManager::getImage(juce::String(SkinManager::missingImageName).hashCode64());
    int checked = 0;
    for (int id = 0; id < 256; ++id)
    {
        // Block 1 is valid but has no image set, which is checked after the loop.
        if (! isBlockIdValid((uint16_t) id) || id == 1)
            continue;
        auto* set = p.depot.findImageSet((uint16_t) id);
        ASSERT_NE(set, nullptr) << id;
        for (const auto* image :
             {&set->icon, &set->iconOver, &set->iconDown, &set->iconBypassed, &set->iconMenu, &set->iconSubmenu})
        {
            ASSERT_TRUE(image->isValid()) << id;
            EXPECT_NE(image->getPixelData(), missing.getPixelData()) << id << " " << set->name;
        }
        ++checked;
    }
    // Guards against the loop passing because hardly any id counted as valid.
    EXPECT_GT(checked, 40);
    EXPECT_EQ(p.depot.findImageSet(1), nullptr);

    Kr5ImageDepot misspelt;
    // The name is matched by case: a set called "chorus" gets no block ids.
    misspelt.imageSets.add(new BlockImageSet())->name = "chorus";
    misspelt.assignBlockIds();
    EXPECT_TRUE(misspelt.imageSets[0]->blockIds.isEmpty());
}

TEST(GridPaneSkin, AMissingOrPartialSectionLeavesCellsAtTheOriginWithoutACrash)
{
    // This section has a background and a single block icon with only its base image. It has no
    // geometry, no mini panel, and a widget under a name that is not a tab's.
    const juce::String partial = "<SKIN skinEngineVersion=\"2.0\" skin=\"resources.zip\">"
                                 "<gridunitskin background=\"grid-test-bg.png\"><Widget name=\"effects\"/>"
                                 "<BLOCKICONS><BlockIcon name=\"Delay\" icon=\"grid-test-icon.png\"/></BLOCKICONS>"
                                 "</gridunitskin></SKIN>";
    for (const bool withSection : {false, true})
    {
        SCOPED_TRACE(withSection ? "partial" : "missing");
        SkinManager skin;
        const auto bytes = TestArchive()
                               .addText("__components.xml", withSection ? partial : TestArchive::goodSkin)
                               .addPng("grid-test-bg.png", juce::Colours::darkgrey, 8)
                               .addPng("grid-test-icon.png", juce::Colours::blue, 8)
                               .build();
        // The stream does not copy the bytes, so they must outlive the archive; the archive
        // deletes the stream.
        juce::ZipFile archive(new juce::MemoryInputStream(bytes, false), true);
        ASSERT_TRUE(loadSkinFrom(skin, archive).wasOk());
        Kr5ImageDepot depot;
        EditorServices s;
        s.skin = &skin;
        s.depot = &depot;
        GridUnitContent grid(nullptr, s);
        // Without geometry a cell lies at (0, 0) with no size, and the 3 pixels added on each side
        // give -3 and a width of 6.
        EXPECT_EQ(grid.getBlockCell(7)->getBounds(), juce::Rectangle<int>(-3, -3, 6, 6));
        EXPECT_EQ(grid.getTab(1), nullptr) << "\"effects\" is no tab name";
        EXPECT_EQ(grid.getMiniControl(), nullptr);
        EXPECT_EQ(grid.getBackground().getWidth(), withSection ? 8 : 0);
        // Building the pane fills the depot from the skin section, so there is one set for the one
        // icon listed and none without the section.
        EXPECT_EQ(depot.imageSets.size(), withSection ? 1 : 0);
        if (withSection)
        {
            EXPECT_TRUE(depot.imageSets[0]->iconSubmenu.isNull());
            // The icon named "Delay" serves block 112.
            EXPECT_NE(depot.findImageSet(112), nullptr);
        }
        grid.setBounds(0, 0, 100, 100);
        grid.getBlockCell(0)->setBlockId(112);
        // Paints a cell whose images are partly or wholly absent. The picture is dropped; the
        // point is to get through the painting.
        juce::ignoreUnused(grid.createComponentSnapshot(grid.getLocalBounds()));
    }
}

TEST(GridPaneSkin, ACursorIsReadFromItsElementAndNoneWithoutElementOrSkin)
{
    SkinManager skin;
    const auto bytes = TestArchive()
                           .addText("__components.xml", TestArchive::goodSkin)
                           .addPng("grid-test-cursor.png", juce::Colours::red, 8)
                           .build();
    juce::ZipFile archive(new juce::MemoryInputStream(bytes, false), true);
    ASSERT_TRUE(loadSkinFrom(skin, archive).wasOk());
    const auto element = juce::parseXML("<Cursor name=\"Move\" image=\"grid-test-cursor.png\" hotSpotX=\"3\" "
                                        "hotSpotY=\"5\"/>");
    ASSERT_NE(element, nullptr);

    Kr5ImageDepot depot;
    EditorServices s;
    s.skin = &skin;
    s.depot = &depot;
    GridUnitContent grid(nullptr, s);
    // The element gives the image by name and the hotspot as two numbers, so 8 is the width of the
    // archived image and (3, 5) comes from the attributes.
    const auto cursor = grid.readCursor(element.get());
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->image.getWidth(), 8);
    EXPECT_EQ(cursor->hotspot, juce::Point<int>(3, 5));
    EXPECT_FALSE(grid.readCursor(nullptr).has_value()) << "no element";

    // Has a depot but no skin, and is asked about the same valid element, so the skin is the only
    // thing lacking.
    EditorServices bare;
    bare.depot = &depot;
    GridUnitContent skinless(nullptr, bare);
    EXPECT_FALSE(skinless.readCursor(element.get()).has_value()) << "no skin";
}

TEST(GridPaneSelection, TheManageViewAndAPressOnTheTabStripClearTheSelection)
{
    Pane p;
    BankManagerListContent view;
    // Connects the view to the pane: when the view reports that it is shown, the pane clears its
    // selection.
    view.getCallbacks().shown = [&p] { p.pane->managerViewOpened(); };
    p.select(1);
    p.listener.heard.clear();
    view.open({}, 0, false);
    // Opening only leaves a report pending. It is delivered here by hand rather than by the
    // message loop.
    view.deliverPendingReport();
    EXPECT_EQ(p.selected(), -1);
    ASSERT_EQ(p.listener.heard.size(), 1u);
    EXPECT_EQ(p.listener.heard[0].first, 0);

    p.select(1);
    // Builds a single click whose component is the pane, so the position is in the pane's own
    // coordinates, the same ones as the bounds of the tab strip.
    auto press = [&p](juce::Point<float> at)
    {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, p.pane.get(), p.pane.get(), juce::Time::getCurrentTime(), at,
                                 juce::Time::getCurrentTime(), 1, false);
        p.pane->mouseDown(e);
    };
    press({5.0f, 5.0f}); // outside the strip: the cells' own presses arrive like this
    EXPECT_EQ(p.selected(), 1);
    press(p.pane->getTabStripBounds().getCentre().toFloat());
    EXPECT_EQ(p.selected(), -1);
}
