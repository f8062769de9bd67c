/*
 * Drives the footswitch grid, in its Preset and its Global form, against a simulated unit and
 * checks both what the cells show and what the unit ends up holding. A test first sets the unit's
 * switch records, then opens the grid, acts through menus, keys, buttons or drops, and lets the
 * rig settle so that the write and the fetch after it complete. Switches and cells are numbered
 * separately, because the model decides which switch a cell stands for, so most checks go through
 * the rig's switch-to-cell lookup. Records read back from the unit have three words: the
 * per-preset function, the global function, and a word with the global mode in its low byte and
 * the per-preset action in its high byte.
 */
#include "FootswitchRig.h"
#include "PaneSkin.h"

namespace
{
// Runs the message loop for 20 ms. Button clicks made with triggerClick are posted as messages, so
// their effect cannot be checked until the loop has run.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// Index of the first cell that is toggled on, or -1 when none is.
int onCell(const FootswitchGrid& grid)
{
    for (int i = 0; i < FootswitchGrid::cellCount; ++i)
        if (grid.getCell(i)->getToggleState())
            return i;
    return -1;
}

// A drag as the framework delivers it: the source starts, the target hears
// the entry, then the drop.
void drag(juce::Component* source, FootswitchBlockComponent& target)
{
    const juce::DragAndDropTarget::SourceDetails details("BlockComponent", source, {5, 5});
    // Only a source that is a BlockComponent is told that the drag began; other components go
    // straight to the target's calls.
    if (auto* cell = dynamic_cast<BlockComponent*>(source))
        cell->dragStarted();
    target.itemDragEnter(details);
    target.itemDropped(details);
}
} // namespace

// Holds no state; it exists so that the test below can be run once per model id.
class FootswitchMapping : public ::testing::TestWithParam<int>
{
};

TEST_P(FootswitchMapping, CellsLabelsAndArrowKeysFollowTheModel)
{
    // The parameter is the model id, and the same expectations about labels and keys must hold for
    // both layouts.
    const int model = GetParam();
    FootswitchRig rig(model);
    rig.open(false);
    auto& grid = *rig.fs;
    ASSERT_EQ(grid.getModelId(), model);

    // Row 0 holds switches 1..4 on model 5 and 5..8 on model 10.
    const int firstOfRow0 = model == kr5ModelId ? 0 : 4;
    for (int i = 0; i < FootswitchGrid::cellCount; ++i)
    {
        // The modulo wraps the second row round on the larger model: cell 0 gives (4 + 0) % 8 = 4,
        // switch 5, and cell 4 gives (4 + 4) % 8 = 0, switch 1.
        const int s = (firstOfRow0 + i) % 8;
        SCOPED_TRACE("cell " + juce::String(i));
        EXPECT_EQ(grid.switchOfCell(i), s);
        EXPECT_EQ(grid.getCellLabel(i)->getText(), juce::String(s + 1));
        // The unit's factory switches carry scene s + 1 per preset.
        EXPECT_EQ(grid.getCell(i)->getBlockId(), 184 + s);
        EXPECT_TRUE(grid.getCell(i)->isEnabled());
    }

    struct Key
    {
        // Both from and to are cell indices; a from of -1 means that no cell is selected before
        // the key.
        int from, key, to;
    };
    // Cells 0 to 3 form the upper row and 4 to 7 the lower, so down adds 4 and up takes 4 away. At
    // an edge the selection stays put: right from 3 does not wrap to 4, nor left from 4 to 3. With
    // nothing selected, down picks cell 0.
    const Key keys[] = {
        {-1, juce::KeyPress::downKey, 0}, {1, juce::KeyPress::rightKey, 2}, {3, juce::KeyPress::rightKey, 3},
        {3, juce::KeyPress::downKey, 7},  {7, juce::KeyPress::downKey, 7},  {4, juce::KeyPress::leftKey, 4},
        {5, juce::KeyPress::upKey, 1},    {1, juce::KeyPress::leftKey, 0},
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE("from " + juce::String(k.from) + " key " + juce::String(k.key));
        // Leaves only the starting cell on, or none for -1. Without dontSendNotification the setup
        // itself could act like a click.
        for (int i = 0; i < FootswitchGrid::cellCount; ++i)
            grid.getCell(i)->setToggleState(i == k.from, juce::dontSendNotification);
        EXPECT_TRUE(grid.keyPressed(juce::KeyPress(k.key)));
        // The selection is checked only after the message loop has run, since the key may act
        // through a posted click.
        pump();
        EXPECT_EQ(onCell(grid), k.to);
        EXPECT_TRUE(grid.getCell(k.to)->hasSelectedLook());
    }
    EXPECT_FALSE(grid.keyPressed(juce::KeyPress('a'))) << "only arrows are the grid's";
}

