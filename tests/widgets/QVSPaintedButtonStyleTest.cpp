/*
 * Checks how the look of a painted button is read from skin attributes into a style struct.
 * Attribute text is wrapped in an element by the shared test support and handed to the button's
 * static reader, and the tests compare the resulting fields. They cover the two kinds of default,
 * those of a reset style and those of a read that lacks the attribute, and the way one state's
 * value falls back to another's.
 */
#include "skin/SkinManager.h"
#include "widgets/QVSPaintedButton.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
QVSPaintedButtonStyle styleOf(const juce::String& attributes)
{
    return readStyleOf<QVSPaintedButtonStyle>(attributes, &QVSPaintedButton::readStyle);
}
} // namespace

TEST(QVSPaintedButtonStyle, ReadStyleResetsFirstAndNeedsASkinAndAnElement)
{
    // The style starts out dirty, so the checks below can tell a real reset from fields that were
    // merely left alone. The null skin stops the read after that reset, hence the empty label text
    // although the element has one.
    QVSPaintedButtonStyle style;
    style.valid = true;
    style.labelText = "old";
    style.alphaEnabled = 0.2f;
    const auto element = juce::parseXML("<Widget labelText=\"x\"/>");
    QVSPaintedButton::readStyle(nullptr, element.get(), style);
    EXPECT_FALSE(style.valid);
    EXPECT_TRUE(style.labelText.isEmpty());
    EXPECT_FLOAT_EQ(style.alphaEnabled, 1.0f);
    EXPECT_EQ(style.labelJustification, (int) juce::Justification::centred);
    EXPECT_EQ(style.labelLineCount, 1);

    // A read that lacks them: opacities stay 1, the alphas become 0, an
    // unknown typeface leaves the default font.
    const auto read = styleOf("labelFont=\"nosuch.stf\" positionX=\"4\" width=\"30\"");
    EXPECT_TRUE(read.valid);
    EXPECT_EQ(juce::Rectangle<int>(read.x, read.y, read.width, read.height), juce::Rectangle<int>(4, 0, 30, 0));
    EXPECT_FLOAT_EQ(read.opacityNormal, 1.0f);
    EXPECT_FLOAT_EQ(read.opacityOver, 1.0f);
    // A missing alpha differs from a reset one: the reset gives alphaEnabled 1, while a completed
    // read without the attribute gives 0.
    EXPECT_FLOAT_EQ(read.alphaEnabled, 0.0f);
    EXPECT_FLOAT_EQ(read.alphaDisabled, 0.0f);
    EXPECT_EQ(read.labelFont.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_FALSE(read.hasOverLook);
}

TEST(QVSPaintedButtonStyle, TheNormalAttributeSetsEveryStateAndTheStateAttributesOverrideIt)
{
    const auto s = styleOf(R"(bounds="1,2,3,4" radius="5" buttonCornerSize="9" borderNormalColor="FF000001"
        borderDownColor="FF000002" fillNormalColor1="FF000010" fillOverColor1="FF000011" fillNormalColor2="FF000020"
        fillDownColor2="FF000022" fillNormalGradient="1" fillOverGradient="0" labelNormalColor="FF000100"
        labelOverColor="FF000101" labelLineCount="2" labelJustify="centredLeft" toolTip="Tip" toggleMode="yes")");
    EXPECT_EQ(juce::Rectangle<int>(s.x, s.y, s.width, s.height), juce::Rectangle<int>(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(s.cornerSize, 5.0f) << "radius wins over buttonCornerSize";
    EXPECT_EQ(s.borderColourNormal, 0xFF000001u);
    // No over colour is given for the border, so it takes the normal one. The fallback works field
    // by field: the over fill has its own first colour but takes its second from the normal fill.
    EXPECT_EQ(s.borderColourOver, 0xFF000001u);
    EXPECT_EQ(s.borderColourDown, 0xFF000002u);
    EXPECT_EQ(s.fillNormal.colour1, 0xFF000010u);
    EXPECT_EQ(s.fillOver.colour1, 0xFF000011u);
    EXPECT_EQ(s.fillDown.colour1, 0xFF000010u);
    EXPECT_EQ(s.fillOver.colour2, 0xFF000020u);
    EXPECT_EQ(s.fillDown.colour2, 0xFF000022u);
    EXPECT_TRUE(s.fillNormal.gradient);
    EXPECT_TRUE(s.fillDown.gradient);
    EXPECT_FALSE(s.fillOver.gradient);
    EXPECT_EQ(s.labelColourNormal, 0xFF000100u);
    EXPECT_EQ(s.labelColourOver, 0xFF000101u);
    EXPECT_EQ(s.labelColourDown, 0xFF000100u);
    EXPECT_TRUE(s.hasOverLook) << "an over colour makes the over look";
    EXPECT_EQ(s.labelLineCount, 2);
    EXPECT_EQ(s.labelJustification, (int) juce::Justification::centredLeft);
    EXPECT_EQ(s.tooltip, "Tip");
    EXPECT_TRUE(s.toggleMode);
    // An empty radius counts as absent, so the corner size falls through to 9.
    EXPECT_FLOAT_EQ(styleOf("buttonCornerSize=\"9\" radius=\"\"").cornerSize, 9.0f);
}
