/*
 * Tests a slider whose thumb picture moves along a fixed travel, built either from raw geometry or
 * from a skin style. A press, a drag or a device position sets the thumb, and the slider's value
 * is derived from where the thumb stands. Changes made by the user are posted as event codes and
 * read from a log. An optional readout shows the device's text and can be edited, with the
 * committed text reported to the owner. Styles without pictures must still give a slider that
 * accepts calls.
 */
#include "widgets/QVSSliderComponent.h"

#include "skin/ControlStyles.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image picture(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// Vertical travel 37..137 for a 20 px high thumb on a track at (10, 30).
std::unique_ptr<QVSSliderComponent> verticalSlider(int travelMin = 37, int travelMax = 137)
{
    // The first rectangle is the size with units, the second the size without, which is in use at
    // the start. The thumb begins at travelMax, the bottom, where a vertical slider reads 0.
    return std::make_unique<QVSSliderComponent>(
        juce::Rectangle<int>(0, 0, 60, 220), juce::Rectangle<int>(0, 0, 40, 200), juce::Point<int>(10, 30),
        juce::Point<int>(5, travelMax), travelMin, travelMax, "Drag", true, picture(20, 140, juce::Colours::grey),
        picture(30, 20, juce::Colours::white), juce::Image());
}

const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST(QVSSliderComponent, APressPutsTheThumbCentreUnderThePointerWithinItsTravel)
{
    auto slider = verticalSlider();
    EventLog events(*slider);
    struct Case
    {
        int y, thumbTop, value;
        std::vector<int> events;
    };
    // The thumb is 20 high, so its top goes to y - 10, held within 37 to 137. A press at 97 gives
    // 87, which is 50 of 100 above the bottom, hence 32767. The last case repeats that press and
    // posts nothing, because the thumb does not move.
    const Case cases[] = {
        {47, 37, 65534, {4}}, {147, 137, 0, {4}},   {35, 37, 65534, {4}},
        {169, 137, 0, {4}},   {97, 87, 32767, {4}}, {97, 87, 32767, {}},
    };
    for (const auto& c : cases)
    {
        slider->mouseDown(mouseAt(*slider, {20, c.y}));
        EXPECT_EQ(slider->getThumb()->getY(), c.thumbTop) << c.y;
        EXPECT_EQ(slider->getValue(), c.value) << c.y;
        EXPECT_EQ(events.take(), c.events) << c.y;
    }
    // At x 2 the press misses both the track, x 10 to 30, and the thumb, x 5 to 35. A double-click
    // at the same spot still posts 9.
    slider->mouseDown(mouseAt(*slider, {2, 47}));
    EXPECT_EQ(slider->getThumb()->getY(), 87) << "outside the track and the thumb nothing moves";
    slider->mouseDown(mouseAt(*slider, {2, 47}, {}, 2));
    EXPECT_EQ(events.take(), std::vector<int>{9});
    slider->mouseDown(mouseAt(*slider, {20, 47}, right));
    EXPECT_EQ(events.take(), std::vector<int>{13});
    slider->setModifierAssignable(true);
    slider->mouseDown(mouseAt(*slider, {20, 47}, right));
    EXPECT_EQ(events.take(), std::vector<int>{3});
    EXPECT_EQ(slider->getThumb()->getY(), 87);
}

TEST(QVSSliderComponent, HorizontalTravelAndADiscreteRangeReachItsMaximum)
{
    QVSSliderComponent slider({0, 0, 200, 40}, {0, 0, 200, 40}, {0, 0}, {10, 5}, 10, 110, {}, false,
                              picture(140, 20, juce::Colours::grey), picture(20, 30, juce::Colours::white), {});
    slider.setValueKind(1);
    slider.setRange(1.0f, 8.0f);
    // The thumb is 20 wide, so x 20 puts its left edge at 10, the low end. At x 125 the edge would
    // be 115 and is held at 110. A positive minimum is added to the step, so the ends read 1 and
    // 8.
    slider.mouseDown(mouseAt(slider, {20, 10}));
    EXPECT_EQ(slider.getThumb()->getX(), 10);
    EXPECT_EQ(slider.getValue(), 1);
    slider.mouseDown(mouseAt(slider, {125, 10}));
    EXPECT_EQ(slider.getThumb()->getX(), 110);
    EXPECT_EQ(slider.getValue(), 8);
    slider.setValue(0, 0, {});
    EXPECT_EQ(slider.getThumb()->getX(), 10);
    EXPECT_EQ(slider.getThumb()->getY(), 5);
}

TEST(QVSSliderComponent, ZeroTravelMovesNothingAndReadsZero)
{
    // Equal ends leave no travel to divide by, so the value must be 0 without any position being
    // worked out, and neither a press nor a device value may move the thumb.
    auto slider = verticalSlider(80, 80);
    EventLog events(*slider);
    slider->mouseDown(mouseAt(*slider, {20, 40}));
    slider->setValue(0, 127, {});
    EXPECT_EQ(slider->getThumb()->getY(), 80);
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_TRUE(events.take().empty());
}

