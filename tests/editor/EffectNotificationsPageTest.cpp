// The end codes that rebuild or refresh a built page: the Delay page from
// the built-in layouts over the simulated unit, every code the request engine
// delivers handed to the page.

#include "EffectPagesRig.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
struct DelayPage : EffectPagesRig
{
    DelayPage()
    {
        connectUnit();
        takeIdentity();
        // Set before the block is queried, since the page builds itself from the end event of that
        // query and has to receive it.
        onDelivery = [this](const DeliveredNotification& d) { page->requestEvent(d.event); };
        juce::Array<uint16_t> delays;
        collectBlockIdsOfType(BLOCKTYPE_DELAY, delays);
        delay = delays[0];
        learnDefinitions(delay);
        page->gridBlockSelected((int16_t) delay, false);
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(runUntilEnded(requestQueryEffectAllParams));
    }

    // Counts over all codes recorded so far, so a test can wait for the first end of a request and
    // then for the second.
    int endsOf(RequestId id) const
    {
        int n = 0;
        for (auto c : codes())
            n += c == endCodeOf(id) ? 1 : 0;
        return n;
    }

    uint16_t delay = 0;
};
} // namespace

TEST(EffectNotificationsPage, AllParamsBuildThePageAndFillTheTypeList)
{
    DelayPage rig;
    auto& page = *rig.page;
    EXPECT_TRUE(page.getView().isPageShown());
    EXPECT_FALSE(page.getView().getWidgets().isEmpty());
    ASSERT_NE(page.getView().getTypeDropDown(), nullptr);
    const int selector = findParamOfType(TypeParamTable, BLOCKTYPE_DELAY);
    const auto labels = rig.effects.getParameterDefinition(rig.delay, selector)->valueLabels;
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(page.getView().getTypeDropDown()->getItems().size(), labels.size());
    // Compared with the unit's own value, so the selection is shown to come from the query and not
    // from a default of the list.
    const auto unitType = rig.unit.getParamValue(rig.delay, selector);
    EXPECT_EQ(page.getView().getTypeDropDown()->getValue(), unitType) << "the unit's type selected";
}

TEST(EffectNotificationsPage, ChangingTheDelayTypeRebuildsKeepsTheHighlightAndRereadsTheBlock)
{
    DelayPage rig;
    auto& page = *rig.page;
    auto* type = page.findWidget((int16_t) rig.delay, 1);
    ASSERT_NE(type, nullptr);
    auto* other = dynamic_cast<juce::Component*>(page.findWidget((int16_t) rig.delay, 2));
    // The highlight starts on parameter 2, so finding it on the type afterwards shows that the
    // rebuild moved it.
    page.setHighlightedWidget(other);
    const auto before = page.getView().getWidgets().size();

    // The reply is filled in by hand and must be complete before the end event is passed to the
    // page; no tick runs, so the unit takes no part in this change.
    rig.manager->lastParamReply.blockId = rig.delay;
    rig.manager->lastParamReply.paramId = 1;
    rig.manager->lastParamReply.value = 1;
    page.requestEvent({requestSetParam, RequestPhase::end});

    // Looked up again, because the pointer found earlier belongs to the page as it was before the
    // rebuild.
    auto* rebuilt = page.findWidget((int16_t) rig.delay, 1);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(page.getHighlightedWidget(), dynamic_cast<juce::Component*>(rebuilt)) << "the highlight on the type";
    EXPECT_EQ(page.getView().getWidgets().size(), before);
    // Still active because nothing has ticked since the event. The stale mark checked below
    // belongs to the value set the block currently uses.
    const auto& query = rig.manager->getRequest(requestQueryEffectAllParams);
    ASSERT_TRUE(query.active) << "the block re-read";
    EXPECT_EQ(query.blockId, (int16_t) rig.delay);
    EXPECT_FALSE(query.steps.contains(stepEffectEdit));
    EXPECT_EQ(rig.effects.findValueStore(rig.delay)->staleSets[rig.manager->getValueSetOf(rig.delay)], 1);
}

TEST(EffectNotificationsPage, AKnobTurnedTwiceKeepsItsNewestPositionUntilThatValueIsSent)
{
    DelayPage rig;
    auto& page = *rig.page;
    QVSRotaryKnob* knob = nullptr;
    // The null check keeps the first enabled knob while the loop runs on over the rest.
    for (auto* w : page.getView().getWidgets())
        if (auto* k = dynamic_cast<QVSRotaryKnob*>(w); k != nullptr && knob == nullptr && k->isEnabled())
            knob = k;
    ASSERT_NE(knob, nullptr);
    const auto param = knob->getParameterId();

    knob->setPosition(0.25f, {});
    page.sendParameterChange(knob);
    const auto first = knob->getValue();
    knob->setPosition(0.75f, {});
    page.sendParameterChange(knob);
    const auto newest = knob->getValue();
    // With equal values the checks below could not tell whether the first answer had moved the
    // knob back.
    ASSERT_NE(first, newest);
    EXPECT_EQ(page.getTraffic().firstParked().parameterId, param) << "the second waits";

    // Stops between the two answers: the first value has been confirmed and the parked one has
    // not, which is when an older answer could overwrite the newer position.
    rig.tickUntil([&] { return rig.endsOf(requestSetParam) == 1; }, 500);
    EXPECT_EQ(knob->getValue(), newest) << "the first answer moved only the text";
    rig.tickUntil([&] { return rig.endsOf(requestSetParam) == 2; }, 500);
    // After the second end the unit holds the parked value too, so the last turn was not lost.
    EXPECT_EQ(rig.unit.getParamValue(rig.delay, param), newest);
}
