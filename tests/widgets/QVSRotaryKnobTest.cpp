/*
 * Exercises a rotary knob without a window: device values, mouse, wheel and keys go in, and the
 * pointer angle, the value, the text and the posted event codes come out. Two style builders
 * supply a plain knob and one with a value field and Global Mix pictures. The angle runs from -2.4
 * to 2.4 radians and is the shared state behind both directions, since device positions and drags
 * set it and the value is read from it. Events are collected by a log attached to the knob, and
 * some tests must run the message loop before reading it. Text from the device also decides
 * whether the knob is enabled.
 */
#include "widgets/QVSRotaryKnob.h"

#include "skin/ControlStyles.h"
#include "widgets/QVSDrawableButton.h"

#include "WidgetTestSupport.h"

#include "../RepaintCounter.h"

#include <gtest/gtest.h>

namespace
{
// A 100 x 120 knob whose pointer area is its upper 100 x 100 square, with
// the caption below it.
KnobStyle knobStyle()
{
    // The caption rectangle has width 0, which the knob takes as its own full width, so the label
    // ends up 100 wide. The pointer area ends at y 100, so a press at y 110 falls outside it.
    KnobStyle style;
    style.valid = true;
    style.controlBounds = {0, 0, 100, 120};
    style.knobTopRect = {0, 0, 100, 100};
    style.labelTextRect = {0, 100, 0, 20};
    style.labelFontSize = 11.0f;
    return style;
}

const auto alt = juce::ModifierKeys(juce::ModifierKeys::altModifier);
const auto command = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);

// The knob above with its value field at y 100, the caption moved below it
// and the Global Mix pictures in the top right corner.
KnobStyle knobWithFieldStyle()
{
    auto style = knobStyle();
    style.controlBounds = {0, 0, 100, 140};
    style.fieldBounds = {10, 100, 80, 18};
    style.fieldFontSize = 12.0f;
    style.fieldFontColor = 0xFFE8E9EB;
    style.labelTextRect = {0, 120, 0, 20};
    // The normal picture is fully transparent and the over picture solid orange. The rectangle
    // ends at x 98, 2 short of the knob's right edge.
    style.globalMixImageUp = juce::Image(juce::Image::ARGB, 12, 12, true);
    style.globalMixImageOver = juce::Image(juce::Image::ARGB, 12, 12, true);
    style.globalMixImageOver.clear(style.globalMixImageOver.getBounds(), juce::Colours::orange);
    style.globalMixRect = {86, 2, 12, 12};
    return style;
}

struct WheelCounter : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};
} // namespace

TEST(QVSRotaryKnob, BuildsFromTheStyleWithItsCaptionBelowThePointer)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(0, 0, 100, 120));
    ASSERT_NE(knob.getCaptionLabel(), nullptr);
    EXPECT_EQ(knob.getCaptionLabel()->getBounds(), juce::Rectangle<int>(0, 100, 100, 20));
    EXPECT_EQ(knob.getCaptionLabel()->getName(), "Label");
    knob.setDisplayName("Drive");
    knob.refresh();
    EXPECT_EQ(knob.getCaptionLabel()->getText(), "Drive");
    EXPECT_EQ(knob.getSecondaryButton(), nullptr);
    EXPECT_EQ(knob.getSecondaryValue(), 0);
}

TEST(QVSRotaryKnob, DevicePositionTurnsThePointerAndTheValueComesBackInDeviceUnits)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    // The first argument has no effect on the pointer here, as 9999 still gives the lower stop.
    // The second is the position from 0 to 127, and 200 is held at 127.
    knob.setValue(9999, 0, "0");
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f);
    EXPECT_EQ(knob.getValue(), 0);
    knob.setValue(0, 200, "10");
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f);
    EXPECT_EQ(knob.getValue(), 65534);
    knob.setPosition(0.5f, "5");
    // The continuous value is the share of travel times 65534, so half travel gives 32767.
    EXPECT_EQ(knob.getValue(), 32767);

    knob.setValueKind(1);
    knob.setRange(0.0f, 3.0f);
    // With value kind 1 the result is a whole step within the range rather than a share of 65534:
    // half travel over 0 to 3 reads 2.
    EXPECT_EQ(knob.getValue(), 2);
    knob.setValue(0, 127, "3");
    EXPECT_EQ(knob.getValue(), 3) << "a full-travel discrete knob sends its maximum";
    knob.setRange(-2.0f, 2.0f);
    knob.setValue(0, 0, "-2");
    EXPECT_EQ(knob.getValue(), 0) << "a negative minimum is not added";
}

