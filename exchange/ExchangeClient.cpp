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
} // namespace

// One thread, so replies are read and delivered in the order they came.
struct ExchangeClient::Readers
{
    juce::ThreadPool pool{1};
    std::atomic<int> generation{0};
    std::atomic<int> unread{0};
    std::atomic<bool> alive{true};
};

ExchangeClient::ExchangeClient(const juce::String& hostSetting)
    : ExchangeClient(WebServer::fromHostSetting(hostSetting))
{
}

ExchangeClient::ExchangeClient(const WebServer& server) : queue(server), readers(std::make_shared<Readers>()) {}

ExchangeClient::~ExchangeClient()
{
    queue.cancelAll();
    readers->alive = false;
    readers->pool.removeAllJobs(true, 5000);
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
    return [weak, read = std::move(read), done = std::move(done)](WebReply& arrived)
    {
        auto shared = weak.lock();
        if (shared == nullptr)
            return;
        const int asked = shared->generation.load();
        ++shared->unread;
        auto reply = std::make_shared<WebReply>(std::move(arrived));
        shared->pool.addJob(
            [weak, asked, reply, read, done]
            {
                auto readersNow = weak.lock();
                if (readersNow == nullptr || ! readersNow->alive.load())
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
                       return ExchangeProtocol::parseSearchReply(replyText(reply), kind);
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
