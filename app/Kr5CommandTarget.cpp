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
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/MenuTables.h"

namespace
{
using MK = juce::ModifierKeys;
constexpr int32_t shift = MK::shiftModifier;
constexpr int32_t command = MK::commandModifier;
// Where command and ctrl are one key, a row naming both would land on the
// command+shift row of the same letter; its ctrl becomes alt there.
constexpr int32_t commandShiftCtrl =
    command | shift | (MK::commandModifier == MK::ctrlModifier ? MK::altModifier : MK::ctrlModifier);

const MenuItemRecord* const commandTables[] = {
    PresetMenuTable, BlockMenuTable,         ToolsMenuTable, SettingsMenuTable,  HelpMenuTable,   SceneMenuTable,
    XYMenuTable,     BlocksLibraryMenuTable, TempoMenuTable, SnapshotsMenuTable, BrowserMenuTable};

struct ExtraCommand
{
    int32_t id;
    const char* name;
    const char* description;
    const char* category;
};

const ExtraCommand extraCommands[] = {
    {1108, "Rename Preset", "Click to rename preset", ""},
    {1117, "Show Preset List", "", ""},
    {1122, "Go To Preset", "Go To Preset", "Preset Navigation"},
    {1123, "Next Preset", "Next Preset", "Preset Navigation"},
    {1124, "Previous Preset", "Previous Preset", "Preset Navigation"},
    {1218, "Next Page", "Next Page", "Page Navigation"},
    {1219, "Previous Page", "Previous Page", "Page Navigation"},
    {1500, "Move focus to Grid", "", ""},
    {2000, "Insert", "", ""},
    {2001, "Move", "", ""},
    {2002, "Insert", "", ""},
    {2003, "Load Snapshot", "", ""},
};

const char* const busyMessage = "Unable to import.\nThe unit is busy receiving a preset. Please try again in a moment.";

constexpr int32_t firstSceneCommand = 1109;
constexpr int32_t lastSceneCommand = 1116;

bool isFixedBlock(int32_t id)
{
    return id == 139 || id == 140 || id == 141 || id == 173;
}

bool isUnplaceableBlock(int32_t id)
{
    return id == 139 || id == 140 || id == 173;
}

// Polls and edits that leave the commands as they are while they run.
bool isQuietEvent(const RequestEvent& event)
{
    static const RequestSet quiet{requestQueryCurrentPresetNumber,
                                  requestSetParam,
                                  requestSetParamDirect,
                                  requestSetMultipleParams,
                                  requestQueryEffectGraph,
                                  requestQueryEffectGraphIndex,
                                  requestModifierIdQueryAll,
                                  requestModifierIdQueryValues,
                                  requestSetModifier,
                                  requestSetModifierDirect,
                                  requestGetTempo,
                                  requestQueryBlockStates,
                                  requestMuteOutputs,
                                  requestKr5SetLayout,
                                  requestKr5GetLayout,
                                  requestRefreshCabNames,
                                  requestImportUserCab};
    const bool ranOrRuns = event.phase == RequestPhase::begin || event.phase == RequestPhase::end;
    return event.phase == RequestPhase::none || (ranOrRuns && quiet.contains(event.request));
}

// The menu table that names a command's group.
const MenuItemRecord* tableOf(int32_t id)
{
    if ((id >= 1000 && id <= 1004) || (id >= 1100 && id <= 1102) || id == 1104 || id == 1105 || id == 1118 ||
        id == 1119)
        return PresetMenuTable;
    if ((id >= 1200 && id <= 1208) || (id >= 1214 && id <= 1217))
        return BlockMenuTable;
    if ((id >= 1300 && id <= 1302) || id == 1304 || id == 1310 || id == 1316)
        return ToolsMenuTable;
    if ((id >= 1400 && id <= 1402) || id == 1404 || id == 1405)
        return SettingsMenuTable;
    if (id >= 2300 && id <= 2302)
        return HelpMenuTable;
    if (id >= 1600 && id <= 1611)
        return SceneMenuTable;
    if (id >= 1700 && id <= 1704)
        return BlocksLibraryMenuTable;
    if (id >= 1800 && id <= 1806)
        return XYMenuTable;
    if (id == 1120 || id == 1121)
        return TempoMenuTable;
    if (id == 1900 || id == 1901)
        return SnapshotsMenuTable;
    return BrowserMenuTable;
}
} // namespace

