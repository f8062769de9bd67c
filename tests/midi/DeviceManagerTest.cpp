/*
 * Tests the mirror's queries and its transaction queue without a device, by setting its fields and
 * the transactions' states directly. The queries read presets, grid cells, status words and names,
 * and show what comes back when data is unknown or out of range. The queue tests call
 * processTransactions by hand: it looks at the head only, takes at most one transaction per call
 * and marks it as decoded. A transaction that no step owns is deleted at that point, and the
 * mirror's destructor deletes whatever is still queued.
 */
#include "DeviceManagerFixture.h"

#include "midi/BlockTypeTable.h"

using namespace mirrortest;

namespace
{
class DeviceManagerTest : public MirrorFixture
{
protected:
    void setGrid(std::vector<uint16_t> ids, std::vector<int16_t> routing)
    {
        mirror.gridBlockIds = std::move(ids);
        mirror.gridRouting = std::move(routing);
        // The queries work on the packed list, so it has to be rebuilt whenever the two vectors
        // are replaced.
        mirror.buildCellList(mirror.cells);
    }
};
} // namespace

TEST_F(DeviceManagerTest, PresetNumberIsUnknownUntilAPresetChangeArrives)
{
    // -7 is no value the mirror would deliver, so finding it again proves that a failed query
    // leaves its output arguments alone.
    int16_t number = -7, scene = -7;
    int32_t bank = -7, program = -7;
    EXPECT_FALSE(mirror.getPresetNumber(number, scene));
    EXPECT_FALSE(mirror.getBankAndProgram(bank, program));
    EXPECT_EQ(number, -7);

    mirror.currentScene = 3;
    // High and low part of the location: 1 * 128 + 72 = 200, which comes back as bank 1, program
    // 72.
    const int16_t location[2] = {1, 72};
    // The qualified name calls the base class version directly, even where the test mirror
    // overrides it.
    mirror.DeviceManager::onPresetChanged(location);
    ASSERT_TRUE(mirror.getPresetNumber(number, scene));
    EXPECT_EQ(number, 200);
    EXPECT_EQ(scene, 0);
    ASSERT_TRUE(mirror.getBankAndProgram(bank, program));
    EXPECT_EQ(bank, 1);
    EXPECT_EQ(program, 72);
}

TEST_F(DeviceManagerTest, CellListIsRebuiltOnlyFromGridVectorsOfEqualLength)
{
    setGrid({100, 0}, {0, 5});
    ASSERT_EQ(mirror.cells.cells.size(), 2);
    EXPECT_EQ(mirror.cells.cells[0], 100u);
    // An empty cell still carries its routing word.
    EXPECT_EQ(mirror.cells.cells[1], 5u << 16);

    // Ids added this way are kept in a list of their own, apart from the cells. The rejected
    // rebuild below must leave that list alone too.
    mirror.cells.addBlockId(139);
    // Eight ids stand against seven routing words. Pairing them would read past the shorter
    // vector, so the two old cells stay.
    mirror.gridBlockIds = {100, 101, 102, 103, 104, 105, 106, 107};
    mirror.gridRouting = {0, 1, 1, 1, 0, 2, 2};
    mirror.buildCellList(mirror.cells);
    EXPECT_EQ(mirror.cells.cells.size(), 2);
    EXPECT_EQ(mirror.cells.fixedBlockIds.size(), 1);
}

// Bit r of a cell's routing word says that the cell is fed by row r of the column before it. A
// cell's sources come from its own bits, its destinations from the bits of the next column.
TEST_F(DeviceManagerTest, CellConnectionsFollowTheRoutingBits)
{
    // Row 0: cells 0..3, row 1: cells 4..7.
    setGrid({100, 101, 102, 103, 104, 105, 106, 107}, {0, 1, 0, 0xF, 0, 3, 0, 0});
    // Cell 5 has routing 3, bits 0 and 1, so column 0 feeds it from cells 0 and 4. Cell 3 has 0xF:
    // rows 0 and 1 give cells 2 and 6, while rows 2 and 3 do not exist in this grid and give 255
    // each.
    struct Case
    {
        int cell;
        std::vector<uint8_t> sources, destinations;
    };
    const Case cases[] = {
        {5, {0, 4}, {}},           // from both rows of column 0
        {3, {2, 6, 255, 255}, {}}, // the last column has no destinations
        {0, {}, {1, 5}},           // cells 1 and 5 take row 0 of column 0
        {4, {}, {5}},              // only cell 5 takes row 1
        {8, {}, {}},               // beyond the grid
        {-1, {}, {}},
    };
    for (const auto& c : cases)
    {
        juce::Array<uint8_t> sources{42}, destinations;
        mirror.getCellConnections(c.cell, sources, destinations);
        // The first source is the 42 put in beforehand, so the comparison starts one element
        // later.
        std::vector<uint8_t> s(sources.begin() + 1, sources.end()), d(destinations.begin(), destinations.end());
        EXPECT_EQ(s, c.sources) << "cell " << c.cell;
        EXPECT_EQ(d, c.destinations) << "cell " << c.cell;
        EXPECT_EQ(sources[0], 42) << "appends, never clears";
    }
}

