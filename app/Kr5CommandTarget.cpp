#include "app/Kr5CommandTarget.h"
#include "widgets/QVSDropDownEx.h"

#include "ui/DialogLayer.h"
#include "app/MainAppWindow.h"
#include "ui/SnapshotList.h"
#include "app/SysExBankFile.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserCommandTarget.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/UserFileReading.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"

namespace
{
using MK = juce::ModifierKeys;
constexpr int32_t shift = MK::shiftModifier;
constexpr int32_t command = MK::commandModifier;
// Where command and ctrl are one key, a row naming both would land on the
// command+shift row of the same letter; its ctrl becomes alt there.
constexpr int32_t commandShiftCtrl =
    command | shift | (MK::commandModifier == MK::ctrlModifier ? MK::altModifier : MK::ctrlModifier);

const char* const staleAnswerMessage =
    "The unit changed to another preset while the question was open.\nNothing was saved.";
const char* const busyMessage = "Unable to import.\nThe unit is busy receiving a preset. Please try again in a moment.";

// Events that leave the commands as they are: a code no request posts, or a
// quiet request beginning or ending.
bool isQuietEvent(const RequestEvent& event)
{
    const bool ranOrRuns = event.phase == RequestPhase::begin || event.phase == RequestPhase::end;
    return event.phase == RequestPhase::none || (ranOrRuns && quietRequests().contains(event.request));
}

} // namespace

// The default keys, in the order the framework tries them.
const KeyMappingRecord defaultKeyMappings[] = {
    {CommandId::saveSnapshot, 'S', commandShiftCtrl},
    {CommandId::importPreset, 'I', commandShiftCtrl},
    {CommandId::exportPreset, 'X', commandShiftCtrl},
    {CommandId::clearPreset, juce::KeyPress::backspaceKey, command | shift},
    {CommandId::initializePreset, 'I', command | shift},
    {CommandId::refreshPreset, juce::KeyPress::F5Key, 0},
    {CommandId::revertPreset, juce::KeyPress::F12Key, command | shift},
    {CommandId::renamePreset, juce::KeyPress::F2Key, 0},
    {CommandId::savePreset, 'S', command},
    {CommandId::saveToNewPresetNumber, 'S', command | shift},
    {CommandId::selectSceneCommand(0), '1', command},
    {CommandId::selectSceneCommand(1), '2', command},
    {CommandId::selectSceneCommand(2), '3', command},
    {CommandId::selectSceneCommand(3), '4', command},
    {CommandId::selectSceneCommand(4), '5', command},
    {CommandId::selectSceneCommand(5), '6', command},
    {CommandId::selectSceneCommand(6), '7', command},
    {CommandId::selectSceneCommand(7), '8', command},
    {CommandId::showPresetList, 'P', 0},
    {CommandId::goToPreset, 'G', command},
    {CommandId::nextPreset, juce::KeyPress::pageUpKey, command},
    {CommandId::previousPreset, juce::KeyPress::pageDownKey, command},
    {CommandId::nextPage, juce::KeyPress::pageDownKey, 0},
    {CommandId::previousPage, juce::KeyPress::pageUpKey, 0},
    {CommandId::cutBlock, 'X', command},
    {CommandId::copyBlock, 'C', command},
    {CommandId::pasteBlock, 'V', command},
    {CommandId::deleteBlock, juce::KeyPress::backspaceKey, 0},
    {CommandId::resetEffectType, 'I', command},
    {CommandId::disconnectAll, 'D', command},
    {CommandId::bypassEngageBlock, ' ', 0},
    {CommandId::engageInAllScenes, ' ', shift},
    {CommandId::bypassInAllScenes, ' ', command | shift},
    {CommandId::toggleXY, 'X', 0},
    {CommandId::saveLibraryBlock, 'B', command},
    {CommandId::showTuner, 'T', command},
    {CommandId::presetManager, 'M', command},
    {CommandId::preferences, 'P', command},
    {CommandId::normalSize, 'W', shift},
    {CommandId::fullScreen, 'W', command | shift},
    {CommandId::pauseCommunications, juce::KeyPress::F8Key, 0},
    {CommandId::focusGrid, 'G', command | shift},
    {CommandId::browserToggleFavorites, ' ', 0},
    {CommandId::browserMarkFavorites, 'F', 0},
    {CommandId::browserUnmarkFavorites, 'U', 0},
    {CommandId::toggleBrowser, 'B', command},
    {0, 0, 0},
};

