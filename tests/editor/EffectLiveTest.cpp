#include "TestSupport.h"
#include "editor/EffectEditorContent.h"
#include "ui/PaneTransactionQueue.h"
#include "midi/SysExFunctions.h"
#include "requests/RequestRig.h"
#include "skin/ControlStyles.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint16_t delay1 = 112;
constexpr uint16_t looper = 169;

// A frame as the wire carries it: F0, manufacturer, model, function, payload,
// XOR checksum of everything before it, F7.
std::vector<uint8_t> wireFrame(int function, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes{
        0xF0, 0x00, 0x3E, 0x11, (uint8_t) SimulatedUnit::defaultConfig().model, (uint8_t) function};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    uint8_t sum = 0;
    for (auto b : bytes)
        sum ^= b;
    bytes.push_back(sum & 0x7F);
    bytes.push_back(0xF7);
    return bytes;
}

// The page over the request engine and the simulated unit; the test drives
// the ticks and, after each, the page's own queue as the main window does.
struct LivePage
{
    LivePage()
    {
        page = std::make_unique<EffectEditorContent>();
        page->setPresetManager(rig.manager.get());
    }

    QVSRotaryKnob* addKnob(int16_t parameterId, bool attached)
    {
        auto* knob = new QVSRotaryKnob(KnobStyle(), nullptr);
        knob->setBlockId((int16_t) page->getCurrentBlockId());
        knob->setParameterId(parameterId);
        knob->setModifierAttached(attached);
        page->getView().getWidgets().add(knob);
        return knob;
    }

    void settle()
    {
        rig.tickUntil(
            [this]
            {
                page->processPendingRequests();
                return page->getPendingCount() == 0;
            },
            1000);
    }

    void cache(uint16_t blockId, int16_t paramId, uint16_t value, uint8_t position)
    {
        ParamReply r;
        r.blockId = blockId;
        r.paramId = (uint16_t) paramId;
        r.value = value;
        r.position = position;
        r.text = "t";
        rig.effects.setParameterValue(0, r);
    }

    uint16_t valueOf(uint16_t blockId, int16_t paramId, bool position = false) const
    {
        ParamReply r;
        if (! rig.effects.getParameterValue(blockId, paramId, 0, r))
            return 0xFFFF;
        return position ? r.position : r.value;
    }

    RequestRig rig;
    std::unique_ptr<EffectEditorContent> page;
};
} // namespace

TEST(EffectLive, ModifierAttachedKnobsAreListedToTheUnitAndAnEmptyListStopsIt)
{
    LivePage t;
    t.page->getView().setBlockId(delay1);
    t.addKnob(5, true);
    t.addKnob(6, false);
    t.addKnob(300, true);
    t.page->updateBroadcastList(false);
    t.settle();

    auto sent = t.rig.sentOf(SYSEX_BROADCAST_KNOB);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], wireFrame(SYSEX_BROADCAST_KNOB, {2, 5, 0, 300 & 0x7F, 300 >> 7}));
    EXPECT_TRUE(t.page->getLiveValues().isBroadcastOn());
    EXPECT_EQ(t.rig.unit.getKnobBroadcastList(), (std::vector<int>{5, 300}));

    // The modifiers come off: one empty list stops the unit, then silence.
    t.page->getView().getWidgets().clear();
    t.page->updateBroadcastList(false);
    t.page->updateBroadcastList(false);
    t.settle();
    sent = t.rig.sentOf(SYSEX_BROADCAST_KNOB);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], wireFrame(SYSEX_BROADCAST_KNOB, {0}));
    EXPECT_FALSE(t.page->getLiveValues().isBroadcastOn());
    EXPECT_TRUE(t.rig.unit.getKnobBroadcastList().empty());

    // stop sends the empty list whatever the page shows.
    t.addKnob(5, true);
    t.page->updateBroadcastList(true);
    EXPECT_EQ(t.rig.sentOf(SYSEX_BROADCAST_KNOB).back(), wireFrame(SYSEX_BROADCAST_KNOB, {0}));
}

TEST(EffectLive, NoMoreThanSixteenKnobsAreListed)
{
    LivePage t;
    for (int16_t id = 1; id <= 20; ++id)
        t.addKnob(id, true);
    t.page->updateBroadcastList(false);
    t.settle();
    const auto sent = t.rig.sentOf(SYSEX_BROADCAST_KNOB);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 8u + 1 + 2 * 16);
    EXPECT_EQ(sent[0][6], 16);
    EXPECT_EQ(sent[0][7 + 2 * 15], 16) << "the first sixteen in page order";
}

TEST(EffectLive, WithoutPortsOnlyTheFlagsChange)
{
    LivePage t;
    t.rig.engine->stopEngine();
    t.page->setLooperStatusReporting(true);
    KnobBroadcast list;
    list.count = 1;
    t.page->setBroadcastParameters(&list);
    EXPECT_TRUE(t.page->getLiveValues().isLooperReporting());
    EXPECT_TRUE(t.page->getLiveValues().isBroadcastOn());
    EXPECT_EQ(t.page->getPendingCount(), 0u);
}

