/*
 * Checks how skin records become toggle buttons: their size, image rectangles, captions, colours,
 * modifier images and answer to the keyboard. Each test loads a skin text into the fixture's
 * manager, asks the factory for a toggle in one of the manager's styles, and reads the result from
 * the widget's bounds and look. The load has to come first, because a style holds what the manager
 * last read. Expected sizes can be worked out from the image names, which spell out width and
 * height.
 */
#include "skin/StyleFixture.h"

#include "widgets/ControlFactory.h"
#include "widgets/QVSToggleButton.h"

namespace
{
using ToggleFactoryTest = StyleFixture;
using R = juce::Rectangle<int>;

// The element is left open: a test closes it with "/>" or first appends attributes of its own, so
// one base serves several variants. Zeros in its rectangles are sizes that the factory fills in.
constexpr const char* rocker = "<Widget name=\"toggle\" imageOff=\"off60x30.png\" imageOn=\"on42x56.png\""
                               " imageRect=\"10,0,0,0\" imageModifierOn=\"k50x40.png\""
                               " imageModifierOff=\"mod8x6.png\" positionModX=\"2\" positionModY=\"3\""
                               " labelFont=\"_s.stf\" labelFontSize=\"11\" labelFontColor=\"FF101010\""
                               " labelFontColorDown=\"FF303030\" labelTextRect1=\"0,0,0,14\" labelTextJustify1=\"36\"";
} // namespace

TEST_F(ToggleFactoryTest, UnreadRecordsOrNoSkinBuildNothing)
{
    // Nothing has been loaded yet, so both styles are unread and the factory answers null rather
    // than a button made of defaults.
    EXPECT_EQ(ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle()), nullptr);
    EXPECT_EQ(ControlFactory::createSingleLineToggle(manager, manager.getXyToggleStyle()), nullptr);
    load(juce::String(rocker) + "/><Widget name=\"xyToggle\"/>");
    EXPECT_NE(ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle()), nullptr);
    EXPECT_NE(ControlFactory::createSingleLineToggle(manager, manager.getXyToggleStyle()), nullptr);
    // The skin just loaded has no relay record. A missing record affects its own style alone,
    // since the other two have just built.
    EXPECT_EQ(ControlFactory::createToggleButton(manager, false, "Drive", manager.getRelayToggleStyle()), nullptr);
    // Loading from no skin drops the records read before, so styles that built a moment ago give
    // null again.
    manager.loadFromSkin(nullptr);
    EXPECT_EQ(ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle()), nullptr);
    EXPECT_EQ(ControlFactory::createSingleLineToggle(manager, manager.getXyToggleStyle()), nullptr);
}

TEST_F(ToggleFactoryTest, SizeFromTheOffImageAndTheImageRectangleFromTheOnImage)
{
    load(juce::String(rocker) + "/>");
    auto toggle = ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle());
    EXPECT_EQ(toggle->getBounds(), R(0, 0, 60, 30));
    // The rectangle "10,0,0,0" keeps its x of 10 and takes width and height from the 42x56 on
    // image, so it can be taller than the 30 pixel control.
    EXPECT_EQ(toggle->getLook().buttonRect, R(10, 0, 42, 56));
    // A caption width of 0 becomes the control's width: "0,0,0,14" turns into 60 by 14.
    EXPECT_EQ(toggle->getLook().labels[0].area, R(0, 0, 60, 14));
    EXPECT_EQ(toggle->getLook().labels[0].text, "Drive");
    EXPECT_EQ(toggle->getLook().labels[0].font.getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(toggle->getLook().labels[0].fontHeight, 11.0f);

    // A control size given by the skin wins over the 60x30 of the off image.
    load(juce::String(rocker) + " controlWidth=\"80\" controlHeight=\"44\"/>");
    EXPECT_EQ(ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle())->getBounds(),
              R(0, 0, 80, 44));
}

TEST_F(ToggleFactoryTest, StateColoursFallBackToTheCaptionColourOnBothCaptions)
{
    load(juce::String(rocker) + "/>");
    auto toggle = ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle());
    // The skin gives a normal and a down colour only, so off, over and on take the normal one. The
    // second caption gets the same colours although it has no text here.
    for (int i : {0, 1})
    {
        const auto& l = toggle->getLook().labels[i];
        EXPECT_TRUE(l.stateColours) << i;
        EXPECT_EQ(l.offColour, 0xFF101010u) << i;
        EXPECT_EQ(l.overColour, 0xFF101010u) << i;
        EXPECT_EQ(l.downColour, 0xFF303030u) << i;
        EXPECT_EQ(l.onColour, 0xFF101010u) << i;
    }
    EXPECT_TRUE(toggle->getLook().labels[1].text.isEmpty()) << "no second caption without its rectangle";
}

TEST_F(ToggleFactoryTest, SecondCaptionIsACopyOfTheFirstInItsOwnPlace)
{
    // The second caption brings only its rectangle and justification; text, font and colours are
    // taken from the first.
    load(juce::String(rocker) + " labelTextRect2=\"40,8,30,7\" labelTextJustify2=\"33\"/>");
    auto toggle = ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle());
    const auto& second = toggle->getLook().labels[1];
    EXPECT_EQ(second.text, "Drive");
    EXPECT_EQ(second.area, R(40, 8, 30, 7));
    EXPECT_EQ(second.justification, 33);
    EXPECT_EQ(second.downColour, 0xFF303030u);
    EXPECT_EQ(second.font.getTypefaceName(), "_s.stf");
}

