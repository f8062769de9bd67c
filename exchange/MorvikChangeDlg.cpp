#include "exchange/MorvikChangeDlg.h"

#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/CabIrSysEx.h"
#include "midi/PresetLocationNames.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFileKind.h"
#include "midi/TextUtils.h"
#include "requests/PresetManager.h"
#include "ui/DialogLayer.h"
#include "ui/Overlay.h"
#include "widgets/QvsScrollableListCtrl.h"

namespace
{
const char* const boxTitle = "Morvik-Change";
constexpr uint16_t cab1Block = 108;
constexpr uint16_t cab2Block = 109;
constexpr int model8PresetCount = 512;

// How the preset list numbers its rows for a model: counted from the display
// offset, by location name (A1 .. P8), as bank-preset pairs, or not at all.
enum class Numbering
{
    none,
    counted,
    locations,
    banksOfEight
};

Numbering numberingOf(int model)
{
    if (isKr5Model(model))
        return Numbering::locations;
    if (model == 3 || model == 6 || model == 7)
        return Numbering::counted;
    if (model == 8)
        return Numbering::banksOfEight;
    return Numbering::none;
}
} // namespace

MorvikChangeDlg::MorvikChangeDlg()
{
    MorvikChange::resetSearch(true);
    resetSearch(true);
    MorvikChange::setActive(false);
}

MorvikChangeDlg::~MorvikChangeDlg()
{
    releaseHold();
    if (presetManager != nullptr && listening)
        presetManager->removeRequestEventListener(this);
    easySetupDlg.reset();
    slotChooserComponent.reset();
}

void MorvikChangeDlg::setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays)
{
    if (presetManager != nullptr && listening)
        presetManager->removeRequestEventListener(this);
    releaseHold();
    presetManager = presets;
    if (presetManager != nullptr && listening)
        presetManager->addRequestEventListener(this);
    else
        listening = false;

    if (overlays.slotChooser != nullptr)
    {
        slotChooserComponent = std::move(overlays.slotChooser);
        slotChooser = dynamic_cast<Overlay*>(slotChooserComponent.get());
        addChildComponent(*slotChooserComponent);
    }
    if (overlays.easySetup != nullptr)
    {
        easySetupDlg = std::move(overlays.easySetup);
        addChildComponent(easySetupDlg->getComponent());
        juce::Component::SafePointer<MorvikChangeDlg> self(this);
        easySetupDlg->setStateCallback(
            [self](CabSetupPanel::State state)
            {
                if (self != nullptr)
                    self->handleEasySetupResult(state);
            });
    }
}

//==============================================================================
// The view's hooks.

void MorvikChangeDlg::close()
{
    if (slotChooserComponent != nullptr && slotChooserComponent->isVisible() && slotChooser != nullptr)
        slotChooser->closeOverlay();
    if (easySetupDlg != nullptr && easySetupDlg->getComponent().isVisible())
        easySetupDlg->close(false);
    const bool pending = isTransferPending();
    MorvikChange::close();
    resetSearch(false);
    // A save or audition the unit is already running goes on without the
    // window and is heard to its end, so the editor and the lists follow it.
    if (! isRunningOnUnit())
    {
        presetSavePending = presetAuditionPending = false;
        pasteRun = saveRun = 0;
        releaseHold();
    }
    if (pending)
        setControlsEnabled(true);
}

bool MorvikChangeDlg::isRunningOnUnit() const
{
    return presetManager != nullptr && (presetSavePending || presetAuditionPending);
}

void MorvikChangeDlg::listenWhileNeeded()
{
    const bool wanted = presetManager != nullptr && (active || isRunningOnUnit());
    if (presetManager != nullptr && wanted != listening)
    {
        if (wanted)
            presetManager->addRequestEventListener(this);
        else
            presetManager->removeRequestEventListener(this);
    }
    listening = wanted;
}

