// How long the editor takes to connect to a unit that answers at once, in
// ticks of the main window's 10 ms timer and in milliseconds, against the
// least the request engine's design allows: three ticks per exchange with the
// unit (send; file and decode the answer; move on) and one per local step.

#include "midi/MidiProcessing.h"
#include "midi/ShellHooks.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "sim/SimulatedUnitHost.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr int tickMs = 10;
constexpr int tickLimit = 2000;

struct Figures
{
    int ticks = -1;
    double ms = 0.0;
    double longestTickMs = 0.0; // a tick longer than 10 ms delays every later one
};

// The editor tick as the main window drives it, with the ports opened by
// name and no panes.
class HeadlessEditor : private juce::ChangeListener
{
public:
    HeadlessEditor(const juce::String& port, const juce::File& libraryFolder)
        : portName(port), library([libraryFolder] { return libraryFolder.getFullPathName(); }),
          manager(&engine, &effects, nullptr, &library), editorTick(engine, manager, nullptr)
    {
        registerSupportedDevices(manager);
        manager.addChangeListener(this);
        editorTick.hooks.openPorts = [this]
        {
            if (! wantPorts)
                return;
            engine.refreshPortLists();
            engine.getPortSet().openInput(portName);
            engine.getPortSet().openOutput(portName);
            portsOpened = engine.startWithOpenPorts();
        };
    }

    ~HeadlessEditor() override
    {
        manager.removeChangeListener(this);
        engine.stopEngine();
    }

    // From the tick that opens the ports to the tick that delivers the end of
    // "Load Preset". The block library is read when the unit is new to it.
    Figures connect()
    {
        lastCode = 0;
        return run([this] { return lastCode == endCodeOf(requestLoadPreset); }, true);
    }

    void disconnect()
    {
        engine.stopEngine();
        engine.getPortSet().closeInput();
        engine.getPortSet().closeOutput();
        wantPorts = false;
        editorTick.tick();
        wantPorts = true;
    }

    // From the tick in which a knob turn starts "Set Param" to the tick that
    // delivers its end code.
    Figures setParam()
    {
        lastCode = 0;
        const int blockId = manager.gridBlockIds.empty() ? 100 : (int) manager.gridBlockIds[0];
        manager.start(SetParamArgs{(uint16_t) blockId, 1, 1000, 1});
        return run([this] { return lastCode == endCodeOf(requestSetParam); }, false);
    }

private:
    // fromPortOpening: counting starts with the tick that opens the ports
    // (ports are tried once a second while the link is down).
    Figures run(const std::function<bool()>& done, bool fromPortOpening)
    {
        double longestTickMs = 0.0;
        portsOpened = false;
        int first = fromPortOpening ? -1 : 0;
        double start = juce::Time::getMillisecondCounterHiRes();
        double due = start;
        for (int n = 0; n <= tickLimit + 100; ++n)
        {
            // Like the framework's timer: every 10 ms, and a late tick is not
            // made up for by running the missed ones back to back.
            const double now = juce::Time::getMillisecondCounterHiRes();
            if (due > now)
                juce::Thread::sleep((int) std::ceil(due - now));
            else
                due = now;
            due += tickMs;
            const double before = juce::Time::getMillisecondCounterHiRes();
            editorTick.tick();
            longestTickMs = std::max(longestTickMs, juce::Time::getMillisecondCounterHiRes() - before);
            if (first < 0)
            {
                if (! portsOpened)
                    continue;
                first = n;
                start = before;
            }
            if (done())
                return {n - first, juce::Time::getMillisecondCounterHiRes() - start, longestTickMs};
            if (n - first >= tickLimit)
                break;
        }
        return {};
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        bool busyChanged = false, busy = false;
        manager.getNotification(lastCode, busyChanged, busy);
    }

    juce::String portName;
    MidiProcessing engine;
    Kr5EffectManager effects;
    Kr5BlockLibraryManager library;
    PresetManager manager;
    EditorTick editorTick;
    bool wantPorts = true;
    bool portsOpened = false;
    int32_t lastCode = 0;
};

void print(const char* what, const Figures& f, int floor)
{
    if (f.ticks < 0)
        std::printf("%-36s did not finish within %d ticks\n", what, tickLimit);
    else
        std::printf("%-36s %4d ticks %7.1f ms   design floor %3d ticks (%d ms); longest tick %.1f ms\n", what, f.ticks,
                    f.ms, floor, floor * tickMs, f.longestTickMs);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto libraryFolder = juce::File::createTempFile("kr5-bench-library");
    libraryFolder.createDirectory();

    int failures = 0;
    {
        SimulatedUnitHost host;
        HeadlessEditor editor(host.getPortName(), libraryFolder);

        const auto first = editor.connect();
        print("first connect, empty block library", first, 81);
        const auto knob = editor.setParam();
        print("Set Param", knob, 11);
        editor.disconnect();
        const auto again = editor.connect();
        print("reconnect", again, 77);

        failures = (first.ticks < 0) + (knob.ticks < 0) + (again.ticks < 0);
    }
    libraryFolder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
