/*
 * Checks the hooks that set up and maintain the mirror of the unit: registering the supported
 * models, restarting identification when the link comes up, judging model and firmware, and sizing
 * the preset name list. Each test works on the fixture's mirror directly, calls a hook and reads
 * the mirror back. The preset name test also sends one reply through the decoder, before and after
 * sizing.
 */
#include "DeviceManagerFixture.h"

#include "midi/ShellHooks.h"

using namespace mirrortest;

namespace
{
class ShellHooksTest : public MirrorFixture
{
};
} // namespace

TEST_F(ShellHooksTest, StartUpRegistersBothModelsInProbeOrder)
{
    registerSupportedDevices(mirror);
    ASSERT_EQ(mirror.supportedDevices.size(), 2);
    EXPECT_EQ(mirror.supportedDevices[0]->model, 5);
    EXPECT_EQ(mirror.supportedDevices[1]->model, 10);
    for (auto* d : mirror.supportedDevices)
    {
        EXPECT_EQ(d->firmwareMajor, 5);
        EXPECT_EQ(d->firmwareMinor, 0);
    }
}

TEST_F(ShellHooksTest, LinkComingUpRestartsIdentificationOnly)
{
    struct Case
    {
        bool was, is, queryActive, restarts;
    };
    const Case cases[] = {
        {false, true, false, true},
        {false, true, true, false},
        {true, true, false, false},
        {true, false, false, false},
    };
    for (const auto& c : cases)
    {
        // The cases share one mirror, so each puts non-zero values back first; otherwise the reset
        // in the first case would hide a wrong or absent one later.
        mirror.identified = 1;
        mirror.firmwareKnown = 1;
        mirror.probeIndex = 1;
        mirror.presetNumber = 9;
        int started = 0;
        onLinkStateChanged(mirror, c.was, c.is, c.queryActive, [&] { ++started; });
        EXPECT_EQ(started, c.restarts ? 1 : 0);
        EXPECT_EQ(mirror.identified, c.restarts ? 0 : 1);
        EXPECT_EQ(mirror.firmwareKnown, c.restarts ? 0 : 1);
        EXPECT_EQ(mirror.probeIndex, c.restarts ? 0 : 1);
        EXPECT_EQ(mirror.presetNumber, 9) << "nothing else is reset";
    }
}

TEST_F(ShellHooksTest, CompatibilityFollowsModelAndFirmware)
{
    struct Case
    {
        uint8_t known, model;
        int major, minor;
        UnitCompatibility result;
    };
    // The order of the checks matters: unknown firmware wins even with model 5 and 6.0, and an
    // unsupported model wins over 9.0. After that 4.99 fails and 5.0 passes, so the major number
    // outweighs the minor.
    const Case cases[] = {
        {0, 5, 6, 0, UnitCompatibility::versionUnknown},  {1, 3, 9, 0, UnitCompatibility::unsupportedModel},
        {1, 5, 4, 99, UnitCompatibility::firmwareTooOld}, {1, 5, 5, 0, UnitCompatibility::compatible},
        {1, 10, 7, 2, UnitCompatibility::compatible},
    };
    for (const auto& c : cases)
    {
        mirror.firmwareKnown = c.known;
        mirror.firmware.model = c.model;
        mirror.firmware.major = c.major;
        mirror.firmware.minor = c.minor;
        EXPECT_EQ(checkUnitCompatibility(mirror), c.result) << (int) c.model << " " << c.major << "." << c.minor;
    }
}

TEST_F(ShellHooksTest, PresetNamesAreSizedWithPlaceholdersSoNamesCanArrive)
{
    // Before sizing, a name reply has nowhere to go.
    const auto reply = buildSysExMessage(SYSEX_QUERY_NAME_BY_NUM, Bytes{0, 3} + latin1("Lead", 32), kr5ModelId);
    decode(SYSEX_QUERY_NAME_BY_NUM, {reply});
    EXPECT_TRUE(mirror.presetNames.isEmpty());

    resetPresetNames(mirror);
    ASSERT_EQ(mirror.presetNames.size(), 128);
    EXPECT_EQ(mirror.presetNames[0].high, 255);
    EXPECT_EQ(mirror.presetNames[0].low, 255);
    EXPECT_EQ(mirror.presetNames[0].name[0], 0);

    // The same reply now lands in entry 3, the number in its payload, while entry 4 keeps its
    // placeholder.
    decode(SYSEX_QUERY_NAME_BY_NUM, {reply});
    EXPECT_EQ(mirror.presetNames[3].low, 3);
    EXPECT_EQ(mirror.presetNames[4].low, 255);
}
