// Bypass and engage as a user does it in the running program, against the
// simulated unit: a double-click on the block's cell, Space, the Block menu's
// "Bypass/Engage" and the all-scenes keys. After each, the unit holds the new
// state and the cell draws it.

#include "ConnectedProgram.h"
#include "PeerInput.h"
#include "ui/CommandIds.h"

#include "ScreenGrab.h"

#include <gtest/gtest.h>

namespace
{
// Performs the user's gestures on the connected program. Each gesture ends in settle(), so a test
// can compare the unit and the cell as soon as the call returns.
struct BypassWalk
{
    explicit BypassWalk(ConnectedProgram& p) : program(p) {}

    juce::ComponentPeer* peer() const { return program.window().getPeer(); }
    GridUnitContent& grid() const { return *program.driver->grid(); }

    // Mouse events as the window system hands them to the window.
    void click(juce::Component& c, int clicks)
    {
        EXPECT_TRUE(clicks == 2 ? PeerInput::doubleClick(c) : PeerInput::click(c));
        settle();
    }

    void press(const juce::KeyPress& key)
    {
        // The peer passes the key to whichever component has the keyboard focus, so the caller
        // must have focused the cell first.
        peer()->handleKeyPress(key);
        settle();
    }

    void fromMenu(int command)
    {
        juce::ApplicationCommandTarget::InvocationInfo info(command);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        // The false asks for a synchronous call: the command has run by the time settle() starts
        // looking for requests.
        program.rig->shell->getCommandManager().invoke(info, false);
        settle();
    }

    static void settle()
    {
        // The first pump lets queued messages run, since a gesture may not have started its
        // request yet and the wait would end at once. The second lets what the finished request
        // posted reach the cell.
        PageTourDriver::pump(30);
        PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
        PageTourDriver::pump(30);
    }

    static juce::Image look(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds()); }

    ConnectedProgram& program;
};
} // namespace

TEST(WholeProgramConnected, DoubleClickSpaceAndTheBlockMenuBypassAndEngageTheBlockOnTheUnit)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    BypassWalk walk(*program);
    auto& unit = program->unit();
    auto& grid = walk.grid();
    grid.showEffectsTab();

    // A block of the preset engaged in every scene.
    int index = -1;
    // Stops at the first match. An empty cell has id 0, so its scene loop never starts; a block
    // bypassed in one scene drops out there. If nothing fits, index stays -1 and the assertion
    // below ends the test before the cell is used.
    for (int i = 0; i < GridUnitContent::cellCount && index < 0; ++i)
    {
        const auto b = grid.getCellBlockId(i);
        bool everywhere = b != 0;
        for (int s = 0; s < 8 && everywhere; ++s)
            everywhere = unit.isEngaged(b, s);
        if (everywhere && b != 133)
            index = i;
    }
    ASSERT_GE(index, 0);
    auto* cell = grid.getBlockCell(index);
    const auto block = grid.getCellBlockId(index);
    const int scene = unit.getCurrentScene();
    // The block is selected first, because the menu command used later carries a command id and no
    // block.
    walk.click(*cell, 1);
    ASSERT_EQ(grid.getSelectedBlockId(), block);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool engagedAfter;
    };
    // The order matters: each step starts from the state the previous one left, so bypass and
    // engage alternate and the block ends engaged.
    const Step steps[] = {
        {"double-click an engaged block", [&] { walk.click(*cell, 2); }, false},
        {"double-click a bypassed block", [&] { walk.click(*cell, 2); }, true},
        {"Space on an engaged block",
         [&]
         {
             // Space goes to the focused component. The next step presses it again without asking
             // for focus, so it relies on this call.
             cell->grabKeyboardFocus();
             walk.press(juce::KeyPress(' ', 0, ' '));
         },
         false},
        {"Space on a bypassed block", [&] { walk.press(juce::KeyPress(' ', 0, ' ')); }, true},
        {"Block > Bypass/Engage on an engaged block", [&] { walk.fromMenu(CommandId::bypassEngageBlock); }, false},
        {"Block > Bypass/Engage on a bypassed block", [&] { walk.fromMenu(CommandId::bypassEngageBlock); }, true},
    };
    for (const auto& s : steps)
    {
        // Taken before the action, so that an unchanged cell is caught even when its engaged flag
        // is right.
        const auto before = BypassWalk::look(*cell);
        s.act();
        EXPECT_EQ(unit.isEngaged(block, scene), s.engagedAfter) << s.what;
        EXPECT_EQ(cell->isEngaged(), s.engagedAfter) << s.what;
        EXPECT_FALSE(samePixels(before, BypassWalk::look(*cell))) << s.what << ": the cell looks the same";
        // The block began engaged in all eight scenes, so a step that wrote to a scene other than
        // the current one shows up here.
        for (int other = 0; other < 8; ++other)
            EXPECT_TRUE(other == scene || unit.isEngaged(block, other)) << s.what << ": scene " << other;
    }

    // In every scene, and back, with the keys of the Block menu's "All Scenes".
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // The menu steps did not need the focus, so it is requested again before the keys.
    cell->grabKeyboardFocus();
    walk.press(juce::KeyPress(' ', juce::ModifierKeys(command | shift), ' '));
    for (int s = 0; s < 8; ++s)
        EXPECT_FALSE(unit.isEngaged(block, s)) << "bypassed in scene " << s;
    EXPECT_FALSE(cell->isEngaged());
    EXPECT_EQ(unit.getCurrentScene(), scene) << "back in the scene the user was in";
    walk.press(juce::KeyPress(' ', juce::ModifierKeys(shift), ' '));
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(unit.isEngaged(block, s)) << "engaged in scene " << s;
    EXPECT_TRUE(cell->isEngaged());
}
