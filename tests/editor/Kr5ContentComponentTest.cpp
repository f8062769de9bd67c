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
struct OverlayCase
{
    const char* name;
    std::function<juce::Component*(Kr5ContentComponent&)> overlay;
};

const OverlayCase overlays[] = {
    {"preset list", [](Kr5ContentComponent& c) -> juce::Component* { return c.getPresetList(); }},
    {"modifier editor", [](Kr5ContentComponent& c) -> juce::Component* { return c.getModifierDlg(); }},
    {"preferences", [](Kr5ContentComponent& c) -> juce::Component* { return c.getPreferences(); }},
    {"tuner", [](Kr5ContentComponent& c) -> juce::Component* { return c.getTuner(); }},
    {"block-library name prompt", [](Kr5ContentComponent& c) -> juce::Component* { return c.getBlockLibNameDialog(); }},
    {"Manage view", [](Kr5ContentComponent& c) -> juce::Component* { return c.getBankManager(); }},
    {"sequencer", [](Kr5ContentComponent& c) -> juce::Component* { return c.getSequencer(); }},
    {"file browser", [](Kr5ContentComponent& c) -> juce::Component* { return c.getBrowserChooser(); }},
};
} // namespace

TEST(Kr5ContentComponent, EachOverlayCountsAsVisibleAndClosingAllHidesIt)
{
    for (const auto& c : overlays)
    {
        SCOPED_TRACE(c.name);
        Kr5ContentComponent content(nullptr, 1024, 647);
        EXPECT_FALSE(content.isAnyOverlayVisible());
        auto* overlay = c.overlay(content);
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
    content.getPausedComm()->setVisible(true);
    EXPECT_FALSE(content.isAnyOverlayVisible());
    content.closeAllOverlays();
    EXPECT_TRUE(content.getPausedComm()->isVisible());
}

TEST(Kr5ContentComponent, ClosingAllOverlaysUsesEachOnesOwnClose)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    const PresetListEntry entry{"A1", "Clean", {}, 0, false, false, juce::Colour(0xffd3d3d3)};
    content.getPresetList()->open(nullptr, {&entry}, 0, PresetListContent::choose, true, {});
    content.getTuner()->show(1);
    content.getModifierDlg()->show(105, 3);
    content.getModifierDlg()->broadcastOn = true;
    const uint8_t key[16] = {};
    content.getBlockLibNameDialog()->show(BlockLibNameDialog::saveAs, key, "Lead");

    content.closeAllOverlays();

    EXPECT_EQ(content.getPresetList()->getNumEntries(), 0) << "the list forgets its entries";
    EXPECT_EQ(content.getTuner()->getState(), TunerContent::closed);
    EXPECT_FALSE(content.getModifierDlg()->broadcastOn) << "the live position is no longer followed";
    EXPECT_EQ(content.getBlockLibNameDialog()->getState(), BlockLibNameDialog::cancelled);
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
    window.setContentNonOwned(&content, false);
    content.setSize(2048, 1294);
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
    CountingListener commandTarget;
    {
        EditorServices services;
        services.presetManager = manager;
        Kr5ContentComponent content(nullptr, 1024, 647, nullptr, &commandTarget, nullptr, services);
        auto* overlay = manager->getProgressOverlay();
        ASSERT_NE(overlay, nullptr);
        overlay->setOverlayVisible(true);
        EXPECT_TRUE(content.getProgressBar().isVisible());

        manager->postNotification(8, false, false);
        EXPECT_TRUE(manager->deliverNotification());
        EXPECT_EQ(commandTarget.calls, 1);
    }
    EXPECT_EQ(manager->getProgressOverlay(), nullptr) << "no request touches a deleted bar";
    manager->postNotification(9, false, false);
    manager->deliverNotification();
    EXPECT_EQ(commandTarget.calls, 1);

    PresetManager::deleteInstance();
    MidiProcessing::deleteInstance();
    Kr5BlockLibraryManager::deleteInstance();
    Kr5GlobalConfiguration::deleteInstance();
    Kr5EffectManager::deleteInstance();
}
