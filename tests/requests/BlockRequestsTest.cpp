/*
 * Runs the requests that edit blocks and the grid through a RequestRig, which joins the request
 * manager to a simulated unit. Each test builds its own rig, connects it so that the manager has a
 * mirror of preset 0, starts a request and runs it to its end. The result is then judged from
 * several sides: the request's state, the unit's own grid, values, modifiers and routing, the
 * manager's mirror, the frames that were sent and the warnings shown. Setup edits go through the
 * same requests, so clearSent() is called wherever a test counts frames that setup could also have
 * produced.
 */
#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

// Preset 0 of the simulated unit: 133 122 112 110 / - 118 - -.
TEST(BlockRequests, GridEditsChangeTheUnitsGrid)
{
    // A placement packs the block id above bit 16 and the cell in the low bits: 114 << 16 | 4 puts
    // block 114 into cell 4. Cells count along the first row as 0 to 3 and the second as 4 to 7,
    // which is also the order of the expected grid.
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(RequestRig&)> start;
        std::vector<uint16_t> grid;
    };
    const Case cases[] = {
        {"insert into an empty cell",
         requestInsertBlock,
         [](RequestRig& rig) { rig.manager->start(InsertBlockArgs{{114 << 16 | 4}}); },
         {133, 122, 112, 110, 114, 118, 0, 0}},
        {"insert two",
         requestInsertBlock,
         [](RequestRig& rig) {
             // Cell 4 becomes 114 and cell 7 becomes 124, with 118 still between them in cell 5,
             // so one request has to carry out both placements.
             rig.manager->start(InsertBlockArgs{{114 << 16 | 4, 124 << 16 | 7}});
         },
         {133, 122, 112, 110, 114, 118, 0, 124}},
        {"move one cell right",
         requestMoveBlock,
         [](RequestRig& rig) {
             // The first argument is a cell, not a block id: cell 5 holds 118, which ends in cell
             // 6 and leaves 0 behind.
             rig.manager->start(MoveBlockArgs{5, 1, 1});
         },
         {133, 122, 112, 110, 0, 0, 118, 0}},
        {"delete",
         requestDeleteBlock,
         [](RequestRig& rig) { rig.manager->start(DeleteBlockArgs{2}); },
         {133, 122, 0, 110, 0, 118, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // A new rig per case starts again from preset 0; with a shared one, the block inserted by
        // the first case would show up in the grids expected after it.
        RequestRig rig;
        rig.connect();
        c.start(rig);
        runUntilEnded(rig, c.id);
        EXPECT_EQ(stateOf(rig, c.id), RequestState::done) << c.what;
        // The unit and the mirror are compared with the same list, since an edit that reached only
        // one of them would leave the editor showing a grid the unit does not have.
        EXPECT_EQ(rig.unit.getGrid(), c.grid) << c.what;
        EXPECT_EQ(mirrorGrid(rig), c.grid) << c.what;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
    }
}

TEST(BlockRequests, BypassSwitchesTheBlockOnTheUnitAndInTheMirror)
{
    RequestRig rig;
    rig.connect();
    // The argument is the bypass state, the inverse of engaged: 1 must leave block 110 disengaged,
    // and 0 must engage it again on the same rig.
    for (uint16_t value : {1, 0})
    {
        ASSERT_TRUE(rig.manager->start(BypassBlockArgs{110, value}));
        runUntilEnded(rig, requestBypassBlock);
        EXPECT_EQ(stateOf(rig, requestBypassBlock), RequestState::done);
        EXPECT_EQ(rig.unit.isEngaged(110), value == 0) << value;
        EXPECT_EQ(rig.manager->isEffectEngaged(110, nullptr), value == 0) << value;
    }
}

TEST(BlockRequests, ClearAndInitializePresetWalkEveryBlockOfTheGrid)
{
    struct Case
    {
        const char* what;
        RequestId id;
        int function;
        std::vector<int> asked; // block id, or for placements the cell
        std::vector<uint16_t> grid;
    };
    // Clear sends one placement per occupied cell, so the empty cells 4, 6 and 7 are not asked
    // for. Initialize keeps the grid and asks for defaults block by block: the five on the grid in
    // cell order, then 139, 140 and 173, which have no cell.
    const Case cases[] = {
        {"clear", requestClearPreset, SYSEX_PLACE_EFFECT, {0, 1, 2, 3, 5}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"initialize",
         requestInitializePreset,
         SYSEX_SET_DEFAULTS,
         {133, 122, 112, 110, 118, 139, 140, 173},
         {133, 122, 112, 110, 0, 118, 0, 0}},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        // Moves a value away from its default first; without this, the later check that initialize
        // restored the default would pass even if nothing had been reset.
        rig.manager->start(SetParamArgs{112, 2, 1234, 1});
        runUntilEnded(rig, requestSetParam);
        const uint16_t factory = getSimParamDef(112, 2).defaultValue;
        ASSERT_NE(rig.unit.getParamValue(112, 2), factory);
        rig.clearSent();

        rig.manager->startRequest(c.id);
        runUntilEnded(rig, c.id);

        EXPECT_EQ(stateOf(rig, c.id), RequestState::done) << c.what;
        std::vector<int> asked;
        // The payload starts at byte 6. A placement carries the block id in bytes 6 and 7 and the
        // cell in byte 8; the defaults request is identified by its block id instead.
        for (const auto& f : rig.sentOf(c.function))
            asked.push_back(c.function == SYSEX_PLACE_EFFECT ? f[8] : blockIdOfRequest(f));
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(rig.unit.getGrid(), c.grid) << c.what;
        EXPECT_EQ(mirrorGrid(rig), c.grid) << c.what;
        if (c.id == requestInitializePreset)
        {
            EXPECT_EQ(rig.unit.getParamValue(112, 2), factory);
            EXPECT_EQ(rig.effects.findValueStore(112)->staleSets[0], 1) << "the model's values are gone";
            EXPECT_EQ(rig.unit.getEditBufferName().trim(), "INIT");
        }
        else
        {
            EXPECT_EQ(rig.unit.getEditBufferName().trim(), "");
        }
    }
}

namespace
{
// Rewrites every frame of an image to another model, checksum included.
juce::MemoryBlock asModel(const juce::MemoryBlock& image, uint8_t model)
{
    // Works on a copy, so the caller's image stays as it was. Frames are found by their closing
    // 0xF7, which cannot occur inside one because SysEx data bytes stay below 0x80.
    auto bytes = bytesOf(image);
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 0xF7)
            continue;
        // The model byte lies inside the range the checksum covers, so it has to be written first.
        // For a 13-byte frame at start 0, i is 12: the checksum goes to byte 11 and covers the 11
        // bytes 0 to 10.
        bytes[start + 4] = model;
        bytes[i - 1] = sysExChecksum(bytes.data() + start, i - 1 - start);
        start = i + 1;
    }
    return juce::MemoryBlock(bytes.data(), bytes.size());
}
} // namespace