TEST(EffectLive, LooperReportsAreAskedForOnEachSelectionAndStoppedOnce)
{
    LivePage t;
    t.page->setLooperStatusReporting(true);
    t.page->setLooperStatusReporting(true);
    t.page->setLooperStatusReporting(false);
    t.settle();
    const auto sent = t.rig.sentOf(SYSEX_LOOPER_STATE);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], wireFrame(SYSEX_LOOPER_STATE, {1}));
    EXPECT_EQ(sent[1], wireFrame(SYSEX_LOOPER_STATE, {1}));
    EXPECT_EQ(sent[2], wireFrame(SYSEX_LOOPER_STATE, {0}));
    EXPECT_FALSE(t.rig.unit.isLooperReporting());
    EXPECT_FALSE(t.page->getLiveValues().isLooperReporting());
}

TEST(EffectLive, ALooperStateSetsTheLooperParametersBitByBit)
{
    LivePage t;
    // Record and reverse running, three quarters through the loop.
    EXPECT_FALSE(t.rig.unit.setLooperTransport(0x11, 96)) << "nothing is reported before the editor asks";
    t.page->setLooperStatusReporting(true);
    t.settle();

    const struct
    {
        int16_t param;
        uint16_t value;
    } expected[] = {{16, 1}, {17, 0}, {18, 0}, {19, 0}, {21, 16}, {22, 0}, {20, 0}, {(int16_t) 0xF000, 96}};
    for (const auto& e : expected)
        EXPECT_EQ(t.valueOf(looper, e.param), e.value) << e.param;
    auto* store = t.rig.effects.findValueStore(looper);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->staleSets[0], 1) << "a store made by the report is read again later";

    // Later states come on their own while the report is on. (The engine
    // keeps the answer as the newest state too; the window passes it on.)
    LooperState state;
    t.rig.engine->takeLooperState(state);
    ASSERT_TRUE(t.rig.unit.setLooperTransport(0x42, 10));
    t.rig.tickUntil([&] { return t.rig.engine->takeLooperState(state); }, 50);
    t.page->updateLooperState(state);
    EXPECT_EQ(t.valueOf(looper, 17), 2);
    EXPECT_EQ(t.valueOf(looper, 20), 0x40);
    EXPECT_EQ(t.valueOf(looper, 16), 0);
    EXPECT_EQ(t.valueOf(looper, (int16_t) 0xF000), 10);

    // Another block selected: states no longer touch the model.
    t.page->setLooperStatusReporting(false);
    t.page->updateLooperState({0x01, 50});
    EXPECT_EQ(t.valueOf(looper, 16), 0);
}

TEST(EffectLive, AShortLooperReplyIsIgnored)
{
    LivePage t;
    t.rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_LOOPER_STATE});
    t.page->setLooperStatusReporting(true);
    t.rig.tick();
    // Flags only: its checksum must not be read as the position.
    t.rig.inject(wireFrame(SYSEX_LOOPER_STATE, {0x01}));
    t.settle();
    EXPECT_EQ(t.rig.effects.findValueStore(looper), nullptr);
}

TEST(EffectLive, ABroadcastMovesOnlyCachedParametersAndOnlyTheFirstSixteen)
{
    LivePage t;
    t.page->getView().setBlockId(delay1);
    for (int16_t id = 1; id <= 20; ++id)
        t.cache(delay1, id, 7, 1);
    std::vector<std::pair<int, int>> entries;
    for (int id = 1; id <= 20; ++id)
        entries.push_back({id, 100});
    entries.push_back({999, 50}); // unknown to the model
    t.rig.unit.sendKnobBroadcast(entries);
    KnobBroadcast record;
    t.rig.tickUntil([&] { return t.rig.engine->takeKnobBroadcast(record); }, 50);
    ASSERT_EQ(record.count, 16);
    t.page->applyBroadcastValues(record);
    EXPECT_EQ(t.valueOf(delay1, 1, true), 100);
    EXPECT_EQ(t.valueOf(delay1, 16, true), 100);
    EXPECT_EQ(t.valueOf(delay1, 17, true), 1);
    EXPECT_EQ(t.valueOf(delay1, 16), 7) << "a knob without a widget keeps its value";

    KnobBroadcast unknown;
    unknown.count = 1;
    unknown.parameterIds[0] = 999;
    unknown.values[0] = 50;
    t.page->applyBroadcastValues(unknown);
    EXPECT_EQ(t.valueOf(delay1, 999), 0xFFFF) << "nothing is made up for an unknown id";

    // A count beyond the record's room reads no further than its 16 entries.
    KnobBroadcast overfull = record;
    overfull.count = 20;
    t.page->applyBroadcastValues(overfull);
    EXPECT_EQ(t.valueOf(delay1, 17, true), 1);
}

