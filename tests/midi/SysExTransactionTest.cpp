/*
 * Follows a request and its replies from the pending state to completion. A fake clock supplies
 * the time, so the send, last activity and completion stamps can be compared with exact values.
 * Replies are filed in order of arrival until the expected count is reached, and the time-out is
 * measured from the latest activity. Further tests cover the queued flag, which masks the stored
 * state, and control changes, which expect no reply.
 */
#include "TestSupport.h"
#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"

#include <gtest/gtest.h>

namespace
{
// The single payload byte tells replies apart, so the tests can check their order and not just
// their number.
juce::MidiMessage reply(uint8_t tag)
{
    return buildSysExMessage(SYSEX_PATCH_DATA, {tag}, 5);
}
} // namespace

TEST(SysExTransaction, NewTransactionStartsPendingWithDefaults)
{
    SysExTransaction t;
    EXPECT_EQ(t.getState(), SysExTransaction::pending);
    EXPECT_FALSE(t.isQueued());
    // The default request is an empty SysEx message, just the start and end bytes.
    EXPECT_EQ(bytesOf(t.getRequest()), (std::vector<uint8_t>{0xF0, 0xF7}));
    EXPECT_EQ(t.getNumReplies(), 0);
    EXPECT_EQ(t.getExpectedCount(), 1u);
    EXPECT_EQ(t.getTimeOut(), 3000u);
    EXPECT_EQ(t.getSendTime(), 0u);
    EXPECT_EQ(t.getCompletionTime(), 0u);
    EXPECT_EQ(t.getLastActivityTime(), 0u);
    EXPECT_FALSE(t.isCancelRequested());
    EXPECT_EQ(t.getFlags(), 0);
}

TEST(SysExTransaction, QueuedTransactionLooksPendingWhateverItsState)
{
    for (int settled : {SysExTransaction::complete, SysExTransaction::timedOut, SysExTransaction::cancelled})
    {
        SysExTransaction t;
        t.setQueued(true);
        // The state is stored even while queued; the flag merely hides it from
        // getEffectiveState(), so clearing the flag brings it back.
        t.setState(settled);
        EXPECT_EQ(t.getEffectiveState(), SysExTransaction::pending) << settled;
        EXPECT_EQ(t.getState(), settled);
        t.setQueued(false);
        EXPECT_EQ(t.getEffectiveState(), settled);
    }
}

TEST(SysExTransaction, CompletesAtTheExpectedCountAndDropsLateReplies)
{
    FakeClock clock(1000);
    SysExTransaction t;
    t.setExpectedCount(3);
    t.markSent(getMilliClock());

    for (uint8_t i = 0; i < 3; ++i)
    {
        // Checked before each reply is added, so the state must still be pending with 0, 1 and 2
        // replies filed.
        EXPECT_EQ(t.getState(), SysExTransaction::pending) << (int) i;
        clock.advance(10);
        t.addResponse(reply(i));
    }
    EXPECT_EQ(t.getState(), SysExTransaction::complete);
    // The replies arrive at 1010, 1020 and 1030, and the third one completes the transaction.
    EXPECT_EQ(t.getCompletionTime(), 1030u);

    clock.advance(10);
    // A reply to a settled transaction is dropped. Filing it would make the count 4, and stamping
    // it would move the completion time to 1040.
    t.addResponse(reply(9));
    EXPECT_EQ(t.getNumReplies(), 3);
    EXPECT_EQ(t.getCompletionTime(), 1030u);

    for (int i = 0; i < 3; ++i)
    {
        juce::MidiMessage m;
        ASSERT_TRUE(t.copyReply(i, m));
        EXPECT_EQ(bytesOf(m), bytesOf(reply((uint8_t) i)));
    }
    juce::MidiMessage m;
    // Valid indexes run from 0 to 2 here; the count itself and a negative index must be refused.
    EXPECT_FALSE(t.copyReply(3, m));
    EXPECT_FALSE(t.copyReply(-1, m));
}

TEST(SysExTransaction, ExpectingNoReplyFilesRepliesButNeverCompletesByThem)
{
    SysExTransaction t;
    // With a count of 0, a bare test for replies >= expected would already hold, so zero has to be
    // treated as a case of its own.
    t.setExpectedCount(0);
    t.addResponse(reply(1));
    t.addResponse(reply(2));
    EXPECT_EQ(t.getNumReplies(), 2);
    EXPECT_EQ(t.getState(), SysExTransaction::pending);
}