INSTANTIATE_TEST_SUITE_P(BothModels, FootswitchMapping, ::testing::Values(kr5ModelId, kr5MkIIModelId));

// With model 0 there is no switch behind any cell, so labels read "0", no menu is made, and edits
// to a cell must not find their way into a record.
TEST(FootswitchMapping, AnUnknownModelMapsNoSwitch)
{
    FootswitchRig rig;
    // Before the unit is identified the model byte is 0.
    rig.make(false);
    auto& grid = *rig.fs;
    ASSERT_EQ(grid.getModelId(), 0);
    for (int i = 0; i < FootswitchGrid::cellCount; ++i)
    {
        EXPECT_EQ(grid.switchOfCell(i), -1);
        EXPECT_EQ(grid.getCellLabel(i)->getText(), "0");
    }
    EXPECT_EQ(grid.createFunctionMenu(0, 0), nullptr);

    EXPECT_TRUE(grid.keyPressed(juce::KeyPress(juce::KeyPress::rightKey))) << "arrows are swallowed";
    pump();
    EXPECT_EQ(onCell(grid), -1) << "and click nothing";

    grid.getCell(2)->setBlockId(110);
    grid.getCell(2)->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(grid.getCell(2)->getBlockId(), 0);
    // Read without settling first, so the request is still active and holds the records it is
    // about to send.
    const auto& sent = rig.manager->getRequest(requestSetFootswitchGrid);
    ASSERT_TRUE(sent.active) << "the write still starts";
    ASSERT_EQ(sent.fsRecords.size(), 8);
    for (auto& r : sent.fsRecords)
        EXPECT_EQ(r.presetFunction, 0) << "with the records unchanged";
}

