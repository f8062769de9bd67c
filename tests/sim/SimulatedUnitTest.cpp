/*
 * Drives the simulated unit with SysEx requests and compares its answers with frames built byte by
 * byte. Tests on the unit itself go through a UnitProbe, whose ask() drops earlier answers before
 * it sends, and then also read the unit's getters. Steps that share a probe depend on their order,
 * while the tables of writes and of faults build a new one per case. Fault rules are added before
 * the request they should hit; under a FakeClock, late answers come out once the clock is advanced
 * and pump() is called. The last test runs the editor's engine over the simulated port instead.
 */
#include "UnitProbe.h"

#include "TestSupport.h"
#include "midi/ByteReader.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimulatedUnit.h"
#include "sim/SimulatedUnitHost.h"

#include <gtest/gtest.h>

#include <functional>

using namespace simtest;

namespace
{
using Fault = SimulatedUnit::Fault;

juce::MidiMessage messageFrom(const Bytes& b)
{
    return messageOf(b);
}
} // namespace

// --- The connect sequence ----------------------------------------------------

TEST(SimulatedUnit, AnswersIdentityAndVersionQueriesExactly)
{
    UnitProbe p;
    // The request goes out under model 0x7F and is still answered; the reply carries the unit's
    // own model id, the function that was asked and result 0.
    EXPECT_EQ(p.ask(SYSEX_WHO_AM_I, {}, 0x7F),
              (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_WHO_AM_I, 0}, kr5MkIIModelId)}));
    EXPECT_EQ(p.ask(SYSEX_QUERY_VERSION),
              (std::vector<Bytes>{sysExFrame(SYSEX_QUERY_VERSION, {6, 2, 0, 0, 0, 0}, kr5MkIIModelId)}));
    // A probe for the other model goes unanswered; so does a frame with a bad checksum.
    EXPECT_TRUE(p.ask(SYSEX_QUERY_VERSION, {}, 5).empty());
    auto bad = sysExFrame(SYSEX_QUERY_VERSION, {}, kr5MkIIModelId);
    // The checksum sits just before the closing F7, so size - 2 is its index.
    bad[bad.size() - 2] ^= 1;
    p.out.clear();
    p.unit.receive(messageFrom(bad));
    EXPECT_TRUE(p.out.empty());

    // The config reads model, major version, minor version, seed: this unit is model 5 at version
    // 5.10.
    UnitProbe mk1({5, 5, 10, 1});
    EXPECT_EQ(mk1.ask(SYSEX_QUERY_VERSION, {}, 5),
              (std::vector<Bytes>{sysExFrame(SYSEX_QUERY_VERSION, {5, 10, 0, 0, 0, 0}, kr5ModelId)}));
}