const KeyMappingRecord bankManagerKeyMappings[] = {
    {CommandId::manageCut, 'X', command},
    {CommandId::manageCopy, 'C', command},
    {CommandId::managePaste, 'V', command},
    {CommandId::manageRename, juce::KeyPress::F2Key, 0},
    {CommandId::manageImport, 'I', command},
    {CommandId::manageExport, 'E', command},
    {CommandId::manageSelectAll, 'A', command},
    {CommandId::manageLoad, juce::KeyPress::returnKey, 0},
    {CommandId::manageRevert, 'Z', command},
    {CommandId::manageClear, juce::KeyPress::backspaceKey, 0},
    {0, 0, 0},
};

JUCE_IMPLEMENT_SINGLETON(Kr5CommandTarget)

Kr5CommandTarget::Kr5CommandTarget() : Kr5CommandTarget(EditorServices{}) {}

Kr5CommandTarget::Kr5CommandTarget(const EditorServices& services)
{
    setServices(services);
    buildChain();
}

void Kr5CommandTarget::setServices(const EditorServices& s)
{
    midiProcessing = s.midi;
    configuration = s.config;
    skinManager = s.skin;
    presetManager = s.presetManager;
    blockLibrary = s.blockLibrary;
    uiTexts = s.texts;
    effectManager = s.effects;
    snapshotList = s.snapshots;
}

SnapshotList* Kr5CommandTarget::getSnapshotList() const
{
    return snapshotList;
}

void Kr5CommandTarget::buildChain()
{
    // The order is fixed: it is the order the framework asks the areas in.
    const auto area = [this](const char* name, std::vector<CommandRow> rows)
    { appendTarget(*areas.add(std::make_unique<TableCommandTarget>(name, std::move(rows)))); };
    area("preset", presetRows());
    area("block", blockRows());
    area("library", libraryRows());
    area("tools", toolRows());
    area("shell", shellRows());
    browserCommands = std::make_unique<BrowserCommandTarget>();
    appendTarget(*browserCommands);
}

void Kr5CommandTarget::appendTarget(TableCommandTarget& target)
{
    // What blocks the areas' commands (a request running, no link, a pause,
    // an overlay) blocks a linked-in target's too, unless it brings its own rule.
    if (! target.gate)
        target.gate = [this](const CommandRow& row) { return isReachable(row); };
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
    for (auto* target : chain)
        if (target->findRow(id) != nullptr)
            return target;
    return nullptr;
}

Kr5CommandTarget::~Kr5CommandTarget()
{
    // The window shows the container without owning it.
    delete releaseNotesWindow.getComponent();
    attachToWindow(nullptr, nullptr);
    clearSingletonInstance();
}

void Kr5CommandTarget::attachToWindow(MainAppWindow* window, Kr5ContentComponent* newContent)
{
    if (bankManager != nullptr)
        bankManager->getCallbacks().valueChanged = nullptr;

    mainWindow = window;
    content = newContent;
    controlUnit = content != nullptr ? content->getControlUnit() : nullptr;
    grid = content != nullptr ? content->getGridUnit() : nullptr;
    effectEditor = content != nullptr ? content->getEffectEditor() : nullptr;
    auto* overlays = content != nullptr ? &content->getOverlays() : nullptr;
    presetList = overlays != nullptr ? overlays->get<PresetListContent>(OverlayId::presetList) : nullptr;
    preferences = overlays != nullptr ? overlays->get<PreferencesDialogContent>(OverlayId::preferences) : nullptr;
    tuner = overlays != nullptr ? overlays->get<TunerContent>(OverlayId::tuner) : nullptr;
    bankManager = overlays != nullptr ? overlays->get<BankManagerListContent>(OverlayId::bankManager) : nullptr;
    sequencer = overlays != nullptr ? overlays->get<SequencerContent>(OverlayId::sequencer) : nullptr;
    browserCommands->setManageView(bankManager);

    if (bankManager != nullptr)
        bankManager->getCallbacks().valueChanged = [this](int viewState)
        {
            if (viewState == BankManagerListContent::viewCloseAndReload)
                openManagerAfterRefresh = true;
        };
}

