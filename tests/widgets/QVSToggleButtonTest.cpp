/*
 * Builds toggles and a check box off screen, calls their mouse, key and setter methods directly
 * and checks the state they end in. EventLog collects the codes a toggle reports, and take() hands
 * over what came since the last take, so a check sees the steps right before it. Each test makes
 * its own widgets, but the steps inside a test build on one another and cannot be reordered
 * freely. Where one rule has several cases, a table lists the inputs with their expected results.
 */
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSToggleButton.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The final true clears the pixels to transparent; the checks below depend on the image's size,
// not on its content.
juce::Image imageOf(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}
} // namespace

TEST(QVSToggleButton, TakesItsSizeAndButtonRectangleFromTheImagesWhenNotGiven)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        juce::Image off, on;
        juce::Rectangle<int> expectedBounds, expectedButton;
    };
    // The button rectangle starts at (5, 7) and takes its size from the off image, else from the
    // on image, else from the toggle. Bounds with a zero side are replaced as a whole: width 0
    // with a 60 x 30 off image gives 60 x 30, and the height of 40 is dropped. The last row has no
    // off image, so its bounds become empty although the on image still sizes the button.
    const Case cases[] = {
        {{0, 0, 0, 40}, imageOf(60, 30), imageOf(42, 56), {0, 0, 60, 30}, {5, 7, 60, 30}},
        {{3, 4, 80, 20}, imageOf(60, 30), {}, {3, 4, 80, 20}, {5, 7, 60, 30}},
        {{3, 4, 80, 20}, {}, imageOf(42, 56), {3, 4, 80, 20}, {5, 7, 42, 56}},
        {{3, 4, 80, 20}, {}, {}, {3, 4, 80, 20}, {5, 7, 80, 20}},
        {{0, 0, 10, 0}, {}, imageOf(42, 56), {}, {5, 7, 42, 56}},
    };
    for (const auto& c : cases)
    {
        QVSToggleButton toggle(c.bounds, 5, 7, c.off, c.on);
        EXPECT_EQ(toggle.getBounds(), c.expectedBounds) << c.bounds.toString();
        EXPECT_EQ(toggle.getLook().buttonRect, c.expectedButton) << c.bounds.toString();
        EXPECT_EQ(toggle.getName(), "QVSToggleButton");
    }
}

TEST(QVSToggleButton, LabelAreaOfZeroSizeStandsForTheToggleAndTheFontIsKeptWithoutOne)
{
    QVSToggleButton toggle({0, 0, 80, 20}, 0, 0, {}, {});
    const juce::Font bold(9.0f, juce::Font::bold);
    toggle.setLabel({10, 4, 0, 0}, 33, &bold, 0xFF102030, "Drive", 11.0f);
    // Width and height are filled in separately: 0 x 0 becomes the toggle's 80 x 20, while 30 x 0
    // further down becomes 30 x 20. The area's own position is kept.
    EXPECT_EQ(toggle.getLook().labels[0].area, juce::Rectangle<int>(10, 4, 80, 20));
    EXPECT_TRUE(toggle.getLook().labels[0].font.isBold());
    // A null font leaves the one from the first call in place, so this step needs the bold font
    // set before it.
    toggle.setLabel({10, 4, 30, 0}, 33, nullptr, 0xFF102030, "Drive", 11.0f);
    EXPECT_EQ(toggle.getLook().labels[0].area, juce::Rectangle<int>(10, 4, 30, 20));
    EXPECT_TRUE(toggle.getLook().labels[0].font.isBold());
    EXPECT_EQ(toggle.getLook().labels[0].text, "Drive");
    EXPECT_EQ(toggle.getLook().labels[0].justification, 33);
}

TEST(QVSToggleButton, InvertedSwitchShowsOnForZeroAndReadsBackZero)
{
    QVSToggleButton toggle({0, 0, 10, 10}, 0, 0, {}, {});
    toggle.options().inverted = true;
    toggle.setValue(0, 0, {});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggle.getValue(), 0);
    // Any non-zero value counts as the other state, so with inversion 5 shows off and reads back
    // as 1, not as 5.
    toggle.setValue(5, 0, {});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggle.getValue(), 1);
}

TEST(QVSToggleButton, KeysActOnlyWhereTheirFlagsAndTheStateAllow)
{
    struct Case
    {
        const char* what;
        bool styled, startOn;
        juce::KeyPress key;
        bool consumed, onAfter;
    };
    const juce::KeyPress space(juce::KeyPress::spaceKey), enter(juce::KeyPress::returnKey);
    const juce::KeyPress up(juce::KeyPress::upKey), down(juce::KeyPress::downKey);
    // Space works only without styled keys. With them Return flips either way, while up can only
    // switch on and down only switch off. An arrow that asks for the state already held is not
    // consumed, so the key can travel on to the parent component.
    const Case cases[] = {
        {"space on a plain switch", false, false, space, true, true},
        {"space on a styled switch", true, false, space, false, false},
        {"Return", true, false, enter, true, true},
        {"Return while on", true, true, enter, true, false},
        {"up while off", true, false, up, true, true},
        {"up while on", true, true, up, false, true},
        {"down while on", true, true, down, true, false},
        {"down while off", true, false, down, false, false},
        {"another key", true, false, juce::KeyPress('x'), false, false},
    };
    for (const auto& c : cases)
    {
        QVSToggleButton toggle({0, 0, 10, 10}, 0, 0, {}, {});
        EventLog events(toggle);
        if (c.styled)
            toggle.useStyledKeys();
        // Has to be silent: the log is not emptied before the key press, so a code from here would
        // spoil the comparison at the end of the row.
        toggle.setOn(c.startOn);
        EXPECT_EQ(toggle.keyPressed(c.key), c.consumed) << c.what;
        EXPECT_EQ(toggle.isOn(), c.onAfter) << c.what;
        EXPECT_EQ(events.take(), c.consumed ? std::vector<int>{2} : std::vector<int>{}) << c.what;
    }
}