TEST(FootswitchPresetGrid, GlobalSwitchesAreLockedAndOthersShowTheirPresetFunction)
{
    FootswitchRig rig;
    // The arguments are the switch counted from 0, the per-preset function, the global function,
    // the global mode (0 off, 1 latching, 2 momentary) and the per-preset action (0 latching, 1
    // momentary).
    rig.setUnitSwitch(0, 184, 110, 2);  // global, momentary
    rig.setUnitSwitch(1, 185, 112, 1);  // global, latching
    rig.setUnitSwitch(2, 133, 0, 0, 1); // per preset, momentary
    rig.setUnitSwitch(3, 122, 0, 0, 0); // per preset, latching
    rig.setUnitSwitch(4, 186, 9999, 1); // global with a function the unit does not know
    rig.open(false);
    auto& grid = *rig.fs;

    struct Expect
    {
        // The switch counted from 0, not the cell; the loop converts it before touching the grid.
        int s;
        uint16_t shown;
        bool locked;
        const char* label;
        bool presetSwitchShown, presetSwitchOn;
    };
    // A global mode other than 0 decides the row: the cell then shows the global function, is
    // locked and carries the two-line label. Switch 1 holds 184 per preset and 110 globally with
    // mode 2, so it shows 110 and "(Momentary)". With mode 0 the label is empty and hidden, and
    // the per-preset mode switch appears instead.
    const Expect expects[] = {
        {0, 110, true, "(Global)\n(Momentary)", false, false},
        {1, 112, true, "(Global)\n(Latching)", false, false},
        {2, 133, false, "", true, false},
        {3, 122, false, "", true, true},
        {4, 9999, true, "(Global)\n(Latching)", false, false},
    };
    for (const auto& e : expects)
    {
        SCOPED_TRACE("switch " + juce::String(e.s + 1));
        const int i = rig.cellOfSwitch(e.s);
        auto* cell = grid.getCell(i);
        EXPECT_EQ(cell->getBlockId(), e.shown);
        EXPECT_EQ(cell->isLocked(), e.locked);
        EXPECT_EQ(grid.getGlobalLabel(i)->getText(), e.label);
        EXPECT_EQ(grid.getGlobalLabel(i)->isVisible(), e.locked);
        // The Global button and its mode switch belong to the Global grid and stay hidden here,
        // even for switches in global mode.
        EXPECT_FALSE(grid.getGlobalButton(i)->isVisible());
        EXPECT_FALSE(grid.getGlobalModeSwitch(i)->isVisible());
        ASSERT_NE(grid.getPresetModeSwitch(i), nullptr);
        EXPECT_EQ(grid.getPresetModeSwitch(i)->isVisible(), e.presetSwitchShown);
        if (e.presetSwitchShown)
        {
            EXPECT_EQ(grid.getPresetModeSwitch(i)->isOn(), e.presetSwitchOn);
        }
    }
    // 110 and 112 are placed in the preset; an unknown id is drawn bypassed.
    EXPECT_TRUE(rig.switchCell(0)->isEngaged());
    EXPECT_FALSE(rig.switchCell(4)->isEngaged());

    // A locked cell takes no drop and opens no menu, only the warning.
    auto* locked = rig.switchCell(0);
    auto* free = rig.switchCell(2);
    const juce::DragAndDropTarget::SourceDetails fromFree("BlockComponent", free, {});
    const juce::DragAndDropTarget::SourceDetails fromLocked("BlockComponent", locked, {});
    // The lock works both ways between switch cells: a locked one neither accepts a drag nor can
    // be dragged onto another. The free cell still takes blocks from the block grid.
    EXPECT_FALSE(locked->isInterestedInDragSource(fromFree));
    EXPECT_FALSE(free->isInterestedInDragSource(fromLocked));
    EXPECT_TRUE(free->isInterestedInDragSource(
        juce::DragAndDropTarget::SourceDetails("BlockComponent", rig.grid->getBlockCell(0), {})));

    // Forgets earlier traffic, so the later check for zero writes covers only the attempt to open
    // the menu.
    rig.clearSent();
    locked->showContextMenu();
    EXPECT_TRUE(rig.menus.menus.empty());
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "PRESET FOOTSWITCHES");
    EXPECT_EQ(rig.dialogs.boxes[0].message,
              "You must disable Global mode before assigning a Per-Preset effect to this footswitch.");
    EXPECT_EQ(rig.dialogs.boxes[0].how, DialogLayer::Shown::asynchronously);
    EXPECT_EQ(locked->getBlockId(), 110);
    EXPECT_EQ(rig.writes(), 0);

    // Flipping a per-preset switch writes its action.
    auto* presetSwitch = grid.getPresetModeSwitch(rig.cellOfSwitch(2));
    presetSwitch->setOn(true);
    // The grid reacts to the click event, not to the new state, so a test must send both to act
    // like a user.
    presetSwitch->notify(QVSEffectParam::eventClicked, true, 0);
    rig.settle();
    // Shifting by 8 leaves the per-preset action; it was 1, momentary, before the flip.
    EXPECT_EQ(rig.unit.getFootswitch(2)[2] >> 8, 0) << "latching now";
    // A change to one switch writes the whole grid, so switch 5 is sent back as well and its
    // unknown id has to survive the round trip.
    EXPECT_EQ(rig.unit.getFootswitch(4)[1], 9999) << "an unknown function goes back as it came";
}

