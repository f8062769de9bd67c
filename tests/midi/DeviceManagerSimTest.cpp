/*
 * Runs the mirror against a simulated unit, so that requests, replies and decoding are tested as
 * one loop. An exchange sends a request and waits for the given number of replies, and settle does
 * the same for a transaction that a sender returned. The tests then compare the mirror with what
 * the unit itself reports. Order matters: model, scene and block states must be fetched before
 * anything that is interpreted through them.
 */
#include "SimMirrorFixture.h"

#include "midi/ShellHooks.h"

using namespace mirrortest;

namespace
{
class DeviceManagerSimTest : public SimMirrorFixture
{
protected:
    static std::string text(const uint8_t* name)
    {
        // The field has 32 characters and need not end in NUL, hence the limit. Trailing padding
        // is removed so that the names compare as plain text.
        return juce::String(juce::CharPointer_ASCII((const char*) name), 32).trimEnd().toStdString();
    }
};
} // namespace

TEST_F(DeviceManagerSimTest, ConnectAndLoadAPresetIntoTheMirror)
{
    // Identification and the names of all locations.
    ASSERT_TRUE(exchange(SYSEX_WHO_AM_I, {}, 1, 0x7F));
    EXPECT_EQ(mirror.identified, 1);
    EXPECT_EQ(mirror.identifiedModel, 10);
    ASSERT_TRUE(exchange(SYSEX_QUERY_VERSION));
    EXPECT_EQ(mirror.firmware.model, 10);
    EXPECT_FLOAT_EQ(mirror.firmware.version, 6.02f);
    // The check gets nothing but the mirror, so the identity and version replies must have been
    // decoded before it.
    ASSERT_EQ(checkUnitCompatibility(mirror), UnitCompatibility::compatible);
    resetPresetNames(mirror);
    // One request brings 128 replies, one for each location, and the exchange succeeds only as a
    // whole.
    ASSERT_TRUE(exchange(SYSEX_QUERY_NAME_BY_NUM, {0x7F, 0x7F}, 128));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(text(mirror.presetNames.getReference(i).name), rig.unit.getPresetName(i).trimEnd().toStdString())
            << i;

    // The preset number reply hands over to loading the preset.
    rig.unit.recallFromPanel(20);
    rig.turn(3);
    ASSERT_TRUE(exchange(SYSEX_PATCHNUM));
    ASSERT_FALSE(mirror.presetChanges.empty());
    // Looks at the latest change and not at how many there were, so changes reported earlier do
    // not matter.
    EXPECT_EQ(mirror.presetChanges.back(), (std::pair<int16_t, int16_t>(0, 20)));
    int16_t number = 0, scene = 0;
    ASSERT_TRUE(mirror.getPresetNumber(number, scene));
    EXPECT_EQ(number, 20);

    // The scene is settled before the block states are asked for, because the states are filed
    // under a scene and this test expects them under 5.
    ASSERT_TRUE(settle(mirror.sendSetScene(5)));
    EXPECT_EQ(mirror.currentScene, 5);
    // Two replies are expected, the scene frame and the frame with the status words.
    ASSERT_TRUE(exchange(SYSEX_QUERY_STATES, {}, 2));
    ASSERT_TRUE(exchange(SYSEX_GET_GRID));
    ASSERT_TRUE(exchange(SYSEX_CPU_LOAD));
    ASSERT_TRUE(exchange(SYSEX_GET_FLAGS));
    ASSERT_TRUE(exchange(SYSEX_QUERY_NAME));
    ASSERT_TRUE(exchange(SYSEX_BPM));
    ASSERT_TRUE(exchange(SYSEX_GET_MODIFIER_INFO, {0x7F, 0}, SimulatedUnit::modifierCount));

    // Grid, routing and the block states of scene 5.
    const auto grid = rig.unit.getGrid();
    ASSERT_EQ(mirror.cells.cells.size(), (int) grid.size());
    for (size_t c = 0; c < grid.size(); ++c)
        EXPECT_EQ(BlockCellList::blockIdOf(mirror.cells.cells[(int) c]), grid[c]) << c;
    juce::Array<uint8_t> sources, destinations;
    mirror.getCellConnections(1, sources, destinations);
    // Cell 1 is fed by cell 0, so the routing bits must resolve to that single source.
    EXPECT_EQ(sources, juce::Array<uint8_t>({0}));
    for (auto id : grid)
    {
        // Id 0 marks an empty cell, which has no engage state or value set to compare.
        if (id == 0)
            continue;
        EXPECT_EQ(mirror.isEffectEngaged(id, nullptr), rig.unit.isEngaged(id)) << id;
        // The mirror numbers the sets 0 for X and 1 for Y, while the unit answers with a yes or no
        // for X.
        EXPECT_EQ(mirror.getValueSetOf(id), rig.unit.isOnX(id) ? 0 : 1) << id;
    }
    EXPECT_EQ(mirror.getValueSetOf(112), 1) << "block 112 plays its Y state from scene 4 on";
    ASSERT_EQ(model.sceneStates.size(), 1);
    EXPECT_EQ(model.sceneStates[0]->scene, 5);

    EXPECT_EQ(mirror.cpuLoad, rig.unit.getCpuLoad());
    EXPECT_EQ(mirror.presetFlags[0], 0);
    EXPECT_EQ(mirror.tempo, rig.unit.getTempo());
    EXPECT_EQ(text(mirror.presetName), "Funk 3");

    // Preset 20 has a modifier on its first block.
    auto* slot = model.modifierSlots[0];
    EXPECT_EQ(slot->blockId, (int16_t) grid[0]);
    EXPECT_EQ(slot->paramId, 1);
    EXPECT_EQ(slot->entries[0].value, 3);
    EXPECT_EQ(slot->stale, 1);
    // The second slot still has block id 0: the preset's one modifier must not spill into it.
    EXPECT_EQ(model.modifierSlots[1]->blockId, 0);
}

