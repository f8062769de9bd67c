#include "TestSupport.h"
#include "librarian/PresetBankImage.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A user cabinet dump of model 5: start, 32 values a data message, end with
// their XOR.
juce::MemoryBlock cabDump(const std::vector<uint32_t>& values)
{
    juce::MemoryBlock out;
    auto add = [&out](int function, const std::vector<uint8_t>& payload)
    {
        const auto m = buildSysExMessage(function, payload, 5);
        out.append(m.getRawData(), (size_t) m.getRawDataSize());
    };
    std::vector<uint8_t> start{3};
    appendSeptet14(start, (uint32_t) values.size());
    add(SYSEX_CABIR_START, start);
    uint32_t x = 0;
    for (size_t first = 0; first < values.size(); first += 32)
    {
        const size_t n = std::min<size_t>(32, values.size() - first);
        std::vector<uint8_t> data;
        appendSeptet14(data, (uint32_t) n);
        for (size_t j = first; j < first + n; ++j)
            appendSeptet32(data, values[j]);
        data.resize(162, 0);
        add(SYSEX_CABIR_DATA, data);
    }
    for (auto v : values)
        x ^= v;
    std::vector<uint8_t> end;
    appendSeptet32(end, x);
    add(SYSEX_CABIR_END, end);
    return out;
}

// Byte 31 of the unpacked samples is the top byte of sample 7.
std::vector<uint32_t> cabValues(size_t count, bool flagged)
{
    std::vector<uint32_t> v(count, 0x01020304u);
    v[7] = flagged ? 0xA0000000u : 0x10000000u;
    return v;
}
} // namespace

TEST(PresetBankImage, ResetMakesClearsOrKeepsSlotsByCount)
{
    PresetBankImage bank;
    bank.reset(0);
    EXPECT_EQ(bank.getSlotCount(), 0);
    EXPECT_EQ(bank.getSlot(0), nullptr);

    bank.reset(128);
    ASSERT_EQ(bank.getSlotCount(), 128);
    auto* kept = bank.getSlot(5);
    kept->flags = PresetBankSlot::contentReplaced | PresetBankSlot::nameChanged;
    kept->name = "Name";
    kept->setDump(juce::MemoryBlock(16, true));
    EXPECT_EQ(bank.findFlagged(0), 5);
    EXPECT_EQ(bank.findFlagged(6), -1);

    bank.reset(128);
    EXPECT_EQ(bank.getSlot(5), kept) << "the same count keeps the slot objects";
    EXPECT_EQ(kept->flags, 0);
    EXPECT_TRUE(kept->name.isEmpty());
    EXPECT_TRUE(kept->dump.isEmpty());
    EXPECT_FALSE(bank.anyFlagged());

    EXPECT_EQ(bank.getFlags(200), 0) << "outside the bank";
    bank.clearFlags(-1);
}

TEST(PresetBankImage, OnlyAUserCabWithTheMarkWithinTheBufferIsFlagged)
{
    SimulatedUnit unit;
    PresetBankImage bank;
    bank.reset(5);
    bank.getSlot(0)->setDump(unit.getPresetDump(0));
    bank.getSlot(2)->setDump(cabDump(cabValues(2048, true)));
    bank.getSlot(3)->setDump(cabDump(cabValues(2048, false)));
    bank.getSlot(4)->setDump(cabDump(cabValues(PresetBankImage::cabUnpackCapacity / 4 + 32, true)));

    struct Case
    {
        int slot;
        bool flagged;
        const char* what;
    };
    for (const auto c : {Case{0, false, "a preset dump"}, Case{1, false, "no dump"}, Case{2, true, "a marked cab"},
                         Case{3, false, "an unmarked cab"}, Case{4, false, "a cab larger than the buffer"},
                         Case{9, false, "beyond the bank"}})
        EXPECT_EQ(bank.isFlaggedCab(c.slot), c.flagged) << c.what;
}
