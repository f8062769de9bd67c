// The footswitch page of the whole program against the simulated unit: what
// the unit's footswitch record says is what the Preset grid shows.

#include "ConnectedProgram.h"
#include "editor/FootswitchBlockComponent.h"
#include "editor/Kr5FootswitchGrid.h"
#include "widgets/QVSLabelComponent.h"

#include <gtest/gtest.h>

namespace
{
// Looks only at the direct children of the page, in their order, and returns the first footswitch
// grid. A page without one gives null, which the caller must check before using it.
Kr5FootswitchGrid* findFootswitchGrid(juce::Component& page)
{
    for (auto* child : page.getChildren())
        if (auto* grid = dynamic_cast<Kr5FootswitchGrid*>(child))
            return grid;
    return nullptr;
}

// Inverts the grid's cell-to-switch mapping by trying each cell, because a switch number need not
// equal its cell index. Returns -1 when no cell stands for the switch.
int cellOfSwitch(const FootswitchGrid& grid, int s)
{
    for (int i = 0; i < FootswitchGrid::cellCount; ++i)
        if (grid.switchOfCell(i) == s)
            return i;
    return -1;
}
} // namespace

TEST(WholeProgramConnected, APresetGridSwitchInGlobalModeShowsItsLabelsAndIsLocked)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& unit = program->unit();
    auto& driver = *program->driver;
    program->window().getContent()->closeAllOverlays();

    const struct
    {
        int s;
        uint16_t presetFunction, globalFunction;
        int globalMode;
        const char* label;
        // Also the expected visibility of the label: an unlocked cell must have an empty, hidden
        // one.
        bool locked;
    } switches[] = {{0, 184, 185, 1, "(Global)\n(Latching)", true},
                    {1, 186, 187, 2, "(Global)\n(Momentary)", true},
                    {2, 188, 0, 0, "", false}};
    // The records go into the unit before the page is opened, so whatever the page reads on
    // opening is already the new state.
    for (const auto& sw : switches)
        unit.setFootswitch(sw.s, {sw.presetFunction, sw.globalFunction, (uint16_t) sw.globalMode});

    PageTourDriver::Family footswitches;
    // There is no break, so a later family with block id 1 would replace an earlier one.
    for (const auto& f : PageTourDriver::families())
        if (f.blockId == 1)
            footswitches = f;
    ASSERT_NE(footswitches.layout, nullptr);
    ASSERT_TRUE(driver.open(footswitches));
    ASSERT_TRUE(driver.showTab(0)) << "the Preset page";
    auto* grid = findFootswitchGrid(*driver.page());
    ASSERT_NE(grid, nullptr);
    // The cells can be compared only after the running requests have ended and the message loop
    // has run a little longer.
    PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
    PageTourDriver::pump(50);

    for (const auto& sw : switches)
    {
        SCOPED_TRACE("switch " + juce::String(sw.s + 1));
        const int i = cellOfSwitch(*grid, sw.s);
        ASSERT_GE(i, 0);
        auto* cell = grid->getCell(i);
        EXPECT_EQ(cell->isLocked(), sw.locked);
        // A locked cell shows the global function: switch 0 expects 185, not 184. Switch 2 has
        // global mode 0 and keeps its preset function, 188.
        EXPECT_EQ(cell->getBlockId(), sw.locked ? sw.globalFunction : sw.presetFunction);
        EXPECT_EQ(grid->getGlobalLabel(i)->getText(), sw.label);
        EXPECT_EQ(grid->getGlobalLabel(i)->isVisible(), sw.locked);
    }
}

#include "PeerInput.h"
#include "editor/ControlUnitContent.h"

TEST(WholeProgramConnected, TapsOnTheTempoButtonSetTheUnitsTempo)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& unit = program->unit();
    program->window().getContent()->closeAllOverlays();
    auto* strip = program->window().getContent()->getControlUnit();
    auto* tap = strip->getButton("tempoButton");
    ASSERT_NE(tap, nullptr);
    PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);

    for (int gap : {250, 400})
    {
        SCOPED_TRACE(gap);
        PageTourDriver::pump(2100); // a new pair, whatever came before
        const auto start = juce::Time::getMillisecondCounter();
        ASSERT_TRUE(PeerInput::click(*tap));
        // The gap is measured from before the first click, so the time that click takes is part of
        // it. Pumping keeps messages flowing while waiting.
        while (juce::Time::getMillisecondCounter() < start + (juce::uint32) gap)
            PageTourDriver::pump(1);
        ASSERT_TRUE(PeerInput::click(*tap));
        PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
        // The tempo is 60000 divided by the gap in milliseconds, with a tenth as tolerance: 250
        // gives 240 plus or minus 24, 400 gives 150 plus or minus 15.
        EXPECT_NEAR(unit.getTempo(), 60000 / gap, 60000 / gap / 10);
    }
}
