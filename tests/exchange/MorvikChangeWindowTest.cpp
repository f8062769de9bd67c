#include "exchange/MorvikChangeWindow.h"
#include "model/GlobalConfiguration.h"

#include <gtest/gtest.h>

TEST(MorvikChangeWindow, TheUnitsIdentityActivatesTheExchangeAndClosingPutsTheTransfersBack)
{
    GlobalConfiguration settings{juce::File::getSpecialLocation(juce::File::tempDirectory)};
    MorvikChangeWindow window(&settings);
    auto& dialog = window.getDialog();
    EXPECT_FALSE(dialog.isVisible());
    // Hidden, it has no native window (whose repaint timer would run idle).
    EXPECT_FALSE(window.isOnDesktop());

    FirmwareInfo firmware;
    firmware.major = 5;
    firmware.model = 10;
    SystemInfo system;
    system.known = 1;
    dialog.setDeviceInfo(firmware, system, 1);
    window.setVisible(true);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(dialog.getFirmwareInfo().model, 10);
    EXPECT_EQ(dialog.getDisplayOffset(), 1);

    dialog.presetAuditionPending = true;
    dialog.showEasySetup = false;
    window.connected = true;
    window.closeButtonPressed();
    EXPECT_FALSE(dialog.isTransferPending());
    EXPECT_TRUE(dialog.showEasySetup);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_TRUE(settings.morvikChangeWindowState.isNotEmpty());
}
