#include "midi/SequencerCheckedPortProvider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// The platform as it behaves here: each probe without a sequencer costs an
// error line; with one, it lists its devices.
struct PlatformPorts : MidiPortProvider
{
    juce::Array<juce::MidiDeviceInfo> probe()
    {
        ++probes;
        if (! sequencer)
        {
            ++errorLines;
            return {};
        }
        return {juce::MidiDeviceInfo("KR5 MIDI 1", "hw:1")};
    }
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override { return probe(); }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override { return probe(); }
    std::unique_ptr<MidiInputPort> openInput(const juce::String&, juce::MidiInputCallback*) override
    {
        ++opens;
        return nullptr;
    }
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String&) override
    {
        ++opens;
        return nullptr;
    }

    bool sequencer = false;
    int probes = 0, errorLines = 0, opens = 0;
};

struct Rig
{
    Rig()
        : platform(std::make_shared<PlatformPorts>()),
          ports(
              platform, [this] { return platform->sequencer; }, [this](const juce::String& s) { log.add(s); })
    {
    }

    // The port check of the main window: both lists, once a second.
    void checkFor(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            ports.getInputDevices();
            ports.getOutputDevices();
        }
    }

    std::shared_ptr<PlatformPorts> platform;
    SequencerCheckedPortProvider ports;
    juce::StringArray log;
};
} // namespace

TEST(SequencerCheckedPortProvider, AMissingSequencerIsLoggedOnceAndNotProbedUntilItComesBack)
{
    Rig rig;
    rig.checkFor(668);
    EXPECT_EQ(rig.log.size(), 1) << rig.log.joinIntoString("\n");
    EXPECT_EQ(rig.platform->errorLines, 0);
    EXPECT_EQ(rig.platform->probes, 0);
    EXPECT_EQ(rig.ports.openInput("hw:1", nullptr), nullptr);
    EXPECT_EQ(rig.ports.openOutput("hw:1"), nullptr);
    EXPECT_EQ(rig.platform->opens, 0);

    // Plugged in: the very next check finds the device.
    rig.platform->sequencer = true;
    EXPECT_EQ(rig.ports.getInputDevices().size(), 1);
    EXPECT_EQ(rig.ports.getOutputDevices().size(), 1);
    rig.ports.openOutput("hw:1");
    EXPECT_EQ(rig.platform->opens, 1);
    rig.checkFor(10);
    EXPECT_EQ(rig.platform->probes, 22);
    EXPECT_EQ(rig.log.size(), 1) << "coming back is not worth a line";

    // Gone again: one more line, however long it stays away.
    rig.platform->sequencer = false;
    rig.checkFor(300);
    EXPECT_EQ(rig.log.size(), 2);
    EXPECT_EQ(rig.platform->errorLines, 0);
}

// On a machine without a sequencer device, the program's own provider keeps
// the standard error free of the sound system's complaints.
TEST(SequencerCheckedPortProvider, TheProgramsProviderProbesWithoutAnErrorLinePerProbe)
{
    if (juce::File("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has a MIDI sequencer";
    auto provider = getMidiPortProvider();

    const auto capture = juce::File::createTempFile("stderr");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* sink = std::fopen(capture.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), STDERR_FILENO);
    for (int i = 0; i < 20; ++i)
    {
        provider->getInputDevices();
        provider->getOutputDevices();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(sink);

    juce::StringArray lines;
    lines.addLines(capture.loadFileAsString());
    lines.removeEmptyStrings();
    capture.deleteFile();
    EXPECT_LE(lines.size(), 1) << lines.joinIntoString("\n");
}
