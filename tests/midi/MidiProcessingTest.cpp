/*
 * Steps a MidiProcessing engine against a simulated unit and checks how it sends requests, matches
 * replies, times out, pauses and reports what the unit sends unasked. A typical test submits a
 * SysExTransaction, runs turns, moves the fake clock and reads the transaction's state and reply
 * count. Replies come from the simulated unit, bent by faults where needed, or from frames the
 * test injects itself. The tests keep ownership of their transactions and hand the engine raw
 * pointers, so a transaction must be settled or released before it is destroyed. The last group
 * runs the engine on its own thread and waits in real time, while time-outs still follow the fake
 * clock.
 */
#include "EngineRig.h"

#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Fault = SimulatedUnit::Fault;

int effectiveState(const std::unique_ptr<SysExTransaction>& t)
{
    // Returned as int so that it compares with the enum constants as well as with the int state
    // column of a table.
    return t->getEffectiveState();
}
} // namespace

// --- Matching replies to the transaction in flight ---------------------------

TEST(MidiProcessing, TransactionCompletesAtExactlyItsExpectedReplyCount)
{
    struct Case
    {
        const char* what;
        int function;
        std::vector<uint8_t> payload;
        uint64_t expected;
        // Null where the unit answers normally; calling an empty std::function would throw, hence
        // the test before the call.
        std::function<void(SimulatedUnit&)> fault;
    };
    const Case cases[] = {
        {"128 preset names", SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, 128, nullptr},
        {"one fewer expected than sent: the last is dropped", SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, 127, nullptr},
        {"scene and states frames, the states frame without checksum", SYSEX_QUERY_STATES, {}, 2, nullptr},
        {"a duplicated answer is filed once",
         SYSEX_CPU_LOAD,
         {},
         1,
         [](SimulatedUnit& u) {
             u.addFault({Fault::duplicate, SYSEX_CPU_LOAD});
         }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        if (c.fault)
            c.fault(rig.unit);
        auto t = rig.request(c.function, c.payload, c.expected);
        rig.engine->submitTransaction(t.get());
        // The turns beyond the send give a surplus reply, such as the 128th name when 127 are
        // expected, the chance to be filed wrongly and spoil the count.
        rig.turn(3);
        EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
        EXPECT_EQ((uint64_t) t->getNumReplies(), c.expected);
    }
}

TEST(MidiProcessing, LateReplyIsNotFiledIntoTheNextTransaction)
{
    EngineRig rig;
    // The answer is held back 3500 ms, which is 499 ms more than the 3001 ms at which the request
    // is given up.
    rig.unit.addFault({Fault::delay, SYSEX_CPU_LOAD, 0, -1, 1.0, 3500});
    auto late = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(late.get());
    rig.turn();
    rig.clock.advance(3001);
    rig.turn();
    ASSERT_EQ(effectiveState(late), SysExTransaction::timedOut);

    auto next = rig.request(SYSEX_GET_FLAGS);
    rig.engine->submitTransaction(next.get());
    rig.turn();
    // The clock now stands 3501 ms after the first send, so the answer due at 3500 is released by
    // pump().
    rig.clock.advance(500);
    rig.unit.pump(); // the CPU answer arrives now, while the line is drained
    rig.turn(2);
    // More than 2000 ms of silence must follow the late answer before the next request goes out.
    rig.clock.advance(2001);
    rig.turn(2);
    EXPECT_EQ(effectiveState(next), SysExTransaction::complete);
    ASSERT_EQ(next->getNumReplies(), 1);
    juce::MidiMessage reply;
    next->copyReply(0, reply);
    // Byte 5 holds the function: F0 is byte 0, the manufacturer takes bytes 1 to 3 and the model
    // byte 4.
    EXPECT_EQ(bytesOf(reply)[5], SYSEX_GET_FLAGS);
    // A transaction that has timed out takes no more replies, even its own.
    EXPECT_EQ(late->getNumReplies(), 0);
}

TEST(MidiProcessing, SilentUnitTimesOutOnlyAfterMoreThan3000msWithoutActivity)
{
    EngineRig rig;
    // 128 names arrive 2000 ms after sending, then nothing: the time-out
    // counts from that last activity, not from the send.
    rig.unit.addFault({Fault::delay, SYSEX_QUERY_NAME_BY_NUM, 0, -1, 1.0, 2000});
    // One more than the 128 names the unit sends, so the transaction stays open after the last of
    // them.
    auto t = rig.request(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, 129);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    rig.clock.advance(2000);
    rig.unit.pump();
    rig.turn();
    ASSERT_EQ(t->getNumReplies(), 128);

    // 5000 ms after the send but exactly 3000 after the last reply, which is not yet too long. One
    // more millisecond is.
    rig.clock.advance(3000);
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::pending);
    EXPECT_TRUE(t->isQueued());
    rig.clock.advance(1);
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::timedOut);
    // The engine lets go of the transaction as it settles it, so the queued mark falls together
    // with the state change.
    EXPECT_FALSE(t->isQueued());
}