// Follows one switch from global mode off to latching, then momentary, while a second goes from
// momentary to off. In this grid the cell shows the global function even when the mode is 0, drawn
// bypassed.
TEST(FootswitchGlobalGrid, TheGlobalButtonTurnsGlobalModeOnAndTheSwitchFollowsTheUnit)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 184, 110, 0);
    rig.setUnitSwitch(1, 185, 112, 2);
    rig.open(true);
    auto& grid = *rig.fs;
    const int i0 = rig.cellOfSwitch(0), i1 = rig.cellOfSwitch(1);

    EXPECT_EQ(grid.getCell(i0)->getBlockId(), 110);
    EXPECT_FALSE(grid.getCell(i0)->isEngaged()) << "bypassed while global mode is off";
    EXPECT_TRUE(grid.getCell(i1)->isEngaged());
    EXPECT_TRUE(grid.getCell(i0)->isLocked()) << "every Global grid cell is locked, to no effect";
    EXPECT_TRUE(grid.getGlobalButton(i0)->isVisible());
    EXPECT_FALSE(grid.getGlobalButton(i0)->getToggleState());
    EXPECT_FALSE(grid.getGlobalModeSwitch(i0)->isVisible());
    EXPECT_TRUE(grid.getGlobalButton(i1)->getToggleState());
    EXPECT_TRUE(grid.getGlobalModeSwitch(i1)->isVisible());
    EXPECT_FALSE(grid.getGlobalModeSwitch(i1)->isOn()) << "momentary";
    EXPECT_FALSE(grid.getGlobalLabel(i1)->isVisible());
    EXPECT_FALSE(grid.getPresetModeSwitch(i1)->isVisible());

    // Its switch still hidden, the button can only ask for latching.
    rig.clearSent();
    // The click is posted, so pump delivers it; settle then carries the write to the unit and
    // brings the answer back. Checking before both steps would still show the old state.
    grid.getGlobalButton(i0)->triggerClick();
    pump();
    rig.settle();
    const auto written = rig.lastWritten();
    ASSERT_EQ(written.count, 8);
    // The low byte alone is the global mode; the mask keeps the per-preset action out of the
    // comparison.
    EXPECT_EQ(written.records[0][2] & 0xFF, 1);
    EXPECT_EQ(rig.unit.getFootswitch(0)[2] & 0xFF, 1);
    EXPECT_TRUE(grid.getGlobalModeSwitch(i0)->isVisible()) << "shown after the unit's answer";
    EXPECT_TRUE(grid.getGlobalModeSwitch(i0)->isOn()) << "\"Latch\"";
    EXPECT_TRUE(grid.getCell(i0)->isEngaged());

    // The switch then chooses momentary; the button off ends global mode.
    auto* modeSwitch = grid.getGlobalModeSwitch(i0);
    modeSwitch->setOn(false);
    modeSwitch->notify(QVSEffectParam::eventClicked, true, 0);
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[2] & 0xFF, 2);
    grid.getGlobalButton(i1)->triggerClick();
    pump();
    rig.settle();
    // The button turns the mode from 2 to 0 and leaves the functions in the record alone.
    EXPECT_EQ(rig.unit.getFootswitch(1)[2] & 0xFF, 0);
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 185) << "the per-preset function is untouched";
}

