/*
 * Builds the editor's main window and joins the panes, overlays, commands and MIDI link that live
 * in it. One timer drives an EditorTick, whose hooks carry link changes, pause changes and unit
 * reports back to the window, which passes them on to the panes. The timer slows down or stops
 * when nothing is pending and is woken again by a hook. Closing while linked takes two passes
 * through tryToQuit: the first starts a sign-off with the unit, and the tick asks to quit again
 * once that has ended or run out of time. The window borrows its pane pointers from the content
 * component it owns.
 */
#include "app/MainAppWindow.h"

#include "app/BlockMenus.h"
#include "app/Kr5CommandTarget.h"
#include "app/QVSAutoUpdate.h"
#include "app/Kr5MenuBarModel.h"
#include "app/OverlayFactories.h"
#include "app/RefusedKeyNotice.h"
#include "ui/EditorCommands.h"
#include "ui/SnapshotList.h"
#include "dialogs/GenericDialogContent.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "exchange/MorvikChangeWindow.h"
#include "librarian/BankManagerListContent.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PortChoice.h"
#include "midi/UserNotifier.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/EditorTick.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/QvsLookAndFeel.h"
#include "ui/FocusReturn.h"
#include "ui/WindowState.h"
#include "widgets/QVSDrawableButton.h"

#include <cmath>

namespace
{
const char* const applicationTitle = "KR5-Edit";
// Message-box texts of the shell.
constexpr int32_t managerOpenAtExitText = 80;
const char* const unitLeftMutedText =
    "The unit's outputs may still be muted: the editor muted them for a transfer and could not unmute them, "
    "because the link to the unit is down.";

int currentYear()
{
    // A clock standing at or before the start of 1970 counts as not set and gives 1900 instead of
    // a year worked out from it.
    const auto now = juce::Time::getCurrentTime();
    return now.toMilliseconds() > 0 ? now.getYear() : 1900;
}

// The panes work on the application's singletons, handed down from here.
EditorServices servicesOfTheApplication(juce::ApplicationCommandTarget* commands)
{
    EditorServices s;
    // The mirror and the MIDI engine are reached through the preset manager, so without one all
    // three stay null. The other singletons are likewise taken as they are and may be null if they
    // were not created earlier.
    s.presetManager = PresetManager::getInstanceWithoutCreating();
    s.mirror = s.presetManager != nullptr ? &s.presetManager->getMirrorView() : nullptr;
    s.midi = s.presetManager != nullptr ? s.presetManager->getEngine() : nullptr;
    s.effects = Kr5EffectManager::getInstanceWithoutCreating();
    s.layouts = Kr5EffectLayoutManager::getInstanceWithoutCreating();
    s.config = Kr5GlobalConfiguration::getInstanceWithoutCreating();
    s.blockLibrary = Kr5BlockLibraryManager::getInstanceWithoutCreating();
    s.texts = UiTextTable::getInstanceWithoutCreating();
    s.controls = Kr5ControlManager::getInstanceWithoutCreating();
    s.depot = Kr5ImageDepot::getInstance();
    s.snapshots = SnapshotList::getInstanceWithoutCreating();
    s.commands = commands;
    return s;
}
} // namespace

