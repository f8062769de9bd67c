// The ports the started program links over, as the machine lists them: the
// unit the user chose, another unit of the same kind, and the simulated unit
// standing in while no port is listed. Units come and go on the platform's
// virtual ports; the clock is the test's.

#include "WindowRig.h"
#include "midi/SysExFunctions.h"
#include "skin/QvsLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace
{
// A unit of its own behind the platform's ports, what the editor sends it
// recorded.
struct PluggedUnit
{
    PluggedUnit(std::shared_ptr<VirtualMidiPortProvider> platform, const juce::String& name)
        : unit(SimulatedUnit::defaultConfig()), link(unit, std::move(platform), name)
    {
        link.onMessageFromEditor = [this](const juce::MidiMessage& m)
        {
            ++received;
            sent.record(m);
        };
    }
    SimulatedUnit unit;
    SimulatedMidiLink link;
    std::atomic<int> received{0};
    SentMessages sent;
};

// The platform's ports with units behind them, made current before the
// program starts (and gone after it).
struct PlatformPorts
{
    explicit PlatformPorts(const juce::StringArray& listed)
    {
        for (const auto& name : listed)
            plug(name);
    }

    std::shared_ptr<VirtualMidiPortProvider> platform = std::make_shared<VirtualMidiPortProvider>();
    ScopedPortProvider platformScope{platform};
    std::map<juce::String, std::unique_ptr<PluggedUnit>> units;

    PluggedUnit& plug(const juce::String& name)
    {
        units[name] = std::make_unique<PluggedUnit>(platform, name);
        return *units[name];
    }
};

// The program started on the platform's ports with the units listed at the
// start, the MIDI_IN and MIDI_OUT settings naming chosen (empty: fresh
// settings). What reaches the shell's simulated unit is in sent.
struct PortRig : PlatformPorts, WindowRig
{
    PortRig(const juce::String& chosen, const juce::StringArray& listedAtStart)
        : PlatformPorts(listedAtStart), WindowRig(Skin::titleBarOnly, Ports::asListed)
    {
        if (chosen.isNotEmpty())
            usePorts(chosen, chosen);
        seedDefinitions();
    }

    juce::String openOutput() const { return engine->getPortSet().getOpenOutput().name; }
    juce::String openInput() const { return engine->getPortSet().getOpenInput().name; }
    juce::String title() const { return QvsLookAndFeel::getDefault()->titleStateText(); }
    bool idle() const { return ! anyRequestActive() && ! manager->isNotificationPending(); }

    // Linked over the named port, the unit behind it asked who it is, and
    // done with the connect.
    bool linkedTo(const juce::String& name) const
    {
        const auto& to = name == SimulatedUnitPorts::portName ? sent : units.at(name)->sent;
        return linkUp() && openOutput() == name && openInput() == name &&
               ! to.ofFunction(SYSEX_QUERY_VERSION).empty() && manager->identified != 0 && idle();
    }
};

int paramSets(const SentMessages& sent)
{
    return (int) sent.ofFunction(SYSEX_PARAM_SET).size();
}
} // namespace

