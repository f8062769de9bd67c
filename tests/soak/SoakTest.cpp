// Seeded random editing against the simulated unit with its faults switched
// on at random rates: every request ends; one that ends done left the unit
// holding what it asked for; after the next clean "Load Preset" the mirror
// equals the unit; the queues stay bounded. A failing seed replays.

#include "../requests/EditingSupport.h"

#include "midi/ByteReader.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Fault = SimulatedUnit::Fault;

enum class Mode
{
    mixed,   // every fault kind at random rates
    late,    // answers up to 1.5 s past the time-out
    hotplug, // the cable pulled, and glitches of 10 ms to 3 s
    threaded // the engine on its own thread, as in the program, and now and
             // then a cable glitch (scripts/soak runs it under ThreadSanitizer)
};

const char* nameOf(Mode m)
{
    switch (m)
    {
    case Mode::mixed:
        return "mixed";
    case Mode::late:
        return "late";
    case Mode::hotplug:
        return "hotplug";
    case Mode::threaded:
        break;
    }
    return "threaded";
}

struct Figures
{
    int requests = 0;
    int done = 0;
    int unplugs = 0;
    int reloads = 0;
    int violations = 0;
    uint64_t simulatedMs = 0;
    std::string firstViolation;
};

constexpr int tickLimit = 20000; // 200 simulated seconds for one request
constexpr int queueBound = 64;
constexpr int reloadEvery = 25; // requests between two mirror checks

class Soak
{
public:
    Soak(uint32_t seed, Mode m) : random((juce::int64) seed), mode(m), seedNumber(seed) {}

    Figures run(int iterations)
    {
        rig.connect();
        rig.followUnitPresetChanges = true;
        if (mode == Mode::threaded && ! rig.startEngineThread())
        {
            violation("the engine thread did not start");
            return figures;
        }
        const auto start = rig.clock.value();
        for (int i = 0; i < iterations; ++i)
        {
            oneRequest(i);
            if ((i + 1) % reloadEvery == 0 || i + 1 == iterations)
                reloadAndCompare();
        }
        figures.simulatedMs = (uint32_t) (rig.clock.value() - start);
        return figures;
    }

private:
    void violation(const std::string& what)
    {
        if (figures.violations++ == 0)
            figures.firstViolation =
                "seed " + std::to_string(seedNumber) + ", request " + std::to_string(figures.requests) + ": " + what;
    }

    void addFaults()
    {
        rig.unit.clearFaultRules();
        if (mode == Mode::mixed)
        {
            // Two kinds at once, so one fault can hide another.
            static const Fault kinds[] = {Fault::drop,   Fault::duplicate, Fault::truncate, Fault::corrupt,
                                          Fault::refuse, Fault::silent,    Fault::delay};
            for (int i = 0; i < 2; ++i)
            {
                SimulatedUnit::FaultRule rule{kinds[random.nextInt(7)]};
                rule.probability = 0.02 + 0.3 * random.nextDouble();
                rule.delayMs = (uint32_t) random.nextInt(4500);
                rig.unit.addFault(rule);
            }
        }
        else if (mode == Mode::late)
        {
            SimulatedUnit::FaultRule late{Fault::delay};
            late.probability = 0.05 + 0.25 * random.nextDouble();
            late.delayMs = 3000 + (uint32_t) random.nextInt(1500);
            rig.unit.addFault(late);
            // A request the unit never carries out is where a late answer
            // taken by the wrong request shows.
            SimulatedUnit::FaultRule lost{Fault::silent};
            lost.probability = 0.3 * random.nextDouble();
            rig.unit.addFault(lost);
        }
    }

    // One tick; in hot-plug mode the cable may go for a while.
    void tick()
    {
        if (mode == Mode::hotplug || mode == Mode::threaded)
        {
            if (unpluggedTicks > 0 && --unpluggedTicks == 0)
            {
                rig.plugIn();
                ticksSincePlugIn = 0;
            }
            else if (unpluggedTicks == 0 && random.nextInt(mode == Mode::threaded ? 4000 : 400) == 0)
            {
                rig.unplug();
                ++figures.unplugs;
                unpluggedTicks = 1 + random.nextInt(300); // 10 ms to 3 s
            }
        }
        ++ticksSincePlugIn;
        rig.tick();
    }

