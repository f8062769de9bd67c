// The Manage view's traffic with a unit that answers at once, in ticks of the
// main window's 10 ms timer and in milliseconds, beside the least the
// request engine's step lists allow (one tick per local step, three per
// exchange with the unit):
//  - reading the dumps of all 128 locations ("Get Preset Data" each);
//  - saving 4 and 128 locations given other content, each read back.
// The engine runs on its own thread, as in the program. Run it on a display
// (xvfb-run on a machine without one).

#include "librarian/BankManagerListContent.h"
#include "midi/MidiProcessing.h"
#include "midi/ShellHooks.h"
#include "model/Kr5EffectManager.h"
#include "requests/EditorTick.h"
#include "requests/LocationStore.h"
#include "requests/PresetManager.h"
#include "requests/PresetPool.h"
#include "sim/SimulatedUnitHost.h"
#include "ui/DialogLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr int tickMs = 10;
constexpr int tickLimit = 20000;
constexpr int locations = 128;

struct Figures
{
    int ticks = -1;
    double ms = 0.0;
};

// Every question answered OK at once.
class AnsweringDialogs : public DialogLayer
{
public:
    void alert(const juce::String&, const juce::String&, Shown) override {}
    void confirm(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                 std::function<void(bool)> onAnswer, Shown) override
    {
        if (onAnswer)
            onAnswer(true);
    }
};

// Local steps take one tick, an exchange with the unit three.
int floorOf(const PresetStateMachine& r)
{
    int ticks = 0;
    for (auto kind : r.steps)
        ticks += kind == stepBegin || kind == stepComplete || kind == stepWaitPatchnum ? 1 : 3;
    return ticks;
}

class Bench
{
public:
    Bench() : manager(&engine, &effects, nullptr, nullptr), editorTick(engine, manager, nullptr)
    {
        registerSupportedDevices(manager);
        editorTick.hooks.openPorts = [this]
        {
            engine.refreshPortLists();
            engine.getPortSet().openInput(host.getPortName());
            engine.getPortSet().openOutput(host.getPortName());
            engine.startWithOpenPorts();
        };
        // As in the program: every dump seen goes into a pool, and Save
        // writes only over what the pool keeps.
        pool.setBodyKeyer(&LocationStore::bodyKey);
        pool.setNameReader(&LocationStore::presetName);
        juce::String error;
        if (! pool.open(error))
            std::printf("the preset pool did not open: %s\n", error.toRawUTF8());
        manager.setPresetPool(&pool);
        view.setPresetManager(&manager);
        view.setMidi(&engine);
    }

    ~Bench()
    {
        view.setPresetManager(nullptr);
        manager.setPresetPool(nullptr);
        poolFolder.deleteRecursively();
        engine.stopEngine();
    }

    bool connect()
    {
        return run([this] { return manager.getRequestEvent().is(requestLoadPreset, RequestPhase::end); }).ticks >= 0;
    }

    void open()
    {
        for (int i = 0; i < locations; ++i)
            entries.add(new PresetListEntry{juce::String(i + 1), host.getUnit().getPresetName(i), {}, i});
        juce::Array<const PresetListEntry*> pointers;
        for (auto* e : entries)
            pointers.add(e);
        view.open(pointers, 0, false);
        run([this] { return manager.isIdle(); });
    }

    Figures readAll()
    {
        BankManagerListContent::Job job;
        job.operation = BankManagerListContent::Operation::copy;
        for (int i = 0; i < locations; ++i)
        {
            view.getBankImage().apply(PresetBankEvent::DumpReleased{i});
            job.sources.add(i);
        }
        bool finished = false;
        view.setJobFinisher([&finished](const BankManagerListContent::Job&) { finished = true; });
        view.readFor(job);
        return run([&] { return finished && manager.isIdle(); });
    }

    Figures save(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const int from = (i + 1) % locations;
            view.getBankImage().apply(PresetBankEvent::Place{
                {{i, host.getUnit().getPresetName(from).trim(), host.getUnit().getPresetDump(from)}}});
        }
        view.save();
        return run(
            [this]
            { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && manager.isIdle(); });
    }

    int readFloor()
    {
        const auto& r = manager.getRequest(requestGetPresetData);
        return locations * floorOf(r) + 2 * floorOf(manager.getRequest(requestMuteOutputs));
    }

    int saveFloor(int count)
    {
        // The location writer with a dump and no name, as the last run built it.
        return count * (floorOf(manager.getRequest(requestManagePreset)) +
                        floorOf(manager.getRequest(requestGetPresetData))) +
               2 * floorOf(manager.getRequest(requestMuteOutputs));
    }

private:
    Figures run(const std::function<bool()>& done)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        double due = start;
        for (int n = 0; n <= tickLimit; ++n)
        {
            const double now = juce::Time::getMillisecondCounterHiRes();
            // The paste sender and the engine's port watch are timers of
            // the message loop, which runs between ticks as in the program.
            if (due > now)
                juce::MessageManager::getInstance()->runDispatchLoopUntil((int) std::ceil(due - now));
            else
                due = now;
            due += tickMs;
            editorTick.tick();
            if (done())
                return {n + 1, juce::Time::getMillisecondCounterHiRes() - start};
        }
        return {};
    }

public:
    int poolEntries() const { return pool.entryCount(); }

private:
    juce::File poolFolder{
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("kr5-manage-bench-pool", "")};
    PresetPool pool{poolFolder};
    SimulatedUnitHost host;
    MidiProcessing engine;
    Kr5EffectManager effects;
    PresetManager manager;
    EditorTick editorTick;
    AnsweringDialogs dialogs;
    ScopedDialogLayer dialogScope{dialogs};
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
};

void print(const char* what, const Figures& f, int floor)
{
    if (f.ticks < 0)
        std::printf("%-40s did not finish within %d ticks\n", what, tickLimit);
    else
        std::printf("%-40s %5d ticks %8.1f ms   floor from the step lists %5d ticks (%d ms)\n", what, f.ticks, f.ms,
                    floor, floor * tickMs);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    int failures = 0;
    {
        Bench bench;
        if (! bench.connect())
        {
            std::printf("the simulated unit did not connect\n");
            return 1;
        }
        bench.open();
        const auto read = bench.readAll();
        print("read all 128 dumps", read, bench.readFloor());
        const int pooled = bench.poolEntries();
        const auto again = bench.readAll();
        print("read all 128 dumps again", again, bench.readFloor());
        std::printf("%-40s %5d presets, %d more after reading an unchanged unit again\n", "the preset pool", pooled,
                    bench.poolEntries() - pooled);
        const auto four = bench.save(4);
        print("save 4 changed locations, read back", four, bench.saveFloor(4));
        const auto all = bench.save(locations);
        print("save 128 changed locations, read back", all, bench.saveFloor(locations));
        failures = (read.ticks < 0) + (again.ticks < 0) + (four.ticks < 0) + (all.ticks < 0);
    }
    return failures == 0 ? 0 : 1;
}
