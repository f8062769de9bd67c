#include "midi/PortChoice.h"

#include <gtest/gtest.h>

namespace
{
juce::Array<MidiPortInfo> listOf(std::initializer_list<const char*> names)
{
    // Each name fills three fields of its entry, so these rows can't show which of them choosePort
    // compares.
    juce::Array<MidiPortInfo> list;
    for (auto* n : names)
        list.add({n, n, MidiPortInfo::midiPort, n});
    return list;
}

// Unlike a chosen name, this one matches by its beginning: with it stored, "KR5 MIDI 1" is taken,
// whereas a stored "KR5 MIDI 1" refuses "KR5 MIDI 10".
const char* const defaultName = "KR5 MIDI";
const char* const simulated = "KR5 (simulated)";
} // namespace

TEST(PortChoice, AChosenPortIsTakenByItsWholeNameAndTheStandInOnlyWhileNoOtherPortIsListed)
{
    struct Case
    {
        const char* what;
        const char* stored;
        // When false, a listed simulated port isn't taken in place of the chosen one, even if it
        // is the only port.
        bool mayStandIn;
        juce::Array<MidiPortInfo> listed;
        PortChoice expected;
    };
    const Case cases[] = {
        {"chosen and listed", "KR5 MIDI 2", true, listOf({"KR5 MIDI 1", "KR5 MIDI 2", simulated}), {"KR5 MIDI 2", false, {}}},
        {"chosen in another case", "kr5 midi 2", false, listOf({"KR5 MIDI 2"}), {"KR5 MIDI 2", false, {}}},
        {"chosen, another unit on", "KR5 MIDI 2", false, listOf({"KR5 MIDI 1"}), {{}, false, "KR5 MIDI 2"}},
        {"chosen, another unit beside the stand-in",
         "KR5 MIDI 2",
         true,
         listOf({"KR5 MIDI 1", simulated}),
         {{}, false, "KR5 MIDI 2"}},
        {"chosen, nothing but the stand-in", "KR5 MIDI 2", true, listOf({simulated}), {simulated, true, "KR5 MIDI 2"}},
        {"chosen, a loop-back beside the stand-in",
         "KR5 MIDI 2",
         true,
         listOf({"Midi Through Port-0", simulated}),
         {simulated, true, "KR5 MIDI 2"}},
        {"chosen, the stand-in not this machine's",
         "KR5 MIDI 2",
         false,
         listOf({simulated}),
         {{}, false, "KR5 MIDI 2"}},
        {"chosen, a longer name listed", "KR5 MIDI 1", false, listOf({"KR5 MIDI 10"}), {{}, false, "KR5 MIDI 1"}},
        {"fresh settings find the first unit",
         defaultName,
         true,
         listOf({"Keys", "KR5 MIDI 1", "KR5 MIDI 2"}),
         {"KR5 MIDI 1", false, {}}},
        {"fresh settings, no unit", defaultName, true, listOf({"Keys", simulated}), {simulated, true, {}}},
        {"fresh settings, no unit, no stand-in", defaultName, false, listOf({"Keys"}), {}},
        {"the stand-in chosen", simulated, true, listOf({simulated}), {simulated, false, {}}},
        {"the stand-in stored, hardware now", simulated, false, listOf({"KR5 MIDI 1"}), {"KR5 MIDI 1", false, {}}},
        {"none", "<< None >>", true, listOf({"KR5 MIDI 1", simulated}), {}},
        {"empty", "", true, listOf({"KR5 MIDI 1", simulated}), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto got = choosePort(c.stored, defaultName, {simulated, c.mayStandIn}, c.listed);
        EXPECT_EQ(got.name, c.expected.name);
        EXPECT_EQ(got.standIn, c.expected.standIn);
        EXPECT_EQ(got.awaited, c.expected.awaited);
    }
}