    // After a replug the editor connects again; requests wait for that.
    bool settling()
    {
        auto& m = *rig.manager;
        return ! rig.connected() || m.hasBegunRequest() || m.getRequest(requestQueryDeviceVersion).active ||
               m.getRequest(requestInitialization).active || m.getRequest(requestLoadPreset).active;
    }

    void oneRequest(int index)
    {
        // Answers delayed before still come: a late answer must not be taken
        // by the next request.
        rig.unit.clearFaultRules();
        for (int i = 0; i < tickLimit && settling(); ++i)
            tick();
        addFaults();
        const int kind = random.nextInt(4);
        const auto grid = rig.unit.getGrid();
        int block = 0;
        for (auto id : grid)
            block = block == 0 ? id : block;
        const int param = 1 + random.nextInt(3);
        const auto value = (uint16_t) random.nextInt(20000);
        const int scene = random.nextInt(8);
        const int preset = random.nextInt(128);
        const juce::String name = "Soak " + juce::String(index);

        RequestId id = requestSetParam;
        PresetStateMachine* r = nullptr;
        switch (kind)
        {
        case 0:
            if (block == 0)
                return;
            if (rig.manager->start(SetParamArgs{(uint16_t) block, (int16_t) param, value, 1}) != 0)
                r = &rig.manager->getRequest(id = requestSetParam);
            break;
        case 1:
            id = requestSetName;
            if (rig.manager->start(SetNameArgs{name}) != 0)
                r = &rig.manager->getRequest(id);
            break;
        case 2:
            if ((r = rig.manager->startRequest(id = requestChangeScene)) != nullptr)
                r->scene = (int16_t) scene;
            break;
        default:
            if ((r = rig.manager->startRequest(id = requestChangePreset)) != nullptr)
                r->presetLo = (int16_t) preset;
            break;
        }
        if (r == nullptr)
        {
            // Still busy from before: let it finish.
            for (int i = 0; i < tickLimit && rig.manager->hasBegunRequest(); ++i)
                tick();
            return;
        }
        ++figures.requests;
        const size_t warningsBefore = rig.notifier.warnings.size();
        int ticks = 0;
        while (rig.manager->getRequest(id).active && ticks < tickLimit)
        {
            tick();
            ++ticks;
            if (rig.engine->getQueuedCount() > queueBound || rig.manager->getQueuedTransactionCount() > queueBound)
                violation("a queue grew past its bound");
        }
        if (rig.manager->getRequest(id).active)
        {
            violation("the request did not end");
            return;
        }
        const int state = rig.manager->getRequest(id).state;
        if (state == RequestState::timedOut && rig.notifier.warnings.size() == warningsBefore && rig.connected())
            violation("timed out without the report");
        if (state != RequestState::done)
            return;
        ++figures.done;
        rig.unit.clearFaultRules();
        bool holds = true;
        switch (kind)
        {
        case 0:
            holds = rig.unit.getParamValue(block, param) == limitSimParamValue(getSimParamDef(block, param), value);
            break;
        case 1:
            holds = rig.unit.getEditBufferName().trimEnd() == name;
            break;
        case 2:
            holds = rig.unit.getCurrentScene() == scene;
            break;
        default:
            holds = rig.unit.getCurrentPreset() == preset;
            break;
        }
        if (! holds)
            violation(std::string("done, but the unit does not hold it (kind ") + std::to_string(kind) + ")");
    }