TEST(QVSRotaryKnob, DeviceValuesLeaveThePointerAloneWhileDraggingOrWritingBackUnlessAModifierIsAttached)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    knob.mouseDown(mouseAt(knob, {50, 50}));
    ASSERT_TRUE(knob.isDragging());
    knob.setValue(0, 127, "10");
    // A new knob points straight up at angle 0, so an unchanged 0 means the device position 127
    // was held back by the drag.
    EXPECT_EQ(knob.getAngle(), 0.0f);
    knob.setModifierAttached(true);
    knob.setValue(0, 127, "10");
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f);
    knob.setModifierAttached(false);
    knob.mouseUp(mouseAt(knob, {50, 50}));
    // The drag is over by now, so only the text-only setting can keep the pointer at 2.4.
    knob.setTextOnlyUpdate(true);
    knob.setValue(0, 0, "0");
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f);
    knob.setTextOnlyUpdate(false);
    knob.setValue(0, 0, "0");
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f);
}

TEST(QVSRotaryKnob, AnOpeningBracketAtTheStartOfTheTextDisablesTheKnob)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    // One knob runs through the cases in turn, so "12 (x)" and "5" also show that it becomes
    // enabled again after a text with a leading bracket.
    const std::pair<const char*, bool> cases[] = {
        {"(off)", false}, {"12 (x)", true}, {"", true}, {"(", false}, {"5", true},
    };
    for (const auto& [text, enabled] : cases)
    {
        knob.setValue(0, 64, text);
        EXPECT_EQ(knob.isEnabled(), enabled) << text;
        EXPECT_FLOAT_EQ(knob.getAlpha(), enabled ? 1.0f : 0.6f) << text;
    }
}

TEST(QVSRotaryKnob, LinearDragTurnsByTravelAndStopsAtTheEndsUntilTheExtraTravelIsUndone)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    EventLog events(knob);
    knob.mouseDown(mouseAt(knob, {50, 50}));
    // Normal speed is 1.5 radians for 180 pixels, and travel to the right and upward adds up. The
    // next step goes 150 up, which would reach 2.75, so it stops at 2.4.
    knob.mouseDrag(mouseAt(knob, {230, 50}));
    EXPECT_FLOAT_EQ(knob.getAngle(), 1.5f);
    EXPECT_EQ(events.take(), std::vector<int>{4});
    knob.mouseDrag(mouseAt(knob, {230, -100}));
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f) << "upward travel turns clockwise too";
    // These two moves change neither the angle nor the log, because x 230, where the stop was
    // reached, remains the reference. Only a pointer left of it turns the knob back: 218 is 12
    // pixels short, giving 2.4 - 0.1 = 2.3.
    knob.mouseDrag(mouseAt(knob, {400, -100}));
    knob.mouseDrag(mouseAt(knob, {300, -100}));
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f);
    EXPECT_EQ(events.take(), std::vector<int>{4});
    knob.mouseDrag(mouseAt(knob, {218, -100}));
    EXPECT_FLOAT_EQ(knob.getAngle(), 2.4f - 1.5f * 12.0f / 180.0f);
    EXPECT_EQ(events.take(), std::vector<int>{4});

    // Command gives the fine speed.
    knob.mouseDrag(mouseAt(knob, {38, -100}, command));
    EXPECT_NEAR(knob.getAngle(), 2.2f, 1e-5);
    knob.mouseUp(mouseAt(knob, {38, -100}));
    knob.mouseDrag(mouseAt(knob, {0, 0}));
    EXPECT_NEAR(knob.getAngle(), 2.2f, 1e-5) << "no drag after the release";
    knob.mouseDown(mouseAt(knob, {50, 110}));
    EXPECT_FALSE(knob.isDragging()) << "a press outside the pointer area starts nothing";
}

