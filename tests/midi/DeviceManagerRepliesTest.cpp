/*
 * Feeds hand-built SysEx frames to the mirror as if a request had just been answered, then checks
 * which of its fields changed. A test names the function of the request and its replies, and where
 * it matters the expected reply count and the request's payload. Good replies come with near
 * misses: cut frames, frames of another function, refusals and incomplete sets. Depending on the
 * function, a near miss leaves the old state standing or resets it, so a test usually loads good
 * data first to tell the two apart.
 */
#include "DeviceManagerFixture.h"

#include "midi/ShellHooks.h"

using namespace mirrortest;

namespace
{
class DeviceManagerRepliesTest : public MirrorFixture
{
protected:
    // The status-word frame has no checksum byte: F0, header, 5 bytes a word, F7.
    static juce::MidiMessage statesFrame(const std::vector<uint32_t>& words)
    {
        Bytes b{0xF0, 0x00, 0x3E, 0x11, 0x05, SYSEX_QUERY_STATES};
        // Data bytes carry seven bits, so 32 bits need five of them, as four would hold only 28.
        // Three words make 6 + 15 + 1 = 22 bytes, the size the block state test asserts.
        for (auto w : words)
            b = b + septets(juce::ByteOrder::swap(w), 5); // sent bytes-reversed
        b.push_back(0xF7);
        return messageOf(b);
    }

    static juce::MidiMessage nameFrame(int location, const char* name)
    {
        // The location is split into two 7-bit numbers, high part first, because a data byte
        // cannot exceed 127: location 130 goes out as 1, 2.
        return buildSysExMessage(SYSEX_QUERY_NAME_BY_NUM,
                                 Bytes{(uint8_t) (location / 128), (uint8_t) (location % 128)} +
                                     latin1(name, PresetNameEntry::nameSize),
                                 kr5ModelId);
    }

    static std::string nameOf(const uint8_t* bytes)
    {
        // A name may fill all 32 bytes with no NUL after it, so the length is bounded rather than
        // left to a terminator.
        return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 32));
    }
};
} // namespace

TEST_F(DeviceManagerRepliesTest, AllPresetNamesArriveInOneTransaction)
{
    resetPresetNames(mirror);
    std::vector<juce::MidiMessage> replies;
    for (int i = 0; i < 128; ++i)
        replies.push_back(nameFrame(i, ("Preset " + std::to_string(i)).c_str()));
    // Location 130 lies outside the 128 entries. It must be dropped without growing the list,
    // which the size check below would show.
    replies.push_back(nameFrame(130, "Beyond the list"));
    // Location 7 already has its full name at this point, so a decoder that accepted the cut frame
    // would overwrite "Preset 7" and fail the loop below.
    replies.push_back(truncated(nameFrame(7, "Cut short"), 40));
    replies.push_back(buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId));
    // 131 frames are passed against an expected count of 3, and the names must still be stored.
    decode(SYSEX_QUERY_NAME_BY_NUM, replies, 3); // the count is not checked

    ASSERT_EQ(mirror.presetNames.size(), 128);
    for (int i = 0; i < 128; ++i)
    {
        const auto& e = mirror.presetNames.getReference(i);
        // The position in the list is the location itself, so entry i must carry the two halves of
        // i.
        EXPECT_EQ(e.high * 128 + e.low, i);
        EXPECT_EQ(nameOf(e.name), "Preset " + std::to_string(i));
    }
    juce::StringArray list;
    mirror.getPresetNameList(list);
    EXPECT_EQ(list[127], "Preset 127");
}

TEST_F(DeviceManagerRepliesTest, IdentityAndFirmwareReplies)
{
    decode(SYSEX_WHO_AM_I, {status(SYSEX_WHO_AM_I, 1)});
    EXPECT_EQ(mirror.identified, 0);
    // The payload holds only zeros, so the model number 10 can come only from the model byte in
    // the frame's header.
    decode(SYSEX_WHO_AM_I, {buildSysExMessage(SYSEX_STATUS_MSG, {0, 0}, kr5MkIIModelId)});
    EXPECT_EQ(mirror.identified, 1);
    EXPECT_EQ(mirror.identifiedModel, 10);

    // The first two bytes are major and minor, joined as 6 + 2 / 100 = 6.02. The four bytes after
    // them land in moreNumbers, which puts the 4 at index 3.
    decode(SYSEX_QUERY_VERSION, {buildSysExMessage(SYSEX_QUERY_VERSION, {6, 2, 1, 2, 3, 4}, kr5MkIIModelId)});
    EXPECT_EQ(mirror.firmwareKnown, 1);
    EXPECT_EQ(mirror.firmware.major, 6);
    EXPECT_EQ(mirror.firmware.minor, 2);
    EXPECT_EQ(mirror.firmware.moreNumbers[3], 4);
    EXPECT_FLOAT_EQ(mirror.firmware.version, 6.02f);
    EXPECT_EQ(mirror.firmware.model, 10);
}