TEST(SysExTransaction, SilenceIsMeasuredFromTheLastReplyNotTheSend)
{
    FakeClock clock(1000);
    SysExTransaction t;
    t.setExpectedCount(3);
    t.markSent(getMilliClock());
    EXPECT_EQ(t.getSendTime(), 1000u);
    // Sending counts as the first activity, so a request that gets no answer at all is timed from
    // its send.
    EXPECT_EQ(t.getLastActivityTime(), 1000u);

    clock.set(2000);
    t.addResponse(reply(1));
    clock.set(2500);
    t.addResponse(reply(2));
    EXPECT_EQ(t.getSendTime(), 1000u);
    EXPECT_EQ(t.getLastActivityTime(), 2500u);

    // 4001 is past the limit counted from the send, but not from the last reply.
    EXPECT_TRUE(hasElapsed(4001, t.getSendTime(), t.getTimeOut()));
    // Counted from the send, 4001 - 1000 = 3001 exceeds the limit of 3000; counted from the last
    // reply, 4001 - 2500 is just 1501.
    EXPECT_FALSE(hasElapsed(4001, t.getLastActivityTime(), t.getTimeOut()));
    // The limit itself has not elapsed yet: 5500 - 2500 is exactly 3000, and one millisecond more
    // tips it over.
    EXPECT_FALSE(hasElapsed(5500, t.getLastActivityTime(), t.getTimeOut()));
    EXPECT_TRUE(hasElapsed(5501, t.getLastActivityTime(), t.getTimeOut()));

    // The completing reply stamps completion and leaves the activity time alone.
    clock.set(3000);
    t.addResponse(reply(3));
    EXPECT_EQ(t.getCompletionTime(), 3000u);
    EXPECT_EQ(t.getLastActivityTime(), 2500u);
}

TEST(SysExTransaction, ControlChangeBytesAndNoReplyExpected)
{
    struct Case
    {
        int channel, controller, value;
        std::vector<uint8_t> bytes;
    };
    // Channels are clamped to 1..16, so 0 and -3 give B0 and 20 gives BF. Controller and value
    // keep their low seven bits instead: 200 becomes 72 (48 hex) and 300 becomes 44 (2C hex).
    const Case cases[] = {
        {1, 15, 127, {0xB0, 0x0F, 0x7F}}, {0, 15, 127, {0xB0, 0x0F, 0x7F}},  {-3, 1, 2, {0xB0, 0x01, 0x02}},
        {16, 7, 0, {0xBF, 0x07, 0x00}},   {20, 15, 127, {0xBF, 0x0F, 0x7F}}, {5, 200, 300, {0xB4, 0x48, 0x2C}},
    };
    for (const auto& c : cases)
    {
        SysExTransaction t;
        t.setControlChange(c.channel, c.controller, c.value);
        EXPECT_EQ(bytesOf(t.getRequest()), c.bytes) << "channel " << c.channel;
        EXPECT_EQ(t.getExpectedCount(), 0u);
    }
}

TEST(SysExTransaction, AppendRepliesAddsEveryReplyAfterWhatIsThere)
{
    SysExTransaction t;
    juce::MemoryBlock out = blockOf({0xAA});
    // With no replies filed, the bytes already in the block must stay and nothing be added.
    t.appendRepliesTo(out);
    EXPECT_EQ(bytesOf(out), (std::vector<uint8_t>{0xAA}));

    t.setExpectedCount(2);
    t.addResponse(reply(1));
    t.addResponse(reply(2));
    t.appendRepliesTo(out);

    std::vector<uint8_t> expected{0xAA};
    for (uint8_t tag : {1, 2})
    {
        const auto r = bytesOf(reply(tag));
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(bytesOf(out), expected);
}

TEST(SysExTransaction, ControlChangeOverALongRequestReplacesItWithoutLeaking)
{
    SysExTransaction t;
    // A juce::MidiMessage this long keeps its bytes in allocated memory, while three bytes fit
    // inside the object, so replacing the request has to free the old storage. The comparison
    // below cannot see a leak; that takes a run under a leak checker.
    t.setRequest(buildSysExMessage(SYSEX_PARAM_SET, std::vector<uint8_t>(40, 1), 5));
    t.setControlChange(1, 15, 127);
    EXPECT_EQ(bytesOf(t.getRequest()), (std::vector<uint8_t>{0xB0, 0x0F, 0x7F}));
}