TEST(MidiProcessing, OneTransactionInFlightAtATime)
{
    EngineRig rig;
    rig.unit.addFault({Fault::silent, SYSEX_CPU_LOAD});
    auto first = rig.request(SYSEX_CPU_LOAD);
    auto second = rig.request(SYSEX_GET_FLAGS);
    rig.engine->submitTransaction(first.get());
    rig.engine->submitTransaction(second.get());
    rig.turn(5);
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_GET_FLAGS), 0);
    // The count covers what is waiting to be sent; the request in flight is not part of it.
    EXPECT_EQ(rig.engine->getQueuedCount(), 1);

    rig.clock.advance(3001);
    rig.turn();
    EXPECT_EQ(effectiveState(first), SysExTransaction::timedOut);
    rig.clock.advance(2001); // the quiet period after a time-out
    rig.turn(3);
    EXPECT_EQ(effectiveState(second), SysExTransaction::complete);
}

TEST(MidiProcessing, AnAnswerOwedToATimedOutRequestIsNeverTakenByTheNextOfItsFunction)
{
    // The first answer comes 500 ms after the time-out; the next request's own
    // answer is lost, so taking the late one would end it done with nothing.
    EngineRig rig;
    // The two faults split the answers by order: this one delays the first, the next lets one pass
    // and drops the second.
    rig.unit.addFault({Fault::delay, SYSEX_CPU_LOAD, 0, 1, 1.0, 3500});
    rig.unit.addFault({Fault::drop, SYSEX_CPU_LOAD, 1, 1});
    auto first = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(first.get());
    rig.turn();
    rig.clock.advance(3001);
    rig.turn();
    ASSERT_EQ(effectiveState(first), SysExTransaction::timedOut);

    auto second = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(second.get());
    rig.turn();
    // 3001 + 499 = 3500 ms after the first send, just when its delayed answer falls due.
    rig.clock.advance(499);
    rig.unit.pump();
    rig.turn();
    // At 5500 ms, 2499 have passed since the time-out but only 2000 since the late answer. The
    // request is still held, so the quiet period starts again with whatever the unit sends.
    rig.clock.advance(2000);
    rig.turn();
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_CPU_LOAD), 1) << "held while the unit still talks of the first";
    rig.clock.advance(1);
    rig.turn();
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_CPU_LOAD), 2);
    rig.clock.advance(3001);
    rig.turn();
    EXPECT_EQ(effectiveState(second), SysExTransaction::timedOut);
    // Neither request owns the late answer: the first had already ended and the second had not
    // been sent.
    EXPECT_EQ(second->getNumReplies(), 0);
    EXPECT_EQ(first->getNumReplies(), 0);
}

TEST(MidiProcessing, AParameterAnswerCountsOnlyForTheBlockAndParameterAsked)
{
    EngineRig rig;
    // With the unit silent, the injected frames are the only answers the engine sees.
    rig.unit.addFault({Fault::silent, SYSEX_PARAM_SET});
    // Block 112, parameter 2, value 100, mode 1.
    auto t = rig.request(SYSEX_PARAM_SET, {112, 0, 2, 0, 100, 0, 0, 1});
    rig.engine->submitTransaction(t.get());
    rig.turn();
    const std::vector<uint8_t> value{100, 0, 0, 0, 0, 0, 0, 0, 0};
    // Builds a 13-byte payload: block and parameter as two bytes each, low part first, then the
    // nine value bytes.
    auto answer = [&](uint8_t block, uint8_t param)
    {
        std::vector<uint8_t> payload{block, 0, param, 0};
        payload.insert(payload.end(), value.begin(), value.end());
        return rig.frameOf(SYSEX_PARAM_SET, payload);
    };
    // This answer has the right block but the wrong parameter, the next the right parameter but
    // the wrong block. Matching on one of the two alone would take one of them.
    rig.inject(answer(112, 3));
    rig.inject(answer(110, 2));
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::pending);
    rig.inject(answer(112, 2));
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, ChecksumIsCheckedExceptWhereTheUnitSendsNone)
{
    struct Case
    {
        const char* what;
        int function;
        int skip; // answers let through before the one corrupted
        uint64_t expected;
        int state;
    };
    // In the second row one answer is let through first, because the scene frame precedes the
    // states frame and it is the latter that carries no checksum.
    const Case cases[] = {
        {"a corrupted parameter answer is dropped", SYSEX_CPU_LOAD, 0, 1, SysExTransaction::timedOut},
        {"a corrupted states frame is still taken", SYSEX_QUERY_STATES, 1, 2, SysExTransaction::complete},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.unit.addFault({Fault::corrupt, c.function, c.skip, 1});
        auto t = rig.request(c.function, {}, c.expected);
        rig.engine->submitTransaction(t.get());
        rig.turn(2);
        // Pushes the row with the dropped answer into its time-out. The other row is complete by
        // then and the clock no longer affects it.
        rig.clock.advance(3001);
        rig.turn();
        EXPECT_EQ(effectiveState(t), c.state);
    }
}