TEST(QVSSliderComponent, DraggingTheThumbMovesItAndDeviceValuesWaitForTheRelease)
{
    auto slider = verticalSlider();
    auto& thumb = *slider->getThumb();
    EventLog events(*slider);
    thumb.mouseDown(mouseAt(thumb, {15, 10}));
    EXPECT_EQ(thumb.getY(), 137) << "pressed where it is: no move";
    EXPECT_TRUE(events.take().empty());
    // Event positions are relative to the thumb, which moves between events. With its top at 137,
    // y -40 is 97 in the slider and puts the top at 87.
    thumb.mouseDrag(mouseAt(thumb, {15, -40}));
    EXPECT_EQ(thumb.getY(), 87);
    EXPECT_EQ(events.take(), std::vector<int>{4});
    slider->setValue(0, 0, "0");
    EXPECT_EQ(thumb.getY(), 87);
    // Now measured from a top of 87, y -100 lies above the slider at -13, so the release carries
    // the thumb to the upper stop at 37.
    thumb.mouseUp(mouseAt(thumb, {15, -100}));
    EXPECT_EQ(thumb.getY(), 37) << "the release moves it last";
    EXPECT_FALSE(thumb.isDragging());
    EXPECT_EQ(events.take(), std::vector<int>{4});
    slider->setValue(0, 0, "0");
    EXPECT_EQ(thumb.getY(), 137);
    slider->setTextOnlyUpdate(true);
    slider->setValue(0, 200, "10");
    EXPECT_EQ(thumb.getY(), 137);
    slider->setTextOnlyUpdate(false);
    slider->setValue(0, 200, "10");
    EXPECT_EQ(thumb.getY(), 37);

    slider->setEnabled(false);
    thumb.mouseDrag(mouseAt(thumb, {15, 60}));
    EXPECT_EQ(thumb.getY(), 37);
    EXPECT_FLOAT_EQ(slider->getAlpha(), 0.6f);
}

TEST(QVSSliderComponent, EveryWheelEventStepsAndKeysStepOrOpenTheModifierEditor)
{
    auto slider = verticalSlider();
    EventLog events(*slider);
    slider->mouseWheelMove(mouseAt(*slider, {20, 50}), wheelOf(0, 1));
    EXPECT_EQ(events.take(), std::vector<int>{5});
    slider->mouseWheelMove(mouseAt(*slider, {20, 50}), wheelOf(0, 1));
    // The log was emptied in between, so this 5 comes from the second wheel move alone.
    EXPECT_EQ(events.take(), std::vector<int>{5}) << "the same event again steps again";
    slider->setWheelEnabled(false);
    slider->mouseWheelMove(mouseAt(*slider, {20, 50}), wheelOf(0, -1));
    EXPECT_TRUE(events.take().empty());
    // Switching the wheel off leaves the keys working: the down key still posts 7.
    EXPECT_TRUE(slider->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(events.take(), std::vector<int>{7});
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress('m', {}, 'm')));
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    slider->setModifierAssignable(true);
    EXPECT_TRUE(slider->keyPressed(juce::KeyPress('m', {}, 'm')));
    EXPECT_EQ(events.take(), std::vector<int>{3});
}

TEST(QVSSliderComponent, UnitChoosesTheSizeAndOnlyTheLabelAreaCountsAsTheCaption)
{
    auto slider = verticalSlider();
    slider->setTopLeftPosition(100, 50);
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(100, 50, 40, 200));
    // Changing the unit swaps the size only; the top left corner set by the owner stays at (100,
    // 50).
    slider->setUnitId(1);
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(100, 50, 60, 220));
    slider->setUnitId(0);
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(100, 50, 40, 200));
    slider->setLabel({0, 180, 0, 20}, 36, nullptr, 0xFFFFFFFF, 11.0f);
    // A label width of 0 becomes the slider's current width, here 40. This hitTest answers whether
    // the event falls in that label area, not whether it hits the slider.
    EXPECT_EQ(slider->getLabelRect(), juce::Rectangle<int>(0, 180, 40, 20));
    EXPECT_TRUE(slider->hitTest(mouseAt(*slider, {10, 190})));
    EXPECT_FALSE(slider->hitTest(mouseAt(*slider, {10, 100})));
}