TEST(SimulatedUnit, InitializationRepliesFollowTheirLayouts)
{
    UnitProbe p;
    p.unit.setMidiChannel(3);
    p.unit.setDisplayOffset(300);

    const auto names = p.ask(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F});
    ASSERT_EQ(names.size(), 128u);
    for (int loc = 0; loc < 128; ++loc)
    {
        // Preset locations go high septet first: location 9 is sent as 0, 9. The request with
        // 0x7F, 0x7F asks for all of them at once.
        Bytes payload = {(uint8_t) (loc >> 7), (uint8_t) (loc & 0x7F)};
        auto field = nameField(p.unit.getPresetName(loc));
        payload.insert(payload.end(), field.begin(), field.end());
        ASSERT_EQ(names[(size_t) loc], sysExFrame(SYSEX_QUERY_NAME_BY_NUM, payload, kr5MkIIModelId)) << loc;
        // 6 header bytes, 2 for the location, 32 for the name, then checksum and F7 make 42.
        ASSERT_EQ(names[(size_t) loc].size(), 42u);
    }
    EXPECT_EQ(p.unit.getPresetName(9), "Crunch 2");

    const auto number = p.ask(SYSEX_PATCHNUM);
    ASSERT_EQ(number.size(), 1u);
    int16_t high = -1, low = -1;
    ASSERT_TRUE(decodePatchNumber(messageFrom(number[0]), high, low));
    EXPECT_EQ(high * 128 + low, 0);

    // 0x7F asks for the current scene without changing it: scene 0 comes back alone, with no
    // resync frame as after a real change.
    EXPECT_EQ(p.ask(SYSEX_SET_SCENE, {0x7F}), (std::vector<Bytes>{sysExFrame(SYSEX_SET_SCENE, {0}, kr5MkIIModelId)}));
    // Channel 3 was set, counted from 1; the wire counts from 0 and carries 2.
    EXPECT_EQ(p.ask(SYSEX_GET_MIDI_CHANNEL),
              (std::vector<Bytes>{sysExFrame(SYSEX_GET_MIDI_CHANNEL, {2}, kr5MkIIModelId)}));
    const auto config = p.ask(SYSEX_GET_CONFIG, {0x7E, 0x05});
    ASSERT_EQ(config.size(), 1u);
    // The two request bytes are echoed, then the value follows low septet first: 300 = 44 + 2 *
    // 128 gives 44, 2, 0.
    EXPECT_EQ(config[0], sysExFrame(SYSEX_GET_CONFIG, {0x7E, 0x05, 300 & 0x7F, 300 >> 7, 0}, kr5MkIIModelId));
    EXPECT_EQ(ByteReader(config[0].data(), config[0].size()).septet21(8), 300u);
}

