#pragma once

#include "DefinitionsCacheSeed.h"
#include "Kr5Resources.h"
#include "ShellRig.h"
#include "TitleBarArchive.h"
#include "app/MainAppWindow.h"
#include "app/SimulatedUnitPorts.h"
#include "midi/MidiProcessing.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

#include <gtest/gtest.h>

#include <vector>

// The main window of a started shell, on a machine whose only MIDI ports are
// the simulated unit's ("KR5 (simulated)"), the clock replaced. The window's
// timer does not fire by itself: tick() is one timer tick, after which the
// engine thread gets a moment to send and file what the tick started.
struct WindowRig : juce::ChangeListener
{
    enum class Skin
    {
        titleBarOnly,
        builtIn // the program's own archive: real pages, knobs and strip
    };
    enum class Ports
    {
        simulatedOnly,
        // The current provider's, as the program finds them at its start: with
        // none listed, the shell's own simulated unit stands in.
        asListed
    };

    explicit WindowRig(Skin skin = Skin::titleBarOnly, Ports ports = Ports::simulatedOnly)
    {
        if (ports == Ports::simulatedOnly)
        {
            sim = std::make_unique<SimulatedUnitPorts>(std::make_shared<VirtualMidiPortProvider>());
            sim->getLink().onMessageFromEditor = [this](const juce::MidiMessage& m) { sent.record(m); };
        }
        started = skin == Skin::builtIn
                      ? shell.shell->initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize)
                      : shell.start(TitleBarArchive::archive());
        window = shell.shell->getMainWindow();
        engine = MidiProcessing::getInstance();
        manager = PresetManager::getInstance();
        settings = Kr5GlobalConfiguration::getInstance();
        manager->addChangeListener(this);
        shell.shell->getCommandManager().setFirstCommandTarget(&commands);
        window->onQuitRequested = [this] { shell.shell->systemRequestedQuit(); };
        if (auto* own = shell.shell->getSimulatedPorts(); own != nullptr && sim == nullptr)
            own->getLink().onMessageFromEditor = [this](const juce::MidiMessage& m) { sent.record(m); };
    }

    ~WindowRig() override
    {
        shell.shell->getCommandManager().setFirstCommandTarget(nullptr);
        manager->removeChangeListener(this);
        // The engine lets go of the simulated ports before they go.
        shell.shell->shutdown();
    }

    // The unit's definitions as a cache from an earlier session, so the
    // connect does not spend thousands of ticks reading them.
    void seedDefinitions()
    {
        const auto unit = SimulatedUnit::defaultConfig();
        EXPECT_TRUE(seedDefinitionsCache(settings->effectDefsDir, unit.model, unit.firmwareMajor, unit.firmwareMinor));
    }

    void usePorts(const juce::String& in, const juce::String& out)
    {
        // The ports the test connects through, as the user picks them.
        settings->midiIn = in;
        settings->midiOut = out;
    }

    void tick()
    {
        window->timerCallback();
        // The engine's port-list timer, which the message loop would fire.
        engine->timerCallback();
        juce::Thread::sleep(2);
        clock.advance(10);
    }

    int tickUntil(const std::function<bool()>& done, int limit = 3000)
    {
        return repeatUntil(
            done, [this] { tick(); }, limit);
    }

    bool linkUp() const { return engine->isConnected(); }

    bool anyRequestActive() const
    {
        for (int id = 0; id < requestCount; ++id)
            if (manager->getRequest((RequestId) id).active)
                return true;
        return false;
    }

    // Ports configured, link up, the unit identified and initialised, and
    // nothing running any more.
    void connect()
    {
        seedDefinitions();
        usePorts(SimulatedUnitPorts::portName, SimulatedUnitPorts::portName);
        tickUntil([this] { return ended(requestInitialization) && ! anyRequestActive(); });
        EXPECT_TRUE(ended(requestInitialization));
        EXPECT_FALSE(anyRequestActive());
    }

    int count(int32_t code) const
    {
        int n = 0;
        for (auto c : codes)
            n += c == code ? 1 : 0;
        return n;
    }
    bool ended(RequestId id) const { return count(endCodeOf(id)) > 0; }
    bool begun(RequestId id) const { return count(beginCodeOf(id)) > 0; }

    // A frame from the unit, as if it had sent it by itself.
    void fromUnit(int function, const std::vector<uint8_t>& payload = {})
    {
        sim->getUnit().sendRaw(messageOf(sysExFrame(function, payload, sim->getUnit().getModel())));
        // The engine thread files it before the clock moves on.
        juce::Thread::sleep(5);
    }

    std::vector<std::vector<uint8_t>> sentOf(int function) const { return sent.ofFunction(function); }

    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        int32_t code = 0;
        bool busyChanged = false, busy = false;
        manager->getNotification(code, busyChanged, busy);
        codes.push_back(code);
    }

    // Counts the commands the window performs through the command manager.
    struct CommandCounter : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands(juce::Array<juce::CommandID>& ids) override
        {
            ids.addArray({MainAppWindow::commandPreferences, MainAppWindow::commandFullScreen,
                          MainAppWindow::commandNormalSize, MainAppWindow::commandPause});
        }
        void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo(juce::String(id), {}, {}, 0);
        }
        bool perform(const InvocationInfo& info) override
        {
            performed.push_back(info.commandID);
            if (onPerform)
                onPerform(info.commandID);
            return true;
        }
        std::vector<int> performed;
        std::function<void(int)> onPerform;
    };

    FakeClock clock;
    std::unique_ptr<SimulatedUnitPorts> sim;
    ShellRig shell;
    CommandCounter commands;
    bool started = false;
    MainAppWindow* window = nullptr;
    MidiProcessing* engine = nullptr;
    PresetManager* manager = nullptr;
    Kr5GlobalConfiguration* settings = nullptr;
    std::vector<int32_t> codes;
    SentMessages sent;
};