// Settings that name the user's pair; the unit is switched on a second after
// the start. The simulated unit stands in meanwhile and says so, then gives
// way within a second: the unit is identified and edited, the simulated one
// hears nothing more.
TEST(ChosenPort, AChosenPairThatAppearsAfterTheStartTakesOverFromTheSimulatedUnitWithinASecond)
{
    PortRig rig("KR5 MIDI 2", {});
    ASSERT_TRUE(rig.started);
    ASSERT_NE(rig.shell.shell->getSimulatedPorts(), nullptr) << "no port listed: the simulated unit is installed";

    rig.tickUntil([&] { return rig.linkedTo(SimulatedUnitPorts::portName); });
    ASSERT_TRUE(rig.linkedTo(SimulatedUnitPorts::portName));
    EXPECT_TRUE(rig.title().contains("simulated unit")) << rig.title();
    EXPECT_TRUE(rig.title().contains("KR5 MIDI 2")) << "what the editor waits for: " << rig.title();

    rig.tickUntil([] { return false; }, 100);
    auto& unit = rig.plug("KR5 MIDI 2");
    const int ticks = rig.tickUntil([&] { return rig.linkUp() && rig.openOutput() == "KR5 MIDI 2"; }, 200);
    EXPECT_LE(ticks, 100) << "within a second of the port being listed";
    ASSERT_EQ(rig.openOutput(), "KR5 MIDI 2");
    EXPECT_EQ(rig.openInput(), "KR5 MIDI 2");

    rig.tickUntil([&] { return rig.linkedTo("KR5 MIDI 2"); });
    ASSERT_TRUE(rig.linkedTo("KR5 MIDI 2")) << "the chosen unit is identified";
    EXPECT_EQ(rig.title(), " Connected!");

    rig.sent.clear();
    const int before = paramSets(unit.sent);
    rig.manager->start(SetParamArgs{112, 2, 1234, 1});
    rig.tickUntil([&] { return rig.idle(); });
    EXPECT_EQ(paramSets(unit.sent), before + 1) << "the edit reaches the chosen unit";
    EXPECT_EQ(paramSets(rig.sent), 0) << "nothing goes to the simulated unit";
}

// A second unit chosen and switched off, the first on: the editor never
// links to the first, says what it waits for, and takes the second as soon
// as it is listed.
TEST(ChosenPort, AChosenPortThatIsOffIsWaitedForAndAnotherUnitOfItsKindIsNeverUsed)
{
    PortRig rig("KR5 MIDI 2", {"KR5 MIDI 1"});
    ASSERT_TRUE(rig.started);
    EXPECT_EQ(rig.shell.shell->getSimulatedPorts(), nullptr) << "a port is listed";
    auto& other = *rig.units["KR5 MIDI 1"];

    rig.tickUntil([] { return false; }, 300);
    EXPECT_FALSE(rig.linkUp());
    EXPECT_EQ(other.received, 0) << "nothing is sent to a unit the user did not choose";
    EXPECT_TRUE(rig.openOutput().isEmpty()) << rig.openOutput();
    EXPECT_TRUE(rig.openInput().isEmpty()) << rig.openInput();
    EXPECT_EQ(rig.title(), " Disconnected! (waiting for KR5 MIDI 2)");
    EXPECT_EQ(rig.settings->midiIn, "KR5 MIDI 2") << "the choice stays";

    rig.plug("KR5 MIDI 2");
    rig.tickUntil([&] { return rig.linkedTo("KR5 MIDI 2"); });
    EXPECT_TRUE(rig.linkedTo("KR5 MIDI 2"));
    EXPECT_EQ(other.received, 0);
    EXPECT_EQ(rig.title(), " Connected!");
}

// Fresh settings hold no choice: the default name finds the first unit,
// whether it is listed at the start or switched on while the simulated unit
// stands in.
class OnFreshSettings : public ::testing::TestWithParam<bool>
{
};

TEST_P(OnFreshSettings, FindTheFirstUnitByTheDefaultName)
{
    const bool listedAtStart = GetParam();
    PortRig rig({}, listedAtStart ? juce::StringArray{"KR5 MIDI 1"} : juce::StringArray{});
    ASSERT_TRUE(rig.started);
    if (! listedAtStart)
    {
        rig.tickUntil([&] { return rig.linkedTo(SimulatedUnitPorts::portName); });
        ASSERT_TRUE(rig.linkedTo(SimulatedUnitPorts::portName));
        EXPECT_EQ(rig.title(), " Connected! (simulated unit)");
        rig.plug("KR5 MIDI 1");
    }
    rig.tickUntil([&] { return rig.linkedTo("KR5 MIDI 1"); });
    EXPECT_TRUE(rig.linkedTo("KR5 MIDI 1"));
    EXPECT_EQ(rig.title(), " Connected!");
}

INSTANTIATE_TEST_SUITE_P(ChosenPort, OnFreshSettings, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ListedAtTheStart" : "SwitchedOnLater"; });