TEST(SimulatedUnit, LoadPresetRepliesFollowTheirLayouts)
{
    const ScopedModelId model(kr5MkIIModelId);
    UnitProbe p; // preset 0: Drive 1, Phaser 1, Delay 1, Reverb 1 on row 0 and Flanger 1 on row 1
    // Eight cells, row by row with four to a row, 0 marking an empty one; index 5 is the second
    // cell of row 1. The state words below come in this order too, with the empty cells left out.
    const std::vector<uint16_t> grid = {133, 122, 112, 110, 0, 118, 0, 0};
    ASSERT_EQ(p.unit.getGrid(), grid);

    // Block states: the scene, then one frame of status words without a
    // checksum, each word's bytes reversed.
    const auto states = p.ask(SYSEX_QUERY_STATES);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], sysExFrame(SYSEX_SET_SCENE, {0}, kr5MkIIModelId));
    const auto& words = states[1];
    // 6 header bytes, 5 septets for each of the 5 placed blocks, and F7: 32 bytes. sysExFrame adds
    // a checksum, so this frame is checked piece by piece instead.
    ASSERT_EQ(words.size(), 7u + 5u * 5u);
    EXPECT_EQ(Bytes(words.begin(), words.begin() + 6), (Bytes{0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_QUERY_STATES}));
    EXPECT_EQ(words.back(), 0xF7);
    const ByteReader r(words.data(), words.size());
    const uint16_t ids[] = {133, 122, 112, 110, 118};
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t wire = r.septet32(6 + 5 * i);
        // Swaps the four bytes end for end. A wire value of 0x85000003 becomes 0x03000085: the low
        // byte 0x85 is block 133, and bits 24 and 25 are both set.
        const uint32_t word = (wire >> 24) | ((wire >> 8) & 0xFF00) | ((wire << 8) & 0xFF0000) | (wire << 24);
        EXPECT_EQ(word & 0xFF, ids[i]);
        EXPECT_EQ((word >> 24) & 1, 1u) << "engaged in scene 0";
        EXPECT_EQ((word >> 25) & 1, 1u) << "on X in scene 0";
    }

    Bytes cells;
    for (size_t c = 0; c < grid.size(); ++c)
    {
        // Gives 4, 1, 1, 1, 0, 1, 0, 0 over the eight cells. With 4 bytes per cell the reply is 6
        // + 8 * 4 + 2 = 40 bytes long.
        const uint16_t routing = c == 0 ? 4 : (c < 4 || c == 5) ? 1 : 0;
        appendSeptet14(cells, grid[c]);
        appendSeptet14(cells, routing);
    }
    const auto gridReply = p.ask(SYSEX_GET_GRID);
    ASSERT_EQ(gridReply.size(), 1u);
    EXPECT_EQ(gridReply[0], sysExFrame(SYSEX_GET_GRID, cells, kr5MkIIModelId));
    EXPECT_EQ(gridReply[0].size(), 40u);

    EXPECT_EQ(p.ask(SYSEX_CPU_LOAD),
              (std::vector<Bytes>{sysExFrame(SYSEX_CPU_LOAD, {(uint8_t) p.unit.getCpuLoad()}, kr5MkIIModelId)}));
    EXPECT_EQ(p.ask(SYSEX_GET_FLAGS), (std::vector<Bytes>{sysExFrame(SYSEX_GET_FLAGS, {0}, kr5MkIIModelId)}));
    const auto name = p.ask(SYSEX_QUERY_NAME);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0], sysExFrame(SYSEX_QUERY_NAME, nameField("Clean 1"), kr5MkIIModelId));
    EXPECT_EQ(name[0].size(), 40u);
    EXPECT_EQ(p.ask(SYSEX_BPM), (std::vector<Bytes>{sysExFrame(SYSEX_BPM, {120, 0}, kr5MkIIModelId)}));

    // Tempo to use and the six scene parameters are read as parameter values.
    struct Read
    {
        uint16_t block, param;
        const char* text;
    };
    const Read reads[] = {{141, 33, "PRESET"}, {140, 0, "0.00 dB"}, {173, 0, "0.00 dB"}, {141, 74, "5.00"},
                          {141, 82, "5.00"},   {141, 92, "OFF"},    {141, 100, "OFF"}};
    for (auto& read : reads)
    {
        SCOPED_TRACE(read.text);
        juce::MidiMessage request;
        // With 0 in the last field the request reads the parameter; the write test below passes 1
        // there. Both are answered with a parameter reply.
        const ParamSetRequest q{read.block, read.param, 0, 0};
        buildParamSetMessage(request, &q);
        p.out.clear();
        p.unit.receive(request);
        ASSERT_EQ(p.out.size(), 1u);
        EXPECT_TRUE(hasGoodChecksum(p.out[0]));
        ParamReply reply;
        ASSERT_TRUE(decodeParamReply(messageFrom(p.out[0]), reply));
        EXPECT_EQ(reply.blockId, read.block);
        EXPECT_EQ(reply.paramId, read.param);
        EXPECT_EQ(reply.text, read.text);
    }

    // One answer per modifier; this preset's first modifier drives Drive 1.
    const auto modifiers = p.ask(SYSEX_GET_MODIFIER_INFO, {0x7F, 0x00});
    ASSERT_EQ(modifiers.size(), 16u);
    // The fields are low-first pairs: modifier id 100, then 3, then the target block 133 as 5, 1,
    // then 1. Ids run on from 100, so the sixteenth is 115.
    EXPECT_EQ(modifiers[0],
              sysExFrame(SYSEX_GET_MODIFIER_INFO, {100, 0, 3, 0, 133 & 0x7F, 133 >> 7, 1, 0}, kr5MkIIModelId));
    EXPECT_EQ(modifiers[15], sysExFrame(SYSEX_GET_MODIFIER_INFO, {115, 0, 0, 0, 0, 0, 0, 0}, kr5MkIIModelId));

    const auto layouts = p.ask(SYSEX_LAYOUT_SET, {0, 0, 0x7F, 0, 0, 0});
    // 152 answers are 8 groups of 19: answer 20 must carry 20 / 19 = 1 in byte 6 and 20 % 19 = 1
    // in the two bytes after it.
    ASSERT_EQ(layouts.size(), 152u);
    for (int i = 0; i < 152; ++i)
    {
        const ByteReader l(layouts[(size_t) i].data(), layouts[(size_t) i].size());
        ASSERT_EQ(l.u8(5), SYSEX_LAYOUT_SET);
        EXPECT_EQ(l.u8(6), i / 19);
        EXPECT_EQ(l.septet14(7), (uint32_t) (i % 19));
        ASSERT_TRUE(hasGoodChecksum(layouts[(size_t) i]));
    }
    EXPECT_EQ(ByteReader(layouts[1].data(), layouts[1].size()).septet14(9), 133u); // first effect button

    const auto footswitches = p.ask(SYSEX_FSGRID, {0, 0});
    ASSERT_EQ(footswitches.size(), 1u);
    Bytes fs = {0, 8};
    for (int f = 0; f < 8; ++f)
    {
        appendSeptet14(fs, (uint32_t) (184 + f));
        appendSeptet14(fs, 0);
        appendSeptet14(fs, 1 << 8);
    }
    EXPECT_EQ(footswitches[0], sysExFrame(SYSEX_FSGRID, fs, kr5MkIIModelId));
}