TEST(FootswitchEdits, MenuChoicesDeleteAndDropsReachTheUnit)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 184, 0, 0);
    rig.setUnitSwitch(1, 0, 0, 0);
    rig.setUnitSwitch(2, 133, 0, 0);
    rig.open(false);
    auto& grid = *rig.fs;

    // A menu choice, then "None".
    rig.clearSent();
    // Choices are the answers the recorded menus give: the next menu shown returns 110, as if the
    // user had picked that function.
    rig.menus.choices = {110};
    rig.switchCell(1)->showContextMenu();
    rig.settle();
    EXPECT_EQ(rig.lastWritten().count, 8);
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 110);
    // The None row has an id of its own, since a result of 0 from a JUCE popup menu means it was
    // dismissed. The grid has to turn it into function 0.
    rig.menus.choices = {Kr5FootswitchGrid::noneItemId};
    rig.switchCell(1)->showContextMenu();
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 0);
    // A dismissed menu sends nothing.
    rig.clearSent();
    rig.switchCell(0)->showContextMenu();
    rig.settle();
    EXPECT_EQ(rig.writes(), 0);

    // Delete empties the focused cell and sends; Backspace does not.
    EXPECT_FALSE(rig.switchCell(0)->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(rig.switchCell(0)->getBlockId(), 184);
    // Delete empties the cell although keyPressed returns false, so the return value does not tell
    // whether the key did anything.
    EXPECT_FALSE(rig.switchCell(0)->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[0], 0);

    struct Drop
    {
        const char* what;
        int from, to;
        // The first flag holds Command down at the drop; the second says that the target already
        // has a function and so is reported as hovered.
        bool command, hoverTarget;
        uint16_t fromAfter, toAfter;
    };
    // Switches 1..3 hold 0, 0, 133 here; each case starts from the unit's state.
    rig.setUnitSwitch(0, 184, 0, 0);
    rig.setUnitSwitch(1, 0, 0, 0);
    // The cases build on each other, so their order matters. Switches 1 to 3 start as 184, 0, 133;
    // the move gives 0, 184, 133, the swap gives 0, 133, 184, and the Command drop gives 0, 184,
    // 0, with 133 gone.
    const Drop drops[] = {
        {"move onto an empty cell", 0, 1, false, false, 0, 184},
        {"swap two assigned cells", 1, 2, false, true, 133, 184},
        {"Command moves and loses the target's function", 2, 1, true, true, 0, 184},
    };
    for (const auto& d : drops)
    {
        SCOPED_TRACE(d.what);
        // Fetches the grid again so that the cells match the unit before the drag; the first case
        // needs this to see the values just set.
        rig.manager->startRequest(requestGetFootswitchGrid);
        rig.settle();
        auto* source = rig.switchCell(d.from);
        auto* target = rig.switchCell(d.to);
        const juce::DragAndDropTarget::SourceDetails details("BlockComponent", source, {5, 5});
        source->dragStarted();
        ASSERT_TRUE(target->isInterestedInDragSource(details));
        target->itemDragEnter(details);
        EXPECT_EQ(grid.getHoveredId(), d.hoverTarget ? target->getBlockId() : 0);
        source->dragMoved();
        // The cursor tells the user what the drop will do: swap over an assigned cell, move over
        // an empty one. It is checked before Command is held, so the third case shows swap too.
        EXPECT_EQ(source->getCursorMode(),
                  d.hoverTarget ? FootswitchBlockComponent::cursorSwap : FootswitchBlockComponent::cursorMove);
        // JUCE keeps the current modifiers in a static, which the drop consults. The setter
        // restores it at the end of each pass, so a held Command does not leak into later cases or
        // tests.
        const juce::ScopedValueSetter<juce::ModifierKeys> keys(
            juce::ModifierKeys::currentModifiers,
            d.command ? juce::ModifierKeys(juce::ModifierKeys::commandModifier) : juce::ModifierKeys());
        target->itemDropped(details);
        EXPECT_FALSE(target->isDragHover());
        rig.settle();
        EXPECT_EQ(rig.unit.getFootswitch(d.from)[0], d.fromAfter);
        EXPECT_EQ(rig.unit.getFootswitch(d.to)[0], d.toAfter);
    }

    // A cell dropped on itself changes and sends nothing.
    rig.clearSent();
    auto* self = rig.switchCell(1);
    EXPECT_FALSE(self->isInterestedInDragSource({"BlockComponent", self, {}}));
    // Calls the drop directly although the cell has refused the drag, so the drop itself must also
    // cope with being its own source.
    self->itemDropped({"BlockComponent", self, {}});
    rig.settle();
    EXPECT_EQ(rig.writes(), 0);

    // The Looper from the block grid becomes Looper Control, emptying the
    // cell that had it.
    rig.setUnitSwitch(3, 183, 0, 0);
    rig.manager->startRequest(requestGetFootswitchGrid);
    rig.settle();
    auto* blockCell = rig.grid->getBlockCell(4);
    // The block grid knows the Looper as 169, while a footswitch holds Looper Control, 183. Switch
    // 4 holds 183 beforehand, so after the drop it must read 0 and switch 1 must read 183.
    blockCell->setBlockId(169);
    drag(blockCell, *rig.switchCell(0));
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[0], 183);
    EXPECT_EQ(rig.unit.getFootswitch(3)[0], 0);
    // Any other block goes in as it is.
    drag(rig.grid->getBlockCell(0), *rig.switchCell(3));
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(3)[0], rig.grid->getCellBlockId(0));
}