void MorvikChangeDlg::resetSearch(bool all)
{
    showEasySetup = true;
    cabAuditionPending = presetNamesPending = false;
    cabSavePending = cabImportPending = false;
    if (all)
    {
        presetSavePending = presetAuditionPending = false;
        pasteRun = saveRun = 0;
        queriedCabBlock = 0;
    }
}

void MorvikChangeDlg::setActive(bool activate)
{
    active = activate;
    listenWhileNeeded();
    MorvikChange::setActive(activate);
}

bool MorvikChangeDlg::isTransferPending() const
{
    return cabAuditionPending || presetNamesPending || presetSavePending || cabSavePending || presetAuditionPending ||
           cabImportPending;
}

void MorvikChangeDlg::clearTransferFlags()
{
    const bool pending = isTransferPending();
    cabAuditionPending = presetNamesPending = presetSavePending = cabSavePending = presetAuditionPending =
        cabImportPending = false;
    pasteRun = saveRun = 0;
    releaseHold();
    if (pending)
        endTransfer();
}

int MorvikChangeDlg::unitModel() const
{
    return presetManager != nullptr ? (int) presetManager->firmware.model : (int) firmwareInfo.model;
}

void MorvikChangeDlg::say(const juce::String& message)
{
    dialogLayer().alert(boxTitle, message, DialogLayer::Shown::asynchronously);
}

void MorvikChangeDlg::endTransfer()
{
    setControlsEnabled(true);
}

void MorvikChangeDlg::releaseHold()
{
    if (suppressionHeld && presetManager != nullptr)
        presetManager->releaseSuppression(this);
    suppressionHeld = false;
}

juce::String MorvikChangeDlg::checkPresetForUnit(const juce::MemoryBlock& data, int model)
{
    if (data.isEmpty())
        return "The download holds no preset, so nothing was sent to the unit.";
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    if (classifySysExFile(bytes, data.getSize()) != SysExFileKind::Preset)
        return "The download is not one preset, so nothing was sent to the unit.";
    const int fileModel = bytes[4];
    if (fileModel != model && ! (isKr5Model(fileModel) && isKr5Model(model)))
        return "The download is a preset of another model than the connected unit, so nothing was sent to it.";
    PresetTranslator check;
    if (! check.readSysEx(data, (uint8_t) fileModel))
        return "The download is no preset the unit can take (" + check.getErrorText() + "), so nothing was sent to it.";
    return {};
}

bool MorvikChangeDlg::refuseCabTransfer(bool userAsked)
{
    if (! isKr5Model(unitModel()))
        return false;
    if (userAsked)
        say("Cabinets can be saved to disk, but this version cannot send them to the unit.");
    return true;
}

//==============================================================================
// Presets.

void MorvikChangeDlg::auditionPreset(juce::MemoryBlock& data, bool audition)
{
    if (presetManager == nullptr)
        return endTransfer();
    if (const auto why = checkPresetForUnit(data, unitModel()); why.isNotEmpty())
    {
        say(why);
        return endTransfer();
    }

    if (! audition)
    {
        presetData = data;
        holdControlsForDevice();
        bool namesKnown = presetManager->presetNames.size() > 0;
        for (const auto& entry : presetManager->presetNames)
            if (entry.high == PresetNameEntry::unknown || entry.low == PresetNameEntry::unknown)
                namesKnown = false;
        if (namesKnown)
            return choosePresetSlot();
        presetNamesPending = true;
        // A refresh already running reads the same names: its end goes on.
        presetManager->startRefreshPresetNames();
        return;
    }

    presetAuditionPending = true;
    PastePresetArgs args;
    args.image = data;
    if (presetManager->startPastePreset(args))
        pasteRun = presetManager->getRunToken(requestPastePreset);
    else
    {
        presetAuditionPending = false;
        say("The unit is busy with another preset; nothing was sent. Try again in a moment.");
        endTransfer();
    }
    showEasySetup = true;
    easySetupDontShow = true;
}