TEST_F(DeviceManagerRepliesTest, PresetNumberReplyReportsThePresetChange)
{
    // Starting from a scene other than 0 makes the reset to scene 0 visible after the preset
    // change.
    mirror.currentScene = 4;
    decode(SYSEX_PATCHNUM, {buildSysExMessage(SYSEX_PATCHNUM, {0, 5}, kr5ModelId)});
    ASSERT_EQ(mirror.presetChanges.size(), 1u);
    EXPECT_EQ(mirror.presetChanges[0].first, 0);
    EXPECT_EQ(mirror.presetChanges[0].second, 5);
    EXPECT_EQ(mirror.presetNumber, 5);
    EXPECT_EQ(mirror.currentScene, 0);

    // The payload would read as preset 6, but the frame belongs to another function, so no second
    // change may be recorded.
    decode(SYSEX_PATCHNUM, {buildSysExMessage(SYSEX_CPU_LOAD, {0, 6}, kr5ModelId)});
    EXPECT_EQ(mirror.presetChanges.size(), 1u);
}

TEST_F(DeviceManagerRepliesTest, EditBufferNameNeedsTheWholeField)
{
    // The whole frame takes 40 bytes, 32 of text and 8 of framing. Cut to 38 it must store
    // nothing, not even the part of the name that did arrive.
    const auto reply = buildSysExMessage(SYSEX_QUERY_NAME, latin1("Clean Machine", 32), kr5ModelId);
    decode(SYSEX_QUERY_NAME, {truncated(reply, 38)});
    EXPECT_EQ(nameOf(mirror.presetName), "");
    decode(SYSEX_QUERY_NAME, {reply});
    EXPECT_EQ(nameOf(mirror.presetName), "Clean Machine");
}

TEST_F(DeviceManagerRepliesTest, GridReplyGivesCellsWithRouting)
{
    Bytes payload;
    const uint16_t ids[8] = {100, 0, 112, 0, 0, 120, 0, 141};
    const uint16_t routing[8] = {0, 0, 1, 0, 0, 2, 0, 3};
    // A cell takes four bytes, two for the block id and two for the routing. Eight cells make 32
    // bytes, and with 8 of framing the frame is 40 long.
    for (int i = 0; i < 8; ++i)
        payload = payload + septets(ids[i], 2) + septets(routing[i], 2);
    const auto reply = buildSysExMessage(SYSEX_GET_GRID, payload, kr5ModelId);
    ASSERT_EQ(reply.getRawDataSize(), 40);

    decode(SYSEX_GET_GRID, {reply});
    ASSERT_EQ(mirror.cells.cells.size(), 8);
    EXPECT_EQ(mirror.gridBlockIds[2], 112);
    EXPECT_EQ(mirror.gridRouting[7], 3);
    // The list packs a cell into one word, with the routing in the upper 16 bits and the id in the
    // lower: (2 << 16) + 120 = 131192.
    EXPECT_EQ(mirror.cells.cells[5], (2u << 16) | 120u);

    // A refusal, a foreign frame or a cut one says nothing about the grid.
    const juce::MidiMessage unusable[] = {truncated(reply, 39), status(SYSEX_GET_GRID, 1),
                                          buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId)};
    // The grid from the good reply is still in the mirror, so a decoder that cleared or partly
    // wrote it before checking the frame would be caught here.
    for (const auto& bad : unusable)
    {
        decode(SYSEX_GET_GRID, {bad});
        ASSERT_EQ(mirror.gridBlockIds.size(), 8u);
        EXPECT_EQ(mirror.gridBlockIds[2], 112);
        EXPECT_EQ(mirror.gridRouting[7], 3);
        EXPECT_EQ(mirror.cells.cells.size(), 8);
    }
}

