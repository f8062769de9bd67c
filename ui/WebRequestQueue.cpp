/*
 * Feeds web requests one by one through a worker thread and hands the replies to the message
 * thread. add() puts a job into the shared state and wakes run(), which takes the oldest job,
 * performs it on a local WebConnection and posts its delivery. The generation number ties these
 * steps together: each job carries the value current when it was added, and cancelAll() raises it,
 * so older jobs are recognised as cancelled wherever they are.
 */
#include "ui/WebRequestQueue.h"

#include <juce_events/juce_events.h>

#include <optional>

// What the worker, the message thread's deliveries and the owner share; the
// deliveries keep it alive past the queue.
struct WebRequestQueue::Shared
{
    explicit Shared(const WebServer& s) : server(s) {}

    juce::CriticalSection lock;
    WebServer server;
    std::deque<Job> waiting;
    // Points at a local of run(), set and cleared under the lock, so cancelAll() never reaches a
    // connection that is already gone.
    WebConnection* running = nullptr;
    int generation = 0;
    int unfinished = 0; // waiting, running or not yet delivered
    juce::WaitableEvent wake;
};

WebRequestQueue::WebRequestQueue(const WebServer& server)
    : juce::Thread("Web requests"), shared(std::make_shared<Shared>(server))
{
}

// The exit flag is set before the wake signal, so a worker woken from its endless wait leaves the
// loop instead of waiting again.
WebRequestQueue::~WebRequestQueue()
{
    cancelAll();
    signalThreadShouldExit();
    shared->wake.signal();
    stopThread(5000);
}

void WebRequestQueue::setServer(const WebServer& server)
{
    const juce::ScopedLock sl(shared->lock);
    shared->server = server;
}

WebServer WebRequestQueue::getServer() const
{
    const juce::ScopedLock sl(shared->lock);
    return shared->server;
}

// The server is copied into the job here, so a later setServer() does not change a request already
// queued.
void WebRequestQueue::get(const juce::String& address, juce::int64 maxBytes, Done done)
{
    add({getServer(), address, {}, false, maxBytes, std::move(done), 0});
}

void WebRequestQueue::post(const juce::String& address, const juce::String& formBody, juce::int64 maxBytes, Done done)
{
    add({getServer(), address, formBody, true, maxBytes, std::move(done), 0});
}

void WebRequestQueue::add(Job job)
{
    {
        const juce::ScopedLock sl(shared->lock);
        job.generation = shared->generation;
        shared->waiting.push_back(std::move(job));
        ++shared->unfinished;
    }
    if (! isThreadRunning())
        startThread();
    shared->wake.signal();
}

void WebRequestQueue::cancelAll()
{
    const juce::ScopedLock sl(shared->lock);
    ++shared->generation;
    // Subtracts the waiting jobs only; a running or undelivered one still counts itself off later.
    // With three waiting and one running, unfinished drops from 4 to 1.
    shared->unfinished -= (int) shared->waiting.size();
    shared->waiting.clear();
    if (shared->running != nullptr)
        shared->running->cancel();
}

bool WebRequestQueue::isBusy() const
{
    const juce::ScopedLock sl(shared->lock);
    return shared->unfinished > 0;
}

void WebRequestQueue::run()
{
    while (! threadShouldExit())
    {
        std::optional<Job> next;
        {
            const juce::ScopedLock sl(shared->lock);
            if (! shared->waiting.empty())
            {
                next.emplace(std::move(shared->waiting.front()));
                shared->waiting.pop_front();
            }
        }
        if (! next.has_value())
        {
            // A signal sent after the queue was found empty is kept by the event, so this wait
            // returns at once and no job is missed.
            shared->wake.wait(-1);
            continue;
        }
        auto& job = *next;
        WebConnection connection(job.server);
        {
            const juce::ScopedLock sl(shared->lock);
            // A cancelAll() between taking the job and this point finds it neither waiting nor
            // running; the generation is what gives it away.
            if (job.generation != shared->generation)
            {
                --shared->unfinished;
                continue;
            }
            shared->running = &connection;
        }
        auto reply = job.isPost ? connection.fetchPost(job.address, job.body, job.maxBytes)
                                : connection.fetch(job.address, job.maxBytes);
        {
            const juce::ScopedLock sl(shared->lock);
            shared->running = nullptr;
        }
        // Posted in order from this one thread, so delivered in order.
        auto state = shared;
        auto delivery = std::make_shared<WebReply>(std::move(reply));
        auto done = std::make_shared<Done>(std::move(job.done));
        const int generation = job.generation;
        juce::MessageManager::callAsync(
            [state, delivery, done, generation]
            {
                bool current = false;
                {
                    const juce::ScopedLock sl(state->lock);
                    current = generation == state->generation;
                }
                // The callback runs without the lock, so a slow one does not hold up the worker.
                // The count drops after it, so isBusy() is still true inside the callback.
                if (current)
                    (*done)(*delivery);
                const juce::ScopedLock sl(state->lock);
                --state->unfinished;
            });
    }
}
