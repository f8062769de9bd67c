/*
 * Checks drawable buttons, lamps and readouts made by SkinWidgetBuilder one at a time, then the
 * two calls that work from a WidgetSpec. build() makes the widget of the spec's kind and connects
 * it through WidgetHooks, and buildEach() takes a list of specs, lets a finisher of the same name
 * change or drop each result, and passes what is left to a keep callback. Each test sets up its
 * skin with skinWith before building. Results are read from getters, from the pixel at a button's
 * centre, or from counters once the message loop has run.
 */
#include "skin/LookAndFeelFixture.h"

#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLedComponent.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
using WidgetBuilders = LookAndFeelFixture;
using R = juce::Rectangle<int>;
using D = juce::DrawableButton;

// The caller owns the element. A WidgetSpec holds a plain pointer to it, so the tests that use
// specs keep the element in a local that outlives them. Malformed attribute text gives null, which
// the create methods turn into a null widget.
std::unique_ptr<juce::XmlElement> widget(const juce::String& attributes)
{
    return juce::parseXML("<Widget " + attributes + "/>");
}

// The colour a button shows at its centre, in its current state.
juce::Colour shown(juce::Component& c)
{
    // Paints the component into an image, so no window is needed. For a 20 x 10 button the pixel
    // read is 10,5. A component of zero size would give an empty image, so the buttons passed here
    // have a size.
    const auto image = c.createComponentSnapshot(c.getLocalBounds());
    return image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
}

// Counts clicks for a button. The button keeps only a plain pointer to its listener, so the tests
// take the counter off again before they end.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Counts the events that reach a widget's owner. The function from ear() captures this, so the
// counter is declared before the widgets that hold the function and outlives them.
struct EventCounter
{
    std::function<void(QVSEffectParam::Event)> ear()
    {
        return [this](QVSEffectParam::Event) { ++events; };
    }
    int events = 0;
};
} // namespace

TEST_F(WidgetBuilders, NullElementBuildsNothing)
{
    skinWith("");
    // The name, the listener and the callback make no difference when there is no element to build
    // from.
    EXPECT_EQ(SkinWidgetBuilder(skin).createDrawableButton(nullptr, "b", nullptr, false), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createLed(nullptr, "l"), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createReadout(nullptr, "r", nullptr), nullptr);
}

TEST_F(WidgetBuilders, AButtonWithOnlyAnUpImageTakesItsSizeAndUsesItWhenOn)
{
    skinWith("");
    auto button = SkinWidgetBuilder(skin).createDrawableButton(
        widget("upImage=\"red20x10.png\" positionX=\"5\" positionY=\"6\"").get(), "plain", nullptr, false);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "plain");
    // With no width or height the size is that of the up image, 20 x 10, while the place still
    // comes from the attributes.
    EXPECT_EQ(button->getBounds(), R(5, 6, 20, 10));
    EXPECT_EQ(button->getStyle(), D::ImageStretched);
    // Without images of their own the framework shows the normal one.
    EXPECT_EQ(button->getOverImage(), button->getNormalImage());
    EXPECT_EQ(button->getDownImage(), button->getNormalImage());
    EXPECT_TRUE(button->getTooltip().isEmpty());
    EXPECT_EQ(button->getCaptionLabel(), nullptr);
    EXPECT_EQ(shown(*button), juce::Colours::red);
    // Set without notification, so the picture changes and no listener is told.
    button->setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(shown(*button), juce::Colours::red) << "the up image stands in for up-on";
    // The last argument of createDrawableButton was false, and right clicks are refused; the
    // caption test passes true and has them accepted.
    EXPECT_TRUE(button->isLeftClickAccepted());
    EXPECT_FALSE(button->isRightClickAccepted());
}

