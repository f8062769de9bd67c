/*
 * Runs the X/Y requests of a connected RequestRig against its simulated unit and checks both the
 * messages sent and the state they leave in the unit and the editor's value stores. Each test
 * starts a request on the rig's manager and runs it until it has ended before looking at results.
 * Where traffic is compared, the sent messages are cleared after the set-up, so that only the
 * request's own remain. Channel 0 is X and channel 1 is Y, both in the messages and as index of
 * the value sets.
 */
#include "EditingSupport.h"

#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

// Preset 0 of the simulated unit: 133 122 112 110 / - 118 - -; in scenes 4
// to 7 block 112 plays Y, every other block X.
namespace
{
// One sent X/Y message in comparable form, with channel 0 for X and 1 for Y.
struct XYMessage
{
    int block, channel, change;
    bool operator==(const XYMessage& o) const { return block == o.block && channel == o.channel && change == o.change; }
};

// GoogleTest uses this to print the three fields when a comparison fails.
std::ostream& operator<<(std::ostream& os, const XYMessage& m)
{
    return os << "{" << m.block << ", " << m.channel << ", " << m.change << "}";
}

// Takes the channel from byte 8 and the change flag from byte 9 of each frame and keeps the order
// of sending, so a comparison also fails on reordered or extra messages.
std::vector<XYMessage> xySent(const RequestRig& rig)
{
    std::vector<XYMessage> out;
    for (const auto& f : rig.sentOf(SYSEX_XY))
        out.push_back({blockIdOfRequest(f), f[8], f[9]});
    return out;
}
} // namespace

TEST(XYRequests, SetXYSwitchesTheBlockAndReadsTheValuesOfItsNewChannel)
{
    RequestRig rig;
    rig.connect();
    // Y comes first because block 110 starts on X; both passes are then real changes.
    for (bool toY : {true, false})
    {
        rig.clearSent();
        rig.manager->start(SetXYArgs{110, toY});
        runUntilEnded(rig, requestSetXY);
        EXPECT_EQ(stateOf(rig, requestSetXY), RequestState::done) << toY;
        EXPECT_EQ(xySent(rig), (std::vector<XYMessage>{{110, toY ? 1 : 0, 1}})) << toY;
        EXPECT_EQ(rig.unit.isOnX(110), ! toY);
        EXPECT_EQ(rig.manager->getCurrentChannel(110), toY ? 1 : 0);
        const auto* store = rig.effects.findValueStore(110);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ((int) store->valueSets[toY ? 1 : 0].size(), getBlockParamCount(110)) << toY;
    }
}

TEST(XYRequests, OneChannelCopiedIntoTheOther)
{
    struct Case
    {
        const char* what;
        std::function<void(RequestRig&)> copy;
    };
    const Case cases[] = {
        {"through the clipboard",
         [](RequestRig& rig)
         {
             rig.notifications.clear();
             rig.manager->start(XYClipboardCopyArgs{112, false});
             runUntilEnded(rig, requestXYClipboard);
             // A failed ASSERT leaves only this lambda; the checks after the copy still run.
             ASSERT_EQ(stateOf(rig, requestXYClipboard), RequestState::done);
             EXPECT_EQ(rig.codes(),
                       (std::vector<int32_t>{beginCodeOf(requestXYClipboard), endCodeOf(requestXYClipboard)}));
             // The argument false chose X, so only set 0 is filled and set 1 stays empty.
             EXPECT_EQ(rig.manager->xyClipboardValues.blockId, 112);
             EXPECT_EQ(rig.manager->xyClipboardSet, 0);
             EXPECT_EQ((int) rig.manager->xyClipboardValues.valueSets[0].size(), getBlockParamCount(112));
             EXPECT_TRUE(rig.manager->xyClipboardValues.valueSets[1].empty());

             rig.notifications.clear();
             rig.manager->start(XYClipboardPasteArgs{112, true});
             runUntilEnded(rig, requestXYClipboard);
             // Copy and paste share one request id, but paste is expected to announce itself with
             // its own pair of codes.
             EXPECT_EQ(rig.codes(), (std::vector<int32_t>{xyPasteBeginCode, xyPasteEndCode}));
         }},
        {"from one channel to the other",
         [](RequestRig& rig)
         {
             rig.manager->start(XYCopyStateArgs{112, 0, 1});
             EXPECT_EQ(rig.manager->getRequest(requestXYClipboard).argsAs<XYCopyStateArgs>()->from, 0);
             runUntilEnded(rig, requestXYClipboard);
         }},
    };
    for (const auto& c : cases)
    {
        RequestRig rig;
        rig.connect();
        rig.manager->start(QueryEffectAllParamsArgs{112, false});
        runUntilEnded(rig, requestQueryEffectAllParams);
        // Makes the two channels differ in parameter 2. On equal channels the comparison after the
        // copy would pass with nothing copied.
        rig.manager->start(SetParamArgs{112, 2, 4444, 1});
        runUntilEnded(rig, requestSetParam);
        ASSERT_NE(rig.unit.getParamValue(112, 2, 1), rig.unit.getParamValue(112, 2, 0));

        c.copy(rig);

        EXPECT_EQ(stateOf(rig, requestXYClipboard), RequestState::done) << c.what;
        EXPECT_TRUE(rig.notifier.warnings.empty()) << c.what;
        for (int p = 0; p < getBlockParamCount(112); ++p)
            EXPECT_EQ(rig.unit.getParamValue(112, p, 1), rig.unit.getParamValue(112, p, 0)) << c.what << " " << p;
        EXPECT_TRUE(rig.unit.isOnX(112)) << c.what << ": back on the channel it played";
        EXPECT_EQ(rig.effects.findValueStore(112)->staleSets[1], 1) << c.what << ": Y to be read again";
    }
}

