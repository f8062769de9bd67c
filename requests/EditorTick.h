#pragma once

#include "midi/PortChoice.h"
#include "midi/SysExCodecs.h"
#include "requests/RequestEvent.h"
#include "requests/RequestTable.h"
#include "requests/UnitNewsEvent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>

class BlockLibraryManager;
class Kr5GlobalConfiguration;
class MidiProcessing;
class PresetManager;

// The editor's 10 ms tick without the window: what the engine thread
// collected reaches the mirror and the request engine, the link state is
// followed, the request engine runs one step, and pausing is carried out.
// It also follows the request engine's notifications through the connect
// chain (version check, "Initialization", block library, "Load Preset").
//
// The main window calls tick() from its timer and draws through the hooks;
// tests and benchmarks call the same tick with no hooks or with recorders.
// A hook that is not set is skipped. Message thread only.
//
// Hooks are called in the order of the tick:
//   isLinkUp        where the link state comes from (default: both ports
//                   present and the engine thread running)
//   openPorts       while the link is down, at most once a second (default:
//                   the ports the MIDI_IN and MIDI_OUT settings name, or the
//                   stand-in in their place; see PortChoice)
//   linkState       every tick, with the link state (panes enable/disable)
//   holdLinkChange  true while a change of the link must wait (e.g. the
//                   update panels show); asked only when the state changes
//   midiActivity, tempoBeat, editLed, unitNews, looperState,
//   knobBroadcast, modifierBroadcast
//                   what the unit reported since the last tick; unitNews
//                   gets presetChanged after a preset change from the unit,
//                   resynced after a resync (one that came while the
//                   suppression was held: once, at the first tick after the
//                   last hold ended), and waiting / waitOver as a resync
//                   heard is held back (by the engine's window, a hold or a
//                   pause) and as nothing is held any more. The tick alone
//                   owns the unit's news: panes learn of it only here
//   paneTicks       after the request engine's step: the panes' periodic work
//   overlayVisible  asked before a pause or resume; true refuses it and calls
//   pauseRefused    (the window shows its bubble). The unit's news that
//                   asked for the automatic pause is then handled as with the
//                   pause off; news kept over a pause is handled at the resume.
//                   The automatic pause is also given up, without the bubble,
//                   while a request has begun or a hold is taken: edits made for
//                   the preset the unit left must stop, and a Save must go on
//   pauseChanged    after communication was paused (true) or resumed
//   incompatibleUnit
//                   the connected unit failed the version check; the port
//                   settings were cleared and the window closes the ports
//   paneDuty        asked after a tick: ms until the panes' next timed work,
//                   0 while they have work for every tick, negative for none
//   wake            something brought work while the driver may sleep (a
//                   request started, the engine has news, a pause was asked
//                   for); message thread
//
// Whoever drives the tick asks msUntilNextTick after each one and may sleep
// that long, or until the wake hook, instead of ticking every 10 ms: an idle
// editor then costs nothing here.
// A library read for another unit or firmware is loaded again; shared by the
// tick and the effect page at the end of "Initialization".
void reloadBlockLibraryIfUnitChanged(PresetManager& manager, BlockLibraryManager* library);

class EditorTick : private RequestEventListener, private juce::AsyncUpdater
{
public:
    struct Hooks
    {
        std::function<bool()> isLinkUp;
        std::function<void()> openPorts;
        std::function<void(bool connected)> linkState;
        std::function<bool()> holdLinkChange;
        std::function<void(bool midiIn, bool midiOut)> midiActivity;
        std::function<void()> tempoBeat;
        std::function<void(bool on)> editLed;
        std::function<void(UnitNewsEvent)> unitNews;
        std::function<void(const LooperState&)> looperState;
        std::function<void(const KnobBroadcast&)> knobBroadcast;
        std::function<void(const ModifierBroadcast&)> modifierBroadcast;
        std::function<void()> paneTicks;
        std::function<bool()> overlayVisible;
        std::function<void()> pauseRefused;
        std::function<void(bool paused)> pauseChanged;
        std::function<void()> incompatibleUnit;
        std::function<int()> paneDuty;
        std::function<void()> wake;
    };

    // The beat of the tick while anything is pending.
    static constexpr int intervalMs = 10;

