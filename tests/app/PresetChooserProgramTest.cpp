// The chooser and the paused layer with the command chain and the simulated
// unit: what the user picks is what reaches the unit.

#include "TargetRig.h"
#include "WindowRig.h"

#include "dialogs/PausedCommContent.h"
#include "dialogs/PresetListContent.h"
#include "midi/SysExFunctions.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace
{
// Dereferences the lookup without a null check, so the overlays must already hold a preset list.
PresetListContent& chooserOf(Kr5ContentComponent& content)
{
    return *content.getOverlays().get<PresetListContent>(OverlayId::presetList);
}

// Searches by id, not by position, and gives nullptr when no cell carries the id, which callers
// must check before they click.
ScrollableListCell* cellOf(PresetListContent& list, int id)
{
    for (auto* cell : list.getListControl().getCells())
        if (cell->getId() == id)
            return cell;
    return nullptr;
}

// A click on a cell as the mouse gives it: press, release, and the change
// messages that carry each to the list and the chooser (a person's press
// and release are never one message apart).
void click(juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at(4.0f, 4.0f);
    const auto now = juce::Time::getCurrentTime();
    // The dispatch loop after the press may delete the component, which would leave the reference
    // c dangling. The SafePointer turns null in that case, so the release is skipped.
    juce::Component::SafePointer<juce::Component> self(&c);
    c.mouseDown(juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c, now, at,
                                 now, 1, false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    // A choice made on the press may close the list and take its cells.
    if (self != nullptr)
        c.mouseUp(juce::MouseEvent(source, at, {}, 1.0f, 0, 0, 0, 0, &c, &c, now, at, now, 1, false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}
} // namespace

TEST(PresetChooserProgram, ShowPresetListAndARowClickChangeTheUnitsPreset)
{
    TargetRig rig;
    auto& unit = rig.requests.unit;
    // Adding 9 modulo 128 keeps the number within 0 to 127 and never gives the current preset: 125
    // becomes 6. The change the test waits for is therefore a real one.
    const int wanted = (unit.getCurrentPreset() + 9) % 128;
    ASSERT_TRUE(rig.target->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandId::showPresetList)));
    auto& list = chooserOf(rig.content);
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.getMode(), PresetListContent::choose);

    auto* cell = cellOf(list, wanted);
    ASSERT_NE(cell, nullptr);
    // The rig's clock has not moved since the list opened, so this click falls inside the guard
    // time and must leave no preset change request active.
    click(*cell);
    EXPECT_TRUE(list.isVisible()) << "a click as the list appears picks nothing";
    EXPECT_FALSE(rig.requests.manager->getRequest(requestChangePreset).active);

    // Moves the rig's own clock one millisecond past the guard, so no real waiting is needed
    // before the same cell accepts the click.
    rig.requests.clock.advance(PresetListContent::clickGuardMs + 1);
    click(*cell);
    // Ticks until the unit has the preset or the limit runs out. The wait decides nothing itself;
    // the expectation below it does.
    rig.requests.tickUntil([&] { return unit.getCurrentPreset() == wanted; }, 2000);
    EXPECT_EQ(unit.getCurrentPreset(), wanted);
    EXPECT_FALSE(list.isVisible()) << "an unpinned list closes on a choice";
}