// What the grid does where a literal reading would lose or garble the user's
// switches.
TEST(FootswitchMends, AChangeDuringARunningSendStillReachesTheUnit)
{
    FootswitchRig rig;
    rig.open(false);
    rig.menus.choices = {110};
    rig.switchCell(1)->showContextMenu();
    // Let the write begin (cells disabled), then change another cell meanwhile.
    rig.tickUntil([&] { return rig.begun(requestSetFootswitchGrid); });
    ASSERT_TRUE(rig.manager->getRequest(requestSetFootswitchGrid).active);
    rig.switchCell(2)->setBlockId(112);
    // A second send during a running one is only marked as pending and goes out afterwards.
    // Without that mark, 112 would be lost when the fetch after the first write refreshed the
    // cells.
    rig.fs->sendGridToDevice();
    EXPECT_TRUE(rig.fs->isSendPending());
    rig.settle();
    EXPECT_FALSE(rig.fs->isSendPending());
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 110);
    EXPECT_EQ(rig.unit.getFootswitch(2)[0], 112) << "the last change reached the unit";
    EXPECT_EQ(rig.switchCell(2)->getBlockId(), 112) << "and the grid shows it";
    for (int i = 0; i < FootswitchGrid::cellCount; ++i)
        EXPECT_TRUE(rig.fs->getCell(i)->isEnabled());
}

// A locked cell displays the global function, so building its record from what the cell shows
// would replace 184 with 110. The edit on switch 2 forces a write of all records to prove this
// does not happen.
TEST(FootswitchMends, ALockedCellKeepsItsPresetFunctionAcrossASend)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 184, 110, 1, 1);
    rig.open(false);
    ASSERT_EQ(rig.switchCell(0)->getBlockId(), 110);
    rig.menus.choices = {112};
    rig.switchCell(1)->showContextMenu();
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 112);
    const auto kept = rig.unit.getFootswitch(0);
    EXPECT_EQ(kept[0], 184) << "not the shown global function";
    EXPECT_EQ(kept[1], 110);
    // Latching mode 1 in the low byte and momentary action 1 in the high byte make 1 + 256 = 257.
    EXPECT_EQ(kept[2], 1 | (1 << 8)) << "mode and per-preset action as they were";
    // Delete on the locked cell leaves the record as it is too.
    rig.switchCell(0)->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[0], 184);
    EXPECT_EQ(rig.switchCell(0)->getBlockId(), 110);
}

TEST(FootswitchMends, NeverMoreThanEightRecordsKeptOrSent)
{
    FootswitchRig rig;
    rig.open(true);
    juce::Array<FootswitchRecord> many;
    // Eleven records, three more than there are switches; k % 8 keeps their functions within 184
    // to 191.
    for (int k = 0; k < 11; ++k)
    {
        FootswitchRecord r;
        r.globalFunction = (uint16_t) (184 + k % 8);
        r.globalMode = 1;
        many.add(r);
    }
    rig.manager->fsGridRecords = many;
    // Code 123 makes the grid take over the manager's records, here without any traffic to the
    // unit.
    rig.deliver(123);
    EXPECT_EQ(rig.fs->getRecords().size(), 8);
    // With three records delivered, the first three are replaced and the other five stay, so a
    // short answer cannot shrink what is later sent.
    rig.manager->fsGridRecords.resize(3);
    rig.deliver(123);
    EXPECT_EQ(rig.fs->getRecords().size(), 8) << "fewer replace only that many";

    rig.clearSent();
    rig.fs->sendGridToDevice();
    EXPECT_EQ(rig.manager->getRequest(requestSetFootswitchGrid).fsRecords.size(), 8);
    rig.settle();
    const auto written = rig.lastWritten();
    EXPECT_EQ(written.count, 8);
    EXPECT_EQ(written.records.size(), 8u);
}

