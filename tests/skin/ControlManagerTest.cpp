/*
 * Feeds small skin snippets to the control manager and checks the style records it fills. Tests
 * call load() with Widget elements and then read the records through the style getters; these
 * return references, so one taken before a second load shows the new values afterwards. Image
 * names such as k50x40.png tell the picture's size, from which several records fill in a width or
 * height of 0.
 */
#include "StyleFixture.h"

namespace
{
using ControlManagerTest = StyleFixture;
using R = juce::Rectangle<int>;
} // namespace

TEST_F(ControlManagerTest, SectionAndWidgetTagsIgnoreCaseButNamesDoNot)
{
    // The lower-case tag is read as a widget, but "Knob" is another name than "knob", so 64 stays
    // and 99 is not taken. The element without a name changes no record checked here.
    load("<widget name=\"knob\" controlWidth=\"64\"/><Widget name=\"Knob\" controlWidth=\"99\"/>"
         "<WIDGET controlWidth=\"77\"/><Widget name=\"meter\" controlWidth=\"5\"/>",
         {}, "genericcontrols");
    EXPECT_TRUE(manager.getKnobStyle().valid);
    EXPECT_EQ(manager.getKnobStyle().controlBounds, R(0, 0, 64, 0));
    EXPECT_TRUE(manager.getMeterStyle().valid);
    EXPECT_FALSE(manager.getSliderStyle().valid);
    EXPECT_FALSE(manager.getPushButtonStyle().valid);
}

TEST_F(ControlManagerTest, WithoutSkinOrSectionEveryRecordKeepsItsDefaults)
{
    manager.loadFromSkin(nullptr);
    EXPECT_EQ(manager.getSkin(), nullptr);
    // Neither a null skin nor a skin with another section name fills a record, but this call still
    // stores the skin pointer.
    load("", "<Other><Widget name=\"knob\" controlWidth=\"64\"/></Other>", "NotGenericControls");
    EXPECT_EQ(manager.getSkin(), &skin);
    for (bool valid :
         {manager.getKnobStyle().valid, manager.getTabStyle().valid, manager.getToggleStyle().valid,
          manager.getXyToggleStyle().valid, manager.getVerticalDividerStyle().valid, manager.getLabelStyle().valid})
        EXPECT_FALSE(valid);
    EXPECT_FLOAT_EQ(manager.getKnobStyle().fieldMinHorzScaling, 1.0f);
    EXPECT_DOUBLE_EQ(manager.getLabelStyle().minHorizontalScale, 0.7);
}

TEST_F(ControlManagerTest, TheToggleNamesAreLeftToTheDeviceRecords)
{
    load("<Widget name=\"toggle\" controlWidth=\"20\"/><Widget name=\"toggleSingleLine\" labelTextRect1=\"1,2,3,4\"/>"
         "<Widget name=\"xyToggle\" labelTextRectOn=\"0,0,0,12\" controlWidth=\"53\" labelOn=\"Y\"/>");
    EXPECT_TRUE(manager.getToggleStyle().valid);
    EXPECT_EQ(manager.getToggleStyle().controlWidth, 20);
    // Despite its name, "toggleSingleLine" is a two-line toggle record.
    EXPECT_EQ(manager.getToggleSingleLineStyle().label1.rect, R(1, 2, 3, 4));
    // The rectangle's width is given as 0 and is taken from controlWidth, 53; its height of 12
    // stays.
    EXPECT_EQ(manager.getXyToggleStyle().labelTextRectOn, R(0, 0, 53, 12));
    EXPECT_EQ(manager.getXyToggleStyle().labelOn, "Y");
    EXPECT_FALSE(manager.getRelayToggleStyle().valid);
}

TEST_F(ControlManagerTest, SliderIsVerticalUnlessItsOrientationSaysOtherwise)
{
    // An absent or empty value and the single letter V in either case mean vertical; the word
    // "vertical" does not match and gives a horizontal slider.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"orientation=\"\"", true},
        {"orientation=\"V\"", true},
        {"orientation=\"v\"", true},
        {"orientation=\"h\"", false},
        {"orientation=\"vertical\"", false},
    };
    for (const auto& [attribute, vertical] : cases)
    {
        load(juce::String("<Widget name=\"slider\" ") + attribute + "/>");
        EXPECT_EQ(manager.getSliderStyle().vertical, vertical) << attribute;
    }
}

