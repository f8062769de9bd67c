/*
 * Runs single editor requests from start to finish against a simulated unit and checks the SysEx
 * frames sent, the manager's mirror of the unit and the state each request ends in. The usual path
 * is to connect a rig, clear the frames recorded while connecting, start a request, fill its
 * fields, and let runUntilEnded carry out the steps. Fields set after startRequest still count
 * because the steps that read them run in that last call. The rig's notifier collects warnings, so
 * a request can end as done and still have reported a problem.
 */
#include "EditingSupport.h"

#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

// The asked tempo is a plain int and the sent one a 16-bit word, so the order of limiting and
// narrowing matters. 65531 must give 250, the upper bound. -5 must give 30, yet narrowed first it
// would become 65531 and end at 250. 70000 narrowed first would wrap to 4464.
TEST(RequestSteps, TempoIsLimitedToTheUnitsRange)
{
    struct Case
    {
        int asked;
        uint16_t sent;
    };
    RequestRig rig;
    rig.connect();
    for (auto c : {Case{300, 250}, Case{12, 30}, Case{120, 120}, Case{65531, 250}, Case{-5, 30}, Case{70000, 250}})
    {
        // One rig serves all the cases, so the frames of the previous case have to go before the
        // count of one below can hold.
        rig.clearSent();
        ASSERT_NE(rig.manager->start(SetTempoArgs{c.asked}), 0u) << c.asked;
        runUntilEnded(rig, requestSetTempo);
        const auto sent = rig.sentOf(SYSEX_PARAM_SET);
        ASSERT_EQ(sent.size(), 1u) << c.asked;
        // The expected frame comes from the same builder the program has, which leaves the limited
        // value as the thing under test.
        juce::MidiMessage expected;
        const ParamSetRequest p{141, 32, c.sent, 1};
        buildParamSetMessage(expected, &p);
        EXPECT_EQ(sent[0], bytesOf(expected)) << c.asked;
        EXPECT_EQ(rig.manager->getRequest(requestSetTempo).state, RequestState::done);
    }
}

TEST(RequestSteps, FootswitchGridIsWrittenAsThreeWordsPerSwitch)
{
    RequestRig rig;
    rig.connect();
    rig.clearSent();
    auto* r = rig.manager->startRequest(requestSetFootswitchGrid);
    r->fsGridOp = 1;
    // Deliberately differs from the eight records added below. The sent count byte and the field
    // itself must both end up as 8.
    r->fsRecordCount = 6; // the records themselves decide
    for (int i = 0; i < 8; ++i)
    {
        FootswitchRecord f;
        // Only the first switch gets a value above 127, so that its word needs both of its 7-bit
        // halves. The others run from 185 to 191.
        f.presetFunction = (uint16_t) (i == 0 ? 300 : 184 + i);
        f.globalFunction = 0;
        f.globalMode = 1;
        f.presetSwitchMode = 1;
        r->fsRecords.add(f);
    }
    runUntilEnded(rig, requestSetFootswitchGrid);

    const auto sent = rig.sentOf(SYSEX_FSGRID);
    ASSERT_EQ(sent.size(), 1u);
    const auto payload = payloadOfFrame(sent[0]);
    // Two leading bytes, the operation and the record count, then eight records of three words
    // with two bytes per word: 2 + 8 * 6 = 50.
    ASSERT_EQ(payload.size(), 50u);
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(payload[1], 8);
    // Words go low seven bits first. 300 is 2 * 128 + 44, hence 0x2C, 0x02. The zero global
    // function gives two zero bytes. The two modes share the last word: 0x01, 0x02 is 1 + 2 * 128
    // = 257, which is bit 0 and bit 8 set.
    EXPECT_EQ(std::vector<uint8_t>(payload.begin() + 2, payload.begin() + 8),
              (std::vector<uint8_t>{0x2C, 0x02, 0x00, 0x00, 0x01, 0x02}));
    EXPECT_EQ(r->fsRecordCount, 8);
    // The unit answers with its grid, which is then the mirror's.
    ASSERT_EQ(rig.manager->fsGridRecords.size(), 8);
    EXPECT_EQ(rig.manager->fsGridRecords[0].presetFunction, 300);
    EXPECT_EQ(rig.manager->getRequest(requestSetFootswitchGrid).state, RequestState::done);
}

