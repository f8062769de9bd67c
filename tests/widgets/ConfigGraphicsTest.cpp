/*
 * Exercises the loop arrow, the switch captions and the graph, by reading their state and by
 * painting them off screen. paintOf draws a component over solid black, and isNear then tells
 * drawn pixels from untouched ground. Expected positions are worked out by hand from the sizes
 * each case sets. Components are also created with a null skin to pin down their defaults.
 */
#include "ControlGallery.h"
#include "skin/SkinManager.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/SliderSwitchLabel.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr juce::uint32 ground = 0xFF000000;

// Child components are painted too. The ground is opaque, so a pixel nobody draws on keeps exactly
// the ground colour.
juce::Image paintOf(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(ground));
    c.paintEntireComponent(g, false);
    return image;
}

// Alpha is ignored and each channel may differ by up to 23, which leaves room for smoothed edges.
bool isNear(juce::Colour a, juce::uint32 b)
{
    const juce::Colour c(b);
    return std::abs(a.getRed() - c.getRed()) < 24 && std::abs(a.getGreen() - c.getGreen()) < 24 &&
           std::abs(a.getBlue() - c.getBlue()) < 24;
}

} // namespace

TEST(ConfigGraphics, LoopArrowEndsAtTheValuesRow)
{
    struct Case
    {
        int count;
        int value;
        int expectedPosition;
        // Rows are spread evenly from first to last: position 4 of 9 gives 10 + 80 * 4 / 8 = 50.
        // With a count of 0 or 1 there is nothing to divide by, and the arrow stays at the start.
        float expectedY;
    };
    // Start y 10, vertical extent 80.
    const Case cases[] = {
        {9, 0, 0, 10.0f},     {9, 8, 8, 90.0f}, {9, 4, 4, 50.0f}, {9, 9, 3, 40.0f},
        {9, 65535, 3, 40.0f}, {1, 0, 0, 10.0f}, {0, 0, 0, 10.0f}, {2, 1, 1, 90.0f},
    };
    for (const auto& c : cases)
    {
        FxLoopGraphic g;
        g.setPositionCount(c.count);
        g.setLine({4, 10}, {60, 80});
        g.setSize(70, 100);
        // Values 9 and 65535 are out of range for nine positions and must leave the arrow where it
        // was. Starting from row 3 tells that apart from a fall back to row 0.
        g.setValue((std::uint16_t)(c.count == 9 && c.value >= 9 ? 3 : 0), 0, {}); // an earlier valid row
        g.setValue((std::uint16_t) c.value, 0, {});
        EXPECT_EQ(g.getValue(), c.expectedPosition) << c.count << "/" << c.value;
        EXPECT_FLOAT_EQ(g.arrowRowY(), c.expectedY) << c.count << "/" << c.value;
        const auto image = paintOf(g);
        // The line runs from x 4 to 64, so x 30 is well inside it.
        EXPECT_FALSE(isNear(image.getPixelAt(30, (int) c.expectedY), ground)) << "arrow drawn at its row";
    }
}

TEST(ConfigGraphics, SkinElementsConfigureTheCaptionsAndTheLoopLine)
{
    SkinManager skin;
    ASSERT_TRUE(ControlGallery::loadBuiltInSkin(skin).wasOk());
    auto label = SliderSwitchLabel::create(&skin, 30, 40);
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(30, 40, 132, 18));
    EXPECT_EQ(label->getDesignBounds(), label->getBounds());
    ASSERT_NE(label->getLabel1(), nullptr);
    EXPECT_EQ(label->getLabel1()->getText(), "SERIES");
    EXPECT_EQ(label->getLabel2()->getText(), "PARALLEL");
    EXPECT_TRUE(label->getLabel2()->isVisible());
    // These bounds are relative to the label, so its own offset of 30, 40 does not appear in them.
    EXPECT_EQ(label->getLabel2()->getBounds(), juce::Rectangle<int>(74, 0, 58, 14));
    // Bracket 1 turns down at its right end, bracket 2 at its left end.
    const auto image = paintOf(*label);
    EXPECT_FALSE(isNear(image.getPixelAt(52, 12), ground));
    EXPECT_FALSE(isNear(image.getPixelAt(66, 12), ground));
    // x 59 is midway between the two bracket ends probed at 52 and 66.
    EXPECT_TRUE(isNear(image.getPixelAt(59, 12), ground)) << "nothing between the brackets";

    // The factor set on the label has to reach the captions it holds.
    label->setScaleFactor(2.0);
    label->applyScale(true);
    EXPECT_DOUBLE_EQ(label->getLabel1()->getScaleFactor(), 2.0);

    EXPECT_EQ(FxLoopGraphic::create(&skin)->getLineColour(), 0xFFFF5A4Fu);
    // Without a skin the line is white, and the label below is 122 wide instead of the 132 the
    // skin gives it.
    EXPECT_EQ(FxLoopGraphic::create(nullptr)->getLineColour(), 0xFFFFFFFFu);
    EXPECT_EQ(SliderSwitchLabel::create(nullptr, 1, 2)->getBounds(), juce::Rectangle<int>(1, 2, 122, 18));
}

