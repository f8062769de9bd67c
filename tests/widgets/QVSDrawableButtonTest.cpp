/*
 * Exercises a drawable button with its own caption label: which mouse buttons count as a press,
 * how the caption colour follows the pointer, how the value mirrors the framework's button state,
 * and how long it polls after a click. A fixture builds button, caption and click counter, and the
 * tests call the mouse and timer handlers by hand, so nothing waits for a real pointer or for time
 * to pass. The polling test also depends on a static flag shared between buttons and therefore
 * sets it at both ends.
 */
#include "WidgetTestSupport.h"

#include "widgets/QVSDrawableButton.h"

#include <gtest/gtest.h>

namespace
{
using M = juce::ModifierKeys;

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Gives the normal, over and down captions three different colours, so a test can tell from the
// label alone which one was applied.
struct ButtonWithCaption
{
    ButtonWithCaption()
    {
        juce::DrawableImage up(image);
        button.setImages(&up);
        button.setBounds(0, 0, 40, 20);
        button.setCaptionLabel(std::make_unique<juce::Label>("label", juce::String()));
        button.addAndMakeVisible(*button.getCaptionLabel());
        button.look().captionColourNormal = juce::Colour(0xFF101010);
        button.look().captionColourOver = juce::Colour(0xFF202020);
        button.look().captionColourDown = juce::Colour(0xFF303030);
        button.setVisible(true);
        button.addListener(&counter);
    }
    // The counter is declared after the button and so destroyed before it; without this the button
    // would still hold a pointer to a dead listener.
    ~ButtonWithCaption() { button.removeListener(&counter); }

    juce::Colour captionColour() { return button.getCaptionLabel()->findColour(juce::Label::textColourId); }

    juce::Image image{juce::Image::ARGB, 40, 20, true};
    QVSDrawableButton button{"b", juce::DrawableButton::ImageStretched};
    ClickCounter counter;
};
} // namespace

TEST(QVSDrawableButton, PressesCountByTheTwoMouseButtonFlags)
{
    // The two flags accept left and right separately; the middle button counts with both set and
    // not with left alone.
    const struct
    {
        bool left, right;
        M mods;
        bool acts;
    } cases[] = {
        {true, true, M::leftButtonModifier, true},     {true, true, M::rightButtonModifier, true},
        {true, true, M::middleButtonModifier, true},   {true, false, M::leftButtonModifier, true},
        {true, false, M::rightButtonModifier, false},  {true, false, M::middleButtonModifier, false},
        {false, true, M::rightButtonModifier, true},   {false, true, M::leftButtonModifier, false},
        {false, false, M::rightButtonModifier, false},
    };
    for (const auto& c : cases)
    {
        ButtonWithCaption b;
        b.button.setAcceptedClicks(c.left, c.right);
        b.button.mouseDown(mouseAt(b.button, {5, 5}, c.mods));
        const auto label =
            juce::String(c.left ? "L" : "-") + (c.right ? "R" : "-") + " " + juce::String(c.mods.getRawFlags());
        EXPECT_EQ(b.button.getState() == juce::Button::buttonDown, c.acts) << label;
        EXPECT_EQ(b.captionColour(), juce::Colour(0xFF303030)) << "every press shows the down colour: " << label;
        b.button.mouseUp(mouseAt(b.button, {5, 5}, c.mods));
        if (! c.acts)
        {
            EXPECT_EQ(b.counter.clicks, 0) << "a release that does not count fires nothing: " << label;
        }
    }
}

TEST(QVSDrawableButton, CaptionColourFollowsTheMouse)
{
    ButtonWithCaption b;
    b.button.mouseEnter(mouseAt(b.button, {5, 5}));
    EXPECT_EQ(b.captionColour(), juce::Colour(0xFF202020));
    // x = 50 lies outside the 40 pixel wide button.
    b.button.mouseExit(mouseAt(b.button, {50, 5}));
    EXPECT_EQ(b.captionColour(), juce::Colour(0xFF101010));
    b.button.setDisplayName("Save");
    b.button.refresh();
    EXPECT_EQ(b.button.getCaptionLabel()->getText(), "Save");
}

TEST(QVSDrawableButton, ValueIsTheFrameworkStateAndSetsIt)
{
    ButtonWithCaption b;
    EXPECT_EQ(b.button.getValue(), 0);
    b.button.setValue(1, 0, {});
    EXPECT_EQ(b.button.getState(), juce::Button::buttonDown);
    EXPECT_EQ(b.button.getValue(), 1);
    b.button.setValue(0, 0, {});
    EXPECT_EQ(b.button.getState(), juce::Button::buttonNormal);
    b.button.setState(juce::Button::buttonOver);
    EXPECT_EQ(b.button.getValue(), 1) << "hovering counts";
}

TEST(QVSDrawableButton, AfterAClickItPollsUntilTheModalBlockingStateChanges)
{
    // Starting from true makes the first poll, which finds no modal window, see a change and stop.
    QVSDrawableButton::setModalBlockSeen(true);
    ButtonWithCaption b;
    b.button.clicked(M());
    EXPECT_TRUE(b.button.isTimerRunning());
    b.button.timerCallback();
    EXPECT_FALSE(b.button.isTimerRunning()) << "no modal window: the first poll differs from the start value";
    EXPECT_FALSE(QVSDrawableButton::getModalBlockSeen());

    b.button.clicked(M());
    b.button.timerCallback();
    EXPECT_TRUE(b.button.isTimerRunning()) << "still unblocked: it keeps polling";
    // For a while: a click that opens nothing left it polling for as long as
    // the program ran.
    for (int i = 2; i < QVSDrawableButton::modalPollLimit; ++i)
        b.button.timerCallback();
    EXPECT_TRUE(b.button.isTimerRunning());
    // One poll before the loop and modalPollLimit - 2 in it make modalPollLimit - 1, so this call
    // is the one that reaches the limit.
    b.button.timerCallback();
    EXPECT_FALSE(b.button.isTimerRunning()) << "no window came: it stops";

    b.button.clicked(M());

    juce::Component dialog;
    dialog.setBounds(0, 0, 10, 10);
    dialog.enterModalState(false);
    // Pressed by hand so that the reset to normal can be seen. The flag is false by now, so the
    // dialog counts as a change.
    b.button.setState(juce::Button::buttonDown);
    b.button.timerCallback();
    EXPECT_FALSE(b.button.isTimerRunning());
    EXPECT_TRUE(QVSDrawableButton::getModalBlockSeen());
    EXPECT_EQ(b.button.getState(), juce::Button::buttonNormal) << "the pressed look is cleared";
    dialog.exitModalState(0);
    // The flag outlives this test, so it goes back to the value set at the start.
    QVSDrawableButton::setModalBlockSeen(true);
}
