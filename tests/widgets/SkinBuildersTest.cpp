/*
 * Checks how SkinWidgetBuilder turns the attributes of an XML element into text editors, labels,
 * toggle and painted buttons, splitters and check boxes, above all its defaults, limits and
 * fallbacks. Each test passes a small element to a create method and reads the result through the
 * widget's getters or its getLook(). The tests that build from a skin call load first, while the
 * splitter's create method is static and does without one.
 */
#include "skin/StyleFixture.h"

#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
using SkinBuildersTest = StyleFixture;
using R = juce::Rectangle<int>;

// Wraps the attribute text in a single element. Malformed text makes parseXML return null, and the
// builders answer that with a null widget. The calls below lend out a temporary with .get(), so
// the element is gone at the end of the statement and only what the widget took from it remains to
// be checked.
std::unique_ptr<juce::XmlElement> widget(const juce::String& attributes)
{
    return juce::parseXML("<Widget " + attributes + "/>");
}
} // namespace

TEST_F(SkinBuildersTest, NullElementBuildsNothing)
{
    // A missing element gives null rather than a default widget, so code that uses the result has
    // to allow for it.
    EXPECT_EQ(SkinWidgetBuilder(skin).createTextEditor(nullptr, "e"), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createLabel(nullptr, "l"), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createToggleButton(nullptr), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createPaintedButton(nullptr), nullptr);
    EXPECT_EQ(SkinWidgetBuilder::createWindowSplitter(nullptr), nullptr);
    EXPECT_EQ(SkinWidgetBuilder(skin).createCheckBox(nullptr), nullptr);
}

TEST_F(SkinBuildersTest, TextEditorClampsItsFontHidesItsCaretAndLeavesEmptyColoursAlone)
{
    load("");
    auto plain = SkinWidgetBuilder(skin).createTextEditor(widget("bounds=\"1,2,30,40\"").get(), "name");
    // Without fontSize the height ends at the lower limit of 0.1, and the 20000 below is cut to
    // the upper limit of 10000.
    EXPECT_FLOAT_EQ(plain->getFont().getHeight(), 0.1f);
    EXPECT_FALSE(plain->isCaretVisible());
    EXPECT_EQ(plain->getBounds(), R(1, 2, 30, 40));
    EXPECT_EQ(plain->getName(), "name");
    // A colour that is not specified on the editor still comes from its look-and-feel.
    EXPECT_FALSE(plain->isColourSpecified(juce::TextEditor::highlightColourId));

    auto styled = SkinWidgetBuilder(skin).createTextEditor(
        widget("font=\"_s.stf\" fontSize=\"20000\" caretVisible=\"1\" multiline=\"t\""
               " colorHighlight=\"\" colorFocusOutline=\"00000000\"")
            .get(),
        {});
    EXPECT_FLOAT_EQ(styled->getFont().getHeight(), 10000.0f);
    EXPECT_EQ(styled->getFont().getTypefaceName(), "_s.stf");
    // The flags are written as 1, t and y in this test, and each of them reads as true.
    EXPECT_TRUE(styled->isCaretVisible());
    EXPECT_TRUE(styled->isMultiLine());
    EXPECT_FALSE(styled->isReadOnly());
    EXPECT_TRUE(SkinWidgetBuilder(skin).createTextEditor(widget("readOnly=\"y\"").get(), {})->isReadOnly());
    // An empty colorHighlight counts as not given, whereas eight zeros are a real value and set a
    // fully transparent outline.
    EXPECT_FALSE(styled->isColourSpecified(juce::TextEditor::highlightColourId));
    EXPECT_TRUE(styled->isColourSpecified(juce::TextEditor::focusedOutlineColourId));
    EXPECT_EQ(styled->findColour(juce::TextEditor::focusedOutlineColourId), juce::Colour(0x00000000));
}

TEST_F(SkinBuildersTest, LabelTakesTheStyleOfItsElementAndTheGivenName)
{
    load("");
    auto label = SkinWidgetBuilder(skin).createLabel(
        widget("bounds=\"4,5,60,18\" text=\"Level\" fontColor=\"FF102030\" textJustify=\"centredLeft\"").get(),
        "level");
    EXPECT_EQ(label->getBounds(), R(4, 5, 60, 18));
    EXPECT_EQ(label->getText(), "Level");
    EXPECT_EQ(label->getName(), "level");
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(0xFF102030));
    EXPECT_EQ(label->getJustificationType().getFlags(), juce::Justification::centredLeft);
    // With no name passed in, the label takes its text as its name.
    EXPECT_EQ(SkinWidgetBuilder(skin).createLabel(widget("text=\"Level\"").get(), {})->getName(), "Level");
}

