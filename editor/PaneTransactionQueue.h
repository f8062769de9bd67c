#pragma once

#include <cstddef>
#include <deque>
#include <functional>

class MidiProcessing;
class SysExTransaction;

// Messages a pane or dialog sends on its own, outside the requests: owned
// here from submission until the engine has finished with them, oldest first.
class PaneTransactionQueue
{
public:
    PaneTransactionQueue() = default;
    // Takes back what still waits; one the engine is sending cannot be deleted
    // under it and is left to the end of the process.
    ~PaneTransactionQueue();

    // Takes ownership and hands it to the engine.
    void submit(MidiProcessing& engine, SysExTransaction* transaction);

    // When the oldest has been sent and settled (complete or timed out):
    // hands it to settled, then removes and deletes it. Later ones wait
    // behind one that has not settled. False when nothing was retired.
    bool retireOldest(const std::function<void(const SysExTransaction&)>& settled = {});

    size_t size() const { return queue.size(); }

private:
    MidiProcessing* engine = nullptr;
    std::deque<SysExTransaction*> queue;

    PaneTransactionQueue(const PaneTransactionQueue&) = delete;
    PaneTransactionQueue& operator=(const PaneTransactionQueue&) = delete;
};
