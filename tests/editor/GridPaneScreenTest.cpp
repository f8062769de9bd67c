/*
 * Puts the block grid pane, filled from the simulated unit, on the real desktop and compares
 * single pixels of a screenshot with the images and colours that should have been drawn. One
 * block's bypass is written straight into the manager's status words before the pane is shown.
 * ImageMagick's import command then saves the whole screen as a PNG, which is loaded back for the
 * checks. The pane stands at (0, 0), so positions within it serve as screen positions throughout.
 */
#include "GridRig.h"

#include "editor/Kr5MiniControl.h"

namespace
{
// Returns an empty string if the command cannot be started. The output is read before the wait,
// since a child that fills its output pipe would otherwise block; the 20 seconds limit only the
// wait after that.
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start(command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish(20000);
    return out;
}

// Compares each colour channel on its own and ignores alpha, which is why opaquePixelOf() tests
// alpha itself.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// The first fully opaque pixel of the image in the colour; (-1, -1) if none.
juce::Point<int> opaquePixelOf(const juce::Image& image, juce::Colour colour)
{
    // A null image has no width or height, so the loops do not run and the result is (-1, -1).
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() == 255 && near(image.getPixelAt(x, y), colour, 0))
                return {x, y};
    return {-1, -1};
}
} // namespace

TEST(GridPaneScreen, TheFilledPaneShowsFamiliesBadgesBypassAndTheScene)
{
    GridRig rig;
    rig.connectUnit();
    auto& grid = *rig.grid;
    ASSERT_EQ(grid.getTab(), GridUnitContent::effectsTab);

    // One block bypassed, as the unit would report it.
    const uint16_t bypassedBlock = grid.getCellBlockId(3);
    // An id of 0 would make the loop below match status words that belong to no block.
    ASSERT_NE(bypassedBlock, 0);
    // The low byte of a status word is the block id and bit 24 the engaged flag, so clearing that
    // bit bypasses the block.
    for (auto& w : rig.manager->statusWords)
        if ((w & 0xFF) == (bypassedBlock & 0xFF))
            w &= ~(1u << 24);
    grid.updateEngageStates();
    ASSERT_FALSE(grid.getBlockCell(3)->isEngaged());

    grid.setTopLeftPosition(0, 0);
    grid.addToDesktop(0);
    grid.setVisible(true);
    grid.repaint();
    // Gives the window time to appear and paint before the screen is taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("grid-pane.png");
    // Without this, a failed capture would leave the previous run's picture to be loaded and
    // checked.
    file.deleteFile();
    run({"import", "-window", "root", "png:" + file.getFullPathName()});
    const auto shot = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(shot.isValid());
    grid.removeFromDesktop();

    const auto& g = grid.getGeometry();
    std::vector<juce::Colour> familyColours;
    int badgesSeen = 0;
    for (int i = 0; i < GridUnitContent::cellCount; ++i)
    {
        auto* cell = grid.getBlockCell(i);
        const uint16_t b = cell->getBlockId();
        // Cells run row by row, four to a row: cell 6 is column 2 of row 1.
        const juce::Point<int> area(g.blockX + (i % 4) * g.spacingX, g.blockY + (i / 4) * g.spacingY);
        SCOPED_TRACE("cell " + juce::String(i) + " block " + juce::String(b));
        if (b == 0)
            continue;
        auto* set = rig.depot.findImageSet(b);
        ASSERT_NE(set, nullptr);
        const auto& icon = cell->isEngaged() ? set->icon : set->iconBypassed;
        const auto centre = area + juce::Point<int>(g.blockWidth / 2, g.blockHeight / 2);
        const auto expected = icon.getPixelAt(g.blockWidth / 2, g.blockHeight / 2);
        EXPECT_TRUE(near(shot.getPixelAt(centre.x, centre.y), expected))
            << shot.getPixelAt(centre.x, centre.y).toString() << " for " << expected.toString();
        if (cell->isEngaged())
            familyColours.push_back(expected);
        if (cell->showsXY() && cell->getXYState() == 0)
        {
            // A bypassed cell gets a null image here, so no spot is found and its badge is not
            // checked.
            const auto badge = cell->isEngaged() ? rig.depot.xStateOverlay : juce::Image();
            const auto spot = opaquePixelOf(badge, juce::Colour(0xFFFFA726));
            if (spot.x >= 0)
            {
                EXPECT_TRUE(near(shot.getPixelAt(area.x + spot.x, area.y + spot.y), juce::Colour(0xFFFFA726)));
                ++badgesSeen;
            }
        }
        if (! cell->isEngaged())
        {
            // The bypassed pair: 2 px of FF6B7079 just outside the block.
            const auto border = shot.getPixelAt(area.x - 2, centre.y);
            EXPECT_TRUE(near(border, juce::Colour(0xFF6B7079), 1)) << border.toString();
        }
    }
    EXPECT_GT(badgesSeen, 0);
    // Different families read as different colours.
    std::sort(familyColours.begin(), familyColours.end(),
              [](juce::Colour a, juce::Colour b) { return a.getARGB() < b.getARGB(); });
    // std::unique drops only neighbouring duplicates, hence the sort. Bypassed icons were left out
    // above, so their look cannot pass for another family.
    EXPECT_GE(std::unique(familyColours.begin(), familyColours.end()) - familyColours.begin(), 3);

    // The scene LED of the unit's scene is lit, the others dimmed.
    auto* mini = grid.getMiniControl();
    ASSERT_NE(mini, nullptr);
    const int scene = rig.unit.getCurrentScene();
    for (int k = 0; k < Kr5MiniControl::buttonCount; ++k)
    {
        // The offset of 7 pixels picks a point inside the LED, counted from its top left corner.
        const auto led = mini->getPosition() + mini->getButton(k).sceneLed + juce::Point<int>(7, 7);
        const auto pixel = shot.getPixelAt(led.x, led.y);
        EXPECT_EQ(near(pixel, juce::Colour(0xFFFF5A4F), 6), k == scene) << k << " " << pixel.toString();
    }
}
