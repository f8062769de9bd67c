#include "PaneSkin.h"
#include "TestSupport.h"
#include "editor/ControlUnitContent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct LedCase
{
    const char* name;
    std::function<void(ControlUnitContent&, bool)> flash;
    std::function<juce::Component*(ControlUnitContent&)> led;
};

const LedCase ledCases[] = {
    {"MIDI in", [](ControlUnitContent& s, bool a) { s.flashMidiInLed(a); },
     [](ControlUnitContent& s) { return s.getMidiInLed(); }},
    {"MIDI out", [](ControlUnitContent& s, bool a) { s.flashMidiOutLed(a); },
     [](ControlUnitContent& s) { return s.getMidiOutLed(); }},
    {"tempo", [](ControlUnitContent& s, bool a) { s.flashTempoLed(a); },
     [](ControlUnitContent& s) { return s.getTempoLed(); }},
};
} // namespace

TEST(ControlUnitContent, AnLedGoesDarkOnTheFirstUpdate101MsAfterTheFirstTickWithoutActivity)
{
    for (const auto& c : ledCases)
    {
        SCOPED_TRACE(c.name);
        FakeClock clock(5000);
        PaneSkin skin(PaneSkin::strip());
        ControlUnitContent strip(nullptr, &skin.skin);
        strip.getEditLed()->setEnabled(false);
        for (auto* l : {strip.getMidiInLed(), strip.getMidiOutLed(), strip.getTempoLed()})
            l->setEnabled(false);
        auto* led = c.led(strip);
        ASSERT_NE(led, nullptr);
        EXPECT_FALSE(led->isEnabled());

        c.flash(strip, true);
        EXPECT_TRUE(led->isEnabled()) << "lit at once";

        clock.advance(10);
        c.flash(strip, false); // the off time is stamped here
        clock.advance(40);
        c.flash(strip, false); // a later quiet tick does not move it
        clock.advance(60);
        strip.updateLeds();
        EXPECT_TRUE(led->isEnabled()) << "100 ms after the first quiet tick";
        clock.advance(1);
        strip.updateLeds();
        EXPECT_FALSE(led->isEnabled()) << "101 ms after the first quiet tick";
    }
}

TEST(ControlUnitContent, ActivityOnConsecutiveTicksKeepsTheLedLitAndAQuietDarkLedSchedulesNothing)
{
    FakeClock clock(5000);
    PaneSkin skin(PaneSkin::strip());
    ControlUnitContent strip(nullptr, &skin.skin);
    strip.getMidiOutLed()->setEnabled(false);
    strip.flashMidiInLed(true);
    strip.flashMidiInLed(false);
    clock.advance(100);
    strip.flashMidiInLed(true); // activity again cancels the pending off
    clock.advance(500);
    strip.updateLeds();
    EXPECT_TRUE(strip.getMidiInLed()->isEnabled());

    // Dark and quiet: nothing is pending, so it stays dark and is not relit.
    strip.flashMidiOutLed(false);
    clock.advance(500);
    strip.updateLeds();
    EXPECT_FALSE(strip.getMidiOutLed()->isEnabled());
}

TEST(ControlUnitContent, LosingTheLinkDisablesTheControlsAndRegainingItLeavesThemToTheRequests)
{
    ControlUnitContent strip;
    EXPECT_TRUE(strip.areControlsEnabled());
    strip.setConnected(false);
    EXPECT_FALSE(strip.areControlsEnabled());
    strip.setConnected(true);
    EXPECT_FALSE(strip.areControlsEnabled());
}
