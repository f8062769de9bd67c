/*
 * Forwards the ExchangeRequests interface to an ExchangeClient, adding no queue or state of its
 * own. The two factories differ only in who owns that client.
 */
#include "exchange/ExchangeRequests.h"

#include "exchange/ExchangeClient.h"

namespace
{
class ClientRequests : public ExchangeRequests
{
public:
    // Leaves owned null; the caller's client must outlive this object.
    explicit ClientRequests(ExchangeClient& c) : client(c) {}
    // Binds through the member owned, since own is already moved from; own must not be null.
    explicit ClientRequests(std::unique_ptr<ExchangeClient> own) : owned(std::move(own)), client(*owned) {}

    bool hasHost() const override { return client.hasServer(); }
    void search(const ExchangeSearchRequest& request, ExchangeKind kind,
                std::function<void(ExchangeSearchReply&)> onAnswer) override
    {
        client.search(request, kind, std::move(onAnswer));
    }
    void download(ExchangeKind kind, const juce::String& fileName,
                  std::function<void(ExchangeDownload&)> onAnswer) override
    {
        client.download(kind, fileName, std::move(onAnswer));
    }
    void reportDownload(ExchangeKind kind, int id, std::function<void(bool)> onAnswer) override
    {
        client.reportDownload(kind, id, std::move(onAnswer));
    }
    void cancel() override { client.cancelAll(); }

private:
    // Must stay declared before client: members initialise in declaration order, and client is
    // bound by dereferencing owned.
    std::unique_ptr<ExchangeClient> owned;
    ExchangeClient& client;
};
} // namespace

std::unique_ptr<ExchangeRequests> ExchangeRequests::onServer(ExchangeClient& client)
{
    return std::make_unique<ClientRequests>(client);
}

std::unique_ptr<ExchangeRequests> ExchangeRequests::forHost(const juce::String& hostSetting)
{
    // Each call builds a separate client, destroyed with the returned object.
    return std::make_unique<ClientRequests>(std::make_unique<ExchangeClient>(hostSetting));
}
