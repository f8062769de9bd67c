/*
 * Builds drop-downs and routing graphics through ControlFactory from small style fragments and
 * checks the look, rectangles and child buttons that come out. Drop-downs take their style from
 * the manager and routing graphics read the skin directly. A fragment is loaded before a drop-down
 * is requested, because without a style the factory returns null. The expected rectangles follow
 * from the picture sizes and offsets in the fragment.
 */
#include "skin/StyleFixture.h"

#include "widgets/ControlFactory.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"

namespace
{
using DeviceFactoryTest = StyleFixture;
using R = juce::Rectangle<int>;

// The caption justifications 33, 12 and 36 differ so that a test can tell which one was picked.
constexpr const char* dropDownMenu =
    "<Widget name=\"DropDownMenu\" buttonUp=\"btn12x12.png\" buttonDown=\"btn12x12.png\" buttonAdd=\"btn12x10.png\""
    " buttonModifier=\"btn12x12.png\" fieldBackgroundSmall=\"field37x24.png\" fieldBackground=\"field59x24.png\""
    " labelFont=\"_s.stf\" labelFontSize=\"11\" labelFontColor=\"FFA3A8B0\" labelAboveTextJustify=\"33\""
    " labelBelowTextJustify=\"12\" labelLeftTextJustify=\"36\" fieldFont=\"_s.stf\" fieldFontSize=\"13.7\""
    " fieldTextJustify=\"36\" offsetXBtnsFromField=\"2\" yOffsetField=\"6\" yOffsetLabel=\"32\"/>";

// Looks at direct children only and stops at the first of that name, so null means either no such
// child or one that is not a button.
juce::Button* buttonNamed(juce::Component& c, const juce::String& name)
{
    for (auto* child : c.getChildren())
        if (child->getName() == name)
            return dynamic_cast<juce::Button*>(child);
    return nullptr;
}
} // namespace

TEST_F(DeviceFactoryTest, NoDropDownBeforeASkinIsLoaded)
{
    EXPECT_EQ(ControlFactory::createParamDropDown(manager, 1, 0, 1, "Type"), nullptr);
    manager.loadFromSkin(nullptr);
    EXPECT_EQ(ControlFactory::createParamDropDown(manager, 1, 0, 1, "Type"), nullptr);
}

TEST_F(DeviceFactoryTest, ButtonModeAndLabelPositionSetButtonsJustificationAndLines)
{
    load(dropDownMenu);
    // Mode 2 shows the plus button and mode 1 the modifier button. Position 1 takes the above
    // justification 33, position 4 the left one 36, and the others used here the below one 12,
    // even position 0, which has no caption lines. Position 7 gets the same values as position 2.
    struct Case
    {
        int size, mode, position;
        bool plusShown, modifierShown;
        int justification, lines;
    };
    const Case cases[] = {
        {2, 2, 1, true, false, 33, 1},  {0, 1, 0, false, true, 12, 0},  {1, 0, 2, false, false, 12, 2},
        {1, 0, 3, false, false, 12, 1}, {1, 0, 4, false, false, 36, 1}, {3, 0, 7, false, false, 12, 2},
    };
    for (const auto& c : cases)
    {
        auto d = ControlFactory::createParamDropDown(manager, c.size, c.mode, c.position, "Blocks Library");
        ASSERT_NE(d, nullptr);
        const auto where = juce::String(c.size) + "/" + juce::String(c.mode) + "/" + juce::String(c.position);
        EXPECT_EQ(d->getLook().fieldSize, c.size) << where;
        EXPECT_EQ(d->getLabelText(), "Blocks Library") << where;
        EXPECT_EQ(d->getLook().labelJustification, c.justification) << where;
        EXPECT_EQ(d->getLook().labelLines, c.lines) << where;
        // A new drop-down has no entries to step through, so up and down start disabled and
        // dimmed; plus starts the same way, even in mode 2 where it is visible.
        for (auto* name : {"UpButton", "DownButton", "PlusButton"})
        {
            auto* b = buttonNamed(*d, name);
            ASSERT_NE(b, nullptr) << name;
            EXPECT_FALSE(b->isEnabled()) << where << name;
            EXPECT_FLOAT_EQ(b->getAlpha(), 0.6f) << where << name;
        }
        // The modifier button stays enabled at full opacity even while hidden; the mode decides
        // only whether it shows.
        auto* modifier = buttonNamed(*d, "ModifierButton");
        EXPECT_TRUE(modifier->isEnabled()) << where;
        EXPECT_FLOAT_EQ(modifier->getAlpha(), 1.0f) << where;
        EXPECT_EQ(modifier->isVisible(), c.modifierShown) << where;
        EXPECT_EQ(buttonNamed(*d, "PlusButton")->isVisible(), c.plusShown) << where;
        EXPECT_TRUE(buttonNamed(*d, "UpButton")->isVisible()) << where;
    }
}