Kr5CommandTarget::State Kr5CommandTarget::gatherState() const
{
    State s;
    s.overlay = content != nullptr && content->isAnyOverlayVisible();
    s.manageVisible = bankManager != nullptr && bankManager->isVisible();
    if (midiProcessing != nullptr)
    {
        s.connected = midiProcessing->isInputPresent() && midiProcessing->isOutputPresent();
        s.paused = midiProcessing->isPaused();
    }
    if (grid != nullptr)
    {
        int row = 0, column = 0;
        if (grid->getTab() == GridUnitContent::effectsTab && grid->getSelectedCell(row, column))
        {
            s.cellSelected = true;
            s.selectedBlock = grid->getSelectedBlockId();
        }
        s.controllersTab = grid->getTab() == GridUnitContent::controllersTab;
    }
    s.blockSelected = s.cellSelected && s.selectedBlock != 0;
    s.model = currentModelId.load();
    if (presetManager != nullptr)
    {
        int16_t number = 0, scene = 0;
        if (presetManager->getPresetNumber(number, scene) && scene >= 0 && scene <= 7)
            s.scene = scene;
    }
    return s;
}

bool Kr5CommandTarget::isBrowserCommand(int32_t id) const
{
    juce::String name, description, category;
    return lookupCommandInfo(BrowserMenuTable, id, name, description, category);
}

bool Kr5CommandTarget::isReachable(const CommandRow& row)
{
    // A request stopped on link loss, or a quiet one that timed out, ends
    // without the end code that would enable the commands again.
    if (! commandsEnabled && presetManager != nullptr && ! presetManager->hasBegunRequest())
        commandsEnabled = true;

    state = gatherState();
    return isEnabled(row.id, state, [&row] { return ! row.enabled || row.enabled(); });
}

bool Kr5CommandTarget::isEnabled(int32_t id, const State& s, const std::function<bool()>& ownRule) const
{
    if (! commandsEnabled)
        return id == CommandId::pauseCommunications;
    if (! s.connected)
        return id == CommandId::sysExFileInformation || id == CommandId::preferences || id == CommandId::fullScreen ||
               id == CommandId::normalSize || id == CommandId::showSnapshotFolder || id == CommandId::checkForUpdates ||
               id == CommandId::about || id == CommandId::releaseNotes;
    if (s.paused)
        return id == CommandId::fullScreen || id == CommandId::normalSize || id == CommandId::pauseCommunications;
    if (s.overlay)
    {
        if (id == CommandId::showBot || id == CommandId::showTuner || id == CommandId::presetManager ||
            id == CommandId::preferences || id == CommandId::fullScreen || id == CommandId::normalSize ||
            id == CommandId::pauseCommunications)
            return true;
        return s.manageVisible && isBrowserCommand(id) && ownRule();
    }
    return ownRule();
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
    if (target == nullptr || ! target->perform(info))
        showNotImplemented(id);
    return true;
}

void Kr5CommandTarget::showNotImplemented(int32_t id)
{
    juce::ApplicationCommandInfo about(id);
    getCommandInfo(id, about);
    dialogLayer().alert(about.shortName, "Not yet implemented.", DialogLayer::Shown::modally);
}