TEST_F(DeviceManagerTest, EngageStateComesFromTheStatusWord)
{
    mirror.firmware.model = 10;
    // Block 100 has bits set above its id and block 112 has none. Block 104 gets no word at all,
    // which on model 10 counts as bypassed but on model 3 as engaged.
    mirror.statusWords.add(100u | (1u << 24) | (1u << 31));
    mirror.statusWords.add(112u);

    struct Case
    {
        uint8_t model;
        uint16_t block;
        bool engaged, flag;
    };
    const Case cases[] = {
        {10, 100, true, true},   {10, 112, false, false},
        {10, 141, true, false},                         // Controllers: always on, no status word needed
        {10, 104, false, false},                        // no status word
        {5, 100, true, true},    {3, 104, true, false}, // other models: no status words to judge by
    };
    for (const auto& c : cases)
    {
        mirror.firmware.model = c.model;
        // The flag starts as the opposite of what is expected, so a call that forgot to write it
        // would fail.
        bool flag = ! c.flag;
        EXPECT_EQ(mirror.isEffectEngaged(c.block, &flag), c.engaged) << c.block << " on " << (int) c.model;
        EXPECT_EQ(flag, c.flag) << c.block;
    }
}

TEST_F(DeviceManagerTest, PresetNameListShowsWhatEachLocationHoldsNotTheEditBuffer)
{
    for (int i = 0; i < 128; ++i)
    {
        PresetNameEntry e;
        e.high = i / 128;
        e.low = i % 128;
        const auto name = juce::String("Name ") + juce::String(i);
        std::memcpy(e.name, name.toRawUTF8(), (size_t) name.length());
        mirror.presetNames.add(e);
    }
    // 32 characters without NUL, and a Latin-1 byte.
    std::memset(mirror.presetNames.getReference(7).name, 'x', PresetNameEntry::nameSize);
    // 0xC4 is a single Latin-1 character. Read as UTF-8 it would swallow or spoil its neighbour,
    // and the name would not come out as that character and 31 times x.
    mirror.presetNames.getReference(7).name[0] = 0xC4;
    std::memset(mirror.presetName, 0, sizeof(mirror.presetName));
    std::memcpy(mirror.presetName, "Auditioned", 10);

    juce::StringArray names;
    mirror.getPresetNameList(names);
    EXPECT_EQ(names.size(), 128);
    EXPECT_EQ(names[5], "Name 5");
    EXPECT_EQ(names[7], juce::String::charToString(0xC4) + juce::String::repeatedString("x", 31));

    // The edit buffer holds another preset than the current location.
    const int16_t location[2] = {0, 5};
    // Location 5 is now the current one, so a list that put the edit buffer's name there would
    // show "Auditioned" in place of "Name 5".
    mirror.DeviceManager::onPresetChanged(location);
    names.clear();
    mirror.getPresetNameList(names);
    ASSERT_EQ(names.size(), 128);
    EXPECT_EQ(names[5], "Name 5");
    EXPECT_FALSE(names.contains("Auditioned"));
}

TEST_F(DeviceManagerTest, DispatcherDecodesOnlyASettledHeadInSubmissionOrder)
{
    // The first transaction has no reply and the second a good one, so the CPU load tells which of
    // them has been decoded.
    auto* first = makeTransaction(SYSEX_CPU_LOAD, {}, 1);
    auto* second = makeTransaction(SYSEX_CPU_LOAD, {buildSysExMessage(SYSEX_CPU_LOAD, {33}, kr5ModelId)});
    mirror.processTransactions(); // empty queue
    mirror.submitTransaction(first);
    mirror.submitTransaction(second);

    // A complete transaction waits behind a pending one.
    mirror.processTransactions();
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 2u);
    EXPECT_EQ(mirror.cpuLoad, 0);

    // Still held by the engine: pending, whatever its state says.
    first->setState(SysExTransaction::complete);
    first->setQueued(true);
    mirror.processTransactions();
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 2u);

    first->setQueued(false);
    mirror.processTransactions();
    // The transaction is read after it has left the queue, which works only because the dispatcher
    // does not delete what a step owns.
    EXPECT_TRUE(first->hasFlag(SysExTransaction::decoded));
    EXPECT_EQ(mirror.cpuLoad, 0) << "no reply, nothing stored";
    EXPECT_FALSE(second->hasFlag(SysExTransaction::decoded)) << "one transaction per call";

    mirror.processTransactions();
    EXPECT_EQ(mirror.cpuLoad, 33);
    EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
}