TEST(BlockRequests, BlockCopyThenPasteReproducesTheBlockInTheConnectedModel)
{
    // The second pass relabels the copied image as model 5, to show that the paste rewrites the
    // frames for the connected model 10.
    for (uint8_t clipboardModel : {10, 5})
    {
        RequestRig rig; // model 10; preset 0 has a modifier on parameter 1 of block 133
        rig.connect();
        rig.manager->start(InsertBlockArgs{{134 << 16 | 6}});
        runUntilEnded(rig, requestInsertBlock);
        rig.manager->start(SetParamArgs{133, 2, 4321, 1});
        runUntilEnded(rig, requestSetParam);
        // Source and target must differ in a value and in the modifier beforehand, or the
        // comparisons after the paste would prove nothing.
        ASSERT_NE(rig.unit.getParamValue(134, 2), rig.unit.getParamValue(133, 2));
        ASSERT_LT(rig.unit.findModifier(134, 1), 0);

        // The block id is filled in on the started request, before runUntilEnded drives its steps.
        rig.manager->startRequest(requestBlockCopy)->blockId = 133;
        runUntilEnded(rig, requestBlockCopy);
        ASSERT_EQ(stateOf(rig, requestBlockCopy), RequestState::done);
        EXPECT_EQ(rig.manager->blockClipboard.blockId, 133);
        EXPECT_EQ(rig.manager->blockClipboard.modifiers.size(), 1u);
        ASSERT_GT(rig.manager->blockClipboard.block.getSize(), 0u);
        if (clipboardModel != 10)
            rig.manager->blockClipboard.block = asModel(rig.manager->blockClipboard.block, clipboardModel);

        rig.clearSent();
        rig.manager->start(BlockPasteArgs{134});
        runUntilEnded(rig, requestBlockPaste);

        const int model = clipboardModel;
        EXPECT_EQ(stateOf(rig, requestBlockPaste), RequestState::done) << model;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << model;
        const auto starts = rig.sentOf(SYSEX_EFFECT_START);
        ASSERT_EQ(starts.size(), 1u) << model;
        EXPECT_EQ(blockIdOfRequest(starts[0]), 134) << model;
        size_t frames = 0;
        // Start, data and end frames are each checked for model 10 and a valid checksum: a model
        // byte changed without a new checksum would fail here in the model 5 pass.
        for (int function : {SYSEX_EFFECT_START, SYSEX_EFFECT_DATA, SYSEX_EFFECT_END})
        {
            for (const auto& f : rig.sentOf(function))
            {
                EXPECT_EQ(f[4], 10) << model;
                EXPECT_TRUE(hasValidChecksum(f)) << model;
                ++frames;
            }
        }
        EXPECT_GE(frames, 3u) << model;
        for (int p = 0; p < getBlockParamCount(133); ++p)
            EXPECT_EQ(rig.unit.getParamValue(134, p), rig.unit.getParamValue(133, p)) << model << " " << p;
        EXPECT_GE(rig.unit.findModifier(134, 1), 0) << "the modifier came along";
        EXPECT_GE(rig.unit.findModifier(133, 1), 0) << "and stayed with the source";
    }
}