// Codes 120 and 122 each mark the start of a request and disable the cells. If the request stops
// without an answer, the grid must enable them again or the user could not edit any more.
TEST(FootswitchMends, ATimeOutEnablesTheCellsAgain)
{
    FootswitchRig rig;
    rig.open(false);
    for (int code : {120, 122})
    {
        rig.deliver(code);
        EXPECT_FALSE(rig.fs->getCell(0)->isEnabled()) << code;
        rig.deliver(requestStoppedCode);
        EXPECT_TRUE(rig.fs->getCell(0)->isEnabled()) << code;
    }
}

TEST(FootswitchCycle, CellsAreDisabledWhileTheUnitIsAskedAndNoMenuOpens)
{
    FootswitchRig rig;
    rig.open(false);
    rig.deliver(122);
    rig.switchCell(0)->showContextMenu();
    EXPECT_TRUE(rig.menus.menus.empty());
    // Code 121 ends a write: the cells come back, and the grid asks for the records so that it
    // shows what the unit really stored.
    rig.deliver(121);
    EXPECT_TRUE(rig.fs->getCell(0)->isEnabled());
    EXPECT_TRUE(rig.manager->getRequest(requestGetFootswitchGrid).active) << "the end of a write fetches";
    // Lets the fetch that was just started finish before the rig goes away.
    rig.settle();
}

TEST(FootswitchSkin, MissingSectionAndMissingSwitchStyleFallBack)
{
    // No section: everything 0, nothing built from the skin.
    {
        // Declared ahead of the grid that receives a pointer to its skin, so it is destroyed after
        // it.
        PaneSkin bare("");
        FootswitchRig rig;
        rig.connectUnit();
        Kr5FootswitchGrid grid(&bare.skin, &rig.depot, &rig.controls, false, rig.manager.get(), &rig.texts);
        grid.setTexts("t", "i");
        EXPECT_EQ(grid.getBounds(), juce::Rectangle<int>());
        EXPECT_EQ(grid.getTitleLabel(), nullptr);
        EXPECT_EQ(grid.getInfoEditor(), nullptr);
        EXPECT_EQ(grid.getGlobalButton(0)->getWidth(), 0);
        EXPECT_EQ(grid.getPresetModeSwitch(0), nullptr);
        // Without a section the block width is 0, and what remains of a cell is its margin on both
        // sides.
        EXPECT_EQ(grid.getCell(3)->getWidth(), 2 * FootswitchGrid::cellMargin);
    }

    // A section without "DipSwitchProperty": no mode switches.
    PaneSkin skin("<FootswitchGrid dlgBounds=\"1,2,300,200\"><Grid controlSpacingX=\"60\" controlSpacingY=\"50\" "
                  "blockWidth=\"20\" blockHeight=\"20\" globalBtn=\"b.png\"/>"
                  "<Widget name=\"title\" width=\"100\" height=\"20\" font=\"_s.stf\" fontSize=\"12\"/>"
                  "</FootswitchGrid>");
    for (bool global : {false, true})
    {
        SCOPED_TRACE(global ? "Global grid" : "Preset grid");
        FootswitchRig rig;
        rig.setUnitSwitch(0, 184, 110, 1);
        rig.setUnitSwitch(1, 185, 112, 0);
        rig.connectUnit();
        Kr5FootswitchGrid grid(&skin.skin, &rig.depot, &rig.controls, global, rig.manager.get(), &rig.texts);
        grid.setTexts("A TITLE", "info");
        EXPECT_EQ(grid.getBounds(), juce::Rectangle<int>(1, 2, 300, 200));
        ASSERT_NE(grid.getTitleLabel(), nullptr);
        EXPECT_EQ(grid.getTitleLabel()->getText(), "A TITLE");
        EXPECT_EQ(grid.getGlobalButton(0)->getWidth(), 10) << "the image's size";
        EXPECT_EQ(grid.getPresetModeSwitch(0), nullptr);
        EXPECT_EQ(grid.getGlobalModeSwitch(0), nullptr);
        rig.manager->startRequest(requestGetFootswitchGrid);
        rig.settle();
        // These grids are built by hand and are not the rig's own, so the lookup has to be told
        // which grid to search.
        const int i0 = rig.cellOfSwitch(0, &grid), i1 = rig.cellOfSwitch(1, &grid);
        if (! global)
        {
            // With no mode switch the label drops its second line, although the unit holds
            // latching for this switch.
            EXPECT_EQ(grid.getGlobalLabel(i0)->getText(), "(Global)");
            continue;
        }
        grid.getGlobalButton(i1)->triggerClick();
        pump();
        rig.settle();
        EXPECT_EQ(rig.unit.getFootswitch(1)[2] & 0xFF, 1) << "always latching without a switch";
    }
}

