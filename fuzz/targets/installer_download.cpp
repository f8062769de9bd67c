// The installer download's readers of outside bytes: the decipher of a
// downloaded installer under a key from the settings, and the file name taken
// from the feed's address and extension.
#include "app/QVSAutoUpdateDownloadThread.h"
#include "midi/ByteReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    // A long head under a small modulus takes many digits: the user's cancel
    // ends such a decipher in the program, a clock here.
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    const bool deciphered = QVSAutoUpdateDownloadThread::decipherInstaller(
        texts[0], installer, [deadline] { return juce::Time::getMillisecondCounter() > deadline; });
    // Compared by hand: the framework's comparison of empty blocks passes null to memcmp.
    const bool unchanged = installer.getSize() == before.getSize() &&
                           (before.isEmpty() || memcmp(installer.getData(), before.getData(), before.getSize()) == 0);
    if (! deciphered && ! unchanged)
    {
        std::fprintf(stderr, "installer_download: a failed decipher changed the data\n");
        std::abort();
    }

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