TEST(BlockRequests, PasteOfAnImageThatIsNoBlockSaysSoAndGoesOn)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
    };
    // Both images must be turned down for their content, as the clipboard names block 133 in
    // either case. The second is a frame whose function byte, at index 5, opens a preset.
    const Case cases[] = {
        {"empty clipboard", {}},
        {"a preset, not a block", {0xF0, 0x00, 0x3E, 0x11, 10, SYSEX_PATCH_START, 0, 0, 0xF7}},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        rig.clearSent();
        BlockClipboard source;
        source.blockId = 133;
        if (! c.image.empty())
            source.block = juce::MemoryBlock(c.image.data(), c.image.size());
        rig.manager->start(BlockPasteArgs{134, source});
        runUntilEnded(rig, requestBlockPaste);

        ASSERT_EQ(rig.notifier.warnings.size(), 1u) << c.what;
        EXPECT_EQ(rig.notifier.warnings[0].title, "Error: Unable to set effectId for block paste operation.") << c.what;
        EXPECT_EQ(rig.notifier.warnings[0].message, "") << c.what;
        EXPECT_TRUE(rig.sentOf(SYSEX_EFFECT_START).empty()) << c.what;
        EXPECT_TRUE(rig.sentOf(SYSEX_PATCH_START).empty()) << c.what;
        // The request still ends as done and not as failed: the refusal is reported by exactly one
        // warning, and no start frame of either kind goes out.
        EXPECT_EQ(stateOf(rig, requestBlockPaste), RequestState::done) << c.what;
    }
}