TEST_F(ToggleFactoryTest, OnAndOffTextsFillTheLastTwoLabelsOnlyWithTheirRectangles)
{
    // The off text has a rectangle and fills label 2. The on text comes without one, so it is
    // dropped and label 3 stays empty.
    load(juce::String(rocker) + " offLabelText=\"Off\" offLabelRect=\"44,40,28,16\" offLabelFontColor=\"FF222222\""
                                " offLabelFont=\"_s.stf\" offLabelFontSize=\"9\" onLabelText=\"On\"/>");
    auto toggle = ControlFactory::createToggleButton(manager, false, "Drive", manager.getToggleStyle());
    EXPECT_EQ(toggle->getLook().labels[2].text, "Off");
    EXPECT_EQ(toggle->getLook().labels[2].area, R(44, 40, 28, 16));
    EXPECT_EQ(toggle->getLook().labels[2].colour, 0xFF222222u);
    // This label keeps one fixed colour instead of the per-state set of the two captions.
    EXPECT_FALSE(toggle->getLook().labels[2].stateColours);
    EXPECT_TRUE(toggle->getLook().labels[3].text.isEmpty());
}

TEST_F(ToggleFactoryTest, FillOnlyWhenTheSkinGivesItsColour)
{
    // The relay record names no image and still builds, so the fill does not depend on one.
    load(juce::String(rocker) + "/><Widget name=\"relayToggle\" fillColor=\"FF292929\"/>");
    EXPECT_FALSE(ControlFactory::createToggleButton(manager, false, "", manager.getToggleStyle())->getLook().fillBackground);
    auto relay = ControlFactory::createToggleButton(manager, false, "", manager.getRelayToggleStyle());
    EXPECT_TRUE(relay->getLook().fillBackground);
    EXPECT_EQ(relay->getLook().fillColour, 0xFF292929u);
}

TEST_F(ToggleFactoryTest, ModifierImagesAndFlagOnlyWhenAsked)
{
    load(juce::String(rocker) + "/>");
    auto plain = ControlFactory::createToggleButton(manager, false, "", manager.getToggleStyle());
    EXPECT_FALSE(plain->isModifierAssignable());
    EXPECT_FALSE(plain->getLook().modifierDetachedImage.isValid());
    EXPECT_EQ(plain->getLook().modifierRect, R());
    auto assignable = ControlFactory::createToggleButton(manager, true, "", manager.getToggleStyle());
    EXPECT_TRUE(assignable->isModifierAssignable());
    // The place comes from positionModX and positionModY, the size from the 8x6 off modifier
    // image. The attached picture is the on modifier image, 50 pixels wide.
    EXPECT_EQ(assignable->getLook().modifierRect, R(2, 3, 8, 6));
    EXPECT_EQ(assignable->getLook().modifierAttachedImage.getWidth(), 50);
}

TEST_F(ToggleFactoryTest, SpaceDoesNothingWhileReturnAndTheArrowsSwitch)
{
    load(juce::String(rocker) + "/><Widget name=\"xyToggle\" imageOff=\"off60x30.png\"/>");
    // The order matters, as each press starts from the state the last one left: off, on, off, on.
    // Returning false for space leaves that key to other handlers.
    auto check = [](QVSToggleButton& toggle)
    {
        EXPECT_TRUE(toggle.getWantsKeyboardFocus());
        EXPECT_FALSE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
        EXPECT_FALSE(toggle.isOn());
        EXPECT_TRUE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        EXPECT_TRUE(toggle.isOn());
        EXPECT_TRUE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
        EXPECT_FALSE(toggle.isOn());
        EXPECT_TRUE(toggle.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        EXPECT_TRUE(toggle.isOn());
    };
    // The temporary owner lives until the call has ended, so the reference stays valid inside the
    // check.
    check(*ControlFactory::createToggleButton(manager, false, "", manager.getToggleStyle()));
    check(*ControlFactory::createSingleLineToggle(manager, manager.getXyToggleStyle()));
}

TEST_F(ToggleFactoryTest, SingleLineSwitchShowsItsOnTextEvenWithoutAnOffText)
{
    load("<Widget name=\"xyToggle\" controlWidth=\"53\" controlHeight=\"16\" imageOff=\"off60x30.png\""
         " positionBtnX=\"14\" labelFont=\"nope.stf\" labelFontColor=\"FF445566\" labelFontSize=\"11\""
         " labelOff=\"X\" labelTextRectOn=\"0,0,0,12\" labelTextJustifyOn=\"34\" labelOn=\"Y\"/>");
    auto toggle = ControlFactory::createSingleLineToggle(manager, manager.getXyToggleStyle());
    EXPECT_EQ(toggle->getBounds(), R(0, 0, 53, 16));
    // Without an on image the rectangle takes the off image's 60x30, moved to x 14, and so reaches
    // past the 53 pixel control.
    EXPECT_EQ(toggle->getLook().buttonRect, R(14, 0, 60, 30));
    EXPECT_TRUE(toggle->getLook().labels[0].text.isEmpty()) << "\"labelOff\" is read only with its rectangle";
    EXPECT_EQ(toggle->getLook().labels[1].text, "Y");
    EXPECT_EQ(toggle->getLook().labels[1].area, R(0, 0, 53, 12));
    EXPECT_EQ(toggle->getLook().labels[1].justification, 34);
    EXPECT_EQ(toggle->getLook().labels[1].colour, 0xFF445566u);
    EXPECT_EQ(toggle->getLook().labels[1].font.getTypefaceName(), juce::Font().getTypefaceName())
        << "an unknown typeface gives the default font";
}
