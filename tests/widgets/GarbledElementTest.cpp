/*
 * Feeds widgets attributes that are missing, malformed or far out of range, and checks that they
 * still build with usable values and paint. Each case starts as attribute text, becomes an XML
 * element, and goes to a style reader or straight to the widget builder. Labels are compared with
 * exact bounds and font heights. The other widgets mostly need to get through building and
 * painting, with range checks on opacities and the splitter position. Both tests call load({})
 * before they use the fixture's skin.
 */
#include "skin/StyleFixture.h"

#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaginationComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
using GarbledElementTest = StyleFixture;

// The attributes are pasted in unescaped, so a case may garble values but not XML syntax: parseXML
// returns null for text that isn't well formed.
std::unique_ptr<juce::XmlElement> element(const juce::String& attributes)
{
    return juce::parseXML("<Widget " + attributes + "/>");
}

// Paints at 1x and 2x, as the editor does at both zooms.
void paintBoth(juce::Component& c)
{
    // The snapshots are thrown away; what matters is that the paint code runs at each scale.
    for (float scale : {1.0f, 2.0f})
        (void) c.createComponentSnapshot(
            c.getLocalBounds().withSize(juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight())), true, scale);
}
} // namespace

// Outside skins may say anything; each widget builds with the readers'
// defaults and paints without tripping the sanitizers.
TEST_F(GarbledElementTest, LabelsTakeTheDefaultsOfWhatIsMissingOrGarbled)
{
    load({});
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> bounds; // width or height -1: sized from the text
        float fontHeight;
        bool hasImage;
    };
    // Font sizes are limited, not rejected: 0, -5 and nan give 0.1, and 1e9 gives 10000, while a
    // missing size gives 14. In the second case "1;2 30" reads as x 1, y 2 and width 30, and the
    // height that isn't given comes from the text.
    const Case cases[] = {
        {R"(bounds="5,7" text="Mix")", {5, 7, -1, -1}, 14.0f, false},
        {R"(bounds="1;2 30" text="Mix" fontSize="0")", {1, 2, 30, -1}, 0.1f, false},
        {R"(bounds="0,0,40,20" text="Mix" fontSize="1e9" font="nosuch.stf")", {0, 0, 40, 20}, 10000.0f, false},
        {R"(bounds="x,y,w,h" text="" fontSize="-5" backgroundImage="")", {0, 0, -1, -1}, 0.1f, false},
        {R"(positionX="3" width="12" text="A" backgroundImage="k50x40.png" fontSize="nan")",
         {3, 0, 12, 40},
         0.1f,
         true},
        {R"(bounds="" minHorzScale="" maxLineCount="q" borderSize="" groupLinesColor="zz" groupLinesStyle="")",
         {0, 0, -1, -1},
         14.0f,
         false},
    };
    for (const auto& c : cases)
    {
        const auto e = element(c.attributes);
        LabelStyle style;
        QVSLabelComponent::readStyle(&skin, e.get(), style);
        // Stops the whole test, because the label below is created from this style.
        ASSERT_TRUE(style.valid) << c.attributes;
        auto label = QVSLabelComponent::create(style);
        EXPECT_EQ(label->getX(), c.bounds.getX()) << c.attributes;
        EXPECT_EQ(label->getY(), c.bounds.getY()) << c.attributes;
        if (c.bounds.getWidth() >= 0)
        {
            EXPECT_EQ(label->getWidth(), c.bounds.getWidth()) << c.attributes;
        }
        else
        {
            // The text width is rounded up before 4 is added, so the case with empty text expects
            // a width of 4.
            EXPECT_EQ(label->getWidth(), (int) std::ceil(label->getFont().getStringWidthFloat(style.text)) + 4)
                << c.attributes;
        }
        if (c.bounds.getHeight() >= 0)
        {
            EXPECT_EQ(label->getHeight(), c.bounds.getHeight()) << c.attributes;
        }
        else
        {
            // The height is rounded to the nearest pixel, unlike the width: a font of 14 expects
            // 18, and one of 0.1 expects 4.
            EXPECT_EQ(label->getHeight(), juce::roundToInt(label->getFont().getHeight()) + 4) << c.attributes;
        }
        EXPECT_FLOAT_EQ(label->getFont().getHeight(), c.fontHeight) << c.attributes;
        EXPECT_EQ(style.backgroundImage.isValid(), c.hasImage) << c.attributes;
        label->setEnabled(false);
        paintBoth(*label);
    }
}

TEST_F(GarbledElementTest, ButtonsSwitchesBoxesBarsAndPagersBuildAndPaintFromGarbledElements)
{
    load({});
    const juce::String garbled[] = {
        R"(bounds="4,4")",
        R"(bounds="1,2,3" labelFontSize="1e9" labelFont="nosuch.stf" fontSize="0" font="" labelText="Go")",
        R"(bounds="-5,-5,-20,-20" buttonCornerSize="1e9" borderThickness="1e9" opacityNormal="-3" opacityOver="9")",
        R"(bounds="0,0,30,20" imageOn="" imageOff="missing.png" text="Box" fontSize="1e9" windowBounds="1,1")",
        R"(width="q" height="1e9" windowBounds="0,0,0,0" defaultPosition="7" centerDotWidth="-4")",
    };
    for (const auto& attributes : garbled)
    {
        const auto e = element(attributes);
        // A missing painted button is a failure. The toggle, check box and splitter below are used
        // only if they were built, so a null from those passes.
        if (auto button = SkinWidgetBuilder(skin).createPaintedButton(e.get()))
        {
            button->setLabelText("Go");
            paintBoth(*button);
            // Opacities such as -3 and 9 must have been brought into 0 to 1 by now.
            for (float o : {button->getOpacities().normal, button->getOpacities().down, button->getOpacities().over})
                EXPECT_TRUE(o >= 0.0f && o <= 1.0f) << attributes;
        }
        else
            ADD_FAILURE() << "no painted button for " << attributes;
        if (auto toggle = SkinWidgetBuilder(skin).createToggleButton(e.get()))
        {
            paintBoth(*toggle);
            // Painted again after switching on, so that both states are drawn from the same
            // garbled element.
            toggle->setOn(true);
            paintBoth(*toggle);
        }
        if (auto box = SkinWidgetBuilder(skin).createCheckBox(e.get()))
            paintBoth(*box);
        if (auto bar = SkinWidgetBuilder::createWindowSplitter(e.get()))
        {
            // One case asks for a default position of 7, which has to end up within 0 to 1.
            EXPECT_TRUE(bar->getDefaultPosition() >= 0.0 && bar->getDefaultPosition() <= 1.0) << attributes;
            bar->setPosition(false, 0.5);
            paintBoth(*bar);
        }
        // The same garbled attributes go on the pager and on two of its children, while btnNext
        // has nothing but a name.
        const auto pagerXml = juce::parseXML(R"(<PaginationWidget )" + attributes + "><Widget name=\"btn1\" " +
                                             attributes + "/><Widget name=\"labelDivider1\" " + attributes +
                                             "/><Widget name=\"btnNext\"/></PaginationWidget>");
        ASSERT_NE(pagerXml, nullptr) << attributes;
        QVSPaginationComponent pager(&skin, pagerXml.get());
        // With 0 pages, the current page 1 set below lies beyond the count. The buttons are
        // updated and laid out after each change, but only the last state, 9 pages, is painted.
        for (int pages : {0, 1, 9})
        {
            pager.setPageCount(pages);
            pager.setCurrentPage(1);
            pager.updatePageButtons();
            pager.layoutButtons();
            pager.updateArrowButtons();
        }
        paintBoth(pager);
    }
}