    // settings may be null: no automatic pause, no ports opened by default,
    // nothing remembered. The tick listens to the request engine from here on.
    EditorTick(MidiProcessing& engine, PresetManager& requests, Kr5GlobalConfiguration* settings, Hooks hooks = {});
    ~EditorTick() override;

    // One tick. False when refused because a tick is already running further
    // up the stack (a modal loop inside it would otherwise run a second step
    // on top of a half-finished one).
    bool tick();

    // "Pause Communications": carried out by a later tick, once no request
    // has begun and no overlay shows.
    void requestPauseToggle()
    {
        pauseToggleRequested = true;
        pauseForNews = false;
        wake();
    }
    bool isPauseToggleRequested() const { return pauseToggleRequested; }

    // The link state the last tick acted on.
    bool isConnected() const { return connected; }
    // The next tick treats the link as newly up (the version query starts
    // again).
    void forgetLinkState()
    {
        connected = false;
        wake();
    }

    // After a tick: intervalMs while anything is pending (a request, a
    // notification, a transaction, a pause to carry out, the link down or
    // changing, the panes' work, or the last tick found work and the next
    // must see what it left); longer up to the panes' next timed duty or the
    // end of the engine's window over a resync of the unit; negative when
    // nothing is due until the wake hook is called.
    int msUntilNextTick() const;
    // Calls the wake hook. Message thread.
    void wake();
    // Ticks run (refused ones not counted).
    int getTickCount() const { return ticksRun; }

    // Ticks refused because one was already running.
    int getRefusedTicks() const { return refusedTicks; }

    // The port that may take the place of a missing one. While the link runs
    // over it in place of the wanted port, the tick looks once a second for
    // the wanted one and gives way to it.
    void setStandIn(const StandInPort& port) { standIn = port; }
    const StandInPort& getStandIn() const { return standIn; }
    // The link runs over the stand-in in place of the port the settings want.
    bool isStandingIn() const { return standingIn; }
    // The chosen port that the last attempt to open found missing; empty when
    // none was.
    const juce::String& getAwaitedPort() const { return awaitedPort; }

    // The unit's outputs were muted and no unmute has been answered since.
    bool mayHaveLeftUnitMuted() const { return unitMayBeMuted; }

    Hooks hooks;

private:
    void tickDisconnected(uint32_t now);
    void tickConnected(bool wasPaused, uint32_t now);
    PortChoice choosePortFor(bool input) const;
    bool giveWayToWantedPorts(uint32_t now);
    void setConnected(bool isUp);
    bool takeUnitReports();
    void drainUnitReportsWhilePaused();
    void takePresetNumber(const int16_t number[2]);
    void handOnNews();
    void resyncFromUnit();
    // waiting or waitOver, when that changed since last told.
    void tellWhetherNewsWaits();
    void carryOutPauseToggle(bool wasPaused);
    void openConfiguredPorts();
    bool linkIsUp() const;

    void requestEvent(const RequestEvent& event) override;
    void handleAsyncUpdate() override;
    void checkConnectedUnit();
    void reloadBlockLibraryIfUnitChanged();

    MidiProcessing& engine;
    PresetManager& manager;
    Kr5GlobalConfiguration* settings;

    bool connected = false;
    bool pauseToggleRequested = false;
    // The toggle pending was asked for by the unit's news, not the user.
    bool pauseForNews = false;
    bool inTick = false;
    int refusedTicks = 0;
    int ticksRun = 0;
    // The last tick began with nothing pending and took no report from the
    // unit: what it did needs no further tick.
    bool lastTickQuiet = false;
    bool tookReports = false;
    // The unit's news that asked for the automatic pause, or came while
    // paused: handled when the pause is refused, or at the resume.
    struct UnitNews
    {
        bool presetNumber = false;
        int16_t number[2] = {};
        bool resync = false;
    } news;
    // A resync came while the suppression was held: handed on once the last
    // hold is let go.
    bool resyncHeldBack = false;
    // What unitNews was last told: whether the unit's news waits.
    bool newsWaitTold = false;
    uint32_t lastPortAttemptMs = 0;
    // The stand-in gave way: the wanted ports are opened at the next tick.
    bool portAttemptDue = false;
    StandInPort standIn;
    bool standingIn = false;
    juce::String awaitedPort;
    bool unitMayBeMuted = false;

    JUCE_DECLARE_NON_COPYABLE(EditorTick)
};