// The default keys, in the order the framework tries them.
const KeyMappingRecord defaultKeyMappings[] = {
    {1000, 'S', commandShiftCtrl},
    {1001, 'I', commandShiftCtrl},
    {1002, 'X', commandShiftCtrl},
    {1100, juce::KeyPress::backspaceKey, command | shift},
    {1101, 'I', command | shift},
    {1104, juce::KeyPress::F5Key, 0},
    {1105, juce::KeyPress::F12Key, command | shift},
    {1108, juce::KeyPress::F2Key, 0},
    {1118, 'S', command},
    {1119, 'S', command | shift},
    {1109, '1', command},
    {1110, '2', command},
    {1111, '3', command},
    {1112, '4', command},
    {1113, '5', command},
    {1114, '6', command},
    {1115, '7', command},
    {1116, '8', command},
    {1117, 'P', 0},
    {1122, 'G', command},
    {1123, juce::KeyPress::pageUpKey, command},
    {1124, juce::KeyPress::pageDownKey, command},
    {1218, juce::KeyPress::pageDownKey, 0},
    {1219, juce::KeyPress::pageUpKey, 0},
    {1200, 'X', command},
    {1201, 'C', command},
    {1202, 'V', command},
    {1203, juce::KeyPress::backspaceKey, 0},
    {1208, 'I', command},
    {1205, 'D', command},
    {1206, ' ', 0},
    {1215, ' ', shift},
    {1214, ' ', command | shift},
    {1207, 'X', 0},
    {1700, 'B', command},
    {1301, 'T', command},
    {1302, 'M', command},
    {1400, 'P', command},
    {1402, 'W', shift},
    {1401, 'W', command | shift},
    {1404, juce::KeyPress::F8Key, 0},
    {1500, 'G', command | shift},
    {2209, ' ', 0},
    {2207, 'F', 0},
    {2208, 'U', 0},
    {2200, 'B', command},
    {0, 0, 0},
};

const KeyMappingRecord bankManagerKeyMappings[] = {
    {2105, 'X', command},
    {2103, 'C', command},
    {2104, 'V', command},
    {2101, juce::KeyPress::F2Key, 0},
    {2107, 'I', command},
    {2108, 'E', command},
    {2100, 'A', command},
    {2106, juce::KeyPress::returnKey, 0},
    {2109, 'Z', command},
    {2102, juce::KeyPress::backspaceKey, 0},
    {0, 0, 0},
};

JUCE_IMPLEMENT_SINGLETON(Kr5CommandTarget)

Kr5CommandTarget::Kr5CommandTarget()
    : Kr5CommandTarget(
          Services{MidiProcessing::getInstance(), Kr5GlobalConfiguration::getInstanceWithoutCreating(),
                   PresetManager::getInstanceWithoutCreating(), Kr5BlockLibraryManager::getInstanceWithoutCreating(),
                   UiTextTable::getInstanceWithoutCreating(), Kr5EffectManager::getInstanceWithoutCreating(),
                   SnapshotList::getInstanceWithoutCreating()})
{
    madeAsSingleton = true;
}

SnapshotList* Kr5CommandTarget::getSnapshotList() const
{
    // The application makes the list after the target.
    return snapshotList != nullptr || ! madeAsSingleton ? snapshotList : SnapshotList::getInstanceWithoutCreating();
}

Kr5CommandTarget::Kr5CommandTarget(const Services& s)
    : midiProcessing(s.midiProcessing), configuration(s.configuration), presetManager(s.presetManager),
      blockLibrary(s.blockLibrary), uiTexts(s.uiTexts), effectManager(s.effectManager), snapshotList(s.snapshotList)
{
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
        bankManager->callbacks.valueChanged = nullptr;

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

    if (bankManager != nullptr)
        bankManager->callbacks.valueChanged = [this](int viewState)
        {
            if (viewState == BankManagerListContent::viewCloseAndReload)
                openManagerAfterRefresh = true;
        };
}

void Kr5CommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (auto* table : commandTables)
        collectCommandIds(table, commands);
    for (const int32_t id : {2000, 2001, 2002, 2003, 1108, 1122, 1123, 1124, 1218, 1219, 1117, 1500})
        commands.add(id);
    for (int32_t id = firstSceneCommand; id <= lastSceneCommand; ++id)
        commands.add(id);
}

struct Kr5CommandTarget::State
{
    bool overlay = false;
    bool manageVisible = false;
    bool connected = true;
    bool paused = false;
    bool cellSelected = false;
    bool blockSelected = false;
    bool controllersTab = false;
    int32_t selectedBlock = 0;
    uint8_t model = 0;
    int32_t scene = 0;
};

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
        if (grid->tab == GridUnitContent::effectsTab && grid->getSelectedCell(row, column))
        {
            s.cellSelected = true;
            s.selectedBlock = grid->getSelectedBlockId();
        }
        s.controllersTab = grid->tab == GridUnitContent::controllersTab;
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

bool Kr5CommandTarget::hasBrowserSelection(int minimum, int maximum) const
{
    if (bankManager == nullptr)
        return false;
    const int selected = bankManager->getBrowserList().getNumSelectedCells();
    return selected >= minimum && selected <= maximum;
}

