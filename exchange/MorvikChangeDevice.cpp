/*
 * Carries downloaded presets and cabs to the connected unit as a state machine whose state is
 * step. A public call such as savePreset or auditionCab keeps the data, moves to a step and starts
 * an engine request; requestEvent passes the engine's ends and stops to advance, which chooses
 * what follows by the current step. The slot list and the easy setup panel report back through
 * callbacks into the same steps. Steps change through moveTo, which also pairs the hold on preset
 * changes with its release. Writing a preset to a location is left to LocationStore, whose result
 * arrives in presetSaveChecked.
 */
#include "exchange/MorvikChangeDevice.h"

#include "exchange/MorvikChange.h"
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
    // Such a model gets rows without numbers, and locationText falls back to counting from 1.
    return Numbering::none;
}

// Why a downloaded preset may not go to the unit; empty when it may.
juce::String checkPresetForUnit(const juce::MemoryBlock& data, int model)
{
    if (data.isEmpty())
        return "The download holds no preset, so nothing was sent to the unit.";
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    // This must come before bytes[4] is read: the code relies on data classified as one preset
    // being long enough to have a fifth byte.
    if (classifySysExFile(bytes, data.getSize()) != SysExFileKind::Preset)
        return "The download is not one preset, so nothing was sent to the unit.";
    const int fileModel = bytes[4];
    // A different model number is accepted only when both belong to the group isKr5Model
    // recognises.
    if (fileModel != model && ! (isKr5Model(fileModel) && isKr5Model(model)))
        return "The download is a preset of another model than the connected unit, so nothing was sent to it.";
    // A trial reading whose result is thrown away; just its success and its error text are used.
    // It reads with the file's own model, which may differ from the unit's within the group.
    PresetTranslator check;
    if (! check.readSysEx(data, (uint8_t) fileModel))
        return "The download is no preset the unit can take (" + check.getErrorText() + "), so nothing was sent to it.";
    return {};
}
} // namespace

MorvikChangeDevice::MorvikChangeDevice(MorvikChange& owner) : view(owner) {}

MorvikChangeDevice::~MorvikChangeDevice()
{
    // Going idle first cancels a running store and releases the hold on preset changes while the
    // engine pointer is still there to take the release.
    moveTo(Step::idle);
    if (presetManager != nullptr && listening)
        presetManager->removeRequestEventListener(this);
    easySetup.reset();
    slotChooserComponent.reset();
}

void MorvikChangeDevice::setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays)
{
    // What ran on the engine before cannot be followed on another.
    moveTo(Step::idle);
    // The listener leaves the old engine before the pointer changes. The listening flag stays set,
    // so the new engine gets the listener further down.
    if (presetManager != nullptr && listening)
        presetManager->removeRequestEventListener(this);
    presetManager = presets;
    mirror = presets != nullptr ? &presets->getMirrorView() : nullptr;
    // A store is tied to one engine, so it is replaced along with it. Without an engine there is
    // no store, which is why its users test for null.
    store.reset();
    if (presets != nullptr)
    {
        store = std::make_unique<LocationStore>(*presets);
        store->onEnded = [this](const LocationStore::Result& result) { presetSaveChecked(result); };
    }
    // With no engine the flag must fall to false, or listenWhileNeeded would later take the
    // listener for registered.
    if (presetManager != nullptr && listening)
        presetManager->addRequestEventListener(this);
    else
        listening = false;

    // An overlay not passed in leaves the earlier one in place.
    if (overlays.slotChooser != nullptr)
    {
        slotChooserComponent = std::move(overlays.slotChooser);
        // A second pointer to the component owned above, for its overlay calls. It is null when
        // the component is no Overlay, and openSlotChooser then ends the save.
        slotChooser = dynamic_cast<Overlay*>(slotChooserComponent.get());
        view.addChildComponent(*slotChooserComponent);
    }
    if (overlays.easySetup != nullptr)
    {
        easySetup = std::move(overlays.easySetup);
        view.addChildComponent(easySetup->getComponent());
        // The panel's callback holds a weak reference, so an answer that comes after this object
        // is gone does nothing.
        juce::WeakReference<MorvikChangeDevice> self(this);
        easySetup->setStateCallback(
            [self](CabSetupPanel::State state)
            {
                if (self != nullptr)
                    self->handleEasySetupResult(state);
            });
    }
}