void Kr5CommandTarget::getCommandTooltip(int32_t commandId, juce::String& tooltip)
{
    tooltip.clear();
    auto* commands = commandManager;
    if (commands == nullptr)
        return;
    juce::ApplicationCommandInfo info(commandId);
    getCommandInfo(commandId, info);
    tooltip = info.description.isNotEmpty() ? info.description : info.shortName;
    if (auto* keys = commands->getKeyMappings())
        for (const auto& key : keys->getKeyPressesAssignedToCommand(commandId))
            tooltip << " [" << key.getTextDescription() << "]";
    tooltip = tooltip.trim();
}

juce::String Kr5CommandTarget::uiText(int32_t id) const
{
    juce::String text;
    if (uiTexts != nullptr)
        uiTexts->getText(id, text);
    return text;
}

void Kr5CommandTarget::requestEvent(const RequestEvent& event)
{
    if (presetManager == nullptr)
        return;
    handleRequestNotification(event);
    finishCut();
}

void Kr5CommandTarget::handleRequestNotification(const RequestEvent& event)
{
    // The unit check and the connect chain after the version query and
    // "Initialization" belong to the editor tick, which hears the same events.
    if (event.is(requestRefreshPresetNames, RequestPhase::end))
    {
        commandsEnabled = true;
        if (openManagerAfterRefresh)
        {
            openManagerAfterRefresh = false;
            InvocationInfo info(presetManagerCommand);
            info.invocationMethod = InvocationInfo::fromMenu;
            perform(info);
        }
    }
    else if (event.is(requestEditorDisconnect, RequestPhase::end))
    {
        commandsEnabled = true;
        if (onSignOffFinished)
            onSignOffFinished();
        else if (mainWindow != nullptr)
            mainWindow->finishSignOff();
    }
    else if (! isQuietEvent(event))
        commandsEnabled = event.phase != RequestPhase::begin && event.phase != RequestPhase::pasteBegin;

    if (! presetManager->hasBegunRequest())
        commandsEnabled = true;

    if (commandsEnabled && onMenusNeedRebuild)
        onMenusNeedRebuild();
}

void Kr5CommandTarget::closePresetList()
{
    if (presetList != nullptr)
        presetList->close();
    bankPresets.clear();
}

OverlayCallbacks Kr5CommandTarget::presetListCallbacks()
{
    OverlayCallbacks c;
    c.chosen = [this](int index, bool staysOpen)
    { handlePresetListResult(PresetListContent::chosen, (uint16_t) index, staysOpen); };
    c.closed = [this] { handlePresetListResult(PresetListContent::closed, 0, false); };
    return c;
}

void Kr5CommandTarget::handlePresetListResult(int32_t state, uint16_t index, bool keepOpen)
{
    if (presetList == nullptr)
        return;

    if (state == PresetListContent::closed)
    {
        closePresetList();
        if (presetManager != nullptr && presetManager->suppressedPresetChanges != 0)
            presetManager->start(requestQueryCurrentPresetNumber);
        return;
    }
    if (state != PresetListContent::chosen)
        return;

    switch (presetList->getMode())
    {
    case PresetListContent::choose:
        if (presetManager != nullptr)
            presetManager->start(ChangePresetArgs{index, keepOpen});
        if (! keepOpen)
            closePresetList();
        break;
    case PresetListContent::chooseTarget:
        confirmSaveToNewNumber(index);
        break;
    case PresetListContent::chooseFileEntry:
        offerBankPreset(index, keepOpen);
        break;
    default:
        break;
    }
}

