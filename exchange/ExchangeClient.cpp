#include "exchange/ExchangeClient.h"

#include "midi/ByteReader.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
juce::String replyText(const WebReply& reply)
{
    return ByteReader(reply.body).utf8Text(0);
}

// True on a reader whose client is ending.
bool readerTold()
{
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
} // namespace

// What the reads share with the client. They hold this, never the pool they
// run on, so the pool always ends on the thread that owns the client.
struct ExchangeClient::Readers
{
    std::atomic<int> generation{0};
    std::atomic<int> unread{0};
    std::atomic<bool> alive{true};
};

ExchangeClient::ExchangeClient(const juce::String& hostSetting)
    : ExchangeClient(WebServer::fromHostSetting(hostSetting))
{
}

// One thread, so replies are read and delivered in the order they came.
ExchangeClient::ExchangeClient(const WebServer& server)
    : queue(server), readers(std::make_shared<Readers>()), pool(std::make_unique<juce::ThreadPool>(1))
{
}

ExchangeClient::~ExchangeClient()
{
    queue.cancelAll();
    readers->alive = false;
    // A read hears this before each result and every so many values inside
    // one, and the parser's own pass over a reply of the largest size takes
    // milliseconds, so this wait is short and the pool's thread is never cut
    // off in the middle of a read.
    pool->removeAllJobs(true, -1);
}

void ExchangeClient::cancelAll()
{
    queue.cancelAll();
    ++readers->generation;
}

bool ExchangeClient::isBusy() const
{
    return queue.isBusy() || readers->unread.load() > 0;
}

bool ExchangeClient::isReadingReplies() const
{
    return readers->unread.load() > 0;
}

void ExchangeClient::setHost(const juce::String& hostSetting)
{
    queue.setServer(WebServer::fromHostSetting(hostSetting));
}

bool ExchangeClient::hasServer() const
{
    return queue.getServer().isUsable();
}

template <class Result>
WebRequestQueue::Done ExchangeClient::readThenDeliver(std::function<Result(WebReply&)> read,
                                                      std::function<void(Result&)> done)
{
    std::weak_ptr<Readers> weak = readers;
    auto* readerPool = pool.get();
    return [weak, readerPool, read = std::move(read), done = std::move(done)](WebReply& arrived)
    {
        // On the message thread, where the client ends: alive, the pool is too.
        auto shared = weak.lock();
        if (shared == nullptr || ! shared->alive.load())
            return;
        const int asked = shared->generation.load();
        ++shared->unread;
        auto reply = std::make_shared<WebReply>(std::move(arrived));
        readerPool->addJob(
            [shared, weak, asked, reply, read, done]
            {
                if (! shared->alive.load())
                    return;
                auto result = std::make_shared<Result>(read(*reply));
                juce::MessageManager::callAsync(
                    [weak, asked, result, done]
                    {
                        auto r = weak.lock();
                        if (r == nullptr || ! r->alive.load())
                            return;
                        --r->unread;
                        if (r->generation.load() == asked && done)
                            done(*result);
                    });
            });
    };
}

void ExchangeClient::search(const ExchangeSearchRequest& request, ExchangeKind kind,
                            std::function<void(ExchangeSearchReply&)> done)
{
    const auto server = queue.getServer();
    queue.post(server.addressOf(ExchangeProtocol::searchPath), ExchangeProtocol::searchForm(request),
               ExchangeProtocol::maxSearchReplyBytes,
               readThenDeliver<ExchangeSearchReply>(
                   [kind](WebReply& reply)
                   {
                       if (! reply.ok)
                       {
                           ExchangeSearchReply failed;
                           failed.failure = reply.failure;
                           return failed;
                       }
                       return ExchangeProtocol::parseSearchReply(replyText(reply), kind, readerTold);
                   },
                   std::move(done)));
}

void ExchangeClient::download(ExchangeKind kind, const juce::String& fileName,
                              std::function<void(ExchangeDownload&)> done)
{
    const auto path = ExchangeProtocol::downloadPath(kind, fileName);
    auto deliver = readThenDeliver<ExchangeDownload>(
        [kind, fileName](WebReply& reply)
        {
            ExchangeDownload result;
            result.fileName = fileName;
            result.failure = reply.failure;
            if (reply.ok)
            {
                result.failure = ExchangeProtocol::checkDownload(reply.body, kind);
                result.ok = result.failure.isEmpty();
                if (result.ok)
                    result.data = std::move(reply.body);
            }
            return result;
        },
        std::move(done));
    if (path.isEmpty())
    {
        // Refused names still answer in turn, after what was asked before.
        queue.get({}, 0,
                  [deliver](WebReply& reply)
                  {
                      reply.failure = "The server's file name is not usable.";
                      deliver(reply);
                  });
        return;
    }
    queue.get(queue.getServer().addressOf(path), ExchangeProtocol::maxDownloadBytes, std::move(deliver));
}

void ExchangeClient::reportDownload(ExchangeKind kind, int id, std::function<void(bool)> done)
{
    const auto form = ExchangeProtocol::countForm(id, kind);
    if (form.isEmpty())
        return;
    queue.post(queue.getServer().addressOf(ExchangeProtocol::countPath), form, ExchangeProtocol::maxCountReplyBytes,
               readThenDeliver<bool>(
                   [](WebReply& reply)
                   {
                       bool success = false;
                       juce::String message;
                       if (reply.ok)
                           ExchangeProtocol::parseCountReply(replyText(reply), success, message);
                       return success;
                   },
                   [done = std::move(done)](bool& success)
                   {
                       if (done)
                           done(success);
                   }));
}
