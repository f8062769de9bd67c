#include "app/QVSAutoUpdateDownloadThread.h"

#include "midi/TextUtils.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
constexpr size_t headerBytes = 12;

uint32_t bigEndian32(const uint8_t* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

bool isPlainSuffix(const juce::String& extension)
{
    return extension.length() >= 2 && extension.startsWithChar('.') &&
           extension.substring(1).containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

QVSAutoUpdateDownloadThread::QVSAutoUpdateDownloadThread(const WebServer& server, const juce::String& url,
                                                         const juce::String& destination, std::atomic<double>* progress,
                                                         bool isEncrypted, const juce::String& key,
                                                         const juce::String& sha256)
    : juce::Thread("Download Thread"), connection(server), installerUrl(url), destinationPath(destination),
      progressTarget(progress), encrypted(isEncrypted), keyText(key), expectedSha256(sha256.toLowerCase()),
      maxBytes(server.getMaxInstallerBytes())
{
}

QVSAutoUpdateDownloadThread::~QVSAutoUpdateDownloadThread()
{
    signalThreadShouldExit();
    connection.cancel();
    waitForThreadToExit(-1);
}

juce::String QVSAutoUpdateDownloadThread::getWriteError() const
{
    const juce::ScopedLock sl(errorLock);
    return writeError;
}

bool QVSAutoUpdateDownloadThread::download(juce::MemoryBlock& data)
{
    if (! connection.open(installerUrl))
        return false;
    const auto total = connection.getTotalLength();
    if (total > maxBytes)
        return false;
    char buffer[readSize];
    if (total < 0)
    {
        // Nothing to measure against: the bar shows full from the start.
        progressTarget->store(1.0);
        for (;;)
        {
            if (threadShouldExit() || cancelRequested.load())
                return false;
            const int n = connection.read(buffer, readSize);
            if (onRead && n > 0)
                onRead(n);
            if (n <= 0)
                break;
            if ((juce::int64) data.getSize() + n > maxBytes)
                return false;
            data.append(buffer, (size_t) n);
        }
        return ! connection.endedWithError();
    }
    juce::int64 received = 0;
    while (received < total)
    {
        if (threadShouldExit() || cancelRequested.load())
            return false;
        const int wanted = (int) juce::jmin((juce::int64) readSize, total - received);
        const int n = connection.read(buffer, wanted);
        if (onRead)
            onRead(n);
        if (n <= 0)
            return false;
        data.append(buffer, (size_t) n);
        received += n;
        progressTarget->store((double) received / (double) total);
    }
    return true;
}

void QVSAutoUpdateDownloadThread::run()
{
    juce::MemoryBlock data;
    const bool complete = download(data);
    if (! complete || cancelRequested.load())
    {
        finish(cancelRequested.load() ? outcomeCancelled : outcomeError);
        return;
    }
    if (encrypted && ! decipherInstaller(keyText, data))
    {
        decipherFailed = true;
        finish(outcomeCancelled);
        return;
    }
    if (cancelRequested.load())
    {
        finish(outcomeCancelled);
        return;
    }
    const bool hasDigest = expectedSha256.isNotEmpty();
    // The framework hashes an empty block through a null pointer.
    const auto digest = data.isEmpty() ? juce::SHA256(juce::CharPointer_UTF8("")) : juce::SHA256(data);
    if (hasDigest && digest.toHexString().removeCharacters(" ").toLowerCase() != expectedSha256)
    {
        finish(outcomeDigestMismatch);
        return;
    }
    juce::String error;
    saveDataToFile(error, destinationPath, data);
    if (error.isNotEmpty())
    {
        const juce::ScopedLock sl(errorLock);
        writeError = error;
        finish(outcomeNotSaved);
        return;
    }
    verified = hasDigest;
    finish(outcomeDone);
}

bool QVSAutoUpdateDownloadThread::decipherInstaller(const juce::String& keyText, juce::MemoryBlock& data)
{
    // Sizes in 64 bits: a head length near 4 GiB must not wrap past the end.
    const auto size = (uint64_t) data.getSize();
    if (size < headerBytes)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    if (bigEndian32(bytes) != 1)
        return false;
    const uint64_t headLength = bigEndian32(bytes + 4);
    if (size - headerBytes < headLength)
        return false;
    const uint8_t* head = bytes + headerBytes;
    uint32_t check = 0;
    for (uint64_t i = 0; i + 1 < headLength; i += 2)
        check ^= (uint32_t) head[i] | ((uint32_t) head[i + 1] << 8);
    if (check != bigEndian32(bytes + 8))
        return false;

    if (! keyText.containsChar(','))
        return false;
    // The framework's decipher divides by the modulus until nothing is left:
    // a modulus below 2 would loop for ever.
    juce::BigInteger modulus;
    modulus.parseString(keyText.fromFirstOccurrenceOf(",", false, false), 16);
    if (modulus.isNegative() || modulus.getHighestBit() < 1)
        return false;
    const juce::RSAKey key(keyText);
    juce::BigInteger value;
    value.loadFromMemoryBlock(juce::MemoryBlock(head, (size_t) headLength));
    if (value.isZero() || ! key.applyToValue(value))
        return false;

    const int highest = value.getHighestBit();
    const auto deciphered = value.toMemoryBlock();
    juce::MemoryBlock out(deciphered.getData(), juce::jmin(deciphered.getSize(), (size_t) ((highest + 8) / 8)));
    out.append(bytes + headerBytes + headLength, (size_t) (size - headerBytes - headLength));
    data = std::move(out);
    return true;
}

bool QVSAutoUpdateDownloadThread::destinationFor(const juce::File& folder, const juce::String& installerUrl,
                                                 const juce::String& extension, juce::File& out)
{
    auto path = installerUrl;
    // Only the path names the file: no query, no fragment.
    if (const int schemeEnd = path.indexOf("://"); schemeEnd >= 0)
    {
        const int pathStart = path.indexOfChar(schemeEnd + 3, '/');
        path = pathStart < 0 ? juce::String() : path.substring(pathStart);
    }
    path = path.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    while (path.endsWithChar('/'))
        path = path.dropLastCharacters(1);
    const auto element = path.fromLastOccurrenceOf("/", false, false);
    // Tildes go as the file is made; what is left must still be a visible name.
    const auto name = juce::File::createLegalFileName(element).trimCharactersAtStart("~");
    if (name.isEmpty() || name.startsWithChar('.') || folder == juce::File() || ! folder.isDirectory())
        return false;
    return makeTimeStampedFile(folder, name, isPlainSuffix(extension) ? extension : juce::String(".pkg"), false, out);
}
