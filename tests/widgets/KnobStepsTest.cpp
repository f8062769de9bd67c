// Arrow keys and the wheel on a page's knob, as a user gives them: the key
// goes through the window to the focused knob, the wheel to the knob under
// the pointer, and the unit steps the value from where it was. What the unit
// holds afterwards is checked, never only what the knob posted.

#include "StepPageRig.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"

#include <gtest/gtest.h>

namespace
{
using steppage::StepPage;
constexpr uint16_t comp1 = steppage::comp1;
constexpr uint16_t drive1 = steppage::drive1;
constexpr int fullScale = steppage::fullScale;

// A continuous parameter at the unit moves a hundredth of its travel for a
// fine step and a tenth for a coarse one, and stops at its ends.
int stepped(int from, int direction, bool coarse)
{
    return juce::jlimit(0, fullScale, from + direction * (coarse ? fullScale / 10 : fullScale / 100));
}
} // namespace

TEST(KnobSteps, ArrowKeysOnAFocusedKnobOrSliderStepTheUnitsValueFromWhereItWas)
{
    std::unique_ptr<StepPage> rigs[] = {StepPage::make<QVSRotaryKnob>(drive1),
                                        StepPage::make<QVSSliderComponent>(comp1)};
    for (auto& rig : rigs)
    {
        ASSERT_NE(rig->widget, nullptr);
        rig->component->grabKeyboardFocus();
        ASSERT_TRUE(rig->component->hasKeyboardFocus(false));
        auto* peer = rig->page->getPeer();
        ASSERT_NE(peer, nullptr);

        // Command swaps the widget's own step size, fine or coarse.
        const auto ctrl = juce::ModifierKeys::commandModifier;
        const struct
        {
            int key;
            int modifiers;
            int direction;
        } keys[] = {
            {juce::KeyPress::upKey, 0, 1},       {juce::KeyPress::rightKey, 0, 1},
            {juce::KeyPress::downKey, 0, -1},    {juce::KeyPress::leftKey, 0, -1},
            {juce::KeyPress::upKey, ctrl, 1},    {juce::KeyPress::rightKey, ctrl, 1},
            {juce::KeyPress::downKey, ctrl, -1}, {juce::KeyPress::leftKey, ctrl, -1},
        };
        const int starts[] = {0, 57016, 32767, fullScale};
        for (const auto start : starts)
            for (const auto& k : keys)
            {
                rig->startAt((uint16_t) start);
                const juce::KeyPress key(k.key, k.modifiers, 0);
                EXPECT_TRUE(peer->handleKeyPress(key));
                rig->settle();
                const bool fine = (rig->widget->getStepMode() == 1) != (k.modifiers != 0);
                const auto what =
                    rig->component->getName() + ": " + key.getTextDescription() + " from " + juce::String(start);
                EXPECT_EQ(rig->sentMode(), k.direction > 0 ? (fine ? 3 : 5) : (fine ? 4 : 6)) << what;
                EXPECT_EQ(rig->held(), stepped(start, k.direction, ! fine)) << what;
                // Within a pointer position or a pixel of the slider's travel.
                EXPECT_NEAR(rig->widget->getValue(), rig->held(), fullScale / 64) << what << ": it shows it";
            }
    }
}

// On this framework a wheel moved up reports a positive deltaY: "Default"
// raises the value then, "Reverse" lowers it, "Disable" leaves it.
TEST(KnobSteps, OneWheelNotchOverAKnobOrSliderIsOneStepInThePreferencesDirection)
{
    const struct
    {
        int preference;
        float deltaY;
        int direction; // 0: nothing is sent
    } cases[] = {
        {1, 0.25f, 1}, {1, -0.25f, -1}, {2, 0.25f, -1}, {2, -0.25f, 1}, {3, 0.25f, 0}, {3, -0.25f, 0},
    };
    using Make = std::unique_ptr<StepPage> (*)(int);
    const Make makers[] = {[](int preference) { return StepPage::make<QVSRotaryKnob>(drive1, preference); },
                           [](int preference) { return StepPage::make<QVSSliderComponent>(comp1, preference); }};
    for (const auto make : makers)
        for (const auto& c : cases)
        {
            auto page = make(c.preference);
            auto& rig = *page;
            ASSERT_NE(rig.widget, nullptr);
            const int start = 32767;
            rig.startAt((uint16_t) start);
            auto* peer = rig.page->getPeer();
            ASSERT_NE(peer, nullptr);
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = c.deltaY;
            auto* knob = dynamic_cast<QVSRotaryKnob*>(rig.widget);
            const auto centre =
                knob != nullptr ? knob->getKnobTopRect().getCentre() : rig.component->getLocalBounds().getCentre();
            const auto over = rig.page->getLocalPoint(rig.component, centre).toFloat();
            peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, over,
                                   juce::Time::currentTimeMillis(), wheel);
            rig.settle();
            const auto what = rig.component->getName() + ": preference " + juce::String(c.preference) + ", deltaY " +
                              juce::String(c.deltaY);
            if (c.direction == 0)
            {
                EXPECT_TRUE(rig.sentOf(SYSEX_PARAM_SET).empty()) << what;
                EXPECT_EQ(rig.held(), start) << what;
            }
            else
            {
                const bool fine = rig.widget->getStepMode() == 1;
                EXPECT_EQ(rig.sentMode(), c.direction > 0 ? (fine ? 3 : 5) : (fine ? 4 : 6)) << what;
                EXPECT_EQ(rig.held(), stepped(start, c.direction, ! fine)) << what;
            }
        }
}
