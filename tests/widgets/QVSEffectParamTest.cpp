/*
 * Covers the logic that ties a widget to a device parameter: travel becomes device values, arrows
 * and wheel become step events, unit ids become text, and notifications become calls on an owner.
 * A bare binding and a logging owner take the places of widget and host. Queued notifications
 * arrive when the message loop runs, so those tests pump it for 20 ms, whereas synchronous ones
 * arrive inside the call. The last two tests turn to the scaling base and the dashed outline.
 */
#include "widgets/QVSEffectParam_Impl.h"
#include "widgets/QVSResizableComponent.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct Binding : QVSEffectParam_Impl
{
    void refresh() override {}
    void unitChanged() override { ++unitChanges; }
    int unitChanges = 0;
};

// Records each event its binding reports, with the name of the owner.
struct Owner
{
    Owner(std::vector<juce::String>& log, juce::String name) : log(log), name(std::move(name)) {}

    // The callback keeps a pointer to this owner, so the tests declare owners before the binding,
    // which is then destroyed first.
    void listenTo(QVSEffectParam& binding)
    {
        binding.setEventCallback(
            [this](QVSEffectParam::Event event)
            {
                log.push_back(name + ":" + juce::String(event));
                // A copy: the call may replace it.
                if (auto call = onCall)
                    call();
            });
    }

    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> onCall;
};

const auto none = juce::ModifierKeys();
const auto command = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
const auto shiftCommand = juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
} // namespace

TEST(QVSEffectParam, TravelBecomesTheDeviceValueAndAFullTravelDiscreteControlSendsItsMaximum)
{
    struct Case
    {
        int kind;
        float minimum, maximum, fraction;
        int expected;
    };
    // Kinds 0 and 2 ignore the range here and spread travel over 0 to 65534, and so does kind 1
    // when its range is empty. Otherwise kind 1 gives whole steps: a negative minimum is shifted
    // to zero, so -2..2 ends at 4, while 1..4 keeps its own numbers. At 126/127 of 0..200 the
    // answer is 199, although plain rounding of 200 * 126 / 127 = 198.4 would give 198.
    const Case cases[] = {
        {0, 0, 100, 0.0f, 0},
        {0, 0, 100, 0.5f, 32767},
        {0, 0, 100, 1.0f, 65534},
        {2, 0, 3, 1.0f, 65534},
        {1, 0, 0, 0.5f, 32767},
        {1, 0, 0, 1.0f, 65534},
        {1, -2, 2, 0.0f, 0},
        {1, -2, 2, 0.5f, 3},
        {1, -2, 2, 1.0f, 4},
        {1, 1, 4, 0.0f, 1},
        {1, 1, 4, 0.5f, 3},
        {1, 1, 4, 1.0f, 4},
        {1, 0, 3, 0.0f, 0},
        {1, 0, 3, 0.5f, 2},
        {1, 0, 3, 0.99f, 3},
        {1, 0, 3, 1.0f, 3},
        {1, -5, 0, 1.0f, 5},
        {1, 0, 200, 1.0f, 200},
        {1, 0, 200, 126.0f / 127.0f, 199},
    };
    for (const auto& c : cases)
    {
        Binding b;
        b.setValueKind(c.kind);
        b.setRange(c.minimum, c.maximum);
        EXPECT_EQ(b.fractionToDeviceValue(c.fraction), c.expected)
            << "kind " << c.kind << " range " << c.minimum << ".." << c.maximum << " at " << c.fraction;
    }
}