TEST_F(DeviceManagerSimTest, ParameterValuesArriveWithTheirDisplayTexts)
{
    // This test skips the version exchange, so the model is set by hand. The states are fetched
    // next because they decide which value set block 112 is on.
    mirror.firmware.model = 10;
    ASSERT_TRUE(exchange(SYSEX_QUERY_STATES, {}, 2));
    // The last field is 0, so this request reads the unit's value, whereas the two further down
    // carry 1 and change it.
    const ParamSetRequest readBack{112, 1, 0, 0};
    ASSERT_TRUE(settle(mirror.sendParamSet(&readBack)));
    ParamReply stored;
    // The value is looked up in the set the block is playing. Asking for the other set could miss
    // what the reply has just stored.
    ASSERT_TRUE(model.getParameterValue(112, 1, mirror.getValueSetOf(112), stored));
    EXPECT_EQ(stored.value, rig.unit.getParamValue(112, 1));
    EXPECT_FALSE(stored.text.isEmpty());

    // Parameter 32 of block 141 is the tempo, so its reply must update the mirror's tempo as well
    // as the unit's.
    const ParamSetRequest tempo{141, 32, 133, 1};
    ASSERT_TRUE(settle(mirror.sendParamSet(&tempo)));
    EXPECT_EQ(mirror.tempo, 133);
    EXPECT_EQ(rig.unit.getTempo(), 133);

    // Bypassing a block flips its engage bit in the mirror at once.
    const ParamSetRequest bypass{112, 255, 1, 1};
    // Block 112 has to be engaged at this point, or the bypass below would prove nothing.
    ASSERT_TRUE(mirror.isEffectEngaged(112, nullptr));
    ASSERT_TRUE(settle(mirror.sendParamSet(&bypass)));
    EXPECT_FALSE(mirror.isEffectEngaged(112, nullptr));
    EXPECT_FALSE(rig.unit.isEngaged(112));
}