TEST_F(WidgetBuilders, ADisabledButtonShowsItsDisabledImageElseThePressedOne)
{
    skinWith("");
    // Each row adds its images to the same up image and gives the colour expected at the centre.
    // The first row has both candidates, which shows that the disabled image wins over the pressed
    // one.
    const struct
    {
        const char* images;
        juce::Colour disabled;
    } cases[] = {
        {"disabledImage=\"blue16.png\" downImage=\"green30x12.png\"", juce::Colours::blue},
        {"downImage=\"green30x12.png\"", juce::Colours::green},
        // Neither: the framework fades the normal image.
        {"", juce::Colours::red.withAlpha(0.4f)},
    };
    for (const auto& c : cases)
    {
        auto button = SkinWidgetBuilder(skin).createDrawableButton(
            widget(juce::String("upImage=\"red20x10.png\" ") + c.images).get(), "b", nullptr, false);
        button->setEnabled(false);
        const auto colour = shown(*button);
        // Alpha and colour are compared apart. The faded image has an alpha of 0.4 * 255 = 102,
        // which drawing may round by a step or two, so it gets a tolerance. Then both sides are
        // made opaque and must match exactly.
        EXPECT_NEAR(colour.getAlpha(), c.disabled.getAlpha(), 2) << c.images;
        EXPECT_EQ(colour.withAlpha(1.0f), c.disabled.withAlpha(1.0f)) << c.images;
    }
}

TEST_F(WidgetBuilders, ButtonPlacementAndStyleFollowTheirAttributes)
{
    skinWith("");
    const struct
    {
        const char* attributes;
        // A width of 0 counts as missing when there is an image to take it from: the first row
        // keeps its height of 20 and gets the image's width of 20. With no image, as in the third
        // row, 0 stays 0. A full bounds attribute wins over positionX, so the 50 in the second row
        // has no effect.
        R bounds;
        // Style names are matched without regard to case, as imagefitted shows, and an empty one
        // counts as missing and gives ImageStretched. ImageOnButtonBackgroundOriginalSize ends up
        // as ImageRaw, the same as ImageRaw itself.
        D::ButtonStyle style;
    } cases[] = {
        {"upImage=\"red20x10.png\" width=\"0\" height=\"20\"", R(0, 0, 20, 20), D::ImageStretched},
        {"upImage=\"red20x10.png\" bounds=\"1,2,3,4\" positionX=\"50\" style=\"imagefitted\"", R(1, 2, 3, 4),
         D::ImageFitted},
        {"width=\"0\" style=\"ImageOnButtonBackgroundOriginalSize\"", R(0, 0, 0, 0), D::ImageRaw},
        {"style=\"ImageAboveTextLabel\" width=\"7\" height=\"8\"", R(0, 0, 7, 8), D::ImageAboveTextLabel},
        {"style=\"ImageOnButtonBackground\"", R(), D::ImageOnButtonBackground},
        {"style=\"ImageRaw\"", R(), D::ImageRaw},
        {"style=\"\"", R(), D::ImageStretched},
    };
    for (const auto& c : cases)
    {
        auto button = SkinWidgetBuilder(skin).createDrawableButton(widget(c.attributes).get(), "b", nullptr, false);
        EXPECT_EQ(button->getBounds(), c.bounds) << c.attributes;
        EXPECT_EQ(button->getStyle(), c.style) << c.attributes;
    }
}