TEST(QVSRotaryKnob, CircularDragFollowsTheDirectionFromTheCentreWithoutWrappingAcrossTheBottom)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    knob.setTrackingMode(1);
    // Position 0.2 is the angle -2.4 + 0.2 * 4.8 = -1.44, so the 0 expected next is a real change.
    // The first drag point lies 5 pixels from the centre, too near to give a direction, and sets
    // the pointer upright.
    knob.setPosition(0.2f, "");
    knob.mouseDown(mouseAt(knob, {50, 50}));
    // The centre of the 100 x 120 knob is (50, 60).
    knob.mouseDrag(mouseAt(knob, {53, 64}));
    EXPECT_EQ(knob.getAngle(), 0.0f);
    knob.mouseDrag(mouseAt(knob, {10, 60}));
    EXPECT_FLOAT_EQ(knob.getAngle(), -juce::MathConstants<float>::halfPi);
    // Straight down is beyond the lower stop, so the angle is held at -2.4. The points after it
    // lie to the right, near 2.1 and at 1.57 radians, and following them would make the knob jump
    // from one end to the other.
    knob.mouseDrag(mouseAt(knob, {50, 100}));
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f);
    knob.mouseDrag(mouseAt(knob, {85, 80}));
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f) << "past six o'clock stays at the lower stop";
    knob.mouseDrag(mouseAt(knob, {90, 60}));
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f);

    // Alt swaps to linear tracking for the drag step.
    knob.mouseDrag(mouseAt(knob, {150, 100}, alt));
    EXPECT_FLOAT_EQ(knob.getAngle(), -2.4f + 1.5f * 100.0f / 180.0f);
}

TEST(QVSRotaryKnob, WheelStepsOncePerEventAndAlwaysReachesTheParent)
{
    WheelCounter parent;
    QVSRotaryKnob knob(knobStyle(), nullptr);
    parent.addAndMakeVisible(knob);
    EventLog events(knob);
    // Both moves carry the time 2000 and together leave one step event. A plain upward turn posts
    // 5, a downward turn with Command posts 8.
    knob.mouseWheelMove(mouseAt(knob, {50, 50}, {}, 1, 2000), wheelOf(0, 1));
    knob.mouseWheelMove(mouseAt(knob, {50, 50}, {}, 1, 2000), wheelOf(0, 1));
    EXPECT_EQ(events.take(), std::vector<int>{5});
    knob.mouseWheelMove(mouseAt(knob, {50, 50}, command, 1, 2001), wheelOf(0, -1));
    EXPECT_EQ(events.take(), std::vector<int>{8});
    knob.setWheelEnabled(false);
    knob.mouseWheelMove(mouseAt(knob, {50, 50}, {}, 1, 2002), wheelOf(0, 1));
    // The wheel is switched on again before the knob is disabled, so it is the disabled state
    // alone that holds back the last step.
    knob.setWheelEnabled(true);
    knob.setEnabled(false);
    knob.mouseWheelMove(mouseAt(knob, {50, 50}, {}, 1, 2003), wheelOf(0, 1));
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(parent.wheels, 4);
    parent.removeChildComponent(&knob);
}

TEST(QVSRotaryKnob, KeysStepOpenTheModifierEditorAndAreIgnoredWhileDisabled)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    EventLog events(knob);
    const auto key = [](int code, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    { return juce::KeyPress(code, mods, c); };
    EXPECT_TRUE(knob.keyPressed(key(juce::KeyPress::upKey)));
    EXPECT_TRUE(knob.keyPressed(key(juce::KeyPress::downKey, command)));
    // Events reach the log later than they are posted, and a newer code replaces one still
    // waiting. Tests that care about separate events therefore take the log between actions.
    EXPECT_EQ(events.take(), std::vector<int>{8}) << "both posted before delivery: the last one counts";
    EXPECT_FALSE(knob.keyPressed(key('M', {}, 'M'))) << "not modifier-assignable";
    knob.setModifierAssignable(true);
    EXPECT_FALSE(knob.keyPressed(key('M', command, 'M')));
    EXPECT_TRUE(knob.keyPressed(key('m', {}, 'm')));
    EXPECT_EQ(events.take(), std::vector<int>{3});
    EXPECT_FALSE(knob.keyPressed(key('G', {}, 'g'))) << "no Global Mix button";
    knob.setReadoutInteractive(false);
    EXPECT_FALSE(knob.keyPressed(key(juce::KeyPress::returnKey))) << "a display-only readout does not open";
    knob.setEnabled(false);
    EXPECT_FALSE(knob.keyPressed(key(juce::KeyPress::upKey)));
    EXPECT_TRUE(events.take().empty());
}