// The order of the steps matters: sizes come before the content, the commands before the overlays
// and key mappings, and the pane pointers before the hooks that reach through them. The timer
// starts last of these, when a tick can find everything in place.
MainAppWindow::MainAppWindow(SkinManager& skin, juce::ApplicationCommandManager* commands)
    : juce::DocumentWindow(applicationTitle, juce::Colour(0xFFD3D3D3), juce::DocumentWindow::allButtons, true),
      skinManager(skin), commandManager(commands), midiProcessing(MidiProcessing::getInstance()),
      presetManager(PresetManager::getInstanceWithoutCreating()),
      settings(Kr5GlobalConfiguration::getInstanceWithoutCreating())
{
    if (auto* lf = QvsLookAndFeel::getDefault())
    {
        // A skin height of 0 or less keeps the framework's own title bar. This has to be settled
        // before the constrainer and the size limits below read the height.
        if (lf->getLook().titleBarHeight > 0)
            setTitleBarHeight(lf->getLook().titleBarHeight);
        netbookButton = lf->getNetbookButton();
        settingsButton = lf->getSettingsButton();
        pauseButton = lf->getPauseButton();
        netbookOffsetX = lf->getLook().netbookOffsetX;
    }
    for (auto* b : titleBarButtons())
    {
        b->addListener(this);
        // The base class is named on purpose: the framework's window class shadows this call in
        // debug builds to steer children into the content component, but these buttons belong on
        // the title bar.
        Component::addAndMakeVisible(b);
    }

    setBackgroundColour(juce::Colours::black);
    setResizable(true, true);

    // Border and title bar are measured after the bar height and the resizing mode are set, since
    // both can change the result. The limits and default size below use the same measurements.
    constrainer.setFrame(getBorderThickness(), getTitleBarHeight());
    setConstrainer(&constrainer);

    const auto border = getBorderThickness();
    defaultWidth = QvsBoundsConstrainer::designWidth + border.getLeftAndRight();
    defaultHeight = QvsBoundsConstrainer::designHeight + getTitleBarHeight() + border.getTopAndBottom();
    // Smaller, the overlays' 13 px texts and buttons become too small to read
    // and hit; at this size every overlay still fits whole (the content zooms
    // to the smaller of its two ratios).
    constexpr double smallestZoom = 0.7;
    // Only the design area is scaled; the border is added whole. Rounding up keeps the zoom from
    // falling below the limit: a design width of 1001, say, would give 700.7 and so 701 pixels,
    // not 700.
    minimumWidth = border.getLeftAndRight() + (int) std::ceil(QvsBoundsConstrainer::designWidth * smallestZoom);
    minimumHeight = border.getTopAndBottom() + getTitleBarHeight() +
                    (int) std::ceil(QvsBoundsConstrainer::designHeight * smallestZoom);
    constrainer.setSizeLimits(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    centreWithSize(defaultWidth, defaultHeight);

    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    if (commandManager != nullptr && target != nullptr)
    {
        // With a first target set, the manager begins its search there instead of at the focused
        // component, so a command is found whichever pane has the keyboard.
        commandManager->setFirstCommandTarget(target);
        registerCommandChain(*commandManager, *target);
        target->setCommandManager(commandManager);
    }

    // Done before the content is made, because its overlays are asked for by their ids further
    // down.
    registerAppOverlays();
    auto owned = std::make_unique<Kr5ContentComponent>(this, QvsBoundsConstrainer::designWidth,
                                                       QvsBoundsConstrainer::designHeight, commandManager, target,
                                                       nullptr, servicesOfTheApplication(target));
    // These are borrowed pointers into the content. They stay good when ownership moves to the
    // window below, since the object itself does not move.
    content = owned.get();
    controlUnit = content->getControlUnit();
    controlUnit->setMenuModel(std::make_unique<Kr5MenuBarModel>(applicationCommandManager()));
    gridUnit = content->getGridUnit();
    // A cell's context menu offers the Block menu's Insert and Library lists.
    gridUnit->setContextMenus(
        [this](juce::PopupMenu& menu)
        {
            // The list is made for the block selected at the moment the menu opens. The caller
            // owns the result, so it is copied into the given menu and then freed; false says
            // there is no list to offer.
            const std::unique_ptr<juce::PopupMenu> library{
                BlockMenus::createLibraryMenu(gridUnit->getSelectedBlockId(), applicationCommandManager())};
            if (library == nullptr)
                return false;
            menu = *library;
            return true;
        },
        [](juce::PopupMenu& menu) { BlockMenus::createInsertMenu(&menu, applicationCommandManager()); });
    effectEditor = content->getEffectEditor();
    auto& overlays = content->getOverlays();
    presetList = overlays.get<PresetListContent>(OverlayId::presetList);
    modifierDlg = overlays.get<ModifierDlgContent>(OverlayId::modifierEditor);
    preferences = overlays.get<PreferencesDialogContent>(OverlayId::preferences);
    if (preferences != nullptr)
    {
        // The dialog gets its services in one struct. Its port callback comes back to openPort,
        // which reads the port name from the settings, so a new choice must be stored there before
        // the callback is used.
        PreferencesServices prefs;
        prefs.midi = midiProcessing;
        prefs.presets = presetManager;
        prefs.config = settings;
        prefs.texts = UiTextTable::getInstanceWithoutCreating();
        prefs.skin = &skinManager;
        prefs.window = this;
        prefs.openPort = [this](bool input) { return input ? openMidiInput() : openMidiOutput(); };
        preferences->attach(prefs);
    }
    tuner = overlays.get<TunerContent>(OverlayId::tuner);
    bankManager = overlays.get<BankManagerListContent>(OverlayId::bankManager);
    bankManager->setProgressBar(&content->getProgressBar());
    bankManager->setPresetManager(presetManager);
    bankManager->loadSkin(skinManager);
    bankManager->setBubble([this](const juce::String& text) { content->showBubbleMessage(text, -1); });
    pausedComm = overlays.get<PausedCommContent>(OverlayId::pausedComm);
    sequencer = overlays.get<SequencerContent>(OverlayId::sequencer);
    exchangeWindow = overlays.get<MorvikChangeWindow>(OverlayId::exchange);
    // Ownership passes to the window, which deletes the content in its base class destructor. The
    // false keeps the window at the size set above instead of fitting it to the content.
    setContentOwned(owned.release(), false);

    // The target outlives this window, so the destructor takes these two pointers back.
    if (target != nullptr)
        target->attachToWindow(this, content);
    if (commandManager != nullptr && commandManager->getKeyMappings() != nullptr)
    {
        // The default keys come from the registered commands, so this must follow the registration
        // above; earlier, the mappings would be empty.
        commandManager->getKeyMappings()->resetToDefaultMappings();
        addKeyListener(commandManager->getKeyMappings());
        if (target != nullptr)
        {
            // Asks the target why a command cannot run now and shows the answer as a bubble. It is
            // made only when there is a target, because the first callback keeps that pointer.
            refusedKeys = std::make_unique<RefusedKeyNotice>(
                *commandManager, [target](int32_t id) { return target->whyNotNow(id); },
                [this](const juce::String& text) { content->showBubbleMessage(text, -1); });
            addKeyListener(refusedKeys.get());
        }
    }
    // The title starts in the disconnected look; from then on setConnected touches it when the
    // link state changes.
    if (auto* lf = QvsLookAndFeel::getDefault())
        lf->setConnected(this, false);
    if (auto* menus = controlUnit->getMenuModel(); menus != nullptr && commandManager != nullptr)
    {
        // The strip was made before the commands were registered.
        menus->setCommandManager(commandManager);
        // Set before the first rebuild, so that the menus can already ask which block is selected
        // while they are built.
        menus->selectedBlockId = [this] { return gridUnit->getSelectedBlockId(); };
        menus->rebuildMenus();
        if (target != nullptr)
            target->onMenusNeedRebuild = [this, menus]
            {
                // Disconnected, every tick asks again; nothing changes then.
                const bool linked = isLinkConnected();
                // While linked, each call rebuilds. The first call without a link finds the flag
                // false, rebuilds once and sets it; later ones do nothing until a linked call
                // clears it. A pause change does not go through here: showPauseState rebuilds
                // directly.
                if (linked || ! menusBuiltUnlinked)
                    menus->rebuildMenus();
                menusBuiltUnlinked = ! linked;
            };
    }

    addPauseListener(sequencer);
    addPauseListener(modifierDlg);

    // Without both the engine and the preset manager there is no tick, and timerCallback then
    // returns at once.
    if (midiProcessing != nullptr && presetManager != nullptr)
    {
        EditorTick::Hooks hooks;
        hooks.linkState = [this](bool up)
        {
            // The panes are brought to the new state first; the note then reads the ports and the
            // awaited name for itself.
            setConnected(up);
            showLinkNote();
        };
        hooks.midiActivity = [this](bool in, bool out)
        {
            controlUnit->flashMidiInLed(in);
            controlUnit->flashMidiOutLed(out);
        };
        hooks.tempoBeat = [this] { controlUnit->flashTempoLed(true); };
        hooks.editLed = [this](bool on)
        {
            // A skin without the lamp leaves nothing to light.
            if (auto* led = controlUnit->getEditLed())
                led->setEnabled(on);
        };
        hooks.unitNews = [this](UnitNewsEvent news) { bankManager->handleUnitNews(news); };
        hooks.looperState = [this](const LooperState& s) { effectEditor->updateLooperState(s); };
        hooks.knobBroadcast = [this](const KnobBroadcast& k) { applyKnobBroadcast(k); };
        hooks.modifierBroadcast = [this](const ModifierBroadcast& m)
        {
            // Positions that arrive while the dialog has its broadcast switched off are dropped.
            if (modifierDlg->isBroadcastOn())
                modifierDlg->setLivePosition(m.position);
        };
        hooks.paneTicks = [this]
        {
            // The tempo LED is lit on a beat and goes dark a while after.
            controlUnit->flashTempoLed(false);
            controlUnit->updateLeds();
            gridUnit->tick();
            effectEditor->processPendingRequests();
            effectEditor->sendParkedChange();
            tuner->pollTunerData();
        };
        hooks.paneDuty = [this]
        {
            // Zero says a pane has work waiting now. Otherwise the time to the grid's next state
            // check is reported, so that the tick does not sleep past it.
            if (controlUnit->hasLedWork() || effectEditor->hasTickWork() || tuner->hasTickWork())
                return 0;
            return gridUnit->msUntilStateCheck(getMilliClock());
        };
        hooks.wake = [this] { wakeTick(); };
        hooks.overlayVisible = [this] { return content->isAnyOverlayVisible(); };
        hooks.pauseRefused = [this] { content->showPauseModeBubble(); };
        hooks.pauseChanged = [this](bool paused) { showPauseState(paused); };
        hooks.incompatibleUnit = [this]
        {
            // The settings were cleared: opening now closes both ports.
            openMidiInput();
            openMidiOutput();
        };
        editorTick = std::make_unique<EditorTick>(*midiProcessing, *presetManager, settings, std::move(hooks));
    }

    // Restored after the size limits are in place. A saved state that is missing or not restorable
    // leaves the centred default size.
    if (settings != nullptr && isRestorableWindowState(settings->mainWindowState))
        restoreWindowStateFromString(settings->mainWindowState);

    setVisible(true);
    // Starts on the short beat; timerCallback then lengthens or stops it according to what is
    // pending.
    startTimer(EditorTick::intervalMs);
    // Listening on the windows, not the desktop: a desktop listener polls
    // the pointer ten times a second for as long as it is registered.
    addMouseListener(&userInputWake, true);
    // The exchange window is a window of its own, so its mouse events need their own registration.
    // The true takes in the events of nested children as well.
    if (exchangeWindow != nullptr)
        exchangeWindow->addMouseListener(&userInputWake, true);
    checkForUpdates(false);
}

// The content is still alive throughout this body, as the base class deletes it afterwards. What
// could call back into the window is therefore cut off here, before its members and panes go.
MainAppWindow::~MainAppWindow()
{
    removeMouseListener(&userInputWake);
    if (exchangeWindow != nullptr)
        exchangeWindow->removeMouseListener(&userInputWake);
    // Cleared before the timer is stopped; otherwise a late request for work could start the timer
    // again during destruction.
    if (editorTick != nullptr)
        editorTick->hooks.wake = nullptr;
    stopTimer();
    if (auto* target = Kr5CommandTarget::getInstanceWithoutCreating())
    {
        target->attachToWindow(nullptr, nullptr);
        target->onMenusNeedRebuild = nullptr;
    }
    if (commandManager != nullptr && commandManager->getKeyMappings() != nullptr)
        removeKeyListener(commandManager->getKeyMappings());
    if (refusedKeys != nullptr)
        removeKeyListener(refusedKeys.get());
    // The listeners are panes inside the content, and the tick's hooks hold this window's address,
    // so both go before the content does.
    pauseListeners.clear();
    editorTick.reset();
    for (auto* b : titleBarButtons())
    {
        b->removeListener(this);
        // The buttons came from the look-and-feel, so they are detached and not deleted.
        Component::removeChildComponent(b);
    }
}

// A skin may leave out any of the three, so null ones are skipped and the list can be empty.
// Callers can use its entries without checking them.
juce::Array<juce::Button*> MainAppWindow::titleBarButtons() const
{
    juce::Array<juce::Button*> buttons;
    for (auto* b : {netbookButton, settingsButton, pauseButton})
        if (b != nullptr)
            buttons.add(b);
    return buttons;
}

//==============================================================================
void MainAppWindow::timerCallback()
{
    if (editorTick == nullptr)
        return;
    const uint32_t now = getMilliClock();
    editorTick->tick();

    // Asleep while nothing is pending; whatever brings work wakes the tick.
    // Decided before the sign-off is followed, which may close the window.
    const int wait = quitState == signOffRunning ? EditorTick::intervalMs : editorTick->msUntilNextTick();
    if (wait < 0)
        stopTimer();
    else if (getTimerInterval() != wait)
        startTimer(wait);
    followSignOff(now);
}

void MainAppWindow::wakeTick()
{
    // A running 10 ms beat keeps its phase; a sleep or a longer wait ends.
    if (getTimerInterval() != EditorTick::intervalMs)
        startTimer(EditorTick::intervalMs);
}

bool MainAppWindow::isTickAsleep() const
{
    // A stopped timer reports an interval of 0, so a stopped tick and one on a longer wait both
    // count as asleep.
    return getTimerInterval() != EditorTick::intervalMs;
}

void MainAppWindow::followSignOff(uint32_t now)
{
    if (quitState != signOffRunning)
        return;
    // The sign-off may time out, be refused, be stopped when the link goes,
    // or never end: any of these finishes it, so the quit always completes.
    // Its end code reaches the listeners first, on the next tick.
    const bool running = presetManager != nullptr && (presetManager->isRequestActive(requestEditorDisconnect) ||
                                                      presetManager->isNotificationPending());
    if (running && ! hasElapsed(now, signOffStartMs, signOffDeadlineMs))
        return;
    finishSignOff();
}

void MainAppWindow::finishSignOff()
{
    // The state has to change before the close is asked for again. tryToQuit then takes its
    // finished branch, even though the link may still be up, instead of answering that the
    // sign-off is still going on.
    quitState = signOffFinished;
    closeButtonPressed();
}

bool MainAppWindow::isLinkConnected() const
{
    // Both directions must be present; an input alone or an output alone counts as no link.
    return midiProcessing != nullptr && midiProcessing->isInputPresent() && midiProcessing->isOutputPresent();
}

void MainAppWindow::setConnected(bool connected)
{
    // The title is redrawn on a change only, while the panes below are told at every call.
    if (connected != titleConnected)
    {
        titleConnected = connected;
        if (auto* lf = QvsLookAndFeel::getDefault())
            lf->setConnected(this, connected);
    }
    controlUnit->setConnected(connected);
    gridUnit->setConnected(connected);
    // A lost link disables the effect controls here, but a restored link does not enable them from
    // this place.
    if (! connected)
        effectEditor->setControlsEnabled(false);
    preferences->refreshMidiStatus();
    bankManager->setConnected(connected);

    if (! connected)
    {
        // The pause command is disabled without a link, so asking it to
        // resume would never end the pause: it ends here, once.
        if (midiProcessing->isPaused() || pausedComm->isVisible())
        {
            // The engine is released first, so that the menus and listeners reached through
            // showPauseState find it already running again.
            midiProcessing->setPaused(false);
            showPauseState(false);
        }
        sequencer->setControlsEnabled(false);
        presetList->close();
    }

    if (exchangeWindow != nullptr)
    {
        // The window's own old state is compared before it is overwritten below, so it is closed
        // only when a link is actually lost. The transfer flags are cleared first, so that closing
        // does not find a transfer still marked as under way.
        if (exchangeWindow->isConnected() && ! connected)
        {
            exchangeWindow->getDialog().clearTransferFlags();
            exchangeWindow->closeButtonPressed();
        }
        exchangeWindow->setConnected(connected);
    }
}

void MainAppWindow::setFallbackPort(const juce::String& name, bool mayStandIn)
{
    // The name is kept even when the port may not stand in, because showLinkNote compares the open
    // ports with it. The tick receives both the name and the permission.
    fallbackPort = name;
    if (editorTick != nullptr)
        editorTick->setStandIn({name, mayStandIn});
}

void MainAppWindow::showLinkNote()
{
    // Whoever plays must know when it is not their unit that answers.
    juce::StringArray parts;
    const auto& open = midiProcessing->getPortSet();
    // One direction over the fallback is enough. The test for an empty name matters because an
    // unset fallback would otherwise match a port whose name is empty.
    const bool overFallback = fallbackPort.isNotEmpty() &&
                              (open.getOpenOutput().name == fallbackPort || open.getOpenInput().name == fallbackPort);
    if (isLinkConnected() && overFallback)
        parts.add("simulated unit");
    const auto& awaited = editorTick->getAwaitedPort();
    // A name is still awaited over a working link only if the fallback is what answers. With a
    // port called A awaited, the note reads "simulated unit; waiting for A" over the fallback,
    // "waiting for A" without a link, and is empty when linked to another port.
    if (awaited.isNotEmpty() && (! isLinkConnected() || overFallback))
        parts.add("waiting for " + awaited);
    const auto note = parts.joinIntoString("; ");
    if (note == linkNote)
        return;
    linkNote = note;
    if (auto* lf = QvsLookAndFeel::getDefault())
        lf->setLinkNote(this, note);
}

void MainAppWindow::applyKnobBroadcast(const KnobBroadcast& record)
{
    if (effectEditor->getLiveValues().isBroadcastOn())
    {
        effectEditor->applyBroadcastValues(record);
        return;
    }
    // Reports nobody asked for: tell the unit to stop them.
    const KnobBroadcast none;
    effectEditor->setBroadcastParameters(&none);
}

void MainAppWindow::requestPauseToggle()
{
    // Only a request is left with the tick here. The new state comes back through the pauseChanged
    // hook, which calls showPauseState.
    if (editorTick != nullptr)
        editorTick->requestPauseToggle();
}

void MainAppWindow::showPauseState(bool paused)
{
    if (paused)
        content->getOverlays().show(OverlayId::pausedComm);
    else
        content->getOverlays().close(OverlayId::pausedComm);
    // A built menu keeps the command states it was built with, so the menus must be rebuilt for
    // the pause item to show the new state.
    if (auto* menus = controlUnit->getMenuModel())
        menus->rebuildMenus();
    // Set without a notification: a notified change would reach buttonClicked and invoke the pause
    // command again.
    if (pauseButton != nullptr)
        pauseButton->setToggleState(paused, juce::dontSendNotification);
    if (auto* lf = QvsLookAndFeel::getDefault())
        lf->setPaused(this, paused);
    bankManager->pauseStateChanged();
    // The list keeps its iterator's address only while it calls; an optimising
    // GCC 12 takes that for a dangling pointer.
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    pauseListeners.call([paused](PauseListener& l) { l.communicationPaused(paused); });
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
}

//==============================================================================
bool MainAppWindow::tryToQuit()
{
    // A false answer keeps the program open, and a new attempt has to come through
    // closeButtonPressed. The checks that need the user come first, so that no sign-off is started
    // while the Manage view is open or holds changes.
    if (bankManager->isVisible())
    {
        juce::String text;
        if (auto* texts = UiTextTable::getInstanceWithoutCreating())
            texts->getText(managerOpenAtExitText, text);
        userNotifier().warn(applicationTitle, text);
        return false;
    }
    // Changes the Manage view kept at a lost link may hold a preset's only
    // copy: quitting drops them only once the user, told which, says so.
    if (bankManager->holdsKeptChanges())
    {
        // The answer may arrive after this function has returned, even after the window has gone.
        // The safe pointer turns null in that case.
        juce::Component::SafePointer<MainAppWindow> self(this);
        userNotifier().ask(applicationTitle, bankManager->keptChangesAtQuitText(), "Quit", "Cancel",
                           [self](bool ok)
                           {
                               if (self == nullptr || ! ok)
                                   return;
                               // The changes must be dropped before the close is asked for again,
                               // or the next attempt would find them and put the same question.
                               self->bankManager->dropKeptChangesAtQuit();
                               self->closeButtonPressed();
                           });
        return false;
    }
    // Without a link there is no unit to sign off from, so the quit goes straight through. This
    // also covers a link lost in the middle of a sign-off.
    if (! isLinkConnected() || quitState == signOffFinished)
    {
        // The unmute the Manage view owes goes only over a link, which is
        // gone: the user must hear why the unit stays silent.
        if (! isLinkConnected() && editorTick != nullptr && editorTick->mayHaveLeftUnitMuted())
            userNotifier().warn(applicationTitle, unitLeftMutedText);
        content->closeAllOverlays();
        if (effectEditor->getView().isPresetListToggleOn())
        {
            effectEditor->getView().setPresetListToggleOn(false);
            content->getOverlays().close(OverlayId::presetList);
        }
        effectEditor->clearControls();
        for (auto* b : titleBarButtons())
            Component::removeChildComponent(b);
        // Stored just before the quit is allowed; the constructor reads it back at the next start.
        if (settings != nullptr)
            settings->mainWindowState = getWindowStateAsString();
        return true;
    }
    // The first linked attempt starts the sign-off and its clock. Further attempts while it runs
    // also answer false but leave the start time alone, so pressing the close button repeatedly
    // cannot push back the deadline.
    if (quitState == noSignOff)
    {
        if (presetManager != nullptr && ! presetManager->isRequestActive(requestEditorDisconnect))
        {
            presetManager->processRequests(true);
            presetManager->start(requestEditorDisconnect);
        }
        quitState = signOffRunning;
        signOffStartMs = getMilliClock();
    }
    return false;
}

void MainAppWindow::closeButtonPressed()
{
    // This only asks for the quit and closes nothing itself. A callback, where one is set, takes
    // the place of the application's own quit request. finishSignOff and the answer about kept
    // changes come back through here too.
    if (onQuitRequested)
        onQuitRequested();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

bool MainAppWindow::keyPressed(const juce::KeyPress& key)
{
    // Escape closes one overlay at a time, the topmost. With none open, the key goes on to the
    // window's usual handling.
    if (key.isKeyCode(juce::KeyPress::escapeKey) && content != nullptr && content->getOverlays().closeTopmost())
        return true;
    return juce::DocumentWindow::keyPressed(key);
}

void MainAppWindow::maximiseButtonPressed()
{
    // Replaces the framework's own maximising, so the button and the full-screen command have the
    // same effect.
    performCommand(commandFullScreen);
}

void MainAppWindow::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == settingsButton)
    {
        if (controlUnit != nullptr && commandManager != nullptr)
            commandManager->invokeDirectly(commandPreferences, false);
    }
    else if (button == netbookButton)
        performCommand(commandNormalSize);
    else if (button == pauseButton)
        performCommand(commandPause);
}

