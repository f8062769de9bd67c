#include "requests/EditorTick.h"

#include "midi/MessageThreadCheck.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/ShellHooks.h"
#include "midi/UserNotifier.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

namespace
{
constexpr uint32_t portRetryMs = 1000;
// Over the stand-in, how often the wanted port is looked for: a unit switched
// on is taken within a second.
constexpr uint32_t standInCheckMs = 500;

template <typename Value, typename Hook> void forward(const Hook& hook, const Value& value)
{
    if (hook)
        hook(value);
}
} // namespace

EditorTick::EditorTick(MidiProcessing& e, PresetManager& r, Kr5GlobalConfiguration* s, Hooks h)
    : hooks(std::move(h)), engine(e), manager(r), settings(s)
{
    manager.addRequestEventListener(this);
    manager.onRequestStarted = [this] { wake(); };
    // The engine's thread only posts; the wake follows on the message thread.
    engine.setNewsListener([this] { triggerAsyncUpdate(); });
}

EditorTick::~EditorTick()
{
    engine.setNewsListener(nullptr);
    cancelPendingUpdate();
    manager.onRequestStarted = nullptr;
    manager.removeRequestEventListener(this);
}

void EditorTick::wake()
{
    if (hooks.wake)
        hooks.wake();
}

void EditorTick::handleAsyncUpdate()
{
    wake();
}

int EditorTick::msUntilNextTick() const
{
    if (! lastTickQuiet || ! connected || linkIsUp() != connected || pauseToggleRequested || ! manager.isIdle() ||
        resyncHeldBack)
        return intervalMs;
    const int due = hooks.paneDuty ? hooks.paneDuty() : -1;
    int wait = due < 0 ? -1 : juce::jmax(intervalMs, due);
    const auto sooner = [&wait](int ms) { wait = wait < 0 ? ms : juce::jmin(wait, ms); };
    // The engine told of the unit's resync when it came, but holds it for its
    // window and tells no one when that has passed.
    const int resync = engine.msUntilResyncDue();
    if (resync >= 0)
        sooner(juce::jmax(intervalMs, resync));
    // Over the stand-in, the wanted port is looked for even while idle.
    if (standingIn)
        sooner((int) standInCheckMs);
    return wait;
}

bool EditorTick::tick()
{
    checkMessageThread("EditorTick::tick");
    if (inTick)
    {
        // A modal loop inside the tick (a blocking box) would get here.
        jassertfalse;
        ++refusedTicks;
        return false;
    }
    const juce::ScopedValueSetter<bool> running(inTick, true);
    ++ticksRun;
    const bool quietAtStart = manager.isIdle();
    const bool connectedAtStart = connected;
    tookReports = false;

    const uint32_t now = getMilliClock();
    // Every begin and end code reaches the listeners before another step runs.
    manager.deliverNotification();
    const bool wasPaused = engine.isPaused();
    if (linkIsUp())
        tickConnected(wasPaused, now);
    else
        tickDisconnected(now);

    if (pauseToggleRequested)
        carryOutPauseToggle(wasPaused);
    tellWhetherNewsWaits();
    lastTickQuiet = quietAtStart && ! tookReports && connected == connectedAtStart;
    return true;
}

bool EditorTick::linkIsUp() const
{
    return hooks.isLinkUp ? hooks.isLinkUp() : engine.isConnected();
}

void EditorTick::tickDisconnected(uint32_t now)
{
    setConnected(false);
    // The next connection reads the unit afresh.
    resyncHeldBack = false;
    news = {};
    manager.processRequests(true);
    if (! portAttemptDue && ! hasElapsed(now, lastPortAttemptMs, portRetryMs))
        return;
    portAttemptDue = false;
    if (hooks.openPorts)
        hooks.openPorts();
    else
        openConfiguredPorts();
    lastPortAttemptMs = now;
}

void EditorTick::openConfiguredPorts()
{
    if (settings == nullptr)
        return;
    auto& ports = engine.getPortSet();
    ports.refreshPortLists();
    const auto in = choosePortFor(true), out = choosePortFor(false);
    awaitedPort = in.awaited.isNotEmpty() ? in.awaited : out.awaited;
    bool opened = false;
    if (in.name.isNotEmpty())
        opened = engine.isInputPresent() || ports.openInput(in.name);
    if (out.name.isNotEmpty())
        opened = engine.isOutputPresent() || ports.openOutput(out.name) || opened;
    standingIn = opened && (in.standIn || out.standIn);
    if (opened)
        engine.startWithOpenPorts();
}

PortChoice EditorTick::choosePortFor(bool input) const
{
    if (settings == nullptr)
        return {};
    const auto& ports = engine.getPortSet();
    return input ? choosePort(settings->midiIn, settings->defaultMidiIn, standIn, ports.getInputList())
                 : choosePort(settings->midiOut, settings->defaultMidiOut, standIn, ports.getOutputList());
}