// --- Edits, presets and acknowledgements -------------------------------------

TEST(SimulatedUnit, SetParamWritesTheValueOfTheCurrentChannelAndAnswersWithIt)
{
    const ScopedModelId model(kr5MkIIModelId);
    struct Case
    {
        const char* what;
        uint16_t block, param, value;
        uint16_t stored;
        const char* text;
    };
    // In the tempo case 300 is sent, the unit keeps 250, and the reply's value, its text and
    // getParamValue all show 250. The reverb type is limited the same way, 99 ending at 5.
    const Case cases[] = {
        {"mix of Delay 1", 112, 17, 65534, 65534, "100.00 %"},
        {"type of Reverb 1", 110, 0, 3, 3, "PLATE"},
        {"a list value past its end is limited", 110, 0, 99, 5, "CATHEDRAL"},
        {"tempo", 141, 32, 300, 250, "250 BPM"},
        {"bypassing Drive 1", 133, 255, 1, 1, "BYPASSED"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        juce::MidiMessage request;
        const ParamSetRequest q{c.block, c.param, c.value, 1};
        buildParamSetMessage(request, &q);
        p.unit.receive(request);
        ASSERT_EQ(p.out.size(), 1u);
        ParamReply reply;
        ASSERT_TRUE(decodeParamReply(messageFrom(p.out[0]), reply));
        EXPECT_EQ(reply.value, c.stored);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(p.unit.getParamValue(c.block, c.param), c.stored);
    }

    // A block the preset does not hold is refused.
    UnitProbe p;
    juce::MidiMessage request;
    // Preset 0 has no block 150, so the answer is a status frame with the function and result 4 in
    // place of a parameter reply.
    const ParamSetRequest q{150, 0, 1, 1};
    buildParamSetMessage(request, &q);
    p.unit.receive(request);
    EXPECT_EQ(p.out, (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_PARAM_SET, 4}, kr5MkIIModelId)}));

    // Values live per channel: Delay 1 is on Y from scene 4 on.
    UnitProbe s;
    // Written in scene 0, where Delay 1 is on X. After the switch to scene 4 the same parameter is
    // read from Y and must not show 1000.
    const ParamSetRequest mix{112, 17, 1000, 1};
    buildParamSetMessage(request, &mix);
    s.unit.receive(request);
    s.ask(SYSEX_SET_SCENE, {4});
    EXPECT_FALSE(s.unit.isOnX(112));
    EXPECT_NE(s.unit.getParamValue(112, 17), 1000);
    EXPECT_TRUE(s.unit.isEngaged(110));
    s.ask(SYSEX_SET_SCENE, {5});
    EXPECT_FALSE(s.unit.isEngaged(110)) << "Reverb 1 is bypassed in odd scenes";
}