//==============================================================================
// The state.

void MorvikChangeDevice::moveTo(Step next, uint32_t newRun)
{
    // The hold lasts until the location has been read back.
    if (step == Step::savingPreset && next != Step::savingPreset && presetManager != nullptr)
    {
        // This also runs when the store has just reported its result, because presetSaveChecked
        // leaves the step from inside onEnded. Cancel must therefore bear being called from there.
        if (store != nullptr)
            store->cancel();
        presetManager->releaseSuppression(this);
    }
    // Taken on entering the step and released on leaving it, so moving from savingPreset to itself
    // neither adds nor drops a hold.
    if (next == Step::savingPreset && step != Step::savingPreset && presetManager != nullptr)
        presetManager->holdSuppression(this);
    step = next;
    run = newRun;
}

bool MorvikChangeDevice::isTransferPending() const
{
    // The two list steps wait for the user and not for the unit, so a lost link leaves an open
    // list alone. An open easy setup panel does count as pending.
    return step != Step::idle && step != Step::choosingPresetSlot && step != Step::choosingCabSlot;
}

bool MorvikChangeDevice::isRunningOnUnit() const
{
    // These two steps outlive the window: viewClosed does not reset them, and listenWhileNeeded
    // keeps the listener until they end.
    return presetManager != nullptr && (step == Step::savingPreset || step == Step::pastingPreset);
}

void MorvikChangeDevice::stop()
{
    // The common way out of a transfer, for success and failure alike. It says nothing, so a
    // caller with something to tell the user calls say itself.
    moveTo(Step::idle);
    giveControlsBack();
}

void MorvikChangeDevice::giveControlsBack()
{
    view.setControlsEnabled(true);
}

bool MorvikChangeDevice::refuseWhileBusy()
{
    // Anything but idle refuses, an open slot list included. On true the user has been told and
    // the controls are back, so the caller just returns.
    if (step == Step::idle)
        return false;
    say("The unit is still busy with the last transfer; nothing was sent. Try again in a moment.");
    giveControlsBack();
    return true;
}

void MorvikChangeDevice::linkLost()
{
    if (isTransferPending())
        stop();
}

void MorvikChangeDevice::viewActive(bool activate)
{
    active = activate;
    listenWhileNeeded();
}

void MorvikChangeDevice::viewClosed()
{
    // Noted before anything below can reset the step, since it decides whether the controls must
    // be given back.
    const bool underway = step != Step::idle;
    if (slotChooserComponent != nullptr && slotChooserComponent->isVisible() && slotChooser != nullptr)
        slotChooser->closeOverlay();
    if (easySetup != nullptr && easySetup->getComponent().isVisible())
        easySetup->close(false);
    // A save or paste already running on the unit goes on to its end; the other steps are dropped.
    if (! isRunningOnUnit())
        moveTo(Step::idle);
    // Closing the window also undoes an earlier wish not to see the panel, so the next cab
    // audition shows it again.
    showEasySetup = true;
    // An open list closes without a word, so the controls it held come back
    // here as well.
    if (underway)
        giveControlsBack();
}

