/*
 * Lets tests run QVSAutoUpdate against an HTTP server on the loopback address. The free functions
 * build the feed, installer bodies and digests that a test serves before it starts a check.
 * UpdateRig then owns the folder, server, skin and settings; make() builds an updater on them, and
 * check() pumps messages until that updater's callback reports. On the way it answers the dialog
 * and keeps what the dialog showed. The updater gets plain pointers to the skin and settings, so
 * keep the rig alive as long as the updater.
 */
#pragma once

#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "app/QVSAutoUpdate.h"
#include "ui/WebServer.h"
#include "skin/SkinManager.h"
#include "widgets/QVSLabelComponent.h"

#include <juce_cryptography/juce_cryptography.h>

#include "ControlGallery.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The update server as a test builds it: plain http on the loopback server,
// with a time-out and an installer cap the test chooses.
struct LoopbackUpdateServer : WebServer
{
    // Reads the port once, here, so http must exist first. Only the number is passed on, which
    // lets a test destroy http and still hold a server object that names its port.
    explicit LoopbackUpdateServer(const LoopbackHttpServer& http, int timeoutMs = 3000,
                                  juce::int64 maxInstallerBytes = defaultMaxInstallerBytes)
        : WebServer("http", "127.0.0.1", http.getPort(), timeoutMs, maxInstallerBytes)
    {
    }
};

// What a feed path of this program is on the loopback server.
inline juce::String feedPath()
{
    return "/rss/tpkwzlbaxqvsoe/KR5-Edit/kr5-edit.xml";
}

// The pieces are pasted in unescaped: versionAttributes inside the VERSION tag, urlElement as its
// child, more after it but still within rss.
inline juce::String feedXml(const juce::String& versionAttributes, const juce::String& urlElement = {},
                            const juce::String& more = {})
{
    return "<?xml version=\"1.0\"?><rss><VERSION " + versionAttributes + ">" + urlElement + "</VERSION>" + more +
           "</rss>";
}

// Byte i is seed + 7i modulo 256, so with seed 1 the block starts 1, 8, 15. The same arguments
// give the same bytes, which lets a test compare a saved file with what it served.
inline juce::MemoryBlock bytesOfSize(int size, uint8_t seed = 1)
{
    juce::MemoryBlock b((size_t) size);
    for (int i = 0; i < size; ++i)
        static_cast<uint8_t*>(b.getData())[i] = (uint8_t) (seed + i * 7);
    return b;
}

// The length is passed along, so zero bytes inside the block survive. An empty block is taken
// apart first because its data pointer may be null.
inline std::string bodyText(const juce::MemoryBlock& b)
{
    return b.isEmpty() ? std::string() : std::string(static_cast<const char*>(b.getData()), b.getSize());
}

inline juce::String sha256Of(const juce::MemoryBlock& b)
{
    return juce::SHA256(b).toHexString().removeCharacters(" ");
}

// An installer in the enciphered form: the 12-byte header, the head, the rest.
inline juce::MemoryBlock enciphered(const juce::MemoryBlock& head, const juce::MemoryBlock& rest, uint32_t version = 1,
                                    int checkFlip = 0, juce::int64 claimedLength = -1)
{
    // XOR of the head's 16-bit words, low byte first: bytes 01 02 03 04 give 0x0201 ^ 0x0403 =
    // 0x0602. It runs over the head as passed in, that is, already enciphered.
    uint32_t check = 0;
    const auto* h = static_cast<const uint8_t*>(head.getData());
    // Testing i + 1 rather than size - 1 keeps an empty head from wrapping round; an odd last byte
    // is left out of the check.
    for (size_t i = 0; i + 1 < head.getSize(); i += 2)
        check ^= (uint32_t) h[i] | ((uint32_t) h[i + 1] << 8);
    check ^= (uint32_t) checkFlip;
    // A negative claimedLength means the true size, so 0 can still be claimed.
    const auto length = (uint32_t) (claimedLength >= 0 ? claimedLength : (juce::int64) head.getSize());
    juce::MemoryOutputStream out;
    out.writeIntBigEndian((int) version);
    out.writeIntBigEndian((int) length);
    out.writeIntBigEndian((int) check);
    out << head << rest;
    return out.getMemoryBlock();
}