TEST_F(DeviceManagerRepliesTest, BlockStatesAreByteReversedAndFiledUnderTheScene)
{
    // The low bits hold the block id, bit 24 says engaged and bit 25 says the X set. The second
    // word has neither bit, so block 112 is bypassed and on Y.
    const uint32_t engagedX = 100u | (1u << 24) | (1u << 25);
    const uint32_t bypassedY = 112u | (1u << 31);
    const auto states = statesFrame({engagedX, bypassedY, 141u | (1u << 24)});
    ASSERT_EQ(states.getRawDataSize(), 22);

    // The answer is a set of two frames. The scene frame comes first and supplies the number under
    // which the words of the second are filed.
    decode(SYSEX_QUERY_STATES, {buildSysExMessage(SYSEX_SET_SCENE, {2}, kr5ModelId), states});
    EXPECT_EQ(mirror.currentScene, 2);
    ASSERT_EQ(mirror.statusWords.size(), 3);
    EXPECT_EQ(mirror.statusWords[0], engagedX);
    EXPECT_EQ(mirror.statusWords[1], bypassedY);
    ASSERT_EQ(model.sceneStates.size(), 1);
    EXPECT_EQ(model.sceneStates[0]->scene, 2);
    EXPECT_EQ(model.sceneStates[0]->statusWords, mirror.statusWords);

    mirror.firmware.model = 5;
    EXPECT_TRUE(mirror.isEffectEngaged(100, nullptr));
    EXPECT_EQ(mirror.getValueSetOf(112), 1) << "bit 25 clear: the Y set";

    // One byte short: the words kept, set rejected, nothing filed for scene 3.
    decode(SYSEX_QUERY_STATES, {buildSysExMessage(SYSEX_SET_SCENE, {3}, kr5ModelId), truncated(states, 21)});
    // The cut frame has 21 of its 22 bytes. The three words from the good set stay, and the intact
    // scene frame is not enough to file a second entry.
    EXPECT_EQ(mirror.statusWords.size(), 3);
    EXPECT_EQ(model.sceneStates.size(), 1);

    // A reply missing from the set: nothing at all.
    mirror.statusWords.clearQuick();
    // Two replies are expected and one is given. The list was emptied first, so a word taken from
    // the lone frame would show.
    decode(SYSEX_QUERY_STATES, {states}, 2);
    EXPECT_TRUE(mirror.statusWords.isEmpty());
}

TEST_F(DeviceManagerRepliesTest, UnitStateReplies)
{
    decode(SYSEX_SET_SCENE, {buildSysExMessage(SYSEX_SET_SCENE, {5}, kr5ModelId)});
    // Numbers travel low septet first, so block 112 is 0x70, 0 and the state byte follows it.
    decode(SYSEX_XY, {buildSysExMessage(SYSEX_XY, septets(112, 2) + Bytes{1}, kr5ModelId)});
    decode(SYSEX_CPU_LOAD, {buildSysExMessage(SYSEX_CPU_LOAD, {47}, kr5ModelId)});
    // The flags are single bits, lowest first: 0x0B is binary 1011, which unpacks to 1, 1, 0, 1.
    decode(SYSEX_GET_FLAGS, {buildSysExMessage(SYSEX_GET_FLAGS, {0x0B}, kr5ModelId)});
    decode(SYSEX_BPM, {buildSysExMessage(SYSEX_BPM, septets(240, 2), kr5ModelId)});
    decode(SYSEX_GET_POSITION, {buildSysExMessage(SYSEX_GET_POSITION, {9}, kr5ModelId)});

    EXPECT_EQ(mirror.currentScene, 5);
    EXPECT_EQ(mirror.xyRecord.blockId, 112);
    EXPECT_EQ(mirror.xyRecord.state, 1);
    EXPECT_EQ(mirror.cpuLoad, 47);
    const uint8_t flags[4] = {1, 1, 0, 1};
    EXPECT_TRUE(std::equal(flags, flags + 4, mirror.presetFlags));
    EXPECT_EQ(mirror.tempo, 240);
    EXPECT_EQ(mirror.position, 9);
    EXPECT_EQ(mirror.positionValid, 1);

    // A refusal is not ignored here: it withdraws the validity that the good reply set.
    decode(SYSEX_GET_POSITION, {status(SYSEX_GET_POSITION, 3)});
    EXPECT_EQ(mirror.positionValid, 0);
}

TEST_F(DeviceManagerRepliesTest, GraphNeedsAllPointsOrIsCleared)
{
    Bytes points;
    // The largest point, 127 * 100 = 12700, still fits two septets, whose limit is 16383. The
    // frame is 128 * 2 + 8 = 264 bytes long.
    for (int i = 0; i < 128; ++i)
        points = points + septets((uint32_t) (i * 100), 2);
    const auto reply = buildSysExMessage(SYSEX_GET_GRAPHN, points, kr5ModelId);
    ASSERT_EQ(reply.getRawDataSize(), 264);

    decode(SYSEX_GET_GRAPHN, {reply});
    EXPECT_EQ(mirror.graph[127], 12700);
    // The function of the request decides: a GRAPHN reply to GRAPH is refused.
    decode(SYSEX_GET_GRAPH, {reply});
    EXPECT_EQ(mirror.graph[127], 0);
    // The graph is filled again so that the zero checked next is the work of the cut frame and not
    // left over from the refused one.
    decode(SYSEX_GET_GRAPHN, {reply});
    decode(SYSEX_GET_GRAPHN, {truncated(reply, 262)});
    EXPECT_EQ(mirror.graph[1], 0);
}