void MainAppWindow::performCommand(int commandId)
{
    if (commandManager == nullptr)
        return;
    juce::ApplicationCommandTarget::InvocationInfo info(commandId);
    // Marked as coming from a menu, so the target treats a button like the matching menu item. The
    // false below makes the call synchronous: the command has run by the time this returns,
    // including any resizing it does.
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    commandManager->invoke(info, false);
}

void MainAppWindow::resized()
{
    // The netbook button keeps its distance from the right edge; the others
    // stay where the skin put them.
    if (netbookButton != nullptr)
        netbookButton->setTopLeftPosition(getTitleBarArea().getWidth() + netbookOffsetX, netbookButton->getY());

    juce::DocumentWindow::resized();
    refitWhenMaximised();
}

void MainAppWindow::refitWhenMaximised()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        return;
    const auto area = display->userArea;
    // Matching the work area in one direction is enough to go on. On an area of 1920 by 1040, a
    // window of 960 by 1040 is handled here, while one of 1000 by 700 is left alone.
    if (getWidth() != area.getWidth() && getHeight() != area.getHeight())
        return;
    const auto border = getBorderThickness();
    const double w = juce::jmax(0, getWidth() - border.getLeftAndRight());
    const double h = juce::jmax(0, getHeight() - border.getTopAndBottom() - getTitleBarHeight());
    // Equal proportions give exactly equal quotients, as 1600 by 900 and 800 by 450 do, so a
    // content area that fits ends the matter. The command runs at once and may bring the window
    // back into resized, where this same test stops the repetition. A height of 0 counts as a
    // misfit.
    if (w / h != (double) QvsBoundsConstrainer::designWidth / (double) QvsBoundsConstrainer::designHeight)
        performCommand(commandFullScreen);
}

