/*
 * Feeds hand-built records straight into messageReceived to pin down which ones are stored. A
 * record is 52 bytes: three 32-bit little-endian fields, 36 bytes of payload and a 32-bit check
 * value. The table gives each case a fresh connection, because a stored record blocks later ones.
 * The last part sends two valid records to one connection and expects the first to stay.
 */
#include "app/QVSInterprocessConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A record with its check value made right, then optionally spoilt.
juce::MemoryBlock record(int32_t kind, int32_t sender, int32_t mode, uint8_t payloadByte = 0x5A)
{
    std::vector<uint8_t> bytes(52, payloadByte);
    const int32_t fields[] = {kind, sender, mode};
    for (int f = 0; f < 3; ++f)
        for (int b = 0; b < 4; ++b)
            bytes[(size_t) (f * 4 + b)] = (uint8_t) ((uint32_t) fields[f] >> (8 * b));
    // Worked out once fields and payload are in place, since a later change to them would no
    // longer match it.
    const auto check = QVSInterprocessConnection::checkValueOf(bytes.data());
    for (int b = 0; b < 4; ++b)
        bytes[(size_t) (48 + b)] = (uint8_t) (check >> (8 * b));
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// Works on its own copy, and growth is filled with zeros, so the 53-byte case ends in one extra
// zero byte.
juce::MemoryBlock resized(juce::MemoryBlock m, size_t size)
{
    m.setSize(size, true);
    return m;
}

juce::MemoryBlock withBitFlipped(juce::MemoryBlock m, size_t byte)
{
    static_cast<uint8_t*>(m.getData())[byte] ^= 1;
    return m;
}

TEST(QVSInterprocessConnection, KeepsTheFirstValidRecordOnly)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock message;
        bool stored;
    } cases[] = {
        {"51 bytes", resized(record(1, 0, 1), 51), false},
        {"53 bytes", resized(record(1, 0, 1), 53), false},
        {"check value off by one bit", withBitFlipped(record(1, 0, 1), 48), false},
        {"payload changed after checking", withBitFlipped(record(1, 0, 1), 20), false},
        {"kind 0", record(0, 0, 1), false},
        {"kind 5", record(5, 0, 1), false},
        {"sender -1", record(1, -1, 1), false},
        {"sender 5", record(1, 5, 1), false},
        {"mode 0", record(1, 0, 0), false},
        {"mode 4", record(1, 0, 4), false},
        {"kind 4, sender 4, mode 3", record(4, 4, 3), true},
        {"kind 1, sender 0, mode 1", record(1, 0, 1), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVSInterprocessConnection connection;
        connection.messageReceived(c.message);
        const auto r = connection.getRecord();
        EXPECT_EQ(r.pending, c.stored ? 1 : 0);
        if (c.stored)
        {
            // Byte 8 is the lowest byte of the mode, which is enough for the accepted values 1 to
            // 3.
            EXPECT_EQ(r.mode, static_cast<const uint8_t*>(c.message.getData())[8]);
            // The 40 bytes from offset 12 are the 36 payload bytes and the check value, up to the
            // end at 52.
            EXPECT_EQ(std::memcmp(r.data, static_cast<const uint8_t*>(c.message.getData()) + 12, 40), 0);
        }
    }

    QVSInterprocessConnection connection;
    // The second record differs in kind, sender, mode and payload, so a partial overwrite would
    // show too.
    connection.messageReceived(record(2, 3, 2, 0x11));
    connection.messageReceived(record(3, 1, 3, 0x22));
    const auto r = connection.getRecord();
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.senderId, 3);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.data[0], 0x11);
    EXPECT_FALSE(connection.isConnected());
}
} // namespace