void MorvikChangeDlg::choosePresetSlot()
{
    if (presetManager == nullptr)
        return;
    juce::StringArray numbers, names;
    presetManager->getPresetNameList(names);
    switch (numberingOf(unitModel()))
    {
    case Numbering::counted:
        appendNumberedNames(displayOffset, names.size(), {}, "  ", numbers);
        break;
    case Numbering::locations:
        buildPresetLocationNames({}, "  ", numbers);
        break;
    case Numbering::banksOfEight:
        for (int n = 0; n < model8PresetCount; ++n)
            numbers.add(juce::String(n / 8 + 1) + "-" + juce::String(n % 8 + 1) + "  ");
        break;
    case Numbering::none:
        break;
    }
    int16_t number = 0, scene = 0;
    if (! presetManager->getPresetNumber(number, scene) || number < 0)
        number = 0;
    choosingCabSlot = false;
    openSlotChooser("Choose Preset", numbers, names, number, true);
}

void MorvikChangeDlg::openSlotChooser(const juce::String& title, const juce::StringArray& numbers,
                                      const juce::StringArray& names, int current, bool bankFilters)
{
    if (slotChooser == nullptr)
    {
        // Nothing to choose with: the save cannot go on.
        endTransfer();
        return;
    }
    ListOpening opening;
    opening.title = title;
    for (int i = 0; i < names.size(); ++i)
    {
        PresetListEntry e;
        e.numberText = numbers[i];
        e.nameText = names[i].trim();
        e.index = i;
        opening.entries.add(e);
    }
    opening.currentIndex = current;
    opening.mode = ListOpening::chooseTarget;
    opening.showBankFilters = bankFilters;
    opening.rowLayout = QvsScrollableListCtrl::fillHeight;
    juce::Component::SafePointer<MorvikChangeDlg> self(this);
    slotChooser->callbacks = {};
    slotChooser->callbacks.chosen = [self](int index, bool)
    {
        if (self != nullptr)
            self->handleSlotChooserResult(index);
    };
    slotChooser->callbacks.closed = [self]
    {
        if (self != nullptr)
            self->handleSlotChooserResult(-1);
    };
    slotChooserComponent->setBounds(slotChooserComponent->getBounds().withPosition(0, 0));
    slotChooserComponent->toFront(false);
    slotChooser->openOverlay(opening);
}

void MorvikChangeDlg::handleSlotChooserResult(int chosen)
{
    if (slotChooser != nullptr)
        slotChooser->closeOverlay();
    if (chosen < 0)
    {
        endTransfer();
        return;
    }
    // By what the list was opened for: the data of the other kind must never
    // reach a slot.
    if (! choosingCabSlot)
        startPresetSave(chosen);
    else if (! importCab(cabSlotAsGiven, chosen))
        endTransfer();
}

void MorvikChangeDlg::startPresetSave(int location)
{
    if (presetManager == nullptr)
        return endTransfer();
    presetSavePending = true;
    presetManager->holdSuppression(this);
    suppressionHeld = true;
    saveRun = presetManager->startManagePreset(location, &presetData, nullptr);
    if (saveRun != 0)
        return;
    presetSavePending = false;
    releaseHold();
    say("The unit is busy saving another preset; nothing was saved. Try again when it is done.");
    endTransfer();
}

void MorvikChangeDlg::presetSaveEnded(bool written)
{
    presetSavePending = false;
    saveRun = 0;
    releaseHold();
    if (written && presetManager != nullptr)
    {
        // The save recalled the location while preset changes were held
        // back, so the editor has not heard the unit's new number: ask for it
        // (its answer loads the preset), unless changes are still held.
        if (presetManager->suppressPresetChange || ! presetManager->startQueryCurrentPresetNumber())
            presetManager->startLoadPreset();
        // The location holds another preset now: lists of the unit's names
        // must not go on showing the one it replaced.
        presetManager->startRefreshPresetNames();
    }
    endTransfer();
}

//==============================================================================
// Cabs.