TEST(EffectLive, TheUnitReportsListedKnobsUntilTheListIsEmptied)
{
    LivePage t;
    t.page->getView().setBlockId(delay1);
    t.addKnob(5, true);
    t.page->updateBroadcastList(false);
    t.settle();
    KnobBroadcast record;
    ASSERT_TRUE(t.rig.engine->takeKnobBroadcast(record)) << "the answer, kept as the newest broadcast too";
    EXPECT_TRUE(t.rig.unit.sendListedKnobPositions(64));
    t.rig.tickUntil([&] { return t.rig.engine->takeKnobBroadcast(record); }, 50);
    ASSERT_EQ(record.count, 1);
    EXPECT_EQ(record.parameterIds[0], 5);
    EXPECT_EQ(record.values[0], 64);

    t.page->updateBroadcastList(true);
    t.settle();
    EXPECT_FALSE(t.rig.unit.sendListedKnobPositions(64)) << "stopped: the unit keeps quiet";
}

// Pausing cancels what the engine has not sent; the page retires those like
// any settled message, so the queue keeps moving.
TEST(EffectLive, CancelledMessagesDoNotBlockTheQueue)
{
    LivePage t;
    t.page->setLooperStatusReporting(true);
    t.page->setLooperStatusReporting(false);
    t.rig.engine->setPaused(true);
    t.page->processPendingRequests();
    t.page->processPendingRequests();
    EXPECT_EQ(t.page->getPendingCount(), 0u);

    t.rig.engine->setPaused(false);
    t.page->setLooperStatusReporting(true);
    t.settle();
    EXPECT_EQ(t.page->getPendingCount(), 0u);
    EXPECT_TRUE(t.rig.unit.isLooperReporting());
}

// A page closed while its messages are under way: what the engine has not
// sent is taken back, the one it is sending is freed once it lets go.
TEST(EffectLive, ClosingThePageSettlesItsMessages)
{
    LivePage t;
    const size_t before = PaneTransactionQueue::reapLeftOvers();
    KnobBroadcast list;
    list.count = 1;
    list.parameterIds[0] = 5;
    t.page->setBroadcastParameters(&list);
    t.page->setLooperStatusReporting(true);
    t.rig.turn(); // the first goes out
    t.page.reset();
    EXPECT_EQ(PaneTransactionQueue::reapLeftOvers(), before + 1);

    t.rig.tickUntil([&] { return PaneTransactionQueue::reapLeftOvers() == before; }, 50);
    EXPECT_EQ(PaneTransactionQueue::reapLeftOvers(), before);
    EXPECT_EQ(t.rig.unit.getReceivedCount(SYSEX_BROADCAST_KNOB), 1);
    EXPECT_EQ(t.rig.unit.getReceivedCount(SYSEX_LOOPER_STATE), 0) << "the unsent one never goes out";
}

// Moving one knob can change what others show: their values are asked for in
// one query, and remembered for the refresh when it ends.
TEST(EffectLive, DependentValuesAreQueriedOnceWhileTheQueryRuns)
{
    LivePage t;
    t.page->getView().setBlockId(delay1);
    t.page->queryDependentValues({3, 4});
    t.page->queryDependentValues({7});
    EXPECT_EQ(t.page->getLiveValues().getRefreshIds(), (juce::Array<int16_t>{3, 4, 7}));
    t.rig.tickUntil([&] { return t.rig.ended(requestQueryEffectSubsetParams); }, 200);
    ASSERT_TRUE(t.rig.ended(requestQueryEffectSubsetParams));

    const auto sent = t.rig.sentOf(SYSEX_PARAM_SET);
    ASSERT_EQ(sent.size(), 2u) << "the second call found the query running";
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(sent[i][6] | (sent[i][7] << 7), delay1);
        EXPECT_EQ(sent[i][8], i == 0 ? 3 : 4);
        EXPECT_EQ(sent[i][13], 0) << "read, not written";
    }
}

TEST(EffectLive, ReportedPositionsMapOntoSwitchesAndLists)
{
    EXPECT_EQ(EffectLiveValues::toggleValueAt(62), 0);
    EXPECT_EQ(EffectLiveValues::toggleValueAt(63), 1);
    const struct
    {
        int items;
        uint8_t position;
        uint16_t value;
    } cases[] = {
        {3, 41, 0},      {3, 42, 1},  {3, 127, 2}, // steps of 42; the last step is clamped
        {255, 127, 127}, {255, 0, 0},              // steps below one count as one
        {0, 100, 0},     {1, 127, 0}, {2, 64, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectLiveValues::dropDownValueAt(c.items, c.position), c.value)
            << c.items << " " << (int) c.position;
}