TEST_F(SkinBuildersTest, ToggleLabelNeedsAFontAndStateColoursFallBackToTheOnColour)
{
    load("");
    auto noFont =
        SkinWidgetBuilder(skin).createToggleButton(widget("ctrlBounds=\"0,0,80,20\" text=\"Don't show\"").get());
    // The element has a text, but without labelFont it is dropped.
    EXPECT_TRUE(noFont->getLook().labels[0].text.isEmpty());
    EXPECT_TRUE(noFont->getWantsKeyboardFocus());

    auto overOnly = SkinWidgetBuilder(skin).createToggleButton(widget("labelFontColorOver=\"FF000000\"").get());
    // An over colour alone is enough to turn on the state colours. Off, down and on stay 0 here
    // because there is no on colour to copy; in the next button off and down both take its
    // FF7D7D7D.
    EXPECT_TRUE(overOnly->getLook().labels[1].stateColours);
    EXPECT_EQ(overOnly->getLook().labels[0].offColour, 0u);
    EXPECT_EQ(overOnly->getLook().labels[0].overColour, 0xFF000000u);
    EXPECT_EQ(overOnly->getLook().labels[0].downColour, 0u);
    EXPECT_EQ(overOnly->getLook().labels[0].onColour, 0u);

    auto dontShow = SkinWidgetBuilder(skin).createToggleButton(
        widget("imageOff=\"off60x30.png\" positionBtnX=\"2\" labelFont=\"_s.stf\" labelFontSize=\"11\""
               " text=\"Don't show\" labelTextRect=\"20,0,0,0\" labelFontColorOn=\"FF7D7D7D\""
               " labelFontColorOver=\"FF000000\"")
            .get());
    // The size comes from the 60 x 30 off image. positionBtnX moves only the rectangle the button
    // is drawn in, to x 2, and leaves the component's own bounds at 0,0.
    EXPECT_EQ(dontShow->getBounds(), R(0, 0, 60, 30));
    EXPECT_EQ(dontShow->getLook().buttonRect, R(2, 0, 60, 30));
    const auto& l = dontShow->getLook().labels[0];
    EXPECT_EQ(l.text, "Don't show");
    // The zero width and height are filled from the 60 x 30 button, while the offset of 20 stays,
    // so the area runs from x 20 to 80.
    EXPECT_EQ(l.area, R(20, 0, 60, 30));
    EXPECT_EQ(l.justification, juce::Justification::centred);
    EXPECT_EQ(l.offColour, 0xFF7D7D7Du);
    EXPECT_EQ(l.overColour, 0xFF000000u);
    EXPECT_EQ(l.downColour, 0xFF7D7D7Du);
    EXPECT_EQ(l.onColour, 0xFF7D7D7Du);
}

TEST_F(SkinBuildersTest, PaintedButtonBoundsOpacitiesAndMouseOverLook)
{
    load("");
    // A bounds attribute wins over positionX. Without it the position is used and the missing size
    // stays 0.
    EXPECT_EQ(
        SkinWidgetBuilder(skin).createPaintedButton(widget("bounds=\"1,2,3,4\" positionX=\"9\"").get())->getBounds(),
        R(1, 2, 3, 4));
    EXPECT_EQ(SkinWidgetBuilder(skin).createPaintedButton(widget("positionX=\"9\" positionY=\"8\"").get())->getBounds(),
              R(9, 8, 0, 0));

    auto clamped = SkinWidgetBuilder(skin).createPaintedButton(
        widget("useOpacity=\"1\" opacityDown=\"1.5\" opacityOver=\"-0.2\"").get());
    // The normal opacity is not given and becomes 1, while 1.5 and -0.2 are clamped to 1 and 0.
    EXPECT_TRUE(clamped->getOpacities().use);
    EXPECT_FLOAT_EQ(clamped->getOpacities().normal, 1.0f);
    EXPECT_FLOAT_EQ(clamped->getOpacities().down, 1.0f);
    EXPECT_FLOAT_EQ(clamped->getOpacities().over, 0.0f);

    auto over =
        SkinWidgetBuilder(skin).createPaintedButton(widget("borderOverColor=\"FF0000FF\" fillNormalColor1=\"FF111111\""
                                                           " labelNormalColor=\"FF222222\" labelText=\"Save\"")
                                                        .get());
    // A single over attribute, here the border colour, turns on the over look. The parts it leaves
    // out are copied from the normal look, so the fill and the label keep their colours under the
    // mouse.
    EXPECT_TRUE(over->getLook().hasOverLook);
    EXPECT_EQ(over->getLook().borderColourOver, 0xFF0000FFu);
    EXPECT_EQ(over->getLook().fillOver.colour1, 0xFF111111u);
    EXPECT_EQ(over->getLook().labelColourOver, 0xFF222222u);
    EXPECT_EQ(over->getDisplayName(), "Save");
    EXPECT_FALSE(SkinWidgetBuilder(skin)
                     .createPaintedButton(widget("fillNormalColor1=\"FF111111\"").get())
                     ->getLook()
                     .hasOverLook);

    auto graded = SkinWidgetBuilder(skin).createPaintedButton(
        widget("fillNormalGradient=\"1\" fillNormalColor1=\"FF111111\" fillNormalColor2=\"FF999999\"").get());
    // The gradient is set for each state by itself, so the pressed fill stays plain.
    EXPECT_TRUE(graded->getLook().fillNormal.gradient);
    EXPECT_EQ(graded->getLook().fillNormal.colour2, 0xFF999999u);
    EXPECT_FALSE(graded->getLook().fillDown.gradient);
}