TEST(QVSRotaryKnob, ClicksOnTheCaptionAndPopupClicksPostTheirEvents)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    EventLog events(knob);
    auto& caption = *knob.getCaptionLabel();
    struct Case
    {
        juce::Component* from;
        juce::ModifierKeys mods;
        int clicks;
        bool assignable;
        std::vector<int> expected;
    };
    // Both sources go through the knob's own mouseDown at the same coordinates, so the component
    // named in the event is what tells caption from knob. A right click posts 3 when a modifier
    // can be assigned and 13 otherwise. A double-click posts 9, except with Shift, which is kept
    // for the readout's editor and does nothing on this knob without one.
    const Case cases[] = {
        {&caption, {}, 1, false, {1}},   {&caption, {}, 2, false, {9}},  {&knob, {}, 2, false, {9}},
        {&knob, shift, 2, false, {}},    {&knob, right, 1, false, {13}}, {&knob, right, 1, true, {3}},
        {&caption, right, 1, true, {3}},
    };
    for (const auto& c : cases)
    {
        knob.setModifierAssignable(c.assignable);
        knob.mouseDown(mouseAt(*c.from, {5, 5}, c.mods, c.clicks));
        EXPECT_EQ(events.take(), c.expected) << (c.from == &knob ? "knob" : "caption") << " clicks " << c.clicks;
        EXPECT_FALSE(knob.isDragging());
    }
    // The last case left the knob assignable, so the popup click would post 3. Turning this
    // setting off makes it post 13 again.
    knob.setPopupOpensModifierEditor(false);
    knob.mouseDown(mouseAt(knob, {5, 5}, right));
    EXPECT_EQ(events.take(), std::vector<int>{13});
    knob.setEnabled(false);
    knob.mouseDown(mouseAt(caption, {5, 5}));
    EXPECT_TRUE(events.take().empty());
}

namespace
{
// A pointer picture: a bright bar from the centre up to the top edge.
juce::Image pointerPicture()
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    // Scaled from 20 to 100 pixels the bar covers x 45 to 55 and y 0 to 50, wide enough for a
    // single sampled pixel to hit it.
    g.fillRect(9, 0, 2, 10);
    return image;
}
} // namespace

TEST(QVSRotaryKnob, PointerTurnsAboutItsOwnCentreAndFillsThePointerArea)
{
    auto style = knobStyle();
    style.knobTop = pointerPicture();
    QVSRotaryKnob knob(style, nullptr);
    const auto brightAt = [&](int x, int y) {
        return knob.createComponentSnapshot({0, 0, 100, 100}, true, 1.0f).getPixelAt(x, y).getBrightness() > 0.5f;
    };
    // Pointer length 50 from the centre (50, 50); its tip at +/-2.4 rad.
    const auto tip = [](float angle) {
        // Samples 45 pixels out, 5 inside the pointer's end. Angles run clockwise from the top, so
        // 2.4 gives (80, 83) at the lower right and -2.4 gives (20, 83) at the lower left.
        return juce::Point<int>(juce::roundToInt(50 + 45 * std::sin(angle)),
                                juce::roundToInt(50 - 45 * std::cos(angle)));
    };
    knob.setValue(0, 0, "");
    EXPECT_TRUE(brightAt(tip(-2.4f).x, tip(-2.4f).y));
    EXPECT_FALSE(brightAt(tip(2.4f).x, tip(2.4f).y));
    EXPECT_FALSE(brightAt(50, 5));
    knob.setValue(0, 127, "");
    EXPECT_TRUE(brightAt(tip(2.4f).x, tip(2.4f).y));
    EXPECT_FALSE(brightAt(tip(-2.4f).x, tip(-2.4f).y));
    knob.setValue(0, 0, "(off)");
    EXPECT_TRUE(brightAt(tip(-2.4f).x, tip(-2.4f).y)) << "drawn at the disabled alpha, not hidden";
}