void MorvikChangeDevice::listenWhileNeeded()
{
    // Wanted while the window is active, or while the unit still runs something whose end must be
    // heard. Comparing with listening keeps the listener from being added or removed twice.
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

int MorvikChangeDevice::unitModel() const
{
    // Without an engine there is no mirror, so the model comes from the view's firmware
    // information.
    return mirror != nullptr ? (int) mirror->getFirmware().model : (int) view.getFirmwareInfo().model;
}

void MorvikChangeDevice::say(const juce::String& message)
{
    dialogLayer().alert(boxTitle, message, DialogLayer::Shown::asynchronously);
}

bool MorvikChangeDevice::refuseCabTransfer(bool userAsked)
{
    // True means refused. With userAsked false the refusal is silent.
    if (! isKr5Model(unitModel()))
        return false;
    if (userAsked)
        say("Cabinets can be saved to disk, but this version cannot send them to the unit.");
    return true;
}

//==============================================================================
// Presets.

bool MorvikChangeDevice::takesPreset(const juce::MemoryBlock& data)
{
    // The checks go from engine to busy state to data. Each refusal gives the controls back, and
    // on true nothing has been changed yet. A missing engine is the one case refused without a
    // message.
    if (presetManager == nullptr)
    {
        giveControlsBack();
        return false;
    }
    if (refuseWhileBusy())
        return false;
    if (const auto why = checkPresetForUnit(data, unitModel()); why.isNotEmpty())
    {
        say(why);
        giveControlsBack();
        return false;
    }
    return true;
}

void MorvikChangeDevice::auditionPreset(juce::MemoryBlock& data)
{
    if (! takesPreset(data))
        return;
    PastePresetArgs args;
    args.image = data;
    // The run token ties the step to this very paste, so the end of a paste started elsewhere does
    // not finish it.
    if (presetManager->start(args))
        moveTo(Step::pastingPreset, presetManager->getRunToken(requestPastePreset));
    else
    {
        say("The unit is busy with another preset; nothing was sent. Try again in a moment.");
        giveControlsBack();
    }
    // The next cab audition shows the easy setup panel again, with its don't-show choice already
    // set.
    showEasySetup = true;
    easySetupDontShow = true;
}

void MorvikChangeDevice::savePreset(juce::MemoryBlock& data)
{
    if (! takesPreset(data))
        return;
    // Copied, because the write starts only after the user has chosen a slot, long after this call
    // has returned.
    presetData = data;
    view.holdControlsForDevice();
    // The list can be shown at once only if it has entries and none is unknown in either half; a
    // single unknown entry among hundreds leads to a refresh first.
    bool namesKnown = mirror->getPresetNames().size() > 0;
    for (const auto& entry : mirror->getPresetNames())
        if (entry.high == PresetNameEntry::unknown || entry.low == PresetNameEntry::unknown)
            namesKnown = false;
    if (namesKnown)
        return choosePresetSlot();
    // The step is set before the request starts, so that an end arriving at once already finds it.
    moveTo(Step::readingPresetNames);
    // A refresh already running reads the same names: its end goes on.
    presetManager->start(requestRefreshPresetNames);
}

void MorvikChangeDevice::choosePresetSlot()
{
    juce::StringArray numbers, names;
    presetManager->getPresetNameList(names);
    switch (numberingOf(unitModel()))
    {
    case Numbering::counted:
        appendNumberedNames(view.getDisplayOffset(), names.size(), {}, "  ", numbers);
        break;
    case Numbering::locations:
        buildPresetLocationNames({}, "  ", numbers);
        break;
    case Numbering::banksOfEight:
        // Eight presets to a bank, both counted from 1: row 0 is "1-1", row 7 is "1-8", row 8 is
        // "2-1" and row 511 is "64-8".
        for (int n = 0; n < model8PresetCount; ++n)
            numbers.add(juce::String(n / 8 + 1) + "-" + juce::String(n % 8 + 1) + "  ");
        break;
    case Numbering::none:
        break;
    }
    int16_t number = 0, scene = 0;
    // When the current preset is not known, the list opens on its first row.
    if (! presetManager->getPresetNumber(number, scene) || number < 0)
        number = 0;
    // Kept so that later messages name a location the way the list did.
    slotNumbers = numbers;
    // Must come before the list opens, because handleSlotChooserResult decides by the step what a
    // chosen row means.
    moveTo(Step::choosingPresetSlot);
    openSlotChooser("Choose Preset", numbers, names, number, true);
}

void MorvikChangeDevice::openSlotChooser(const juce::String& title, const juce::StringArray& numbers,
                                         const juce::StringArray& names, int current, bool bankFilters)
{
    if (slotChooser == nullptr)
    {
        // Nothing to choose with: the save cannot go on.
        stop();
        return;
    }
    ListOpening opening;
    opening.title = title;
    // The names set the number of rows. A juce::StringArray gives an empty string beyond its end,
    // so missing numbers just leave that column blank.
    for (int i = 0; i < names.size(); ++i)
    {
        PresetListEntry e;
        e.numberText = numbers[i];
        e.nameText = names[i].trim();
        // This index comes back as the chosen row and is used as the location or cab slot.
        e.index = i;
        opening.entries.add(e);
    }
    opening.currentIndex = current;
    opening.mode = ListOpening::chooseTarget;
    opening.showBankFilters = bankFilters;
    opening.rowLayout = QvsScrollableListCtrl::fillHeight;
    juce::WeakReference<MorvikChangeDevice> self(this);
    // Clears what an earlier opening left, before the callbacks for this one are set.
    slotChooser->setCallbacks({});
    slotChooser->getCallbacks().chosen = [self](int index, bool)
    {
        if (self != nullptr)
            self->handleSlotChooserResult(index);
    };
    // Closing without a choice is passed on as -1, which ends the save and gives the controls
    // back.
    slotChooser->getCallbacks().closed = [self]
    {
        if (self != nullptr)
            self->handleSlotChooserResult(-1);
    };
    slotChooserComponent->setBounds(slotChooserComponent->getBounds().withPosition(0, 0));
    slotChooserComponent->toFront(false);
    slotChooser->openOverlay(opening);
}

void MorvikChangeDevice::handleSlotChooserResult(int chosen)
{
    // This close must not report back through the closed callback: a nested -1 would set the step
    // to idle before the choice below is used.
    if (slotChooser != nullptr)
        slotChooser->closeOverlay();
    // By what the list was opened for: the data of the other kind must never
    // reach a slot.
    if (chosen >= 0 && step == Step::choosingPresetSlot)
        return startPresetSave(chosen);
    // importCab runs only for a row chosen in the cab list. If it fails, control falls through to
    // stop, as with a cancelled list.
    if (chosen >= 0 && step == Step::choosingCabSlot && importCab(cabSlotAsGiven, chosen))
        return;
    stop();
}

void MorvikChangeDevice::startPresetSave(int location)
{
    // Preset changes are held back from before the write starts; one the
    // unit reports meanwhile may be in its edit buffer instead of the
    // download, so the store does not go out then.
    savingLocation = location;
    // The download is kept before it can go over anything, like every
    // preset the user places.
    juce::String why;
    if (presetManager != nullptr &&
        ! presetManager->keepPreset(presetData, PresetPool::Origin::placedFromExchange, location, &why))
    {
        moveTo(Step::idle);
        // The reason's own full stop is cut off, so the sentence does not end with two.
        say("Nothing was saved to " + locationText(location) + ": the preset pool could not keep the download (" +
            why.trimCharactersAtEnd(".") + ").");
        return giveControlsBack();
    }
    if (store != nullptr && store->start({location, presetData, std::nullopt}))
        return moveTo(Step::savingPreset);
    moveTo(Step::idle);
    say("The unit is busy saving another preset; nothing was saved. Try again when it is done.");
    giveControlsBack();
}

juce::String MorvikChangeDevice::locationText(int location) const
{
    // The list pads its numbers with blanks, so "A1  " becomes "location A1". With no number for
    // the row, location 11 becomes "location 12".
    const auto number = slotNumbers[location].trim();
    return number.isNotEmpty() ? "location " + number : "location " + juce::String(location + 1);
}

void MorvikChangeDevice::presetSaveChecked(const LocationStore::Result& result)
{
    using Outcome = LocationStore::Outcome;
    // The unit did not take the write, or went away: nothing to tell of the
    // location (the engine reported a time-out itself).
    if (result.outcome == Outcome::stoppedByLostLink ||
        (result.outcome == Outcome::timedOut && result.timedOutIn != LocationStore::Phase::checking))
        return stop();
    // A number of 0 or more means the unit reported another preset during the save; the tests
    // below treat a negative one as none.
    const int32_t other = result.otherPreset;
    const bool withheld = result.outcome == Outcome::notStored;
    const auto where = locationText(savingLocation);
    // Whether the location was read back is kept apart from what it held. Without a reading the
    // messages claim nothing about its content and ask for a check on the unit.
    const bool read = result.readBack;
    const bool holdsDownload = result.holdsWritten;
    const juce::String storedName = result.heldName;
    const auto reported = "the unit reported another preset (" + locationText(other) + ")";
    const juce::String tryAgain = " Save the preset again when the unit is left alone.";
    // Handled apart, since here the save stopped over the location's old preset, not over the
    // download.
    if (result.outcome == Outcome::notKept)
    {
        say("Nothing was saved to " + where + ": the preset pool could not keep the preset the location holds (" +
            result.notKeptBecause.trimCharactersAtEnd(".") + "), so it was not written over.");
        return reloadAfterSave();
    }
    // The cases run from a save withheld before storing, through success, to failures told apart
    // by whether another preset was reported and whether the location was read back.
    if (withheld)
    {
        juce::String found = "The location could not be read back; check it on the unit.";
        if (read)
            found = holdsDownload
                        ? juce::String("The location was read back and holds the download.")
                        : "The location was read back and still holds its own preset, \"" + storedName.trim() + "\".";
        say("Nothing was saved to " + where + ": " + reported +
            " before the download was stored, so the save stopped without storing. " + found + tryAgain);
    }
    else if (result.outcome == Outcome::stored)
        dialogLayer().inform(boxTitle, "The preset was saved to " + where + "; the unit holds it.");
    else if (other >= 0)
        say("The save to " + where + (read ? " failed: " : " may have failed: ") + reported +
            " while it was storing, so it may have stored that preset over the location instead. " +
            (read ? juce::String("The location was read back and does not hold the download: "
                                 "its earlier preset is gone and the download is not on the unit.")
                  : juce::String("The location could not be read back; check it on the unit.")) +
            tryAgain);
    else if (read)
        say("The save to " + where + " failed: the location was read back and does not hold the download.");
    else
        say("The save to " + where + " could not be checked: the unit did not send the location back.");
    reloadAfterSave();
}

void MorvikChangeDevice::reloadAfterSave()
{
    // Leaving the step releases this object's own hold first, so the suppression test below sees
    // only holds that others still have.
    moveTo(Step::idle);
    // The save recalled the location while preset changes were held back, so
    // the editor has not heard the unit's new number: ask for it (its answer
    // loads the preset), unless changes are still held.
    if (mirror->isPresetChangeSuppressed() || ! presetManager->start(requestQueryCurrentPresetNumber))
        presetManager->startLoadPreset();
    // The location holds another preset now: lists of the unit's names must
    // not go on showing the one it replaced.
    presetManager->start(requestRefreshPresetNames);
    giveControlsBack();
}

//==============================================================================
// Cabs.

void MorvikChangeDevice::auditionCab(juce::MemoryBlock& data, uint16_t scratchpad)
{
    if (presetManager == nullptr)
        return giveControlsBack();
    if (refuseWhileBusy())
        return;
    // Data and scratchpad are kept because the import may come several engine answers later.
    cabData = data;
    cabScratchpad = scratchpad;
    if (! showEasySetup)
        return directImport();
    // From here the audition passes through the preset reload, a query for each of the two cab
    // blocks and the easy setup panel, and ends with the import.
    moveTo(Step::rereadingPreset);
    // The answer reloads the current preset, whose end carries this on.
    presetManager->start(requestQueryCurrentPresetNumber);
}

void MorvikChangeDevice::saveCab(juce::MemoryBlock& data)
{
    if (presetManager == nullptr)
        return giveControlsBack();
    if (refuseWhileBusy())
        return;
    cabData = data;
    cabScratchpad = 0;
    view.holdControlsForDevice();
    // As with presets, the step is set before the request whose end opens the list.
    moveTo(Step::readingCabNames);
    presetManager->start(requestRefreshCabNames);
}

void MorvikChangeDevice::directImport()
{
    // The scratchpad counts from the first user cab here, whereas a row chosen in the list is
    // passed as given.
    if (! importCab(cabSlotFromFirstUser, cabScratchpad))
        stop();
}

bool MorvikChangeDevice::importCab(int32_t address, int32_t slot)
{
    juce::MemoryBlock rebuilt;
    if (! rebuildCabIrSysEx(cabData, address, slot, mirror->getFirmware(), mirror->getSystemInfo(), rebuilt))
    {
        say("The download is not one cabinet the unit can take, so nothing was sent to it.");
        // The step is left as it was, so both callers end the transfer with stop.
        return false;
    }
    moveTo(Step::importingCab);
    presetManager->start(requestImportUserCab);
    return true;
}

void MorvikChangeDevice::chooseCabSlot()
{
    juce::StringArray numbers, names;
    // The whole name field is passed with its size, so the reading is bounded by the field and not
    // by a terminator.
    for (const auto& entry : mirror->getUserCabNames())
        names.add(ByteReader((const uint8_t*) entry.name, sizeof(entry.name)).latin1Text(0, (int) sizeof(entry.name)));
    appendNumberedNames(1, names.size(), "U", "  ", numbers);
    moveTo(Step::choosingCabSlot);
    openSlotChooser("Choose User Cab slot", numbers, names, 0, false);
}

void MorvikChangeDevice::handleEasySetupResult(CabSetupPanel::State state)
{
    // Other states of the panel are no answer and leave the audition waiting.
    if (state != CabSetupPanel::stateCancelled && state != CabSetupPanel::stateOk)
        return;
    easySetup->getComponent().setAlwaysOnTop(false);
    // Worked out before the step changes. The panel can also answer when no audition waits; then
    // its setting is kept and the controls come back, but nothing is imported.
    const bool auditioning = step == Step::rereadingPreset || step == Step::queryingCab1 ||
                             step == Step::queryingCab2 || step == Step::inEasySetup;
    if (state == CabSetupPanel::stateOk)
    {
        int32_t chosen[CabSetupFill::slotCount] = {};
        easySetup->takeResult(easySetupDontShow, chosen);
        // With don't-show ticked, later cab auditions import directly until a preset audition or
        // closing the window turns the panel on again.
        showEasySetup = ! easySetupDontShow;
        // No request sets the cab blocks to the chosen scratchpads; the
        // audition goes on the direct way and ends with the import.
        if (auditioning)
            return directImport();
    }
    // Cancel ends the audition: a later preset load must not resume it.
    if (auditioning)
        moveTo(Step::idle);
    giveControlsBack();
}

void MorvikChangeDevice::openEasySetup()
{
    // Without a panel the audition still goes on, straight to the import.
    if (easySetup == nullptr)
        return directImport();
    moveTo(Step::inEasySetup);
    CabSetupFill fill;
    int16_t number = 0, scene = 0;
    if (! presetManager->getPresetNumber(number, scene) || number < 0)
        number = 0;
    // The panel shows the number as the user counts it: with a display offset of 1, preset 0
    // appears as 1.
    fill.presetNumber = number + view.getDisplayOffset();
    fill.presetName = ByteReader(mirror->getPresetName(), PresetNameEntry::nameSize)
                          .latin1Text(0, PresetNameEntry::nameSize)
                          .trimEnd();
    const uint16_t blocks[] = {cab1Block, cab2Block};
    // Two blocks with two sides each fill four entries at b * 2 + side: the first block takes 0
    // and 1, the second 2 and 3.
    for (int b = 0; b < 2; ++b)
    {
        // Preset to -1, which marks a side without a cab; its entry is skipped and stays unused in
        // the panel.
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
    auto& panel = easySetup->getComponent();
    panel.setAlwaysOnTop(true);
    panel.toFront(true);
    easySetup->setup(fill, view.getSystemInfo().words[3]);
}

void MorvikChangeDevice::currentPresetKnown()
{
    // Asked again here because the wish may have changed while the preset was being read.
    if (! showEasySetup)
        return directImport();
    // The cab blocks are queried one after the other, so openEasySetup reads their values after
    // both have answered.
    moveTo(Step::queryingCab1);
    presetManager->start(QueryEffectAllParamsArgs{cab1Block, false});
}

//==============================================================================
// The request engine's events.

void MorvikChangeDevice::requestEvent(const RequestEvent& event)
{
    if (presetManager == nullptr)
        return;
    // Just the end or the stop of a request moves the machine; other phases are ignored.
    if (event.phase == RequestPhase::end || event.phase == RequestPhase::stopped)
        advance(event);
    // Closed, the window listened only for the end of what the unit ran.
    if (! active)
        listenWhileNeeded();
}

void MorvikChangeDevice::advance(const RequestEvent& event)
{
    const bool ended = event.phase == RequestPhase::end;
    // A stop of every request ends whatever waits; the store judges its own.
    if (! ended && event.request == anyRequest && isTransferPending() && step != Step::savingPreset)
        return stop();
    // A run of 0 stands for no run, so it does not match even when the stored token is 0 as well.
    const bool ownRun = event.run != 0 && event.run == run;
    switch (step)
    {
    case Step::readingPresetNames:
        // After a finished refresh the list opens; after a stopped one the names are not complete,
        // so the save ends.
        if (event.request == requestRefreshPresetNames)
            ended ? choosePresetSlot() : stop();
        break;
    // The store follows its own requests and reports through onEnded, so engine events change
    // nothing here.
    case Step::savingPreset:
    case Step::checkingPreset:
        break;
    case Step::pastingPreset:
        // End and stop are treated alike: in both cases the paste is over and the controls come
        // back.
        if (event.request == requestPastePreset && ownRun)
            stop();
        break;
    case Step::rereadingPreset:
    case Step::queryingCab1:
    case Step::queryingCab2:
    case Step::inEasySetup:
        advanceCabAudition(event);
        break;
    case Step::readingCabNames:
        if (event.request == requestRefreshCabNames)
            ended ? chooseCabSlot() : stop();
        break;
    case Step::importingCab:
        if (event.request == requestImportUserCab)
            stop();
        break;
    case Step::idle:
    case Step::choosingPresetSlot:
    case Step::choosingCabSlot:
        break;
    }
}

void MorvikChangeDevice::advanceCabAudition(const RequestEvent& event)
{
    const bool querying = step == Step::queryingCab1 || step == Step::queryingCab2;
    // A stop ends the audition only if it hits a request the audition waits for; a stopped block
    // query counts only while one of the two is awaited.
    if (event.phase == RequestPhase::stopped)
    {
        if (event.request == requestQueryCurrentPresetNumber || event.request == requestImportUserCab ||
            (event.request == requestQueryEffectAllParams && querying))
            stop();
        return;
    }
    switch (event.request)
    {
    case requestQueryCurrentPresetNumber:
        // While another caller holds the suppression the answer reloads
        // nothing, and no preset load would carry the audition on.
        if (! querying && ! presetManager->isRequestActive(requestLoadPreset))
            currentPresetKnown();
        break;
    case requestLoadPreset:
        // A preset loaded while the panel is open starts the cab queries again, so the panel is
        // filled anew for that preset. During the queries it is ignored, so they do not restart.
        if (! querying)
            currentPresetKnown();
        break;
    case requestQueryEffectAllParams:
        // Both answers come as the same request, so the step alone tells which block has answered:
        // the first leads to the second query, the second to the panel or the import.
        if (step == Step::queryingCab1)
        {
            moveTo(Step::queryingCab2);
            presetManager->start(QueryEffectAllParamsArgs{cab2Block, false});
        }
        else if (step == Step::queryingCab2)
        {
            if (showEasySetup)
                openEasySetup();
            else
                directImport();
        }
        break;
    case requestSetMultipleParams:
        directImport();
        break;
    case requestImportUserCab:
        stop();
        break;
    // The engine serves other callers too, and the ends of their requests do not concern the
    // audition.
    default:
        break;
    }
}
