#pragma once

#include "exchange/MorvikChange.h"
#include "requests/RequestEvent.h"
#include "ui/ExchangeDeviceOverlays.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class Overlay;
class PresetManager;

// The exchange view wired to the connected unit: what it downloads goes to the
// unit's edit buffer or into a location. The transfer flags say which
// transfer waits for what; each is carried on by the request engine's events.
// "Paste Preset" and "Manage Preset" are shared with the Manage view, so only
// the runs this side started count.
class MorvikChangeDlg : public MorvikChange, private RequestEventListener
{
public:
    MorvikChangeDlg();
    ~MorvikChangeDlg() override;

    // The engine the transfers run on (null: nothing is sent) and its own
    // two overlays, which become hidden children of the view.
    void setDevice(PresetManager* presets, ExchangeDeviceOverlays overlays);
    PresetManager* getPresetManager() const { return presetManager; }

    void close() override;
    void resetSearch(bool all) override;
    void setActive(bool active) override;
    void auditionPreset(juce::MemoryBlock& data, bool audition) override;
    void auditionCab(juce::MemoryBlock& data, bool audition, uint16_t scratchpad) override;
    bool refuseCabTransfer(bool userAsked) override;

    bool isTransferPending() const;
    // A lost link ends every transfer that waits.
    void clearTransferFlags();

    juce::Component* getSlotChooser() const { return slotChooserComponent.get(); }
    CabSetupPanel* getEasySetup() const { return easySetupDlg.get(); }
    // The slot chooser's answer: a row's index, or -1 when it closed without.
    void handleSlotChooserResult(int chosen);

    // Why a downloaded preset may not go to the unit; empty when it may.
    static juce::String checkPresetForUnit(const juce::MemoryBlock& data, int unitModel);

    bool showEasySetup = true;
    bool cabAuditionPending = false;
    bool presetNamesPending = false;
    bool presetSavePending = false;
    bool cabSavePending = false;
    bool presetAuditionPending = false;
    bool cabImportPending = false;
    int16_t queriedCabBlock = 0;

    // The don't-show box as the easy set-up last returned it; a preset
    // audition ticks it again for the next showing.
    bool easySetupDontShow = true;
    juce::MemoryBlock presetData;
    juce::MemoryBlock cabData;
    int cabScratchpad = -1;

private:
    void requestEvent(const RequestEvent& event) override;
    void requestEnded(const RequestEvent& event);
    void requestStopped(const RequestEvent& event);
    void choosePresetSlot();
    void chooseCabSlot();
    void openSlotChooser(const juce::String& title, const juce::StringArray& numbers, const juce::StringArray& names,
                         int current, bool bankFilters);
    void openEasySetup();
    void handleEasySetupResult(CabSetupPanel::State state);
    void startPresetSave(int location);
    void presetSaveEnded(bool written);
    void currentPresetKnown();
    void directImport();
    // A cab dump re-addressed to slot (mode 1: a scratchpad, 2: a user slot)
    // and the import started; false, with the controls back, when the dump
    // is no cabinet.
    bool importCab(int32_t mode, int32_t slot);
    // A save or audition the unit runs: it is followed to its end even with
    // the window closed.
    bool isRunningOnUnit() const;
    void listenWhileNeeded();
    // The transfer cannot go on: the controls come back.
    void endTransfer();
    void say(const juce::String& message);
    void releaseHold();
    int unitModel() const;

    PresetManager* presetManager = nullptr;
    std::unique_ptr<juce::Component> slotChooserComponent;
    Overlay* slotChooser = nullptr;
    std::unique_ptr<CabSetupPanel> easySetupDlg;
    bool listening = false;
    bool active = false;
    bool choosingCabSlot = false;
    bool suppressionHeld = false;
    // The runs of the shared requests that this side started; 0: none.
    uint32_t pasteRun = 0;
    uint32_t saveRun = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeDlg)
};