TEST(MidiProcessing, AFrameIsTakenOnlyWholeUpToItsClosingF7)
{
    // Cut before its F7, a frame can end on a byte equal to the checksum of
    // what precedes it.
    EngineRig rig;
    rig.unit.addFault({Fault::silent, SYSEX_CPU_LOAD});
    const std::vector<uint8_t> prefix{0xF0, 0x00, 0x3E, 0x11, (uint8_t) rig.unit.getModel(), SYSEX_CPU_LOAD, 0x21};
    // As long as the whole frame and with a correct checksum in the same place; only the last byte
    // is 05 instead of F7. A check that assumed the end mark without looking at it would accept
    // this.
    auto cut = prefix;
    cut.push_back(sysExChecksum(prefix.data(), prefix.size()));
    cut.push_back(0x05);
    auto whole = prefix;
    whole.push_back(sysExChecksum(prefix.data(), prefix.size()));
    whole.push_back(0xF7);

    auto t = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    rig.inject(cut);
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::pending);
    rig.inject(whole);
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, ATransactionSentWhenTheClockReadsZeroStillTimesOut)
{
    EngineRig rig;
    // The send is then stamped with time 0. If 0 were read as "nothing sent", the first request
    // would never time out and the second would wait behind it for good.
    rig.clock.set(0);
    rig.unit.addFault({Fault::silent, SYSEX_CPU_LOAD});
    auto first = rig.request(SYSEX_CPU_LOAD);
    auto second = rig.request(SYSEX_GET_FLAGS);
    rig.engine->submitTransaction(first.get());
    rig.engine->submitTransaction(second.get());
    rig.turn();
    rig.clock.advance(3001);
    rig.turn();
    EXPECT_EQ(effectiveState(first), SysExTransaction::timedOut);
    rig.clock.advance(2001);
    rig.turn(3);
    EXPECT_EQ(effectiveState(second), SysExTransaction::complete);
}

TEST(MidiProcessing, StatusMessageMatchesTheFunctionItNames)
{
    EngineRig rig;
    // The unit does not answer with a frame of this function but with a status message, whose
    // first payload byte names the function it is about.
    auto t = rig.request(SYSEX_SET_NAME, std::vector<uint8_t>(32, 'A'));
    rig.engine->submitTransaction(t.get());
    rig.turn(2);
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
    EXPECT_EQ(rig.unit.getEditBufferName(), juce::String(std::string(32, 'A')));
}

TEST(MidiProcessing, MultiMessageStartSetsTheExpectedCount)
{
    EngineRig rig;
    rig.unit.addFault({Fault::silent, SYSEX_PARAM_DUMP}); // the test plays the unit
    // The count of 3 is provisional; the start frame below replaces it.
    auto t = rig.request(SYSEX_PARAM_DUMP, {100, 0}, 3);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    rig.inject(rig.frameOf(SYSEX_MULTIMSG_START, {0, 2, 0}));
    rig.inject(rig.frameOf(SYSEX_PARAM_DUMP, {100, 0, 0, 0, 1, 0, 0}));
    rig.inject(rig.frameOf(SYSEX_PARAM_DUMP, {100, 0, 1, 0, 2, 0, 0}));
    rig.turn();
    // The start frame announces 2 messages, and start and end count as well: 1 + 2 + 1 = 4. With
    // the original 3 the transaction would end here, before the end frame.
    EXPECT_EQ(t->getExpectedCount(), 4u);
    EXPECT_EQ(effectiveState(t), SysExTransaction::pending);
    rig.inject(rig.frameOf(SYSEX_MULTIMSG_END, {}));
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
    EXPECT_EQ(t->getNumReplies(), 4);
}

TEST(MidiProcessing, AnnouncedSizesSetTheExpectedCount)
{
    struct Case
    {
        const char* what;
        int model;
        int request;
        std::vector<uint8_t> requestPayload;
        int reply;
        std::vector<uint8_t> replyPayload;
        // Replies in all, the announcing frame included.
        uint64_t expected;
    };
    // Sizes travel in 7-bit groups, low group first: 128 is sent as 0, 1, and 300 as 44, 2, since
    // 44 + 2 * 128 = 300. The 128-word row expects the announcing frame, two data frames and a
    // closing one, 4 in all; a full last frame must not add an empty one. A refusal is a single
    // status message, so 1. The last row comes to 34 + 1 + 132 = 167, with 66 for each cabinet.
    const Case cases[] = {
        {"parameter image of 100 words",
         10,
         SYSEX_GET_ALL_PARAMS,
         {100, 0},
         SYSEX_EFFECT_START,
         {100, 0, 100, 0, 0},
         4},
        {"parameter image of exactly 128 words: two data frames",
         10,
         SYSEX_GET_ALL_PARAMS,
         {100, 0},
         SYSEX_EFFECT_START,
         {100, 0, 0, 1, 0},
         4},
        {"parameter image of 300 words, later generation",
         16,
         SYSEX_GET_ALL_PARAMS,
         {100, 0},
         SYSEX_EFFECT_START,
         {100, 0, 300 & 0x7F, 300 >> 7},
         4},
        {"parameter image of 256 words, later generation",
         16,
         SYSEX_GET_ALL_PARAMS,
         {100, 0},
         SYSEX_EFFECT_START,
         {100, 0, 0, 2},
         3},
        {"parameter image refused", 10, SYSEX_GET_ALL_PARAMS, {100, 0}, SYSEX_STATUS_MSG, {SYSEX_GET_ALL_PARAMS, 5}, 1},
        {"system data of 1000 bytes",
         10,
         SYSEX_DUMP_SYSTEM,
         {},
         SYSEX_SYSTEM_DATA_START,
         {1000 & 0x7F, 1000 >> 7, 0},
         17},
        {"system data of 2048 bytes, later generation", 16, SYSEX_DUMP_SYSTEM, {}, 81, {0, 2048 >> 7, 0}, 4},
        {"preset with two cabinets",
         10,
         SYSEX_PATCH_PLUS_CAB_DUMP,
         {},
         SYSEX_PATCH_PLUS_CAB_DUMP,
         {0x05, 0},
         34 + 1 + 2 * 66},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The model has to be set before the rig is built, because the rig takes both the current
        // model id and the unit's model from this config.
        auto config = SimulatedUnit::defaultConfig();
        config.model = c.model;
        EngineRig rig(config);
        rig.unit.addFault({Fault::silent}); // the test plays the unit
        // The first reply must replace the 3 in either direction, up to 167 or down to 1.
        auto t = rig.request(c.request, c.requestPayload, 3);
        rig.engine->submitTransaction(t.get());
        rig.turn();
        rig.inject(rig.frameOf(c.reply, c.replyPayload));
        rig.turn();
        EXPECT_EQ(t->getExpectedCount(), c.expected);
        // The announcing frame is itself filed as the first reply.
        EXPECT_EQ(t->getNumReplies(), 1);
    }
}

