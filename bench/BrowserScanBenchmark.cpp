// The folder scan over 10,000 preset files (singles and banks, written by the
// program's own preset writer): the time to the end with the progress text
// seen changing, the peak memory against the files' size, the memory left
// once the entries are cleared, how soon a stop is seen, and a browser pane
// rebuild of the entries found. Then every pane action on 55,000 entries a
// scan made from files written here.

#include "BenchSupport.h"
#include "librarian/BrowserListComponent.h"
#include "librarian/BrowserWorkerThread.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace
{
constexpr int fileCount = 10000;
constexpr int bankEvery = 20; // every 20th file a bank of three
constexpr double scanGoalMs = 3000.0;
constexpr double memoryGoalFactor = 0.1;
constexpr double clearedGoalMb = 10.0;
constexpr int paneEntries = 55000;
constexpr int paneBankSize = 128;
constexpr double cancelGoalMs = 100.0;
constexpr double rebuildGoalMs = 200.0;
constexpr double frameMs = 16.0;

juce::MemoryBlock presetDump(const juce::String& name)
{
    PresetTranslator maker;
    maker.initDefault(5);
    juce::MemoryBlock image(maker.getSourceImage());
    auto* bytes = static_cast<uint8_t*>(image.getData());
    for (int i = 0; i < name.length() && i < kPresetNameWords; ++i)
        bytes[kPresetNameOffset + 2 * (size_t) i] = (uint8_t) name[i];
    maker.setDestination(image, 5);
    juce::MemoryBlock out;
    maker.writeSysEx(out);
    return out;
}

// Writes the files of a folder to scan: every every-th one a bank of
// bankSize presets, the rest singles, until count presets are written.
// Returns the bytes written.
int64_t writeFolder(const juce::File& folder, int count, int every, int bankSize, juce::Random& random)
{
    int64_t total = 0;
    for (int file = 0, written = 0; written < count; ++file)
    {
        const int presets = juce::jmin(count - written, file % every == 0 ? bankSize : 1);
        juce::MemoryBlock bytes;
        for (int j = 0; j < presets; ++j)
        {
            const auto dump = presetDump("Preset " + juce::String(random.nextInt(1000000)));
            bytes.append(dump.getData(), dump.getSize());
        }
        const auto f =
            folder.getChildFile("sub" + juce::String(file % 50)).getChildFile("p" + juce::String(file) + ".syx");
        f.getParentDirectory().createDirectory();
        f.replaceWithData(bytes.getData(), bytes.getSize());
        total += (int64_t) bytes.getSize();
        written += presets;
    }
    return total;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

FirmwareInfo unit()
{
    FirmwareInfo f;
    f.model = 5;
    return f;
}
// Every pane action on the entries a scan made of files written here, each
// against one frame.
void paneActions()
{
    const auto folder = juce::File::createTempFile("kr5-bench-pane");
    folder.createDirectory();
    juce::Random random(7);
    writeFolder(folder, paneEntries, 8, paneBankSize, random);
    BrowserWorkerThread worker;
    worker.setMode(browserModePresets);
    worker.setIdentity(unit());
    worker.setOptions({folder.getFullPathName()}, true, true);
    worker.startThread();
    worker.waitForThreadToExit(-1);
    juce::OwnedArray<BrowserEntry> entries;
    worker.takeEntries(entries);
    const int count = entries.size();

    BrowserListComponent pane;
    pane.setSize(200, 500);
    // Each action five times where it can be repeated (after its set-up),
    // so a busy machine shows in the spread rather than in the figure.
    const auto timed =
        [&](const char* what, std::function<void()> action, std::function<void()> setUp = {}, int runs = 5)
    {
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r)
        {
            if (setUp)
                setUp();
            const double start = juce::Time::getMillisecondCounterHiRes();
            action();
            ms.push_back(juce::Time::getMillisecondCounterHiRes() - start);
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        std::printf("  %-28s %7.1f ms", what, median);
        if (runs > 1)
            std::printf("  (least %.1f, most %.1f)", ms.front(), ms.back());
        std::printf("%s\n", median > frameMs ? "  (over one frame)" : "");
    };
    const auto unsortedFill = [&] { pane.sortEntries(BrowserListComponent::unsorted); };
    std::printf("pane actions on %d entries (goal: one frame, %.0f ms, or progress shown; median of five):\n", count,
                frameMs);
    // The typefaces' first use, apart from what the list costs.
    timed(
        "first paint, empty", [&] { (void) pane.createComponentSnapshot(pane.getLocalBounds()); }, {}, 1);
    // Remove All runs on fresh copies of these.
    std::vector<BrowserEntry> copies;
    copies.reserve((size_t) count);
    for (auto* e : entries)
        copies.push_back(*e);
    for (auto* e : entries)
        pane.getPresetEntries().add(e);
    entries.clear(false);
    timed("fill", unsortedFill);
    timed("paint at the top", [&] { (void) pane.createComponentSnapshot(pane.getLocalBounds()); });
    timed(
        "search", [&] { pane.setSearchText("12"); }, [&] { pane.setSearchText({}); });
    timed(
        "search cleared", [&] { pane.setSearchText({}); }, [&] { pane.setSearchText("12"); });
    timed(
        "select all", [&] { pane.selectCells(1); }, [&] { pane.selectCells(0); });
    timed(
        "favourite of all", [&] { pane.setFavoriteOfSelected(2); }, [&] { pane.selectCells(1); });
    timed("paint", [&] { (void) pane.createComponentSnapshot(pane.getLocalBounds()); });
    // Sorts of a list this long say so on the screen first; the sort itself:
    timed(
        "sort by name", [&] { pane.sortNow(BrowserListComponent::byName); },
        [&] { pane.sortNow(BrowserListComponent::orderAdded); });
    timed(
        "sort by order added", [&] { pane.sortNow(BrowserListComponent::orderAdded); },
        [&] { pane.sortNow(BrowserListComponent::byName); });
    timed(
        "select all again", [&] { pane.selectCells(1); }, [&] { pane.selectCells(0); });
    double givenBackAt = 0;
    pane.onMemoryGivenBack = [&] { givenBackAt = juce::Time::getMillisecondCounterHiRes(); };
    const auto refill = [&]
    {
        pane.clearEntries();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        for (const auto& e : copies)
            pane.getPresetEntries().add(new BrowserEntry(e));
        pane.sortEntries(BrowserListComponent::unsorted);
        pane.selectCells(1);
    };
    // Select all and Delete, the menu's "Clear all entries", and Delete of
    // every other entry.
    timed(
        "remove all", [&] { pane.removeSelectedEntries(); }, refill);
    timed(
        "clear all entries",
        [&]
        {
            pane.clearEntries();
            pane.sortEntries(BrowserListComponent::unsorted);
        },
        refill);
    timed(
        "remove every other", [&] { pane.removeSelectedEntries(); },
        [&]
        {
            refill();
            pane.selectCells(0);
            for (int i = 0; i < pane.getCells().size(); i += 2)
                pane.setCellSelected(i, true);
        });
    // The removed entries are freed and their memory given back on a thread
    // of the pane's own, after the paint that shows them gone: not in the frame.
    refill();
    // What earlier clears gave back arrives first: a second without one.
    for (double last = -1; last != givenBackAt;)
    {
        last = givenBackAt;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);
    }
    givenBackAt = 0;
    const double removedAt = juce::Time::getMillisecondCounterHiRes();
    pane.removeSelectedEntries();
    while (givenBackAt == 0 && juce::Time::getMillisecondCounterHiRes() - removedAt < 5000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    std::printf("  %-28s %7.1f ms after the removal (on a thread of its own, not in the frame)\n", "memory given back",
                givenBackAt - removedAt);
    folder.deleteRecursively();
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // "pane": the pane's actions alone, without the scan.
    if (argc > 1 && juce::String(argv[1]) == "pane")
    {
        paneActions();
        return 0;
    }
    const auto folder = juce::File::createTempFile("kr5-bench-scan");
    folder.createDirectory();

    juce::Random random(3);
    // Every 20th file a bank of three.
    const int64_t totalBytes = writeFolder(folder, fileCount + fileCount / bankEvery * 2, bankEvery, 3, random);

    BrowserWorkerThread worker;
    worker.setMode(browserModePresets);
    worker.setIdentity(unit());
    worker.setOptions({folder.getFullPathName()}, true, true);

    resetPeak();
    const long rssBefore = statusKb("VmRSS:");
    const double start = juce::Time::getMillisecondCounterHiRes();
    worker.startThread();
    juce::StringArray progress;
    int lastCount = -1, countChanges = 0;
    while (worker.isThreadRunning())
    {
        const auto text = worker.getCurrentFileText();
        if (text.isNotEmpty() && ! progress.contains(text))
            progress.add(text);
        const int count = worker.getEntryCount();
        countChanges += count != lastCount ? 1 : 0;
        lastCount = count;
        juce::Thread::sleep(50);
    }
    const double scanMs = juce::Time::getMillisecondCounterHiRes() - start;
    const long peakGrowthKb = statusKb("VmHWM:") - rssBefore;
    juce::OwnedArray<BrowserEntry> found;
    worker.takeEntries(found);

    std::printf("scan of %d files (%.1f MB): %.0f ms (goal < %.0f ms), %d entries, progress text %d file names, "
                "count changed %d times\n",
                fileCount, (double) totalBytes / 1048576.0, scanMs, scanGoalMs, found.size(), progress.size(),
                countChanges);
    std::printf("peak memory growth: %.1f MB = %.2f x the files (goal < %.1f x)\n", (double) peakGrowthKb / 1024.0,
                (double) peakGrowthKb * 1024.0 / (double) totalBytes, memoryGoalFactor);
    {
        // What the entries held is given back once the list is cleared.
        BrowserListComponent pane;
        pane.setSize(200, 500);
        for (auto* e : found)
            pane.getPresetEntries().add(e);
        found.clear(false);
        pane.sortEntries(BrowserListComponent::unsorted);
        pane.clearEntries();
        // The memory goes back in a message after the clear.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    std::printf("memory after clear all: %.1f MB above the start (goal < %.0f MB)\n",
                (double) (statusKb("VmRSS:") - rssBefore) / 1024.0, clearedGoalMb);
    worker.startThread();
    worker.waitForThreadToExit(-1);
    worker.takeEntries(found);

    worker.startThread();
    juce::Thread::sleep(200);
    const double stopAsked = juce::Time::getMillisecondCounterHiRes();
    worker.signalThreadShouldExit();
    worker.waitForThreadToExit(-1);
    std::printf("stop seen after %.1f ms (goal < %.0f ms)\n", juce::Time::getMillisecondCounterHiRes() - stopAsked,
                cancelGoalMs);
    worker.discardEntries();

    BrowserListComponent pane;
    pane.setSize(200, 500);
    for (auto* e : found)
        pane.getPresetEntries().add(e);
    found.clear(false);
    const double rebuildStart = juce::Time::getMillisecondCounterHiRes();
    pane.sortEntries(BrowserListComponent::unsorted);
    std::printf("pane rebuild of %d entries: %.1f ms (goal < %.0f ms)\n", pane.getPresetEntries().size(),
                juce::Time::getMillisecondCounterHiRes() - rebuildStart, rebuildGoalMs);
    const double sortStart = juce::Time::getMillisecondCounterHiRes();
    pane.sortNow(BrowserListComponent::byName);
    std::printf("pane sort by name of %d entries: %.1f ms (goal < %.0f ms, one frame)\n",
                pane.getPresetEntries().size(), juce::Time::getMillisecondCounterHiRes() - sortStart, frameMs);

    folder.deleteRecursively();
    paneActions();
    return 0;
}