TEST(BlockRequests, SmallBlockStepsSendTheirPayloads)
{
    struct Case
    {
        const char* what;
        RequestId id;
        std::function<void(PresetStateMachine&)> fill;
        int function;
        std::vector<uint8_t> payload;
        // Left null where the frame alone is checked; fill is null where the request needs no
        // arguments.
        std::function<bool(const SimulatedUnit&)> unitHasIt;
    };
    // Block ids travel as two 7-bit bytes, low part first: 133 is 5 + 1 * 128 and so becomes 05
    // 01, while 112 fits in the first byte and becomes 112, 0.
    const Case cases[] = {
        {"select for editing",
         requestEditEffect,
         [](PresetStateMachine& r) { r.blockId = 133; },
         SYSEX_EDIT_EFFECT,
         {0x05, 0x01},
         [](const SimulatedUnit& u) { return u.getEditBlock() == 133; }},
        {"graph by number",
         requestQueryEffectGraphIndex,
         [](PresetStateMachine& r) {
             // Only the graph number 2 reaches the payload; block 112 does not appear in the
             // frame.
             r.setArgs(GraphIndexArgs{112, 2});
         },
         SYSEX_GET_GRAPHN,
         {2},
         nullptr},
        {"graph of the selected block", requestQueryEffectGraph, nullptr, SYSEX_GET_GRAPH, {}, nullptr},
        {"reset one block",
         requestInitializeBlock,
         [](PresetStateMachine& r) { r.blockId = 112; },
         SYSEX_SET_DEFAULTS,
         {112, 0},
         nullptr},
        {"disconnect the second row from the first",
         requestBlockConnect,
         [](PresetStateMachine& r) {
             // Source cell, destination cell, then 0 to disconnect; the swap test below passes 1
             // to connect. Cell 5 must then have no input left in the routing.
             r.connections.add({0, 5, 0});
         },
         SYSEX_CONNECT_EFFECT,
         {0, 5, 0},
         [](const SimulatedUnit& u) { return u.getRouting()[5] == 0; }},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        rig.clearSent();
        auto* r = rig.manager->startRequest(c.id);
        if (c.fill)
            c.fill(*r);
        runUntilEnded(rig, c.id);
        EXPECT_EQ(stateOf(rig, c.id), RequestState::done) << c.what;
        const auto sent = rig.sentOf(c.function);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(payloadOfFrame(sent[0]), c.payload) << c.what;
        if (c.unitHasIt)
        {
            EXPECT_TRUE(c.unitHasIt(rig.unit)) << c.what;
        }
    }
}

// What the grid sends when a block is dropped on another: both placements,
// then the links both cells had.
TEST(BlockRequests, BlockSwapTradesTwoBlocksWithTheirValuesModifiersAndLinks)
{
    RequestRig rig;
    rig.connect();
    ASSERT_TRUE(rig.manager->start(SetModifierArgs{118, 2, 0, 4}));
    runUntilEnded(rig, requestSetModifier);
    ASSERT_GE(rig.unit.findModifier(118, 2), 0);
    // Different values for the two blocks, so that values ending up on the wrong block would be
    // noticed.
    for (auto [block, value] : {std::pair<int16_t, uint16_t>{122, 1111}, {118, 2222}})
    {
        rig.manager->start(SetParamArgs{(uint16_t) block, 3, value, 1});
        runUntilEnded(rig, requestSetParam);
    }
    // Read back from the unit after the edits and before the swap, as the baseline for the checks
    // at the end.
    const uint16_t phaser = rig.unit.getParamValue(122, 3), flanger = rig.unit.getParamValue(118, 3);
    const auto routing = rig.unit.getRouting();

    const int source = 1, target = 5;
    auto* r = rig.manager->startRequest(requestBlockSwap);
    // 118 is the block that gets replaced: the first placement puts 122 on its cell 5, and the
    // second puts 118 back on cell 1.
    r->blockId = 118;
    r->placements.add(122 << 16 | target);
    r->placements.add(118 << 16 | source);
    // The links are collected while the mirror still shows the old layout. For each cell, those
    // coming in are added as source to cell and those going out as cell to destination, all with 1
    // to connect.
    for (int cell : {source, target})
    {
        juce::Array<uint8_t> from, to;
        rig.manager->getCellConnections(cell, from, to);
        for (auto s : from)
            r->connections.add({s, (uint8_t) cell, 1});
        for (auto d : to)
            r->connections.add({(uint8_t) cell, d, 1});
    }
    EXPECT_FALSE(r->connections.isEmpty());
    runUntilEnded(rig, requestBlockSwap);

    EXPECT_EQ(stateOf(rig, requestBlockSwap), RequestState::done);
    EXPECT_EQ(rig.unit.getGrid(), (std::vector<uint16_t>{133, 118, 112, 110, 0, 122, 0, 0}));
    EXPECT_EQ(mirrorGrid(rig), rig.unit.getGrid());
    // Links belong to cells and not to blocks, so after the trade the routing must equal the one
    // saved before it.
    EXPECT_EQ(rig.unit.getRouting(), routing);
    EXPECT_EQ(rig.unit.getParamValue(122, 3), phaser);
    EXPECT_EQ(rig.unit.getParamValue(118, 3), flanger);
    EXPECT_GE(rig.unit.findModifier(118, 2), 0) << "the replaced block's modifier was written again";
}