TEST(MidiProcessing, LaterGenerationFramesSetNoFlagsAndMatchDumpsByBlock)
{
    auto config = SimulatedUnit::defaultConfig();
    config.model = 17;
    EngineRig rig(config);
    // On model 10 a recall at the panel and a tempo beat each set a flag; on model 17 the same
    // events must leave both unset.
    rig.unit.recallFromPanel(5);
    rig.unit.sendTempoBeat();
    rig.turn();
    int16_t number[2] = {};
    bool expected = false;
    EXPECT_FALSE(rig.engine->takePresetNumber(number, expected));
    EXPECT_FALSE(rig.engine->takeTempoBeat());

    rig.unit.addFault({Fault::silent});
    // The count is 1, so if the dump of block 101 were taken it would complete the request with
    // the wrong block's data.
    auto t = rig.request(SYSEX_PARAM_DUMP, {100, 0, 0}, 1);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    rig.inject(rig.frameOf(SYSEX_PARAM_DUMP, {101, 0, 0}));
    rig.turn();
    EXPECT_EQ(t->getNumReplies(), 0) << "another block's dump";
    rig.inject(rig.frameOf(SYSEX_PARAM_DUMP, {100, 0, 0}));
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, ZeroExpectedRepliesCompletesInTheTurnAfterSending)
{
    EngineRig rig;
    auto t = std::make_unique<SysExTransaction>();
    // A control change has no reply to wait for. The first turn sends it, and the next finds
    // nothing outstanding and completes it.
    t->setControlChange(1, 15, 127);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::pending);
    rig.turn();
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, WithoutOutputATransactionFailsAtOnceButWaitsWhileStopped)
{
    EngineRig rig;
    rig.link->unplug();
    rig.engine->refreshPortLists();
    // The engine looks at its ports about once a second, so the clock must pass 1000 ms before the
    // turn notices the loss.
    rig.clock.advance(1001);
    rig.turn();
    ASSERT_FALSE(rig.engine->isOutputPresent());

    auto t = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(t.get());
    rig.turn();
    // No clock advance was needed: with nowhere to send, the request gets the time-out state in
    // the same turn.
    EXPECT_EQ(effectiveState(t), SysExTransaction::timedOut);

    rig.engine->stopEngine();
    // Declared after the rig and so destroyed before the engine, which still holds its raw pointer
    // at the end of the test.
    auto waiting = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(waiting.get());
    EXPECT_TRUE(waiting->isQueued());
    EXPECT_EQ(rig.engine->getQueuedCount(), 1);
    rig.engine->setPaused(true); // lets go of it before it is deleted
}

// --- Frames that are not the unit's ------------------------------------------

TEST(MidiProcessing, FramesFromAForeignManufacturerOrModelAreIgnored)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> header; // F0, manufacturer, model
        bool taken;
    };
    const Case cases[] = {
        {"our manufacturer and model", {0xF0, 0x00, 0x3E, 0x11, 10}, true},
        {"our manufacturer, the other supported model", {0xF0, 0x00, 0x3E, 0x11, 5}, true},
        {"another manufacturer", {0xF0, 0x00, 0x20, 0x33, 10}, false},
        {"a universal message", {0xF0, 0x7E, 0x00, 0x06, 10}, false},
        {"our manufacturer, a model we do not talk to", {0xF0, 0x00, 0x3E, 0x11, 6}, false},
        {"our manufacturer, a later generation", {0xF0, 0x00, 0x3E, 0x11, 17}, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        // The checksum is computed over each row's own header and is therefore right in every row,
        // so that only manufacturer and model can decide whether the frame is taken.
        auto withFunction = [&c](int function, std::vector<uint8_t> payload)
        {
            std::vector<uint8_t> bytes = c.header;
            bytes.push_back((uint8_t) function);
            bytes.insert(bytes.end(), payload.begin(), payload.end());
            bytes.push_back(sysExChecksum(bytes.data(), bytes.size()));
            bytes.push_back(0xF7);
            return bytes;
        };

        // As an unsolicited message ...
        rig.inject(withFunction(SYSEX_PATCHNUM, {0, 9}));
        rig.turn();
        int16_t number[2] = {};
        bool expected = true;
        EXPECT_EQ(rig.engine->takePresetNumber(number, expected), c.taken);

        // ... and as the answer to the query in flight.
        rig.unit.addFault({Fault::silent, SYSEX_CPU_LOAD});
        auto t = rig.request(SYSEX_CPU_LOAD);
        rig.engine->submitTransaction(t.get());
        rig.turn();
        rig.inject(withFunction(SYSEX_CPU_LOAD, {40}));
        rig.turn();
        // The request was sent normally in every row; a foreign frame with the right function must
        // still not count as its answer.
        EXPECT_EQ(t->getNumReplies(), c.taken ? 1 : 0);
        // In the rows that expect nothing the request is still in flight. Timing it out makes the
        // engine drop the pointer before t is destroyed, which happens before the rig goes.
        rig.clock.advance(3001);
        rig.turn();
    }
}

