/*
 * Checks the reports the simulated unit gives on request and then keeps sending: knob positions
 * and looper state. Each test builds its own UnitProbe, passes messages in through ask and
 * compares the frames that come back. A report has to be switched on by message before the sending
 * calls on the unit return true, and switching it off makes them return false again.
 */
#include "UnitProbe.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace
{
constexpr int drive = 133;

Bytes id14(int v)
{
    return {(uint8_t) (v & 0x7F), (uint8_t) ((v >> 7) & 0x7F)};
}
} // namespace

TEST(SimulatedUnitReports, TheKnobListIsAnsweredWithThePositionsOfTheEditedBlock)
{
    UnitProbe p;
    p.ask(SYSEX_PARAM_SET, {drive & 0x7F, drive >> 7, 2, 0, 0x7F, 0x7F, 0x01, 1});
    // The knob request names no block, so the edited block has to be chosen before it.
    p.ask(SYSEX_EDIT_EFFECT, id14(drive));
    const auto position = [&](int param)
    { return simParamPosition(getSimParamDef(drive, param), p.unit.getParamValue(drive, param)); };

    // The request is a count, then two septets per parameter, low one first, so 200 travels as 72,
    // 1. The answer has no count and puts a position after each id.
    EXPECT_EQ(p.ask(SYSEX_BROADCAST_KNOB, {2, 2, 0, 200 & 0x7F, 200 >> 7}),
              (std::vector<Bytes>{
                  sysExFrame(SYSEX_BROADCAST_KNOB, {2, 0, position(2), 200 & 0x7F, 200 >> 7, position(200)}, 10)}));
    EXPECT_EQ(p.unit.getKnobBroadcastList(), (std::vector<int>{2, 200}));

    // While the list stands, the unit reports those knobs as the test moves them.
    p.out.clear();
    ASSERT_TRUE(p.unit.sendListedKnobPositions(100));
    EXPECT_EQ(p.out,
              (std::vector<Bytes>{sysExFrame(SYSEX_BROADCAST_KNOB, {2, 0, 100, 200 & 0x7F, 200 >> 7, 100}, 10)}));

    // An empty list stops the reports and is acknowledged; so is a count the
    // message does not carry.
    EXPECT_EQ(p.ask(SYSEX_BROADCAST_KNOB, {0}), (std::vector<Bytes>{statusFrame(SYSEX_BROADCAST_KNOB, 0)}));
    EXPECT_FALSE(p.unit.sendListedKnobPositions(100));
    EXPECT_EQ(p.ask(SYSEX_BROADCAST_KNOB, {5}), (std::vector<Bytes>{statusFrame(SYSEX_BROADCAST_KNOB, 0)}));
    EXPECT_TRUE(p.unit.getKnobBroadcastList().empty());
}

TEST(SimulatedUnitReports, TheLooperIsReportedOnlyWhileAskedFor)
{
    UnitProbe p;
    // Nothing is sent yet, but the state is kept: the first answer below carries 0x05 and 40.
    EXPECT_FALSE(p.unit.setLooperTransport(0x05, 40));
    EXPECT_TRUE(p.out.empty());

    EXPECT_EQ(p.ask(SYSEX_LOOPER_STATE, {1}), (std::vector<Bytes>{sysExFrame(SYSEX_LOOPER_STATE, {0x05, 40}, 10)}));
    EXPECT_TRUE(p.unit.isLooperReporting());
    p.out.clear();
    ASSERT_TRUE(p.unit.setLooperTransport(0x03, 9));
    EXPECT_EQ(p.out, (std::vector<Bytes>{sysExFrame(SYSEX_LOOPER_STATE, {0x03, 9}, 10)}));

    EXPECT_EQ(p.ask(SYSEX_LOOPER_STATE, {0}), (std::vector<Bytes>{statusFrame(SYSEX_LOOPER_STATE, 0)}));
    EXPECT_FALSE(p.unit.isLooperReporting());
    EXPECT_FALSE(p.unit.setLooperTransport(0x01, 1));
}
