#include "skin/SkinManager.h"
#include "widgets/QVSLabelComponent.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_FALSE(styleOf("groupLinesStyle=\"up\"").groupLines);
}

TEST(QVSLabelComponent, CreateSizesAnUnsizedLabelFromItsTextAndKeepsTheStandardBorder)
{
    auto style = styleOf("text=\"Gain\" fontSize=\"12\" borderSize=\"0\"");
    const auto font = style.font;
    auto label = QVSLabelComponent::create(style);
    EXPECT_EQ(label->getWidth(), (int) std::ceil(font.getStringWidthFloat("Gain")) + 4);
    EXPECT_EQ(label->getHeight(), juce::roundToInt(font.getHeight()) + 4);
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label->getText(), "Gain");

    auto unbordered = QVSLabelComponent::create(styleOf("text=\"\""));
    EXPECT_EQ(unbordered->getWidth(), 4);
    EXPECT_EQ(unbordered->getBorderSize(), juce::BorderSize<int>(1, 5, 1, 5));
    EXPECT_FLOAT_EQ(unbordered->alpha, 0.5f) << "a disabled label is drawn at half alpha unless the style says";

    auto invalid = QVSLabelComponent::create(LabelStyle());
    EXPECT_EQ(invalid->getBounds(), juce::Rectangle<int>());
    EXPECT_TRUE(invalid->getText().isEmpty());
}