TEST_F(DeviceManagerRepliesTest, PresetDumpKeepsTheRawFramesOfAWellFormedSet)
{
    const auto start = buildSysExMessage(SYSEX_PATCH_START, {0x7F, 0x7F, 2, 0}, kr5ModelId);
    // A 16-bit value needs three septets, so the payload is a two-byte 2 followed by two values of
    // three bytes each.
    const auto data =
        buildSysExMessage(SYSEX_PATCH_DATA, septets(2, 2) + septets(0x1234, 3) + septets(0xBEEF, 3), kr5ModelId);
    const auto end = buildSysExMessage(SYSEX_PATCH_END, {0, 0}, kr5ModelId);
    decode(SYSEX_PATCH_DUMP, {start, data, end});
    EXPECT_EQ(bytesOf(mirror.presetDump), bytesOf(start) + bytesOf(data) + bytesOf(end));

    // Three bad sets follow: a foreign frame in the middle, one frame missing out of three, and a
    // data frame cut to 5 bytes. None may replace or shorten the dump already held.
    const auto kept = bytesOf(mirror.presetDump);
    decode(SYSEX_PATCH_DUMP, {start, buildSysExMessage(SYSEX_CPU_LOAD, {1}, kr5ModelId), end});
    decode(SYSEX_PATCH_DUMP, {start, data}, 3);
    decode(SYSEX_PATCH_DUMP, {start, truncated(data, 5), end});
    EXPECT_EQ(bytesOf(mirror.presetDump), kept);
}

TEST_F(DeviceManagerRepliesTest, RefusedPlacementIsKeptForTheGrid)
{
    // The last argument is the payload of the request, block 100 and then cell 3, in the order
    // sendPlaceEffect writes them.
    decode(SYSEX_PLACE_EFFECT, {status(SYSEX_PLACE_EFFECT, 0)}, 1, septets(100, 2) + Bytes{3});
    EXPECT_EQ(mirror.placementStatus.result, 0);
    decode(SYSEX_PLACE_EFFECT, {status(SYSEX_PLACE_EFFECT, 9)}, 1, septets(100, 2) + Bytes{3});
    EXPECT_EQ(mirror.placementStatus.function, SYSEX_PLACE_EFFECT);
    EXPECT_EQ(mirror.placementStatus.result, 9);
    EXPECT_EQ(mirror.ampPlacements, 0) << "no Amp block is valid on this unit";
}

TEST_F(DeviceManagerRepliesTest, ShortCutAndOversizedRepliesNeverCrashTheDispatcher)
{
    // Every decoded function, answered by frames cut at every length, by
    // frames far longer than any field, and by bytes that are no frame at all.
    resetPresetNames(mirror);
    mirror.gridBlockIds = {100, 0};
    mirror.gridRouting = {0, 1};
    mirror.buildCellList(mirror.cells);
    // The fixed seed gives the same bytes on every run, so a crash can be reproduced.
    juce::Random random(1234);

    for (int function = 0; function <= 71; ++function)
    {
        Bytes payload(300);
        for (auto& b : payload)
            b = (uint8_t) random.nextInt(256);
        payload[0] = 0; // keep some decoders past their first checks
        const auto full = buildSysExMessage(function, payload, kr5ModelId);
        const auto oversized = buildSysExMessage(function, Bytes(4000, 0x41), kr5ModelId);
        // Lengths from 1 to 40 cut inside the header as well as inside the payload, so a read at a
        // fixed offset is tried with too few bytes.
        for (size_t n = 1; n <= 40; ++n)
        {
            decode(function, {truncated(full, n)});
            // The request payload varies too, from 0 to 3 bytes, for decoders that look back at
            // what was asked.
            decode(function, {truncated(full, n), truncated(full, n)}, 2, Bytes(n % 4, 0x7F));
        }
        decode(function, {full, oversized});
        decode(function, {oversized});
        decode(function, {messageOf({0x90, 0x40, 0x7F})});
    }
    // No value is compared. The test fails only if a decoder crashes or a memory checker stops the
    // run.
    SUCCEED();
}
