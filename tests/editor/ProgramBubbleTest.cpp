// The bubble a first connection shows while the unit's definitions are read
// (about 45 s) must leave what the user reads and clicks meanwhile in view.

#include "ConnectedProgram.h"
#include "editor/ControlUnitContent.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

TEST(WholeProgramConnected, TheReadingDefinitionsBubbleHidesNeitherPresetNorGridTabs)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto* content = program->window().getContent();
    auto* strip = content->getControlUnit();
    auto* grid = content->getGridUnit();

    // The bubble is read after the message loop has run for a moment, so that work posted by the
    // call is done.
    content->getEffectEditor()->showReadingDefinitionsBubble();
    PageTourDriver::pump(50);
    const auto& bubble = content->getBubble();
    ASSERT_TRUE(bubble.isVisible());
    const auto bubbleArea = bubble.getBoundsInParent();
    // An empty rectangle intersects nothing, so without this check the comparisons below would
    // pass for a bubble without a size.
    ASSERT_FALSE(bubbleArea.isEmpty());

    juce::Array<juce::Component*> needed{strip->getPresetNumberField(), strip->getPresetNameField()};
    // Tabs are numbered from 1, so tabCount itself is included.
    for (int tab = 1; tab <= GridUnitContent::tabCount; ++tab)
        needed.add(grid->getTab(tab));
    for (auto* c : needed)
    {
        ASSERT_NE(c, nullptr);
        // The bubble's bounds are in its parent's coordinates and these areas in the content's;
        // the two compare because the bubble lies directly in the content.
        const auto area = content->getLocalArea(c, c->getLocalBounds());
        EXPECT_FALSE(bubbleArea.intersects(area))
            << c->getName() << " " << area.toString() << " under the bubble " << bubbleArea.toString();
    }
    EXPECT_FALSE(bubbleArea.intersects(
        content->getLocalArea(&content->getProgressBar(), content->getProgressBar().getLocalBounds())))
        << "the read's progress";
}