TEST(ConfigGraphics, GraphDrawsBadValuesAtZeroAndClipsToItsEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        bool centreZero;
        float value;
        // With zero in the centre y is 50 - 50 * value, so 0.5 gives 25; otherwise it is 100 - 100
        // * value, so 0.25 gives 75. Finite values beyond the range stop at the edge, but infinity
        // is drawn at zero like NaN.
        float expectedY; // of a 100-pixel display
    };
    const Case cases[] = {
        {true, nan, 50.0f},  {true, inf, 50.0f},    {true, -inf, 50.0f}, {false, nan, 100.0f},
        {false, 1.5f, 0.0f}, {true, -2.0f, 100.0f}, {true, 0.5f, 25.0f}, {false, 0.25f, 75.0f},
    };
    for (const auto& c : cases)
    {
        QVSGraphComponent graph({}, {10, 20, 127, 100}, 0xFF00FF00, c.centreZero, 1.0f);
        auto& display = graph.getDisplay();
        float points[QVSGraphDisplay::pointCount] = {};
        points[5] = c.value;
        display.setCurveData(points);
        display.setMarkerVisible(true);
        display.setMarkerIndex(5);
        // The picture is not used; painting comes first so that the marker position is read after
        // a full draw.
        paintOf(graph);
        const auto* curve = display.getCurves()[0];
        EXPECT_FLOAT_EQ(curve->markerPosition.y, c.expectedY) << c.centreZero << " " << c.value;
        // Point 5 falls at x 5, measured from the display's own left edge, without the 10 pixels
        // the display is set in.
        EXPECT_FLOAT_EQ(curve->markerPosition.x, 5.0f);
    }
}

TEST(ConfigGraphics, GraphSizesCurvesAndRecolours)
{
    QVSGraphComponent bare({}, {10, 20, 64, 40}, 0xFF00FF00, false, 1.0f);
    EXPECT_EQ(bare.getBounds(), juce::Rectangle<int>(0, 0, 64, 40)) << "without a grid, the plot's size";
    EXPECT_EQ(bare.getDisplay().getBounds(), juce::Rectangle<int>(10, 20, 64, 40));
    // A curve exists only once data has been set, so getCurves()[0] must not be read before that.
    EXPECT_TRUE(bare.getDisplay().getCurves().isEmpty());
    const auto before = paintOf(bare);
    EXPECT_TRUE(isNear(before.getPixelAt(20, 30), ground)) << "nothing drawn before data, not even the marker";

    juce::Image grid(juce::Image::ARGB, 90, 70, true);
    QVSGraphComponent gridded(grid, {5, 5, 80, 60}, 0xFF00FF00, true, 1.0f);
    EXPECT_EQ(gridded.getBounds(), juce::Rectangle<int>(0, 0, 90, 70));
    EXPECT_EQ(gridded.getGridWidth(), 90);

    auto& display = gridded.getDisplay();
    float points[QVSGraphDisplay::pointCount];
    std::fill(std::begin(points), std::end(points), 0.5f);
    display.setCurveData(points);
    // A value other than -1 is planted here so that the reset by the null call below can be seen.
    display.getCurves()[0]->pointsDrawn = 3;
    display.setLineColour(0xFF0000FF);
    // The new line colour is expected on the existing curve after this call, with its points left
    // alone.
    display.setCurveData(nullptr);
    EXPECT_EQ(display.getCurves()[0]->colour, 0xFF0000FFu) << "a null source recolours";
    EXPECT_EQ(display.getCurves()[0]->pointsDrawn, -1);
    EXPECT_FLOAT_EQ(display.getCurves()[0]->points[7], 0.5f) << "and keeps the points";
}
