#pragma once

#include "exchange/ExchangeDevice.h"
#include "requests/LocationStore.h"
#include "requests/RequestEvent.h"
#include "ui/ExchangeDeviceOverlays.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class MorvikChange;
class Overlay;
class PresetManager;
class PresetMirrorView;

// The exchange's device side: what the view downloads goes to the connected
// unit's edit buffer or into a location. One transfer at a time, its step
// carried on by the request engine's events. "Paste Preset" and "Manage
// Preset" are shared with the Manage view, so only the runs this side started
// count. Its slot chooser and cab easy set-up are hidden children of the view.
class MorvikChangeDevice : public ExchangeDevice, private RequestEventListener
{
public:
    enum class Step
    {
        idle,
        // A preset to keep: the unit's names are read when one is unknown,
        // the list opens, the unit writes the chosen location under this
        // side's hold of preset changes.
        readingPresetNames,
        choosingPresetSlot,
        savingPreset,
        // The location read back, to tell the user what it holds now (the
        // store's second phase).
        checkingPreset,
        // A preset to hear: the edit buffer takes it.
        pastingPreset,
        // A cab to hear: the unit's current preset is asked for (its load
        // carries the audition on), both cab blocks are read, the easy set-up
        // shows, then the import.
        rereadingPreset,
        queryingCab1,
        queryingCab2,
        inEasySetup,
        // A cab to keep: the user-cab names, the list, then the import.
        readingCabNames,
        choosingCabSlot,
        importingCab
    };

    explicit MorvikChangeDevice(MorvikChange& view);
    ~MorvikChangeDevice() override;

    // The engine the transfers run on (null: nothing is sent) and the two
    // overlays, which the view shows.
    void setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays);
    PresetManager* getPresetManager() const { return presetManager; }

    void auditionPreset(juce::MemoryBlock& data) override;
    void savePreset(juce::MemoryBlock& data) override;
    void auditionCab(juce::MemoryBlock& data, uint16_t scratchpad) override;
    void saveCab(juce::MemoryBlock& data) override;
    bool refuseCabTransfer(bool userAsked) override;
    void viewActive(bool active) override;
    // A save or audition the unit runs goes on without the window and is
    // heard to its end, so the editor and the lists follow it.
    void viewClosed() override;

    Step getStep() const
    {
        return step == Step::savingPreset && store != nullptr && store->getPhase() == LocationStore::Phase::checking
                   ? Step::checkingPreset
                   : step;
    }
    // Waiting on the unit; an open list waits on the user.
    bool isTransferPending() const;
    // A lost link ends every transfer that waits.
    void linkLost();

    juce::Component* getSlotChooser() const { return slotChooserComponent.get(); }
    CabSetupPanel* getEasySetup() const { return easySetup.get(); }
    // Whether the next cab audition asks the easy set-up first, and its
    // don't-show box as the set-up last returned it (a preset audition ticks
    // it again for the next showing).
    bool showsEasySetup() const { return showEasySetup; }
    bool easySetupBoxTicked() const { return easySetupDontShow; }

private:
    void requestEvent(const RequestEvent& event) override;
    // The one way the transfer moves on from an event of the engine.
    void advance(const RequestEvent& event);
    void advanceCabAudition(const RequestEvent& event);
    // Leaving a save lets go of its hold; every step but a run forgets the run.
    void moveTo(Step next, uint32_t run = 0);
    // The transfer cannot go on: the controls come back.
    void stop();
    // One transfer at a time: a new one while the unit still runs the last
    // is refused with a box.
    bool refuseWhileBusy();
    // A preset the unit can take now; else the reason is told and the
    // controls come back.
    bool takesPreset(const juce::MemoryBlock& data);

    void choosePresetSlot();
    void chooseCabSlot();
    void openSlotChooser(const juce::String& title, const juce::StringArray& numbers, const juce::StringArray& names,
                         int current, bool bankFilters);
    void handleSlotChooserResult(int chosen);
    void startPresetSave(int location);
    void presetSaveChecked(const LocationStore::Result& result);
    void reloadAfterSave();
    juce::String locationText(int location) const;
    void currentPresetKnown();
    void openEasySetup();
    void handleEasySetupResult(CabSetupPanel::State state);
    void directImport();
    // The cab dump re-addressed (cabSlotFromFirstUser or cabSlotAsGiven) and
    // its import started; false, with a box, when the dump is no cabinet.
    bool importCab(int32_t address, int32_t slot);

    bool isRunningOnUnit() const;
    void listenWhileNeeded();
    void giveControlsBack();
    void say(const juce::String& message);
    int unitModel() const;

    MorvikChange& view;
    PresetManager* presetManager = nullptr;
    const PresetMirrorView* mirror = nullptr;
    std::unique_ptr<juce::Component> slotChooserComponent;
    Overlay* slotChooser = nullptr;
    std::unique_ptr<CabSetupPanel> easySetup;
    // Writes, reads back and judges a location to save to.
    std::unique_ptr<LocationStore> store;
    bool listening = false;
    bool active = false;

    Step step = Step::idle;
    // The run of the shared request this side started (pasting, saving); 0: none.
    uint32_t run = 0;

    bool showEasySetup = true;
    bool easySetupDontShow = true;
    juce::MemoryBlock presetData;
    // The location being saved to, as the list named it.
    int savingLocation = -1;
    juce::StringArray slotNumbers;
    juce::MemoryBlock cabData;
    int cabScratchpad = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MorvikChangeDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeDevice)
};
