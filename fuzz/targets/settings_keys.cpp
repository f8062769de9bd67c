// The settings keys read outside the base load, from arbitrary values in a
// well-formed settings file: the resync window, the update host, feed segment
// and decipher key and the exchange host, each used the way the program uses
// it. The window states are only read here: a window restores them.
#include "app/QVSAutoUpdateDownloadThread.h"
#include "midi/ByteReader.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/WebServer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_keys", "");
    static const juce::File settingsFile = []
    {
        GlobalConfiguration probe(folder);
        return probe.getSettingsFile();
    }();
    if (size > 8192)
        return 0;

    // One value per key, separated by new lines; the framework writes them
    // escaped, as the program's own save would.
    static const char* keys[] = {"RESYNC_TIMEOUT_WINDOW",    "UPDATE_HOST",   "UPDATE_FEED_SEGMENT",
                                 "UPDATE_DECIPHER_KEY",      "EXCHANGE_HOST", "MAIN_WINDOW_STATE",
                                 "MORVIKCHANGE_WINDOW_STATE"};
    juce::StringArray values;
    values.addTokens(ByteReader(data, size).utf8Text(0), "\n", {});
    juce::XmlElement doc("PROPERTIES");
    for (int i = 0; i < (int) std::size(keys); ++i)
    {
        auto* e = doc.createNewChildElement("VALUE");
        e->setAttribute("name", keys[i]);
        e->setAttribute("val", values[i]);
    }
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithText(doc.toString());

    Kr5GlobalConfiguration config(folder);
    config.load();
    (void) config.resyncTimeoutWindow;

    const auto update = WebServer::fromHostSetting(config.updateHost);
    (void) update.admits(update.addressOf("/" + config.updateFeedSegment));
    (void) currentUpdateServer(config.updateHost).isUsable();
    const auto exchange = WebServer::fromHostSetting(config.exchangeHost);
    (void) exchange.admits(exchange.addressOf("/"));

    // A minimal enciphered installer: version 1, a two-byte head, its check.
    const uint8_t installer[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0x34, 0x12, 0x12, 0x34, 'x'};
    juce::MemoryBlock bytes(installer, sizeof(installer));
    QVSAutoUpdateDownloadThread::decipherInstaller(config.updateDecipherKey, bytes);
    (void) config.mainWindowState.length();
    (void) config.morvikChangeWindowState.length();
    return 0;
}