TEST_F(SkinBuildersTest, SplitterDefaultIsClampedAndItIsHorizontalUnlessToldOtherwise)
{
    auto manage = SkinWidgetBuilder::createWindowSplitter(
        widget("windowBounds=\"27,84,972,523\" width=\"13\" height=\"523\" vertical=\"1\" defaultPosition=\"0.28\""
               " clrBackground=\"black\"")
            .get());
    // The corner is that of windowBounds, while the size is the element's own width and height.
    EXPECT_EQ(manage->getBounds(), R(27, 84, 13, 523));
    EXPECT_TRUE(manage->isVertical());
    EXPECT_EQ(manage->getWindowBounds(), R(27, 84, 972, 523));
    EXPECT_EQ(manage->getLook().backgroundColour, 0xFF000000u) << "the builders take the colour names";
    EXPECT_EQ(manage->getLook().stripeWidth, 0);
    // A position of 1.5 is out of range and lands on the default: 0.28 * (972 - 13) = 268.52,
    // rounded to 269, so x is 27 + 269 = 296. The travel leaves out the splitter's own 13 pixels,
    // so 1.0 gives x 986 and the right edges meet.
    manage->setPosition(false, 1.5);
    EXPECT_EQ(manage->getX(), 27 + juce::roundToInt(0.28 * (972 - 13)));
    manage->setPosition(false, 1.0);
    EXPECT_EQ(manage->getX(), 27 + 972 - 13);

    auto past = SkinWidgetBuilder::createWindowSplitter(widget("defaultPosition=\"1.7\"").get());
    // Unlike the 1.5 passed to setPosition above, a defaultPosition past the end is cut to 1.0.
    EXPECT_DOUBLE_EQ(past->getDefaultPosition(), 1.0);
    EXPECT_FALSE(past->isVertical());
}

TEST_F(SkinBuildersTest, CheckBoxCutsItsFontSizeAndHalvesWhenDisabledByDefault)
{
    load("");
    auto box =
        SkinWidgetBuilder(skin).createCheckBox(widget("positionX=\"3\" positionY=\"4\" width=\"90\" height=\"20\""
                                                      " text=\"Ask first\" fontSize=\"16.5\" fontColor=\"FFE8E9EB\"")
                                                   .get());
    // The size is held as a whole number, and 16.5 loses its fraction instead of being rounded up
    // to 17.
    EXPECT_EQ(box->getLook().fontSize, 16);
    EXPECT_FLOAT_EQ(box->getLook().disabledOpacity, 0.5f);
    EXPECT_EQ(box->getBounds(), R(3, 4, 90, 20));
    EXPECT_EQ(box->getButtonText(), "Ask first");
    EXPECT_EQ(box->findColour(juce::ToggleButton::textColourId), juce::Colour(0xFFE8E9EB));
    EXPECT_FALSE(box->isColourSpecified(juce::TextButton::buttonColourId));
    EXPECT_FLOAT_EQ(
        SkinWidgetBuilder(skin).createCheckBox(widget("disabledOpacity=\"0.3\"").get())->getLook().disabledOpacity,
        0.3f);
}
