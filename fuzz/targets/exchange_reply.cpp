// An exchange server's reply from arbitrary bytes: the search reply of both
// tabs, the count reply, and the check a downloaded file must pass.
#include "exchange/ExchangeProtocol.h"
#include "midi/ByteReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto text = ByteReader(data, size).utf8Text(0);
    for (const auto kind : {ExchangeKind::preset, ExchangeKind::cab})
    {
        const auto reply = ExchangeProtocol::parseSearchReply(text, kind);
        for (const auto* record : reply.list)
            (void) ExchangeProtocol::downloadPath(kind, record->filename);
        if (size > 0)
            (void) ExchangeProtocol::checkDownload(juce::MemoryBlock(data, size), kind);
    }
    bool success = false;
    juce::String message;
    ExchangeProtocol::parseCountReply(text, success, message);
    return 0;
}