void MorvikChangeDlg::auditionCab(juce::MemoryBlock& data, bool audition, uint16_t scratchpad)
{
    cabData = data;
    cabScratchpad = scratchpad;
    if (presetManager == nullptr)
    {
        endTransfer();
        return;
    }
    if (! audition)
    {
        holdControlsForDevice();
        cabSavePending = true;
        presetManager->startRefreshCabNames();
        return;
    }
    if (! showEasySetup)
        return directImport();
    cabAuditionPending = true;
    // The answer reloads the current preset, whose end carries this on.
    presetManager->startQueryCurrentPresetNumber();
}

void MorvikChangeDlg::directImport()
{
    if (! importCab(cabSlotFromFirstUser, cabScratchpad))
    {
        cabAuditionPending = false;
        endTransfer();
    }
}

bool MorvikChangeDlg::importCab(int32_t mode, int32_t slot)
{
    if (presetManager == nullptr)
        return false;
    juce::MemoryBlock rebuilt;
    if (! rebuildCabIrSysEx(cabData, mode, slot, presetManager->firmware, presetManager->systemInfo, rebuilt))
    {
        say("The download is not one cabinet the unit can take, so nothing was sent to it.");
        return false;
    }
    cabImportPending = true;
    presetManager->startImportUserCab();
    return true;
}

void MorvikChangeDlg::chooseCabSlot()
{
    if (presetManager == nullptr)
        return;
    juce::StringArray numbers, names;
    for (const auto& entry : presetManager->userCabNames)
        names.add(ByteReader((const uint8_t*) entry.name, sizeof(entry.name)).latin1Text(0, (int) sizeof(entry.name)));
    appendNumberedNames(1, names.size(), "U", "  ", numbers);
    choosingCabSlot = true;
    openSlotChooser("Choose User Cab slot", numbers, names, 0, false);
}

void MorvikChangeDlg::handleEasySetupResult(CabSetupPanel::State state)
{
    if (state != CabSetupPanel::stateCancelled && state != CabSetupPanel::stateOk)
        return;
    easySetupDlg->getComponent().setAlwaysOnTop(false);
    if (state == CabSetupPanel::stateCancelled)
    {
        // Cancel ends the audition: a later preset load must not resume it.
        cabAuditionPending = false;
        endTransfer();
        return;
    }
    int32_t chosen[CabSetupFill::slotCount] = {};
    easySetupDlg->takeResult(easySetupDontShow, chosen);
    showEasySetup = ! easySetupDontShow;
    // No request sets the cab blocks to the chosen scratchpads; the audition
    // goes on the direct way and ends with the import.
    if (cabAuditionPending)
        directImport();
    else
        endTransfer();
}

void MorvikChangeDlg::openEasySetup()
{
    if (easySetupDlg == nullptr)
        return directImport();
    CabSetupFill fill;
    int16_t number = 0, scene = 0;
    if (! presetManager->getPresetNumber(number, scene) || number < 0)
        number = 0;
    fill.presetNumber = number + displayOffset;
    fill.presetName = ByteReader(presetManager->presetName, PresetNameEntry::nameSize)
                          .latin1Text(0, PresetNameEntry::nameSize)
                          .trimEnd();
    const uint16_t blocks[] = {cab1Block, cab2Block};
    for (int b = 0; b < 2; ++b)
    {
        int32_t cabs[2] = {-1, -1};
        presetManager->getCabTypeValues(blocks[b], cabs[0], cabs[1]);
        for (int side = 0; side < 2; ++side)
        {
            if (cabs[side] == -1)
                continue;
            juce::String numberText, name;
            presetManager->getCabName(cabs[side], numberText, name);
            fill.used[b * 2 + side] = true;
            fill.cabName[b * 2 + side] = numberText + ": " + name;
        }
    }
    fill.dontShowAgain = easySetupDontShow;
    auto& panel = easySetupDlg->getComponent();
    panel.setAlwaysOnTop(true);
    panel.toFront(true);
    easySetupDlg->setup(fill, systemInfo.words[3]);
}

