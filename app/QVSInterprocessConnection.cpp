/*
 * Incoming messages are checked step by step, for size, check value and field ranges, and the
 * first one to pass is copied into a single record slot. While that slot is marked pending, later
 * messages are dropped. Readers get a copy of the slot through getRecord, under the same lock that
 * guards the write.
 */
#include "app/QVSInterprocessConnection.h"

#include "midi/ByteReader.h"
#include "midi/MilliClock.h"

#include <cstring>

JUCE_IMPLEMENT_SINGLETON(QVSInterprocessConnection)

namespace
{
constexpr uint32_t senderLockExpiryMs = 3000;
} // namespace

QVSInterprocessConnection::QVSInterprocessConnection() : juce::InterprocessConnection(true, magicHeader) {}

QVSInterprocessConnection::~QVSInterprocessConnection()
{
    // The connection must end here, while this class's callbacks still exist; the base destructor
    // would be too late.
    disconnect();
    clearSingletonInstance();
}

void QVSInterprocessConnection::connectionMade() {}

void QVSInterprocessConnection::connectionLost() {}

uint32_t QVSInterprocessConnection::checkValueOf(const void* record48)
{
    const ByteReader in(record48, 48);
    uint32_t check = 0;
    for (int word = 0; word < 24; ++word)
        check ^= in.le16(word * 2);
    return check;
}

void QVSInterprocessConnection::messageReceived(const juce::MemoryBlock& message)
{
    if (message.getSize() != recordSize)
        return;
    // The check value is an XOR of 16-bit words, so it never exceeds 0xFFFF and the upper two
    // bytes stored at offset 48 must be zero.
    const ByteReader in(message);
    if (in.le32(48) != checkValueOf(in.bytes()))
        return;
    const auto kind = (int32_t) in.le32(0);
    const auto senderId = (int32_t) in.le32(4);
    const auto mode = (int32_t) in.le32(8);
    if (kind < 1 || kind > 4 || senderId < 0 || senderId > 4 || mode < 1 || mode > 3)
        return;

    // The verdict leaves the block in a local, so the two locks are never held together.
    bool refused = false;
    {
        const juce::ScopedLock sl(senderLock);
        if (senderLockActive != 0 && senderLockState == 1 &&
            hasElapsed(getMilliClock(), lastActivityMs, senderLockExpiryMs))
            senderLockState = 2;
        refused = senderLockState == 1 && senderId != lockedSenderId;
    }

    const juce::ScopedLock rl(recordLock);
    if ((record.mode != 0 && record.pending == 1) || refused)
        return;
    record.kind = kind;
    record.senderId = senderId;
    record.mode = mode;
    // Copies bytes 12 to 51: 36 of payload, then the 4 of the check value.
    std::memcpy(record.data, in.bytes() + 12, sizeof(record.data));
    record.pending = 1;
}

QVSInterprocessConnection::Record QVSInterprocessConnection::getRecord() const
{
    const juce::ScopedLock rl(recordLock);
    return record;
}
