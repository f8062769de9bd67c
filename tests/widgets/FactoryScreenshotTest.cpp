#include "ControlGallery.h"
#include "FactoryGallery.h"
#include "model/LayoutNameTables.h"
#include "model/LayoutTestSupport.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/SkinManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 ground = 0xFF202226;

bool isNear(juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// How many pixels of the area are close to the colour.
int countNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += isNear(image.getPixelAt(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

juce::Rectangle<int> boundsOf(QVSEffectParam* w)
{
    return ParamControlUtilities::componentOf(w)->getBounds();
}
} // namespace

// The Delay's first page, the four drop-down sizes and the routing graphics
// as the factory builds them, on screen: the picture stays in
// build/screenshots for a person to judge.
TEST(FactoryScreenshot, TheDelayPageDropDownsAndRoutingShowOnScreen)
{
    SkinManager skin;
    ASSERT_TRUE(ControlGallery::loadBuiltInSkin(skin).wasOk());
    QvsLookAndFeel lookAndFeel;
    lookAndFeel.applySkin(skin);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    Kr5ControlManager styles;
    styles.loadFromSkin(&skin);
    Kr5EffectLayoutManager layouts;
    appendLayoutNameTables(layouts);
    auto root = parseBuiltInLayoutFile();
    ASSERT_NE(root, nullptr);
    layouts.load(root.get());

    {
        FactoryGallery gallery(skin, styles, layouts);
        ASSERT_EQ(gallery.pageWidgets.size(), 13) << "eight parameters and five mixer controls";
        ASSERT_EQ(gallery.dropDowns.size(), 4);
        ASSERT_EQ(gallery.routing.size(), 3);

        gallery.setTopLeftPosition(0, 0);
        gallery.addToDesktop(0);
        gallery.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(400);

        const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile("factory-delay-page.png");
        file.deleteFile();
        juce::ChildProcess import;
        ASSERT_TRUE(import.start(juce::StringArray{"import", "-window", "root", "png:" + file.getFullPathName()}));
        import.waitForProcessToFinish(30000);
        const auto shot = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(shot.isValid());

        // Between the titles and the controls: the gallery's own ground.
        EXPECT_TRUE(isNear(shot.getPixelAt(gallery.getWidth() - 4, 4), juce::Colour(ground)));

        // The first knob draws its picture where its style puts it.
        auto* knob = dynamic_cast<QVSRotaryKnob*>(gallery.pageWidgets[1]);
        ASSERT_NE(knob, nullptr);
        const auto knobArea = knob->getKnobBaseRect().translated(knob->getX(), knob->getY()).withSize(40, 40);
        EXPECT_GT(juce::Rectangle<int>(shot.getWidth(), shot.getHeight()).getIntersection(knobArea).getWidth(), 0);
        EXPECT_LT(countNear(shot, knobArea, juce::Colour(ground), 3), knobArea.getWidth() * knobArea.getHeight() - 100)
            << "the knob is drawn";

        // The type drop-down shows its entry's text in the field colour.
        auto* type = dynamic_cast<DropDownLargeList*>(gallery.pageWidgets[0]);
        ASSERT_NE(type, nullptr);
        ASSERT_EQ(type->getItems().size(), 4);
        const auto field = type->getFieldRect().translated(type->getX(), type->getY());
        EXPECT_GT(countNear(shot, field, juce::Colour(styles.getDropDownStyle().fieldFontColor), 40), 10)
            << "text in " << field.toString();

        // The huge drop-down is the widest.
        EXPECT_GT(boundsOf(gallery.dropDowns[3]).getWidth(), boundsOf(gallery.dropDowns[2]).getWidth());
        EXPECT_GT(boundsOf(gallery.dropDowns[2]).getWidth(), boundsOf(gallery.dropDowns[1]).getWidth());
        EXPECT_GT(boundsOf(gallery.dropDowns[1]).getWidth(), boundsOf(gallery.dropDowns[0]).getWidth());

        // The FX loop box of the routing graphic, after slot 4.
        auto* routing = dynamic_cast<FxConfigGraphic*>(gallery.routing[0]);
        ASSERT_NE(routing, nullptr);
        const auto& loopBox = routing->getBoxes()[4];
        ASSERT_EQ(loopBox.label, 'A');
        const juce::Point<int> inLoop(routing->getX() + (int) loopBox.x + 2, routing->getY() + (int) loopBox.y + 2);
        EXPECT_TRUE(isNear(shot.getPixelAt(inLoop.x, inLoop.y), juce::Colour(routing->getLook().fxLoopColour)))
            << shot.getPixelAt(inLoop.x, inLoop.y).toString();

        gallery.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
