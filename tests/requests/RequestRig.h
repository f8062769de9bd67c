#pragma once

#include "TestSupport.h"
#include "midi/MidiPortProvider.h"
#include "midi/MidiProcessing.h"
#include "midi/ShellHooks.h"
#include "midi/SysExFrame.h"
#include "model/Kr5EffectManager.h"
#include "requests/BusyCursorFlag.h"
#include "requests/ModalAlert.h"
#include "requests/PresetManager.h"
#include "requests/ProgressOverlay.h"
#include "sim/SimulatedUnit.h"
#include "sim/VirtualMidiPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Records what the request engine does to the user interface.
struct RecordingOverlay : ProgressOverlay
{
    void setProgressValue(double v) override { value = v; }
    void setProgressText(const juce::String& t) override { text = t; }
    void setOverlayVisible(bool v) override
    {
        visible = v;
        ++visibilityChanges;
    }

    double value = 0.0;
    juce::String text;
    bool visible = false;
    int visibilityChanges = 0;
};

struct BusyLookAndFeel : juce::LookAndFeel_V4, BusyCursorFlag
{
    void setBusy(bool b) override { busy = b; }
    bool isBusy() const override { return busy; }
    bool busy = false;
};

struct DeliveredNotification
{
    int32_t code;
    bool busyChanged;
    bool busy;
};

struct RecordedAlert
{
    juce::String title, message, button;
};

// The request engine over the MIDI engine and the simulated unit on virtual
// ports, the clock replaced. tick() is one tick of the main window's timer;
// the engine thread does not run: two engine turns between ticks send what a
// step queued and file the unit's answer, as the thread would within 10 ms.
struct RequestRig : juce::ChangeListener
{
    static constexpr const char* portName = "KR5 Simulator";

    explicit RequestRig(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig())
        : unit(config), previousModel(currentModelId.load())
    {
        setMidiPortProvider(provider);
        unit.setSender(
            [p = std::weak_ptr<VirtualMidiPortProvider>(provider)](const juce::MidiMessage& m)
            {
                if (auto strong = p.lock())
                    strong->deliver(portName, m);
            });
        plugIn();
        engine = std::make_unique<MidiProcessing>();
        engine->refreshPortLists();
        engine->getPortSet().openInput(portName);
        engine->getPortSet().openOutput(portName);
        engine->adoptOpenPorts();

        manager = std::make_unique<PresetManager>(engine.get(), &effects, nullptr, nullptr);
        registerSupportedDevices(*manager);
        manager->addChangeListener(this);
        manager->setProgressOverlay(&overlay);
        setModalWarningForTesting(
            [this](const juce::String& t, const juce::String& m, const juce::String& b) {
                alerts.push_back({t, m, b});
            });
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }

    ~RequestRig() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        setModalWarningForTesting(nullptr);
        manager->removeChangeListener(this);
        manager.reset();
        engine.reset();
        unit.setSender(nullptr);
        setMidiPortProvider(nullptr);
        currentModelId = previousModel;
    }

    void plugIn()
    {
        provider->addInputDevice(portName);
        provider->addOutputDevice(portName,
                                  [this](const juce::MidiMessage& m)
                                  {
                                      {
                                          const juce::ScopedLock sl(sentLock);
                                          sent.push_back(bytesOf(m));
                                      }
                                      unit.receive(m);
                                  });
    }

    void unplug()
    {
        provider->removeInputDevice(portName);
        provider->removeOutputDevice(portName);
    }

    bool connected() const { return engine->isInputPresent() && engine->isOutputPresent(); }

    void tick()
    {
        ++ticks;
        manager->deliverNotification();
        if (followUnitPresetChanges)
        {
            int16_t number[2] = {};
            bool expected = false;
            if (engine->takePresetNumber(number, expected))
                manager->presetNumberReceived(number);
        }
        manager->processRequests(! connected());
        // The timers of the sender and the engine, and the engine thread,
        // between two ticks.
        manager->multiMessageSender.timerCallback();
        engine->timerCallback();
        engine->runOneTurn();
        engine->runOneTurn();
        unit.pump();
        clock.advance(10);
    }

    // Ticks until done() holds, at most limit ticks; the number of ticks run.
    int tickUntil(const std::function<bool()>& done, int limit = 5000)
    {
        int n = 0;
        while (! done() && n < limit)
        {
            tick();
            ++n;
        }
        return n;
    }

    bool delivered(int32_t code) const
    {
        for (auto& d : notifications)
            if (d.code == code)
                return true;
        return false;
    }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> out;
        for (auto& d : notifications)
            out.push_back(d.code);
        return out;
    }

    // The link came up: the main window starts the version query.
    void linkUp()
    {
        onLinkStateChanged(*manager, false, true, manager->getRequest(requestQueryDeviceVersion).active,
                           [this] { manager->startRequest(requestQueryDeviceVersion); });
    }

    // Link up, identification, the preset names, the current preset: ends when
    // "Load Preset" has delivered its end code. The ticks it took.
    int connect(int limit = 5000)
    {
        linkUp();
        return tickUntil([this] { return delivered(19); }, limit);
    }

    std::vector<std::vector<uint8_t>> sentOf(int function) const
    {
        const juce::ScopedLock sl(sentLock);
        std::vector<std::vector<uint8_t>> out;
        for (auto& m : sent)
            if (m.size() > 5 && m[5] == function)
                out.push_back(m);
        return out;
    }

    void clearSent()
    {
        const juce::ScopedLock sl(sentLock);
        sent.clear();
    }

    // What the command target does with the end of the version query.
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        DeliveredNotification d{};
        manager->getNotification(d.code, d.busyChanged, d.busy);
        notifications.push_back(d);
        if (onDelivery)
            onDelivery(d);
        if (d.code == 9 && checkUnitCompatibility(*manager) == UnitCompatibility::compatible)
        {
            resetPresetNames(*manager);
            manager->startRequest(requestInitialization);
        }
    }

    FakeClock clock;
    std::shared_ptr<VirtualMidiPortProvider> provider = std::make_shared<VirtualMidiPortProvider>();
    SimulatedUnit unit;
    uint8_t previousModel;
    std::unique_ptr<MidiProcessing> engine;
    Kr5EffectManager effects;
    RecordingOverlay overlay;
    BusyLookAndFeel lookAndFeel;
    std::unique_ptr<PresetManager> manager;

    std::vector<DeliveredNotification> notifications;
    std::function<void(const DeliveredNotification&)> onDelivery;
    std::vector<RecordedAlert> alerts;
    int ticks = 0;
    // The main window hands the unit's preset-number messages to the engine.
    bool followUnitPresetChanges = false;

    mutable juce::CriticalSection sentLock;
    std::vector<std::vector<uint8_t>> sent;
};