//==============================================================================
bool MainAppWindow::openMidiInput()
{
    return openPort(true);
}

bool MainAppWindow::openMidiOutput()
{
    return openPort(false);
}

bool MainAppWindow::openPort(bool input)
{
    if (midiProcessing == nullptr)
        return false;
    // Without settings the wanted name is empty.
    const juce::String wanted = settings == nullptr ? juce::String() : (input ? settings->midiIn : settings->midiOut);
    auto& ports = midiProcessing->getPortSet();
    if (! isConfiguredPort(wanted))
    {
        // The engine is stopped before the port is closed, so it is not left running on a port
        // that has gone. False is returned for this deliberate closing as well as for a failed
        // opening.
        midiProcessing->stopEngine();
        if (input)
            ports.closeInput();
        else
            ports.closeOutput();
        return false;
    }
    const bool opened = input ? ports.openInput(wanted) : ports.openOutput(wanted);
    // The engine is started only if this port opened; true means that both steps succeeded.
    return opened && midiProcessing->startWithOpenPorts();
}

//==============================================================================
void MainAppWindow::showMessage(const juce::String& title, const juce::String& message, int iconKind,
                                const juce::String& linkText, const juce::String& linkUrl, bool showLogo,
                                const juce::String& buttonText)
{
    GenericDialogStyle style;
    if (auto* lf = QvsLookAndFeel::getDefault())
        style = lf->getGenericDialogStyle();
    auto box = std::make_unique<GenericDialogContent>(style);
    box->setMessage(message);
    box->layout();
    box->setLink(linkText, linkUrl);
    box->setShowLogo(showLogo);
    box->layout();
    box->setIconKind(iconKind);
    box->layout();
    // An empty text leaves the label the box already has.
    if (buttonText.isNotEmpty())
        box->setButtonText(buttonText);
    if (onMessageBox)
    {
        // The callback gets the box by reference only. It is destroyed when this function returns,
        // so the callback must not keep it.
        onMessageBox(*box, title);
        return;
    }
#if JUCE_MODAL_LOOPS_PERMITTED
    // The focus is noted before the dialog takes it and given back after the modal call returns.
    // The box stays owned here, which is enough because that call blocks until the dialog is
    // closed.
    const FocusReturn back;
    juce::DialogWindow::showModalDialog(title, box.get(), this, juce::Colour(0xFFD3D3D3), true, false);
    back.restore();
#else
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    // This launch returns at once, so the dialog must own the box; kept here, it would be deleted
    // while still on screen.
    options.content.setOwned(box.release());
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = juce::Colour(0xFFD3D3D3);
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.launchAsync();
#endif
}