TEST(QVSRotaryKnob, RepaintsOnlyWhenThePointerAngleChanges)
{
    QVSRotaryKnob knob(knobStyle(), nullptr);
    knob.setVisible(true);
    auto& counter = RepaintCounter::install(knob);
    const auto repaintsAfter = [&](const std::function<void()>& change)
    {
        counter.repaints = 0;
        change();
        return counter.repaints;
    };
    EXPECT_GT(repaintsAfter([&] { knob.setValue(0, 64, "5"); }), 0);
    EXPECT_EQ(repaintsAfter([&] { knob.setValue(0, 64, "5.1"); }), 0);
    EXPECT_GT(repaintsAfter([&] { knob.setValue(0, 200, "10"); }), 0);
    // The earlier 200 was already held at 127, so this call leaves the angle as it is.
    EXPECT_EQ(repaintsAfter([&] { knob.setValue(0, 127, "10"); }), 0);
}

TEST(QVSRotaryKnobReadout, ShowsTheDeviceTextAndRepaintsOnlyWhenTheTextChanges)
{
    QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
    ASSERT_NE(knob.getReadout(), nullptr);
    EXPECT_EQ(knob.getReadout()->getBounds(), juce::Rectangle<int>(10, 100, 80, 18));
    EXPECT_TRUE(knob.getReadout()->isVisible());
    auto& counter = RepaintCounter::install(*knob.getReadout());

    knob.setValue(0, 64, "5.0 dB");
    EXPECT_EQ(knob.getReadout()->getText(), "5.0 dB");
    const auto afterFirst = counter.repaints;
    EXPECT_GT(afterFirst, 0);
    // The position moves from 64 to 80 and turns the pointer, so it is the unchanged text that
    // keeps the readout from repainting.
    knob.setValue(0, 80, "5.0 dB");
    EXPECT_EQ(counter.repaints, afterFirst) << "the same text again repaints nothing";
    knob.setValue(0, 80, "6.0 dB");
    EXPECT_GT(counter.repaints, afterFirst);
}

TEST(QVSRotaryKnobReadout, DoubleClickAndReturnOpenTheEditorOnlyOnAnInteractiveReadout)
{
    struct Case
    {
        const char* what;
        bool interactive;
        bool useReturn;
        juce::ModifierKeys mods;
        bool opens;
        std::vector<int> events;
    };
    // A double-click in the pointer area has two meanings: without modifiers it acts like one on
    // the caption and posts 9, with Shift it opens the editor and posts nothing. Return opens the
    // editor too. A display-only readout refuses both ways in.
    const Case cases[] = {
        {"double-click with exactly the caption chord", true, false, {}, false, {9}},
        {"double-click with Shift", true, false, juce::ModifierKeys::shiftModifier, true, {}},
        {"Return", true, true, {}, true, {}},
        {"Return on a display-only readout", false, true, {}, false, {}},
        {"double-click with Shift on a display-only readout",
         false,
         false,
         juce::ModifierKeys::shiftModifier,
         false,
         {}},
    };
    for (const auto& c : cases)
    {
        QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
        EventLog log(knob);
        knob.setReadoutInteractive(c.interactive);
        knob.setValue(0, 0, "3.5 ms");
        if (c.useReturn)
            EXPECT_EQ(knob.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)), c.opens) << c.what;
        else
            knob.mouseDown(mouseAt(knob, {50, 50}, c.mods, 2));
        EXPECT_EQ(knob.isEditing(), c.opens) << c.what;
        EXPECT_FALSE(knob.isDragging()) << c.what;
        EXPECT_EQ(log.take(), c.events) << c.what;
        // Also runs in the cases where no editor was opened, so cancelling must be harmless then.
        knob.cancelEditing();
        EXPECT_FALSE(knob.isEditing()) << c.what;
    }
}

