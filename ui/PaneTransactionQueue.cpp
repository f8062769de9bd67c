/*
 * Owns transactions that the engine works on through raw pointers. submit enters each in both the
 * queue and the engine, and retireOldest, called repeatedly, frees at most one from the front per
 * call. The destructor parks what is still pending in a process-wide list, which later destructors
 * and retireOldest calls sweep.
 */
#include "ui/PaneTransactionQueue.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Transactions whose queue went away while the engine was sending them. The
// engine has no way to hand one back, so they wait here until it lets go.
struct LeftOvers
{
    juce::CriticalSection lock;
    std::vector<std::unique_ptr<SysExTransaction>> held;
};

LeftOvers& leftOvers()
{
    static LeftOvers instance;
    return instance;
}

bool isSettled(const SysExTransaction& t)
{
    return t.getEffectiveState() != SysExTransaction::pending;
}
} // namespace

PaneTransactionQueue::~PaneTransactionQueue()
{
    auto& left = leftOvers();
    for (auto* t : queue)
    {
        std::unique_ptr<SysExTransaction> owned(t);
        if (engine != nullptr && engine->withdrawTransaction(t))
            continue;
        // One that settled without being withdrawn is deleted here as well; a pending one has to
        // outlive the queue.
        if (! isSettled(*t))
        {
            const juce::ScopedLock sl(left.lock);
            left.held.push_back(std::move(owned));
        }
    }
    reapLeftOvers();
}

size_t PaneTransactionQueue::reapLeftOvers()
{
    auto& left = leftOvers();
    const juce::ScopedLock sl(left.lock);
    left.held.erase(std::remove_if(left.held.begin(), left.held.end(), [](auto& t) { return isSettled(*t); }),
                    left.held.end());
    return left.held.size();
}

void PaneTransactionQueue::submit(MidiProcessing& target, SysExTransaction* transaction)
{
    engine = &target;
    queue.push_back(transaction);
    target.submitTransaction(transaction);
}

bool PaneTransactionQueue::retireOldest(const std::function<void(const SysExTransaction&)>& settled)
{
    reapLeftOvers();
    if (queue.empty() || ! isSettled(*queue.front()))
        return false;
    // Off the queue before settled runs, so the callback may submit more. The object dies on
    // return, so the callback must not keep the reference.
    std::unique_ptr<SysExTransaction> oldest(queue.front());
    queue.pop_front();
    oldest->addFlags(SysExTransaction::decoded);
    if (settled)
        settled(*oldest);
    return true;
}