MainAppWindow::FocusMemory::FocusMemory(MainAppWindow& w) : window(w)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

MainAppWindow::FocusMemory::~FocusMemory()
{
    // The desktop keeps plain pointers to its listeners, so the object has to take itself off
    // before it goes.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void MainAppWindow::FocusMemory::globalFocusChanged(juce::Component* focused)
{
    // A null focus, as when the program loses the keyboard, leaves the remembered component in
    // place. The window itself is passed over too, since focusGained would otherwise hand the
    // keyboard back to the window.
    if (focused != nullptr && focused != &window && window.isParentOf(focused))
        lastInside = focused;
}

void MainAppWindow::focusGained(FocusChangeType cause)
{
    // A click on the window's own ground leaves the keyboard there.
    if (cause == focusChangedByMouseClick)
        return;
    auto* last = focusMemory.getLastInside();
    // The component may have been hidden, disabled or covered by a modal dialog since it last had
    // the keyboard. The focus then stays with the window.
    if (last != nullptr && last->isShowing() && last->isEnabled() && last->getWantsKeyboardFocus() &&
        ! last->isCurrentlyBlockedByAnotherModalComponent())
        last->grabKeyboardFocus();
}

void MainAppWindow::showAboutBox()
{
    // The version is written here as three literals, shown as "Version 1.7.2", while the year
    // follows the computer's clock.
    const auto message =
        juce::String::formatted("Version %d.%d.%d", 1, 7, 2) + "\n\n" +
        juce::String::formatted("Copyright (c) %d the KR5-Edit developers. All rights reserved.", currentYear());
    showMessage(juce::String("About ") + applicationTitle, message, GenericDialogContent::iconNone,
                "Visit the KR5-Edit page for updates: https://kr5-edit.example.org", "https://kr5-edit.example.org",
                true, {});
}

void MainAppWindow::showBotNotice()
{
    showMessage("Quorvin-Bot",
                "Quorvin-Bot compatibility will be added in a future version of Morvik-Edit.\nPlease exit KR5-Edit "
                "and launch the stand-alone Quorvin-Bot application.",
                GenericDialogContent::iconNone, "Quorvin-Bot is available at https://kr5-edit.example.org/quorvin-bot",
                "https://kr5-edit.example.org/quorvin-bot", false, {});
}
