#include "app/PresetCommandTarget.h"

#include "app/SysExBankFile.h"
#include "dialogs/PresetListContent.h"
#include "editor/ControlUnitContent.h"
#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CodeTextTable.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFileKind.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/UserFileReading.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"
#include "ui/OverlayHost.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"

namespace
{
constexpr int16_t tempoToUseParam = 33;
constexpr const char* noPresetNumber = "Unable to fetch the current preset number.";
const char* const staleAnswerMessage =
    "The unit changed to another preset while the question was open.\nNothing was saved.";
const char* const busyMessage = "Unable to import.\nThe unit is busy receiving a preset. Please try again in a moment.";

// Preset locations by model and firmware; 0 for a model without navigation.
int presetLocationCount(const FirmwareInfo& f)
{
    struct Locations
    {
        int model, count;
    };
    static const Locations byModel[] = {
        {kr5ModelId, 128}, {kr5MkIIModelId, 128}, {3, 384}, {8, 512}, {16, 512}, {17, 512}, {18, 512}, {6, 512},
        {7, 512}};
    // Models 6 and 7 grew to 768 locations with firmware 15.04.
    if ((f.model == 6 || f.model == 7) && (f.major > 15 || (f.major == 15 && f.minor >= 4)))
        return 768;
    for (const auto& l : byModel)
        if (l.model == f.model)
            return l.count;
    return 0;
}

// A first frame cut short has lost part of its word count: the unit would be
// told a size the frames after it do not have. A longer one still holds every
// field and is replaced whole on the way.
bool holdsWholePatchStart(const juce::MemoryBlock& preset)
{
    const auto first = firstFrameOf(preset);
    if (functionOf(first) != SYSEX_PATCH_START)
        return true;
    juce::MidiMessage standard;
    return buildPatchStartMessage(standard, PatchHeader{}) && first.getRawDataSize() >= standard.getRawDataSize();
}
} // namespace

PresetCommandTarget::PresetCommandTarget() : TableCommandTarget("preset", makeRows(*this)) {}

void PresetCommandTarget::setServices(const EditorServices& s)
{
    presetManager = s.presetManager;
    configuration = s.config;
    effectManager = s.effects;
    uiTexts = s.texts;
}

void PresetCommandTarget::attach(const CommandPanes& p)
{
    overlays = p.overlays;
    controlUnit = p.controlUnit;
    presetList = p.presetList;
}

juce::String PresetCommandTarget::uiText(int32_t id) const
{
    return uiTextOf(uiTexts, id);
}

