/*
 * Checks the main content at its 1024 by 647 design size: which overlays count as open, what
 * closing them together sets off, and how its bubble and progress bar behave. The tests reach
 * overlays by OverlayId through the content's host. An overlay's report waits until
 * deliverPendingReport hands it over, so the tests call that themselves instead of running a
 * message loop. The last test wires in the PresetManager singleton, which outlives the content and
 * must let go of it.
 */
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/Kr5ContentComponent.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "midi/MidiProcessing.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// One row of the table below: the name only labels a failure, the id is what find() looks up.
struct OverlayCase
{
    const char* name;
    OverlayId id;
};

// Every overlay that holds the editor still.
const OverlayCase overlays[] = {
    {"preset list", OverlayId::presetList},
    {"modifier editor", OverlayId::modifierEditor},
    {"preferences", OverlayId::preferences},
    {"tuner", OverlayId::tuner},
    {"block-library name prompt", OverlayId::blockLibraryName},
    {"Manage view", OverlayId::bankManager},
    {"sequencer", OverlayId::sequencer},
    {"file browser", OverlayId::browserChooser},
};
} // namespace

TEST(Kr5ContentComponent, EachOverlayCountsAsVisibleAndClosingAllHidesIt)
{
    for (const auto& c : overlays)
    {
        SCOPED_TRACE(c.name);
        // A fresh content for each row, so an overlay left open by one case cannot count in the
        // next.
        Kr5ContentComponent content(nullptr, 1024, 647);
        EXPECT_FALSE(content.isAnyOverlayVisible());
        auto* overlay = content.getOverlays().find(c.id);
        ASSERT_NE(overlay, nullptr);
        overlay->setVisible(true);
        EXPECT_TRUE(content.isAnyOverlayVisible());
        content.closeAllOverlays();
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_FALSE(content.isAnyOverlayVisible());
    }
}

TEST(Kr5ContentComponent, ThePausedOverlayIsNotAnOverlayToCloseOrToCount)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    content.getOverlays().get<PausedCommContent>(OverlayId::pausedComm)->setVisible(true);
    EXPECT_FALSE(content.isAnyOverlayVisible());
    content.closeAllOverlays();
    EXPECT_TRUE(content.getOverlays().get<PausedCommContent>(OverlayId::pausedComm)->isVisible());
}

TEST(Kr5ContentComponent, ClosingAllOverlaysUsesEachOnesOwnClose)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* list = host.get<PresetListContent>(OverlayId::presetList);
    auto* tuner = host.get<TunerContent>(OverlayId::tuner);
    auto* modifier = host.get<ModifierDlgContent>(OverlayId::modifierEditor);
    auto* prompt = host.get<BlockLibNameDialog>(OverlayId::blockLibraryName);
    const PresetListEntry entry{"A1", "Clean", {}, 0, false, false, juce::Colour(0xffd3d3d3)};
    list->open({}, {&entry}, 0, PresetListContent::choose, true, {});
    tuner->show(1);
    modifier->show(105, 3);
    modifier->setBroadcastOn(true);
    const uint8_t key[16] = {};
    prompt->show(BlockLibNameDialog::saveAs, key, "Lead");
    // Sends out whatever the openings left pending while no callback is set yet, so that
    // everything heard later comes from the closing. The casts give the braced list one element
    // type, which the range-for needs to deduce it.
    for (auto* o : {(Overlay*) tuner, (Overlay*) modifier, (Overlay*) prompt})
        o->deliverPendingReport();

    juce::StringArray heard;
    tuner->getCallbacks().closed = [&] { heard.add("tuner closed"); };
    modifier->getCallbacks().parameterClosed = [&](int16_t b, int16_t p)
    { heard.add("modifier closed " + juce::String(b) + "/" + juce::String(p)); };
    prompt->getCallbacks().closed = [&] { heard.add("prompt cancelled"); };
    // Must stay silent: closing everything counts as cancelling the prompt, so "prompt confirmed"
    // is missing from the expected list.
    prompt->getCallbacks().textEntered = [&](const juce::String&) { heard.add("prompt confirmed"); };

    content.closeAllOverlays();
    for (auto* o : {(Overlay*) tuner, (Overlay*) modifier, (Overlay*) prompt})
        o->deliverPendingReport();

    EXPECT_EQ(list->getNumEntries(), 0) << "the list forgets its entries";
    EXPECT_FALSE(modifier->isBroadcastOn()) << "the live position is no longer followed";
    // Sorted so that the check does not depend on the order in which the overlays close or report.
    heard.sort(false);
    EXPECT_EQ(heard, juce::StringArray({"modifier closed 105/3", "prompt cancelled", "tuner closed"}));
}

TEST(Kr5ContentComponent, ThePauseBubbleShowsOverTheEditor)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    EXPECT_FALSE(content.getBubble().isVisible());
    content.showPauseModeBubble();
    EXPECT_TRUE(content.getBubble().isVisible());
}

TEST(Kr5ContentComponent, TheProgressBarStartsHiddenAtItsDesignPlaceAndZoomsWithTheWindowsContent)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    EXPECT_FALSE(content.getProgressBar().isVisible());
    EXPECT_EQ(content.getProgressBar().getBounds(), juce::Rectangle<int>(128, 623, 768, 20));

    juce::ResizableWindow window("test", juce::Colours::black, false);
    // The window does not own the content, which lives on the stack. With false it fits the
    // content to itself instead of following it, so the size under test has to be set after
    // attaching.
    window.setContentNonOwned(&content, false);
    content.setSize(2048, 1294);
    // 2048 / 1024 and 1294 / 647 are both 2, so 128, 623, 768 and 20 each double.
    EXPECT_EQ(content.getProgressBar().getBounds(), juce::Rectangle<int>(256, 1246, 1536, 40));
    window.clearContentComponent();
}

namespace
{
struct CountingListener : RequestEventListener
{
    void requestEvent(const RequestEvent&) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST(Kr5ContentComponent, TheRequestEngineDrivesItsProgressBarAndNotifiesTheCommandTargetUntilItGoes)
{
    auto* manager = PresetManager::getInstance();
    ASSERT_NE(manager, nullptr);
    // Declared outside the inner block so that it outlives the content and its count can still be
    // read after the content is gone.
    CountingListener commandTarget;
    {
        EditorServices services;
        services.presetManager = manager;
        services.mirror = &manager->getMirrorView();
        Kr5ContentComponent content(nullptr, 1024, 647, nullptr, &commandTarget, nullptr, services);
        auto* overlay = manager->getProgressOverlay();
        ASSERT_NE(overlay, nullptr);
        overlay->setOverlayVisible(true);
        EXPECT_TRUE(content.getProgressBar().isVisible());

        // Posting only queues the notification; deliverNotification hands it on at once and
        // returns true because one was waiting.
        manager->postNotification(8, false, false);
        EXPECT_TRUE(manager->deliverNotification());
        EXPECT_EQ(commandTarget.calls, 1);
    }
    EXPECT_EQ(manager->getProgressOverlay(), nullptr) << "no request touches a deleted bar";
    manager->postNotification(9, false, false);
    // The count staying at 1 shows that the content took the command target off the engine when it
    // was destroyed.
    manager->deliverNotification();
    EXPECT_EQ(commandTarget.calls, 1);

    // The singletons would otherwise carry this test's state into later tests in the same process.
    PresetManager::deleteInstance();
    MidiProcessing::deleteInstance();
    Kr5BlockLibraryManager::deleteInstance();
    Kr5GlobalConfiguration::deleteInstance();
    Kr5EffectManager::deleteInstance();
}