TEST_F(DeviceFactoryTest, DropDownCopiesTheStyleFontsAndFieldTextHeight)
{
    load(dropDownMenu);
    auto d = ControlFactory::createParamDropDown(manager, 1, 0, 1, "Type");
    // Size 13.7 gives a text height of 15, one more than plain rounding would.
    EXPECT_EQ(d->getLook().fieldTextHeight, 15);
    EXPECT_FLOAT_EQ(d->getLook().labelFont.getHeight(), 11.0f);
    EXPECT_EQ(d->getLook().labelFont.getTypefaceName(), "_s.stf");
    EXPECT_EQ(d->getLook().fieldFont.getTypefaceName(), "_s.stf");
    // The fragment names no italic font, so this one keeps JUCE's default typeface.
    EXPECT_EQ(d->getLook().fieldFontItalic.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(d->getLook().labelColour, 0xFFA3A8B0u);
    EXPECT_EQ(d->getLook().buttonGap, 2);
}

TEST_F(DeviceFactoryTest, LayoutPlacesFieldCaptionAndButtonsForEachLabelPosition)
{
    load(dropDownMenu);
    // Field, gap and buttons are 59 + 2 + 12 = 73 wide. The field is centred on a taller button
    // stack: mode 1 stacks 36 px, so it starts at (36 - 24) / 2 = 6, and mode 2 stacks 34, so it
    // starts at 5.
    struct Case
    {
        int mode, position;
        // A caption above takes 11 + 5 = 16 px and is only as wide as the field; two lines below
        // take 2 x 11 = 22 px from y 32. A caption on the left is 73 wide and pushes the up button
        // to 73 + 59 + 2 = 134.
        R field, label, up;
        int width, height;
    };
    // Field 59 x 24, buttons 12 x 12 (plus 12 x 10) 2 px right of it, caption 11 px.
    const Case cases[] = {
        {0, 0, {0, 0, 59, 24}, {0, 24, 73, 0}, {61, 0, 12, 12}, 73, 24},
        // Three buttons stand taller than the field: the field moves down, no button is cut off.
        {1, 0, {0, 6, 59, 24}, {0, 30, 73, 0}, {61, 0, 12, 12}, 73, 36},
        {0, 1, {0, 16, 59, 24}, {0, 0, 59, 16}, {61, 16, 12, 12}, 73, 40},
        {0, 2, {0, 0, 59, 24}, {0, 32, 73, 22}, {61, 0, 12, 12}, 73, 54},
        {1, 2, {0, 6, 59, 24}, {0, 32, 73, 22}, {61, 0, 12, 12}, 73, 54},
        {0, 3, {0, 0, 59, 24}, {0, 24, 73, 11}, {61, 0, 12, 12}, 73, 35},
        {2, 3, {0, 5, 59, 24}, {0, 29, 73, 11}, {61, 0, 12, 12}, 73, 40},
        {0, 4, {73, 0, 59, 24}, {0, 0, 73, 24}, {134, 0, 12, 12}, 146, 24},
    };
    for (const auto& c : cases)
    {
        auto d = ControlFactory::createParamDropDown(manager, 1, c.mode, c.position, "Drive");
        const auto where = juce::String(c.mode) + "/" + juce::String(c.position);
        EXPECT_EQ(d->getFieldRect(), c.field) << where;
        EXPECT_EQ(d->getLabelRect(), c.label) << where;
        EXPECT_EQ(buttonNamed(*d, "UpButton")->getBounds(), c.up) << where;
        EXPECT_EQ(d->getWidth(), c.width) << where;
        EXPECT_EQ(d->getHeight(), c.height) << where;
    }
}

TEST_F(DeviceFactoryTest, RoutingGraphicTakesTheElementsValuesAndItsPlace)
{
    // The tag is lower case here and mixed case in the next test; both are found, so case does not
    // matter.
    load("", "<kr5configurationimage controlWidth=\"285\" controlHeight=\"222\" xOffsetFirstBlock=\"16\""
             " ySubtractor=\"14\" ySeparator=\"4\" blockWidth=\"18\" blockHeight=\"24\" connectionWidth=\"10\""
             " connectionHeight=\"2\" blockFont=\"_s.stf\" blockFontColor=\"FF1d1d1d\" blockColor=\"FFc6c6c6\""
             " fxLoopColor=\"FFCC0000\" linkColor=\"black\"/>");
    auto g = ControlFactory::createFxConfigGraphic(&skin, 7, 9);
    EXPECT_EQ(g->getBounds(), R(7, 9, 285, 222));
    EXPECT_EQ(g->getDesignBounds(), R(7, 9, 285, 222));
    const int geometry[] = {g->getLook().xOffsetFirstBlock, g->getLook().ySubtractor, g->getLook().ySeparator,
                            g->getLook().blockWidth,        g->getLook().blockHeight, g->getLook().connectionWidth,
                            g->getLook().connectionHeight};
    const int expected[] = {16, 14, 4, 18, 24, 10, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(geometry[i], expected[i]) << i;
    EXPECT_EQ(g->getLook().blockColour, 0xFFC6C6C6u);
    EXPECT_EQ(g->getLook().fxLoopColour, 0xFFCC0000u);
    // Of the letters in black only b, a and c are hex digits; l and k drop out, which leaves BAC
    // with alpha 0.
    EXPECT_EQ(g->getLook().linkColour, 0x00000BACu) << "colour names are not read here";
    EXPECT_EQ(g->getLook().blockFontColour, 0xFF1D1D1Du);
    EXPECT_EQ(g->getLook().blockFont.getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(g->getLook().blockFont.getHeight(), 14.0f);
}

TEST_F(DeviceFactoryTest, RoutingGraphicMissingColoursAreTransparentButWithoutTheElementTheDefaultsStay)
{
    // An element that is present replaces the defaults even for values it leaves out: those become
    // 0.
    load("", "<Kr5ConfigurationImage controlWidth=\"100\" controlHeight=\"50\"/>");
    auto g = ControlFactory::createFxConfigGraphic(&skin, 0, 0);
    EXPECT_EQ(g->getBounds(), R(0, 0, 100, 50));
    EXPECT_EQ(g->getLook().blockWidth, 0);
    EXPECT_EQ(g->getLook().connectionHeight, 0);
    for (auto colour :
         {g->getLook().blockColour, g->getLook().fxLoopColour, g->getLook().linkColour, g->getLook().blockFontColour})
        EXPECT_EQ(colour, 0u);

    // First no skin at all, then a skin without the element: both keep the defaults and give a
    // position but no size.
    for (const SkinManager* source : {(const SkinManager*) nullptr, (const SkinManager*) &skin})
    {
        // The skin still holds the element loaded above, so it is replaced before the second pass.
        if (source != nullptr)
            load("");
        auto d = ControlFactory::createFxConfigGraphic(source, 3, 4);
        EXPECT_EQ(d->getBounds(), R(3, 4, 0, 0));
        EXPECT_EQ(d->getLook().blockColour, 0xFF000000u);
        EXPECT_EQ(d->getLook().fxLoopColour, 0xFF000000u);
        EXPECT_EQ(d->getLook().linkColour, 0xFF000000u);
        EXPECT_EQ(d->getLook().blockFontColour, 0xFFFFFF00u);
        EXPECT_FLOAT_EQ(d->getLook().arrowHeadWidth, 18.0f);
        EXPECT_FLOAT_EQ(d->getLook().arrowHeadLength, 10.0f);
    }
}