TEST(SimulatedUnit, AcknowledgesWritesAndAnnouncesThePresetAfterARecall)
{
    // One probe goes through the whole test and the steps build on each other: the renamed edit
    // buffer is saved to 42, and the later recall of 42 brings the name back.
    UnitProbe p;
    EXPECT_EQ(p.ask(SYSEX_SET_NAME, nameField("My Tone")),
              (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_SET_NAME, 0}, kr5MkIIModelId)}));
    EXPECT_EQ(p.unit.getEditBufferName(), "My Tone");
    EXPECT_EQ(p.ask(SYSEX_GET_FLAGS), (std::vector<Bytes>{sysExFrame(SYSEX_GET_FLAGS, {1}, kr5MkIIModelId)}));

    EXPECT_EQ(p.ask(SYSEX_SAVE_PATCH, {0, 42}),
              (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_SAVE_PATCH, 0}, kr5MkIIModelId)}));
    EXPECT_EQ(p.unit.getPresetName(42), "My Tone");

    // 1, 2 is location 130, past the 128 that the name query lists, so the answer is result 2 with
    // no PATCHNUM frame.
    EXPECT_EQ(p.ask(SYSEX_RECALL_PATCH, {1, 2}),
              (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_RECALL_PATCH, 2}, kr5MkIIModelId)}));
    EXPECT_EQ(p.ask(SYSEX_RECALL_PATCH, {0, 42}),
              (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_RECALL_PATCH, 0}, kr5MkIIModelId),
                                  sysExFrame(SYSEX_PATCHNUM, {0, 42}, kr5MkIIModelId)}));
    EXPECT_EQ(p.unit.getCurrentPreset(), 42);
    EXPECT_EQ(p.unit.getEditBufferName(), "My Tone");

    // A scene change is answered, then followed by the resync request.
    EXPECT_EQ(p.ask(SYSEX_SET_SCENE, {3}), (std::vector<Bytes>{sysExFrame(SYSEX_SET_SCENE, {3}, kr5MkIIModelId),
                                                               sysExFrame(SYSEX_RESYNC, {}, kr5MkIIModelId)}));
    EXPECT_EQ(p.unit.getCurrentScene(), 3);
}

TEST(SimulatedUnit, PresetDumpsGoOutAsThirtyFourFramesAndComeBackIntoTheEditBuffer)
{
    UnitProbe source;
    const auto dump = source.ask(SYSEX_PATCH_DUMP, {0, 9});
    ASSERT_EQ(dump.size(), 34u);
    juce::MemoryBlock file;
    for (auto& f : dump)
        file.append(f.data(), f.size());
    PresetTranslator reader;
    ASSERT_TRUE(reader.readSysEx(file, 10)) << reader.getErrorText();
    EXPECT_EQ(reader.getLocationLow(), 9);
    juce::String name;
    PresetTranslator::getPresetName(static_cast<const uint8_t*>(reader.getSourceImage().getData()),
                                    reader.getSourceImage().getSize(), 10, name);
    EXPECT_EQ(name, "Crunch 2");

    // Sent to another unit's edit buffer, frame by frame as the editor does.
    UnitProbe target;
    auto frames = dump;
    // The start frame names the destination: 0x7F, 0x7F in place of location 9 sends the dump to
    // the edit buffer. The other 33 frames go out as they were received.
    frames[0] = sysExFrame(SYSEX_PATCH_START, {0x7F, 0x7F, 0, 16}, kr5MkIIModelId);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        target.out.clear();
        target.unit.receive(messageFrom(frames[i]));
        ASSERT_GE(target.out.size(), 1u);
        EXPECT_EQ(target.out[0], sysExFrame(SYSEX_STATUS_MSG, {frames[i][5], 0}, kr5MkIIModelId)) << i;
    }
    // out is cleared before each frame, so this belongs to the last one; the number is 0 because a
    // paste leaves the unit on its current preset.
    EXPECT_EQ(target.out.back(), sysExFrame(SYSEX_PATCHNUM, {0, 0}, kr5MkIIModelId))
        << "the unit announces its preset after a paste";
    EXPECT_EQ(target.unit.getEditBufferName(), "Crunch 2");
    // The dump came from stored preset 9, so the source has to load it before the two grids can be
    // compared.
    source.ask(SYSEX_RECALL_PATCH, {0, 9});
    EXPECT_EQ(target.unit.getGrid(), source.unit.getGrid());

    // A dump whose check value is wrong is refused at its end.
    UnitProbe refusing;
    auto broken = frames;
    broken.back() = sysExFrame(SYSEX_PATCH_END, {1, 2, 3}, kr5MkIIModelId);
    for (auto& f : broken)
    {
        refusing.out.clear();
        refusing.unit.receive(messageFrom(f));
    }
    // Holds the answer to the end frame alone, since out is cleared per frame: result 3 and no
    // PATCHNUM. The edit buffer still has its first name, so the pasted preset was not taken over.
    EXPECT_EQ(refusing.out, (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_PATCH_END, 3}, kr5MkIIModelId)}));
    EXPECT_EQ(refusing.unit.getEditBufferName(), "Clean 1");
}