TEST(QVSEffectParam, DevicePositionBecomesTravelWithPositionsAbove127AtTheTop)
{
    EXPECT_EQ(QVSEffectParam::positionToFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(QVSEffectParam::positionToFraction(64), 64.0f / 127.0f);
    EXPECT_EQ(QVSEffectParam::positionToFraction(127), 1.0f);
    EXPECT_EQ(QVSEffectParam::positionToFraction(200), 1.0f);
    // The largest unsigned position would read as -1 in a signed int, so the limit has to hold
    // before any such conversion.
    EXPECT_EQ(QVSEffectParam::positionToFraction(0xFFFFFFFFu), 1.0f);
}

TEST(QVSEffectParam, StepEventsFromArrowsAndWheelWithTheChordSwappingFineAndCoarse)
{
    struct Case
    {
        int stepMode;
        bool reversed;
        juce::ModifierKeys keys;
        float deltaX, deltaY;
        int arrowUp, arrowDown, wheelCode;
    };
    // Wheel up gives the arrow-up code and a positive horizontal delta the arrow-down code;
    // reversing swaps the two. Mode 1 uses codes 5 and 7, mode 2 uses 6 and 8, and command
    // exchanges the pairs: mode 1 with command and wheel up gives 6. Command together with shift
    // leaves the mode as it is.
    const Case cases[] = {
        {1, false, none, 0, 1, 5, 7, 5},     {1, false, none, 0, -1, 5, 7, 7},
        {1, false, none, 1, 0, 5, 7, 7},     {1, true, none, 0, 1, 5, 7, 7},
        {1, true, none, -1, 0, 5, 7, 5},     {2, false, none, 0, 1, 6, 8, 6},
        {2, true, none, 0, -1, 6, 8, 6},     {1, false, command, 0, 1, 6, 8, 6},
        {2, false, command, 0, -1, 5, 7, 7}, {1, false, shiftCommand, 0, 1, 5, 7, 5},
    };
    for (const auto& c : cases)
    {
        Binding b;
        b.setStepMode(c.stepMode);
        b.setWheelReversed(c.reversed);
        const auto what = "mode " + std::to_string(c.stepMode) + (c.reversed ? " reversed " : " ") +
                          std::to_string(c.keys.getRawFlags()) + " delta " + std::to_string(c.deltaX) + "," +
                          std::to_string(c.deltaY);
        EXPECT_EQ(b.stepEvent(true, c.keys), c.arrowUp) << what;
        EXPECT_EQ(b.stepEvent(false, c.keys), c.arrowDown) << what;
        EXPECT_EQ(b.wheelStepEvent(wheelOf(c.deltaX, c.deltaY), c.keys), c.wheelCode) << what;
    }
}

TEST(QVSEffectParam, UnitIdSetsItsTextAndTellsTheWidgetOnlyOnAChange)
{
    Binding b;
    b.setUnitId(0);
    EXPECT_EQ(b.unitChanges, 0);
    b.setUnitId(1);
    EXPECT_EQ(b.getUnitText(), "dB");
    EXPECT_EQ(b.unitChanges, 1);
    b.setUnitId(1);
    EXPECT_EQ(b.unitChanges, 1);
    b.setUnitId(8);
    EXPECT_EQ(b.getUnitText(), "pF");
    // An unknown id is still stored and still counts as a change, but its text is empty, so the
    // old pF does not linger.
    b.setUnitId(42);
    EXPECT_EQ(b.getUnitText(), "");
    EXPECT_EQ(b.getUnitId(), 42);
    EXPECT_EQ(b.unitChanges, 3);
}

TEST(QVSEffectParam, NotificationsBeforeDeliveryReachTheOwnerOnceWithTheLastCode)
{
    std::vector<juce::String> log;
    Owner owner(log, "owner");
    Binding b;
    b.notify(QVSEffectParam::eventValueChanged, false, 0); // nobody listens: nothing is heard
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    owner.listenTo(b);
    b.notify(QVSEffectParam::eventValueChanged, false, 0);
    b.notify(QVSEffectParam::eventCaptionAction, false, 7);
    // Nothing is delivered inside notify; the two calls collapse into one delivery that carries
    // the later code and argument.
    EXPECT_TRUE(log.empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(log, std::vector<juce::String>{"owner:9"});
    EXPECT_EQ(b.getEventArgument(), 7);
}

TEST(QVSEffectParam, SynchronousNotifyReachesTheLastOwnerAtOnceDropsThePendingEventAndMayChangeOwnersInsideItsCall)
{
    std::vector<juce::String> log;
    Owner first(log, "first"), second(log, "second"), third(log, "third");
    Binding b;
    // Each listenTo replaces the previous callback, so third alone hears the events that follow.
    first.listenTo(b);
    second.listenTo(b);
    third.listenTo(b);
    // The owner hands the widget on while it is being told.
    third.onCall = [&]
    {
        // Empties the function that is running at this moment, which works because listenTo calls
        // a copy. first then replaces the callback while that callback is still on the stack.
        third.onCall = nullptr;
        first.listenTo(b);
    };
    b.notify(QVSEffectParam::eventValueChanged, false, 0);
    b.notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(log, (std::vector<juce::String>{"third:2"}));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Running the loop adds nothing: the queued value change was dropped by the synchronous click.
    EXPECT_EQ(log.size(), 1u);
    b.notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(log, (std::vector<juce::String>{"third:2", "first:2"}));
    b.setEventCallback(nullptr);
    b.notify(QVSEffectParam::eventClicked, true, 0);
    EXPECT_EQ(log.size(), 2u);
}

namespace
{
struct Scaled : juce::Component, QVSResizableComponent
{
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
};
} // namespace

TEST(QVSResizableComponent, RecordsDesignBoundsOnceTheyExistAndZoomsOnlyWhenAskedTo)
{
    Scaled c;
    c.setScaleFactor(2.0);
    c.applyScale(false);
    EXPECT_TRUE(c.getDesignBounds().isEmpty());
    c.setBounds(10, 20, 30, 40);
    c.applyScale(false);
    EXPECT_EQ(c.getDesignBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_TRUE(c.getTransform().isIdentity());
    c.applyScale(true);
    // A second call must not compound the zoom to 4.
    c.applyScale(true);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(c.getTransform(), juce::AffineTransform::scale(2.0f));
    c.setBounds(0, 0, 5, 5);
    c.setScaleFactor(1.0);
    c.applyScale(true);
    EXPECT_EQ(c.getDesignBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_TRUE(c.getTransform().isIdentity());
}

TEST(QVSResizableComponent, DashedOutlineAlternatesThreePixelDashesAndGapsAndCopesWithNoArea)
{
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        drawDashedRectangle(g, {2, 2, 30, 10}, juce::Colours::white, 1.0f);
        drawDashedRectangle(g, {5, 16, 0, 0}, juce::Colours::white, 1.0f);
        // Zero height still draws a line at y = 18, with its first dash from x = 5 to 8. The
        // rectangle above has neither width nor height and only has to be accepted.
        drawDashedRectangle(g, {5, 18, 20, 0}, juce::Colours::white, 1.0f);
    }
    // The top edge runs along y = 2: dashes cover x 2..5, 8..11, gaps 5..8.
    EXPECT_GT(image.getPixelAt(3, 2).getAlpha(), 100);
    EXPECT_EQ(image.getPixelAt(6, 2).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(9, 2).getAlpha(), 100);
    EXPECT_EQ(image.getPixelAt(15, 7).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(6, 18).getAlpha(), 0);
}
