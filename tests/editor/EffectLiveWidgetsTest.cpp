// Live values on a built page: the Delay's widgets follow what the unit
// reports while modifiers move them, and the Looper's selection turns its
// reports on and off.

#include "EffectPagesRig.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint16_t delay1 = 112;
constexpr uint16_t looper = 169;
constexpr int16_t delayRatio = 3;
constexpr int16_t delayFeedback = 4;

// Built so that the Delay's definitions are known before the block is selected; the tests look up
// its widgets by name and parameter id right after construction.
struct LiveDelayPage : EffectPagesRig
{
    LiveDelayPage()
    {
        connectUnit();
        takeIdentity();
        learnDefinitions(delay1);
        select(delay1);
    }

    void settle()
    {
        // The page's queue moves only when processPendingRequests is called, so the condition does
        // that on each check and stops the ticking once nothing is pending, or after 1000 ticks.
        tickUntil(
            [this]
            {
                page->processPendingRequests();
                return page->getPendingCount() == 0;
            },
            1000);
    }

    // What the main window does with a broadcast the unit sends on its own.
    void deliverBroadcast(const std::vector<std::pair<int, int>>& entries)
    {
        KnobBroadcast record;
        // Takes away a record the engine may already hold, such as the answer to a knob list, so
        // the wait below ends on the new broadcast and not on an old one.
        engine->takeKnobBroadcast(record);
        unit.sendKnobBroadcast(entries);
        // Reaching the limit of 50 means nothing came. The assertion leaves only this helper, so
        // the values are not applied but the calling test goes on.
        ASSERT_LT(tickUntil([&] { return engine->takeKnobBroadcast(record); }, 50), 50);
        page->applyBroadcastValues(record);
    }

    ParamReply cached(int16_t paramId) const
    {
        // The lookup's result is dropped: for a parameter that is not cached the caller gets a
        // default ParamReply.
        ParamReply r;
        effects.getParameterValue(delay1, paramId, 0, r);
        return r;
    }
};
} // namespace

TEST(EffectLiveSim, ABroadcastMovesKnobsListsAndSwitchesByTheirOwnRules)
{
    LiveDelayPage rig;
    auto* time = dynamic_cast<QVSRotaryKnob*>(rig.widgetNamed("Time"));
    auto* type = dynamic_cast<QVSDropDownEx*>(rig.widgetNamed("Type"));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(type, nullptr);
    ASSERT_GT(type->getItems().size(), 1);

    // A switch for a cached parameter no other widget shows.
    int16_t switched = -1;
    ParamReply any;
    for (int16_t id = 40; id < 80 && switched < 0; ++id)
        if (rig.effects.getParameterValue(delay1, id, 0, any) && rig.page->findWidget(delay1, id) == nullptr)
            switched = id;
    ASSERT_GE(switched, 0);
    auto* toggle = new QVSToggleButton({0, 0, 20, 20}, 0, 0, {}, {});
    rig.page->getView().getWidgets().add(toggle);
    toggle->setBlockId(delay1);
    toggle->setParameterId(switched);

    // Modifiers on the knob and the list: the page asks for both.
    time->setModifierAttached(true);
    type->setModifierAttached(true);
    rig.clearSent();
    rig.page->updateBroadcastList(false);
    rig.settle();
    const auto sent = rig.sentOf(SYSEX_BROADCAST_KNOB);
    ASSERT_EQ(sent.size(), 1u);
    // Six header bytes and the closing checksum and F7 are cut off. What is left is the count,
    // then each id as low and high seven bits, the list before the knob.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 6, sent[0].end() - 2),
              (std::vector<uint8_t>{2, (uint8_t) type->getParameterId(), 0, (uint8_t) time->getParameterId(), 0}));

    const int items = type->getItems().size();
    const uint8_t listPosition = 127;
    // 63 is the lowest position that switches a toggle on; the second broadcast sends 62, the
    // highest that leaves it off.
    rig.deliverBroadcast({{time->getParameterId(), 100}, {type->getParameterId(), listPosition}, {switched, 63}});

    EXPECT_EQ(rig.cached(time->getParameterId()).position, 100);
    EXPECT_NEAR(time->getAngle(),
                time->getMinAngle() +
                    QVSEffectParam::positionToFraction(100) * (time->getMaxAngle() - time->getMinAngle()),
                1e-4f);
    // The list's position is a value, one per equal step of the travel.
    const auto value = EffectLiveValues::dropDownValueAt(items, listPosition);
    // The end of the travel must land on the last item: with 3 items the step is 42, 127 / 42
    // gives 3, and that is clamped to 2.
    EXPECT_EQ(value, items - 1);
    EXPECT_EQ(rig.cached(type->getParameterId()).value, value);
    EXPECT_EQ(type->getValue(), value);
    EXPECT_EQ(rig.cached(switched).value, 1);
    EXPECT_EQ(toggle->getValue(), 1);

    rig.deliverBroadcast({{switched, 62}});
    EXPECT_EQ(rig.cached(switched).value, 0);
    EXPECT_EQ(toggle->getValue(), 0);
}

TEST(EffectLiveSim, AMovedRatioAsksForTheFeedbackShownBesideIt)
{
    LiveDelayPage rig;
    ASSERT_NE(rig.page->findWidget(delay1, delayFeedback), nullptr);
    rig.clearSent();
    rig.deliverBroadcast({{delayRatio, 20}});
    // The id is noted as soon as the broadcast is applied, before the query has run.
    EXPECT_TRUE(rig.page->getLiveValues().getRefreshIds().contains(delayFeedback));
    ASSERT_TRUE(rig.runUntilEnded(requestQueryEffectSubsetParams));
    bool asked = false;
    // Bytes 6 and 8 hold the low seven bits of the block and parameter ids; a 0 in byte 13 marks a
    // read, so a write to the feedback would not count.
    for (const auto& m : rig.sentOf(SYSEX_PARAM_SET))
        asked = asked || (m[6] == (delay1 & 0x7F) && m[8] == delayFeedback && m[13] == 0);
    EXPECT_TRUE(asked);
}

TEST(EffectLiveSim, SelectingTheLooperTurnsItsReportsOnAndAnotherBlockOffOnce)
{
    LiveDelayPage rig;
    rig.clearSent();
    rig.page->gridBlockSelected(looper, false);
    rig.page->gridBlockSelected(looper, false);
    rig.page->gridBlockSelected(delay1, false);
    // Four selections give three messages: the looper is asked again each time, but the stop goes
    // out only while reporting is on, so this repeat sends nothing.
    rig.page->gridBlockSelected(delay1, false);
    rig.settle();
    const auto sent = rig.sentOf(SYSEX_LOOPER_STATE);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][6], 1);
    EXPECT_EQ(sent[1][6], 1);
    EXPECT_EQ(sent[2][6], 0);
    EXPECT_FALSE(rig.unit.isLooperReporting());
}