// Compares one pixel of the painted cell with the centre of the badge image. Switches 1 and 2 must
// show their number; the other two are compared with the second badge and must not match it.
TEST(FootswitchBadge, TheInstanceNumberIsDrawnOverTheIcon)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 116, 0, 0); // Chorus 1
    rig.setUnitSwitch(1, 117, 0, 0); // Chorus 2
    rig.setUnitSwitch(2, 184, 0, 0); // Scene 1: scenes carry no badge
    rig.setUnitSwitch(3, 114, 0, 0); // Multi-Delay: no number
    rig.open(false);

    const auto& look = rig.fs->getBlockLook();
    ASSERT_TRUE(look.overlay1.isValid());
    ASSERT_TRUE(look.overlay2.isValid());
    for (int s = 0; s < 4; ++s)
    {
        SCOPED_TRACE("switch " + juce::String(s + 1));
        auto* cell = rig.switchCell(s);
        const auto& badge = s == 0 ? look.overlay1 : look.overlay2;
        const auto shot = cell->createComponentSnapshot(cell->getLocalBounds(), true, 1.0f);
        // The badge is centred over the icon, rounded to the nearest pixel, and the last term
        // moves to its middle. With a block width of 20 and a badge 8 wide that is (int) (10 - 4 +
        // 0.5) + 4 = 10, plus the cell margin.
        const int x = FootswitchGrid::cellMargin +
                      (int) (rig.fs->getGeometry().blockWidth * 0.5 - badge.getWidth() * 0.5 + 0.5) +
                      badge.getWidth() / 2;
        const int y = 1 + badge.getHeight() / 2;
        const auto expected = badge.getPixelAt(badge.getWidth() / 2, badge.getHeight() / 2);
        const bool drawn = shot.getPixelAt(x, y) == expected;
        EXPECT_EQ(drawn, s < 2) << shot.getPixelAt(x, y).toString();
    }
}

// On the Global grid the lock does not stop a drag. The second word of the records changes, and
// the first, the per-preset function, must stay as it was.
TEST(FootswitchEdits, GlobalGridCellsSwapAndTakeBlocksThoughLocked)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 184, 110, 1);
    rig.setUnitSwitch(1, 185, 112, 0);
    rig.open(true);
    auto* first = rig.switchCell(0);
    auto* second = rig.switchCell(1);
    ASSERT_TRUE(first->isLocked());
    drag(first, *second);
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[1], 112);
    EXPECT_EQ(rig.unit.getFootswitch(1)[1], 110);
    EXPECT_EQ(rig.unit.getFootswitch(0)[0], 184) << "the per-preset functions stay";
    EXPECT_EQ(rig.unit.getFootswitch(1)[0], 185);

    drag(rig.grid->getBlockCell(1), *first);
    rig.settle();
    EXPECT_EQ(rig.unit.getFootswitch(0)[1], rig.grid->getCellBlockId(1));
}
