/*
 * Opens, closes, lists and uses ports of a MidiPortSet against virtual devices, so no hardware
 * takes part. PortRig registers the devices with a VirtualMidiPortProvider, makes that provider
 * current and only then builds the port set. Tests send through the open output and read
 * lastSentTo to learn which device got the message, or push input with the provider's deliver()
 * and collect it with drainInput(). Tests build their own rig, so no open port carries over from
 * one to the next.
 */
#include "TestSupport.h"
#include "midi/MidiPortSet.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Two input and two output devices behind virtual ports, made current for
// the port set.
struct PortRig
{
    // The provider scope is already in force here, because members are initialised before the
    // constructor body runs.
    PortRig()
    {
        for (auto* name : {"Unit Port In", "Keyboard Port"})
        {
            provider->addInputDevice(name);
            // The sink captures the rig by address and its own copy of the name, so the rig must
            // stay where it was built.
            provider->addOutputDevice(name,
                                      [this, n = juce::String(name)](const juce::MidiMessage&) { lastSentTo = n; });
        }
        ports = std::make_unique<MidiPortSet>();
        ports->refreshPortLists();
    }
    // The port set goes first, while the provider, its scope and lastSentTo still exist. Left to
    // member order, lastSentTo would be destroyed before it.
    ~PortRig() { ports.reset(); }

    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    // Must stay below provider, which it is initialised from.
    ScopedPortProvider providerScope{provider};
    std::unique_ptr<MidiPortSet> ports;
    juce::String lastSentTo;
};

juce::MidiMessage anyNote()
{
    // The cast picks the overload with a 7-bit velocity; a plain int would be ambiguous with the
    // float one.
    return juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100);
}
} // namespace

// A part of a name would find another unit of the same kind ("KR5 MIDI" in
// "KR5 MIDI 1"), so only the whole name opens a port.
TEST(MidiPortSet, OpensOnlyAListedPortOfTheWholeWantedNameIgnoringCase)
{
    struct Case
    {
        const char* wanted;
        // An empty string also serves as the expected name after a failed open.
        const char* opened; // empty: nothing opens
    };
    const Case cases[] = {
        {"Unit Port In", "Unit Port In"},
        {"unit port in", "Unit Port In"},
        {"KEYBOARD PORT", "Keyboard Port"},
        {"unit port", ""},
        {"port", ""},
        {"Unit Port In 2", ""},
        {"", ""},
        {"synth", ""},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.wanted);
        // A new rig for each row, so a port opened by one row cannot show up in the empty name
        // another expects.
        PortRig rig;
        EXPECT_EQ(rig.ports->openInput(c.wanted), juce::String(c.opened).isNotEmpty());
        EXPECT_EQ(rig.ports->getOpenInput().name, juce::String(c.opened));
        EXPECT_EQ(rig.ports->openOutput(c.wanted), juce::String(c.opened).isNotEmpty());
        EXPECT_EQ(rig.ports->getOpenOutput().name, juce::String(c.opened));
    }
}

TEST(MidiPortSet, FailedOpenKeepsOrClosesThePreviousPortAsTheWalkGoes)
{
    PortRig rig;
    ASSERT_TRUE(rig.ports->openInput("Keyboard Port"));

    // No entry matches: the open port stays.
    EXPECT_FALSE(rig.ports->openInput("synth"));
    EXPECT_EQ(rig.ports->getOpenInput().name, "Keyboard Port");

    // The only match refuses to open: the previous port is closed all the same.
    rig.provider->setRefuseOpen("Unit Port In", true);
    // False alone does not tell a caller whether a port is still open: here none is, after the
    // failure above one was.
    EXPECT_FALSE(rig.ports->openInput("Unit Port In"));
    EXPECT_FALSE(rig.ports->isInputOpen());
    EXPECT_TRUE(rig.ports->getOpenInput().name.isEmpty());

    // Another port is opened by its own name.
    EXPECT_TRUE(rig.ports->openInput("Keyboard Port"));
    EXPECT_EQ(rig.ports->getOpenInput().name, "Keyboard Port");
}

TEST(MidiPortSet, ClosingNothingReportsFalseAndOutputLeavesInputRecordAlone)
{
    PortRig rig;
    EXPECT_FALSE(rig.ports->closeInput());
    EXPECT_FALSE(rig.ports->closeOutput());
    ASSERT_TRUE(rig.ports->openInput("Unit Port In"));
    ASSERT_TRUE(rig.ports->openOutput("Unit Port In"));
    // Input and output share a device name here, so the checks below can only pass if each
    // direction keeps its own record.
    EXPECT_EQ(rig.ports->getOpenInput().name, "Unit Port In");
    EXPECT_TRUE(rig.ports->closeInput());
    EXPECT_FALSE(rig.ports->isInputOpen());
    EXPECT_TRUE(rig.ports->isOutputOpen());
}

