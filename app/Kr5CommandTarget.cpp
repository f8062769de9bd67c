/*
 * Routes a command to the area target that owns it and decides whether it can be reached at the
 * moment. The constructor links the area targets into one chain, and a target without a gate of
 * its own gets isReachable as its gate. The shared busy flag is commandsEnabled: requestEvent
 * clears it when a request that is not quiet begins and sets it again afterwards, while
 * isReachable and whyNotNow read it. Services and window panes can arrive after construction, so
 * the pointers kept here are tested for null before use.
 */
#include "app/Kr5CommandTarget.h"

#include "midi/MidiProcessing.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"
#include "ui/OverlayHost.h"

namespace
{
// Events that leave the commands as they are: a code no request posts, or a
// quiet request beginning or ending.
bool isQuietEvent(const RequestEvent& event)
{
    // Only begin and end are forgiven for a quiet request; another phase of it, such as
    // pasteBegin, still changes the commands.
    const bool ranOrRuns = event.phase == RequestPhase::begin || event.phase == RequestPhase::end;
    return event.phase == RequestPhase::none || (ranOrRuns && quietRequests().contains(event.request));
}

bool isBrowserCommand(int32_t id)
{
    // The lookup has to fill these strings, but only its found-or-not result is used.
    juce::String name, description, category;
    return lookupCommandInfo(BrowserMenuTable, id, name, description, category);
}
} // namespace

JUCE_IMPLEMENT_SINGLETON(Kr5CommandTarget)

Kr5CommandTarget::Kr5CommandTarget() : Kr5CommandTarget(EditorServices{}) {}

Kr5CommandTarget::Kr5CommandTarget(const EditorServices& services)
{
    // The order is fixed: it is the order the framework asks the areas in.
    appendTarget(presetArea);
    appendTarget(blockArea);
    appendTarget(libraryArea);
    appendTarget(toolArea);
    appendTarget(exchangeArea);
    appendTarget(shellArea);
    appendTarget(browserArea);
    setServices(services);
}

Kr5CommandTarget::~Kr5CommandTarget()
{
    // The areas let go of their panes first; clearing the singleton pointer keeps later lookups
    // from reaching a destroyed object.
    attachToWindow(nullptr, nullptr);
    clearSingletonInstance();
}

void Kr5CommandTarget::setServices(const EditorServices& s)
{
    midiProcessing = s.midi;
    presetManager = s.presetManager;
    presetArea.setServices(s);
    blockArea.setServices(s);
    libraryArea.setServices(s);
    toolArea.setServices(s);
    exchangeArea.setServices(s);
    shellArea.setServices(s);
}

void Kr5CommandTarget::attachToWindow(MainAppWindow* window, Kr5ContentComponent* content)
{
    const auto panes = CommandPanes::of(window, content);
    // Kept here as well as in the areas, because isReachable asks it whether a blocking overlay is
    // showing.
    overlays = panes.overlays;
    presetArea.attach(panes);
    blockArea.attach(panes.grid, panes.effectEditor);
    libraryArea.attach(panes.grid, panes.effectEditor);
    toolArea.attach(panes);
    exchangeArea.attach(panes.overlays);
    shellArea.attach(panes);
    browserArea.setManageView(panes.bankManager);
}

void Kr5CommandTarget::appendTarget(TableCommandTarget& target)
{
    // What blocks the areas' commands (a request running, no link, a pause,
    // an overlay) blocks a linked-in target's too, unless it brings its own rule.
    if (! target.gate)
        target.gate = [this](const CommandRow& row) { return isReachable(row); };
    // The link is made before the target joins the list; the other way round, getLast() would be
    // the new target and it would point to itself.
    if (! chain.isEmpty())
        chain.getLast()->setNextCommandTarget(&target);
    chain.add(&target);
}

juce::ApplicationCommandTarget* Kr5CommandTarget::getNextCommandTarget()
{
    return chain.getFirst();
}

juce::ApplicationCommandTarget* Kr5CommandTarget::handlerOf(int32_t id)
{
    // The first target in chain order that has a row for the id wins.
    for (auto* target : chain)
        if (target->findRow(id) != nullptr)
            return target;
    return nullptr;
}