void Kr5CommandTarget::confirmSaveToNewNumber(uint16_t index)
{
    // The location named is the one written, as the list names it.
    juce::String location, bank, number;
    formatPresetLocation(index, {}, {}, location, bank, number);

    auto nameOr = [](const juce::String& name)
    { return name.trim().isEmpty() ? juce::String("[unnamed]") : name.trim(); };
    juce::String target, current;
    if (presetManager != nullptr)
    {
        juce::StringArray names;
        presetManager->getPresetNameList(names);
        target = names[index];
        for (const auto c : presetManager->presetName)
        {
            if (c == 0)
                break;
            current += juce::String::charToString((juce::juce_wchar) c);
        }
    }

    auto message = uiText(5);
    message =
        message.replace("<number>", location).replace("<name>", nameOr(target)).replace("<name2>", nameOr(current));
    // The question is about the preset in the editor now: if the unit moves
    // to another before the answer, saving would write that one instead.
    // A change at the unit that was held back or paused counts too: the
    // unit's edit buffer, which the save writes, moved on all the same.
    const uint32_t epoch = presetManager != nullptr ? presetManager->presetEpoch : 0;
    const uint32_t reports = presetManager != nullptr ? presetManager->presetReportsFromUnit : 0;
    dialogLayer().confirm(
        uiText(4), message, uiText(6), uiText(7),
        [this, index, epoch, reports](bool yes)
        {
            if (! yes || presetManager == nullptr)
                return;
            if (presetManager->presetEpoch != epoch || presetManager->presetReportsFromUnit != reports)
            {
                closePresetList();
                dialogLayer().alert(uiText(4), staleAnswerMessage, DialogLayer::Shown::asynchronously);
                return;
            }
            presetManager->start(SavePresetArgs{index});
            presetManager->start(ChangePresetArgs{index});
            closePresetList();
        },
        DialogLayer::Shown::modally);
}

bool Kr5CommandTarget::sendToEditBuffer(const juce::MemoryBlock& preset, bool keepOpen)
{
    if (presetManager == nullptr || preset.getSize() == 0)
        return false;
    return presetManager->start(PastePresetArgs{preset, keepOpen});
}

void Kr5CommandTarget::offerBankPreset(uint16_t index, bool keepOpen)
{
    if (index >= bankPresets.size())
        return;
    sendToEditBuffer(*bankPresets[index], keepOpen);
    if (! keepOpen)
        closePresetList();
}

void Kr5CommandTarget::setBlockBypass(int32_t mode, bool allScenes)
{
    if (presetManager == nullptr || grid == nullptr)
        return;
    const uint16_t block = grid->getSelectedBlockId();
    if (! isBlockIdValid(block))
        return;

    const int32_t bypassParam = findParamOfType(BypassModeParamTable, lookupBlockType(block));
    if (bypassParam >= 0 && effectManager != nullptr)
    {
        const int16_t slotParam =
            getBypassModeParamId(block, (int16_t) bypassParam) ? (int16_t) 255 : (int16_t) bypassParam;
        for (auto* slot : effectManager->modifierSlots)
            if (slot->blockId == (int16_t) block && slot->paramId == slotParam && slot->entries[0].value != 0)
            {
                dialogLayer().alert(uiText(0), uiText(1), DialogLayer::Shown::asynchronously);
                return;
            }
    }

    uint16_t value = 1;
    if (mode == 1)
        value = 0;
    else if (mode != 0)
        value = presetManager->isEffectEngaged(block, nullptr) ? 1 : 0;

    if (! allScenes)
    {
        presetManager->start(BypassBlockArgs{block, value});
        return;
    }
    presetManager->start(SceneBlockBypassArgs{block, value});
}

void Kr5CommandTarget::showPresetList(bool saveToNewNumber)
{
    const auto title = saveToNewNumber ? uiText(76) : uiText(75) + " : " + uiText(17);
    if (content != nullptr && content->isAnyOverlayVisible())
        content->closeAllOverlays();

    int16_t current = 0, scene = 0;
    juce::StringArray names;
    if (presetManager != nullptr)
    {
        presetManager->getPresetNumber(current, scene);
        presetManager->getPresetNameList(names);
    }

    while (names.size() < numPresetLocations)
        names.add({});
    juce::OwnedArray<PresetListEntry> entries;
    buildPresetLocationEntries(
        names, controlUnit != nullptr ? controlUnit->getStripeColour() : juce::Colour(0xFFD3D3D3), entries);
    juce::Array<const PresetListEntry*> view;
    for (int i = 0; i < juce::jmin(entries.size(), (int) numPresetLocations); ++i)
        view.add(entries[i]);

    if (presetList == nullptr)
        return;
    presetList->setListTitle(title);
    presetList->getListControl().setLayout(QvsScrollableListCtrl::fixedRows, 24);
    presetList->open(presetListCallbacks(), view, current,
                     saveToNewNumber ? PresetListContent::chooseTarget : PresetListContent::choose, true, {});
}