bool Kr5CommandTarget::isEnabled(int32_t id, const State& s) const
{
    if (! commandsEnabled)
        return id == pauseCommand;
    if (! s.connected)
        return id == 1316 || id == 1400 || id == 1401 || id == 1402 || id == 1900 || id == 2300 || id == 2301 ||
               id == 2302;
    if (s.paused)
        return id == 1401 || id == 1402 || id == pauseCommand;
    if (s.overlay)
    {
        if (id == 1300 || id == 1301 || id == 1302 || id == 1400 || id == 1401 || id == 1402 || id == pauseCommand)
            return true;
        return s.manageVisible && isBrowserCommand(id) && ownRule(id, s);
    }
    return ownRule(id, s);
}

bool Kr5CommandTarget::ownRule(int32_t id, const State& s) const
{
    const int32_t block = s.selectedBlock;
    switch (id)
    {
    case 1200:
    case 1203:
        return s.blockSelected && block != 1 && ! isFixedBlock(block);
    case 1201:
    case 1204:
    case 1208:
    case 1700:
        return s.blockSelected || s.controllersTab;
    case 1202:
    {
        if (presetManager == nullptr || presetManager->blockClipboard.block.getSize() == 0)
            return false;
        const int32_t held = presetManager->blockClipboard.blockId;
        if (held == 1 || isFixedBlock(held))
            return block == held || (s.controllersTab && held == 141);
        if (isUnplaceableBlock(block))
            return false;
        return s.cellSelected;
    }
    case 1205:
        return s.cellSelected && block != 1 && ! isFixedBlock(block);
    case 1206:
    case 1214:
    case 1215:
        return s.blockSelected && ! isFixedBlock(block);
    case 1207:
    case 1216:
    case 1217:
        return s.blockSelected && getBlockTypeInfo((uint16_t) block, s.model);
    case insertBlockCommand:
    case libraryInsertCommand:
        return s.cellSelected && ! isUnplaceableBlock(block);
    case 1601:
    case 1602:
        return presetManager != nullptr && presetManager->sceneClipboard.scene >= 0;
    case 1701:
    case 1702:
    case 1703:
    {
        if (effectEditor == nullptr)
            return false;
        if (effectEditor->libraryDropDown == nullptr)
            return false;
        juce::String entry;
        effectEditor->libraryDropDown->getSelectedText(entry);
        return entry.isNotEmpty();
    }
    case 1805:
    case 1806:
        return presetManager != nullptr && isSameBlockType((uint16_t) presetManager->xyBlockId, (uint16_t) block);
    case 1901:
    {
        auto* snapshots = getSnapshotList();
        return snapshots != nullptr && ! snapshots->entries.isEmpty();
    }
    case 2200:
    case 2201:
    case 2202:
    case 2204:
    case 2205:
    case 2206:
    case 2210:
    case 2211:
    case 2212:
    case 2216:
    case 2221:
    case 2222:
    case 2230:
        return s.manageVisible;
    case 2203:
    {
        if (! s.manageVisible)
            return false;
        auto* shown = bankManager->getBrowserList().getCurrentList();
        return shown != nullptr && ! shown->isEmpty();
    }
    case 2207:
    case 2208:
    case 2209:
    case 2215:
        return s.manageVisible && hasBrowserSelection(1, std::numeric_limits<int>::max());
    case 2224:
        return s.manageVisible && hasBrowserSelection(1, 1);
    default:
        break;
    }
    if (id >= 1603 && id <= 1610)
        return s.scene != id - 1603;
    return true;
}

bool Kr5CommandTarget::isTicked(int32_t id, const State& s) const
{
    switch (id)
    {
    case 1120:
        return presetManager != nullptr && presetManager->tempoToUse != 1;
    case 1121:
        return presetManager != nullptr && presetManager->tempoToUse == 1;
    case pauseCommand:
        return s.paused;
    case 2211:
        return s.manageVisible && bankManager->getBrowserList().showOnlyFavorites;
    case 2212:
        return s.manageVisible && bankManager->getBrowserList().autoAudition;
    default:
        return false;
    }
}

void Kr5CommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const int32_t id = (int32_t) commandID;

    // A request stopped on link loss, or a quiet one that timed out, ends
    // without the end code that would enable the commands again.
    if (! commandsEnabled && presetManager != nullptr && ! presetManager->hasBegunRequest())
        commandsEnabled = true;

    const auto state = gatherState();

    juce::String name, description, category;
    bool found = false;
    if (id >= firstSceneCommand && id <= lastSceneCommand)
    {
        name = "Change Scene";
        description = "Select Scene " + juce::String(id - firstSceneCommand + 1);
        found = true;
    }
    for (const auto& extra : extraCommands)
        if (! found && extra.id == id)
        {
            name = extra.name;
            description = extra.description;
            category = extra.category;
            found = true;
        }
    if (! found)
        found = lookupCommandInfo(tableOf(id), id, name, description, category);
    if (found)
        result.setInfo(name, description, category, 0);

    for (auto* row = defaultKeyMappings; row->commandId != 0; ++row)
        if (row->commandId == id)
        {
            result.addDefaultKeypress(row->keyCode, juce::ModifierKeys(row->modifiers));
            break;
        }

    result.setActive(isEnabled(id, state));
    result.setTicked(isTicked(id, state));
}

