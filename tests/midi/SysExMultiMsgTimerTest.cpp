/*
 * Drives SysExMultiMsgTimer against a simulated unit and a clock moved by hand, so that transfers
 * run tick by tick without real waiting. A test loads an image of SysEx frames, starts the sender
 * and alternates its timer callback with a turn of the engine: the callback queues a frame, the
 * turn sends it and takes in replies. The checks then read the sender's state and counters and
 * what the unit received. Load has to come before start, and a busy sender ignores both.
 */
#include "EngineRig.h"

#include "midi/SysExFunctions.h"
#include "midi/SysExMultiMsgTimer.h"

#include <gtest/gtest.h>

namespace
{
using Fault = SimulatedUnit::Fault;

// A preset dump of the unit, addressed to the edit buffer: 34 frames.
juce::MemoryBlock editBufferDump(SimulatedUnit& unit, int location)
{
    auto dump = unit.getPresetDump(location);
    auto* bytes = static_cast<uint8_t*>(dump.getData());
    bytes[6] = 0x7F;
    bytes[7] = 0x7F;
    // The two address bytes lie under the checksum, so it is worked out again over bytes 0 to 9
    // after both are changed.
    bytes[10] = sysExChecksum(bytes, 10);
    return dump;
}

struct SenderRig : EngineRig
{
    SenderRig() { sender.setEngine(engine.get()); }

    void load(const juce::MemoryBlock& image, uint8_t model = 10)
    {
        sender.load(static_cast<const uint8_t*>(image.getData()), (int) image.getSize(), model);
    }

    // Ticks the sender and turns the engine, as their timers would.
    void run(int ticks)
    {
        // Stops as soon as the sender is idle, so the tick count is only an upper limit. The clock
        // is not moved here, so timeouts need an explicit advance.
        for (int i = 0; i < ticks && sender.isBusy(); ++i)
        {
            sender.timerCallback();
            turn();
        }
    }

    // A second sender whose first frame waits in the engine, not yet sent.
    std::unique_ptr<SysExMultiMsgTimer> senderWithAFrameQueued()
    {
        auto other = std::make_unique<SysExMultiMsgTimer>();
        other->setEngine(engine.get());
        const auto image = editBufferDump(unit, 2);
        other->load(static_cast<const uint8_t*>(image.getData()), (int) image.getSize(), 10);
        other->start();
        // One tick without a turn leaves the frame in the engine's queue.
        other->timerCallback();
        EXPECT_EQ(engine->getQueuedCount(), 1);
        return other;
    }

    SysExMultiMsgTimer sender;
};
} // namespace

TEST(SysExMultiMsgTimer, SendsAPresetImageOneAcknowledgedFrameAtATime)
{
    SenderRig rig;
    const auto image = editBufferDump(rig.unit, 9);
    rig.load(image);
    EXPECT_EQ(rig.sender.getMessageCount(), 34);

    // Acknowledgements take 10 ms: the next frame waits for each.
    rig.unit.addFault({Fault::delay, -1, 0, -1, 1.0, 10});
    rig.sender.start();
    for (int frame = 1; frame <= 34; ++frame)
    {
        // Twenty ticks are far more than one frame needs, so a sender that did not wait for the
        // acknowledgement would push the count past the frame number.
        rig.run(20);
        EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_PATCH_START) + rig.unit.getReceivedCount(SYSEX_PATCH_DATA) +
                      rig.unit.getReceivedCount(SYSEX_PATCH_END),
                  frame);
        rig.clock.advance(10);
        rig.unit.pump();
    }
    // The acknowledgement of frame 34 arrived after the loop's last run, so the sender needs
    // further ticks to finish.
    rig.run(20);

    EXPECT_EQ(rig.sender.getState(), SysExMultiMsgTimer::complete);
    EXPECT_EQ(rig.sender.getSentCount(), 34);
    // Progress stays just under 1 even when the transfer is complete.
    EXPECT_DOUBLE_EQ(rig.sender.getProgress(), 0.999);
    EXPECT_EQ(rig.unit.getEditBufferName(), rig.unit.getPresetName(9));
}

TEST(SysExMultiMsgTimer, EndsWithTheStateOfWhatStoppedIt)
{
    struct Case
    {
        const char* what;
        std::function<void(SenderRig&)> arrange;
        std::function<void(SenderRig&)> during; // once, after the first frame went out
        int state;
        // Counts frames handed to the engine, whether or not they got out: the pause case expects
        // 2 although its second frame is cancelled in the queue.
        int sent;
        int refusal;
    };
    const Case cases[] = {
        {"the second frame is refused with result 5",
         [](SenderRig& r) {
             r.unit.addFault({Fault::refuse, SYSEX_PATCH_DATA, 0, 1, 1.0, 0, 5});
         },
         nullptr, SysExMultiMsgTimer::refused, 2, 5},
        {"the first frame is never acknowledged", [](SenderRig& r) { r.unit.addFault({Fault::silent}); },
         [](SenderRig& r)
         {
             // The limit is strict: at 3000 ms the sender still waits, and one more millisecond
             // lets the next tick end the transfer as failed.
             r.clock.advance(3000);
             r.run(5);
             EXPECT_TRUE(r.sender.isBusy());
             r.clock.advance(1);
         },
         SysExMultiMsgTimer::failed, 1, 0},
        {"the output goes away between two frames", [](SenderRig& r) { r.link->unplugAfter(1); },
         [](SenderRig& r)
         {
             r.engine->refreshPortLists();
             r.clock.advance(1001);
             r.turn(); // the port check
         },
         SysExMultiMsgTimer::noOutput, 1, 0},
        {"a pause cancels the queued frame",
         [](SenderRig& r) {
             r.unit.addFault({Fault::delay, SYSEX_PATCH_START, 0, 1, 1.0, 50});
         },
         [](SenderRig& r)
         {
             // The first acknowledgement is held for 50 ms, so the sender is still waiting here.
             // Single steps replace run, whose turn would send the second frame before the pause
             // could cancel it.
             r.clock.advance(50);
             r.unit.pump();
             r.turn();                 // the first acknowledgement is filed
             r.sender.timerCallback(); // the second frame is queued
             r.engine->setPaused(true);
         },
         SysExMultiMsgTimer::failed, 2, 0},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SenderRig rig;
        rig.load(editBufferDump(rig.unit, 3));
        c.arrange(rig);
        rig.sender.start();
        rig.run(2); // the first frame is out and, unless a fault says otherwise, acknowledged
        if (c.during)
            c.during(rig);
        rig.run(100);
        EXPECT_EQ(rig.sender.getState(), c.state);
        EXPECT_EQ(rig.sender.getSentCount(), c.sent);
        EXPECT_EQ(rig.sender.getRefusalResult(), c.refusal);
        EXPECT_FALSE(rig.sender.isBusy());
    }
}