TEST_F(WidgetBuilders, ACaptionFillsItsEmptySizeFromTheButtonAndFollowsTheMouse)
{
    skinWith("");
    auto button =
        SkinWidgetBuilder(skin).createDrawableButton(widget("width=\"60\" height=\"20\" labelTextRect=\"0,0,0,0\""
                                                            " labelFont=\"_s.stf\" labelFontColor=\"FF102030\""
                                                            " labelFontColorDown=\"FF405060\" labelTextJustify=\"36\""
                                                            " toolTip=\"Tip\"")
                                                         .get(),
                                                     "b", nullptr, true);
    // The labelTextRect attribute decides whether there is a caption at all. Here it is present,
    // although all four numbers are 0, so a label is made and its empty size becomes the button's
    // 60 x 20. The button at the end of this test has a font and a colour but no rectangle, and
    // gets no label.
    ASSERT_NE(button->getCaptionLabel(), nullptr);
    auto& label = *button->getCaptionLabel();
    EXPECT_EQ(label.getName(), "label");
    EXPECT_EQ(label.getParentComponent(), button.get());
    EXPECT_EQ(label.getBounds(), R(0, 0, 60, 20));
    EXPECT_EQ(button->getLook().captionBounds, R(0, 0, 60, 20));
    // The look keeps the missing size as 0, while the label's font cannot go below a height of
    // 0.1. Both are checked because they differ.
    EXPECT_FLOAT_EQ(button->getLook().captionFontSize, 0.0f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 0.1f);
    EXPECT_EQ(label.getFont().getTypefaceName(), "_s.stf");
    // The justification may be written as the number of JUCE's flags, here 36, as well as by a
    // name such as centredLeft.
    EXPECT_EQ(label.getJustificationType().getFlags(), 36);
    EXPECT_EQ(button->getLook().captionColourNormal, juce::Colour(0xFF102030));
    EXPECT_EQ(button->getLook().captionColourOver, juce::Colour(0xFF102030))
        << "a missing over colour is the normal one";
    // The pressed colour was given and stays its own, unlike the over colour, which had to be
    // copied from the normal one.
    EXPECT_EQ(button->getLook().captionColourDown, juce::Colour(0xFF405060));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xFF102030));
    EXPECT_TRUE(label.getText().isEmpty());
    EXPECT_EQ(button->getTooltip(), "Tip");
    EXPECT_TRUE(button->isRightClickAccepted());

    auto plain = SkinWidgetBuilder(skin).createDrawableButton(
        widget("labelFont=\"_s.stf\" labelFontColor=\"FF102030\"").get(), "b", nullptr, false);
    EXPECT_EQ(plain->getCaptionLabel(), nullptr) << "no text rectangle, no caption";
}

TEST_F(WidgetBuilders, AButtonTellsTheListenerItWasGiven)
{
    skinWith("");
    ClickCounter counter;
    auto button =
        SkinWidgetBuilder(skin).createDrawableButton(widget("upImage=\"red20x10.png\"").get(), "b", &counter, false);
    // triggerClick only posts the click, so the count stays at 0 until the message loop has run.
    button->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(counter.clicks, 1);
    button->removeListener(&counter);
}

TEST_F(WidgetBuilders, LampsAreImageLampsWhenLitImageExistsElsePainted)
{
    skinWith("");
    auto imageLamp = SkinWidgetBuilder(skin).createLed(
        widget("imageOn=\"red20x10.png\" imageOff=\"green30x12.png\" positionX=\"3\" positionY=\"4\" width=\"50\""
               " height=\"50\" fillColorOn=\"FF00FF00\" toolTip=\"MIDI In\"")
            .get(),
        "midiInLed");
    // imageOn decides the kind of lamp. With it the images rule and the fill colours are left
    // unread; without it, as in the second lamp, the bounds, stroke and fill attributes describe
    // what is painted.
    EXPECT_TRUE(imageLamp->getLook().imageMode);
    // The position attributes still count for an image lamp; only the 50 x 50 gives way to the
    // image's 20 x 10.
    EXPECT_EQ(imageLamp->getBounds(), R(3, 4, 20, 10)) << "the lit image's size, not the attributes'";
    EXPECT_EQ(imageLamp->getName(), "midiInLed");
    // The off image keeps its own width of 30, though the lamp is only 20 wide.
    EXPECT_EQ(imageLamp->getLook().offImage.getWidth(), 30);
    EXPECT_EQ(imageLamp->getLook().fillColourOn, juce::Colour(0x00000000)) << "fill attributes are not read";
    EXPECT_EQ(imageLamp->getTooltip(), "MIDI In");
    // Lit and unlit are told apart by the component's enabled flag, and a JUCE component starts
    // out enabled.
    EXPECT_TRUE(imageLamp->isEnabled()) << "a new lamp is lit";

    auto painted =
        SkinWidgetBuilder(skin).createLed(widget("bounds=\"1,2,12,14\" strokeWidth=\"1.5\" strokeColor=\"FF111111\""
                                                 " fillColorOn=\"FF00FF00\" fillColorOff=\"black\"")
                                              .get(),
                                          "tempoLed");
    EXPECT_FALSE(painted->getLook().imageMode);
    EXPECT_TRUE(painted->getLook().onImage.isNull());
    EXPECT_EQ(painted->getBounds(), R(1, 2, 12, 14));
    // The name passed in is not kept, so a painted lamp made by createLed cannot be found by its
    // component name.
    EXPECT_TRUE(painted->getName().isEmpty()) << "a painted lamp gets no name";
    EXPECT_FLOAT_EQ(painted->getLook().strokeWidth, 1.5f);
    EXPECT_EQ(painted->getLook().strokeColour, juce::Colour(0xFF111111));
    EXPECT_EQ(painted->getLook().fillColourOn, juce::Colour(0xFF00FF00));
    EXPECT_EQ(painted->getLook().fillColourOff, juce::Colour(0xFF000000)) << "builders know the colour names";
}