// Each row starts one request on a fresh rig, fills it and compares the first frame of the given
// function. An empty payload normally means that only the sending of such a frame is checked. The
// editor disconnect is the exception, as its payload really has to be empty.
TEST(RequestSteps, SmallSystemRequestsSendTheirPayloads)
{
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(PresetStateMachine&)> fill;
        int function;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"outputs sounding",
         requestMuteOutputs,
         [](PresetStateMachine& r) { r.setArgs(MuteOutputsArgs{false}); },
         SYSEX_MUTE,
         {0x01}},
        {"outputs muted",
         requestMuteOutputs,
         [](PresetStateMachine& r) { r.setArgs(MuteOutputsArgs{true}); },
         SYSEX_MUTE,
         {0x00}},
        {"editor disconnect", requestEditorDisconnect, nullptr, SYSEX_EDITOR_DISCONNECT, {}},
        {"one layout value",
         requestKr5GetLayout,
         [](PresetStateMachine& r)
         {
             r.scene = 2;
             r.paramId = 9;
         },
         SYSEX_LAYOUT_SET,
         {0, 2, 9, 0, 0, 0}},
        {"set a layout value",
         requestKr5SetLayout,
         [](PresetStateMachine& r)
         {
             // The scene is set on the request itself and again as the first argument. The
             // expected payload carries it in its second byte, and 200 is split into 72 and 1.
             r.scene = 1;
             r.setArgs(SetLayoutArgs{1, 9, 200});
         },
         SYSEX_LAYOUT_SET,
         {1, 1, 9, 0, 200 & 0x7F, 200 >> 7}},
        {"tempo to use",
         requestSetTempoToUse,
         [](PresetStateMachine& r) {
             r.setArgs(SetTempoToUseArgs{141, 33, 1});
         },
         SYSEX_PARAM_SET,
         {}},
        {"export reads a dump of the location",
         requestFileExport,
         [](PresetStateMachine& r)
         {
             r.presetHi = 0;
             r.presetLo = 3;
         },
         SYSEX_PATCH_DUMP,
         {0, 3}},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        rig.clearSent();
        auto* r = rig.manager->startRequest(c.id);
        // A request without arguments has a null fill, and calling an empty std::function would
        // throw.
        if (c.fill)
            c.fill(*r);
        runUntilEnded(rig, c.id);
        EXPECT_EQ(rig.manager->getRequest(c.id).state, RequestState::done) << c.what;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
        const auto sent = rig.sentOf(c.function);
        ASSERT_FALSE(sent.empty()) << c.what;
        if (! c.payload.empty() || c.function == SYSEX_EDITOR_DISCONNECT)
        {
            EXPECT_EQ(payloadOfFrame(sent[0]), c.payload) << c.what;
        }
    }
}

TEST(RequestSteps, PresetDumpOfALocationArrivesWhole)
{
    RequestRig rig;
    rig.connect();
    auto* r = rig.manager->startRequest(requestGetPresetData);
    r->presetHi = 0;
    r->presetLo = 3;
    runUntilEnded(rig, requestGetPresetData);
    EXPECT_EQ(rig.manager->getRequest(requestGetPresetData).state, RequestState::done);
    // The collected dump is compared byte for byte with the unit's own, so a lost, repeated or
    // misordered frame fails here.
    EXPECT_EQ(rig.manager->presetDump, rig.unit.getPresetDump(3));
}

