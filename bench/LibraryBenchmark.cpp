// How long reading the block library takes, from the first file to the last,
// for a library of 10,000 entries written by the library itself.

#include "model/Kr5BlockLibraryManager.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
constexpr int entryCount = 10000;
constexpr double goalMs = 200.0;

double readLibrary(Kr5BlockLibraryManager& library, int& entries)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    library.startLibraryRead();
    while (library.readNextLibraryFile())
    {
    }
    entries = library.entries.size();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

void run(const char* what, const juce::File& folder)
{
    folder.deleteRecursively();
    folder.createDirectory();
    Kr5BlockLibraryManager library([folder] { return folder.getFullPathName(); });
    library.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    library.connectedDevice = {5, 6, 0};
    for (int i = 0; i < entryCount; ++i)
    {
        auto* e = library.newEntry(i % 2 == 0 ? 7 : 8);
        e->name = "Block " + juce::String(i);
        e->addTimeStamp = 0;
    }
    if (! library.writeEntry())
        std::printf("writing the library failed\n");

    // Written once, read three times: the spread shows a busy machine.
    for (int run = 0; run < 3; ++run)
    {
        int entries = 0;
        const double ms = readLibrary(library, entries);
        std::printf("library load, %-14s %6d entries %9.1f ms   goal < %.0f ms\n", what, entries, ms, goalMs);
        std::fflush(stdout);
    }
}
} // namespace

int main()
{
    const auto root =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5-library-bench", "");
    run("two types", root.getChildFile("library"));
    root.deleteRecursively();
    return 0;
}