// Built while the base is made: the rows reach the target only when asked.
// The services may come after the rows: every action reads them when it runs.
std::vector<CommandRow> PresetCommandTarget::makeRows(PresetCommandTarget& self)
{
    auto* t = &self;
    const auto start = [t](RequestId request)
    {
        return [t, request](auto)
        {
            if (t->presetManager != nullptr)
                t->presetManager->start(request);
        };
    };
    const auto* menu = PresetMenuTable;

    std::vector<CommandRow> rows = {
        CommandRow::fromMenu(CommandId::clearPreset, menu).does([t](auto) { t->clearPreset(); }),
        CommandRow::fromMenu(CommandId::initializePreset, menu).does(start(requestInitializePreset)),
        CommandRow::fromMenu(CommandId::refreshPreset, menu)
            .does(
                [t](auto)
                {
                    if (t->presetManager != nullptr)
                        t->presetManager->startLoadPreset();
                }),
        CommandRow::fromMenu(CommandId::revertPreset, menu).does([t](auto) { t->startAtCurrentPreset(false); }),
        CommandRow::fromMenu(CommandId::savePreset, menu).does([t](auto) { t->startAtCurrentPreset(true); }),
        CommandRow::fromMenu(CommandId::saveToNewPresetNumber, menu).does([t](auto) { t->showPresetList(true); }),
        CommandRow::fromMenu(CommandId::saveSnapshot, menu).does(start(requestFileSnapshot)),
        CommandRow::fromMenu(CommandId::saveAsLibraryBlocks, menu).does([t](auto) { t->saveAsLibraryBlocks(); }),
        CommandRow::fromMenu(CommandId::importPreset, menu).does([t](auto) { t->importPreset(false); }),
        CommandRow::fromMenu(CommandId::exportPreset, menu).does(start(requestFileExport)),
        CommandRow::fromMenu(CommandId::newFromTemplate, menu).does([t](auto) { t->importPreset(true); }),
        CommandRow::fromMenu(CommandId::saveAsTemplate, menu).does(start(requestFileExportToTemplates)),
    };
    for (const auto id : {CommandId::usePresetTempo, CommandId::useGlobalTempo})
        rows.push_back(CommandRow::fromMenu(id, TempoMenuTable)
                           .tickedWhen(
                               [t, id]
                               {
                                   if (t->presetManager == nullptr)
                                       return false;
                                   return id == CommandId::useGlobalTempo ? t->presetManager->tempoToUse == 1
                                                                          : t->presetManager->tempoToUse != 1;
                               })
                           .does(
                               [t, id](auto)
                               {
                                   if (t->presetManager != nullptr)
                                       t->presetManager->start(
                                           SetTempoToUseArgs{(uint16_t) controllersBlockId, (int16_t) tempoToUseParam,
                                                             (uint16_t) (id == CommandId::useGlobalTempo ? 1 : 0)});
                               }));
    rows.push_back(CommandRow::named(CommandId::renamePreset, "Rename Preset", "Click to rename preset")
                       .does([t](auto) { t->openReadoutEditor("presetName"); }));
    rows.push_back(
        CommandRow::named(CommandId::showPresetList, "Show Preset List").does([t](auto) { t->showPresetList(false); }));
    rows.push_back(CommandRow::named(CommandId::goToPreset, "Go To Preset", "Go To Preset", "Preset Navigation")
                       .does([t](auto) { t->openReadoutEditor("presetNumber"); }));
    rows.push_back(CommandRow::named(CommandId::nextPreset, "Next Preset", "Next Preset", "Preset Navigation")
                       .does([t](auto) { t->changePresetRelative(true); }));
    rows.push_back(
        CommandRow::named(CommandId::previousPreset, "Previous Preset", "Previous Preset", "Preset Navigation")
            .does([t](auto) { t->changePresetRelative(false); }));
    for (int scene = 0; scene < CommandId::sceneCount; ++scene)
    {
        auto row = CommandRow::named(CommandId::selectSceneCommand(scene), "Change Scene");
        row.description = "Select Scene " + juce::String(scene + 1);
        rows.push_back(std::move(row).does(
            [t, scene](auto)
            {
                if (t->presetManager != nullptr)
                    t->presetManager->restart(ChangeSceneArgs{(int16_t) scene});
            }));
    }
    return rows;
}

void PresetCommandTarget::closePresetList()
{
    if (presetList != nullptr)
        presetList->close();
    bankPresets.clear();
}

OverlayCallbacks PresetCommandTarget::presetListCallbacks()
{
    OverlayCallbacks c;
    c.chosen = [this](int index, bool staysOpen)
    { handlePresetListResult(PresetListContent::chosen, (uint16_t) index, staysOpen); };
    c.closed = [this] { handlePresetListResult(PresetListContent::closed, 0, false); };
    return c;
}

void PresetCommandTarget::handlePresetListResult(int32_t state, uint16_t index, bool keepOpen)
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

void PresetCommandTarget::confirmSaveToNewNumber(uint16_t index)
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

bool PresetCommandTarget::sendToEditBuffer(const juce::MemoryBlock& preset, bool keepOpen)
{
    if (presetManager == nullptr || preset.getSize() == 0)
        return false;
    return presetManager->start(PastePresetArgs{preset, keepOpen});
}

void PresetCommandTarget::offerBankPreset(uint16_t index, bool keepOpen)
{
    if (index >= bankPresets.size())
        return;
    sendToEditBuffer(*bankPresets[index], keepOpen);
    if (! keepOpen)
        closePresetList();
}

