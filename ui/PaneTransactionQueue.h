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
    // Settles what is still queued: what the engine has not sent yet is taken
    // back and deleted; the one it is sending is left to it and deleted once
    // it lets go (by the next queue that retires, or at exit).
    ~PaneTransactionQueue();

    // Takes ownership and hands it to the engine.
    void submit(MidiProcessing& engine, SysExTransaction* transaction);

    // When the oldest has settled (complete, timed out or cancelled): hands
    // it to settled, then removes and deletes it. Later ones wait behind one
    // that has not settled. False when nothing was retired.
    bool retireOldest(const std::function<void(const SysExTransaction&)>& settled = {});

    size_t size() const { return queue.size(); }

    // Deletes the left-over transactions the engine has let go of; the
    // number still held by it.
    static size_t reapLeftOvers();

private:
    MidiProcessing* engine = nullptr;
    std::deque<SysExTransaction*> queue;

    PaneTransactionQueue(const PaneTransactionQueue&) = delete;
    PaneTransactionQueue& operator=(const PaneTransactionQueue&) = delete;
};