TEST(RequestSteps, SavedPresetTakesTheEditBuffersNameIntoTheList)
{
    struct Case
    {
        uint8_t hi, lo;
        bool stored;
    };
    // Both locations share the low byte 5 and differ in the high byte. If the high byte were
    // dropped, the refused save would rename entry 5, which is why that entry is examined in both
    // cases.
    for (auto c : {Case{0, 5, true}, Case{2, 5, false}})
    {
        RequestRig rig;
        rig.connect();
        // The new name goes into the edit buffer first. The save request is given only a location,
        // so the name in the list has to come from that buffer.
        rig.manager->start(SetNameArgs{"Edited Sound"});
        runUntilEnded(rig, requestSetName);
        const auto before = rig.manager->presetNames;

        auto* r = rig.manager->startRequest(requestSavePreset);
        r->presetHi = c.hi;
        r->presetLo = c.lo;
        runUntilEnded(rig, requestSavePreset);

        // The unit refuses a location it does not have: that save did not happen.
        EXPECT_EQ(rig.manager->getRequest(requestSavePreset).state,
                  c.stored ? RequestState::done : RequestState::timedOut);
        const auto& entry = rig.manager->presetNames[5];
        // The name field is fixed in width and need not end in a zero, so it is read by length and
        // its trailing padding trimmed before comparing.
        const auto name = ByteReader(entry.name, sizeof(entry.name)).latin1Text(0, 32).trimEnd();
        EXPECT_EQ(name == "Edited Sound", c.stored) << (int) c.hi;
        if (! c.stored)
        {
            EXPECT_EQ(std::memcmp(entry.name, before[5].name, sizeof(entry.name)), 0);
        }
    }
}

// The image may come from either model, but what goes out must carry the model of the connected
// unit and the destination asked for, not the location stored in the image.
TEST(RequestSteps, PastedPresetGoesToTheEditBufferInTheConnectedModel)
{
    struct Case
    {
        const char* what;
        int imageModel;
    };
    for (auto c : {Case{"same model", 10}, Case{"the other model", 5}})
    {
        RequestRig rig; // a model-10 unit
        rig.connect();

        juce::MemoryBlock image;
        if (c.imageModel == 10)
        {
            image = rig.unit.getPresetDump(17);
        }
        else
        {
            // Builds a default preset for model 5 and stores location 17 in it. That differs from
            // the 0x7F, 0x7F requested below, so a location left unreplaced would show in the
            // header.
            PresetTranslator t;
            ASSERT_TRUE(t.initDefault(5));
            ASSERT_TRUE(t.translate(5));
            t.setLocation(0, 17);
            ASSERT_TRUE(t.writeSysEx(image));
        }
        rig.clearSent();
        auto* r = rig.manager->startRequest(requestPastePreset);
        r->presetHi = 0x7F;
        r->presetLo = 0x7F;
        r->presetImage = image;
        runUntilEnded(rig, requestPastePreset);

        EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
        const auto starts = rig.sentOf(SYSEX_PATCH_START);
        ASSERT_EQ(starts.size(), 1u) << c.what;
        // The fifth byte of the frame is the model number, which must be 10 even when the image
        // was made for model 5.
        EXPECT_EQ(starts[0][4], 10) << c.what;
        EXPECT_EQ(rig.sentOf(SYSEX_PATCH_DATA).size(), 32u) << c.what;
        EXPECT_EQ(rig.sentOf(SYSEX_PATCH_END).size(), 1u) << c.what;
        PatchHeader header;
        ASSERT_TRUE(decodePatchStart(messageOf(starts[0]), header)) << c.what;
        EXPECT_EQ(header.locationHigh, 0x7F) << c.what;
        EXPECT_EQ(header.locationLow, 0x7F) << c.what;
        // Only the same-model image is a copy of preset 17, so only then can the edit buffer's
        // name be compared with that preset's.
        if (c.imageModel == 10)
        {
            EXPECT_EQ(rig.unit.getEditBufferName(), rig.unit.getPresetName(17)) << c.what;
        }
    }
}

