#pragma once

#include "../midi/EngineRig.h"
#include "FreshSettings.h"
#include "TestSupport.h"
#include "midi/ShellHooks.h"
#include "midi/SysExFrame.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "requests/ProgressOverlay.h"

#include <functional>
#include <memory>
#include <vector>

// The news the tick hands on, as against its word that news waits.
inline bool handedOn(UnitNewsEvent news)
{
    return news == UnitNewsEvent::presetChanged || news == UnitNewsEvent::resynced;
}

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

struct DeliveredNotification
{
    int32_t code;
    bool busyChanged;
    bool busy;
    RequestEvent event; // the same notification by name
};

// The request engine over the MIDI engine and the simulated unit on virtual
// ports, the clock replaced. tick() is one editor tick; the engine thread does
// not run: two engine turns between ticks send what a step queued and file
// the unit's answer, as the thread would within 10 ms.
struct RequestRig : EngineRig, juce::ChangeListener
{
    // external: settings of the test's own in place of the fresh ones, their
    // resync window applied as the program's start does.
    explicit RequestRig(const SimulatedUnit::Config& config = SimulatedUnit::defaultConfig(),
                        Kr5GlobalConfiguration* external = nullptr)
        : EngineRig(config)
    {
        if (external != nullptr)
        {
            settings = external;
            applyResyncWindow();
        }
        link->onMessageFromEditor = [this](const juce::MidiMessage& m)
        {
            const juce::ScopedLock sl(sentLock);
            sent.push_back(bytesOf(m));
        };
        manager = std::make_unique<PresetManager>(engine.get(), &effects, nullptr, nullptr);
        registerSupportedDevices(*manager);
        manager->addChangeListener(this);
        manager->setProgressOverlay(&overlay);
        // The engine here takes a resync at once: the settings' resync window
        // (1000 ms) is applied by the program's start, and by a test through
        // applyResyncWindow where the window is the subject.

        EditorTick::Hooks hooks;
        // No engine thread here: the ports alone make the link.
        hooks.isLinkUp = [this] { return connected(); };
        // The version query starts when the test says the link came up.
        hooks.holdLinkChange = [this] { return ! linkCameUp; };
        // The test's cable is the link: it comes and goes with plugIn() and
        // unplug(), not with the ports the settings name.
        hooks.openPorts = [] {};
        hooks.linkState = [this](bool up)
        {
            if (onLinkState)
                onLinkState(up);
        };
        hooks.unitNews = [this](UnitNewsEvent news)
        {
            if (onUnitNews)
                onUnitNews(news);
        };
        hooks.overlayVisible = [this] { return overlayShows && overlayShows(); };
        editorTick = std::make_unique<EditorTick>(*engine, *manager, settings, std::move(hooks));
    }

    // The settings' resync window, for a test that runs the engine as the
    // program's start sets it up.
    void applyResyncWindow() { engine->setResyncWindow(settings->resyncTimeoutWindow); }

    ~RequestRig() override
    {
        editorTick.reset();
        manager->removeChangeListener(this);
        manager.reset();
        engine.reset();
    }

    // From here on the engine runs on its own thread, as in the program,
    // instead of being stepped by tick(): for the threaded soak.
    bool startEngineThread() { return engineThreadRunning = engine->startWithOpenPorts(); }

    void plugIn() { link->plugIn(); }
    void unplug() { link->unplug(); }

    bool connected() const { return engine->isInputPresent() && engine->isOutputPresent(); }

    void tick()
    {
        ++ticks;
        if (! followUnitPresetChanges)
        {
            int16_t number[2] = {};
            bool expected = false;
            engine->takePresetNumber(number, expected);
        }
        editorTick->tick();
        // The timers of the sender and the engine, and the engine thread,
        // between two ticks.
        manager->multiMessageSender.timerCallback();
        engine->timerCallback();
        if (engineThreadRunning)
            juce::Thread::sleep(1);
        else
        {
            engine->runOneTurn();
            engine->runOneTurn();
        }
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
    bool begun(RequestId id) const { return delivered(beginCodeOf(id)); }
    bool ended(RequestId id) const { return delivered(endCodeOf(id)); }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> out;
        for (auto& d : notifications)
            out.push_back(d.code);
        return out;
    }

    // The link came up: the next tick starts the version query.
    void linkUp()
    {
        linkCameUp = true;
        editorTick->forgetLinkState();
    }

    // Link up, identification, the preset names, the current preset: ends when
    // "Load Preset" has delivered its end code. The ticks it took.
    int connect(int limit = 5000)
    {
        linkUp();
        return tickUntil([this] { return ended(requestLoadPreset); }, limit);
    }

    std::vector<std::vector<uint8_t>> sentOf(int function) const
    {
        const juce::ScopedLock sl(sentLock);
        std::vector<std::vector<uint8_t>> out;
        for (auto& m : sent)
            if (functionOf(m) == function)
                out.push_back(m);
        return out;
    }

    void clearSent()
    {
        const juce::ScopedLock sl(sentLock);
        sent.clear();
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        DeliveredNotification d{};
        manager->getNotification(d.code, d.busyChanged, d.busy);
        d.event = manager->getRequestEvent();
        notifications.push_back(d);
        if (onDelivery)
            onDelivery(d);
    }

    FreshSettings freshSettings;
    Kr5GlobalConfiguration* settings = freshSettings.get();
    Kr5EffectManager effects;
    RecordingOverlay overlay;
    RecordingNotifier notifier;
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<EditorTick> editorTick;
    bool linkCameUp = false;
    bool engineThreadRunning = false;
    // Most tests look at one request at a time: the preset numbers the unit
    // sends after a recall are dropped before the tick sees them, unless set.
    bool followUnitPresetChanges = false;

    std::vector<DeliveredNotification> notifications;
    std::function<void(const DeliveredNotification&)> onDelivery;
    // What the window hears from the tick: the link's state and the unit's
    // reports that concern the Manage view.
    std::function<void(bool up)> onLinkState;
    std::function<void(UnitNewsEvent)> onUnitNews;
    // Whether an overlay shows (the Manage view, the exchange): as in the
    // window, the automatic pause is refused then.
    std::function<bool()> overlayShows;
    int ticks = 0;

    mutable juce::CriticalSection sentLock;
    std::vector<std::vector<uint8_t>> sent;
};