TEST(MidiPortSet, OpensTheNamedDeviceEvenWhenTheListChangedSinceTheLastRefresh)
{
    PortRig rig; // lists: Unit Port In, Keyboard Port
    // Hot-plug after the refresh: the unit goes, another device comes, so the
    // position the keyboard had in the stored list now holds the newcomer.
    rig.provider->removeInputDevice("Unit Port In");
    rig.provider->removeOutputDevice("Unit Port In");
    rig.provider->addInputDevice("Pedal Board");
    rig.provider->addOutputDevice("Pedal Board", [&rig](const juce::MidiMessage&) { rig.lastSentTo = "Pedal Board"; });

    ASSERT_TRUE(rig.ports->openOutput("Keyboard Port"));
    EXPECT_TRUE(rig.ports->sendNow(anyNote()));
    // Opening by the stored position would have reached Pedal Board instead.
    EXPECT_EQ(rig.lastSentTo, "Keyboard Port");

    ASSERT_TRUE(rig.ports->openInput("Keyboard Port"));
    EXPECT_TRUE(rig.provider->deliver("Keyboard Port", anyNote()));
    // deliver() returns whether an open input heard the message, so false shows the newcomer was
    // not opened.
    EXPECT_FALSE(rig.provider->deliver("Pedal Board", anyNote()));
}

TEST(MidiPortSet, ListRefreshKeepsTheOpenPortAndReportsWhatIsListed)
{
    PortRig rig;
    ASSERT_TRUE(rig.ports->openInput("Unit Port In"));
    rig.provider->removeInputDevice("Unit Port In");
    rig.ports->refreshPortLists();
    EXPECT_TRUE(rig.ports->isInputOpen());
    EXPECT_FALSE(rig.ports->isInputListed("Unit Port In"));
    EXPECT_TRUE(rig.ports->isInputListed("Keyboard Port"));
    EXPECT_FALSE(rig.ports->isInputListed("keyboard port")); // exact, with case
    // With the unit gone, the keyboard moves up from position 1 to 0.
    EXPECT_EQ(rig.ports->getInputEntry(0).name, "Keyboard Port");
    EXPECT_EQ(rig.ports->getInputEntry(0).identifier, "Keyboard Port");
    // Position 5 is past the end of a list of one and yields an empty entry.
    EXPECT_TRUE(rig.ports->getInputEntry(5).name.isEmpty());
}

TEST(MidiPortSet, InputArrivesWholeInOrderAndSetsActivity)
{
    PortRig rig;
    ASSERT_TRUE(rig.ports->openInput("Unit Port In"));
    ASSERT_TRUE(rig.ports->openOutput("Unit Port In"));
    EXPECT_FALSE(rig.ports->takeInActivity());

    // 600 bytes in all: F0, 598 data bytes and F7.
    std::vector<uint8_t> longSysEx(600, 0x11);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    rig.provider->deliver("Unit Port In", messageOf(longSysEx));
    rig.provider->deliver("Unit Port In", anyNote());

    juce::Array<juce::MidiMessage> drained;
    rig.ports->drainInput(drained);
    ASSERT_EQ(drained.size(), 2);
    EXPECT_EQ(bytesOf(drained[0]), longSysEx);
    EXPECT_TRUE(drained[1].isNoteOn());
    EXPECT_TRUE(rig.ports->takeInActivity());
    // Taking the activity clears it, so a second call without new traffic reports false.
    EXPECT_FALSE(rig.ports->takeInActivity());

    drained.clear();
    rig.ports->drainInput(drained);
    EXPECT_TRUE(drained.isEmpty());

    // The input above must not have marked the output as active.
    EXPECT_FALSE(rig.ports->takeOutActivity());
    EXPECT_TRUE(rig.ports->sendNow(anyNote()));
    EXPECT_TRUE(rig.ports->takeOutActivity());
    rig.ports->closeOutput();
    EXPECT_FALSE(rig.ports->sendNow(anyNote()));
}

TEST(MidiPortSet, ClosedOrUnpluggedInputHearsNothing)
{
    PortRig rig;
    ASSERT_TRUE(rig.ports->openInput("Unit Port In"));
    rig.ports->closeInput();
    EXPECT_FALSE(rig.provider->deliver("Unit Port In", anyNote()));

    ASSERT_TRUE(rig.ports->openInput("Unit Port In"));
    rig.provider->removeInputDevice("Unit Port In");
    // The port set was neither closed nor refreshed; removing the device is enough to cut it off.
    EXPECT_FALSE(rig.provider->deliver("Unit Port In", anyNote()));
    juce::Array<juce::MidiMessage> drained;
    rig.ports->drainInput(drained);
    EXPECT_TRUE(drained.isEmpty());
}