TEST_F(WidgetBuilders, AReadoutTakesItsSizeFromItsBackgroundAndItsLookFromTheElement)
{
    skinWith("");
    EventCounter owner;
    auto readout =
        SkinWidgetBuilder(skin).createReadout(widget("background=\"green30x12.png\" positionX=\"7\" positionY=\"8\""
                                                     " font=\"_s.stf\" fontSize=\"20000\" textRect=\"2,1,0,0\""
                                                     " textJustify=\"centredLeft\" overlay=\"blue16.png\""
                                                     " overlayBounds=\"1,1,4,4\" toolTip=\"Tempo\"")
                                                  .get(),
                                              "tempo", owner.ear());
    EXPECT_EQ(readout->getName(), "tempo");
    EXPECT_EQ(readout->getBounds(), R(7, 8, 30, 12));
    // The offset 2,1 stays and the empty size is filled with the readout's whole 30 x 12, not with
    // the 28 x 11 left over, so the area reaches past the right and bottom edges.
    EXPECT_EQ(readout->getLook().textArea, R(2, 1, 30, 12));
    EXPECT_FLOAT_EQ(readout->getLook().font.getHeight(), 10000.0f);
    EXPECT_EQ(readout->getLook().font.getTypefaceName(), "_s.stf");
    EXPECT_EQ(readout->getLook().justification, (int) juce::Justification::centredLeft);
    // No default colour steps in, so an element has to give one for its text to be seen.
    EXPECT_EQ(readout->getLook().textColour, juce::Colour(0x00000000)) << "no colour: transparent text";
    EXPECT_FLOAT_EQ(readout->getLook().minHorizontalScale, 1.0f);
    EXPECT_EQ(readout->getLook().overlayImage.getWidth(), 16);
    EXPECT_EQ(readout->getLook().overlayBounds, R(1, 1, 4, 4));
    EXPECT_EQ(readout->getTooltip(), "Tempo");
    // Called directly, without a simulated mouse. The readout passes the event on to the function
    // it was built with, once.
    readout->notify(QVSEffectParam::eventSelected, true, 0);
    EXPECT_EQ(owner.events, 1);

    // A readout may be built with no function to tell. The default scale of 1.0 lets text keep its
    // full width, while 0.5 allows it to be squeezed to half.
    auto squeezed = SkinWidgetBuilder(skin).createReadout(
        widget("width=\"40\" height=\"10\" minHorzScaling=\"0.5\"").get(), "n", nullptr);
    EXPECT_EQ(squeezed->getBounds(), R(0, 0, 40, 10));
    EXPECT_FLOAT_EQ(squeezed->getLook().minHorizontalScale, 0.5f);
    EXPECT_TRUE(squeezed->getLook().overlayImage.isNull());
}

