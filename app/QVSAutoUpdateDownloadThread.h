#pragma once

#include "ui/WebConnection.h"

#include <atomic>
#include <functional>

// Downloads the installer on its own thread into memory, deciphers it when
// the feed says so, checks it against the feed's digest and saves it through
// the atomic writer. It never shows anything: the owner reads the outcome on
// the message thread once the thread has ended.
class QVSAutoUpdateDownloadThread : public juce::Thread
{
public:
    enum Outcome
    {
        outcomeNotSaved = 0, // the file could not be written; writeError says why
        outcomeDone = 1,
        outcomeCancelled = 2, // also when deciphering failed (decipherFailed)
        outcomeError = 3,
        outcomeDigestMismatch = 4 // the bytes differ from the feed's digest; nothing was saved
    };

    QVSAutoUpdateDownloadThread(const WebServer& server, const juce::String& installerUrl,
                                const juce::String& destinationPath, std::atomic<double>* progressTarget,
                                bool encrypted, const juce::String& keyText, const juce::String& expectedSha256);
    // Asks the thread to stop and waits: a read ends on its time-out at the
    // latest, so the wait is bounded and the thread is never killed.
    ~QVSAutoUpdateDownloadThread() override;

    void run() override;

    // Deciphers an installer marked encrypted, in place. False (and data
    // unchanged) for a short or malformed header, a wrong check value, or a
    // key that cannot decipher. Never shows a box.
    static bool decipherInstaller(const juce::String& keyText, juce::MemoryBlock& data);

    // The file an installer address is saved as in folder: its last path
    // element, made legal, plus the feed's extension when that is a plain
    // suffix (else ".pkg"), never over anything that exists. False when the
    // element is empty or starts with ".".
    static bool destinationFor(const juce::File& folder, const juce::String& installerUrl,
                               const juce::String& extension, juce::File& out);

    void requestCancel() { cancelRequested = true; }
    bool isCancelRequested() const { return cancelRequested.load(); }
    int getOutcome() const { return outcome.load(); }
    bool didDecipherFail() const { return decipherFailed.load(); }
    // Saved and equal to the feed's digest.
    bool isVerified() const { return verified.load(); }
    const juce::String& getDestinationPath() const { return destinationPath; }
    // Read once the thread has ended.
    juce::String getWriteError() const;

    // Called on the download thread with the size of every read (tests).
    std::function<void(int)> onRead;

    static constexpr int readSize = 1024;

private:
    bool download(juce::MemoryBlock& data);
    void finish(int code) { outcome = code; }

    WebConnection connection;
    const juce::String installerUrl;
    const juce::String destinationPath;
    std::atomic<double>* progressTarget;
    const bool encrypted;
    const juce::String keyText;
    const juce::String expectedSha256;
    const juce::int64 maxBytes;

    std::atomic<bool> cancelRequested{false};
    std::atomic<int> outcome{outcomeNotSaved};
    std::atomic<bool> decipherFailed{false};
    std::atomic<bool> verified{false};
    mutable juce::CriticalSection errorLock;
    juce::String writeError;
};