bool EditorTick::giveWayToWantedPorts(uint32_t now)
{
    if (! standingIn || ! hasElapsed(now, lastPortAttemptMs, standInCheckMs))
        return false;
    lastPortAttemptMs = now;
    auto& ports = engine.getPortSet();
    ports.refreshPortLists();
    const auto in = choosePortFor(true), out = choosePortFor(false);
    awaitedPort = in.awaited.isNotEmpty() ? in.awaited : out.awaited;
    standingIn = in.standIn || out.standIn;
    if (in.name == ports.getOpenInput().name && out.name == ports.getOpenOutput().name)
        return false;
    // The wanted port came, or another unit's did, which the stand-in must not
    // hide. The link goes down so that the unit behind the new port is
    // identified afresh, and the next tick opens it.
    standingIn = false;
    engine.stopEngine();
    ports.closeInput();
    ports.closeOutput();
    portAttemptDue = true;
    return true;
}

void EditorTick::tickConnected(bool wasPaused, uint32_t now)
{
    if (giveWayToWantedPorts(now))
    {
        setConnected(false);
        return;
    }
    setConnected(engine.isInputPresent() && engine.isOutputPresent());
    if (hooks.midiActivity)
    {
        const bool in = engine.takeMidiInActivity(), out = engine.takeMidiOutActivity();
        tookReports = in || out;
        hooks.midiActivity(in, out);
    }

    bool pauseWanted = false;
    if (! wasPaused)
    {
        pauseWanted = takeUnitReports();
        if (resyncHeldBack && ! manager.suppressResync)
        {
            resyncHeldBack = false;
            tookReports = true;
            resyncFromUnit();
        }
    }
    else
        drainUnitReportsWhilePaused();
    if (pauseWanted && ! pauseToggleRequested)
    {
        pauseToggleRequested = true;
        pauseForNews = true;
    }

    manager.processRequests(false);
    if (hooks.paneTicks)
        hooks.paneTicks();
}

bool EditorTick::takeUnitReports()
{
    const bool autoPause = settings != nullptr && settings->checkAutoPauseOnResync;
    bool pauseWanted = false;

    if (engine.takeTempoBeat())
    {
        tookReports = true;
        if (hooks.tempoBeat)
            hooks.tempoBeat();
    }
    if (hooks.editLed)
    {
        bool editFlag = false;
        {
            const juce::ScopedLock sl(manager.flagsLock);
            editFlag = (manager.presetFlags[0] & 1) != 0;
        }
        hooks.editLed(editFlag);
    }
    if (engine.takeEditorDisconnect() && manager.identified != 0)
        manager.startRequest(requestRetriggerMidiTraffic);

    int16_t number[2] = {};
    bool forced = false;
    if (engine.takePresetNumber(number, forced))
    {
        tookReports = true;
        manager.presetReported(number);
        if (forced || ! autoPause)
            takePresetNumber(number);
        else
        {
            // Kept until the pause is carried out or refused: either way the
            // news is handled, now or at the resume.
            news.presetNumber = true;
            news.number[0] = number[0];
            news.number[1] = number[1];
            pauseWanted = true;
        }
    }

    if (engine.takeResync())
    {
        tookReports = true;
        if (autoPause)
        {
            news.resync = true;
            pauseWanted = true;
        }
        else
            resyncFromUnit();
    }

    LooperState looper;
    if (engine.takeLooperState(looper))
    {
        tookReports = true;
        forward(hooks.looperState, looper);
    }
    KnobBroadcast knobs;
    if (engine.takeKnobBroadcast(knobs))
    {
        tookReports = true;
        forward(hooks.knobBroadcast, knobs);
    }
    ModifierBroadcast modifier;
    if (engine.takeModifierBroadcast(modifier))
    {
        tookReports = true;
        forward(hooks.modifierBroadcast, modifier);
    }

    if (engine.takeStatesChanged())
        manager.startRequest(requestQueryBlockStates);
    return pauseWanted;
}

void EditorTick::drainUnitReportsWhilePaused()
{
    // What the unit says while paused is remembered, not acted on: a store at
    // its panel must still reach the Manage view and a Save at the resume.
    int16_t number[2] = {};
    bool forced = false;
    if (engine.takePresetNumber(number, forced))
    {
        manager.presetReported(number);
        news.presetNumber = true;
        news.number[0] = number[0];
        news.number[1] = number[1];
    }
    if (engine.takeResync())
        news.resync = true;
    engine.takeStatesChanged();
}

void EditorTick::takePresetNumber(const int16_t number[2])
{
    if (manager.presetNumberReceived(number))
        forward(hooks.unitNews, UnitNewsEvent::presetChanged);
}

void EditorTick::handOnNews()
{
    const auto taken = news;
    news = {};
    if (taken.presetNumber)
        takePresetNumber(taken.number);
    if (taken.resync)
        resyncFromUnit();
}