TEST_F(WidgetBuilders, ASpecBuildsTheWidgetOfItsKindShownUnlessHiddenAtStart)
{
    skinWith("");
    // One element serves all the rows, so only the kind in the spec decides what gets built.
    const auto element = widget("name=\"w\" bounds=\"1,2,30,20\" upImage=\"red20x10.png\"");
    using IsKind = bool (*)(juce::Component*);
    // A lambda without captures converts to a plain function pointer, so each row can carry its
    // own type check and still be compared with null.
    struct Case
    {
        WidgetKind kind;
        IsKind made; // null: nothing is built
    };
    const Case cases[] = {
        {WidgetKind::drawableButton, [](juce::Component* c) { return dynamic_cast<QVSDrawableButton*>(c) != nullptr; }},
        {WidgetKind::label, [](juce::Component* c) { return dynamic_cast<QVSLabelComponent*>(c) != nullptr; }},
        {WidgetKind::textEditor, [](juce::Component* c) { return dynamic_cast<juce::TextEditor*>(c) != nullptr; }},
        {WidgetKind::paintedButton, [](juce::Component* c) { return dynamic_cast<QVSPaintedButton*>(c) != nullptr; }},
        {WidgetKind::toggleButton, [](juce::Component* c) { return dynamic_cast<QVSToggleButton*>(c) != nullptr; }},
        {WidgetKind::checkBox, [](juce::Component* c) { return dynamic_cast<QVSCheckBox*>(c) != nullptr; }},
        {WidgetKind::led, [](juce::Component* c) { return dynamic_cast<QVSLedComponent*>(c) != nullptr; }},
        {WidgetKind::readout, [](juce::Component* c) { return dynamic_cast<MorvikFxReadout*>(c) != nullptr; }},
        {WidgetKind::windowSplitter, [](juce::Component* c) { return dynamic_cast<QVSWindowSplitter*>(c) != nullptr; }},
        {WidgetKind::none, nullptr},
        {WidgetKind::custom, nullptr},
    };
    for (const auto& c : cases)
        for (const unsigned flags : {0u, (unsigned) WidgetFlag::hiddenAtStart})
        {
            // Puts both loop values in one number for the failure message: a kind of 3 with no
            // flags shows as 300.
            SCOPED_TRACE((int) c.kind * 100 + (int) flags);
            const WidgetSpec spec{"w", c.kind, flags, {1, 2, 30, 20}, element.get()};
            // The hooks are left empty, so build has to manage without a listener or an action
            // function.
            auto made = SkinWidgetBuilder(skin).build(spec, {});
            if (c.made == nullptr)
            {
                EXPECT_EQ(made, nullptr);
                continue;
            }
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(c.made(made.get()));
            // The flags here are either 0 or hiddenAtStart, so 0 means the widget should start out
            // visible.
            EXPECT_EQ(made->isVisible(), flags == 0);
        }
}