TEST(QVSSliderComponent, BuildsBothSkinStylesWithAStretchedThumbAndNoCrashOnEmptyStyles)
{
    SequencerSliderStyle sequencer;
    sequencer.controlBounds = {3, 4, 30, 150};
    sequencer.sliderBtn = picture(20, 10, juce::Colours::white);
    sequencer.knobMinPosition = 10;
    sequencer.knobMaxPosition = 120;
    auto fromSequencer = QVSSliderComponent::fromStyle(sequencer, nullptr);
    EXPECT_TRUE(fromSequencer->isVertical());
    // Only the size is taken from the style. The offset (3, 4) is dropped, leaving the slider at
    // the origin.
    EXPECT_EQ(fromSequencer->getBounds(), juce::Rectangle<int>(0, 0, 30, 150));
    ASSERT_NE(fromSequencer->getThumb(), nullptr);
    EXPECT_EQ(fromSequencer->getThumb()->getName(), "GridSlider");
    EXPECT_EQ(fromSequencer->getName(), "Slider");

    std::unique_ptr<QVSSliderComponent> empties[] = {QVSSliderComponent::fromStyle(SliderStyle(), nullptr),
                                                     QVSSliderComponent::fromStyle(SequencerSliderStyle(), nullptr)};
    for (auto& slider : empties)
    {
        // No picture means no thumb, so each call below has to cope with a null thumb, and the
        // value stays 0 even after a device position of 64.
        EXPECT_EQ(slider->getThumb(), nullptr);
        slider->mouseDown(mouseAt(*slider, {0, 0}));
        slider->setValue(0, 64, "x");
        EXPECT_EQ(slider->getValue(), 0);
        juce::Image image(juce::Image::ARGB, 10, 10, true);
        juce::Graphics g(image);
        slider->paint(g);
    }
}

namespace
{
// The effect page's slider: a thumb on a track and a value field below it.
std::unique_ptr<QVSSliderComponent> sliderWithReadout()
{
    // The thumb starts at its low end, y 100, and travels up to 10. The field is what gives this
    // slider a readout, which the slider made from raw geometry lacks.
    SliderStyle style;
    style.controlBounds = {0, 0, 40, 160};
    style.controlBoundsNoUnits = {0, 0, 40, 140};
    style.background = picture(12, 104, juce::Colours::grey);
    style.positionBackgroundX = 14;
    style.positionBackgroundY = 10;
    style.knob = picture(24, 12, juce::Colours::white);
    style.knobX = 8;
    style.knobY = 100;
    style.knobMinPosition = 10;
    style.knobMaxPosition = 100;
    style.vertical = true;
    style.fieldBounds = {0, 130, 40, 18};
    style.fieldFontSize = 12.0f;
    style.fieldFontColor = 0xFFE8E9EB;
    return QVSSliderComponent::fromStyle(style, nullptr);
}
} // namespace

TEST(QVSSliderComponent, TheReadoutShowsDeviceTextAlsoWhileTheThumbIsDragged)
{
    auto slider = sliderWithReadout();
    ASSERT_NE(slider->getReadout(), nullptr);
    EXPECT_EQ(slider->getReadout()->getBounds(), juce::Rectangle<int>(0, 130, 40, 18));
    slider->setValue(0, 127, "4.5 dB");
    EXPECT_EQ(slider->getReadout()->getText(), "4.5 dB");
    EXPECT_FLOAT_EQ(slider->getNumericValue(), 4.5f);

    auto& thumb = *slider->getThumb();
    thumb.mouseDown(mouseAt(thumb, {12, 6}));
    thumb.mouseDrag(mouseAt(thumb, {12, 40}));
    // The press was at the thumb's centre with its top at 10, so the drag to y 40 leaves the top
    // at 44. Device position 0 would send it to 100, but during the drag only the text and the
    // number read from it are updated.
    const auto held = thumb.getY();
    slider->setValue(0, 0, "-3.0 dB");
    EXPECT_EQ(thumb.getY(), held) << "the thumb stays under the pointer";
    EXPECT_EQ(slider->getReadout()->getText(), "-3.0 dB");
    EXPECT_FLOAT_EQ(slider->getNumericValue(), -3.0f);
    thumb.mouseUp(mouseAt(thumb, {12, 6}));
}

TEST(QVSSliderComponent, ReturnOpensTheReadoutAndACommitReachesTheOwnerAsEventTen)
{
    auto slider = sliderWithReadout();
    EventLog events(*slider);
    slider->setValue(0, 64, "1.0");
    ASSERT_TRUE(slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_TRUE(slider->isEditing());
    auto* editor = slider->getReadout()->getEditor().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("2.5", juce::dontSendNotification);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(slider->isEditing());
    EXPECT_EQ(events.take(), std::vector<int>{QVSEffectParam::eventTextCommitted});
    // The committed text also becomes the slider's number, without a new device value.
    EXPECT_FLOAT_EQ(slider->getNumericValue(), 2.5f);

    ASSERT_TRUE(slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // The editor is closed before the slider is disabled, so the Return key refused below is
    // refused by the disabled state and not by an editor already open.
    slider->cancelEditing();
    EXPECT_FALSE(slider->isEditing());
    slider->setEnabled(false);
    EXPECT_FALSE(slider->getReadout()->isEnabled());
    EXPECT_FALSE(slider->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));

    auto sequencer = verticalSlider();
    EXPECT_EQ(sequencer->getReadout(), nullptr);
    EXPECT_FALSE(sequencer->keyPressed(juce::KeyPress(juce::KeyPress::returnKey))) << "no readout to open";
    EXPECT_FALSE(sequencer->isEditing());
}