// A start frame one byte shorter than this model's (no flag byte) is rebuilt
// in this model's length; the frames after it must come through untouched.
TEST(BlockRequests, RebuiltStartFrameOfAnotherLengthLeavesTheNextFrameWhole)
{
    RequestRig rig;
    rig.connect();
    rig.manager->start(InsertBlockArgs{{134 << 16 | 6}});
    runUntilEnded(rig, requestInsertBlock);
    rig.manager->start(SetParamArgs{133, 2, 4321, 1});
    runUntilEnded(rig, requestSetParam);
    rig.manager->startRequest(requestBlockCopy)->blockId = 133;
    runUntilEnded(rig, requestBlockCopy);

    auto bytes = bytesOf(rig.manager->blockClipboard.block);
    ASSERT_GT(bytes.size(), 13u);
    // A start frame of this model has 13 bytes: ten up to the payload's fourth byte, the flag byte
    // at 10, the checksum at 11 and 0xF7 at 12.
    ASSERT_EQ(bytes[12], 0xF7);
    // Keeps the first ten bytes, leaves out the flag and closes the frame with a new checksum and
    // 0xF7, which gives 12 bytes.
    std::vector<uint8_t> shortStart(bytes.begin(), bytes.begin() + 10);
    shortStart.push_back(sysExChecksum(shortStart.data(), shortStart.size()));
    shortStart.push_back(0xF7);
    BlockClipboard source = rig.manager->blockClipboard;
    bytes.erase(bytes.begin(), bytes.begin() + 13);
    bytes.insert(bytes.begin(), shortStart.begin(), shortStart.end());
    source.block = juce::MemoryBlock(bytes.data(), bytes.size());
    size_t dataFrames = 0;
    // Counts the data frames in the image by 0xF0 with the function five bytes later; the bound i
    // + 5 keeps that look-ahead inside the buffer.
    for (size_t i = 0; i + 5 < bytes.size(); ++i)
        dataFrames += bytes[i] == 0xF0 && bytes[i + 5] == SYSEX_EFFECT_DATA ? 1 : 0;
    ASSERT_GT(dataFrames, 0u);
    rig.clearSent();

    rig.manager->start(BlockPasteArgs{134, source});
    runUntilEnded(rig, requestBlockPaste);

    EXPECT_EQ(stateOf(rig, requestBlockPaste), RequestState::done);
    const auto starts = rig.sentOf(SYSEX_EFFECT_START);
    ASSERT_EQ(starts.size(), 1u);
    // The 12-byte start must go out as 13 bytes. Were the extra byte taken from the frame behind
    // it, the count of data frames or the values compared below would no longer match.
    EXPECT_EQ(starts[0].size(), 13u);
    EXPECT_TRUE(hasValidChecksum(starts[0]));
    EXPECT_EQ(rig.sentOf(SYSEX_EFFECT_DATA).size(), dataFrames) << "every data frame went out";
    for (int p = 0; p < getBlockParamCount(133); ++p)
        EXPECT_EQ(rig.unit.getParamValue(134, p), rig.unit.getParamValue(133, p)) << p;
}
