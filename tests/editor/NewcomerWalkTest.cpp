// A newcomer's first minutes in the whole program against the simulated unit,
// one step after another as a user takes them: clicks, keys and the wheel
// arrive through the window's peer with the window's own timer running (and
// sleeping when idle), and after each step the unit holds exactly what the
// step meant to change.

#include "ConnectedProgram.h"
#include "PeerInput.h"
#include "editor/ControlUnitContent.h"
#include "midi/SysExFunctions.h"
#include "midi/MidiProcessing.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
using MK = juce::ModifierKeys;

QVSRotaryKnob* firstKnob(EffectEditorContent& page)
{
    for (auto* c : page.getView().getWidgets())
        if (auto* k = dynamic_cast<QVSRotaryKnob*>(c); k != nullptr && k->isShowing() && k->isEnabled())
            return k;
    return nullptr;
}

void wheel(juce::Component& over, float deltaY)
{
    auto* peer = over.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::MouseWheelDetails details{};
    details.deltaY = deltaY;
    const auto at = peer->globalToLocal(over.getScreenBounds().getCentre().toFloat());
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(),
                           details);
    PeerInput::pump(20);
}

} // namespace

TEST(WholeProgramConnected, ANewcomersWalkChangesTheUnitOnlyAsEachStepMeans)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& unit = program->unit();
    auto& driver = *program->driver;
    auto* grid = driver.grid();
    auto& window = program->window();
    window.getContent()->closeAllOverlays();
    grid->showEffectsTab();
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    ConnectedProgram::focusWindow(window);
    // As a user who switched the wheel on in the preferences.
    auto* settings = Kr5GlobalConfiguration::getInstance();
    const auto scrolling = settings->mouseScrolling;
    settings->mouseScrolling = 1; // the wheel on, as that user has it

    int cell = -1;
    for (int c = 0; c < GridUnitContent::columns && cell < 0; ++c)
        if (grid->getCellBlockId(c) != 0)
            cell = c;
    ASSERT_GE(cell, 0);
    const int block = grid->getCellBlockId(cell);

    // A click on a block and Down: the grid moves, the unit hears nothing.
    ASSERT_TRUE(PeerInput::click(*grid->getBlockCell(cell)));
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    ASSERT_EQ(driver.page()->getCurrentBlockId(), block);
    int writes = ConnectedProgram::parameterWrites(unit);
    PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_EQ(ConnectedProgram::parameterWrites(unit), writes) << "Down after a click on a block";
    PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::upKey));
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    PageTourDriver::waitFor([&] { return driver.page()->getCurrentBlockId() == block; }, 3000);
    ASSERT_EQ(driver.page()->getCurrentBlockId(), block) << "Up came back to the block";

    // Up on a focused knob steps the unit's value up from where it was; the
    // window's tick may have been asleep when the key came.
    auto* knob = firstKnob(*driver.page());
    ASSERT_NE(knob, nullptr);
    const int parameter = knob->getParameterId();
    knob->grabKeyboardFocus();
    ASSERT_TRUE(PageTourDriver::waitFor([&] { return knob->hasKeyboardFocus(true); }, 2000));
    PageTourDriver::pump(300);
    const int start = unit.getParamValue(block, parameter);
    writes = ConnectedProgram::parameterWrites(unit);
    PeerInput::press(*knob, juce::KeyPress(juce::KeyPress::upKey));
    PageTourDriver::waitFor([&] { return ConnectedProgram::parameterWrites(unit) > writes; }, 2000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    const int afterUp = unit.getParamValue(block, parameter);
    EXPECT_GT(ConnectedProgram::parameterWrites(unit), writes) << "the key reached the unit";
    if (start < 65535)
    {
        EXPECT_GT(afterUp, start) << "Up steps up, never jumps to 0";
    }
    PeerInput::press(*knob, juce::KeyPress(juce::KeyPress::downKey));
    PageTourDriver::waitFor([&] { return unit.getParamValue(block, parameter) != afterUp; }, 2000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_LT(unit.getParamValue(block, parameter), afterUp) << "Down steps down";

    // A wheel notch over the knob is one step (the wheel was switched on in
    // the preferences before the page was built).
    const int beforeWheel = unit.getParamValue(block, parameter);
    wheel(*knob, 0.25f);
    PageTourDriver::waitFor([&] { return (int) unit.getParamValue(block, parameter) != beforeWheel; }, 2000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_NE((int) unit.getParamValue(block, parameter), beforeWheel) << "a wheel notch turned the knob";

    // Bypass by double-click, back by Space, and by the menu: the unit holds
    // each in the current scene.
    const bool engaged = unit.isEngaged(block);
    ASSERT_TRUE(PeerInput::doubleClick(*grid->getBlockCell(cell)));
    PageTourDriver::waitFor([&] { return unit.isEngaged(block) != engaged; }, 3000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_NE(unit.isEngaged(block), engaged) << "double-click";
    grid->getBlockCell(cell)->grabKeyboardFocus();
    PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::spaceKey));
    PageTourDriver::waitFor([&] { return unit.isEngaged(block) == engaged; }, 3000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_EQ(unit.isEngaged(block), engaged) << "Space";
    juce::ApplicationCommandTarget::InvocationInfo info(CommandId::bypassEngageBlock);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    program->rig->shell->getCommandManager().invoke(info, false);
    PageTourDriver::waitFor([&] { return unit.isEngaged(block) != engaged; }, 3000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_NE(unit.isEngaged(block), engaged) << "Block menu";
    program->rig->shell->getCommandManager().invoke(info, false);
    PageTourDriver::waitFor([&] { return unit.isEngaged(block) == engaged; }, 3000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));

    // A typed preset number goes there, and nothing else opens.
    auto* strip = window.getContent()->getControlUnit();
    ASSERT_NE(strip, nullptr);
    ConnectedProgram::focusWindow(window);
    PeerInput::press(*grid, juce::KeyPress('G', MK::commandModifier, 0));
    ASSERT_NE(dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()), nullptr);
    for (auto c : juce::String("B3"))
        PeerInput::press(*grid, juce::KeyPress((int) c, 0, c));
    PeerInput::press(*grid, juce::KeyPress(juce::KeyPress::returnKey));
    PageTourDriver::waitFor([&] { return unit.getCurrentPreset() == 10; }, 5000);
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    EXPECT_EQ(unit.getCurrentPreset(), 10) << "B3";
    auto& overlays = window.getContent()->getOverlays();
    EXPECT_FALSE(overlays.isShowing(OverlayId::presetList));

    // Ctrl+B opens the name prompt, Escape leaves it, and the unit kept its
    // preset.
    for (int c = 0; c < GridUnitContent::cellCount; ++c)
        if (grid->getCellBlockId(c) != 0)
        {
            ASSERT_TRUE(PeerInput::click(*grid->getBlockCell(c)));
            break;
        }
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    PeerInput::press(*grid, juce::KeyPress('B', MK::commandModifier, 0));
    PageTourDriver::waitFor([&] { return overlays.isShowing(OverlayId::blockLibraryName); }, 2000);
    EXPECT_TRUE(overlays.isShowing(OverlayId::blockLibraryName));
    PeerInput::press(window, juce::KeyPress(juce::KeyPress::escapeKey));
    PageTourDriver::waitFor([&] { return ! overlays.isShowing(OverlayId::blockLibraryName); }, 2000);
    EXPECT_FALSE(overlays.isShowing(OverlayId::blockLibraryName));
    EXPECT_EQ(unit.getCurrentPreset(), 10);

    // Pause and resume by the key: the link stops and comes back.
    auto* engine = MidiProcessing::getInstance();
    PeerInput::press(window, juce::KeyPress(juce::KeyPress::F8Key));
    PageTourDriver::waitFor([&] { return engine->isPaused(); }, 3000);
    EXPECT_TRUE(engine->isPaused()) << "F8 paused";
    PeerInput::press(window, juce::KeyPress(juce::KeyPress::F8Key));
    PageTourDriver::waitFor([&] { return ! engine->isPaused(); }, 3000);
    EXPECT_FALSE(engine->isPaused()) << "F8 resumed";
    ASSERT_TRUE(ConnectedProgram::settled(*grid));
    // Put back for the tests that share this program.
    settings->mouseScrolling = scrolling;
}