void EditorTick::resyncFromUnit()
{
    // A store at the unit's panel while a Save or a read holds the
    // suppression would otherwise never reach the panes, which would go on
    // trusting what they kept of the stored location.
    if (manager.suppressResync)
    {
        resyncHeldBack = true;
        tellWhetherNewsWaits();
        return;
    }
    if (manager.skipNextResync)
    {
        manager.skipNextResync = false;
        tellWhetherNewsWaits();
        return;
    }
    if (auto* r = manager.startRequest(requestResyncPreset))
        r->blockId = 0;
    manager.emptyPresetPartOfModel();
    // The news is on its way now, not waiting.
    tellWhetherNewsWaits();
    forward(hooks.unitNews, UnitNewsEvent::resynced);
}

void EditorTick::tellWhetherNewsWaits()
{
    const bool waits = resyncHeldBack || news.resync || engine.isResyncPending();
    if (waits == newsWaitTold)
        return;
    newsWaitTold = waits;
    forward(hooks.unitNews, waits ? UnitNewsEvent::waiting : UnitNewsEvent::waitOver);
}

void EditorTick::setConnected(bool isUp)
{
    forward(hooks.linkState, isUp);
    if (isUp == connected)
        return;
    if (hooks.holdLinkChange && hooks.holdLinkChange())
        return;
    onLinkStateChanged(manager, connected, isUp, manager.getRequest(requestQueryDeviceVersion).active,
                       [this] { manager.startRequest(requestQueryDeviceVersion); });
    connected = isUp;
}

void EditorTick::carryOutPauseToggle(bool wasPaused)
{
    if (hooks.overlayVisible && hooks.overlayVisible())
    {
        pauseToggleRequested = false;
        if (hooks.pauseRefused)
            hooks.pauseRefused();
        // Not paused: what asked for the pause is handled as it would be
        // without the automatic pause. Refusing a resume keeps it for later.
        if (! wasPaused)
            handOnNews();
        return;
    }
    if (pauseForNews && (manager.hasBegunRequest() || manager.suppressResync))
    {
        // Waiting would let the running edits land in the preset the unit
        // went to, or stop a Save halfway: the news goes as without the pause.
        pauseToggleRequested = false;
        pauseForNews = false;
        handOnNews();
        return;
    }
    if (manager.hasBegunRequest())
        return;

    const bool pausing = ! wasPaused;
    pauseToggleRequested = false;
    pauseForNews = false;
    engine.setPaused(pausing);
    forward(hooks.pauseChanged, pausing);
    if (! pausing)
    {
        manager.startRequest(requestRefreshPresetNames);
        manager.startRequest(requestQueryCurrentPresetNumber);
        handOnNews();
    }
}

//==============================================================================
void EditorTick::requestEvent(const RequestEvent& event)
{
    if (event.is(requestQueryDeviceVersion, RequestPhase::begin))
        engine.setPresetChangeExpected(true);
    else if (event.is(requestQueryDeviceVersion, RequestPhase::end))
        checkConnectedUnit();
    else if (event.is(requestInitialization, RequestPhase::end))
    {
        engine.setPresetChangeExpected(false);
        reloadBlockLibraryIfUnitChanged();
    }
    else if (event.request == requestMuteOutputs &&
             (event.phase == RequestPhase::end || event.phase == RequestPhase::stopped))
    {
        // A run without a record mutes too. A mute that timed out may have
        // reached the unit all the same; only an answered unmute clears it.
        const auto* args = manager.getRequest(requestMuteOutputs).argsAs<MuteOutputsArgs>();
        if (args == nullptr || args->muted)
            unitMayBeMuted = true;
        else if (event.phase == RequestPhase::end)
            unitMayBeMuted = false;
    }
}

void EditorTick::checkConnectedUnit()
{
    const auto verdict = checkUnitCompatibility(manager);
    if (verdict == UnitCompatibility::compatible)
    {
        if (settings != nullptr)
            settings->mostRecentDevice = (uint8_t) manager.firmware.model;
        resetPresetNames(manager);
        manager.startRequest(requestInitialization);
        return;
    }

    juce::String title, message;
    describeIncompatibleUnit(manager, verdict, title, message);
    userNotifier().warn(title, message);
    // Cleared, so the ports are not opened again until the user picks them.
    if (settings != nullptr)
    {
        settings->midiIn.clear();
        settings->midiOut.clear();
    }
    if (hooks.incompatibleUnit)
        hooks.incompatibleUnit();
}

void EditorTick::reloadBlockLibraryIfUnitChanged()
{
    ::reloadBlockLibraryIfUnitChanged(manager, manager.blockLibrary);
}

void reloadBlockLibraryIfUnitChanged(PresetManager& manager, BlockLibraryManager* library)
{
    if (library == nullptr || ! manager.firmwareKnown)
        return;
    const ConnectedDevice unit{(uint16_t) manager.firmware.model, (uint8_t) manager.firmware.major,
                               (uint8_t) manager.firmware.minor};
    auto& known = library->connectedDevice;
    if (known.model == unit.model && known.firmwareMajor == unit.firmwareMajor &&
        known.firmwareMinor == unit.firmwareMinor)
        return;
    known = unit;
    manager.startRequest(requestBlockLibraryLoad);
}