TEST(XYRequests, CsvExportReadsBothChannelsAndPutsEveryBlockBack)
{
    RequestRig rig;
    rig.connect();
    // Scene 4 puts block 112 on Y, so the export has one block to bring back to Y and four to X.
    changeScene(rig, 4);
    ASSERT_FALSE(rig.unit.isOnX(112));
    rig.clearSent();

    rig.manager->startRequest(requestFileExportCSV);
    runUntilEnded(rig, requestFileExportCSV);

    EXPECT_EQ(stateOf(rig, requestFileExportCSV), RequestState::done);
    // Cells without a block get no message, while a block already on the wanted channel still gets
    // one, as 133 does in the first row.
    const std::vector<XYMessage> expected = {
        {133, 0, 1}, {122, 0, 1}, {112, 0, 1}, {110, 0, 1}, {118, 0, 1}, // all to X
        {133, 1, 1}, {122, 1, 1}, {112, 1, 1}, {110, 1, 1}, {118, 1, 1}, // all to Y
        {133, 0, 1}, {122, 0, 1}, {112, 1, 1}, {110, 0, 1}, {118, 0, 1}, // as they were
    };
    EXPECT_EQ(xySent(rig), expected);
    EXPECT_EQ(rig.sentOf(SYSEX_MODIFIER_SET).size(), 15u) << "every attribute of the preset's one modifier";
    for (int block : {133, 122, 110, 118})
        EXPECT_TRUE(rig.unit.isOnX(block)) << block;
    EXPECT_FALSE(rig.unit.isOnX(112));

    std::vector<int> dumped;
    for (const auto& f : rig.sentOf(SYSEX_PARAM_DUMP))
        dumped.push_back(blockIdOfRequest(f));
    // One run of dumps per channel: the five blocks of the grid, then four outside it, which are
    // dumped twice although no X/Y message goes to them.
    const std::vector<int> walk = {133, 122, 112, 110, 118, 139, 140, 173, 141};
    std::vector<int> twice = walk;
    twice.insert(twice.end(), walk.begin(), walk.end());
    EXPECT_EQ(dumped, twice);
    const auto* store = rig.effects.findValueStore(112);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ((int) store->valueSets[0].size(), getBlockParamCount(112));
    EXPECT_EQ((int) store->valueSets[1].size(), getBlockParamCount(112));
}

TEST(XYRequests, CsvExportLeavesABlockWhoseChannelItNeverSawWhereTheWalkLeftIt)
{
    RequestRig rig;
    rig.connect();
    // An earlier export found block 110 (cell 3) on X; now the mirror has no
    // status word for it.
    rig.manager->savedCellChannels[3] = 0;
    // The low byte of a status word is the block id, so only the word of block 110 goes.
    rig.manager->statusWords.removeIf([](uint32_t w) { return (w & 0xFF) == 110; });
    rig.clearSent();

    rig.manager->startRequest(requestFileExportCSV);
    runUntilEnded(rig, requestFileExportCSV);

    EXPECT_EQ(stateOf(rig, requestFileExportCSV), RequestState::done);
    // The old 0 has to be overwritten. Kept, it would read as X and bring a third message, {110,
    // 0, 1}.
    EXPECT_EQ(rig.manager->savedCellChannels[3], PresetManager::channelNotSaved);
    std::vector<XYMessage> to110;
    for (const auto& m : xySent(rig))
        if (m.block == 110)
            to110.push_back(m);
    EXPECT_EQ(to110, (std::vector<XYMessage>{{110, 0, 1}, {110, 1, 1}})) << "no switch back to an old channel";
    EXPECT_TRUE(rig.unit.isOnX(112)) << "the others are put back";
}
