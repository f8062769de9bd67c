#include "FootswitchRig.h"
#include "ScreenGrab.h"

namespace
{
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// How many pixels of the area are the colour.
int countOf(const juce::Image& shot, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near(shot.getPixelAt(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

const juce::Colour accent(0xFFFFBC00);

// Where a child of a grid sits on the screen, the host being at (0, 0).
juce::Rectangle<int> onScreen(const juce::Component& child)
{
    return child.getScreenBounds();
}
} // namespace

TEST(FootswitchScreen, BothGridsFilledFromTheUnit)
{
    FootswitchRig rig;
    rig.setUnitSwitch(0, 116, 0, 0, 0);   // Chorus 1, latching
    rig.setUnitSwitch(1, 185, 110, 2);    // global Reverb 1, momentary
    rig.setUnitSwitch(2, 133, 112, 0, 1); // Drive 1, momentary; global Delay 1 unused
    rig.setUnitSwitch(3, 186, 122, 1);    // global Phaser 1, latching
    rig.connectUnit();

    juce::Component host;
    rig.make(false);
    auto& preset = *rig.fs;
    Kr5FootswitchGrid global(&builtInSkin(), &rig.depot, &rig.controls, true, rig.manager.get(), &rig.texts);
    juce::String presetInfo, globalInfo;
    rig.texts.getText(105, presetInfo);
    rig.texts.getText(107, globalInfo);
    preset.setTexts("PRESET FOOTSWITCHES", presetInfo);
    global.setTexts("GLOBAL FOOTSWITCHES", globalInfo);
    rig.manager->startRequest(requestGetFootswitchGrid);
    rig.settle();

    const int height = preset.getHeight();
    preset.setTopLeftPosition(0, 0);
    global.setTopLeftPosition(0, height + 8);
    host.setSize(preset.getWidth(), 2 * height + 8);
    host.addAndMakeVisible(preset);
    host.addAndMakeVisible(global);
    host.setTopLeftPosition(0, 0);
    host.addToDesktop(0);
    host.setVisible(true);
    host.repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto shot = grabScreen(folder.getChildFile("footswitch-grids.png"));
    host.removeFromDesktop();
    ASSERT_TRUE(shot.isValid());

    // The "(Global)" label of switch 2 in the accent.
    const auto label = onScreen(*preset.getGlobalLabel(rig.cellOfSwitch(1)));
    EXPECT_GT(countOf(shot, label, accent), 10);
    EXPECT_EQ(countOf(shot, onScreen(*preset.getGlobalLabel(rig.cellOfSwitch(2))), accent), 0) << "hidden";

    // Icon centres: Chorus 1 per preset, the global Reverb 1 on both grids.
    const auto iconCentre = [&](const FootswitchGrid& grid, int s, uint16_t block)
    {
        auto* set = rig.depot.findImageSet(block);
        EXPECT_NE(set, nullptr);
        if (set == nullptr)
            return;
        auto* cell = grid.getCell(rig.cellOfSwitch(s, &grid));
        const auto& icon = cell->isEngaged() ? set->icon : set->iconBypassed;
        const auto centre = onScreen(*cell).getCentre();
        const auto expected = icon.getPixelAt(icon.getWidth() / 2, icon.getHeight() / 2);
        EXPECT_TRUE(near(shot.getPixelAt(centre.x, centre.y), expected, 3))
            << shot.getPixelAt(centre.x, centre.y).toString() << " for " << expected.toString();
    };
    iconCentre(preset, 0, 116);
    iconCentre(preset, 1, 110);
    iconCentre(global, 1, 110);
    iconCentre(global, 2, 112); // drawn bypassed: global mode is off

    // Mode switches in both positions: latching has its thumb right, in the
    // accent; momentary has no accent at all.
    const auto thumbs = [&](const QVSToggleButton* s)
    {
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return std::make_pair(0, 0);
        const auto image = onScreen(*s).withTrimmedTop(s->getLook().buttonRect.getY());
        return std::make_pair(countOf(shot, image.withTrimmedRight(s->getWidth() / 2), accent),
                              countOf(shot, image.withTrimmedLeft(s->getWidth() / 2), accent));
    };
    const auto latching = thumbs(preset.getPresetModeSwitch(rig.cellOfSwitch(0)));
    EXPECT_EQ(latching.first, 0);
    EXPECT_GT(latching.second, 20);
    const auto momentary = thumbs(preset.getPresetModeSwitch(rig.cellOfSwitch(2)));
    EXPECT_EQ(momentary.first + momentary.second, 0);
    const auto globalLatching = thumbs(global.getGlobalModeSwitch(rig.cellOfSwitch(3)));
    EXPECT_GT(globalLatching.second, 20);
    const auto globalMomentary = thumbs(global.getGlobalModeSwitch(rig.cellOfSwitch(1)));
    EXPECT_EQ(globalMomentary.first + globalMomentary.second, 0);

    // A Global button on is lit; one off is not.
    EXPECT_GT(countOf(shot, onScreen(*global.getGlobalButton(rig.cellOfSwitch(1))), accent), 100);
    EXPECT_EQ(countOf(shot, onScreen(*global.getGlobalButton(rig.cellOfSwitch(2))), accent), 0);
}
