// The folder scan's composition of readers per file: one file from arbitrary
// bytes scanned by the browser's worker as a folder scan meets it (its
// extension, the browser's mode, the connected model), through classification,
// splitting, translation, presets with cabinets and cabinet names, and each
// entry read back from the file as a drop reads it.
// The IR and wave readers are reached through today's entry point, the scan of
// an ".ir" or ".wav" file in the cabinet mode.
#include "librarian/BrowserEntryReader.h"
#include "librarian/BrowserWorkerThread.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5fuzz_scan", "");
    if (size < 1)
        return 0;
    // First byte: extension (bits 0-1), mode (bit 2), bank files (bit 3),
    // connected model (bits 4-7).
    static const char* extensions[] = {".syx", ".syx", ".ir", ".wav"};
    const uint8_t control = data[0];
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile(juce::String("piece") + extensions[control & 3]);
    file.replaceWithData(data + 1, size - 1);

    BrowserWorkerThread worker;
    worker.setOptions({folder.getFullPathName()}, true, (control & 8) != 0);
    worker.setMode((control & 4) != 0 ? browserModeUserCabs : browserModePresets);
    FirmwareInfo unit;
    unit.model = (uint8_t) (control >> 4);
    worker.setIdentity(unit);
    worker.startThread();
    worker.waitForThreadToExit(-1);

    juce::OwnedArray<BrowserEntry> entries;
    worker.takeEntries(entries);
    // Each listed entry is read back as a drop would read it.
    BrowserEntryReader reader;
    for (auto* e : entries)
    {
        juce::MemoryBlock dump;
        juce::String refusal;
        (void) reader.read(*e, dump, refusal);
    }
    return 0;
}
