/*
 * Keeps submitted transactions in order and deletes each one after it has settled, or on
 * destruction if the engine gives it back or it is no longer pending.
 */
#include "editor/PaneTransactionQueue.h"

#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"

PaneTransactionQueue::~PaneTransactionQueue()
{
    for (auto* t : queue)
    {
        const bool withdrawn = engine != nullptr && engine->withdrawTransaction(t);
        if (withdrawn || t->getEffectiveState() != SysExTransaction::pending)
            delete t;
    }
}

void PaneTransactionQueue::submit(MidiProcessing& target, SysExTransaction* transaction)
{
    engine = &target;
    queue.push_back(transaction);
    target.submitTransaction(transaction);
}

bool PaneTransactionQueue::retireOldest(const std::function<void(const SysExTransaction&)>& settled)
{
    if (queue.empty())
        return false;
    auto* oldest = queue.front();
    const int state = oldest->getEffectiveState();
    if (state != SysExTransaction::complete && state != SysExTransaction::timedOut)
        return false;
    // The callback runs before the delete, so its reference is valid only during the call and must
    // not be kept.
    if (settled)
        settled(*oldest);
    queue.pop_front();
    delete oldest;
    return true;
}
