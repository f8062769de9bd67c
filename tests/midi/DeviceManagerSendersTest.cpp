/*
 * Checks the bytes each sender puts into its request and who owns the transaction afterwards. A
 * successful send places one transaction in two queues, the engine's for sending and the mirror's
 * for decoding, and most senders also return it to the caller. A transaction flagged stepOwned
 * must be freed by its holder once the mirror has settled it, while the dispatcher frees the
 * others. The tests let nothing reach a device: they inspect the queues, cancel through a pause
 * and settle by calling processTransactions.
 */
#include "DeviceManagerFixture.h"

#include "midi/MidiProcessing.h"
#include "midi/ShellHooks.h"

#include <functional>

using namespace mirrortest;

namespace
{
// A mirror wired to an engine whose thread never runs, so what the senders
// submit stays in the engine's send queue.
class DeviceManagerSendersTest : public ::testing::Test
{
protected:
    // The mirror holds pointers to the model and the engine, so both are declared before it: they
    // are built first and destroyed last.
    Kr5EffectManager model;
    MidiProcessing engine;
    TestMirror mirror{&engine, &model, nullptr};

    ~DeviceManagerSendersTest() override
    {
        // A pause cancels and releases everything still queued; the mirror
        // then settles each one and frees those no step owns.
        pauseCommunication(engine, false);
        // One transaction is settled per call. The limit of 100 keeps a queue that fails to drain
        // from hanging the teardown.
        for (int i = 0; i < 100 && mirror.getQueuedTransactionCount() > 0; ++i)
            mirror.processTransactions();
        // These are freed only after the queue is drained. The mirror still touches queued
        // transactions and deletes what is left in its queue when it goes, so freeing earlier
        // would lead to use after deletion or a double delete.
        for (auto* t : stepOwned)
            std::unique_ptr<SysExTransaction> owned(t);
    }

    // Remembers only what the test has to free itself, and passes null through so that a test can
    // still assert on a failed send. A transaction without the flag must not be recorded, as the
    // dispatcher deletes it.
    SysExTransaction* keep(SysExTransaction* t)
    {
        if (t != nullptr && t->hasFlag(SysExTransaction::stepOwned))
            stepOwned.push_back(t);
        return t;
    }

    std::vector<SysExTransaction*> stepOwned;
};

Bytes spaces(size_t n)
{
    return Bytes(n, 0x20);
}

Bytes textBytes(const char* s)
{
    Bytes b;
    for (; *s != 0; ++s)
        b.push_back((uint8_t) *s);
    return b;
}
} // namespace

TEST_F(DeviceManagerSendersTest, EachSenderQueuesItsRequestForTheEngineAndTheDispatcher)
{
    // 65535 needs three septets, low one first: 127 + 127 * 128 + 3 * 16384, hence 0x7F, 0x7F, 3
    // in the expected bytes.
    const ParamSetRequest paramSet{112, 17, 65535, 1};
    const XyRecord xy{112, 1, 1};
    // The -1 goes out as its 16-bit pattern, 65535, and so gives the same three bytes as the
    // parameter value above.
    const ModifierChange change{100, 14, 5, -1, 1};
    ModifierRecord record;
    record.blockId = 0x10000 | 112; // only the low 14 bits travel
    // The count takes one byte and a value takes three, low septet first: 300 = 2 * 128 + 44
    // becomes 0x2C, 2, 0.
    record.valueCount = 2;
    record.values[0] = 5;
    record.values[1] = 300;

    struct Case
    {
        const char* what;
        std::function<SysExTransaction*()> send;
        int function;
        Bytes payload;
        uint64_t expected;
    };
    // Names fill a field of 32 characters: 40 are cut to 32, and the 5 of "Clean" are followed by
    // 27 spaces.
    const std::string forty(40, 'n');
    // In the first case the cell 131 is expected as 3, which is 131 - 128, because it has one
    // 7-bit byte after the block id.
    const Case cases[] = {
        {"place", [&] { return mirror.sendPlaceEffect(131, 112); }, SYSEX_PLACE_EFFECT, {0x70, 0, 3}, 1},
        {"defaults", [&] { return mirror.sendSetDefaults(112); }, SYSEX_SET_DEFAULTS, {0x70, 0}, 1},
        {"name", [&] { return mirror.sendSetName("Clean"); }, SYSEX_SET_NAME, textBytes("Clean") + spaces(27), 1},
        {"long name", [&] { return mirror.sendSetName(forty); }, SYSEX_SET_NAME, Bytes(32, 'n'), 1},
        {"dump", [&] { return mirror.sendParamDump(112); }, SYSEX_PARAM_DUMP, {0x70, 0}, 3},
        {"param",
         [&] { return mirror.sendParamSet(&paramSet); },
         SYSEX_PARAM_SET,
         {0x70, 0, 0x11, 0, 0x7F, 0x7F, 3, 1},
         1},
        {"xy", [&] { return mirror.sendXY(&xy); }, SYSEX_XY, {0x70, 0, 1, 1}, 1},
        {"scene", [&] { return mirror.sendSetScene(3); }, SYSEX_SET_SCENE, {3}, 1},
        {"modifier set",
         [&] { return mirror.sendModifierSet(&change); },
         SYSEX_MODIFIER_SET,
         {100, 0, 14, 0, 5, 0, 0x7F, 0x7F, 3, 1},
         1},
        {"modifier",
         [&] { return mirror.sendModifier(&record); },
         SYSEX_MODIFIER,
         {0x70, 0, 2, 5, 0, 0, 0x2C, 2, 0},
         1},
    };
    // The requests must carry the model id in force when they are sent, so it is set before the
    // loop calls a sender. This local also hides the fixture's member of the same name for the
    // rest of the test.
    const ScopedModelId model(kr5MkIIModelId);
    size_t queued = 0;
    // Nothing is processed between the cases, so both queues must grow by exactly one at each
    // send.
    for (const auto& c : cases)
    {
        auto* t = keep(c.send());
        ASSERT_NE(t, nullptr) << c.what;
        ++queued;
        EXPECT_EQ(bytesOf(t->getRequest()), bytesOf(buildSysExMessage(c.function, c.payload, kr5MkIIModelId)))
            << c.what;
        EXPECT_EQ(t->getExpectedCount(), c.expected) << c.what;
        EXPECT_EQ(t->getTimeOut(), transactionTimeOutMs) << c.what;
        EXPECT_EQ(t->getFlags(), (int) SysExTransaction::stepOwned) << c.what;
        EXPECT_TRUE(t->isQueued()) << c.what;
        EXPECT_EQ(mirror.getQueuedTransactionCount(), queued) << c.what;
        EXPECT_EQ((size_t) engine.getQueuedCount(), queued) << c.what;
    }

    // Nobody waits for a broadcast request: it belongs to the dispatcher.
    mirror.sendBroadcastModifier(1, 3);
    EXPECT_EQ(mirror.getQueuedTransactionCount(), queued + 1);
}