namespace
{
const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
// A double click with Alt held counts as an ordinary press and flips the switch.
const auto leftAlt = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
} // namespace

TEST(QVSToggleButton, ADoubleClickFlipsOnceThenPostsTheCaptionEventUnlessOtherKeysAreHeld)
{
    // The 20 x 20 images make the button cover only the left part of the toggle: (5, 5) hits it,
    // (50, 5) lies inside the toggle but beside the button.
    QVSToggleButton toggle({0, 0, 80, 20}, 0, 0, imageOf(20, 20), imageOf(20, 20));
    EventLog events(toggle);
    // The last argument is the click count. A double click arrives as two presses, counted 1 and
    // 2: the first flips and reports 2, the second reports 9 and leaves the switch on.
    toggle.mouseDown(mouseAt(toggle, {5, 5}, left, 1));
    EXPECT_EQ(events.take(), std::vector<int>{2});
    toggle.mouseDown(mouseAt(toggle, {5, 5}, left, 2));
    EXPECT_EQ(events.take(), std::vector<int>{9});
    EXPECT_TRUE(toggle.isOn());
    toggle.mouseDown(mouseAt(toggle, {5, 5}, leftAlt, 2));
    EXPECT_EQ(events.take(), std::vector<int>{2});
    EXPECT_FALSE(toggle.isOn());
    toggle.mouseDown(mouseAt(toggle, {50, 5}, left, 1));
    EXPECT_TRUE(events.take().empty()) << "outside the button rectangle";
    EXPECT_FALSE(toggle.isOn());
}

TEST(QVSToggleButton, PopupClicksOpenTheModifierEditorOnlyOnAnAssignableToggle)
{
    QVSToggleButton toggle({0, 0, 80, 20}, 0, 0, imageOf(20, 20), {});
    EventLog events(toggle);
    // Until the toggle is assignable, a right click neither reports nor flips.
    toggle.mouseDown(mouseAt(toggle, {5, 5}, rightButton));
    EXPECT_TRUE(events.take().empty());
    EXPECT_FALSE(toggle.isOn());
    toggle.setModifierAssignable(true);
    toggle.mouseDown(mouseAt(toggle, {5, 5}, rightButton));
    EXPECT_EQ(events.take(), std::vector<int>{3});
    // The M key reports the same code 3 as the popup click.
    EXPECT_TRUE(toggle.keyPressed(juce::KeyPress('M', {}, 'M')));
    EXPECT_EQ(events.take(), std::vector<int>{3});
}

TEST(QVSToggleButton, TheButtonFilterAndANonClickableToggleLeaveTheStateAlone)
{
    QVSToggleButton toggle({0, 0, 80, 20}, 0, 0, imageOf(20, 20), imageOf(20, 20));
    EventLog events(toggle);
    toggle.options().rightClickActs = false;
    toggle.mouseDown(mouseAt(toggle, {5, 5}, rightButton));
    // The filter applies before the pressed state is set, unlike the non-clickable case below,
    // where the press still shows.
    EXPECT_FALSE(toggle.isPressed()) << "a right click does not count at all";
    toggle.options().rightClickActs = true;
    toggle.options().leftClickActs = false;
    toggle.mouseDown(mouseAt(toggle, {5, 5}, left));
    EXPECT_FALSE(toggle.isPressed());
    // Both filters are open again, so what follows depends on setClickable alone.
    toggle.options().leftClickActs = true;

    toggle.setClickable(false);
    toggle.setModifierAssignable(true);
    toggle.mouseDown(mouseAt(toggle, {5, 5}, left));
    EXPECT_TRUE(toggle.isPressed());
    EXPECT_FALSE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(toggle.keyPressed(juce::KeyPress('m', {}, 'm')));
    EXPECT_TRUE(events.take().empty());
    EXPECT_FALSE(toggle.isOn());
    // The cause of the focus decides: a mouse click reports 1, focus given directly reports
    // nothing.
    toggle.focusGained(juce::Component::focusChangedByMouseClick);
    EXPECT_EQ(events.take(), std::vector<int>{1});
    toggle.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(events.take().empty());

    // Made clickable again so that the refusals below can only come from being disabled.
    toggle.setClickable(true);
    toggle.setEnabled(false);
    EXPECT_FLOAT_EQ(toggle.getAlpha(), 0.6f);
    toggle.mouseDown(mouseAt(toggle, {5, 5}, left));
    EXPECT_FALSE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(toggle.isOn());
}

TEST(QVSCheckBox, FitsItsWidthToTheTickBoxAndTheCaption)
{
    QVSCheckBox box("Show tips");
    box.setBounds(3, 4, 200, 22);
    box.look().fontSize = 10;
    // Measured here instead of written as a number, because text width depends on the platform's
    // default font. Part pixels round up so the caption is not cut.
    const auto caption = (int) std::ceil(juce::Font().withHeight(10.0f).getStringWidthFloat("Show tips"));
    box.fitWidthToText();
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(3, 4, 11 + caption + 8, 22));
    box.setButtonText({});
    box.fitWidthToText();
    // An empty caption leaves the fixed parts: 11 + 0 + 8 = 19.
    EXPECT_EQ(box.getWidth(), 19);
}
