#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

// How long the unit may take to answer a request.
constexpr uint32_t transactionTimeOutMs = 3000;

// One outgoing message with everything learnt about it. The only object shared
// between the message thread (creates, submits, polls, deletes) and the MIDI
// engine thread (sends, files replies, settles). Each group of fields has its
// own lock; the order used is reply lock, state lock, time lock.
class SysExTransaction
{
public:
    enum State
    {
        pending = 0,
        complete = 1,
        timedOut = 2, // also: not sent for want of an output port
        cancelled = 3
    };

    enum Flags
    {
        stepOwned = 1, // the submitting request step deletes it
        decoded = 2,   // the mirror has decoded the replies
        reportTimeOut = 4,
        undecodable = 8 // complete by count, but the replies did not decode
    };

    SysExTransaction() = default;

    // The raw state field; consumers want getEffectiveState().
    int getState() const;
    void setState(int newState);

    // Pending while the engine still holds the transaction, whatever the state
    // field says, so a consumer never deletes it under the engine's feet.
    int getEffectiveState() const;

    bool isQueued() const;
    void setQueued(bool shouldBeQueued);

    void setRequest(const juce::MidiMessage& m) { request = m; }
    const juce::MidiMessage& getRequest() const { return request; }

    // A 3-byte control change that expects no reply.
    void setControlChange(int channel, int controller, int value);

    // Engine thread only: files a matched reply.
    void addResponse(const juce::MidiMessage& reply);

    // Appends the raw bytes of every reply, in order.
    // Forgets what came so far, unless the transaction is complete.
    void clearReplies();
    void appendRepliesTo(juce::MemoryBlock& out) const;

    int getNumReplies() const;
    // Copies the reply at index; false when there is none.
    bool copyReply(int index, juce::MidiMessage& out) const;

    uint64_t getExpectedCount() const;
    void setExpectedCount(uint64_t count);

    uint32_t getTimeOut() const;
    void setTimeOut(uint32_t ms);

    // Whether the engine has sent it: a send time of 0 is a time like any other.
    bool isSent() const;
    uint32_t getSendTime() const;
    uint32_t getCompletionTime() const;
    uint32_t getLastActivityTime() const;
    // Engine: the request went out at now.
    void markSent(uint32_t now);
    void setCompletionTime(uint32_t now);

    bool isCancelRequested() const;
    void requestCancel();

    int getFlags() const { return flags.load(); }
    void setFlags(int f) { flags.store(f); }
    void addFlags(int f) { flags.fetch_or(f); }
    bool hasFlag(int f) const { return (flags.load() & f) != 0; }

private:
    mutable juce::CriticalSection stateLock;
    int state = pending;

    mutable juce::CriticalSection queuedLock;
    bool queued = false;

    juce::MidiMessage request; // the framework's default, F0 F7

    mutable juce::CriticalSection replyLock;
    juce::Array<juce::MidiMessage> replies;
    uint64_t expectedCount = 1;

    mutable juce::CriticalSection timeLock;
    bool sent = false;
    uint32_t sendTime = 0;
    uint32_t completionTime = 0;
    uint32_t lastActivityTime = 0;
    uint32_t timeOut = transactionTimeOutMs;

    mutable juce::CriticalSection cancelLock;
    bool cancelRequested = false;

    std::atomic<int> flags{0};

    JUCE_DECLARE_NON_COPYABLE(SysExTransaction)
};

// A request to the unit awaiting expectedReplies answers, not yet submitted.
std::unique_ptr<SysExTransaction> makeTransaction(const juce::MidiMessage& request, uint64_t expectedReplies,
                                                  int flags = 0, uint32_t timeOutMs = transactionTimeOutMs);

// The non-zero result of a status reply that answers the transaction's
// function: the unit refused the request. 0 when no reply refuses it.
int findRefusal(const SysExTransaction& t);
