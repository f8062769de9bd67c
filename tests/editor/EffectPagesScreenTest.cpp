// The Delay page with the built-in skin, connected to the simulated unit,
// photographed as a component snapshot and probed where the unit's values
// must show.

#include "EffectPagesRig.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::Colour accent(0xFFFFBC00);

bool isAccent(juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() > 140 && c.getGreen() < 215 && c.getBlue() < 90;
}

// Accent pixels along the ray from the knob's centre at its angle (clockwise
// from twelve o'clock), between a third and nine tenths of its radius.
int accentAlongRay(const juce::Image& shot, juce::Rectangle<int> top, float angle)
{
    const auto centre = top.toFloat().getCentre();
    const float radius = (float) top.getWidth() / 2.0f;
    int hits = 0;
    for (float r = radius * 0.33f; r < radius * 0.9f; r += 1.0f)
    {
        const auto p = centre + juce::Point<float>(std::sin(angle), -std::cos(angle)) * r;
        hits += isAccent(shot.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y))) ? 1 : 0;
    }
    return hits;
}

int brightPixels(const juce::Image& shot, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += shot.getPixelAt(x, y).getBrightness() > 0.75f ? 1 : 0;
    return n;
}
} // namespace

TEST(EffectPagesScreen, TheDelayPageShowsTheUnitsValues)
{
    EffectPagesRig rig;
    rig.connectUnit();
    rig.takeIdentity();
    rig.learnDefinitions(112);
    rig.select(112);
    rig.page->getView().setPageShown(true);

    const auto shot = rig.page->createComponentSnapshot(rig.page->getLocalBounds());
    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("effect-page-delay.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }

    // The Time knob's pointer lies along the angle of the unit's position.
    auto* time = dynamic_cast<QVSRotaryKnob*>(rig.widgetNamed("Time"));
    ASSERT_NE(time, nullptr);
    const auto top = time->getKnobTopRect() + time->getPosition();
    EXPECT_GE(accentAlongRay(shot, top, time->getAngle()), 3) << "the pointer";
    EXPECT_EQ(accentAlongRay(shot, top, time->getAngle() + juce::MathConstants<float>::pi), 0) << "opposite it";

    // The Type drop-down shows its entry; the empty header one shows none.
    auto* type = dynamic_cast<QVSDropDownEx*>(rig.widgetNamed("Type"));
    ASSERT_NE(type, nullptr);
    juce::String text;
    type->getSelectedText(text);
    EXPECT_EQ(text, "Mono");
    EXPECT_GT(brightPixels(shot, type->getFieldRect() + type->getPosition()), 20) << "text in the field";

    // The current tab carries the accent line, the others do not.
    auto* first = rig.page->getView().getTabs()[0];
    auto* second = rig.page->getView().getTabs()[1];
    ASSERT_TRUE(first->getToggleState());
    const auto underline = [&](juce::Button* tab)
    {
        int n = 0;
        for (int y = tab->getBottom() - 4; y < tab->getBottom(); ++y)
            n += isAccent(shot.getPixelAt(tab->getBounds().getCentreX(), y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(underline(first), 0);
    EXPECT_EQ(underline(second), 0);
}