void Kr5CommandTarget::buildPresetLocationEntries(const juce::StringArray& names, juce::Colour bandColour,
                                                  juce::OwnedArray<PresetListEntry>& out)
{
    juce::StringArray numbers;
    buildPresetLocationNames({}, "  ", numbers);
    for (int i = 0; i < names.size(); ++i)
    {
        auto* e = out.add(new PresetListEntry());
        e->numberText = numbers[i];
        e->nameText = names[i].trim();
        e->index = i;
        e->bandFlag = (i / 8) % 2 == 0;
        e->bandColour = bandColour;
    }
}

bool Kr5CommandTarget::isFileModelAccepted(int unitModel, int fileModel)
{
    return isPresetModelAccepted(unitModel, fileModel);
}

Kr5CommandTarget::LoadResult Kr5CommandTarget::loadSysExFile(const juce::File& file, bool rememberFolder)
{
    if (presetManager == nullptr)
        return LoadResult::refused;
    if (rememberFolder && configuration != nullptr)
        configuration->mruDirImport = file.getParentDirectory().getFullPathName();

    juce::MemoryBlock data;
    // A refusal stands whatever its text: a missing text table must not let
    // a broken file through.
    bool refused = false;
    juce::String problem;
    const auto refuse = [&](const juce::String& text)
    {
        refused = true;
        problem = text.isNotEmpty() ? text : "This file cannot be loaded: " + file.getFullPathName();
    };
    const auto read = UserFileReading::readWhole(file, maxSysExBankFileBytes, data);
    if (read.outcome == UserFileReading::Outcome::notRegular || read.outcome == UserFileReading::Outcome::tooLarge)
        refuse(read.reason);
    else if (! read.ok())
        refuse("Unable to locate file: " + file.getFullPathName());
    else if (data.getSize() == 0)
        refuse(uiText(26));

    const int fileModel = sysExFileModel(data);
    if (! refused)
    {
        switch (classifySysExFile(static_cast<const uint8_t*>(data.getData()), data.getSize()))
        {
        case SysExFileKind::Cab:
        case SysExFileKind::Cabs:
            refuse(uiText(24));
            break;
        case SysExFileKind::SystemData:
            refuse(uiText(23));
            break;
        case SysExFileKind::Preset:
        case SysExFileKind::Presets:
            if (! isFileModelAccepted(currentModelId.load(), fileModel))
                refuse(uiText(27).replace("<QVSMODEL>", lookupCodeText(DeviceModelNames, fileModel)));
            break;
        default:
            refuse(uiText(58));
            break;
        }
    }
    if (refused)
    {
        dialogLayer().alert("KR5-Edit", problem, DialogLayer::Shown::asynchronously);
        bankPresets.clear();
        return LoadResult::refused;
    }

    SysExBankFile bank;
    splitSysExBankFile(data, fileModel, configuration != nullptr ? configuration->displayOffset : 0, bank);
    bankPresets.swapWith(bank.presets);

    if (bankPresets.size() == 1)
    {
        const auto& preset = *bankPresets.getFirst();
        LoadResult result = LoadResult::loaded;
        if (preset.getSize() != 0 && ! sendToEditBuffer(preset, false))
        {
            dialogLayer().alert("KR5-Edit", busyMessage, DialogLayer::Shown::asynchronously);
            result = LoadResult::busy;
        }
        bankPresets.clear();
        return result;
    }

    if (presetList == nullptr)
    {
        bankPresets.clear();
        return LoadResult::loaded;
    }
    presetList->setListTitle(uiText(16));
    presetList->getListControl().setLayout(QvsScrollableListCtrl::fixedRows, 24);
    presetList->openWithNames(presetListCallbacks(), bank.numbers, bank.names, 0, {},
                              PresetListContent::chooseFileEntry, false, {});
    return LoadResult::loaded;
}