// --- Unsolicited messages ----------------------------------------------------

TEST(MidiProcessing, UnsolicitedMessagesSetFlagsThatTakingClears)
{
    struct Case
    {
        const char* what;
        std::function<void(EngineRig&)> send;
        std::function<bool(MidiProcessing&)> take;
    };
    // Each take function also checks the values it received, but only if something was taken,
    // because it is first called on an idle engine. It uses EXPECT, since ASSERT returns without a
    // value and does not compile in a lambda that returns bool.
    const Case cases[] = {
        {"preset number after a recall on the unit", [](EngineRig& r) { r.unit.recallFromPanel(5); },
         [](MidiProcessing& e)
         {
             int16_t number[2] = {};
             bool expected = true;
             const bool taken = e.takePresetNumber(number, expected);
             if (taken)
             {
                 // The number comes as two 7-bit halves, high one first: preset 5 is 0 * 128 + 5.
                 EXPECT_EQ(number[0] * 128 + number[1], 5);
                 // Starting from true shows that the call writes the flag. Nobody announced a
                 // change, so it must come back false.
                 EXPECT_FALSE(expected);
             }
             return taken;
         }},
        {"resync after a scene change on the unit", [](EngineRig& r) { r.unit.selectSceneFromPanel(2); },
         [](MidiProcessing& e) { return e.takeResync(); }},
        {"tempo beat", [](EngineRig& r) { r.unit.sendTempoBeat(); },
         [](MidiProcessing& e) { return e.takeTempoBeat(); }},
        {"tuner reading", [](EngineRig& r) { r.unit.sendTunerData(3, 64, 10); },
         [](MidiProcessing& e)
         {
             int32_t values[3] = {};
             const bool taken = e.takeTunerData(values);
             if (taken)
             {
                 EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{3, 64, 10}));
             }
             return taken;
         }},
        {"looper state", [](EngineRig& r) { r.unit.sendLooperState(5, 33); },
         [](MidiProcessing& e)
         {
             LooperState state;
             const bool taken = e.takeLooperState(state);
             if (taken)
             {
                 EXPECT_EQ(state.flags, 5);
                 EXPECT_EQ(state.position, 33);
             }
             return taken;
         }},
        {"knob broadcast",
         [](EngineRig& r) {
             // Id 300 does not fit in 7 bits, so it comes back right only if its parts are joined
             // correctly.
             r.unit.sendKnobBroadcast({{3, 64}, {300, 127}});
         },
         [](MidiProcessing& e)
         {
             KnobBroadcast knobs;
             const bool taken = e.takeKnobBroadcast(knobs);
             if (taken)
             {
                 EXPECT_EQ(knobs.count, 2);
                 EXPECT_EQ(knobs.parameterIds[1], 300);
                 EXPECT_EQ(knobs.values[1], 127);
             }
             return taken;
         }},
        {"modifier broadcast", [](EngineRig& r) { r.unit.sendModifierBroadcast(90); },
         [](MidiProcessing& e)
         {
             ModifierBroadcast broadcast;
             const bool taken = e.takeModifierBroadcast(broadcast);
             if (taken)
             {
                 EXPECT_EQ(broadcast.position, 90);
             }
             return taken;
         }},
        {"block states changed on the unit",
         [](EngineRig& r) {
             // Written out by hand because frameOf() would add a checksum, which a states frame
             // does not have.
             r.inject({0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_QUERY_STATES, 0, 0, 0, 0, 0, 0xF7});
         },
         [](MidiProcessing& e) { return e.takeStatesChanged(); }},
        {"the unit ends the editor session",
         [](EngineRig& r) {
             // A status message that names a function nobody asked about is an event, not a reply.
             r.inject(r.frameOf(SYSEX_STATUS_MSG, {SYSEX_EDITOR_DISCONNECT, 0}));
         },
         [](MidiProcessing& e) { return e.takeEditorDisconnect(); }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        // A new engine has nothing to report; this call also guards against a flag that is set
        // from the start.
        EXPECT_FALSE(c.take(*rig.engine));
        c.send(rig);
        rig.turn();
        EXPECT_TRUE(c.take(*rig.engine));
        // Taking clears the flag, so one message from the unit is acted on once.
        EXPECT_FALSE(c.take(*rig.engine));
    }
}

