#include "ControlGallery.h"

#include "skin/SkinManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
int distance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}

// The smallest colour distance to the colour within a 5 x 5 square: rotated
// pictures are resampled, so the exact pixel may sit one off.
int nearest(const juce::Image& shot, juce::Point<int> at, juce::Colour colour)
{
    int best = 3 * 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            best = juce::jmin(best, distance(shot.getPixelAt(at.x + dx, at.y + dy), colour));
    return best;
}

juce::Image screenshot(const juce::File& file)
{
    file.deleteFile();
    juce::ChildProcess import;
    if (! import.start(juce::StringArray{"import", "-window", "root", "png:" + file.getFullPathName()}))
        return {};
    import.waitForProcessToFinish(30000);
    return juce::ImageFileFormat::loadFrom(file);
}

// Where the pointer of a knob at that angle has its pixel `radius` from the
// centre of the pointer area, on the screen.
juce::Point<int> pointerAt(const QVSRotaryKnob& knob, float angle, float radius)
{
    const auto centre = knob.getKnobTopRect().toFloat().getCentre();
    const auto p = centre + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
    return knob.getScreenPosition() + p.roundToInt();
}
} // namespace

// The gallery in a window on the display, taken with the display's own
// screenshot and kept under build/screenshots for a person to look at.
TEST(WidgetGalleryScreen, KnobEndsLampsMeterFillAndSwitchesShowOnTheDisplay)
{
    SkinManager skin;
    ASSERT_TRUE(ControlGallery::loadBuiltInSkin(skin).wasOk());
    Kr5ControlManager styles;
    styles.loadFromSkin(&skin);
    ControlGallery gallery(skin, styles);
    ASSERT_NE(gallery.knobLow, nullptr);
    ASSERT_NE(gallery.meter, nullptr);
    gallery.setTopLeftPosition(0, 0);
    gallery.addToDesktop(0);
    gallery.setVisible(true);

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("widget-gallery-screen.png");
    const auto& onLamp = gallery.leds->pictures.getReference(0);
    const auto lampCentre = [&](int i)
    {
        const auto& p = gallery.leds->pictures.getReference(i);
        return gallery.leds->getScreenPosition() + p.area.getCentre();
    };
    const auto litColour = onLamp.image.getPixelAt(onLamp.image.getWidth() / 2, onLamp.image.getHeight() / 2);
    // On a loaded machine the first paint may come late.
    juce::Image shot;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        shot = screenshot(file);
        if (shot.isValid() && distance(shot.getPixelAt(lampCentre(0).x, lampCentre(0).y), litColour) < 6)
            break;
    }
    ASSERT_TRUE(shot.isValid()) << "no screenshot at " << file.getFullPathName();

    // Lamps: each centre wears its own picture's colour, and the two differ.
    for (int i : {0, 1})
    {
        const auto& lamp = gallery.leds->pictures.getReference(i);
        const auto expected = lamp.image.getPixelAt(lamp.image.getWidth() / 2, lamp.image.getHeight() / 2);
        EXPECT_LT(distance(shot.getPixelAt(lampCentre(i).x, lampCentre(i).y), expected), 6) << "lamp " << i;
    }
    EXPECT_GT(
        distance(shot.getPixelAt(lampCentre(0).x, lampCentre(0).y), shot.getPixelAt(lampCentre(1).x, lampCentre(1).y)),
        60);

    // Knobs: the pointer's colour lies on its line at each end stop, and not
    // straight up, where the unturned picture has it.
    const auto& top = styles.getKnobStyle().knobTop;
    const auto pointerColour = top.getPixelAt(top.getWidth() / 2, top.getHeight() / 2 - 10);
    const auto radius = 10.0f * (float) gallery.knobLow->getKnobTopRect().getWidth() / (float) top.getWidth();
    for (auto* knob : {gallery.knobLow.get(), gallery.knobHigh.get()})
    {
        const auto what = knob->getDisplayName();
        EXPECT_LT(nearest(shot, pointerAt(*knob, knob->getAngle(), radius), pointerColour), 40) << what;
        EXPECT_GT(nearest(shot, pointerAt(*knob, 0.0f, radius), pointerColour), 120) << what;
    }
    EXPECT_FLOAT_EQ(gallery.knobLow->getAngle(), gallery.knobLow->getMinAngle());
    EXPECT_FLOAT_EQ(gallery.knobHigh->getAngle(), gallery.knobHigh->getMaxAngle());

    // Meter, half full from the bottom: the nearest rows on each side of the
    // fill edge where the lit and the dark pictures differ.
    const auto& m = *gallery.meter;
    const int h = m.getLook().fillImage.getHeight(), x = m.getLook().fillImage.getWidth() / 2;
    const int edge = h - (int) (h * m.getFillFraction());
    const auto differs = [&](int y)
    { return m.getLook().fillImage.getPixelAt(x, y) != m.getLook().backgroundImage.getPixelAt(x, y); };
    int below = edge, above = edge - 1;
    while (below < h && ! differs(below))
        ++below;
    while (above >= 0 && ! differs(above))
        --above;
    ASSERT_TRUE(below < h && above >= 0);
    const auto meterAt = m.getScreenPosition() + juce::Point<int>(m.getLook().imageX + x, m.getLook().imageY);
    EXPECT_LT(distance(shot.getPixelAt(meterAt.x, meterAt.y + below), m.getLook().fillImage.getPixelAt(x, below)), 6);
    EXPECT_LT(distance(shot.getPixelAt(meterAt.x, meterAt.y + above), m.getLook().backgroundImage.getPixelAt(x, above)),
              6);

    // A switch off and on: the centre of each state's picture.
    for (auto* toggle : {gallery.switches[0], gallery.switches[1]})
    {
        const auto& picture = toggle->isOn() ? toggle->getOnImage() : toggle->getOffImage();
        const auto at =
            toggle->getScreenPosition() + toggle->getLook().buttonRect.getPosition() + picture.getBounds().getCentre();
        EXPECT_LT(
            distance(shot.getPixelAt(at.x, at.y), picture.getPixelAt(picture.getWidth() / 2, picture.getHeight() / 2)),
            6)
            << (toggle->isOn() ? "on" : "off");
    }

    // The pager on page 3 of 9 marks page 3 with the second font and
    // leaves every arrow usable.
    ASSERT_NE(gallery.pager, nullptr);
    EXPECT_EQ(gallery.pager->getCurrentButton(), gallery.pager->getPageButton(2));
    for (auto* arrow : {gallery.pager->getFirstButton(), gallery.pager->getPreviousButton(),
                        gallery.pager->getNextButton(), gallery.pager->getLastButton()})
        EXPECT_TRUE(arrow != nullptr && arrow->isEnabled());
    gallery.removeFromDesktop();
}
