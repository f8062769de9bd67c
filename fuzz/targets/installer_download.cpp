// The installer download's readers of outside bytes: the decipher of a
// downloaded installer under a key from the settings, and the file name taken
// from the feed's address and extension.
#include "app/QVSAutoUpdateDownloadThread.h"
#include "midi/ByteReader.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The framework's own step on a small key whose exponent is below its modulus
// (it reduces the exponent by the modulus first) must give the same bytes.
void checkAgainstFramework(const juce::String& key, const juce::MemoryBlock& before, const juce::MemoryBlock& after)
{
    juce::BigInteger exponent, modulus;
    exponent.parseString(key.upToFirstOccurrenceOf(",", false, false), 16);
    modulus.parseString(key.fromFirstOccurrenceOf(",", false, false), 16);
    if (modulus.getHighestBit() > 192 || exponent.compare(modulus) >= 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(before.getData());
    const size_t headLength =
        ((size_t) bytes[4] << 24) | ((size_t) bytes[5] << 16) | ((size_t) bytes[6] << 8) | bytes[7];
    if (headLength > 512)
        return;
    juce::BigInteger value;
    value.loadFromMemoryBlock(juce::MemoryBlock(bytes + 12, headLength));
    if (! juce::RSAKey(key).applyToValue(value))
        return;
    const auto whole = value.toMemoryBlock();
    juce::MemoryBlock expected(whole.getData(),
                               juce::jmin(whole.getSize(), (size_t) ((value.getHighestBit() + 8) / 8)));
    expected.append(bytes + 12 + headLength, before.getSize() - 12 - headLength);
    if (expected.getSize() != after.getSize() ||
        (! expected.isEmpty() && memcmp(expected.getData(), after.getData(), expected.getSize()) != 0))
    {
        std::fprintf(stderr, "installer_download: the decipher differs from the framework's\n");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_dl", "");
        f.createDirectory();
        return f;
    }();
    if (size < 2 || size > 8192)
        return 0;

    // First byte: how many bytes of texts (key, address, extension) follow.
    const size_t textBytes = juce::jmin((size_t) data[0] * 4, size - 1);
    juce::StringArray texts;
    texts.addTokens(ByteReader(data + 1, textBytes).utf8Text(0), "\n", {});

    juce::MemoryBlock installer(data + 1 + textBytes, size - 1 - textBytes);
    const auto before = installer;
    // Every key and head within the bounds is done, or refused, within
    // seconds: a stop heard at the clock is a finding.
    bool late = false;
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    const bool deciphered = QVSAutoUpdateDownloadThread::decipherInstaller(
        texts[0], installer, [deadline, &late] { return late = juce::Time::getMillisecondCounter() > deadline; });
    if (late)
    {
        std::fprintf(stderr, "installer_download: the decipher ran past 5 s\n");
        std::abort();
    }
    // Compared by hand: the framework's comparison of empty blocks passes null to memcmp.
    const bool unchanged = installer.getSize() == before.getSize() &&
                           (before.isEmpty() || memcmp(installer.getData(), before.getData(), before.getSize()) == 0);
    if (! deciphered && ! unchanged)
    {
        std::fprintf(stderr, "installer_download: a failed decipher changed the data\n");
        std::abort();
    }
    if (deciphered)
        checkAgainstFramework(texts[0], before, installer);

    juce::File out;
    if (QVSAutoUpdateDownloadThread::destinationFor(folder, texts[1], texts[2], out))
    {
        // The name is a new file directly in the chosen folder.
        if (out.getParentDirectory() != folder || out.exists() || out.getFileName().startsWithChar('.'))
        {
            std::fprintf(stderr, "installer_download: destination %s\n", out.getFullPathName().toRawUTF8());
            std::abort();
        }
    }
    return 0;
}
