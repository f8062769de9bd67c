/*
 * Checks the effect page by itself and inside the main content: stepping through tabs, the queue
 * of knob broadcasts, and the disabling and clearing of controls. Tabs and widgets are put
 * straight into the page's view, so no skin layout is needed. Broadcast messages go from the
 * page's pending list through a ticking request rig to the recorded bytes.
 */
#include "TestSupport.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "dialogs/PresetListContent.h"
#include "midi/SysExFunctions.h"
#include "requests/RequestRig.h"

#include <gtest/gtest.h>

namespace
{
// Tabs with an index below hiddenFrom are visible: addTabs(page, 4, 3) shows 0 to 2 and hides 3.
void addTabs(EffectEditorContent& page, int count, int hiddenFrom)
{
    for (int i = 0; i < count; ++i)
    {
        auto* tab = page.getView().getTabs().add(new juce::ToggleButton("Page " + juce::String(i + 1)));
        page.addChildComponent(tab);
        tab->setVisible(i < hiddenFrom);
    }
}
} // namespace

TEST(EffectEditorContent, PageStepsWrapRoundTheVisibleTabs)
{
    EffectEditorContent page;
    page.selectPageRelative(true);
    EXPECT_EQ(page.getView().getPageIndex(), 0) << "no tab shown: nothing happens";

    addTabs(page, 4, 3); // the fourth page does not apply to this block
    page.selectPageRelative(true);
    page.selectPageRelative(true);
    // Two steps from page 0 give 2, the last visible tab, so the next step has to wrap.
    EXPECT_EQ(page.getView().getPageIndex(), 2);
    EXPECT_TRUE(page.getView().getTabs()[2]->getToggleState());
    page.selectPageRelative(true);
    EXPECT_EQ(page.getView().getPageIndex(), 0) << "from the last visible tab to the first";
    EXPECT_EQ(page.getView().getPreviousPageIndex(), 2);
    page.selectPageRelative(false);
    EXPECT_EQ(page.getView().getPageIndex(), 2) << "from the first back to the last visible";
    EXPECT_FALSE(page.getView().getTabs()[0]->getToggleState());
}

TEST(EffectEditorContent, PageStepsWaitWhileAnOverlayShows)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    addTabs(*page, 3, 3);
    // A visible overlay makes the step do nothing; once it is hidden, the same call moves from 0
    // to 1.
    content.getOverlays().get<PresetListContent>(OverlayId::presetList)->setVisible(true);
    page->selectPageRelative(true);
    EXPECT_EQ(page->getView().getPageIndex(), 0);
    content.getOverlays().get<PresetListContent>(OverlayId::presetList)->setVisible(false);
    page->selectPageRelative(true);
    EXPECT_EQ(page->getView().getPageIndex(), 1);
}

TEST(EffectEditorContent, AnEmptyBroadcastListTellsTheUnitToStopAndItsAnswerIsRetired)
{
    RequestRig rig;
    EffectEditorContent page;
    page.setPresetManager(rig.manager.get());

    KnobBroadcast list;
    list.count = 2;
    list.parameterIds[0] = 3;
    list.parameterIds[1] = 200;
    page.setBroadcastParameters(&list);
    EXPECT_TRUE(page.getLiveValues().isBroadcastOn());
    // A default list has a count of 0, which reaches the unit as the single byte 0.
    const KnobBroadcast stop;
    page.setBroadcastParameters(&stop);
    EXPECT_FALSE(page.getLiveValues().isBroadcastOn());
    EXPECT_EQ(page.getPendingCount(), 2u);

    // The page hands over its queue from within the ticks; the bound of 1000 keeps a stuck queue
    // from hanging the test.
    rig.tickUntil(
        [&]
        {
            page.processPendingRequests();
            return page.getPendingCount() == 0;
        },
        1000);
    EXPECT_EQ(page.getPendingCount(), 0u);

    const auto sent = rig.sentOf(SYSEX_BROADCAST_KNOB);
    ASSERT_EQ(sent.size(), 2u);
    // Six leading and two closing bytes are cut off. What remains is the count, then each id in
    // two 7-bit halves, low half first: 200 becomes 72 and 1.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 6, sent[0].end() - 2),
              (std::vector<uint8_t>{2, 3, 0, 200 & 0x7F, 200 >> 7}));
    EXPECT_EQ(std::vector<uint8_t>(sent[1].begin() + 6, sent[1].end() - 2), std::vector<uint8_t>{0});
}

TEST(EffectEditorContent, DisablingLeavesTheLabelsOfThePageAlone)
{
    EffectEditorContent page;
    addTabs(page, 2, 2);
    auto* knob = page.getView().getWidgets().add(new juce::Slider());
    auto* caption = page.getView().getWidgets().add(new juce::Label());
    page.setControlsEnabled(false);
    EXPECT_FALSE(knob->isEnabled());
    EXPECT_FALSE(page.getView().getTabs()[1]->isEnabled());
    // Captions are passed over, so their text is not drawn as disabled.
    EXPECT_TRUE(caption->isEnabled());
    page.clearControls();
    EXPECT_TRUE(page.getView().getWidgets().isEmpty());
}
