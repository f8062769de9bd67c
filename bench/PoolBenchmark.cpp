// The preset pool at the size years of use give it: opening a folder of
// 10,000 presets (the index only; dumps stay on disk until asked for), the
// memory that takes, and the cost of taking one more preset in.

#include "requests/PresetPool.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
constexpr int presetCount = 10000;
constexpr double openGoalMs = 100.0;
constexpr double memoryGoalMb = 10.0;
constexpr double addGoalMs = 1.0;
// About the size of one preset's dump on the wire.
constexpr size_t dumpBytes = 12000;

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * 4096.0 / (1024.0 * 1024.0);
}

juce::MemoryBlock dumpNumbered(int n, juce::Random& random)
{
    juce::MemoryBlock dump(dumpBytes);
    auto* b = (uint8_t*) dump.getData();
    b[0] = 0xF0;
    for (size_t i = 1; i + 1 < dumpBytes; ++i)
        b[i] = (uint8_t) (random.nextInt(128));
    std::memcpy(b + 1, &n, sizeof(n));
    b[1] &= 0x7F;
    b[dumpBytes - 1] = 0xF7;
    return dump;
}

void fill(const juce::File& folder)
{
    PresetPool pool(folder);
    juce::String error;
    pool.open(error);
    juce::Random random(7);
    for (int i = 0; i < presetCount; ++i)
        if (! pool.add(dumpNumbered(i, random), "Preset " + juce::String(i), PresetPool::Origin::readFromUnit, i % 128,
                       &error))
        {
            std::printf("filling the pool failed: %s\n", error.toRawUTF8());
            return;
        }
}
} // namespace

int main()
{
    const auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5-pool-bench", "");
    fill(folder);

    // Opened three times: the spread shows a busy machine.
    for (int run = 0; run < 3; ++run)
    {
        const double before = residentMb();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto pool = std::make_unique<PresetPool>(folder);
        juce::String error;
        const bool opened = pool->open(error);
        const double ms = juce::Time::getMillisecondCounterHiRes() - start;
        const double mb = residentMb() - before;
        std::printf("pool open, %5d presets %s %8.1f ms   goal < %.0f ms;  memory %6.1f MB   goal < %.0f MB\n",
                    pool->entryCount(), opened ? "" : "(failed)", ms, openGoalMs, mb, memoryGoalMb);

        juce::Random random(1000 + run);
        const int adds = 200;
        const auto addStart = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < adds; ++i)
            pool->add(dumpNumbered(presetCount + run * adds + i, random), "New " + juce::String(i),
                      PresetPool::Origin::placedFromFile, -1);
        const double perAdd = (juce::Time::getMillisecondCounterHiRes() - addStart) / adds;
        std::printf("pool add,  one preset          %8.3f ms   goal < %.0f ms\n", perAdd, addGoalMs);
        std::fflush(stdout);
    }
    folder.deleteRecursively();
    return 0;
}
