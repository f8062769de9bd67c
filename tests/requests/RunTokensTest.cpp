/*
 * Checks two rules of the request manager against the simulated unit. The first test lets one run
 * finish and makes another stop without its answer, then compares the recorded notifications, in
 * order, with the tokens that start returned. The second walks one manager through a table of
 * holds and releases, where each row builds on the state the rows before it left.
 */
#include "RequestRig.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

// Two callers share the unqueued location writer: each must hear only the
// end of the run it started, and neither may lift the other's suppression.

TEST(RunTokens, EachRunCarriesItsOwnTokenIntoItsBeginEndAndTimeOut)
{
    RequestRig rig;
    rig.connect();
    const juce::String name("First");
    const auto first = rig.manager->start(ManagePresetArgs{5, {}, name});
    ASSERT_NE(first, 0u);
    // A refused start returns 0, which is why the token of a started run must differ from 0.
    EXPECT_EQ(rig.manager->start(ManagePresetArgs{6, {}, name}), 0u) << "refused while the first runs";
    EXPECT_EQ(rig.manager->start(ManagePresetArgs{-1, {}, name}), 0u) << "no location";
    rig.tickUntil([&] { return rig.ended(requestManagePreset); });

    const auto second = rig.manager->start(ManagePresetArgs{6, {}, name});
    EXPECT_NE(second, first);
    // The unit keeps silent on the save message, so this run closes with the phase stopped instead
    // of end.
    rig.unit.addFault({SimulatedUnit::Fault::silent, SYSEX_SAVE_PATCH});
    rig.tickUntil([&] { return ! rig.manager->isRequestActive(requestManagePreset); });
    rig.tickUntil([&] { return rig.manager->isIdle(); }, 100);

    std::vector<std::pair<RequestPhase, uint32_t>> heard;
    for (const auto& d : rig.notifications)
        if (d.event.request == requestManagePreset)
            heard.push_back({d.event.phase, d.event.run});
    // Four starts were tried but only two runs appear: the refused ones leave no notification.
    const std::vector<std::pair<RequestPhase, uint32_t>> expected = {{RequestPhase::begin, first},
                                                                     {RequestPhase::end, first},
                                                                     {RequestPhase::begin, second},
                                                                     {RequestPhase::stopped, second}};
    EXPECT_EQ(heard, expected);
    // The token can still be asked for after its run has stopped.
    EXPECT_EQ(rig.manager->getRunToken(requestManagePreset), second);
}

TEST(RunTokens, SuppressionHoldsLastUntilTheirLastHolderLetsGo)
{
    RequestRig rig;
    // Both ints are 0, so only their addresses tell the two holders apart.
    int view = 0, exchange = 0;
    auto& m = *rig.manager;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool suppressed;
    };
    const Step steps[] = {
        {"the view holds", [&] { m.holdSuppression(&view); }, true},
        {"the exchange holds too", [&] { m.holdSuppression(&exchange); }, true},
        {"holding twice is one hold", [&] { m.holdSuppression(&view); }, true},
        {"the view lets go", [&] { m.releaseSuppression(&view); }, true},
        {"a release of no hold changes nothing", [&] { m.releaseSuppression(&view); }, true},
        {"the exchange lets go", [&] { m.releaseSuppression(&exchange); }, false},
        {"the manager's own switch is a holder", [&] { m.setSuppressDeviceChanges(true); }, true},
        {"and its own release", [&] { m.setSuppressDeviceChanges(false); }, false},
    };
    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ(m.suppressResync, s.suppressed) << s.what;
        EXPECT_EQ(m.suppressPresetChange, s.suppressed) << s.what;
    }

    // While held, a preset number from the unit is only counted.
    m.holdSuppression(&exchange);
    // The same number is sent twice, so only the hold can explain the different answers.
    const int16_t number[2] = {0, 9};
    EXPECT_FALSE(m.presetNumberReceived(number));
    m.releaseSuppression(&exchange);
    EXPECT_TRUE(m.presetNumberReceived(number));
}