    // A "Load Preset" on a clean line: whatever the faults did before, the
    // mirror must then equal the unit.
    void reloadAndCompare()
    {
        rig.unit.clearFaults();
        if (unpluggedTicks > 0)
        {
            unpluggedTicks = 0;
            rig.plugIn();
            ticksSincePlugIn = 0;
        }
        // The engine notices a replugged device at its next port-list refresh
        // and reopens the ports: the line is clean only after that.
        for (; ticksSincePlugIn < 300; ++ticksSincePlugIn)
            rig.tick();
        for (int i = 0; i < tickLimit && settling(); ++i)
            rig.tick();
        if (rig.manager->startRequest(requestLoadPreset) == nullptr)
        {
            violation("Load Preset could not start on a settled link");
            return;
        }
        for (int i = 0; i < tickLimit && rig.manager->getRequest(requestLoadPreset).active; ++i)
            rig.tick();
        rig.tick();
        ++figures.reloads;
        if (rig.manager->getRequest(requestLoadPreset).state != RequestState::done)
        {
            violation("Load Preset on a clean line did not end done (state " +
                      std::to_string(rig.manager->getRequest(requestLoadPreset).state) + ", connected " +
                      std::to_string(rig.connected()) + ")");
            return;
        }
        const auto& m = *rig.manager;
        if (mirrorGrid(rig) != rig.unit.getGrid())
            violation("after Load Preset the mirror's grid differs from the unit's");
        if (ByteReader(m.presetName, 32).latin1Text(0, 32).trimEnd() != rig.unit.getEditBufferName().trimEnd())
            violation("after Load Preset the mirror's name differs from the unit's");
        if (m.currentScene != rig.unit.getCurrentScene())
            violation("after Load Preset the mirror's scene differs from the unit's");
    }

    juce::Random random;
    Mode mode;
    uint32_t seedNumber;
    RequestRig rig;
    Figures figures;
    int unpluggedTicks = 0;
    int ticksSincePlugIn = 1 << 20;
};

int environmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : fallback;
}

void soak(Mode mode, int seeds, int iterations, uint32_t firstSeed)
{
    Figures total;
    for (int s = 0; s < seeds; ++s)
    {
        Soak run(firstSeed + (uint32_t) s, mode);
        const auto f = run.run(iterations);
        total.requests += f.requests;
        total.done += f.done;
        total.unplugs += f.unplugs;
        total.reloads += f.reloads;
        total.simulatedMs += f.simulatedMs;
        total.violations += f.violations;
        EXPECT_EQ(f.violations, 0) << nameOf(mode) << ": " << f.firstViolation;
    }
    std::printf("soak %-7s seeds %d  requests %d  done %d  reloads %d  simulated %.0f s  unplugs %d  violations %d\n",
                nameOf(mode), seeds, total.requests, total.done, total.reloads, (double) total.simulatedMs / 1000.0,
                total.unplugs, total.violations);
}
} // namespace

// The short run that every test run makes.
TEST(Soak, ShortSeededRunsInEveryModeEndWithoutAViolation)
{
    for (Mode mode : {Mode::mixed, Mode::late, Mode::hotplug})
        soak(mode, 4, 250, 1);
}

// The engine on its own thread: mostly real-time waiting, so it is its own test.
TEST(Soak, ShortThreadedRunEndsWithoutAViolation)
{
    soak(Mode::threaded, 2, 100, 1);
}

// scripts/soak runs this with the seeds, iterations and mode it is given.
TEST(Soak, DISABLED_Long)
{
    const int seeds = environmentNumber("KR5_SOAK_SEEDS", 40);
    const int iterations = environmentNumber("KR5_SOAK_ITERATIONS", 1250);
    const char* only = std::getenv("KR5_SOAK_MODE");
    int modesRun = 0;
    for (Mode mode : {Mode::mixed, Mode::late, Mode::hotplug, Mode::threaded})
        if (only == nullptr || juce::String(only) == nameOf(mode))
        {
            soak(mode, seeds, iterations, (uint32_t) environmentNumber("KR5_SOAK_FIRST", 1000));
            ++modesRun;
        }
    // A misspelt mode would otherwise pass having run nothing.
    EXPECT_GT(modesRun, 0) << "no soak mode is called " << only;
}
