#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

// Takes fixed 52-byte records from another process and keeps the first valid
// one. Nothing connects it: a peer it cannot identify has nothing to say to
// the editor, so it exists unconnected and only checks what it would receive.
class QVSInterprocessConnection : public juce::InterprocessConnection
{
public:
    QVSInterprocessConnection();
    ~QVSInterprocessConnection() override;

    JUCE_DECLARE_SINGLETON(QVSInterprocessConnection, true)

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived(const juce::MemoryBlock& message) override;

    static constexpr juce::uint32 magicHeader = 0x3C5A3C5A;
    static constexpr size_t recordSize = 52;

    struct Record
    {
        int32_t kind = 0;
        int32_t senderId = 0;
        int32_t mode = 0;
        uint8_t data[40] = {}; // payload and check value
        int32_t pending = 0;
    };
    Record getRecord() const;

    // The XOR of the little-endian 16-bit words of the first 48 bytes.
    static uint32_t checkValueOf(const void* record48);

private:
    juce::CriticalSection senderLock;
    int32_t lockedSenderId = 0;
    int32_t senderLockActive = 0;
    uint32_t lastActivityMs = 0;
    int32_t senderLockState = 0; // 0 none, 1 locked to lockedSenderId, 2 expired

    juce::CriticalSection recordLock;
    Record record;

    JUCE_DECLARE_NON_COPYABLE(QVSInterprocessConnection)
};