void PresetCommandTarget::showPresetList(bool saveToNewNumber)
{
    const auto title = saveToNewNumber ? uiText(76) : uiText(75) + " : " + uiText(17);
    if (overlays != nullptr && overlays->isAnyBlockingShowing())
        overlays->closeAll();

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

void PresetCommandTarget::buildPresetLocationEntries(const juce::StringArray& names, juce::Colour bandColour,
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

bool PresetCommandTarget::isFileModelAccepted(int unitModel, int fileModel)
{
    return isPresetModelAccepted(unitModel, fileModel);
}

PresetCommandTarget::LoadResult PresetCommandTarget::loadSysExFile(const juce::File& file, bool rememberFolder)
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
        const auto kind = classifySysExFile(static_cast<const uint8_t*>(data.getData()), data.getSize());
        switch (kind)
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
            else if (kind == SysExFileKind::Preset && ! holdsWholePatchStart(data))
                refuse(uiText(26));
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

void PresetCommandTarget::importPreset(bool fromTemplates)
{
    juce::String folder;
    if (configuration != nullptr)
        folder = fromTemplates ? configuration->templatesDir : configuration->mruDirImport;
    GlobalConfiguration::ensureFolder(folder);
    const auto title =
        fromTemplates ? uiTextOf(uiTexts, 21, "New from Template") : uiTextOf(uiTexts, 20, "Import Preset");
    dialogLayer().chooseFileToOpen(title, juce::File(folder), "*.syx",
                                   [this, fromTemplates](const juce::File& file)
                                   {
                                       if (file != juce::File())
                                           loadSysExFile(file, ! fromTemplates);
                                   });
}

void PresetCommandTarget::clearPreset()
{
    if (presetManager == nullptr || ! presetManager->start(requestClearPreset))
        return;
    if (effectManager == nullptr)
        return;
    effectManager->invalidateValueStores();
    effectManager->resetModifiers();
    effectManager->sceneStates.clear();
}

void PresetCommandTarget::saveAsLibraryBlocks()
{
    if (presetManager == nullptr)
        return;
    const auto name =
        ByteReader(presetManager->presetName, PresetNameEntry::nameSize).latin1Text(0, PresetNameEntry::nameSize);
    if (name.trim().isNotEmpty())
        presetManager->start(BlockLibraryQueryArgs{0});
    else
        dialogLayer().alert("Block Library", "You must enter a valid preset name to run this command.",
                            DialogLayer::Shown::modally);
}

void PresetCommandTarget::startAtCurrentPreset(bool save)
{
    if (presetManager == nullptr)
        return;
    // The name being typed is not saved half-way.
    if (auto* name = findReadout("presetName"))
        if (save && name->isEditorOpen())
            return;
    int32_t bank = 0, program = 0;
    if (! presetManager->getBankAndProgram(bank, program))
    {
        dialogLayer().alert(noPresetNumber, {}, DialogLayer::Shown::asynchronously);
        return;
    }
    const int32_t location = bank * 128 + program;
    if (save)
        presetManager->start(SavePresetArgs{location});
    else
        presetManager->start(RecallPresetArgs{location});
}

void PresetCommandTarget::changePresetRelative(bool next)
{
    if (presetManager == nullptr || presetManager->firmwareKnown == 0)
        return;
    const int count = presetLocationCount(presetManager->firmware);
    int16_t number = 0, scene = 0;
    if (count == 0 || ! presetManager->getPresetNumber(number, scene))
        return;
    int32_t target = next ? number + 1 : number - 1;
    if (target >= count)
        target = 0;
    if (number == 0 && ! next)
        target = count - 1;
    presetManager->start(ChangePresetArgs{target});
}

MorvikFxReadout* PresetCommandTarget::findReadout(const char* readoutName) const
{
    if (controlUnit == nullptr)
        return nullptr;
    for (auto* child : controlUnit->getChildren())
        if (child->getName() == readoutName)
            if (auto* readout = dynamic_cast<MorvikFxReadout*>(child))
                return readout;
    return nullptr;
}

void PresetCommandTarget::openReadoutEditor(const char* readoutName)
{
    if (overlays != nullptr && overlays->isAnyBlockingShowing())
        return;
    if (auto* readout = findReadout(readoutName))
        readout->showEditor();
}
