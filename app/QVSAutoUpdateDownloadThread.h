#pragma once

#include "ui/WebConnection.h"

#include <atomic>
#include <functional>
#include <memory>

// Downloads the installer on its own thread into memory, deciphers it when
// the feed says so, checks it against the feed's digest and saves it through
// the atomic writer. It never shows anything: the owner reads the outcome on
// the message thread once the thread has ended. The thread works on a state
// it shares with this object, so a read that never returns holds up neither
// the owner's end nor the program's: the thread is left to end on its own,
// touching nothing but that state, and writes nothing once cancelled.
class QVSAutoUpdateDownloadThread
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
                                const juce::String& destinationPath, bool encrypted, const juce::String& keyText,
                                const juce::String& expectedSha256);
    // Cancels, and waits for the thread at most stopWaitMs.
    ~QVSAutoUpdateDownloadThread();

    // False when no thread could be started (the outcome is then an error).
    bool startThread();
    bool isThreadRunning() const;
    // True once the thread has ended; timeoutMs < 0 waits for ever.
    bool waitForThreadToExit(int timeoutMs) const;

    // Deciphers an installer marked encrypted, in place. False (and data
    // unchanged) for a short or malformed header, a wrong check value, a head
    // over maxHeadBytes, or a key that cannot decipher; also when stop, asked
    // at every step of the arithmetic, says so. A key over maxKeyBits is
    // refused unparsed, with the reason in refusal. Never shows a box.
    static bool decipherInstaller(const juce::String& keyText, juce::MemoryBlock& data,
                                  const std::function<bool()>& stop = {}, juce::String* refusal = nullptr);
    static constexpr int maxKeyBits = 4096;
    // Eight blocks of the longest key.
    static constexpr int maxHeadBytes = 8 * (maxKeyBits / 8);

    // The file an installer address is saved as in folder: its last path
    // element, made legal, plus the feed's extension when that is a plain
    // suffix (else ".pkg"), never over anything that exists. False when the
    // element is empty or starts with ".".
    static bool destinationFor(const juce::File& folder, const juce::String& installerUrl,
                               const juce::String& extension, juce::File& out);

    // The folder a stored installer folder setting names, a relative one taken
    // from the working folder; none when it names no existing folder.
    static juce::File storedFolder(const juce::String& stored);

    void requestCancel();
    bool isCancelRequested() const;
    // 0 to 1; 1 from the start when the server announces no length.
    double getProgress() const;
    int getOutcome() const;
    bool didDecipherFail() const;
    // Saved and equal to the feed's digest.
    bool isVerified() const;
    const juce::String& getDestinationPath() const { return destinationPath; }
    // Read once the thread has ended.
    juce::String getWriteError() const;
    // Why the key was refused, when deciphering failed for that; read once
    // the thread has ended.
    juce::String getDecipherRefusal() const;

    // Called on the download thread with the size of every read (tests); set
    // before the thread starts.
    std::function<void(int)> onRead;

    static constexpr int readSize = 1024;
    static constexpr int stopWaitMs = 2000;

private:
    struct Work;

    const juce::String destinationPath;
    std::shared_ptr<Work> work;
};
