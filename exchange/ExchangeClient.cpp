#include "exchange/ExchangeClient.h"

#include "midi/ByteReader.h"

namespace
{
juce::String replyText(const WebReply& reply)
{
    return ByteReader(reply.body).utf8Text(0);
}
} // namespace

ExchangeClient::ExchangeClient(const juce::String& hostSetting)
    : ExchangeClient(WebServer::fromHostSetting(hostSetting))
{
}

ExchangeClient::ExchangeClient(const WebServer& server) : queue(server) {}

void ExchangeClient::setHost(const juce::String& hostSetting)
{
    queue.setServer(WebServer::fromHostSetting(hostSetting));
}

bool ExchangeClient::hasServer() const
{
    return queue.getServer().isUsable();
}

void ExchangeClient::search(const ExchangeSearchRequest& request, ExchangeKind kind,
                            std::function<void(ExchangeSearchReply&)> done)
{
    const auto server = queue.getServer();
    queue.post(server.addressOf(ExchangeProtocol::searchPath), ExchangeProtocol::searchForm(request),
               ExchangeProtocol::maxSearchReplyBytes,
               [kind, done = std::move(done)](WebReply& reply)
               {
                   auto parsed =
                       reply.ok ? ExchangeProtocol::parseSearchReply(replyText(reply), kind) : ExchangeSearchReply();
                   parsed.failure = reply.failure;
                   if (done)
                       done(parsed);
               });
}

void ExchangeClient::download(ExchangeKind kind, const juce::String& fileName,
                              std::function<void(ExchangeDownload&)> done)
{
    const auto path = ExchangeProtocol::downloadPath(kind, fileName);
    auto deliver = [kind, fileName, done = std::move(done)](WebReply& reply)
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
        if (done)
            done(result);
    };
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
               [done = std::move(done)](WebReply& reply)
               {
                   bool success = false;
                   juce::String message;
                   if (reply.ok)
                       ExchangeProtocol::parseCountReply(replyText(reply), success, message);
                   if (done)
                       done(success);
               });
}
