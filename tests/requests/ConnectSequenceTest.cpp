#include "RequestRig.h"

#include "midi/BlockCellList.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

namespace
{
juce::String entryName(const PresetNameEntry& e)
{
    return ByteReader(e.name, sizeof(e.name)).latin1Text(0, PresetNameEntry::nameSize);
}
} // namespace

TEST(ConnectSequence, IdentifiesTheUnitAndLoadsItsPresetIntoTheMirror)
{
    RequestRig rig;
    // What the unit had received when each code was delivered: every code
    // reaches the listeners before the request's next step goes out.
    std::vector<std::pair<int32_t, size_t>> sentAtDelivery;
    rig.onDelivery = [&](const DeliveredNotification& d) { sentAtDelivery.push_back({d.code, rig.sent.size()}); };

    auto& m = *rig.manager;
    m.presetFlags[0] = 1; // stale: the unit's edit buffer is unchanged
    m.tempoToUse = -1;
    const int ticks = rig.connect();

    EXPECT_EQ(rig.codes(),
              (std::vector<int32_t>{beginCodeOf(requestQueryDeviceVersion), endCodeOf(requestQueryDeviceVersion),
                                    beginCodeOf(requestInitialization), endCodeOf(requestInitialization),
                                    beginCodeOf(requestLoadPreset), endCodeOf(requestLoadPreset)}));
    EXPECT_TRUE(rig.notifier.warnings.empty());
    for (auto& d : rig.notifications)
        EXPECT_EQ(d.busy, d.code % 2 == 0) << d.code;
    // The version query's end, before anything of "Initialization" was sent:
    ASSERT_EQ(sentAtDelivery.size(), 6u);
    EXPECT_EQ(rig.sentOf(SYSEX_QUERY_NAME_BY_NUM).size(), 1u);
    EXPECT_EQ(sentAtDelivery[1].second, 2u);                       // identity and version queries only
    EXPECT_EQ(sentAtDelivery[2].second, 2u);                       // begin of "Initialization": nothing sent yet
    EXPECT_EQ(sentAtDelivery[4].second, sentAtDelivery[3].second); // begin of "Load Preset"

    // The shortest connect: three ticks per exchange, one per local step; the
    // link came up in the tick after the one that opened the ports.
    EXPECT_EQ(ticks, 77);

    EXPECT_EQ(m.firmware.model, 10);
    EXPECT_EQ((int) currentModelId.load(), 10);
    ASSERT_EQ(m.presetNames.size(), 128);
    for (int i : {0, 1, 63, 127})
        EXPECT_EQ(entryName(m.presetNames[i]).trimEnd(), rig.unit.getPresetName(i)) << i;
    EXPECT_EQ(m.presetNumber, 0);
    EXPECT_EQ(m.currentScene, rig.unit.getCurrentScene());
    EXPECT_EQ(ByteReader(m.presetName, 32).latin1Text(0, 32).trimEnd(), rig.unit.getEditBufferName().trimEnd());

    const auto grid = rig.unit.getGrid();
    ASSERT_EQ(m.gridBlockIds.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        EXPECT_EQ(m.gridBlockIds[i], grid[i]) << i;
    EXPECT_EQ(m.cells.fixedBlockIds, (juce::Array<int16_t>{139, 140, 173, 141}));
    EXPECT_FALSE(m.statusWords.isEmpty());
    EXPECT_EQ(m.cpuLoad, rig.unit.getCpuLoad());
    EXPECT_EQ(m.tempo, rig.unit.getTempo());
    EXPECT_EQ(m.tempoToUse, rig.unit.getParamValue(141, 33));
    EXPECT_EQ(m.presetFlags[0], 0);

    // Scene parameters of the current scene, read into the effect model.
    ParamReply value;
    EXPECT_TRUE(rig.effects.getParameterValue(140, m.currentScene, 0, value));
    EXPECT_TRUE(rig.effects.getParameterValue(141, 74 + m.currentScene, 0, value));
    EXPECT_EQ(value.value, rig.unit.getParamValue(141, 74 + m.currentScene));

    // Location 0 drives parameter 1 of its first block from modifier 100.
    ASSERT_GT(rig.effects.modifierSlots.size(), 0);
    EXPECT_EQ(rig.effects.modifierSlots[0]->blockId, grid[0]);
    EXPECT_EQ(rig.effects.modifierSlots[0]->paramId, 1);

    EXPECT_FALSE(rig.effects.layoutValues.isEmpty());
    ASSERT_EQ(m.fsGridRecords.size(), 8);
    EXPECT_EQ(m.fsGridRecords[0].presetFunction, 184);
    EXPECT_EQ(m.fsGridRecords[7].presetFunction, 191);
    EXPECT_EQ(m.fsGridRecords[0].presetSwitchMode, 1);

    for (auto id : {requestQueryDeviceVersion, requestInitialization, requestLoadPreset})
    {
        EXPECT_EQ(m.getRequest(id).state, RequestState::done) << id;
        EXPECT_FALSE(m.getRequest(id).active) << id;
    }
}

TEST(ConnectSequence, SilentUnitIsProbedWithEachModelTwiceAndReportedAsUnknown)
{
    RequestRig rig;
    rig.unit.addFault({SimulatedUnit::Fault::silent});
    rig.linkUp();
    rig.tickUntil([&] { return rig.delivered(endCodeOf(requestQueryDeviceVersion)); });

    const auto& r = rig.manager->getRequest(requestQueryDeviceVersion);
    EXPECT_EQ(r.state, RequestState::done);
    EXPECT_EQ(rig.codes(),
              (std::vector<int32_t>{beginCodeOf(requestQueryDeviceVersion), endCodeOf(requestQueryDeviceVersion)}));
    // No time-out box: the version check after the query tells the user.
    ASSERT_EQ(rig.notifier.warnings.size(), 1u);
    EXPECT_EQ(rig.notifier.warnings[0].title, "Unknown device");
    EXPECT_EQ(rig.notifier.warnings[0].message, "The version information could not be queried.");

    const auto identity = rig.sentOf(SYSEX_WHO_AM_I);
    ASSERT_EQ(identity.size(), 3u);
    for (auto& q : identity)
        EXPECT_EQ(q[4], 0x7F);
    std::vector<int> models;
    for (auto& q : rig.sentOf(SYSEX_QUERY_VERSION))
        models.push_back(q[4]);
    EXPECT_EQ(models, (std::vector<int>{5, 5, 10, 10}));
    EXPECT_FALSE(rig.manager->getRequest(requestInitialization).active);
}

TEST(ConnectSequence, IdentifiedUnitThatStopsAnsweringEndsTimedOutWithTheAlert)
{
    RequestRig rig;
    rig.connect();
    ASSERT_TRUE(rig.manager->identified);
    rig.unit.addFault({SimulatedUnit::Fault::silent});
    rig.clearSent();
    rig.notifications.clear();

    // A second query without the link-up reset: the unit is known.
    rig.manager->startRequest(requestQueryDeviceVersion);
    rig.tickUntil([&] { return rig.delivered(requestStoppedCode); });

    const auto& r = rig.manager->getRequest(requestQueryDeviceVersion);
    EXPECT_EQ(r.state, RequestState::timedOut);
    EXPECT_EQ(r.lastStep, stepQueryDeviceVersion);
    EXPECT_EQ(rig.sentOf(SYSEX_WHO_AM_I).size(), 3u); // optional, skipped after three
    const auto versions = rig.sentOf(SYSEX_QUERY_VERSION);
    ASSERT_EQ(versions.size(), 3u);
    for (auto& q : versions)
        EXPECT_EQ(q[4], 10);

    ASSERT_EQ(rig.notifier.warnings.size(), 1u);
    EXPECT_EQ(rig.notifier.warnings[0].title, "KR5-Edit");
    EXPECT_EQ(rig.notifier.warnings[0].message,
              "Communication time-out:\n\nKR5-Edit was unable to complete the following "
              "communication request: Query device version : query_device_version");
    EXPECT_EQ(rig.notifier.warnings[0].button, "OK");
    // The begin code, then code 1 after the alert; no end code.
    ASSERT_EQ(rig.notifications.size(), 2u);
    EXPECT_EQ(rig.notifications[0].code, beginCodeOf(requestQueryDeviceVersion));
    EXPECT_EQ(rig.notifications[1].code, requestStoppedCode);
    EXPECT_FALSE(rig.notifications[1].busyChanged);
    EXPECT_FALSE(rig.overlay.visible);
    EXPECT_FALSE(rig.notifier.busy);
}