// --- Faults ------------------------------------------------------------------

TEST(SimulatedUnit, FaultsChangeTheAnswersAsTold)
{
    struct Case
    {
        const char* what;
        // Filled by position below: kind, function to hit (-1 for any), answers to let through
        // first, how many to hit (-1 for no limit), chance, delay in milliseconds and the result
        // code for refuse.
        SimulatedUnit::FaultRule rule;
        std::function<void(const std::vector<Bytes>&)> check;
    };
    // Byte 6 of this frame is the load and byte 7 the checksum, which the corrupt case relies on.
    const auto normal = sysExFrame(SYSEX_CPU_LOAD, {63}, kr5MkIIModelId);
    const Case cases[] = {
        {"drop", {Fault::drop}, [](auto& out) { EXPECT_TRUE(out.empty()); }},
        {"duplicate",
         {Fault::duplicate},
         [&normal](auto& out) {
             EXPECT_EQ(out, (std::vector<Bytes>{normal, normal}));
         }},
        {"truncate",
         {Fault::truncate},
         [&normal](auto& out) { EXPECT_EQ(out, (std::vector<Bytes>{Bytes(normal.begin(), normal.begin() + 4)})); }},
        {"corrupt",
         {Fault::corrupt},
         [&normal](auto& out)
         {
             ASSERT_EQ(out.size(), 1u);
             EXPECT_NE(out[0][6], normal[6]);
             EXPECT_EQ(out[0][7], normal[7]) << "the checksum stays as it was";
         }},
        {"refuse",
         {Fault::refuse, -1, 0, -1, 1.0, 0, 9},
         [](auto& out) {
             EXPECT_EQ(out, (std::vector<Bytes>{sysExFrame(SYSEX_STATUS_MSG, {SYSEX_CPU_LOAD, 9}, kr5MkIIModelId)}));
         }},
        {"silent", {Fault::silent}, [](auto& out) { EXPECT_TRUE(out.empty()); }},
        {"only another function",
         {Fault::drop, SYSEX_GET_FLAGS},
         [&normal](auto& out) { EXPECT_EQ(out, (std::vector<Bytes>{normal})); }},
        {"after letting one through",
         {Fault::drop, SYSEX_CPU_LOAD, 1},
         [&normal](auto& out) { EXPECT_EQ(out, (std::vector<Bytes>{normal})); }},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnitProbe p;
        ASSERT_EQ(p.unit.getCpuLoad(), 63);
        p.unit.addFault(c.rule);
        c.check(p.ask(SYSEX_CPU_LOAD));
    }
}

