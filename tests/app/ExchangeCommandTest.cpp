#include "TargetRig.h"

#include "exchange/MorvikChangeNotice.h"
#include "exchange/MorvikChangeWindow.h"
#include "ui/CommandIds.h"
#include "ui/OverlayHost.h"

#include <gtest/gtest.h>

// The unit is never asked for its system information, so the command opens
// the window on the version alone and hands over an empty record.
TEST(ExchangeCommand, OpensOnceTheVersionIsKnownWithoutSystemInformation)
{
    TargetRig rig;
    auto* window = rig.content.getOverlays().get<MorvikChangeWindow>(OverlayId::exchange);
    ASSERT_NE(window, nullptr);
    auto& mirror = *rig.requests.manager;
    // No exchange host: the command must say so rather than connect.
    rig.settings.exchangeHost = {};
    auto perform = [&]
    {
        juce::ApplicationCommandTarget::InvocationInfo info((juce::CommandID) CommandId::openExchange);
        rig.target->perform(info);
    };

    mirror.firmwareKnown = 0;
    perform();
    EXPECT_FALSE(window->isVisible());

    mirror.firmwareKnown = 1;
    mirror.firmware.model = 10;
    mirror.systemInfo = {};
    mirror.systemInfo.words[3] = 9; // not received: must not leak through
    perform();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getDialog().getFirmwareInfo().model, 10);
    EXPECT_EQ(window->getDialog().getSystemInfo().words[3], 0);
    // With no exchange to ask, the window itself says so instead of showing
    // empty tabs, and no box opens behind it.
    ASSERT_NE(window->getDialog().getNotice(), nullptr);
    EXPECT_TRUE(window->getDialog().getNotice()->isVisible());
    EXPECT_EQ(window->getDialog().getNotice()->getHeadingLabel().getText(), "No exchange server is set up");
    EXPECT_TRUE(rig.dialogs.boxes.empty());
    window->closeButtonPressed();

    mirror.systemInfo.known = 1;
    mirror.systemInfo.words[3] = 4;
    perform();
    EXPECT_EQ(window->getDialog().getSystemInfo().words[3], 4);
    window->closeButtonPressed();
}