void MorvikChangeDlg::currentPresetKnown()
{
    if (showEasySetup)
    {
        queriedCabBlock = (int16_t) cab1Block;
        presetManager->startQueryEffectAllParams(cab1Block, false);
    }
    else
        directImport();
}

//==============================================================================
// The request engine's events.

void MorvikChangeDlg::requestEvent(const RequestEvent& event)
{
    if (presetManager == nullptr)
        return;
    if (event.phase == RequestPhase::end)
        requestEnded(event);
    else if (event.phase == RequestPhase::stopped)
        requestStopped(event);
    // Closed, the window listened only for the end of what the unit ran.
    if (! active)
        listenWhileNeeded();
}

void MorvikChangeDlg::requestEnded(const RequestEvent& event)
{
    switch (event.request)
    {
    case requestRefreshPresetNames:
        if (presetNamesPending)
        {
            presetNamesPending = false;
            choosePresetSlot();
        }
        break;
    case requestQueryCurrentPresetNumber:
        // While another caller holds the suppression the answer reloads
        // nothing, and no preset load would carry the audition on.
        if (cabAuditionPending && queriedCabBlock == 0 && ! presetManager->isRequestActive(requestLoadPreset))
            currentPresetKnown();
        break;
    case requestLoadPreset:
        if (cabAuditionPending && queriedCabBlock == 0)
            currentPresetKnown();
        break;
    case requestPastePreset:
        if (presetAuditionPending && event.run != 0 && event.run == pasteRun)
        {
            presetAuditionPending = false;
            pasteRun = 0;
            endTransfer();
        }
        break;
    case requestQueryEffectAllParams:
        if (! cabAuditionPending)
            break;
        if (queriedCabBlock == (int16_t) cab1Block)
        {
            queriedCabBlock = (int16_t) cab2Block;
            presetManager->startQueryEffectAllParams(cab2Block, false);
        }
        else if (queriedCabBlock == (int16_t) cab2Block)
        {
            queriedCabBlock = 0;
            if (showEasySetup)
                openEasySetup();
            else
                directImport();
        }
        break;
    case requestSetMultipleParams:
        if (cabAuditionPending)
            directImport();
        break;
    case requestManagePreset:
        if (presetSavePending && event.run != 0 && event.run == saveRun)
            presetSaveEnded(true);
        break;
    case requestRefreshCabNames:
        if (cabSavePending)
        {
            cabSavePending = false;
            chooseCabSlot();
        }
        break;
    case requestImportUserCab:
        if (cabAuditionPending || cabImportPending)
        {
            cabAuditionPending = cabImportPending = false;
            endTransfer();
        }
        break;
    default:
        break;
    }
}

void MorvikChangeDlg::requestStopped(const RequestEvent& event)
{
    const bool all = event.request == anyRequest;
    bool ended = false;
    if (presetAuditionPending && (all || (event.request == requestPastePreset && event.run == pasteRun)))
    {
        presetAuditionPending = false;
        pasteRun = 0;
        ended = true;
    }
    if (presetSavePending && (all || (event.request == requestManagePreset && event.run == saveRun)))
    {
        presetSavePending = false;
        saveRun = 0;
        releaseHold();
        ended = true;
    }
    if (presetNamesPending && (all || event.request == requestRefreshPresetNames))
    {
        presetNamesPending = false;
        ended = true;
    }
    if (cabSavePending && (all || event.request == requestRefreshCabNames))
    {
        cabSavePending = false;
        ended = true;
    }
    const bool cabStep = event.request == requestQueryCurrentPresetNumber || event.request == requestImportUserCab ||
                         (event.request == requestQueryEffectAllParams && queriedCabBlock != 0);
    if (cabAuditionPending && (all || cabStep))
    {
        cabAuditionPending = false;
        queriedCabBlock = 0;
        ended = true;
    }
    if (cabImportPending && (all || event.request == requestImportUserCab))
    {
        cabImportPending = false;
        ended = true;
    }
    if (ended)
        endTransfer();
}