TEST(SimulatedUnit, DelayedAnswersWaitForTheClockAndCountedFaultsWearOff)
{
    FakeClock clock;
    UnitProbe p;
    // Hits one CPU load answer and holds it for 250 ms: 249 is too early, one more lets pump()
    // send it. The late frame lands in p.out, as pump() uses the same sender as receive().
    p.unit.addFault({Fault::delay, SYSEX_CPU_LOAD, 0, 1, 1.0, 250});
    EXPECT_TRUE(p.ask(SYSEX_CPU_LOAD).empty());
    clock.advance(249);
    p.unit.pump();
    EXPECT_TRUE(p.out.empty());
    clock.advance(1);
    p.unit.pump();
    EXPECT_EQ(p.out.size(), 1u);
    EXPECT_EQ(p.ask(SYSEX_CPU_LOAD).size(), 1u) << "the fault hit one answer only";
}

// A late answer on a cable holds back what the unit sends after it; a delay
// that does not keep the order lets the next answer overtake it.
TEST(SimulatedUnit, AnInOrderDelayHoldsBackWhatFollowsIt)
{
    for (const bool inOrder : {true, false})
    {
        SCOPED_TRACE(inOrder ? "in order" : "overtaken");
        FakeClock clock;
        UnitProbe p;
        SimulatedUnit::FaultRule rule{Fault::delay, SYSEX_CPU_LOAD, 0, 1, 1.0, 250};
        rule.inOrder = inOrder;
        p.unit.addFault(rule);
        EXPECT_TRUE(p.ask(SYSEX_CPU_LOAD).empty());
        EXPECT_EQ(p.ask(SYSEX_CPU_LOAD).empty(), inOrder) << "the second answer";
        clock.advance(250);
        p.unit.pump();
        // Both ways end at two: in order, pump() releases both; overtaken, the second was already
        // in out and pump() adds the late one.
        EXPECT_EQ(p.out.size(), 2u);
        EXPECT_EQ(p.ask(SYSEX_CPU_LOAD).size(), 1u) << "once the late one went, answers go at once";
    }
}

TEST(SimulatedUnit, ChanceFaultsReplayWithTheSameSeed)
{
    auto run = [](uint32_t seed)
    {
        UnitProbe p({10, 6, 2, seed});
        p.unit.addFault({Fault::drop, -1, 0, -1, 0.5});
        p.unit.addFault({Fault::corrupt, -1, 0, -1, 0.25});
        return p.ask(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F});
    };
    const auto first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
    // A 0.5 drop chance should leave about 64 of the 128 names; the wide bounds allow for the draw
    // but still catch a rule that hits none or all.
    EXPECT_GT(first.size(), 30u);
    EXPECT_LT(first.size(), 100u);
}

// --- Running the editor without hardware -------------------------------------

TEST(SimulatedUnitHost, StandsInForTheHardwareUnderItsPortName)
{
    {
        // Created before the engine so that refreshPortLists() finds its port, and therefore
        // destroyed after it.
        SimulatedUnitHost host;
        // No FakeClock here: the 20 ms are real, and as this test does not call pump(), the host
        // has to get the late answer out itself.
        host.getUnit().addFault({Fault::delay, SYSEX_QUERY_VERSION, 0, -1, 1.0, 20});
        MidiProcessing engine;
        engine.refreshPortLists();
        ASSERT_EQ(engine.getPortSet().getInputEntry(0).name, host.getPortName());
        ASSERT_TRUE(engine.getPortSet().openInput(host.getPortName()));
        ASSERT_TRUE(engine.getPortSet().openOutput(host.getPortName()));
        ASSERT_TRUE(engine.startWithOpenPorts());

        const ScopedModelId model(kr5MkIIModelId);
        SysExTransaction version;
        version.setRequest(buildSysExMessage(SYSEX_QUERY_VERSION, {}, 10));
        engine.submitTransaction(&version);
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        // Polls until the transaction leaves pending; the 5 second limit turns a lost answer into
        // a failed check instead of a hang.
        while (version.getEffectiveState() == SysExTransaction::pending && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep(1);
        EXPECT_EQ(version.getEffectiveState(), SysExTransaction::complete) << "the delayed answer came out on time";
        // version was handed over by address and is destroyed before engine, so the engine is
        // stopped while it still exists.
        engine.stopEngine();
    }
}