TEST_F(DeviceManagerSimTest, SettingsAndTheRawPresetDumpFromTheUnit)
{
    rig.unit.setMidiChannel(7);
    rig.unit.setDisplayOffset(1);
    ASSERT_TRUE(exchange(SYSEX_GET_MIDI_CHANNEL));
    ASSERT_TRUE(exchange(SYSEX_GET_CONFIG, {0x7E, 0x05}));
    EXPECT_EQ(settings.midiChannel, 7);
    EXPECT_EQ(settings.displayOffset, 1);

    // The number of frames in a dump depends on the model, so the expected count is asked for
    // model 10. The payload is the location in two parts, 0 * 128 + 20.
    ASSERT_TRUE(exchange(SYSEX_PATCH_DUMP, {0, 20}, (uint64_t) MidiProcessing::getDumpBaseCount(10)));
    EXPECT_EQ(bytesOf(mirror.presetDump), bytesOf(rig.unit.getPresetDump(20)));
}

TEST_F(DeviceManagerSimTest, FaultyAnswersLeaveTheMirrorAsItWasAndTheQueueMoving)
{
    ASSERT_TRUE(exchange(SYSEX_GET_GRID));
    ASSERT_TRUE(exchange(SYSEX_QUERY_NAME));
    ASSERT_TRUE(exchange(SYSEX_QUERY_STATES, {}, 2));
    // Copies of a good state, taken before any fault is set, which every faulty answer below must
    // leave unchanged.
    const auto cells = mirror.cells.cells;
    const auto words = mirror.statusWords;
    const auto name = text(mirror.presetName);

    using Fault = SimulatedUnit::Fault;
    for (const auto fault : {Fault::truncate, Fault::corrupt, Fault::refuse, Fault::silent, Fault::drop})
    {
        for (const int function : {SYSEX_GET_GRID, SYSEX_QUERY_NAME, SYSEX_QUERY_STATES})
        {
            // A refused grid query is an answer: it empties the grid.
            if (fault == Fault::refuse && function == SYSEX_GET_GRID)
                continue;
            // Rules would pile up over the loop, so the old one is removed and only the fault
            // under test is active.
            rig.unit.clearFaults();
            SimulatedUnit::FaultRule rule{fault};
            rule.function = function;
            rig.unit.addFault(rule);
            // The result is ignored because several of these faults make the exchange fail. What
            // counts is that the mirror stays the same.
            exchange(function, {}, function == SYSEX_QUERY_STATES ? 2 : 1);
            EXPECT_EQ(mirror.cells.cells, cells) << (int) fault << " on " << function;
            EXPECT_EQ(mirror.statusWords, words) << (int) fault << " on " << function;
            EXPECT_EQ(text(mirror.presetName), name) << (int) fault << " on " << function;
        }
    }
    rig.unit.clearFaults();
    // A transaction stuck at the head of the queue would block this one, so a normal answer shows
    // that the faulty ones have all left it.
    EXPECT_TRUE(exchange(SYSEX_CPU_LOAD));
    EXPECT_EQ(mirror.cpuLoad, rig.unit.getCpuLoad());
}

TEST_F(DeviceManagerSimTest, TimedOutTransactionShowsItsBoxOnlyWhenItsFlagAsksForIt)
{
    RecordingNotifier notifier;
    // The rule names no function, so it silences the version query without being tied to it.
    rig.unit.addFault({SimulatedUnit::Fault::silent});
    for (bool report : {false, true})
    {
        notifier.warnings.clear();
        auto t = rig.request(SYSEX_QUERY_VERSION);
        // With stepOwned set the dispatcher does not delete the transaction after the time-out, so
        // raw can still be used by settle.
        t->setFlags(SysExTransaction::stepOwned | (report ? SysExTransaction::reportTimeOut : 0));
        auto* raw = t.release();
        mirror.submitTransaction(raw);
        EXPECT_FALSE(settle(raw)) << report;

        if (! report)
        {
            EXPECT_TRUE(notifier.warnings.empty());
            continue;
        }
        ASSERT_EQ(notifier.warnings.size(), 1u);
        // The text carries both reply counts: none came, and one was expected.
        EXPECT_EQ(notifier.warnings[0].title, "DeviceManager: Message timed out for opCode: " +
                                                  lookupCodeText(SysExFunctionNames, SYSEX_QUERY_VERSION) +
                                                  ". Recvd 0, expected 1");
        EXPECT_EQ(notifier.warnings[0].message, "");
        EXPECT_EQ(notifier.warnings[0].button, "OK");
    }
}