TEST_F(ControlManagerTest, KnobRectanglesTakeTheSizeOfTheirOwnImage)
{
    load("<Widget name=\"knob\" knobBase=\"k50x40.png\" knobBaseRect=\"0,14,0,0\" knobTopRect=\"3,4,0,9\""
         " background=\"w120x20.png\" modifierRect=\"1,1,7,0\" backgroundModifierOn=\"mod8x6.png\""
         " fieldFontColor=\"FF010203\"/>");
    const auto& k = manager.getKnobStyle();
    // Zero sizes are filled from the image one side at a time: 0,14,0,0 with a 50 by 40 picture
    // gives 0,14,50,40, while 1,1,7,0 with an 8 by 6 one keeps its width 7 and takes height 6.
    EXPECT_EQ(k.knobBaseRect, R(0, 14, 50, 40));
    EXPECT_EQ(k.knobTopRect, R(3, 4, 0, 9)) << "no knob top image: nothing to fill in";
    EXPECT_EQ(k.modifierRect, R(1, 1, 7, 6));
    EXPECT_EQ(k.backgroundRect, R()) << "read only when given";
    // With no colour of its own for the over state, the field uses fieldFontColor; the second load
    // gives one and it wins.
    EXPECT_EQ(k.fieldFontColorOver, 0xFF010203u);
    EXPECT_FLOAT_EQ(k.fieldMinHorzScaling, 1.0f);

    load("<Widget name=\"knob\" background=\"w120x20.png\" backgroundRect=\"5,6,0,0\" fieldFontColor=\"FF010203\""
         " fieldFontColorOver=\"FF0000FF\" fieldMinHorzScaling=\"0.5\"/>");
    EXPECT_EQ(k.backgroundRect, R(5, 6, 120, 20));
    EXPECT_EQ(k.fieldFontColorOver, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(k.fieldMinHorzScaling, 0.5f);
}

TEST_F(ControlManagerTest, TabBoundsTakeTheImageWidthButTheImageRectTheNumbersAsRead)
{
    load("<Widget name=\"tab\" imageUp=\"w120x20.png\" controlHeight=\"24\" labelFontColor=\"FF111111\"/>");
    const auto& t = manager.getTabStyle();
    // The missing width comes from the image, 120, while imageRect keeps a width of 0.
    EXPECT_EQ(t.controlBounds, R(0, 0, 120, 24));
    EXPECT_EQ(t.imageRect, R(0, 0, 0, 24));
    EXPECT_EQ(t.labelFontColorOver, 0u) << "no fallback to the plain colour";
}

TEST_F(ControlManagerTest, MeterRescalesOnlyWithBothSizesAndReadsGroupsOnlyWithTheirRectangles)
{
    // imageWidth comes without imageHeight, so both pictures keep their own size. labelFont has no
    // labelTextRect beside it and stays empty, while the field and unit groups have their
    // rectangles and are read.
    load("<Widget name=\"meter\" imageOn=\"k50x40.png\" imageOff=\"w120x20.png\" imageWidth=\"20\""
         " labelFont=\"_s.stf\" fieldFont=\"_s.stf\" fieldTextRect=\"1,2,3,4\" unitTextRect=\"5,6,7,8\""
         " unitFontColor=\"FF00FF00\"/>");
    const auto& m = manager.getMeterStyle();
    EXPECT_EQ(m.imageOn.getBounds(), R(0, 0, 50, 40));
    EXPECT_EQ(m.imageOff.getBounds(), R(0, 0, 120, 20));
    EXPECT_TRUE(m.labelFont.isEmpty());
    EXPECT_EQ(m.fieldFont, "_s.stf");
    EXPECT_EQ(m.unitTextRect, R(5, 6, 7, 8));
    EXPECT_EQ(m.unitFontColor, 0xFF00FF00u);

    // With both sizes given, the two pictures are scaled to 20 by 30 whatever their shape.
    load("<Widget name=\"meter\" imageOn=\"k50x40.png\" imageOff=\"w120x20.png\" imageWidth=\"20\""
         " imageHeight=\"30\" labelFont=\"_s.stf\" labelTextRect=\"0,0,10,10\"/>");
    EXPECT_EQ(m.imageOn.getBounds(), R(0, 0, 20, 30));
    EXPECT_EQ(m.imageOff.getBounds(), R(0, 0, 20, 30));
    EXPECT_EQ(m.labelFont, "_s.stf");

    load("<Widget name=\"meter\" imageOn=\"k50x40.png\" imageWidth=\"-20\" imageHeight=\"30\"/>");
    EXPECT_EQ(m.imageOn.getBounds(), R(0, 0, 50, 40)) << "a negative size is not a size";
}

TEST_F(ControlManagerTest, ColoursTakeOnlyTheirHexadecimalDigits)
{
    // Characters that are not hex digits are skipped and the rest are joined: "black" leaves b, a,
    // c, so 0xBAC, and "qvsYellow" leaves e alone. The leading 0 of "0xFF112233" adds nothing to
    // the number.
    const std::pair<const char*, juce::uint32> cases[] = {
        {"FF112233", 0xFF112233}, {"0xFF112233", 0xFF112233}, {"black", 0x00000BAC}, {"qvsYellow", 0x0000000E}, {"", 0},
    };
    for (const auto& [text, expected] : cases)
    {
        load(juce::String("<Widget name=\"pushButton\" labelFontColor=\"") + text +
             "\"/>"
             "<Widget name=\"verticalDivider\" borderColor=\"" +
             text + "\"/>");
        EXPECT_EQ(manager.getPushButtonStyle().labelFontColor, expected) << text;
        EXPECT_EQ(manager.getVerticalDividerStyle().borderColour, expected) << text;
    }
}

TEST_F(ControlManagerTest, LabelFontOnlyWhenTheTypefaceIsFoundAndGroupsOnlyWhenGiven)
{
    // nope.stf cannot be found, so the label falls back to the default typeface. With neither
    // background nor group line attributes given, both flags stay false.
    load("<Widget name=\"label\" labelFont=\"nope.stf\" positionX=\"4\" width=\"96\" labelFontColor=\"FF808080\""
         " labelTextJustify=\"33\"/>");
    const auto& l = manager.getLabelStyle();
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.font.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(l.x, 4);
    EXPECT_EQ(l.width, 96);
    EXPECT_EQ(l.fontColour, 0xFF808080u);
    EXPECT_EQ(l.justification, 33);
    EXPECT_FALSE(l.hasBackgroundColour);
    EXPECT_FALSE(l.groupLines);

    load("<Widget name=\"label\" labelFont=\"_s.stf\" labelFontSize=\"11\" backgroundColor=\"FF010101\""
         " groupLinesColor=\"FF020202\" groupLinesPointUp=\"yes\" groupLinesWidth=\"1.5\" minHorzScale=\"0.9\"/>");
    EXPECT_EQ(l.font.getTypefaceName(), "_s.stf");
    EXPECT_FLOAT_EQ(l.font.getHeight(), 11.0f);
    EXPECT_TRUE(l.hasBackgroundColour);
    EXPECT_EQ(l.backgroundColour, 0xFF010101u);
    EXPECT_TRUE(l.groupLines);
    EXPECT_TRUE(l.groupLinesPointUp);
    EXPECT_FLOAT_EQ(l.groupLinesWidth, 1.5f);
    EXPECT_DOUBLE_EQ(l.minHorizontalScale, 0.9);
}

TEST_F(ControlManagerTest, ARepeatedWidgetIsReadOverTheFirst)
{
    // Numbers are read afresh from the second element, so one it leaves out returns to its
    // default: positionModX goes from 3 to 0 and the toggle's controlWidth from 10 to 0. The fill
    // colour flag is cleared as well, but an image stays until another is named.
    load("<Widget name=\"pushButton\" imageOn=\"k50x40.png\" controlWidth=\"10\" positionModX=\"3\"/>"
         "<Widget name=\"pushButton\" controlWidth=\"20\"/>"
         "<Widget name=\"toggle\" imageOff=\"off60x30.png\" controlWidth=\"10\" fillColor=\"FF010101\"/>"
         "<Widget name=\"toggle\" controlHeight=\"7\"/>");
    const auto& p = manager.getPushButtonStyle();
    EXPECT_EQ(p.controlWidth, 20);
    EXPECT_EQ(p.positionModX, 0);
    EXPECT_EQ(p.imageOn.getBounds(), R(0, 0, 50, 40)) << "an image named only in the first stays";
    const auto& t = manager.getToggleStyle();
    EXPECT_EQ(t.controlWidth, 0);
    EXPECT_EQ(t.controlHeight, 7);
    EXPECT_EQ(t.imageOff.getWidth(), 60);
    EXPECT_FALSE(t.hasFillColor);
}

TEST_F(ControlManagerTest, DropDownGapComesOnlyFromItsOwnAttributeName)
{
    // xOffsetBtnsFromField looks like yOffsetField beside it, yet is not the name that is read;
    // the gap stays 0 until offsetXBtnsFromField is given.
    load("<Widget name=\"DropDownMenu\" xOffsetBtnsFromField=\"7\" yOffsetField=\"6\" yOffsetLabel=\"32\""
         " labelAboveTextJustify=\"33\" fieldFontSize=\"13.5\"/>");
    EXPECT_EQ(manager.getDropDownStyle().offsetXBtnsFromField, 0);
    EXPECT_EQ(manager.getDropDownStyle().yOffsetField, 6);
    EXPECT_EQ(manager.getDropDownStyle().labelAboveTextJustify, 33);
    load("<Widget name=\"DropDownMenu\" offsetXBtnsFromField=\"7\"/>");
    EXPECT_EQ(manager.getDropDownStyle().offsetXBtnsFromField, 7);
}

TEST_F(ControlManagerTest, DividerWithoutAnImageIsValidWithNoPicture)
{
    // The record is valid while its image is not, so the valid flag alone does not tell that there
    // is a picture to draw.
    load("<Widget name=\"verticalDivider\" borderWidth=\"2\"/>");
    EXPECT_TRUE(manager.getVerticalDividerStyle().valid);
    EXPECT_FALSE(manager.getVerticalDividerStyle().image.isValid());
    EXPECT_EQ(manager.getVerticalDividerStyle().borderWidth, 2);
}

// The child exits with 0 when two getInstance() calls gave the same object and a call after
// deleteInstance() gave null, otherwise with 1. EXPECT_EXIT needs the std::exit: a statement that
// runs to its end fails the check.
TEST(Kr5ControlManagerSingleton, IsNotCreatedAgainAfterTheApplicationDeletedIt)
{
    // In a child process: once deleted, the singleton stays gone for the run.
    EXPECT_EXIT(
        {
            auto* first = Kr5ControlManager::getInstance();
            const bool same = first != nullptr && Kr5ControlManager::getInstance() == first;
            Kr5ControlManager::deleteInstance();
            std::exit(same && Kr5ControlManager::getInstance() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