bool Kr5CommandTarget::perform(const InvocationInfo& info)
{
    // Bits 0-15 choose the command, bits 16-31 carry its argument.
    const auto word = (uint32_t) info.commandID;
    const auto id = (int32_t) (word & 0xFFFF);
    if (! performEditCommand(id, word) && ! performShellCommand(id, word))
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

void Kr5CommandTarget::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Nothing the target hears comes as a change message any more.
    juce::ignoreUnused(source);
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
        {
            mainWindow->quitState = MainAppWindow::signOffFinished;
            mainWindow->closeButtonPressed();
        }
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
            presetManager->startRequest(requestQueryCurrentPresetNumber);
        return;
    }
    if (state != PresetListContent::chosen)
        return;

    switch (presetList->getMode())
    {
    case PresetListContent::choose:
        if (presetManager != nullptr)
            if (auto* r = presetManager->startRequest(requestChangePreset))
            {
                r->presetHi = (uint8_t) ((index >> 7) & 0x7F);
                r->presetLo = (uint8_t) (index & 0x7F);
                if (keepOpen)
                {
                    r->waitForPresetNumber = true;
                    r->waitMs = 2000;
                }
                PresetStateMachine::resetPresetSummary(presetManager->sceneClipboard);
            }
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
    dialogLayer().confirm(
        uiText(4), message, uiText(6), uiText(7),
        [this, index](bool yes)
        {
            if (! yes || presetManager == nullptr)
                return;
            if (auto* save = presetManager->startRequest(requestSavePreset))
            {
                save->presetHi = (uint8_t) ((index >> 7) & 0x7F);
                save->presetLo = (uint8_t) (index & 0x7F);
            }
            if (auto* change = presetManager->startRequest(requestChangePreset))
            {
                change->presetHi = (uint8_t) ((index >> 7) & 0x7F);
                change->presetLo = (uint8_t) (index & 0x7F);
                PresetStateMachine::resetPresetSummary(presetManager->sceneClipboard);
            }
            closePresetList();
        },
        DialogLayer::Shown::modally);
}

bool Kr5CommandTarget::sendToEditBuffer(const juce::MemoryBlock& preset, bool keepOpen)
{
    if (presetManager == nullptr || preset.getSize() == 0)
        return false;
    auto* r = presetManager->startRequest(requestPastePreset);
    if (r == nullptr)
        return false;
    r->presetHi = 0x7F;
    r->presetLo = 0x7F;
    r->presetImage = preset;
    if (keepOpen)
    {
        r->waitForPresetNumber = true;
        r->waitMs = 2000;
    }
    return true;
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
    {
        bool engaged = false;
        presetManager->isEffectEngaged(block, &engaged);
        value = engaged ? 1 : 0;
    }

    if (! allScenes)
    {
        if (auto* r = presetManager->startRequest(requestBypassBlock))
        {
            r->blockId = (int16_t) block;
            r->value = value;
        }
        return;
    }
    int16_t number = 0, scene = 0;
    presetManager->getPresetNumber(number, scene);
    if (auto* r = presetManager->startRequest(requestSceneBlockBypass))
    {
        r->sceneSnapshot.returnScene = scene;
        r->scene = 0;
        r->loopCounter = 0;
        r->loopLimit = 8;
        r->blockId = (int16_t) block;
        r->value = value;
    }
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
    presetList->title = title;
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
    if (unitModel == fileModel)
        return true;
    struct Pair
    {
        int unit, file;
    };
    static const Pair pairs[] = {{5, 10},  {10, 5},  {6, 3},   {6, 7},   {7, 3},   {7, 6},
                                 {16, 17}, {16, 18}, {17, 16}, {17, 18}, {18, 16}, {18, 17}};
    for (const auto& p : pairs)
        if (p.unit == unitModel && p.file == fileModel)
            return true;
    return false;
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
    if (file.getSize() > maxSysExBankFileBytes)
        refuse(uiText(58));
    else if (! file.loadFileAsData(data))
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
    presetList->title = uiText(16);
    presetList->getListControl().setLayout(QvsScrollableListCtrl::fixedRows, 24);
    presetList->openWithNames(presetListCallbacks(), bank.numbers, bank.names, 0, {},
                              PresetListContent::chooseFileEntry, false, {});
    return LoadResult::loaded;
}
