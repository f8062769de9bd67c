/*
 * Checks how a label style is read from attribute text, how a label is built and sized from that
 * style, and how the finished label behaves. Reading resets the style first, even without a skin
 * or an element, so nothing from an earlier read survives. The style then goes to create, which
 * takes the size from the text when none is given. The remaining tests construct labels directly
 * and drive selection, mouse-over, editing and fitting to the text.
 */
#include "skin/SkinManager.h"
#include "widgets/QVSLabelComponent.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Lets a test write a style as attribute text and get back what readStyle made of it.
LabelStyle styleOf(const juce::String& attributes)
{
    return readStyleOf<LabelStyle>(attributes, &QVSLabelComponent::readStyle);
}
} // namespace

TEST(QVSLabelComponent, ReadStyleResetsFirstAndNeedsASkinAndAnElement)
{
    LabelStyle style;
    style.text = "old";
    style.valid = true;
    QVSLabelComponent::readStyle(nullptr, nullptr, style);
    EXPECT_FALSE(style.valid);
    EXPECT_TRUE(style.text.isEmpty());
    EXPECT_EQ(style.maxLineCount, -1);
    EXPECT_DOUBLE_EQ(style.minHorizontalScale, 0.7);
}

TEST(QVSLabelComponent, BoundsWinOverThePositionAttributes)
{
    // Once bounds is present the separate attributes are ignored, even for the numbers it leaves
    // out: width stays 0 rather than 40.
    const auto both = styleOf("bounds=\"1,2\" positionX=\"9\" width=\"40\"");
    EXPECT_EQ(juce::Rectangle<int>(both.x, both.y, both.width, both.height), juce::Rectangle<int>(1, 2, 0, 0));
    const auto position = styleOf("positionX=\"9\" width=\"40\"");
    EXPECT_EQ(position.x, 9);
    EXPECT_EQ(position.width, 40);
}

TEST(QVSLabelComponent, GroupLineStylesByNameInAnyCaseOrByNumber)
{
    const std::pair<const char*, int> cases[] = {{"UP", 1}, {"none", 2}, {"Down", 0}, {"7", 7}};
    for (const auto& [text, expected] : cases)
    {
        const auto style = styleOf(juce::String("groupLinesColor=\"FF000000\" groupLinesStyle=\"") + text + "\"");
        EXPECT_TRUE(style.groupLines) << text;
        EXPECT_EQ(style.groupLinesStyle, expected) << text;
    }
    // The colour is what switches group lines on; a style alone does not.
    EXPECT_FALSE(styleOf("groupLinesStyle=\"up\"").groupLines);
}

TEST(QVSLabelComponent, CreateSizesAnUnsizedLabelFromItsTextAndKeepsTheStandardBorder)
{
    auto style = styleOf("text=\"Gain\" fontSize=\"12\" borderSize=\"0\"");
    const auto font = style.font;
    auto label = QVSLabelComponent::create(style);
    // The text width is rounded up so the last letter is not cut, the height to the nearest pixel,
    // and each gets 4 more.
    EXPECT_EQ(label->getWidth(), (int) std::ceil(font.getStringWidthFloat("Gain")) + 4);
    EXPECT_EQ(label->getHeight(), juce::roundToInt(font.getHeight()) + 4);
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label->getText(), "Gain");

    auto unbordered = QVSLabelComponent::create(styleOf("text=\"\""));
    EXPECT_EQ(unbordered->getWidth(), 4);
    // With no borderSize attribute the JUCE label default stays, which differs from the explicit 0
    // above.
    EXPECT_EQ(unbordered->getBorderSize(), juce::BorderSize<int>(1, 5, 1, 5));
    EXPECT_FLOAT_EQ(unbordered->getLook().alpha, 0.5f)
        << "a disabled label is drawn at half alpha unless the style says";

    // A style that was never read still yields a label object, just one without bounds or text.
    auto invalid = QVSLabelComponent::create(LabelStyle());
    EXPECT_EQ(invalid->getBounds(), juce::Rectangle<int>());
    EXPECT_TRUE(invalid->getText().isEmpty());
}

TEST(QVSLabelComponent, StateColoursFollowSelectionAndAMouseOverAnEnabledLabel)
{
    QVSLabelComponent label(0, 0, 80, 20, "l", 12.0f, "Tab", juce::Font(), 0xFF000001, juce::Justification::left);
    label.setVisible(true);
    auto& look = label.look();
    look.useStateColours = true;
    look.normalTextColour = 0xFF000001, look.normalBgColour = 0xFF000010;
    look.mouseOverTextColour = 0xFF000002, look.mouseOverBgColour = 0xFF000020;
    look.selectedTextColour = 0xFF000003, look.selectedBgColour = 0xFF000030;
    const auto colours = [&label]
    {
        return std::make_pair(label.findColour(juce::Label::textColourId).getARGB(),
                              label.findColour(juce::Label::backgroundColourId).getARGB());
    };
    const auto at = mouseAt(label, {5, 5});

    label.mouseEnter(at);
    EXPECT_EQ(colours(), std::make_pair(0xFF000002u, 0xFF000020u));
    label.setSelected(true);
    EXPECT_EQ(colours(), std::make_pair(0xFF000003u, 0xFF000030u)) << "selection wins over the mouse";
    label.setSelected(false);
    // Clearing the selection left the label hovered, so disabling it has to drop the hover without
    // a mouseExit.
    label.setEnabled(false);
    EXPECT_FALSE(label.isHovered()) << "the pointer is not really there";
    EXPECT_EQ(colours(), std::make_pair(0xFF000001u, 0xFF000010u));
    label.mouseEnter(at);
    EXPECT_FALSE(label.isHovered()) << "a disabled label shows no mouse-over";
    label.setEnabled(true);
    label.mouseEnter(at);
    label.mouseExit(at);
    EXPECT_EQ(colours(), std::make_pair(0xFF000001u, 0xFF000010u));
}

TEST(QVSLabelComponent, TheEditorTakesOnlyTheAllowedCharactersWhenInputIsRestricted)
{
    for (bool restrict : {false, true})
    {
        QVSLabelComponent label(0, 0, 80, 20, "l", 12.0f, "", juce::Font(), 0xFF000000, juce::Justification::left);
        label.setInputRestriction(restrict, 3, "0123456789");
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        // Restricted, the filter leaves 1234 and the limit of 3 cuts that to 123; unrestricted,
        // neither the limit nor the character set applies.
        editor->insertTextAtCaret("a1b2c3d4");
        EXPECT_EQ(editor->getText(), restrict ? "123" : "a1b2c3d4");
        label.hideEditor(true);
    }
}

TEST(QVSLabelComponent, FitWidthToTextMeasuresTheTextAndThreeBlanks)
{
    QVSLabelComponent label(7, 8, 10, 20, "l", 15.0f, "Delay", juce::Font(), 0xFF000000, juce::Justification::left);
    label.fitWidthToText();
    EXPECT_EQ(label.getBounds(),
              juce::Rectangle<int>(7, 8, (int) std::ceil(label.getFont().getStringWidthFloat("Delay   ")), 20));
    // Guards the check above: if trailing blanks were not measured, both sides there would shrink
    // alike and it would still pass.
    EXPECT_GT(label.getWidth(), (int) std::ceil(label.getFont().getStringWidthFloat("Delay  ")));
}