TEST(SysExMultiMsgTimer, OnlyARefusalNamingTheFrameSentStopsTheTransfer)
{
    SenderRig rig;
    // Frames the unit answers with data, not with a status.
    juce::MemoryBlock image;
    for (auto function : {SYSEX_CPU_LOAD, SYSEX_QUERY_NAME})
    {
        const auto f = rig.frameOf(function, {});
        image.append(f.data(), f.size());
    }
    rig.load(image);
    rig.sender.start();
    rig.sender.timerCallback();
    rig.turn(); // the CPU query is out
    // This refusal names a function other than the CPU query in flight, so it must be passed over;
    // taking it would end the transfer as refused with result 5.
    rig.inject(rig.frameOf(SYSEX_STATUS_MSG, {SYSEX_PATCH_DATA, 5}));
    rig.run(20);
    EXPECT_EQ(rig.sender.getState(), SysExMultiMsgTimer::complete);
    EXPECT_EQ(rig.sender.getSentCount(), 2);
    EXPECT_EQ(rig.sender.getRefusalResult(), 0);
}

TEST(SysExMultiMsgTimer, ImagesWithoutFramesOrWithJunkInFront)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> prefix;
        bool withPreset;
        int state;
    };
    const Case cases[] = {
        {"junk before the first frame", {0x01, 0x02, 0x03}, true, SysExMultiMsgTimer::complete},
        {"nothing but junk", {0x01, 0x02, 0x03}, false, SysExMultiMsgTimer::failed},
        {"an empty image", {}, false, SysExMultiMsgTimer::failed},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SenderRig rig;
        juce::MemoryBlock image(c.prefix.data(), c.prefix.size());
        if (c.withPreset)
        {
            const auto dump = editBufferDump(rig.unit, 1);
            image.append(dump.getData(), dump.getSize());
        }
        if (image.isEmpty())
        {
            static const uint8_t nothing = 0;
            rig.sender.load(&nothing, 0, 10);
        }
        else
        {
            rig.load(image);
        }
        rig.sender.start();
        rig.run(200);
        EXPECT_EQ(rig.sender.getState(), c.state);
    }
}

TEST(SysExMultiMsgTimer, LoadAndStartAreIgnoredWhileBusyAndStartSendsAgainAfterwards)
{
    SenderRig rig;
    rig.load(editBufferDump(rig.unit, 2));
    rig.sender.start();
    rig.run(3);
    const int sent = rig.sender.getSentCount();
    rig.load(editBufferDump(rig.unit, 4)); // ignored
    rig.sender.start();                    // ignored
    EXPECT_EQ(rig.sender.getSentCount(), sent);
    rig.run(200);
    ASSERT_EQ(rig.sender.getState(), SysExMultiMsgTimer::complete);
    // The name of preset 2, not 4, shows that the second load left the running image alone.
    EXPECT_EQ(rig.unit.getEditBufferName(), rig.unit.getPresetName(2));

    rig.sender.start();
    EXPECT_TRUE(rig.sender.isBusy());
    rig.run(200);
    EXPECT_EQ(rig.sender.getState(), SysExMultiMsgTimer::complete);
    // One end frame per transfer: the second start sent the same image again without a new load.
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_PATCH_END), 2);
}

TEST(SysExMultiMsgTimer, DestroyedWhileItsFrameWaitsInTheEngine)
{
    SenderRig rig;
    auto sender = rig.senderWithAFrameQueued();
    sender.reset();
    // Destroying the sender takes its frame back out of the queue.
    EXPECT_EQ(rig.engine->getQueuedCount(), 0);
    rig.turn(3); // nothing left for the engine to touch
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_PATCH_START), 0);
}

// At the program's end the engine is deleted before the request engine that
// owns the sender: the sender lets its queued frame go without touching the
// engine that is gone.
TEST(SysExMultiMsgTimer, DestroyedAfterTheEngineWhileItsFrameWaitedThere)
{
    SenderRig rig;
    auto sender = rig.senderWithAFrameQueued();
    // The order is the point: the engine goes while it still holds the frame. The rig's own
    // sender, idle here, outlives the engine too and is destroyed at the end of the test.
    rig.engine.reset();
    sender.reset();
    EXPECT_EQ(rig.unit.getReceivedCount(SYSEX_PATCH_START), 0);
}
