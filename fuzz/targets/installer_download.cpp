// The installer download's readers of outside bytes: the decipher of a
// downloaded installer under a key from the settings, and the file name taken
// from the feed's address and extension.
#include "app/QVSAutoUpdateDownloadThread.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    texts.addTokens(juce::String::fromUTF8((const char*) data + 1, (int) textBytes), "\n", {});

    juce::MemoryBlock installer(data + 1 + textBytes, size - 1 - textBytes);
    const auto before = installer;
    if (! QVSAutoUpdateDownloadThread::decipherInstaller(texts[0], installer) && installer != before)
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