TEST_F(DeviceManagerSendersTest, ModifierWithMoreValuesThanARecordHoldsIsNotSent)
{
    ModifierRecord record;
    record.blockId = 112;
    // A record has room for 15 values. The counts on either side of the range, 16 and -1, must be
    // turned down before anything is queued, while 15 itself still goes out.
    record.valueCount = 16;
    EXPECT_EQ(mirror.sendModifier(&record), nullptr);
    record.valueCount = -1;
    EXPECT_EQ(mirror.sendModifier(&record), nullptr);
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
    EXPECT_EQ(engine.getQueuedCount(), 0);

    record.valueCount = 15;
    EXPECT_NE(keep(mirror.sendModifier(&record)), nullptr);
}

TEST_F(DeviceManagerSendersTest, WithoutAnEngineOrAnArgumentNothingIsSent)
{
    TestMirror alone(nullptr, &model, nullptr);
    const ParamSetRequest p{};
    const XyRecord xy{};
    const ModifierChange mc{};
    const ModifierRecord mr{};
    const std::function<SysExTransaction*(DeviceManager&)> senders[] = {
        [](DeviceManager& m) { return m.sendPlaceEffect(0, 100); },
        [](DeviceManager& m) { return m.sendSetDefaults(100); },
        [](DeviceManager& m) { return m.sendSetName("x"); },
        [](DeviceManager& m) { return m.sendParamDump(100); },
        [&](DeviceManager& m) { return m.sendParamSet(&p); },
        [&](DeviceManager& m) { return m.sendXY(&xy); },
        [](DeviceManager& m) { return m.sendSetScene(1); },
        [&](DeviceManager& m) { return m.sendModifierSet(&mc); },
        [&](DeviceManager& m) { return m.sendModifier(&mr); },
    };
    for (const auto& send : senders)
        EXPECT_EQ(send(alone), nullptr);
    // This sender returns nothing, so the queue count is the only sign that it held back.
    alone.sendBroadcastModifier(1, 0);
    EXPECT_EQ(alone.getQueuedTransactionCount(), 0u);

    // The fixture's mirror does have an engine, so here the null argument alone must stop the
    // send.
    EXPECT_EQ(mirror.sendParamSet(nullptr), nullptr);
    EXPECT_EQ(mirror.sendXY(nullptr), nullptr);
    EXPECT_EQ(mirror.sendModifierSet(nullptr), nullptr);
    EXPECT_EQ(mirror.sendModifier(nullptr), nullptr);
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
}

TEST_F(DeviceManagerSendersTest, PauseOnlyWhileNoRequestHasBegunAndTheQueueDrainsAfterIt)
{
    auto* first = keep(mirror.sendParamDump(112));
    auto* second = keep(mirror.sendSetDefaults(112));
    mirror.sendBroadcastModifier(1, 0);

    // Called with true, the pause gives way to the waiting requests: it returns false and cancels
    // nothing. Called with false below, it empties the engine's queue and marks the requests
    // cancelled.
    EXPECT_FALSE(pauseCommunication(engine, true));
    EXPECT_EQ(engine.getQueuedCount(), 3);
    mirror.processTransactions();
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 3u) << "still pending";

    EXPECT_TRUE(pauseCommunication(engine, false));
    EXPECT_EQ(engine.getQueuedCount(), 0);
    EXPECT_EQ(first->getEffectiveState(), SysExTransaction::cancelled);
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 3u) << "the mirror keeps them until it settles them";

    // Settled one per call, so nothing waits behind a cancelled head for good.
    mirror.processTransactions();
    EXPECT_TRUE(first->hasFlag(SysExTransaction::decoded));
    mirror.processTransactions();
    EXPECT_TRUE(second->hasFlag(SysExTransaction::decoded));
    // The third transaction is the broadcast one, which the dispatcher deletes as it settles it,
    // so only the count can be checked and not a flag.
    mirror.processTransactions();
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
}
