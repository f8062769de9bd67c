// What a parameter widget tells the pointer that rests on it (its name, the
// value it shows and the keys it takes), and which keys it leaves to the
// editor's commands.

#include "StepPageRig.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
using steppage::StepPage;

// The tip the framework would show for the point of the page: that of the
// deepest component there.
juce::String tipAt(juce::Component& page, juce::Point<int> at)
{
    auto* c = page.getComponentAt(at);
    auto* client = dynamic_cast<juce::TooltipClient*>(c);
    return client != nullptr ? client->getTooltip() : juce::String();
}
} // namespace

TEST(ParamTooltip, EveryKnobNamesItselfItsValueAndItsKeysWhereverThePointerRests)
{
    auto rig = StepPage::make<QVSRotaryKnob>(steppage::drive1);
    int knobs = 0;
    for (auto* c : rig->page->getView().getWidgets())
    {
        auto* knob = dynamic_cast<QVSRotaryKnob*>(c);
        if (knob == nullptr || ! knob->isShowing())
            continue;
        ++knobs;
        ASSERT_NE(knob->getReadout(), nullptr);
        const auto tip = knob->getTooltip();
        EXPECT_TRUE(tip.startsWith(knob->getDisplayName() + ": " + knob->getReadout()->getText() + "\n")) << tip;
        EXPECT_TRUE(tip.contains("Arrow keys")) << tip;
        EXPECT_TRUE(tip.contains("Return: type a value")) << tip;
        EXPECT_EQ(tip.contains("M: modifier"), knob->isModifierAssignable()) << tip;
        auto& page = *rig->page;
        for (auto* part : {(juce::Component*) knob, (juce::Component*) knob->getCaptionLabel(),
                           (juce::Component*) knob->getReadout()})
            EXPECT_EQ(tipAt(page, page.getLocalPoint(part, part->getLocalBounds().getCentre())), tip)
                << knob->getDisplayName() << ", over " << part->getName();
    }
    EXPECT_GT(knobs, 2);

    // A step changes the value, and the tip with it.
    auto* knob = dynamic_cast<QVSRotaryKnob*>(rig->widget);
    rig->startAt(0);
    const auto before = knob->getTooltip();
    knob->grabKeyboardFocus();
    ASSERT_TRUE(rig->page->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::upKey)));
    rig->settle();
    EXPECT_NE(knob->getTooltip(), before);
    EXPECT_TRUE(knob->getTooltip().startsWith(knob->getDisplayName() + ": " + knob->getReadout()->getText()));
}

TEST(ParamTooltip, ASliderTellsItThroughItsReadoutAndThumb)
{
    auto rig = StepPage::make<QVSSliderComponent>(steppage::comp1);
    auto* slider = dynamic_cast<QVSSliderComponent*>(rig->widget);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->getReadout(), nullptr);
    const auto tip = slider->getReadout()->getTooltip();
    EXPECT_TRUE(tip.startsWith(slider->getDisplayName() + ": " + slider->getReadout()->getText() + "\n")) << tip;
    EXPECT_TRUE(tip.contains("Arrow keys")) << tip;
    ASSERT_NE(slider->getThumb(), nullptr);
    EXPECT_EQ(slider->getThumb()->getTooltip(), slider->getThumbTooltip().isEmpty() ? tip : slider->getThumbTooltip());
}

TEST(ParamTooltip, AKnobLeavesCommandKeysToTheEditorAndTakesItsOwn)
{
    auto rig = StepPage::make<QVSRotaryKnob>(steppage::drive1);
    auto* mix = dynamic_cast<QVSRotaryKnob*>(rig->widget);
    ASSERT_NE(mix, nullptr);
    // As the factory gives a mix knob of a block with a global mix.
    mix->addGlobalMixButton(21, Kr5ControlManager::getInstanceWithoutCreating()->getKnobStyle());
    ASSERT_NE(mix->getGlobalMixButton(), nullptr);
    rig->page->setHighlightedWidget(nullptr);
    mix->grabKeyboardFocus();
    ASSERT_TRUE(mix->hasKeyboardFocus(false));
    auto* peer = rig->page->getPeer();
    const auto ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    const auto state = mix->getGlobalMixButton()->getToggleState();

    const struct
    {
        juce::KeyPress key;
        bool used;
    } keys[] = {
        {juce::KeyPress(juce::KeyPress::pageUpKey), false},
        {juce::KeyPress(juce::KeyPress::pageUpKey, ctrl, 0), false},
        {juce::KeyPress(juce::KeyPress::pageDownKey, ctrl, 0), false},
        {juce::KeyPress('G', ctrl | shift, 'G'), false},
        {juce::KeyPress('G', ctrl, 'g'), false},
        {juce::KeyPress('s', ctrl, 's'), false},
        {juce::KeyPress(juce::KeyPress::F8Key), false},
        {juce::KeyPress(juce::KeyPress::spaceKey), false},
        {juce::KeyPress(juce::KeyPress::upKey, ctrl, 0), true},
        {juce::KeyPress(juce::KeyPress::leftKey), true},
    };
    // Asked of the knob itself: its parents may have their own use for a key.
    for (const auto& k : keys)
    {
        EXPECT_EQ(mix->keyPressed(k.key), k.used) << k.key.getTextDescription();
        rig->settle();
    }
    EXPECT_EQ(mix->getGlobalMixButton()->getToggleState(), state) << "no command key reached the button";
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('g', 0, 'g')));
    rig->settle(); // the click is posted
    EXPECT_NE(mix->getGlobalMixButton()->getToggleState(), state) << "G alone is the knob's own";
}

TEST(ParamTooltip, AToggleNamesItselfItsStateAndTheKeysThatSwitchIt)
{
    QVSToggleButton toggle({0, 0, 80, 30}, 0, 0, {}, {});
    toggle.setDisplayName("Hold");
    toggle.setModifierAssignable(true);
    toggle.refresh();
    EXPECT_EQ(toggle.getTooltip(), "Hold: Off\nSpace, Return, Up/Down: switch\nM: modifier");

    toggle.setValue(1, 127, "ON");
    EXPECT_TRUE(toggle.getTooltip().startsWith("Hold: On\n"));

    // A key through the window switches it, and the tip follows.
    juce::Component window;
    window.setSize(100, 40);
    window.addAndMakeVisible(toggle);
    window.addToDesktop(0);
    window.setVisible(true);
    toggle.setWantsKeyboardFocus(true); // as the factory makes it
    toggle.grabKeyboardFocus();
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(toggle.getTooltip().startsWith("Hold: Off\n"));
    window.removeFromDesktop();
}