TEST(MidiProcessing, PresetNumberAnsweringTheQueryIsAReplyNotAChange)
{
    EngineRig rig;
    auto t = rig.request(SYSEX_PATCHNUM);
    rig.engine->submitTransaction(t.get());
    rig.turn(2);
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
    int16_t number[2] = {};
    bool expected = false;
    // The same frame raises the flag when no query is waiting for it. Here it was used up as the
    // reply.
    EXPECT_FALSE(rig.engine->takePresetNumber(number, expected));

    // The editor's own recall: the unit's announcement comes with the flag
    // the editor set, so it is not taken for a change made at the unit.
    rig.engine->setPresetChangeExpected(true);
    auto recall = rig.request(SYSEX_RECALL_PATCH, {0, 7});
    rig.engine->submitTransaction(recall.get());
    rig.turn(2);
    EXPECT_EQ(effectiveState(recall), SysExTransaction::complete);
    // Unlike the query above, a recall leads to both a completed request and a raised flag.
    ASSERT_TRUE(rig.engine->takePresetNumber(number, expected));
    EXPECT_EQ(number[1], 7);
    EXPECT_TRUE(expected);
}

TEST(MidiProcessing, FramesTooShortForTheFieldsAFlagReadsAreDropped)
{
    // Takes its bytes by value, since it appends the checksum and F7 to its own copy.
    auto withChecksum = [](std::vector<uint8_t> bytes)
    {
        bytes.push_back(sysExChecksum(bytes.data(), bytes.size()));
        bytes.push_back(0xF7);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> frame;
        bool taken;
    };
    // In the short tuner frame the third reading would fall on the closing F7, so the length must
    // be checked before the fields are read.
    const Case cases[] = {
        {"preset number with one of its two bytes", withChecksum({0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_PATCHNUM, 0}),
         false},
        {"tuner with two of its three readings", {0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_TUNER, 1, 2, 0xF7}, false},
        {"tuner with all three readings and no checksum",
         {0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_TUNER, 1, 2, 3, 0xF7},
         true},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.inject(c.frame);
        rig.turn();
        int16_t number[2] = {};
        bool expected = false;
        int32_t tuner[3] = {};
        // Either flag counts as taken, because each row sends only one kind of frame and the other
        // flag stays unset.
        const bool taken = rig.engine->takePresetNumber(number, expected) || rig.engine->takeTunerData(tuner);
        EXPECT_EQ(taken, c.taken);
    }
}

TEST(MidiProcessing, KnobBroadcastWithMoreGroupsThanTheRecordHoldsKeepsTheFirst16)
{
    EngineRig rig;
    std::vector<std::pair<int, int>> knobs;
    // Ids run from 0 to 19 and values from 100 to 119, so each value tells which group it came
    // from.
    for (int i = 0; i < 20; ++i)
        knobs.push_back({i, 100 + i});
    rig.unit.sendKnobBroadcast(knobs);
    rig.turn();
    KnobBroadcast taken;
    ASSERT_TRUE(rig.engine->takeKnobBroadcast(taken));
    EXPECT_EQ(taken.count, KnobBroadcast::maxEntries);
    EXPECT_EQ(taken.parameterIds[15], 15);
    // The last entry kept is index 15, with value 100 + 15 = 115. Groups 16 to 19 are dropped, not
    // written past the arrays.
    EXPECT_EQ(taken.values[15], 115);
}

TEST(MidiProcessing, ResyncAfterOwnSceneChangeIsSwallowedAndBurstsAreReportedOnce)
{
    {
        EngineRig rig;
        auto scene = rig.request(SYSEX_SET_SCENE, {3});
        rig.engine->submitTransaction(scene.get());
        // Nothing has been sent yet, since the engine only moves in turn(). The ignore is thus in
        // place before the unit's resync can arrive.
        rig.engine->ignoreNextResync();
        rig.turn(2);
        EXPECT_EQ(effectiveState(scene), SysExTransaction::complete);
        EXPECT_FALSE(rig.engine->takeResync());
        // The ignore covers one resync only; a change at the panel afterwards must be reported.
        rig.unit.selectSceneFromPanel(4);
        rig.turn();
        EXPECT_TRUE(rig.engine->takeResync());
    }
    {
        EngineRig rig;
        // With a window set, a resync is reported only once more than 500 ms have passed without
        // another.
        rig.engine->setResyncWindow(500);
        for (int i = 0; i < 3; ++i)
        {
            rig.unit.selectSceneFromPanel(i);
            rig.turn();
            EXPECT_FALSE(rig.engine->takeResync());
            rig.clock.advance(100);
        }
        // The resyncs came at 0, 100 and 200 ms and the loop left the clock at 300, so this makes
        // 700. That is exactly 500 after the last one and still too early; 701 is enough.
        rig.clock.advance(400); // 500 ms after the third
        EXPECT_FALSE(rig.engine->takeResync());
        rig.clock.advance(1);
        EXPECT_TRUE(rig.engine->takeResync());
        EXPECT_FALSE(rig.engine->takeResync());
    }
}