// A rejected image must stop the paste before the first frame leaves, so that the unit never
// receives part of a preset. The request still ends as done, and the warning is the only sign of
// failure. The two messages tell a failed conversion from a failure to set the destination.
TEST(RequestSteps, PasteOfSomethingThatIsNoPresetShowsWhyAndSendsNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;
        size_t cutFromFirstFrame = 0; // the image is then a whole preset dump, its first frame cut short
    };
    const Case cases[] = {
        {"foreign maker",
         {0xF0, 0x00, 0x00, 0x00, 10, 0x77, 0, 0xF7},
         "Error: Unable to convert data for paste operation."},
        {"too short", {0xF0, 0x00, 0x3E}, "Error: Unable to convert data for paste operation."},
        {"not a preset start",
         {0xF0, 0x00, 0x3E, 0x11, 10, 0x78, 0, 0, 0xF7},
         "Error: Unable to set destination preset number for paste operation."},
        {"a first frame one byte short", {}, "Error: Unable to convert data for paste operation.", 1},
        {"a first frame two bytes short", {}, "Error: Unable to convert data for paste operation.", 2},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        rig.clearSent();
        auto* r = rig.manager->startRequest(requestPastePreset);
        r->presetImage = juce::MemoryBlock(c.image.data(), c.image.size());
        if (c.cutFromFirstFrame > 0)
        {
            // Bytes gone from before the checksum: the frame still parses, its word count does not hold.
            const auto dump = rig.unit.getPresetDump(17);
            std::vector<uint8_t> bytes(static_cast<const uint8_t*>(dump.getData()),
                                       static_cast<const uint8_t*>(dump.getData()) + dump.getSize());
            // Stops at the byte just before the first 0xF7, which ends the first frame. Bytes
            // inside a SysEx frame stay below 0x80, so 0xF7 cannot turn up earlier.
            size_t checksum = 0;
            while (bytes[checksum + 1] != 0xF7)
                ++checksum;
            // The range ends before the checksum, so that byte and the 0xF7 stay. With the
            // checksum at index n, a cut of 2 removes n - 2 and n - 1.
            bytes.erase(bytes.begin() + (std::ptrdiff_t) (checksum - c.cutFromFirstFrame),
                        bytes.begin() + (std::ptrdiff_t) checksum);
            r->presetImage = juce::MemoryBlock(bytes.data(), bytes.size());
        }
        runUntilEnded(rig, requestPastePreset);

        ASSERT_EQ(rig.notifier.warnings.size(), 1u) << c.what;
        EXPECT_EQ(rig.notifier.warnings[0].title, "Paste Preset") << c.what;
        EXPECT_EQ(rig.notifier.warnings[0].message, c.message) << c.what;
        EXPECT_TRUE(rig.sent.empty()) << c.what;
        EXPECT_EQ(rig.manager->getRequest(requestPastePreset).state, RequestState::done) << c.what;
    }
}

TEST(RequestSteps, ConnectToEitherModelReadsAllNames)
{
    for (int model : {5, 10})
    {
        // The model has to be set before the rig is built, since the rig takes the configuration
        // in its constructor.
        auto config = SimulatedUnit::defaultConfig();
        config.model = model;
        RequestRig rig(config);
        rig.connect();
        EXPECT_EQ(rig.manager->firmware.model, model);
        EXPECT_EQ(rig.manager->getRequest(requestInitialization).state, RequestState::done) << model;
        const auto sent = rig.sentOf(SYSEX_QUERY_NAME_BY_NUM);
        ASSERT_EQ(sent.size(), 1u) << model;
        // A single query with both bytes at 0x7F fetches all names. Entry 127 being filled in
        // shows that the replies were followed to the end of the list.
        EXPECT_EQ(payloadOfFrame(sent[0]), (std::vector<uint8_t>{0x7F, 0x7F})) << model;
        const auto& last = rig.manager->presetNames[127];
        EXPECT_EQ(last.low, 127) << model;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << model;
    }
}
