/*
 * Runs the same expectations against two button classes that share a base, so behaviour meant to
 * be common cannot drift apart in one of them. Factories build a fresh button per use, and each
 * test hangs an event log on it before calling its handlers directly. What the log hands back
 * after a call is compared with the exact list of events expected, which catches extra events as
 * well as absent ones.
 */
#include "WidgetTestSupport.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Both kinds of button, bound, enabled and with their alpha following
// enablement at 0.9 / 0.4.
struct Kind
{
    const char* name;
    // Returns a new button each time, so state such as assignability does not leak from one case
    // into the next.
    std::function<std::unique_ptr<QVSButtonBase>()> make;
};

const Kind kinds[] = {
    {"painted",
     []
     {
         auto b = std::make_unique<QVSPaintedButton>(0, 0, 60, 20);
         b->look().useAlpha = true;
         b->look().alphaEnabled = 0.9f;
         b->look().alphaDisabled = 0.4f;
         return std::unique_ptr<QVSButtonBase>(std::move(b));
     }},
    {"toggle",
     []
     {
         juce::Image picture(juce::Image::ARGB, 20, 20, true);
         auto b = std::make_unique<QVSToggleButton>(juce::Rectangle<int>(0, 0, 60, 20), 0, 0, picture, picture);
         b->options().alphaFollowsEnabled = true;
         b->setEnabledAlpha(0.9f);
         b->setDisabledAlpha(0.4f);
         return std::unique_ptr<QVSButtonBase>(std::move(b));
     }},
};
} // namespace

TEST(QVSButtonBase, BothButtonsAskForTheModifierEditorWithMOnlyWhenAssignable)
{
    struct Case
    {
        juce::KeyPress key;
        bool assignable;
        bool asks;
    };
    // Upper and lower case both count, and shift is tolerated, but command with M is left alone,
    // and without assignability even a plain m goes unhandled.
    const Case cases[] = {
        {juce::KeyPress('m', {}, 'm'), true, true},
        {juce::KeyPress('M', juce::ModifierKeys::shiftModifier, 'M'), true, true},
        {juce::KeyPress('m', {}, 'm'), false, false},
        {juce::KeyPress('m', juce::ModifierKeys::commandModifier, 'm'), true, false},
        {juce::KeyPress('n', {}, 'n'), true, false},
    };
    for (const auto& kind : kinds)
        for (const auto& c : cases)
        {
            auto button = kind.make();
            EventLog events(*button);
            button->setModifierAssignable(c.assignable);
            EXPECT_EQ(button->keyPressed(c.key), c.asks) << kind.name << " " << c.key.getTextDescription();
            EXPECT_EQ(events.take(),
                      c.asks ? std::vector<int>{QVSEffectParam::eventOpenModifierEditor} : std::vector<int>{})
                << kind.name << " " << c.key.getTextDescription();
        }
}

TEST(QVSButtonBase, BothButtonsSayFocusFromTheMouseOrTabAndFollowEnablementWithAlpha)
{
    using F = juce::Component::FocusChangeType;
    struct Case
    {
        F cause;
        bool says;
    };
    const Case cases[] = {
        {F::focusChangedByMouseClick, true}, {F::focusChangedByTabKey, true}, {F::focusChangedDirectly, false}};
    for (const auto& kind : kinds)
    {
        auto button = kind.make();
        EventLog events(*button);
        for (const auto& c : cases)
        {
            // The log must be empty again after take(), because two causes in a row each expect
            // one single event.
            button->focusGained(c.cause);
            EXPECT_EQ(events.take(), c.says ? std::vector<int>{QVSEffectParam::eventSelected} : std::vector<int>{})
                << kind.name << " " << (int) c.cause;
        }
        button->setEnabled(false);
        // Alpha is kept in steps of 1/255.
        EXPECT_NEAR(button->getAlpha(), 0.4f, 1.0f / 255) << kind.name;
        button->setEnabled(true);
        // 0.9 lies at 229.5 of 255 steps and cannot be stored exactly, hence a tolerance of one
        // step.
        EXPECT_NEAR(button->getAlpha(), 0.9f, 1.0f / 255) << kind.name;
    }
}