// The key goes where the window's own key handling takes it.
inline void pressEscape(juce::Component& window)
{
    window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
}

// Null also when the content sits in no dialog, so callers can use it to tell that the dialog is
// not open.
inline juce::DialogWindow* dialogHolding(juce::Component* content)
{
    return content != nullptr ? content->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
}

// One QVSAutoUpdate on the built-in skin against a loopback server, its
// settings in a file of the test's own.
struct UpdateRig
{
    enum class Answer
    {
        ok,
        cancel,
        escape
    };

    explicit UpdateRig(int timeoutMs = 3000, juce::int64 maxInstallerBytes = WebServer::defaultMaxInstallerBytes)
        : server(http, timeoutMs, maxInstallerBytes)
    {
        // A fatal ASSERT cannot be used in a constructor, so a failed load is recorded and
        // construction goes on.
        EXPECT_TRUE(ControlGallery::loadBuiltInSkin(skin).wasOk());
        juce::PropertiesFile::Options o;
        o.applicationName = "update-test";
        settings = std::make_unique<juce::PropertiesFile>(tmp.child("settings.xml"), o);
    }

    std::unique_ptr<QVSAutoUpdate> make(const juce::String& keyText = {},
                                        decltype(QVSAutoUpdate::Options::readAddress) readAddress = {})
    {
        QVSAutoUpdate::Options o;
        o.settings = settings.get();
        o.keyText = keyText;
        o.readAddress = std::move(readAddress);
        return std::make_unique<QVSAutoUpdate>(&skin, server, o);
    }

    // Runs a check to its result; the dialog, when one opens, gets answer.
    int check(QVSAutoUpdate& update, bool startedByUser, Answer answer = Answer::ok)
    {
        // -1 means no result yet; the wait below ends on 0 or more.
        int result = -1;
        dialogShown = false;
        update.startCheck(startedByUser, [&](int r) { result = r; });
        const bool ended = pumpUntil(
            [&]
            {
                // dialogShown makes the answer a single one, though the dialog can still be open
                // on later passes.
                if (auto* dialog = dialogHolding(update.getInfoPanel()); dialog != nullptr && ! dialogShown)
                {
                    dialogShown = true;
                    label = update.getInfoLabel()->getText();
                    notes = update.getInfoNotes()->getText();
                    cancelVisible = update.getInfoCancelButton()->isVisible();
                    okX = update.getInfoOkayButton()->getX();
                    // Runs after the fields are recorded and before the answer, while the dialog
                    // is still open.
                    if (onDialog)
                        onDialog(*dialog);
                    // triggerClick only posts the click, so it is handled on a later pass of the
                    // pump.
                    if (answer == Answer::ok)
                        update.getInfoOkayButton()->triggerClick();
                    else if (answer == Answer::cancel)
                        update.getInfoCancelButton()->triggerClick();
                    else
                        pressEscape(*dialog);
                }
                return result >= 0;
            });
        EXPECT_TRUE(ended) << "the check never ended";
        return result;
    }

    TempFolder tmp;
    // Must stay declared before server, whose constructor asks it for the port.
    LoopbackHttpServer http;
    LoopbackUpdateServer server;
    SkinManager skin;
    std::unique_ptr<juce::PropertiesFile> settings;
    // Only dialogShown is reset by check(); the other recorded values stay from the last dialog,
    // so look at dialogShown first.
    bool dialogShown = false, cancelVisible = false;
    int okX = 0;
    juce::String label, notes;
    std::function<void(juce::DialogWindow&)> onDialog;
};