bool Kr5CommandTarget::isReachable(const CommandRow& row)
{
    // A request stopped on link loss, or a quiet one that timed out, ends
    // without the end code that would enable the commands again.
    if (! commandsEnabled && presetManager != nullptr && ! presetManager->hasBegunRequest())
        commandsEnabled = true;

    const auto id = row.id;
    const auto ownRule = [&row] { return ! row.enabled || row.enabled(); };
    // Without a MIDI service the unit counts as connected, so the commands are not cut down to the
    // offline list.
    const bool connected =
        midiProcessing == nullptr || (midiProcessing->isInputPresent() && midiProcessing->isOutputPresent());
    // The tests run from the strictest state down and the first that applies decides. A busy
    // editor that is also paused therefore offers pauseCommunications but not fullScreen. The ids
    // listed in these branches pass without their row's own rule being asked.
    if (! commandsEnabled)
        return id == CommandId::pauseCommunications;
    if (! connected)
        return id == CommandId::sysExFileInformation || id == CommandId::preferences || id == CommandId::fullScreen ||
               id == CommandId::normalSize || id == CommandId::showSnapshotFolder || id == CommandId::checkForUpdates ||
               id == CommandId::about || id == CommandId::releaseNotes;
    if (midiProcessing != nullptr && midiProcessing->isPaused())
        return id == CommandId::fullScreen || id == CommandId::normalSize || id == CommandId::pauseCommunications;
    if (overlays != nullptr && overlays->isAnyBlockingShowing())
    {
        if (id == CommandId::showBot || id == CommandId::showTuner || id == CommandId::presetManager ||
            id == CommandId::preferences || id == CommandId::fullScreen || id == CommandId::normalSize ||
            id == CommandId::pauseCommunications)
            return true;
        // Commands from the browser menu stay usable over a blocking overlay while the browser
        // view itself is shown, but unlike the ids above they still have to pass their own rule.
        return browserArea.isViewShown() && isBrowserCommand(id) && ownRule();
    }
    return ownRule();
}

juce::String Kr5CommandTarget::whyNotNow(int32_t id)
{
    const CommandRow* row = nullptr;
    for (auto* target : chain)
        if ((row = target->findRow(id)) != nullptr)
            break;
    // This call comes before commandsEnabled is read below, because isReachable may set a stale
    // flag back to true.
    if (row == nullptr || isReachable(*row))
        return {};
    // The texts start with a verb, so the caller has to put the command's name in front.
    if (! commandsEnabled)
        return "waits until the unit has finished what it is doing (a Save, a read or a load).";
    if (midiProcessing != nullptr && midiProcessing->isPaused())
        return "is not available while communication with the unit is paused.";
    // A missing link, a blocking overlay and the command's own rule all end here, without a
    // reason.
    return {};
}

void Kr5CommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (auto* target = handlerOf((int32_t) commandID))
        target->getCommandInfo(commandID, result);
}

bool Kr5CommandTarget::perform(const InvocationInfo& info)
{
    // Bits 0-15 choose the command, bits 16-31 carry its argument.
    const auto id = CommandId::commandOf(info.commandID);
    auto* target = handlerOf(id);
    // The target gets the whole info, argument bits included; only the search for it uses the bare
    // id.
    if (target != nullptr && target->perform(info))
        return true;
    // Reached when no target knows the command or when its target returns false. The result is
    // true in both cases, so the command counts as handled.
    juce::ApplicationCommandInfo about(id);
    getCommandInfo(id, about);
    dialogLayer().alert(about.shortName, "Not yet implemented.", DialogLayer::Shown::modally);
    return true;
}

void Kr5CommandTarget::getCommandTooltip(int32_t commandId, juce::String& tooltip)
{
    tooltip.clear();
    if (commandManager == nullptr)
        return;
    juce::ApplicationCommandInfo info(commandId);
    getCommandInfo(commandId, info);
    tooltip = info.description.isNotEmpty() ? info.description : info.shortName;
    // Each assigned key is added in brackets, so a description "Save" with two keys reads "Save
    // [first] [second]".
    if (auto* keys = commandManager->getKeyMappings())
        for (const auto& key : keys->getKeyPressesAssignedToCommand(commandId))
            tooltip << " [" << key.getTextDescription() << "]";
    tooltip = tooltip.trim();
}

Kr5CommandTarget::LoadResult Kr5CommandTarget::loadSysExFile(const juce::File& file, bool rememberFolder)
{
    return presetArea.loadSysExFile(file, rememberFolder);
}

void Kr5CommandTarget::requestEvent(const RequestEvent& event)
{
    if (presetManager == nullptr)
        return;
    // The unit check and the connect chain after the version query and
    // "Initialization" belong to the editor tick, which hears the same events.
    if (event.is(requestRefreshPresetNames, RequestPhase::end))
    {
        // Set before perform, so that a check through isReachable on the way does not meet the
        // busy rule.
        commandsEnabled = true;
        if (toolArea.takeManagerReopen())
        {
            InvocationInfo info(CommandId::presetManager);
            info.invocationMethod = InvocationInfo::fromMenu;
            perform(info);
        }
    }
    else if (event.is(requestEditorDisconnect, RequestPhase::end))
    {
        commandsEnabled = true;
        // A callback set by the main window takes the place of the shell area's own ending; the
        // two do not both run.
        if (onSignOffFinished)
            onSignOffFinished();
        else
            shellArea.finishSignOff();
    }
    else if (! isQuietEvent(event))
        commandsEnabled = event.phase != RequestPhase::begin && event.phase != RequestPhase::pasteBegin;

    if (! presetManager->hasBegunRequest())
        commandsEnabled = true;

    // Menus are rebuilt only while commands are enabled; the event that disables them leaves the
    // menus alone.
    if (commandsEnabled && onMenusNeedRebuild)
        onMenusNeedRebuild();
    // Asked after every event that gets this far, since a cut waits for its copy request to end.
    blockArea.finishCut();
}