TEST(MidiProcessing, TheResyncIgnoreEndsWithTheSceneRequestThatSetIt)
{
    struct Case
    {
        const char* what;
        Fault fault; // on the scene request's answers
        int skip;
        // Milliseconds the scene request needs to settle; 0 where the turns before it already do
        // that.
        uint32_t waitAfter;
    };
    const Case cases[] = {
        {"the scene change timed out", Fault::silent, 0, 3001},
        {"the scene change was refused", Fault::refuse, 0, 0},
        {"done, and its resync was lost", Fault::drop, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        // With a skip of 1, the answer to the request itself gets through and the resync after it
        // is the one lost.
        rig.unit.addFault({c.fault, SYSEX_SET_SCENE, c.skip, 1});
        rig.engine->ignoreNextResync();
        auto scene = rig.request(SYSEX_SET_SCENE, {3});
        rig.engine->submitTransaction(scene.get());
        rig.turn(2);
        rig.clock.advance(c.waitAfter);
        rig.turn();
        // By now the ignore must be over, even in the last row, where the change succeeded and no
        // resync came to use it up. Otherwise it would swallow the panel change below.
        rig.clock.advance(1001);
        rig.turn();
        EXPECT_NE(effectiveState(scene), SysExTransaction::pending);
        rig.unit.selectSceneFromPanel(4);
        rig.turn();
        EXPECT_TRUE(rig.engine->takeResync());
    }
}

// --- Pause -------------------------------------------------------------------

TEST(MidiProcessing, PauseCancelsTheQueueAndLetsTheOneInFlightFinish)
{
    EngineRig rig;
    rig.unit.addFault({Fault::delay, SYSEX_CPU_LOAD, 0, 1, 1.0, 100});
    auto inFlight = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(inFlight.get());
    rig.turn();
    // The vector may move its elements as it grows, but the transactions stay where they are on
    // the heap, so the pointers given to the engine remain valid.
    std::vector<std::unique_ptr<SysExTransaction>> queued;
    for (int i = 0; i < 5; ++i)
    {
        queued.push_back(rig.request(SYSEX_GET_FLAGS));
        rig.engine->submitTransaction(queued.back().get());
    }

    rig.engine->setPaused(true);
    // No turn has run since the pause, so the queue is cancelled within setPaused() itself.
    for (auto& t : queued)
        EXPECT_EQ(effectiveState(t), SysExTransaction::cancelled);
    EXPECT_EQ(rig.engine->getQueuedCount(), 0);

    auto whilePaused = rig.request(SYSEX_GET_FLAGS);
    // Submitting during a pause is allowed: the request is neither cancelled nor sent, but waits
    // for the pause to end.
    rig.engine->submitTransaction(whilePaused.get());
    rig.clock.advance(100);
    rig.unit.pump();
    rig.turn(3);
    EXPECT_EQ(effectiveState(inFlight), SysExTransaction::complete);
    EXPECT_EQ(effectiveState(whilePaused), SysExTransaction::pending);
    // Covers the five cancelled requests too; none of them reached the unit.
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_GET_FLAGS), 0);

    rig.engine->setPaused(false);
    rig.turn(2);
    EXPECT_EQ(effectiveState(whilePaused), SysExTransaction::complete);
}

// --- Ports -------------------------------------------------------------------

TEST(MidiProcessing, UnpluggedUnitClearsPresenceAndIsReopenedWhenBack)
{
    EngineRig rig;
    ASSERT_TRUE(rig.engine->isInputPresent() && rig.engine->isOutputPresent());

    rig.link->unplug();
    // The port check works from the stored lists, so these are brought up to date before the clock
    // lets it run.
    rig.engine->refreshPortLists();
    rig.clock.advance(1001);
    rig.turn();
    EXPECT_FALSE(rig.engine->isInputPresent());
    EXPECT_FALSE(rig.engine->isOutputPresent());

    rig.link->plugIn();
    rig.engine->refreshPortLists();
    rig.clock.advance(1001);
    rig.turn(); // reopens by the remembered names
    // The check that reopens the ports does not yet report them as present; the one a second later
    // does. Code that waits for presence must allow for both.
    EXPECT_FALSE(rig.engine->isOutputPresent());
    rig.clock.advance(1001);
    rig.turn();
    EXPECT_TRUE(rig.engine->isInputPresent());
    EXPECT_TRUE(rig.engine->isOutputPresent());

    auto t = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(t.get());
    rig.turn(2);
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, ACableGlitchShorterThanAListRefreshIsHealed)
{
    EngineRig rig;
    rig.link->unplug();
    rig.link->plugIn(); // back under its name, with a new identifier
    // The refreshed list shows the same name as before the glitch, so the name alone cannot reveal
    // that the open ports are dead.
    rig.engine->refreshPortLists();
    rig.clock.advance(1001);
    rig.turn(); // the dead ports are reopened on the device that came back
    rig.clock.advance(1001);
    rig.turn();
    EXPECT_TRUE(rig.engine->isInputPresent());
    EXPECT_TRUE(rig.engine->isOutputPresent());

    auto t = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(t.get());
    rig.turn(2);
    EXPECT_EQ(effectiveState(t), SysExTransaction::complete);
}

TEST(MidiProcessing, StartingNeedsAnOpenPort)
{
    EngineRig rig;
    rig.engine->getPortSet().closeInput();
    rig.engine->getPortSet().closeOutput();
    // Starting is refused outright, and no thread is left running without a port.
    EXPECT_FALSE(rig.engine->startWithOpenPorts());
    EXPECT_FALSE(rig.engine->isEngineRunning());
    EXPECT_FALSE(rig.engine->isConnected());
}

// --- The real engine thread --------------------------------------------------

namespace
{
// Waits in real time, but never long: the engine turns every millisecond.
bool waitFor(const std::function<bool()>& condition, int limitMs = 5000)
{
    const auto until = juce::Time::getMillisecondCounter() + (uint32_t) limitMs;
    // The condition is tried before the limit is looked at, so one that already holds returns at
    // once. The time here is real and does not depend on the rig's fake clock.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep(1);
    }
    return true;
}
} // namespace