TEST_F(WidgetBuilders, ASpecsFlagsAndThePanesHooksDecideWhoHearsTheWidget)
{
    skinWith("");
    const auto element = widget("name=\"w\" upImage=\"red20x10.png\" bounds=\"0,0,20,10\"");
    ClickCounter counter;
    EventCounter events;
    juce::StringArray asked;
    WidgetHooks hooks;
    hooks.buttonListener = &counter;
    // Notes each name it is asked about, and gives an action to "go" alone. The others get an
    // empty Action, which leaves the widget with nobody to tell.
    hooks.actionFor = [&](const juce::String& name) -> WidgetHooks::Action
    {
        asked.add(name);
        return name == "go" ? events.ear() : WidgetHooks::Action();
    };
    const SkinWidgetBuilder builder(skin);

    for (const unsigned flags : {0u, (unsigned) WidgetFlag::listened})
    {
        // buttonListener is set in the hooks on both passes, but only the second spec has the
        // listened flag, so only that button may be connected to it.
        auto button = builder.build({"b", WidgetKind::drawableButton, flags, {}, element.get()}, hooks);
        // build returns a plain component, and the cast holds because a drawableButton spec makes
        // a juce::Button.
        static_cast<juce::Button&>(*button).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // On the first pass the listener was not added, and JUCE ignores the removal of one it
        // does not have.
        static_cast<juce::Button&>(*button).removeListener(&counter);
    }
    EXPECT_EQ(counter.clicks, 1) << "only the listened button";

    for (const auto* name : {"go", "stay"})
    {
        auto button = builder.build({name, WidgetKind::paintedButton, 0, {}, element.get()}, hooks);
        button->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // Runs before the button goes out of scope at the end of the pass, so what the key press
        // posted still finds it alive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    EXPECT_EQ(events.events, 1) << "only the widget the pane gave an action";
    // One question for each widget built, in order. The drawable buttons are asked about too, with
    // or without the listened flag, which is why "b" stands there twice.
    EXPECT_EQ(asked, juce::StringArray({"b", "b", "go", "stay"}));
}

TEST_F(WidgetBuilders, EachSpecIsFinishedByItsNameAndKeptInSkinOrder)
{
    skinWith("");
    // Has no name attribute, so the name seen on a kept widget comes from its spec.
    const auto element = widget("upImage=\"red20x10.png\" bounds=\"0,0,20,10\"");
    // Each row takes a different way through buildEach: "plain" has no finisher, "own" arrives as
    // null and is replaced, "dropped" is built and then thrown away, and "values" has no widget
    // from start to end.
    const std::vector<WidgetSpec> specs{{"plain", WidgetKind::label, 0, {}, element.get()},
                                        {"own", WidgetKind::custom, 0, {}, element.get()},
                                        {"dropped", WidgetKind::label, 0, {}, element.get()},
                                        {"values", WidgetKind::none, 0, {}, element.get()}};
    juce::StringArray finished;
    // Finishers are found by the name of the spec. Each one takes ownership of what was built,
    // which may be null, and returns what is to be kept in its place.
    const std::vector<WidgetFinisher> finishers{{"own",
                                                 [&](const WidgetSpec& spec, std::unique_ptr<juce::Component> built)
                                                 {
                                                     finished.add(spec.name + (built == nullptr ? ":none" : ":built"));
                                                     return std::make_unique<juce::Component>("made by the pane");
                                                 }},
                                                {"dropped",
                                                 [&](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
                                                 {
                                                     // The unnamed parameter owns the label that was
                                                     // built, so the label goes away with this call. The
                                                     // null returned tells buildEach to keep nothing.
                                                     finished.add(spec.name);
                                                     return std::unique_ptr<juce::Component>();
                                                 }},
                                                {"values",
                                                 [&](const WidgetSpec& spec, std::unique_ptr<juce::Component> built)
                                                 {
                                                     // The kind is none, so built is null here, yet the
                                                     // finisher is still called and can use the spec.
                                                     finished.add(spec.name);
                                                     return built;
                                                 }}};
    juce::StringArray kept;
    // The keep callback is handed ownership, so the widgets are stored here to stay alive after it
    // returns.
    std::vector<std::unique_ptr<juce::Component>> owned;
    SkinWidgetBuilder(skin).buildEach(specs, {}, finishers,
                                      [&](const WidgetSpec& spec, std::unique_ptr<juce::Component> made)
                                      {
                                          // Used without a null check, since buildEach makes this
                                          // call only when there is a widget. The name is read
                                          // before the move below, which leaves made empty.
                                          kept.add(spec.name + "=" + made->getName());
                                          owned.push_back(std::move(made));
                                      });
    // "plain" is absent because no finisher bears its name; its label went straight to the keep
    // callback.
    EXPECT_EQ(finished, juce::StringArray({"own:none", "dropped", "values"}));
    EXPECT_EQ(kept, juce::StringArray({"plain=plain", "own=made by the pane"}))
        << "a finisher's null and a values-only entry keep nothing";
}