TEST(QVSRotaryKnobReadout, ATextCommittedInTheEditorReachesTheOwnerAsEventTen)
{
    QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
    EventLog log(knob);
    knob.setValue(0, 0, "2.0");
    ASSERT_TRUE(knob.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    auto* editor = knob.getReadout()->getEditor().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("7.5", juce::dontSendNotification);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Lets the message loop deliver whatever the Return key posted before the editor state and the
    // log are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(knob.isEditing());
    EXPECT_EQ(log.take(), std::vector<int>{QVSEffectParam::eventTextCommitted});
    EXPECT_EQ(knob.getReadout()->getText(), "7.5");
}

TEST(QVSRotaryKnobReadout, ADisabledKnobDisablesItsReadoutAndOpensNoEditor)
{
    QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
    knob.setValue(0, 0, "(off)");
    ASSERT_FALSE(knob.isEnabled());
    EXPECT_FALSE(knob.getReadout()->isEnabled());
    EXPECT_EQ(knob.getReadout()->getText(), "(off)");
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    knob.mouseDown(mouseAt(knob, {50, 50}, juce::ModifierKeys::shiftModifier, 2));
    EXPECT_FALSE(knob.isEditing());
    knob.setValue(0, 0, "1.0");
    EXPECT_TRUE(knob.getReadout()->isEnabled());
}

TEST(QVSRotaryKnobGlobalMix, TheButtonPostsElevenAndCarriesTheSecondaryValue)
{
    QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
    EventLog log(knob);
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress('g'))) << "G does nothing without the button";
    EXPECT_EQ(knob.getSecondaryValue(), 0);
    // Without a button there is nothing to hold the state, so the secondary value stays 0.
    knob.setSecondaryButtonState(true);
    EXPECT_EQ(knob.getSecondaryValue(), 0);

    const auto style = knobWithFieldStyle();
    knob.addGlobalMixButton(3, style);
    knob.addGlobalMixButton(4, style);
    EXPECT_EQ(knob.getGlobalMixSlot(), 4);
    int buttons = 0;
    for (auto* child : knob.getChildren())
        buttons += child->getName() == "Global Mix" ? 1 : 0;
    EXPECT_EQ(buttons, 1) << "a second button replaces the first";
    ASSERT_NE(knob.getGlobalMixButton(), nullptr);
    EXPECT_EQ(knob.getGlobalMixButton()->getBounds(), style.globalMixRect);
    EXPECT_TRUE(knob.getGlobalMixButton()->isAlwaysOnTop());

    knob.getGlobalMixButton()->triggerClick();
    // The click is delivered through the message loop, so the log and the toggle state are valid
    // only after it has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(log.take(), std::vector<int>{QVSEffectParam::eventSecondaryAction});
    EXPECT_EQ(knob.getSecondaryValue(), 1);

    // Starting from 1, the capital G turns the button off and the small g turns it on again.
    for (auto key : {'G', 'g'})
    {
        EXPECT_TRUE(knob.keyPressed(juce::KeyPress(key, {}, key)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(log.take(), std::vector<int>{QVSEffectParam::eventSecondaryAction}) << (char) key;
    }
    EXPECT_EQ(knob.getSecondaryValue(), 1) << "two more clicks toggle it off and on";

    knob.setSecondaryButtonState(false);
    EXPECT_EQ(knob.getSecondaryValue(), 0);
    EXPECT_TRUE(log.take().empty()) << "the device's state is set without an event";
}

TEST(QVSRotaryKnob, TheTrackingSettingChoosesLinearOrCircularDrag)
{
    // Setting 1 alone gives linear mode 0; the other values, 0 and 3 included, give circular mode
    // 1. The knob starts circular, so the first case shows a change, and the last one shows the
    // way back from circular.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {0, 1}, {3, 1}, {1, 0}};
    QVSRotaryKnob knob(knobWithFieldStyle(), nullptr);
    knob.setTrackingMode(1);
    for (const auto& [setting, mode] : cases)
    {
        knob.applyTrackingSetting(setting);
        EXPECT_EQ(knob.getTrackingMode(), mode) << "setting " << setting;
    }
}
