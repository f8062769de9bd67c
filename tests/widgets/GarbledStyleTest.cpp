/*
 * Builds a rotary knob and a slider from skin text with garbled sizes, rectangles, fonts and image
 * names, then paints them and gives them a value. Each attribute string is loaded for both
 * widgets, and the styles the manager read from it construct them.
 */
#include "skin/StyleFixture.h"

#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"

namespace
{
using GarbledStyleTest = StyleFixture;

// Callers pass the same object twice, as the component to paint and as the parameter to set.
void paintAndPlay(juce::Component& widget, QVSEffectParam& binding)
{
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    juce::Graphics g(image);
    widget.paint(g);
    binding.setValue(0, 127, "1");
    widget.paint(g);
    (void) binding.getValue();
}
} // namespace

TEST_F(GarbledStyleTest, KnobAndSliderBuildFromGarbledStylesWithTheDefaults)
{
    // The second string puts the minimum position, 200, above the maximum, -5; the third makes
    // them equal, leaving no travel.
    const juce::String garbled[] = {
        R"(controlWidth="x" knobTopRect="5,5" labelTextRect="1,2" labelFontSize="0" fieldFontSize="1e9"
           labelFont="nosuch.stf" knobTop="" knobBase="" background="")",
        R"(controlWidth="-40" controlHeight="-1" knobTopRect="1,2,3,4,5,6" labelFontSize="1e9" knobTop="missing.png"
           knobMinPosition="200" knobMaxPosition="-5" knob="" positionBackgroundX="q")",
        R"(controlWidth="64" controlHeight="64" knobTop="k50x40.png" knobTopRect="0,0,0,0" labelFontSize="-3"
           knob="btn12x10.png" knobMinPosition="10" knobMaxPosition="10")",
    };
    for (const auto& attributes : garbled)
    {
        load(R"(<Widget name="knob" )" + attributes + "/>" + R"(<Widget name="slider" )" + attributes + "/>");
        ASSERT_TRUE(manager.getKnobStyle().valid) << attributes;
        QVSRotaryKnob knob(manager.getKnobStyle(), &skin);
        knob.setDisplayName("Mix");
        knob.refresh();
        paintAndPlay(knob, knob);
        auto slider = QVSSliderComponent::fromStyle(manager.getSliderStyle(), &skin);
        slider->setDisplayName("Level");
        paintAndPlay(*slider, *slider);
        EXPECT_GE(knob.getWidth(), 0) << attributes;
    }
}