TEST(PresetChooserProgram, SaveToNewNumberStoresTheEditBufferAtTheChosenLocation)
{
    TargetRig rig;
    auto& unit = rig.requests.unit;
    const int location = (unit.getCurrentPreset() + 5) % 128;
    const auto edited = unit.getEditBufferName();
    // Were the names equal already, the last check on the stored name would pass without anything
    // being written.
    ASSERT_NE(unit.getPresetName(location), edited);
    ASSERT_TRUE(rig.target->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandId::saveToNewPresetNumber)));
    auto& list = chooserOf(rig.content);
    // The save command opens the same list component as the preset list command does, only in
    // another mode, and here a click selects a row without acting on it.
    ASSERT_EQ(list.getMode(), PresetListContent::chooseTarget);
    rig.requests.clock.advance(PresetListContent::clickGuardMs + 1);

    auto* cell = cellOf(list, location);
    ASSERT_NE(cell, nullptr);
    click(*cell);
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << "a click only selects the target";
    EXPECT_TRUE(cell->isSelected());
    // What the Save button does with the selected row.
    juce::Array<ScrollableListCell*> selected;
    list.getListControl().getSelectedCells(selected);
    // chooseCell leaves its report pending, so deliverPendingReport has to follow before the
    // question can be counted.
    list.chooseCell(selected.getFirst(), PresetListContent::saveAction);
    list.deliverPendingReport();
    // No answer was queued for this question, so the recording dialogs reply OK and the store goes
    // ahead.
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u) << "the question before overwriting";
    rig.requests.tickUntil([&] { return unit.getPresetName(location) == edited; }, 3000);
    EXPECT_EQ(unit.getPresetName(location), edited);
    EXPECT_FALSE(list.isVisible());
}

TEST(PresetChooserProgram, ABankFileOpensThePickListAndAPickReachesTheEditBuffer)
{
    TargetRig rig;
    // The unit as the connect identified it: a dump is pasted only into its
    // own model.
    rig.requests.manager->firmware.model = (uint8_t) rig.requests.unit.getModel();
    const auto file = rig.home.child("two.syx");
    const auto data = presetDumpsOf(10, 2);
    ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
    EXPECT_EQ(rig.target->loadSysExFile(file, false), Kr5CommandTarget::LoadResult::loaded);
    auto& list = chooserOf(rig.content);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.getMode(), PresetListContent::chooseFileEntry);
    EXPECT_TRUE(list.isPinned());
    // The ids count the entries of the file from 0; they are not locations in the unit.
    ASSERT_EQ(list.getShownIds(), (juce::Array<int>{0, 1}));

    rig.requests.clock.advance(PresetListContent::clickGuardMs + 1);
    click(*cellOf(list, 1));
    // A second simulated unit supplies the name expected for entry 1, so the check does not lean
    // on the state of the rig's own unit.
    SimulatedUnit source({10, 6, 2, 7});
    rig.requests.tickUntil([&] { return rig.requests.unit.getEditBufferName() == source.getPresetName(1); }, 2000);
    EXPECT_EQ(rig.requests.unit.getEditBufferName(), source.getPresetName(1));
    EXPECT_TRUE(list.isVisible()) << "pinned: the next entry can be tried";
}

TEST(PresetChooserProgram, AClickOnThePausedLayerResumesAndTheUnitIsAskedForItsNames)
{
    WindowRig rig;
    rig.shell.shell->getCommandManager().setFirstCommandTarget(Kr5CommandTarget::getInstanceWithoutCreating());
    rig.connect();
    auto* layer = rig.window->getContent()->getOverlays().get<PausedCommContent>(OverlayId::pausedComm);
    rig.window->requestPauseToggle();
    rig.tickUntil([&] { return rig.engine->isPaused(); }, 100);
    ASSERT_TRUE(layer->isVisible());

    // Counted after the pause and before the click, so only name queries sent from here on can
    // raise the number.
    const int before = rig.sim->getUnit().getReceivedCount(SYSEX_QUERY_NAME_BY_NUM);
    click(*layer);
    // Waits for both the resume and the end of the name refresh, because the engine leaves its
    // pause before the names have all been asked for.
    rig.tickUntil([&] { return ! rig.engine->isPaused() && rig.ended(requestRefreshPresetNames); }, 3000);
    EXPECT_FALSE(rig.engine->isPaused());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(rig.ended(requestRefreshPresetNames));
    EXPECT_GT(rig.sim->getUnit().getReceivedCount(SYSEX_QUERY_NAME_BY_NUM), before);
}
