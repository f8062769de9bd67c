/*
 * Moves a splitter bar with made-up mouse events and checks where it lands and which codes it
 * reports. A press starts a drag, each step moves the bar within the window bounds, and the
 * release ends the drag and reports the move. setPosition and the double click instead place the
 * bar at a fraction of its travel, which is the window's length less the bar's own. A CodeLog
 * hears only what happens after it is attached.
 */
#include "widgets/QVSWindowSplitter.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A vertical bar 10 wide moving inside (100, 20, 300, 200) of a parent it
// has not been added to, so the dragger follows the event alone.
std::unique_ptr<QVSWindowSplitter> verticalBar()
{
    auto bar = std::make_unique<QVSWindowSplitter>();
    bar->setWindowBounds({100, 20, 300, 200});
    bar->setBounds(150, 20, 10, 200);
    bar->setDefaultPosition(0.5);
    return bar;
}

// A drag step: pressed at downAt, now at `at`, both in bar coordinates.
juce::MouseEvent dragTo(juce::Component& bar, juce::Point<int> at, juce::Point<int> downAt)
{
    // One time serves for press and drag. The closing arguments are a click count of 1 and true
    // for a mouse that has moved since the press.
    const auto time = juce::Time(1000);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &bar, &bar, time, downAt.toFloat(), time, 1, true);
}

struct CodeLog : TypedEventLog<QVSWindowSplitter::Event>
{
    explicit CodeLog(QVSWindowSplitter& bar) { bar.setEventCallback(recorder()); }
};

using Events = std::vector<QVSWindowSplitter::Event>;
} // namespace

TEST(QVSWindowSplitter, DragStaysInsideTheWindowAndReportsMovingThenMoved)
{
    auto bar = verticalBar();
    CodeLog codes(*bar);
    bar->mouseDown(mouseAt(*bar, {5, 50}));
    // The pointer went 45 - 5 = 40 to the right, so x goes from 150 to 190; the 40 downwards is
    // ignored.
    bar->mouseDrag(dragTo(*bar, {45, 90}, {5, 50}));
    EXPECT_EQ(bar->getBounds(), juce::Rectangle<int>(190, 20, 10, 200)) << "y stays on the window's top";
    EXPECT_EQ(codes.take(), Events{QVSWindowSplitter::eventMoving});
    bar->mouseDrag(dragTo(*bar, {-500, 50}, {5, 50}));
    EXPECT_EQ(bar->getX(), 100);
    bar->mouseDrag(dragTo(*bar, {900, 50}, {5, 50}));
    EXPECT_EQ(bar->getX(), 100 + 300 - 10);
    bar->mouseUp(mouseAt(*bar, {5, 50}));
    EXPECT_FALSE(bar->isDragging());
    // Two more drag steps came since the last take, yet only the release's code comes out.
    EXPECT_EQ(codes.take(), Events{QVSWindowSplitter::eventMoved});
    bar->mouseUp(mouseAt(*bar, {5, 50}));
    bar->mouseDrag(dragTo(*bar, {-500, 50}, {5, 50}));
    EXPECT_EQ(bar->getX(), 390) << "no drag without a press";
    EXPECT_TRUE(codes.take().empty());
}

TEST(QVSWindowSplitter, DoubleClickAndPositionsOutsideTheRangeGoToTheDefault)
{
    auto bar = verticalBar();
    CodeLog codes(*bar);
    struct Case
    {
        double position;
        int x;
    };
    // 290 px of travel: halves round to even.
    const Case cases[] = {{0.0, 100}, {1.0, 390}, {-0.1, 245}, {1.01, 245}, {0.25, 172}, {0.75, 318}};
    // 0.25 of the travel is 72.5 and goes down to 72, 0.75 is 217.5 and goes up to 218. Both
    // positions outside 0 to 1 use the default 0.5, which is 145 px and gives x 245.
    for (const auto& c : cases)
    {
        bar->setPosition(false, c.position);
        EXPECT_EQ(bar->getX(), c.x) << c.position;
        EXPECT_EQ(bar->getY(), 20);
    }
    EXPECT_TRUE(codes.take().empty());
    // The first argument asks for a report; the calls above passed false and stayed silent.
    bar->setPosition(true, 0.0);
    EXPECT_EQ(codes.take(), Events{QVSWindowSplitter::eventMoved});
    bar->mouseDown(mouseAt(*bar, {5, 5}, {}, 2));
    EXPECT_EQ(bar->getX(), 245);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(codes.take(), Events{QVSWindowSplitter::eventMoved});
    bar->setEnabled(false);
    // Disabling stops the mouse, not this call: the bar still moves to 100, and the double click
    // then leaves it there.
    bar->setPosition(false, 0.0);
    bar->mouseDown(mouseAt(*bar, {5, 5}, {}, 2));
    EXPECT_EQ(bar->getX(), 100) << "a disabled bar ignores the mouse";
}

TEST(QVSWindowSplitter, AHorizontalBarMovesUpAndDownOnly)
{
    QVSWindowSplitter bar;
    bar.setVertical(false);
    bar.setWindowBounds({0, 40, 500, 300});
    bar.setBounds(0, 100, 500, 8);
    bar.mouseDown(mouseAt(bar, {250, 4}));
    bar.mouseDrag(dragTo(bar, {10, 1000}, {250, 4}));
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 40 + 300 - 8, 500, 8));
    bar.setPosition(false, 0.5);
    // The travel is 300 - 8 = 292, and half of it is 146.
    EXPECT_EQ(bar.getY(), 40 + 146);
}