TEST_F(DeviceManagerTest, SettledTransactionsLeaveTheQueueWithoutDecodingWhenNotComplete)
{
    struct Case
    {
        const char* what;
        int state;
        bool subclassTakes;
        int function;
    };
    const Case cases[] = {
        {"timed out", SysExTransaction::timedOut, false, SYSEX_CPU_LOAD},
        // Left at the head it would hold back every later reply for good.
        {"cancelled by a pause", SysExTransaction::cancelled, false, SYSEX_CPU_LOAD},
        {"taken by the subclass", SysExTransaction::complete, true, SYSEX_CPU_LOAD},
        {"function beyond the table", SysExTransaction::complete, false, SYSEX_FSGRID},
    };
    for (const auto& c : cases)
    {
        mirror.cpuLoad = 0;
        mirror.takeEverything = c.subclassTakes;
        // The reply is a valid CPU load of 50 in every case, so a load that stays 0 shows that it
        // was not decoded.
        auto* t = makeTransaction(c.function, {buildSysExMessage(SYSEX_CPU_LOAD, {50}, kr5ModelId)});
        t->setState(c.state);
        auto* next = makeTransaction(SYSEX_BPM, {buildSysExMessage(SYSEX_BPM, {120, 0}, kr5ModelId)});
        mirror.submitTransaction(t);
        mirror.submitTransaction(next);

        mirror.processTransactions();
        EXPECT_TRUE(t->hasFlag(SysExTransaction::decoded)) << c.what;
        EXPECT_EQ(mirror.cpuLoad, 0) << c.what;
        // The subclass takes only the first transaction. Left on, it would take the tempo reply as
        // well and the next check would fail.
        mirror.takeEverything = false;
        mirror.processTransactions();
        EXPECT_EQ(mirror.tempo, 120) << c.what << ": the next one is decoded";
        EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
        // Puts the tempo back to another value, so that the 120 in the next round must come from a
        // fresh reply.
        mirror.tempo = 30;
    }
}

TEST_F(DeviceManagerTest, DispatcherDeletesOnlyTransactionsNoStepOwns)
{
    // Under the leak checker a transaction left undeleted fails the run.
    for (const int state : {SysExTransaction::complete, SysExTransaction::timedOut, SysExTransaction::cancelled})
    {
        // No flag is set, so the transaction belongs to the dispatcher once submitted. The pointer
        // must not be used after processTransactions, and only the queue count is checked.
        auto* t = new SysExTransaction();
        t->setRequest(buildSysExMessage(SYSEX_BROADCAST_MODIFIER, {1, 2}, kr5ModelId));
        t->setState(state);
        mirror.submitTransaction(t);
        mirror.processTransactions();
        EXPECT_EQ(mirror.getQueuedTransactionCount(), 0u);
    }
}

TEST_F(DeviceManagerTest, MirrorDeletesWhatIsStillQueuedWhenItGoes)
{
    auto mirror2 = std::make_unique<TestMirror>(nullptr, &model, nullptr);
    auto* t = new SysExTransaction();
    // The flag spares a transaction only when the dispatcher settles it. If the mirror goes first,
    // it deletes even this one, so a step must not keep its pointer beyond that.
    t->setFlags(SysExTransaction::stepOwned);
    mirror2->submitTransaction(t);
    mirror2.reset();
}

TEST_F(DeviceManagerTest, TimeOutTextNamesTheFunctionAndTheReplyCounts)
{
    EXPECT_EQ(DeviceManager::describeTimeOut(SYSEX_PARAM_DUMP, 1, 3),
              "DeviceManager: Message timed out for opCode: " + lookupCodeText(SysExFunctionNames, SYSEX_PARAM_DUMP) +
                  ". Recvd 1, expected 3");
}

TEST_F(DeviceManagerTest, CabTypeValuesOfAPlacedBlock)
{
    // Puts a value and its display text for block 112 into the model, where the cab query finds
    // them. A second call for the same parameter replaces the first.
    auto store = [this](uint16_t param, uint16_t value, const char* text)
    {
        ParamReply r;
        r.blockId = 112;
        r.paramId = param;
        r.value = value;
        r.text = text;
        model.setParameterValue(0, r);
    };
    store(0, 17, "");
    store(2, 33, "");
    store(12, 1, "mono");

    // Both start at 5 so that the -1 for a block outside the grid is seen to be written, although
    // values for it are already stored.
    int32_t first = 5, second = 5;
    mirror.getCabTypeValues(112, first, second);
    EXPECT_EQ(first, -1) << "not in the grid";
    EXPECT_EQ(second, -1);

    setGrid({100, 112}, {0, 1});
    mirror.getCabTypeValues(112, first, second);
    EXPECT_EQ(first, 17);
    EXPECT_EQ(second, -1);

    // Parameter 0 gives the first value and parameter 2 the second, but the second counts only
    // while parameter 12 is stereo. On mono it is reported as -1 even though 33 is stored.
    store(12, 2, "stereo");
    mirror.getCabTypeValues(112, first, second);
    EXPECT_EQ(second, 33);
}
