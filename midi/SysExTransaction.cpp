/*
 * Keeps the state of one request while two threads work on it: each accessor takes the lock of its
 * own group of fields and releases it before returning. makeTransaction prepares the request,
 * addResponse files replies until the expected number is reached, and findRefusal then looks
 * through them for a status reply reporting an error. The request itself has no lock, so it has to
 * be set before the transaction is shared.
 */
#include "midi/SysExTransaction.h"

#include "midi/MilliClock.h"
#include "midi/SysExFrame.h"

int SysExTransaction::getState() const
{
    const juce::ScopedLock sl(stateLock);
    return state;
}

void SysExTransaction::setState(int newState)
{
    const juce::ScopedLock sl(stateLock);
    state = newState;
}

int SysExTransaction::getEffectiveState() const
{
    // The two locks are taken one after the other, not nested, so this call adds nothing to the
    // lock order.
    if (isQueued())
        return pending;
    return getState();
}

bool SysExTransaction::isQueued() const
{
    const juce::ScopedLock sl(queuedLock);
    return queued;
}

void SysExTransaction::setQueued(bool shouldBeQueued)
{
    const juce::ScopedLock sl(queuedLock);
    queued = shouldBeQueued;
}

void SysExTransaction::setControlChange(int channel, int controller, int value)
{
    // Channels count from 1 and are clamped: 3 gives 0xB2, 0 or less gives 0xB0, and 17 or more
    // gives 0xBF.
    uint8_t status = 0xB0;
    if (channel > 16)
        status = 0xBF;
    else if (channel >= 1)
        status = (uint8_t) (0xB0 | (channel - 1));
    const uint8_t bytes[3] = {status, (uint8_t) (controller & 0x7F), (uint8_t) (value & 0x7F)};
    // Copy-assign: the framework's move assignment leaks a heap-held frame.
    const juce::MidiMessage cc(bytes, 3, 0.0);
    request = cc;
    // addResponse compares after adding, when the count is at least 1, so a reply cannot complete
    // a transaction that expects 0.
    setExpectedCount(0);
}

void SysExTransaction::addResponse(const juce::MidiMessage& reply)
{
    // A late reply is dropped, which keeps the replies of a complete transaction fixed for whoever
    // reads them.
    if (getState() == complete)
        return;

    const juce::ScopedLock rl(replyLock);
    replies.add(reply);
    // With 2 expected, the first reply just renews the activity time and the second completes the
    // transaction. The reply lock stays held throughout, so state and time locks are taken inside
    // it and must not be held by a caller.
    if ((uint64_t) replies.size() == expectedCount)
    {
        setState(complete);
        setCompletionTime(getMilliClock());
    }
    else
    {
        const juce::ScopedLock tl(timeLock);
        lastActivityTime = getMilliClock();
    }
}

void SysExTransaction::clearReplies()
{
    if (getState() == complete)
        return;
    const juce::ScopedLock rl(replyLock);
    replies.clearQuick();
}

void SysExTransaction::appendRepliesTo(juce::MemoryBlock& out) const
{
    // The lock is taken per reply, not across the loop: replies filed after this count are left
    // out, and copyReply fails harmlessly if the list was cleared meanwhile.
    const int count = getNumReplies();
    for (int i = 0; i < count; ++i)
    {
        juce::MidiMessage reply;
        if (copyReply(i, reply) && reply.getRawDataSize() > 0)
            out.append(reply.getRawData(), (size_t) reply.getRawDataSize());
    }
}

int SysExTransaction::getNumReplies() const
{
    const juce::ScopedLock rl(replyLock);
    return replies.size();
}

bool SysExTransaction::copyReply(int index, juce::MidiMessage& out) const
{
    const juce::ScopedLock rl(replyLock);
    if (! juce::isPositiveAndBelow(index, replies.size()))
        return false;
    // Handed out as a copy because a reference could dangle once another thread adds to or clears
    // the array.
    out = replies.getReference(index);
    return true;
}

uint64_t SysExTransaction::getExpectedCount() const
{
    const juce::ScopedLock rl(replyLock);
    return expectedCount;
}

void SysExTransaction::setExpectedCount(uint64_t count)
{
    const juce::ScopedLock rl(replyLock);
    expectedCount = count;
}

uint32_t SysExTransaction::getTimeOut() const
{
    const juce::ScopedLock tl(timeLock);
    return timeOut;
}

void SysExTransaction::setTimeOut(uint32_t ms)
{
    const juce::ScopedLock tl(timeLock);
    timeOut = ms;
}

bool SysExTransaction::isSent() const
{
    const juce::ScopedLock tl(timeLock);
    return sent;
}

uint32_t SysExTransaction::getSendTime() const
{
    const juce::ScopedLock tl(timeLock);
    return sendTime;
}

uint32_t SysExTransaction::getCompletionTime() const
{
    const juce::ScopedLock tl(timeLock);
    return completionTime;
}

uint32_t SysExTransaction::getLastActivityTime() const
{
    const juce::ScopedLock tl(timeLock);
    return lastActivityTime;
}

void SysExTransaction::markSent(uint32_t now)
{
    const juce::ScopedLock tl(timeLock);
    sent = true;
    sendTime = now;
    // Activity starts at the send time, so the field is meaningful before the first reply.
    lastActivityTime = now;
}

void SysExTransaction::setCompletionTime(uint32_t now)
{
    const juce::ScopedLock tl(timeLock);
    completionTime = now;
}

bool SysExTransaction::isCancelRequested() const
{
    const juce::ScopedLock cl(cancelLock);
    return cancelRequested;
}

void SysExTransaction::requestCancel()
{
    const juce::ScopedLock cl(cancelLock);
    cancelRequested = true;
}

std::unique_ptr<SysExTransaction> makeTransaction(const juce::MidiMessage& request, uint64_t expectedReplies, int flags,
                                                  uint32_t timeOutMs)
{
    auto t = std::make_unique<SysExTransaction>();
    t->setRequest(request);
    t->setTimeOut(timeOutMs);
    t->setExpectedCount(expectedReplies);
    t->setFlags(flags);
    return t;
}

int findRefusal(const SysExTransaction& t)
{
    // A status reply counts only if its byte 6 equals the request's function code. For a request
    // with function 0x10, a status of 0x10 with result 5 returns 5, and the same result for
    // another function is passed over.
    const int function = functionOf(t.getRequest());
    for (int i = 0; i < t.getNumReplies(); ++i)
    {
        juce::MidiMessage reply;
        if (! t.copyReply(i, reply))
            break;
        StatusReply status;
        if (readStatusReply(readerOf(reply), status) && status.function == function && status.result != 0)
            return status.result;
    }
    return 0;
}
