// A small window keeps every overlay whole: at the smallest size the window
// allows, and at any shape a window manager gives it from there, each
// overlay over the content (its buttons, fields and status line) lies inside
// the window, where a user can reach it.

#include "NewcomerRig.h"

#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

namespace
{
// Every control a user clicks or types into, showing, under the overlay.
void collectControls(juce::Component& c, juce::Array<juce::Component*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::TextEditor*>(child) != nullptr ||
            dynamic_cast<juce::ComboBox*>(child) != nullptr || dynamic_cast<juce::Slider*>(child) != nullptr)
            out.add(child);
        collectControls(*child, out);
    }
}
} // namespace

TEST(OverlayFit, AtTheSmallestWindowAndAnyShapeFromThereEveryOverlayLiesInsideTheWindow)
{
    NewcomerRig rig;
    auto* constrainer = rig.window->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    const int minW = constrainer->getMinimumWidth(), minH = constrainer->getMinimumHeight();
    // The newcomer's 800 by 500 is an allowed size.
    EXPECT_LE(minW, 800);
    EXPECT_LE(minH, 500);
    const juce::Rectangle<int> sizes[] = {{minW, minH}, {800, 500}, {1026, minH}, {minW, 675}};
    const OverlayId ids[] = {OverlayId::preferences,    OverlayId::tuner,          OverlayId::blockLibraryName,
                             OverlayId::bankManager,    OverlayId::browserChooser, OverlayId::sequencer,
                             OverlayId::modifierEditor, OverlayId::presetList};
    auto& host = rig.content->getOverlays();
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.toString());
        // As a window manager sizes it: no edge of ours dragged.
        rig.window->setSize(size.getWidth(), size.getHeight());
        rig.settle();
        ASSERT_EQ(rig.window->getBounds().getWidth(), size.getWidth());
        ASSERT_EQ(rig.window->getBounds().getHeight(), size.getHeight());
        const auto inside = rig.window->getScreenBounds().getIntersection(rig.content->getScreenBounds());
        for (const auto id : ids)
        {
            SCOPED_TRACE((int) id);
            host.show(id);
            rig.settle();
            auto* overlay = host.find(id);
            ASSERT_NE(overlay, nullptr);
            ASSERT_TRUE(overlay->isShowing());
            // Within the rounding of a scaled edge.
            EXPECT_TRUE(inside.expanded(1).contains(overlay->getScreenBounds()))
                << overlay->getScreenBounds().toString() << " in " << inside.toString();
            // Still large enough to read and hit: at least 70 % of the design.
            EXPECT_GE(overlay->getScreenBounds().getHeight(), overlay->getHeight() * 0.69);
            juce::Array<juce::Component*> controls;
            collectControls(*overlay, controls);
            EXPECT_FALSE(controls.isEmpty());
            for (auto* control : controls)
                EXPECT_TRUE(inside.contains(control->getScreenBounds()))
                    << control->getName() << " at " << control->getScreenBounds().toString();
            host.closeAll();
            rig.settle();
        }
    }
}
