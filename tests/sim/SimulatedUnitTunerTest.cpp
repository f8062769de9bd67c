/*
 * Exercises the readings the simulated unit sends without a request for each one: tuner frames and
 * modifier positions. Both are gated, the tuner by a control change and the position by a
 * broadcast request, and the send methods return false while their gate is closed. In the sweep
 * test time moves when the FakeClock is advanced, and idle() is what lets the unit act on it.
 */
#include "UnitProbe.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace
{
juce::MidiMessage controlChange(int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent(channel, controller, value);
}

Bytes tunerFrame(int note, int string, int cents)
{
    return sysExFrame(SYSEX_TUNER, {(uint8_t) note, (uint8_t) string, (uint8_t) cents}, 10);
}
} // namespace

TEST(SimulatedUnitTuner, ControllerFifteenOnTheUnitsChannelSwitchesTheTunerAndOnlyThenReadingsGoOut)
{
    FakeClock clock;
    UnitProbe p;
    std::vector<bool> switches;
    p.unit.onTunerSwitched = [&](bool on) { switches.push_back(on); };
    p.unit.setMidiChannel(3);
    EXPECT_FALSE(p.unit.sendTunerReading(7, 2, 63));
    EXPECT_TRUE(p.out.empty());

    struct Case
    {
        int channel, controller, value;
        bool on;
    };
    // The cases run in order on one unit, each starting from the state the last one left. 127 and
    // 64 switch on, 1 and 0 switch off; the first two rows must change nothing, so six messages
    // give four recorded switches.
    const Case cases[] = {
        {2, 15, 127, false}, // another channel
        {3, 14, 127, false}, // another controller
        {3, 15, 127, true},  {3, 15, 1, false}, {3, 15, 64, true}, {3, 15, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.channel) + "/" + juce::String(c.controller) + "/" + juce::String(c.value));
        p.unit.receive(controlChange(c.channel, c.controller, c.value));
        EXPECT_EQ(p.unit.isTunerOn(), c.on);
        EXPECT_TRUE(p.out.empty()) << "a control change is not answered";
    }

    EXPECT_EQ(switches, (std::vector<bool>{true, false, true, false})) << "told of each change only";
    p.unit.receive(controlChange(3, 15, 127));
    ASSERT_TRUE(p.unit.sendTunerReading(7, 2, 61));
    EXPECT_EQ(p.out, std::vector<Bytes>{tunerFrame(7, 2, 61)});
}

TEST(SimulatedUnitTuner, WithNothingDrivingItTheTunerSweepsSlowlyAfterAQuietSecond)
{
    FakeClock clock;
    UnitProbe p;
    p.unit.receive(controlChange(1, 15, 127));
    p.unit.idle();
    clock.advance(999);
    p.unit.idle();
    EXPECT_TRUE(p.out.empty()) << "a driven reading is less than a second old";

    // The first swept reading comes at 999 + 1 = 1000 ms; the next follows 119 + 1 = 120 ms later
    // and moves the last value from 13 to 14.
    clock.advance(1);
    p.unit.idle();
    ASSERT_EQ(p.out.size(), 1u);
    EXPECT_EQ(p.out[0], tunerFrame(0, 0, 13)) << "the sweep starts at the flat end";
    clock.advance(119);
    p.unit.idle();
    EXPECT_EQ(p.out.size(), 1u);
    clock.advance(1);
    p.unit.idle();
    ASSERT_EQ(p.out.size(), 2u);
    EXPECT_EQ(p.out[1], tunerFrame(0, 0, 14));

    // A reading from the test takes over, and so does the switch.
    p.out.clear();
    // Sending a reading restarts the quiet second, so 500 ms later it is still the one frame in
    // out.
    p.unit.sendTunerReading(3, 1, 63);
    clock.advance(500);
    p.unit.idle();
    EXPECT_EQ(p.out.size(), 1u);
    p.unit.receive(controlChange(1, 15, 1));
    clock.advance(5000);
    p.unit.idle();
    EXPECT_EQ(p.out.size(), 1u) << "off: no sweep";
}

TEST(SimulatedUnitTuner, TheModifierPositionGoesOutOnlyWhileTheEditorAsksForIt)
{
    UnitProbe p;
    EXPECT_FALSE(p.unit.sendModifierPosition(40));
    EXPECT_EQ(p.ask(SYSEX_BROADCAST_MODIFIER, {1, 3}), std::vector<Bytes>{statusFrame(SYSEX_BROADCAST_MODIFIER, 0)});
    EXPECT_TRUE(p.unit.isModifierBroadcasting());
    EXPECT_EQ(p.unit.getBroadcastModifierIndex(), 3);
    // The acknowledgement of the request is still in out and has to go before the position is
    // checked.
    p.out.clear();
    ASSERT_TRUE(p.unit.sendModifierPosition(40));
    EXPECT_EQ(p.out, std::vector<Bytes>{sysExFrame(SYSEX_BROADCAST_MODIFIER, {40}, 10)});

    p.ask(SYSEX_BROADCAST_MODIFIER, {0, 0});
    EXPECT_FALSE(p.unit.isModifierBroadcasting());
    EXPECT_FALSE(p.unit.sendModifierPosition(41));
}
