// The effect page's X/Y switch: which user actions become which events.

#include "PaneSkin.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/XYToggleComponent.h"

#include <gtest/gtest.h>

namespace
{
// The switch fills the upper 16 px of the 72 by 32 control and the arrow the lower 16. The arrow
// is centred: (72 - 20) / 2 = 26. The tests below compare with these numbers, so a change here
// must be made there too.
const char* xySection =
    "<XYToggleControl controlWidth=\"72\" controlHeight=\"32\">"
    "<Widget name=\"XYToggle\" ctrlBounds=\"0,0,72,16\" imageOff=\"sw.png\" imageOn=\"sw.png\" positionBtnX=\"18\"/>"
    "<Widget name=\"XYToggleArrow\" positionX=\"26\" positionY=\"16\" width=\"20\" height=\"16\" font=\"_s.stf\" "
    "fontSize=\"10\"/></XYToggleControl>";

// Records the events in the order they arrive. The callback keeps this object's address, so the
// object must not move or go away while the component can still report.
struct Events
{
    void listenTo(XYToggleComponent& xy)
    {
        xy.setEventCallback([this](XYToggleComponent::Event event) { codes.add(event); });
    }
    juce::Array<int> codes;
};

// Makes a single click, not dragged, without a window. The same position serves as the current one
// and as the one where the button went down.
juce::MouseEvent press(juce::Component& c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, {20.0f, 5.0f}, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, now, {20.0f, 5.0f}, now, 1, false);
}

struct XYFixture : ::testing::Test
{
    XYFixture() { events.listenTo(xy); }

    // Everything posted so far reaches the owner.
    void deliver() { xy.deliverPendingEvent(); }

    // The handlers are called directly, so the framework's own listener calls do not happen and
    // the parent's mouseDown has to be called by hand. Events are posted and not reported at once;
    // without deliver() the codes would still be empty when a test reads them.
    void click(juce::Component& c, juce::ModifierKeys mods)
    {
        const auto e = press(c, mods);
        xy.mouseDown(e); // the component hears its children's presses
        c.mouseDown(e);
        c.mouseUp(e);
        deliver();
    }

    // Declared before the switch, which takes the skin's address: the skin is built first and
    // destroyed last.
    PaneSkin skin{xySection};
    XYToggleComponent xy{&skin.skin};
    Events events;
};
} // namespace

TEST_F(XYFixture, TheSkinGivesTheSizeTheSwitchAndTheArrow)
{
    EXPECT_EQ(xy.getControlWidth(), 72);
    EXPECT_EQ(xy.getControlHeight(), 32);
    ASSERT_NE(xy.getToggle(), nullptr);
    ASSERT_NE(xy.getArrowLabel(), nullptr);
    EXPECT_EQ(xy.getArrowLabel()->getText(), juce::String::charToString((juce::juce_wchar) 214));
    EXPECT_EQ(xy.getArrowLabel()->getBounds(), juce::Rectangle<int>(26, 16, 20, 16));

    // With no section in the skin the component must still construct, with no switch and no size.
    PaneSkin empty("");
    XYToggleComponent none(&empty.skin);
    EXPECT_EQ(none.getToggle(), nullptr);
    EXPECT_EQ(none.getControlWidth(), 0);
}

TEST_F(XYFixture, ARightClickOnTheSwitchAsksForTheMenuAndDoesNotSwitchIt)
{
    const bool before = xy.getToggle()->isOn();
    click(*xy.getToggle(), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(xy.getToggle()->isOn(), before);
    // Comparing the whole list also shows that no toggle event came along with the menu event.
    EXPECT_EQ(events.codes, juce::Array<int>({XYToggleComponent::eventMenu}));
}

TEST_F(XYFixture, ALeftClickSwitchesAndIsReportedOnce)
{
    const bool before = xy.getToggle()->isOn();
    click(*xy.getToggle(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_NE(xy.getToggle()->isOn(), before);
    EXPECT_EQ(events.codes, juce::Array<int>({XYToggleComponent::eventToggled}));
}

TEST_F(XYFixture, AClickOnTheArrowAsksForTheMenu)
{
    click(*xy.getArrowLabel(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    // Just the last code is judged; what the click reports before it is left open.
    EXPECT_EQ(events.codes.getLast(), XYToggleComponent::eventMenu);
}

TEST_F(XYFixture, ReturnAsksForTheMenuAndTravelsOnButNotWhileDisabled)
{
    // False tells the framework that the key was not used, so it goes on to the parents although
    // the menu was asked for.
    EXPECT_FALSE(xy.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    deliver();
    EXPECT_EQ(events.codes, juce::Array<int>({XYToggleComponent::eventMenu}));

    // A JUCE component counts as enabled when its parents are too, so disabling the page disables
    // the switch without touching it. The page does not own the switch, which remains the
    // fixture's.
    juce::Component page;
    page.addAndMakeVisible(xy);
    page.setEnabled(false);
    EXPECT_FALSE(xy.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    deliver();
    // Still the one event from the first half, so the second key press reported nothing.
    EXPECT_EQ(events.codes.size(), 1);
    EXPECT_FALSE(xy.getToggle()->getOptions().alphaFollowsEnabled) << "the switch keeps full strength";
}

TEST_F(XYFixture, OnlyFocusFromAClickOrTheTabKeyIsReported)
{
    // This cause stands for focus set by code, which must not look like a user's action.
    xy.focusGained(juce::Component::focusChangedDirectly);
    deliver();
    EXPECT_TRUE(events.codes.isEmpty());
    xy.focusGained(juce::Component::focusChangedByTabKey);
    deliver();
    EXPECT_EQ(events.codes, juce::Array<int>({XYToggleComponent::eventFocused}));
}

TEST_F(XYFixture, ZoomReachesBothChildren)
{
    xy.setBounds(70, 43, 72, 32);
    xy.setScaleFactor(2.0);
    // The factor is set first and then applied. The design bounds stay at the unscaled 72 by 32
    // while both children take the factor 2.
    xy.applyScale(false);
    EXPECT_DOUBLE_EQ(xy.getToggle()->getScaleFactor(), 2.0);
    EXPECT_DOUBLE_EQ(xy.getArrowLabel()->getScaleFactor(), 2.0);
    EXPECT_EQ(xy.getDesignBounds(), juce::Rectangle<int>(70, 43, 72, 32));
}