TEST(MidiProcessingThread, ConnectsAndExchangesWithTheUnitOnItsOwnThread)
{
    EngineRig rig;
    ASSERT_TRUE(rig.engine->startWithOpenPorts());
    EXPECT_TRUE(rig.engine->isConnected());

    std::vector<std::unique_ptr<SysExTransaction>> ts;
    ts.push_back(rig.request(SYSEX_QUERY_VERSION));
    ts.push_back(rig.request(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, 128));
    ts.push_back(rig.request(SYSEX_PATCHNUM));
    ts.push_back(rig.request(SYSEX_QUERY_STATES, {}, 2));
    // Submission order matters, since the wait below looks only at the last one.
    for (auto& t : ts)
        rig.engine->submitTransaction(t.get());
    rig.unit.sendTempoBeat(); // from the test thread, while the engine runs

    // Requests are sent one at a time and in order, so once the last has settled the others have
    // too.
    ASSERT_TRUE(waitFor([&ts] { return ts.back()->getEffectiveState() != SysExTransaction::pending; }));
    for (auto& t : ts)
    {
        EXPECT_EQ(t->getEffectiveState(), SysExTransaction::complete);
        EXPECT_EQ((uint64_t) t->getNumReplies(), t->getExpectedCount());
    }
    EXPECT_TRUE(waitFor([&rig] { return rig.engine->takeTempoBeat(); }));
    EXPECT_TRUE(rig.engine->takeMidiOutActivity());
    EXPECT_TRUE(rig.engine->takeMidiInActivity());

    // Stops the thread before the transactions and the rig go out of scope.
    rig.engine->stopEngine();
    EXPECT_FALSE(rig.engine->isConnected());
}

TEST(MidiProcessingThread, AnIdleEngineWakesAsSoonAsTheUnitSpeaks)
{
    // Idle, the engine sleeps until its next port check (a second away);
    // what the unit sends must not wait for that.
    EngineRig rig;
    ASSERT_TRUE(rig.engine->startWithOpenPorts());
    // Gives the thread real time to run out of work and fall asleep.
    juce::Thread::sleep(20);
    rig.unit.sendTempoBeat();
    // The limit of 200 ms is far below the one second to the next port check, so only a wake-up by
    // the message itself can meet it.
    EXPECT_TRUE(waitFor([&rig] { return rig.engine->takeTempoBeat(); }, 200));
    rig.engine->stopEngine();
}

TEST(MidiProcessingThread, TimesOutByTheReplacedClock)
{
    EngineRig rig;
    rig.unit.addFault({Fault::silent});
    ASSERT_TRUE(rig.engine->startWithOpenPorts());
    auto t = rig.request(SYSEX_CPU_LOAD);
    rig.engine->submitTransaction(t.get());
    // The clock may move only after the request has gone out. Moved earlier, it could give the
    // send a later time stamp and upset the count to 3000.
    ASSERT_TRUE(waitFor([&rig] { return rig.unit.getReceivedCount(SYSEX_CPU_LOAD) == 1; }));
    rig.clock.advance(3000);
    // Real time for the running engine to make the mistake, if it were to time out at exactly 3000
    // ms.
    juce::Thread::sleep(20);
    EXPECT_EQ(t->getEffectiveState(), SysExTransaction::pending);
    rig.clock.advance(1);
    EXPECT_TRUE(waitFor([&t] { return t->getEffectiveState() == SysExTransaction::timedOut; }));
    rig.engine->stopEngine();
}

TEST(MidiProcessingThread, PausingFromAnotherThreadIsSafe)
{
    EngineRig rig;
    ASSERT_TRUE(rig.engine->startWithOpenPorts());
    std::vector<std::unique_ptr<SysExTransaction>> ts;
    // The 50 requests keep the queue filled, so that the pause falls while the engine is still
    // working through it.
    for (int i = 0; i < 50; ++i)
        ts.push_back(rig.request(i % 2 == 0 ? SYSEX_CPU_LOAD : SYSEX_GET_FLAGS));
    for (auto& t : ts)
        rig.engine->submitTransaction(t.get());
    rig.engine->setPaused(true);
    // Everything ends up settled: sent and answered, or cancelled.
    ASSERT_TRUE(waitFor(
        [&ts]
        {
            for (auto& t : ts)
                if (t->getEffectiveState() == SysExTransaction::pending)
                    return false;
            return true;
        }));
    // How many end up in each state depends on thread timing, so either is accepted. A time-out is
    // not, and cannot be blamed on slowness, because the fake clock stands still.
    for (auto& t : ts)
        EXPECT_TRUE(t->getEffectiveState() == SysExTransaction::complete ||
                    t->getEffectiveState() == SysExTransaction::cancelled);
    rig.engine->stopEngine();
}

TEST(MidiProcessing, SingletonIsMadeOnceAndNotAgainAfterDeletion)
{
    auto* engine = MidiProcessing::getInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(MidiProcessing::getInstance(), engine);
    // Asking for the instance creates the engine but does not start its thread.
    EXPECT_FALSE(engine->isEngineRunning());
    MidiProcessing::deleteInstance();
    // Once deleted, the instance stays null for later calls, so callers that may run during
    // shutdown have to check for it.
    EXPECT_EQ(MidiProcessing::getInstance(), nullptr);
}
